/*
 * Runs searches and replacements over a small fixture document and checks the matches, the changed
 * texts, the log and the closing message box. WiredFindWindow takes the place of the application's
 * window: signals of the find dialog reach its slots, which pass them on to its search object, and
 * the search acts on the document, the log and the window's editor pane. Session builds document,
 * window and dialog in that order and sets the start theme. Table-driven tests describe a search
 * with request(), run it, and compare the matches as short strings such as "Notes text 11". Hooks
 * run while the search processes events let tests press Stop, start other commands or delete
 * themes in the middle of a search.
 */
#include "qmrtest.h"

#include "findtesthelpers.h"

#include "finddialog.h"
#include "findlog.h"
#include "findreplace.h"
#include "logdialog.h"
#include "multipleselection.h"
#include "correctedtextedit.h"
#include "qmrapplication.h"
#include "richtexteditbase.h"
#include "undoredo.h"

#include <QPair>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

#include <functional>

// Lets a whole request be a column of test data. It must stand outside any namespace and before
// the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(FindDialog::Paras)

using FindTest::logLines;
using FindTest::simplified;
using FindTest::Fixture;

namespace {

// The window with the slots that the application connects its find dialog to.
class WiredFindWindow : public FindTest::FakeFindWindow
{
    Q_OBJECT
public:
    using FakeFindWindow::FakeFindWindow;

    void connectDialog(FindDialog *made) override
    {
        // These string-based connections are matched at run time by name and parameter types. A
        // renamed slot or changed parameter would still compile and only give a warning, and the
        // signal would then reach nothing.
        connect(made, SIGNAL(findAction()), this, SLOT(findAction()));
        connect(made, SIGNAL(replaceAction()), this, SLOT(replaceAction()));
        connect(made, SIGNAL(stopAction()), this, SLOT(menuBreakFindReplace()));
        connect(made, SIGNAL(hided()), this, SLOT(hideFindDialog()));
        connect(made, SIGNAL(logCleared()), this, SLOT(findLogCleared()));
        connect(made, SIGNAL(needGoToLine(int, bool)), this, SLOT(goToFindLogLine(int, bool)));
        connect(made, SIGNAL(needNote(int, int)), this, SLOT(noteFindLogLines(int, int)));
    }

public slots:
    void findAction() { search.findAction(); }
    void replaceAction() { search.replaceAction(); }
    void menuBreakFindReplace() { search.menuBreakFindReplace(); }
    void hideFindDialog() { search.hideFindDialog(); }
    void findLogCleared() { search.findLogCleared(); }
    void goToFindLogLine(int line, bool current) { search.goToFindLogLine(line, current); }
    void noteFindLogLines(int from, int to) { search.noteFindLogLines(from, to); }
};

// Gives path, place and position counted from 0, for example "Links/Link alpha name 5" for the
// match that starts at the sixth character of that name.
QString describe(const FindLogRecord &record)
{
    return QStringLiteral("%1 %2 %3")
        .arg(FindTest::pathOf(record.theme), record.inText ? QStringLiteral("text") : QStringLiteral("name"))
        .arg(record.position);
}

// The matches the log holds records of, in log order.
QStringList loggedMatches(WiredFindWindow &window)
{
    QStringList matches;
    const int lines = logLines(window.dialog).size();
    for (int line = 0; line < lines; ++line) {
        // Request lines and closing lines of the log have no record and give null here, so only
        // match lines count.
        if (const FindLogRecord *record = window.search.log().recordAtLine(line))
            matches.append(describe(*record));
    }
    return matches;
}

// The default range covers the whole tree. Backwards and case-sensitive come after the places to
// search here, while the constructor of Paras takes them first. Writing to the log is always on,
// since the tests read the matches from it.
FindDialog::Paras request(const QString &findText, int command, bool inName = true, bool inText = true,
                          int range = 3, bool backwards = false, bool caseSensitive = false,
                          const QString &replaceText = QString())
{
    FindDialog::Paras paras(backwards, caseSensitive, true, command, findText, replaceText);
    paras.inName = inName;
    paras.inText = inText;
    paras.range = range;
    return paras;
}

// A fixture document and its window with a find dialog, at a start theme.
struct Session
{
    // Relies on the order of the members: the window needs the fixture's document, and the dialog
    // is made by the window. The start theme is set in the body, when all three exist.
    explicit Session(const QString &start)
        : window(f.doc.doc.get())
        , dialog(window.findDialog(true))
    {
        window.setCurrentTheme(f.theme(start));
    }

    Fixture f;
    WiredFindWindow window;
    FindDialog *dialog;
};

// Runs the request until the search reports its end: each call of a command
// that stops at a match adds that match. At most limit calls.
QStringList runToEnd(WiredFindWindow &window, const FindDialog::Paras &paras, int limit = 40)
{
    QStringList matches;
    const int boxesBefore = QmrTest::env().presenter.boxes.size();
    // These commands return at each match and have to be called again; the others do all their
    // work in one call.
    const bool stepping = paras.command == FindDialog::FindNext || paras.command == FindDialog::FindFromNextTheme
                          || paras.command == FindDialog::ReplaceNext;
    // A new message box marks the end, and the call that shows it adds no match. Eleven matches
    // thus take twelve calls. The limit keeps a search that never ends from hanging the test.
    for (int call = 0; call < limit; ++call) {
        window.search.findReplace(paras);
        if (QmrTest::env().presenter.boxes.size() != boxesBefore)
            break;
        if (!stepping)
            break;
        matches.append(describe(window.search.log().current()));
    }
    // For the commands that run through, the matches come from the log. It holds those of earlier
    // searches in the same window too, so such a call needs a fresh session or a cleared log.
    return stepping ? matches : loggedMatches(window);
}

QString lastBox()
{
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    return boxes.isEmpty() ? QString() : boxes.last().title + QLatin1String(": ") + boxes.last().text;
}

// Every theme in tree order as its path and "name|text", rich and HTML texts as their plain text.
QList<QPair<QString, QString>> contents(const Fixture &f)
{
    QList<QPair<QString, QString>> shown;
    QuillItem *root = f->root();
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root)) {
        QString text = theme->getText(QuillItem::colText);
        const int kind = f->getThemeType(theme);
        // Rich and HTML texts are stored as markup. Comparing their plain text keeps the expected
        // strings short and independent of how the markup is written.
        if (kind == TextRich || kind == TextHtml) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        shown.append({FindTest::pathOf(theme), theme->getText(QuillItem::colName) + QLatin1Char('|') + text});
    }
    return shown;
}

// What a search changed in a tree of the same shape: "path before: name|text now".
QStringList changes(const QList<QPair<QString, QString>> &before, const QList<QPair<QString, QString>> &after)
{
    QStringList changed;
    // Compares theme by theme at the same index, so a search may change names and texts but not
    // add, remove or move themes. The path is taken from before the search: a renamed link is
    // listed as "Links/Link alpha: Link beta|".
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (before.at(i).second != after.at(i).second)
            changed.append(before.at(i).first + QLatin1String(": ") + DocTest::escaped(after.at(i).second));
    }
    return changed;
}

// The coded block of the closed branch as the data file holds it.
QByteArray codedBlock(QuillData &doc)
{
    const QByteArray saved = DataFileTest::savedBytes(doc);
    const int start = saved.indexOf("<!--SYSTEM=Coded-->");
    const int end = saved.indexOf("<!--END-->", start);
    // Runs from the start marker up to the end marker without including it, and is empty when
    // either is missing.
    return start < 0 || end < 0 ? QByteArray() : saved.mid(start, end - start);
}

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QMRApplication::initKeyActions(); }
    // Runs before each function and data row only; tests that run several searches and count boxes
    // clear the records again in between.
    void init() { QmrTest::env().clearRecords(); }

    void search_data();
    void search();
    void replace_data();
    void replace();
    void replaceNextReplacesTheSelectedMatch();
    void replaceLeavesProtectedThemes();
    void stopDuringFindAll();
    void moveInsideTheBranchEndsBackAtTheNewStart();
    void commandsDuringARunningSearch();
    void themesThatGoBetweenCalls();
    void goToLogLine_data();
    void goToLogLine();
    void noteMarksOnlyMatchLines();
    void multiFind_data();
    void multiFind();
    void logLineFormats_data();
    void logLineFormats();
    void menuCommands_data();
    void menuCommands();
};

void TestFindReplace::search_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<FindDialog::Paras>("paras");
    QTest::addColumn<QStringList>("matches");
    // The whole text of the one box that ends the search, with its title in front.
    QTest::addColumn<QString>("report");

    const int all = MultipleSelection::AllThemes;
    const int branch = MultipleSelection::ThemeWithSubthemes;
    const int theme = MultipleSelection::Theme;
    const QString found = QStringLiteral("Search: Return to start point\n %1 found");
    // The order is that of the tree from Notes onwards. In "Alpha beta", a line feed and "alpha
    // gamma", the second match is at 10 + 1 = 11. The link gives its name only, because its text
    // is that of Mark, which is searched there already.
    const QStringList everyAlpha = {
        "Notes text 0", "Notes text 11", "Rich text 0",        "Rich text 14",       "Page text 0",
        "Table text 0", "Table text 10", "Mark text 5",        "Links/Link alpha name 5",
        "Trash/Deleted alpha name 8",    "Trash/Deleted alpha text 0"};

    QTest::newRow("find all: names, then texts, then subthemes, links by name, round to the start")
        << "Notes" << request("alpha", FindDialog::FindAll) << everyAlpha << found.arg(11);
    QTest::newRow("find next calls give the same matches in the same order")
        << "Notes" << request("alpha", FindDialog::FindNext) << everyAlpha << found.arg(11);
    // Backwards, the rest of Notes comes first and the search then jumps to the last theme of the
    // tree. Positions within a text go down, but the name of a theme still comes before its text,
    // as in Deleted alpha.
    QStringList backwards = {"Notes text 11",
                             "Notes text 0",
                             "Trash/Deleted alpha name 8",
                             "Trash/Deleted alpha text 0",
                             "Links/Link alpha name 5",
                             "Mark text 5",
                             "Table text 10",
                             "Table text 0",
                             "Page text 0",
                             "Rich text 14",
                             "Rich text 0"};
    QTest::newRow("backwards: each name and text from its end, the themes in reverse")
        << "Notes" << request("alpha", FindDialog::FindAll, true, true, all, true) << backwards << found.arg(11);
    QTest::newRow("case-sensitive")
        << "Notes" << request("Alpha", FindDialog::FindAll, true, true, all, false, true)
        << QStringList{"Notes text 0"} << found.arg(1);
    QTest::newRow("names only")
        << "Notes" << request("alpha", FindDialog::FindAll, true, false)
        << QStringList{"Links/Link alpha name 5", "Trash/Deleted alpha name 8"} << found.arg(2);
    // As the start theme, the link is also searched in the text it shows, hence the match at 5 in
    // "mark alpha". Reached from another theme it gives only the name match.
    QTest::newRow("a link that starts the search has its mark's text")
        << "Links/Link alpha" << request("alpha", FindDialog::FindAll, true, true, theme)
        << QStringList{"Links/Link alpha name 5", "Links/Link alpha text 5"} << found.arg(2);
    QTest::newRow("a search from the middle wraps at the root and ends back at its start")
        << "Mark" << request("alpha", FindDialog::FindNext)
        << QStringList{"Mark text 5",  "Links/Link alpha name 5", "Trash/Deleted alpha name 8",
                       "Trash/Deleted alpha text 0", "Notes text 0", "Notes text 11", "Rich text 0",
                       "Rich text 14", "Page text 0", "Table text 0", "Table text 10"}
        << found.arg(11);
    // The seven matches in Notes and the four in "no match, banana" of its subtheme add up to 11;
    // themes outside the branch are not visited.
    QTest::newRow("theme with subthemes stays in the branch")
        << "Notes" << request("a", FindDialog::FindAll, false, true, branch)
        << QStringList{"Notes text 0",  "Notes text 4",  "Notes text 9",  "Notes text 11",
                       "Notes text 15", "Notes text 18", "Notes text 21", "Notes/Sub note text 4",
                       "Notes/Sub note text 11", "Notes/Sub note text 13", "Notes/Sub note text 15"}
        << found.arg(11);
    // In banana, ana occurs at 11 and at 13. The match at 11 covers 11 to 13 and the search goes
    // on behind it, so the second is not reported.
    QTest::newRow("the theme alone")
        << "Notes/Sub note" << request("ana", FindDialog::FindAll, true, true, theme)
        << QStringList{"Notes/Sub note text 11"} << found.arg(1);
    // From the end, the match at 13 comes first, and the one at 11 is dropped because it would
    // reach into it.
    QTest::newRow("backwards never reports overlapping matches")
        << "Notes/Sub note" << request("ana", FindDialog::FindAll, true, true, theme, true)
        << QStringList{"Notes/Sub note text 13"} << found.arg(1);
    QTest::newRow("a match across a line feed")
        << "Notes" << request("beta\nalpha", FindDialog::FindAll, false, true, theme)
        << QStringList{"Notes text 6"} << found.arg(1);
    QTest::newRow("a match across a paragraph break of a rich text")
        << "Rich" << request("one\ntwo", FindDialog::FindAll, false, true, theme)
        << QStringList{"Rich text 6"} << found.arg(1);
    // The escapes are the UTF-8 bytes of a small and a capital umlaut. A hex escape runs on over
    // any hex digits that follow it, which is harmless here because the next letter is p.
    QTest::newRow("non-ASCII name and text without regard to case")
        << "Notes" << request(QString::fromUtf8("\xc3\xa4pfel"), FindDialog::FindAll)
        << QStringList{QString::fromUtf8("\xc3\x84pfel name 0"), QString::fromUtf8("\xc3\x84pfel text 0"),
                       QString::fromUtf8("\xc3\x84pfel text 10")}
        << found.arg(3);
    QTest::newRow("find reports the placeholder of a closed branch and the Trash")
        << "Notes" << request("SYSTEM=", FindDialog::FindAll, false, true)
        << QStringList{"Secret text 4", "Trash text 4"} << found.arg(2);
    // Each call leaves the current theme, so a theme gives at most one match: the second ones in
    // Rich and Table are missing, and so are both in Notes and the text of Deleted alpha, whose
    // name matched first.
    QTest::newRow("next theme skips the rest of the current theme")
        << "Notes" << request("alpha", FindDialog::FindFromNextTheme, true, true, all)
        << QStringList{"Rich text 0", "Page text 0", "Table text 0", "Mark text 5", "Links/Link alpha name 5",
                       "Trash/Deleted alpha name 8"}
        << found.arg(6);
    // The very first call already reports the end, so the list of matches stays empty.
    QTest::newRow("nothing found") << "Notes" << request("zebra", FindDialog::FindNext) << QStringList()
                                   << found.arg(0);
}

void TestFindReplace::search()
{
    QFETCH(QString, start);
    QFETCH(FindDialog::Paras, paras);
    Session session(start);
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;

    QTEST(runToEnd(window, paras), "matches");
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QTEST(lastBox(), "report");
    // A finished search must give everything back: the busy state, every lock and the tree edit
    // are released, the window is at the start theme again, and no search is left that a later
    // call could continue.
    QVERIFY(!window.search.isRunning());
    QVERIFY(!window.busy);
    QCOMPARE(window.lockDepth, 0);
    QCOMPARE(window.current, f.theme(start));
    QVERIFY(f->isEditTreeFinished());
    QVERIFY(!window.search.hasSearch());
}

void TestFindReplace::replace_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<FindDialog::Paras>("paras");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QString>("report");

    const int all = MultipleSelection::AllThemes;
    const int theme = MultipleSelection::Theme;
    // These requests always ignore case, so the capital Alpha at the start of Notes is replaced as
    // well.
    const auto replaceAll = [](const QString &find, const QString &replacement, bool inName, bool inText, int range,
                               bool backwards = false) {
        return request(find, FindDialog::ReplaceAll, inName, inText, range, backwards, false, replacement);
    };
    const QString replaced = QStringLiteral("Search: Return to start point, %1 replaced.");
    // Added to the report only when there were such matches; a count of zero leaves the sentence
    // out.
    const QString skipped = QStringLiteral(" %1 found where they cannot be replaced.");

    // Five replaced are two in Notes, two in Rich and one in Mark. Three left are one in Page and
    // two in Table. The search goes on behind the inserted text, so the alpha inside alphas is not
    // found again.
    QTest::newRow("longer replacement holding the find text: plain and rich texts, HTML and table left")
        << "Notes" << replaceAll("alpha", "alphas", false, true, all)
        << QStringList{"Notes: Notes|alphas beta\\nalphas gamma", "Rich: Rich|alphas one\\ntwo alphas",
                       "Mark: Mark|mark alphas"}
        << replaced.arg(5) + skipped.arg(3);
    QTest::newRow("shorter replacement")
        << "Notes" << replaceAll("alpha", "a", false, true, all)
        << QStringList{"Notes: Notes|a beta\\na gamma", "Rich: Rich|a one\\ntwo a", "Mark: Mark|mark a"}
        << replaced.arg(5) + skipped.arg(3);
    QTest::newRow("replacement of the same length")
        << "Notes" << replaceAll("alpha", "omega", false, true, all)
        << QStringList{"Notes: Notes|omega beta\\nomega gamma", "Rich: Rich|omega one\\ntwo omega",
                       "Mark: Mark|mark omega"}
        << replaced.arg(5) + skipped.arg(3);
    // All seven letters a in Notes are replaced once each. The search has to go on before the
    // inserted text: looking into "ab" again would find its a and never end.
    QTest::newRow("backwards with a replacement that starts with the find text ends")
        << "Notes" << replaceAll("a", "ab", false, true, theme, true)
        << QStringList{"Notes: Notes|ablphab betab\\nablphab gabmmab"} << replaced.arg(7);
    // From the end, banana becomes banaa and then baaa. The shorter text moves only what lies
    // behind the match, so the earlier match keeps its place.
    QTest::newRow("backwards with a shorter replacement skips no match")
        << "Notes/Sub note" << replaceAll("an", "a", false, true, theme, true)
        << QStringList{"Notes/Sub note: Sub note|no match, baaa"} << replaced.arg(2);
    // After the first replacement at 11 the text is baana, and the second match has moved from 13
    // to 12. The search must go on directly behind the inserted a to find it.
    QTest::newRow("forwards with a shorter replacement")
        << "Notes/Sub note" << replaceAll("an", "a", false, true, theme)
        << QStringList{"Notes/Sub note: Sub note|no match, baaa"} << replaced.arg(2);
    QTest::newRow("rich text backwards")
        << "Rich" << replaceAll("alpha", "alphabet", false, true, theme, true)
        << QStringList{"Rich: Rich|alphabet one\\ntwo alphabet"} << replaced.arg(2);
    // The sixth replacement is the name of the link. Its text stays empty, as a link has none of
    // its own. The matches in Deleted alpha are neither replaced nor counted as left.
    QTest::newRow("names and texts: the Trash and the closed branch are passed over")
        << "Notes" << replaceAll("alpha", "beta", true, true, all)
        << QStringList{"Notes: Notes|beta beta\\nbeta gamma", "Rich: Rich|beta one\\ntwo beta",
                       "Mark: Mark|mark beta", "Links/Link alpha: Link beta|"}
        << replaced.arg(6) + skipped.arg(3);
    // The tilde keeps the user's theme from being taken for a system theme of that name.
    QTest::newRow("a name that becomes a system theme's name gets the escape")
        << "Links/Link alpha" << replaceAll("Link alpha", "__reminder", true, false, theme)
        << QStringList{"Links/Link alpha: ~__reminder|"} << replaced.arg(1);
    // A name is a single line, so the replacement cannot bring a line feed into it.
    QTest::newRow("a line feed of the replacement becomes a blank in a name")
        << "Links/Link alpha" << replaceAll("alpha", "a\nb", true, false, theme)
        << QStringList{"Links/Link alpha: Link a b|"} << replaced.arg(1);
    // The match is found and counted, but replacing it would have to join two paragraphs, so the
    // text stays and the report names one match left.
    QTest::newRow("a rich-text match across a paragraph break is not replaced")
        << "Rich" << replaceAll("one\ntwo", "x", false, true, theme) << QStringList()
        << replaced.arg(0) + skipped.arg(1);
    QTest::newRow("matches in a table are not replaced")
        << "Table" << replaceAll("alpha", "x", false, true, theme) << QStringList()
        << replaced.arg(0) + skipped.arg(2);
    // These matches do not even appear as left over, unlike those in a table: the report says 0
    // replaced and nothing more.
    QTest::newRow("the placeholder of a closed branch and the Trash's text stay")
        << "Notes" << replaceAll("SYSTEM", "x", false, true, all) << QStringList() << replaced.arg(0);
}

void TestFindReplace::replace()
{
    QFETCH(QString, start);
    QFETCH(FindDialog::Paras, paras);
    Session session(start);
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    // The full dump serves for the check after undo, while the plain contents give readable
    // differences for the expected changes.
    const QString before = DocTest::dumpTree(f.doc.doc.get());
    const QList<QPair<QString, QString>> shownBefore = contents(f);
    // The closed branch is compared as it would be saved, so a change to its coded data is noticed
    // even though its theme shows just a placeholder.
    const QByteArray coded = codedBlock(*f);
    const int stepsBefore = f->getUndoStepCount();

    window.search.findReplace(paras);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QTEST(lastBox(), "report");
    QTEST(changes(shownBefore, contents(f)), "changed");
    QCOMPARE(codedBlock(*f), coded);
    QVERIFY(f->isEditTreeFinished());
    QVERIFY(!window.busy);

    // Every name and text comes back with one undo.
    const bool changedAny = DocTest::dumpTree(f.doc.doc.get()) != before;
    // All replacements of one Replace All form a single undo step, and a run that changes nothing
    // adds none.
    QCOMPARE(f->getUndoStepCount(), stepsBefore + (changedAny ? 1 : 0));
    if (changedAny)
        f->undo();
    QCOMPARE(DocTest::dumpTree(f.doc.doc.get()), before);
}

void TestFindReplace::replaceNextReplacesTheSelectedMatch()
{
    Session session(QStringLiteral("Notes"));
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    const FindDialog::Paras paras =
        request("alpha", FindDialog::ReplaceNext, false, true, MultipleSelection::ThemeWithSubthemes, false, false,
                "omega");

    // The first call selects the first match, each later one replaces the
    // selection and selects the next, until the search is back at its start.
    window.search.findReplace(paras);
    QCOMPARE(window.pane.selectedText(), QStringLiteral("Alpha"));
    QCOMPARE(f.notes->getText(QuillItem::colText), QStringLiteral("Alpha beta\nalpha gamma"));
    window.search.findReplace(paras);
    QCOMPARE(f.notes->getText(QuillItem::colText), QStringLiteral("omega beta\nalpha gamma"));
    // alpha and omega have the same length, so the next match is still at 11 after the first
    // replacement.
    QCOMPARE(window.pane.selectionStart(), 11);
    QCOMPARE(window.pane.selectedText(), QStringLiteral("alpha"));
    window.search.findReplace(paras);
    QCOMPARE(f.notes->getText(QuillItem::colText), QStringLiteral("omega beta\nomega gamma"));
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point, 2 replaced."));
    // Each call that replaced something made its own undo step, so the user can take back one
    // match at a time, unlike with Replace All.
    QCOMPARE(f->getUndoStepCount(), 2);

    // Moving the cursor in the text starts afresh from the start of the theme.
    window.search.findReplace(request("omega", FindDialog::ReplaceNext, false, true,
                                      MultipleSelection::Theme, false, false, "x"));
    // This call only selects omega at 0. Moving the cursor to 3 drops that selection, so the next
    // call has nothing to replace and selects the match at 0 again instead of going on to 11.
    QCOMPARE(window.pane.selectionStart(), 0);
    window.pane.setCursorPosition(3);
    window.search.findReplace(request("omega", FindDialog::ReplaceNext, false, true,
                                      MultipleSelection::Theme, false, false, "x"));
    QCOMPARE(f.notes->getText(QuillItem::colText), QStringLiteral("omega beta\nomega gamma"));
    QCOMPARE(window.pane.selectionStart(), 0);
}

void TestFindReplace::replaceLeavesProtectedThemes()
{
    Session session(QStringLiteral("Trash/Deleted alpha"));
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    // A replace that starts in the Trash changes nothing there and still ends.
    window.search.findReplace(request("alpha", FindDialog::ReplaceAll, true, true, MultipleSelection::AllThemes,
                                      false, false, "x"));
    // Replaced are two in Notes, two in Rich, one in Mark and the name of the link. Left are the
    // three in Page and Table. The two matches of the start theme itself appear in neither count.
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point, 6 replaced. 3 found where they cannot be "
                                       "replaced."));
    QCOMPARE(f.deleted->getText(QuillItem::colName), QStringLiteral("Deleted alpha"));
    QCOMPARE(f.deleted->getText(QuillItem::colText), QStringLiteral("alpha deleted"));
    QCOMPARE(window.current, f.deleted);

    // The same with the closed branch as the start theme: its placeholder must survive, or the
    // theme would no longer count as coded.
    window.setCurrentTheme(f.secret);
    window.search.findReplace(request("SYSTEM", FindDialog::ReplaceAll, true, true,
                                      MultipleSelection::ThemeWithSubthemes, false, false, "x"));
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point, 0 replaced."));
    QVERIFY(f->isCodedText(f.secret));
}

void TestFindReplace::stopDuringFindAll()
{
    Session session(QStringLiteral("Notes"));
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    FindDialog *dialog = session.dialog;
    auto *stopButton = dialog->findChild<QPushButton *>(QStringLiteral("stopButton"));
    QVERIFY(stopButton);
    // The window calls this while the search lets events through. The comparison with exactly 3
    // works because events are handled between the third match and the fourth.
    window.duringEvents = [&](int) {
        if (window.search.log().recordCount() == 3)
            stopButton->click();
    };

    window.search.findReplace(request("alpha", FindDialog::FindAll));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(lastBox(), QStringLiteral("Search: User break find/replace action\n 3 found"));
    const QStringList lines = logLines(dialog);
    // Three match lines and the line about the stop. There is no request line, since the dialog
    // writes that on a button press and the search was called directly here.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.last(), QStringLiteral("User break find/replace action"));
    QVERIFY(dialog->logDialog()->isVisible());
    // A stopped search is dropped, not kept for continuing, and the stop must not carry over to
    // the next search.
    QVERIFY(!window.search.hasSearch());
    QVERIFY(!window.busy);
    QVERIFY(!window.progressShown);
    QCOMPARE(window.current, f.notes);

    // The next search starts afresh and is not broken.
    window.duringEvents = nullptr;
    QmrTest::env().clearRecords();
    window.search.findReplace(request("alpha", FindDialog::FindAll));
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point\n 11 found"));

    // A stop in the second pass of a multi-find counts the matches of both passes.
    QmrTest::env().clearRecords();
    // The log still has the records of both searches before, 3 and 11. Without clearing them the
    // count would start at 14 and never be 3.
    window.search.findLogCleared();
    window.duringEvents = [&](int) {
        if (window.search.log().recordCount() == 3)
            stopButton->click();
    };
    // The pass for beta gives one match and the pass for alpha two more before the stop, so the
    // third record falls into the second pass.
    window.search.findReplace(request("beta\nalpha", FindDialog::MultiFindAll));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(lastBox(), QStringLiteral("Search: User break find/replace action\n 3 found"));
    QCOMPARE(logLines(dialog).last(), QStringLiteral("User break find/replace action"));
}

void TestFindReplace::moveInsideTheBranchEndsBackAtTheNewStart()
{
    Session session(QStringLiteral("Notes"));
    WiredFindWindow &window = session.window;
    const FindDialog::Paras paras =
        request("a", FindDialog::FindNext, false, true, MultipleSelection::ThemeWithSubthemes);
    // A single call, so the search is left standing on its first match with more to come.
    QCOMPARE(runToEnd(window, paras, 1), QStringList{"Notes text 0"});
    // Another theme of the same branch: the search starts there afresh, keeps
    // to the branch, and ends when it is back there, each match found once.
    window.setCurrentTheme(session.f.subNote);
    QCOMPARE(runToEnd(window, paras),
             QStringList({"Notes/Sub note text 4", "Notes/Sub note text 11", "Notes/Sub note text 13",
                          "Notes/Sub note text 15", "Notes text 0", "Notes text 4", "Notes text 9", "Notes text 11",
                          "Notes text 15", "Notes text 18", "Notes text 21"}));
    // The four matches of the subtheme and the seven of Notes. The match found before the move is
    // not added, because the count starts again together with the search.
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point\n 11 found"));
    QCOMPARE(window.current, session.f.subNote);
}

void TestFindReplace::commandsDuringARunningSearch()
{
    Session session(QStringLiteral("Notes"));
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    FindDialog *dialog = session.dialog;
    dialog->findField()->setPlainText(QStringLiteral("alpha"));
    auto *findNext = dialog->findChild<QPushButton *>(QStringLiteral("findNextButton"));
    auto *findAll = dialog->findChild<QPushButton *>(QStringLiteral("findAllButton"));
    // Shows that the checks inside the hook really ran; without it the test would pass even if the
    // search never let events through.
    bool tried = false;
    // Acts in the third round only, when the search is well under way and has not yet ended.
    window.duringEvents = [&](int round) {
        if (round != 3)
            return;
        tried = true;
        // The window is busy: its tree commands refuse, and the other
        // search commands and Go to are ignored.
        QVERIFY(window.busy);
        QVERIFY(!window.deleteForeverCommand(f.mark));
        dialog->findField()->setPlainText(QStringLiteral("beta"));
        // The dialog knows nothing of the running search: it writes its request line and emits the
        // signal, and it is the search that ignores it.
        findNext->click();
        window.search.goToFindLogLine(0, false);
        window.search.menuCommand(FindDialog::ReplaceAll);
    };
    findAll->click();
    QVERIFY(tried);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point\n 11 found"));
    QCOMPARE(f.theme(QStringLiteral("Mark")), f.mark);
    QCOMPARE(window.current, f.notes);
    QCOMPARE(loggedMatches(window).size(), 11);
    // The request line the dialog wrote meanwhile leaves every record on its match line.
    const QStringList lines = logLines(dialog);
    QVERIFY(lines.contains(QStringLiteral("Find: beta")));
    // The extra request line moves the later match lines down by one. A record tied to a fixed
    // line number would then belong to the wrong line, so each is checked against the path in its
    // text.
    for (int line = 0; line < lines.size(); ++line) {
        const FindLogRecord *record = window.search.log().recordAtLine(line);
        if (record)
            QVERIFY2(lines.at(line).contains(FindTest::pathOf(record->theme) + QLatin1Char(' ')),
                     qPrintable(lines.at(line)));
    }

    // A delete that reaches the document anyway, past the window, takes the
    // search's themes: the search ends at once and touches none of them.
    QmrTest::env().clearRecords();
    window.duringEvents = [&](int round) {
        if (round != 3)
            return;
        // Set directly, so that the window does not keep pointing to the theme that is deleted
        // next.
        window.current = f.rich;
        f->setUndoRedoEnabled(false);
        QVERIFY(f->deleteForever(f.notes, true));
    };
    // The hook acts on round 3, so the counter has to start again for the second search.
    window.eventRounds = 0;
    window.search.findReplace(request("alpha", FindDialog::FindAll));
    // No closing box appears, since the start theme to return to is gone. The search still has to
    // release the busy state and finish the tree edit.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 0);
    QVERIFY(!window.search.isRunning());
    QVERIFY(!window.search.hasSearch());
    QVERIFY(!window.busy);
    QVERIFY(f->isEditTreeFinished());

    window.duringEvents = nullptr;
    f->setUndoRedoEnabled(true);
    window.search.findReplace(request("alpha", FindDialog::FindAll));
    // The eleven matches without the two in the deleted Notes; its subtheme had none.
    QCOMPARE(lastBox(), QStringLiteral("Search: Return to start point\n 9 found"));
}

void TestFindReplace::themesThatGoBetweenCalls()
{
    Session session(QStringLiteral("Notes"));
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    const FindDialog::Paras findNext = request("alpha", FindDialog::FindNext);
    window.search.findReplace(findNext);
    QCOMPARE(describe(window.search.log().current()), QStringLiteral("Notes text 0"));
    QVERIFY(window.search.log().recordAtLine(0));

    // The theme the search stands on goes for good, as the tree view leaves it.
    window.setCurrentTheme(f.mark);
    f->setUndoRedoEnabled(false);
    QVERIFY(f->deleteForever(f.notes, true));
    window.search.findReplace(findNext);
    // The search has lost its place and starts again at the theme that is current now, with its
    // match at 5.
    QCOMPARE(describe(window.search.log().current()), QStringLiteral("Mark text 5"));
    // Takes the selection away from the match at 5, so that any jump of the editor caused by Go to
    // would show.
    window.pane.setCursorPosition(0);
    window.search.goToFindLogLine(0, false);
    QCOMPARE(window.current, f.mark);
    QCOMPARE(window.pane.selectionStart(), 0);

    // A reopen resets the document: the search and every record go.
    f->clear();
    QVERIFY(!window.search.hasSearch());
    QCOMPARE(window.search.log().recordCount(), 0);
    QVERIFY(!window.search.log().current().theme);
    // After the reset the earlier themes are gone, so the window gets a valid theme before Go to
    // is called.
    window.current = f->root();
    // Asks for the current match, which has no theme any more, so the window must stay at the
    // root.
    window.search.goToFindLogLine(-1, true);
    QCOMPARE(window.current, f->root());
}

namespace {

// The log line of the match that the log records in that place (from 0).
int lineOfRecord(WiredFindWindow &window, int index)
{
    const int lines = logLines(window.dialog).size();
    for (int line = 0; line < lines; ++line) {
        if (window.search.log().recordAtLine(line) && index-- == 0)
            return line;
    }
    return -1;
}

} // namespace

void TestFindReplace::goToLogLine_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<FindDialog::Paras>("paras");
    // The place of the match among the records, from 0. -1 asks for the current match instead of a
    // line.
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("clearLog");
    QTest::addColumn<QString>("theme");
    // Where the focus went and what is selected there: "editor 11 alpha" is position and selected
    // text, "tree" is followed by the name being edited, and "none" means that nothing happened.
    QTest::addColumn<QString>("shown");

    const int all = MultipleSelection::AllThemes;
    const int theme = MultipleSelection::Theme;
    QTest::newRow("a plain text match is selected by its place")
        << "Notes" << request("alpha", FindDialog::FindAll) << 1 << false << "Notes" << "editor 11 alpha";
    // The letter a is at 0, 4, 14 and 18 of the plain text, so record 2 must select the one at 14.
    QTest::newRow("the third match of a rich text is found three times from the start")
        << "Rich" << request("a", FindDialog::FindAll, false, true, theme) << 2 << false << "Rich" << "editor 14 a";
    // Searched from the end, the match at 14 is record 0 and the one at 0 is record 1.
    QTest::newRow("a backwards match at 0 is found backwards from the end")
        << "Rich" << request("alpha", FindDialog::FindAll, false, true, theme, true) << 1 << false << "Rich"
        << "editor 0 alpha";
    QTest::newRow("a backwards match in the HTML page")
        << "Page" << request("a", FindDialog::FindAll, false, true, theme, true) << 1 << false << "Page"
        << "editor 4 a";
    QTest::newRow("a table match selects its range")
        << "Table" << request("alpha", FindDialog::FindAll, false, true, theme) << 1 << false << "Table"
        << "editor 10 alpha";
    QTest::newRow("a name match opens the name editor on it")
        << "Notes" << request("alpha", FindDialog::FindAll, true, false, all) << 0 << false << "Links/Link alpha"
        << "tree Links/Link alpha 5 5 open";
    // The window was put at Mark after the search and stays there, because clearing the log
    // removes the records.
    QTest::newRow("after the log was cleared Go to does nothing")
        << "Notes" << request("alpha", FindDialog::FindAll) << 1 << true << "Mark" << "none";
    QTest::newRow("the current match before any match does nothing")
        << "Notes" << request("zebra", FindDialog::FindAll) << -1 << false << "Mark" << "none";
}

void TestFindReplace::goToLogLine()
{
    QFETCH(QString, start);
    QFETCH(FindDialog::Paras, paras);
    QFETCH(int, record);
    QFETCH(bool, clearLog);
    Session session(start);
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    FindDialog *dialog = session.dialog;
    window.search.findReplace(paras);
    // Looked up before the log may be cleared, while the line still has its record; afterwards the
    // same line number leads nowhere.
    const int line = record < 0 ? -1 : lineOfRecord(window, record);
    if (clearLog)
        dialog->logDialog()->clearButton()->click();
    // Moves away from the match and resets the focus, so that whatever is seen afterwards is the
    // work of Go to alone.
    window.setCurrentTheme(f.mark);
    window.focus = QStringLiteral("none");

    window.search.goToFindLogLine(line, record < 0);
    QTEST(FindTest::pathOf(window.current), "theme");
    QString shown = window.focus;
    if (window.focus == QLatin1String("tree"))
        shown += QLatin1Char(' ') + window.nameEdit;
    else if (window.focus == QLatin1String("editor"))
        shown += QStringLiteral(" %1 %2").arg(window.pane.selectionStart()).arg(window.pane.selectedText());
    QTEST(shown, "shown");
}

void TestFindReplace::noteMarksOnlyMatchLines()
{
    Session session(QStringLiteral("Notes"));
    Fixture &f = session.f;
    WiredFindWindow &window = session.window;
    FindDialog *dialog = session.dialog;
    dialog->findField()->setPlainText(QStringLiteral("alpha"));
    // Pressed in the dialog and not called directly, so the log also has a request line at its top
    // that must not be marked.
    dialog->findChild<QPushButton *>(QStringLiteral("findAllButton"))->click();
    const QStringList lines = logLines(dialog);
    QCOMPARE(lines.first(), QStringLiteral("Find: alpha"));
    QVERIFY(lines.last().startsWith(QLatin1String("--------Return to start point")));

    // A theme that went meanwhile is left out.
    f->setUndoRedoEnabled(false);
    QVERIFY(f->deleteForever(f.page, true));
    // The range is given from the last line to the first, since a selection can be made upwards
    // too, and it includes the request line and the closing line.
    window.search.noteFindLogLines(lines.size() - 1, 0);
    QStringList marked;
    for (QuillItem *theme : qAsConst(window.marked))
        marked.append(FindTest::pathOf(theme));
    // Eleven matches without the one in the deleted page. A theme appears once for each match
    // line, and the order is that of the log.
    QCOMPARE(marked, QStringList({"Notes", "Notes", "Rich", "Rich", "Table", "Table", "Mark", "Links/Link alpha",
                                  "Trash/Deleted alpha", "Trash/Deleted alpha"}));
}

void TestFindReplace::multiFind_data()
{
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("report");

    // Line and column count from 1: beta starts at position 6 of the first line, hence 1,7. In the
    // second line gamma stands behind the six characters of "alpha ", hence 2,7.
    const QString betaLine = QStringLiteral("In text   \t|-/Notes\t1,7\tAlpha beta");
    const QString gammaLine = QStringLiteral("In text   \t|-/Notes\t2,7\talpha gamma");
    const QString passEnd = QStringLiteral("--------Return to start point  1 found");
    // Each pass writes its own request line and its own count of 1, while the one box at the end
    // gives the sum of 2.
    QTest::newRow("one pass for each line, empty lines skipped")
        << "beta\n\ngamma" << QStringList{"Find:\tbeta", betaLine, passEnd, "Find:\tgamma", gammaLine, passEnd}
        << "Search: Return to start point\n 2 found";
    // One line feed at the end is ignored, as the next row shows. The second leaves an empty last
    // line, which is noted in the log instead of being searched.
    QTest::newRow("an empty line at the end")
        << "beta\n\n" << QStringList{"Find:\tbeta", betaLine, passEnd, "Nothing to do"}
        << "Search: Return to start point\n 1 found";
    QTest::newRow("one final line feed")
        << "gamma\n" << QStringList{"Find:\tgamma", gammaLine, passEnd} << "Search: Return to start point\n 1 found";
}

void TestFindReplace::multiFind()
{
    QFETCH(QString, findText);
    QFETCH(QStringList, lines);
    Session session(QStringLiteral("Notes"));
    WiredFindWindow &window = session.window;
    FindDialog *dialog = session.dialog;
    window.search.findReplace(request(findText, FindDialog::MultiFindAll));
    QCOMPARE(logLines(dialog), simplified(lines));
    // However many passes ran, the user gets a single closing box.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QTEST(lastBox(), "report");
    QVERIFY(dialog->logDialog()->isVisible());
    QVERIFY(!window.search.hasSearch());
}

void TestFindReplace::logLineFormats_data()
{
    QTest::addColumn<bool>("inText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("line");

    // Position 5 is shown as column 6, because the log counts from 1.
    QTest::newRow("name") << false << "Link alpha" << 5 << 5 << false << "In name          \t|-/P\t6\tLink alpha";
    // The second line starts at position 4, so the match at 8 is in column 8 - 4 + 1 = 5. Only the
    // line with the match is shown.
    QTest::newRow("text on its second line")
        << true << "one\ntwo alpha three" << 8 << 5 << false << "In text   \t|-/P\t2,5\ttwo alpha three";
    QTest::newRow("text at its start") << true << "alpha" << 0 << 5 << false << "In text   \t|-/P\t1,1\talpha";
    // In a table, the second number is the cell and not the column. Position 8 lies behind one
    // line feed and one tab, so it is row 2, cell 2, and the text shown is that cell's.
    QTest::newRow("a table cell: the cell's number and its text")
        << true << "a\tb\nc\td alpha\te" << 8 << 5 << true << "In text   \t|-/P\t2,2\td alpha";
    const QString longLine = QString(60, QLatin1Char('x')) + QStringLiteral("alpha") + QString(60, QLatin1Char('y'));
    // Keeps 22 characters before the match and 12 after it, with dots where text was cut. The
    // column stays 61, counted in the full line and not in the shortened one.
    QTest::newRow("a long line shortened around the match")
        << true << longLine << 60 << 5 << false
        << "In text   \t|-/P\t1,61\t..." + QString(22, QLatin1Char('x')) + "alpha" + QString(12, QLatin1Char('y'))
               + "...";
}

void TestFindReplace::logLineFormats()
{
    QFETCH(bool, inText);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(bool, table);
    const QString path = QStringLiteral("|-/P");
    QTEST(inText ? FindLog::textMatchLine(path, text, position, length, table)
                 : FindLog::nameMatchLine(path, text, position, length),
          "line");
}

void TestFindReplace::menuCommands_data()
{
    QTest::addColumn<bool>("withDialog");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("inNames");
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<bool>("replaceMode");
    // What the shared request holds afterwards: 1 is the FindNext it was created with, 0 the
    // NoCommand that showing the dialog sets.
    QTest::addColumn<int>("sharedCommand");

    QTest::newRow("find next without a dialog opens it")
        << false << "" << true << int(FindDialog::FindNext) << QStringList() << true << false << 1;
    QTest::newRow("replace all without a dialog opens it for replacing")
        << false << "" << true << int(FindDialog::ReplaceAll) << QStringList() << true << true << 1;
    // Find next leads to the dialog when there is no find text, where the user can type one; find
    // all in the next row warns and leaves the dialog hidden.
    QTest::newRow("find next of an empty request shows the dialog, which resets the command")
        << true << "" << true << int(FindDialog::FindNext) << QStringList() << true << false << 0;
    QTest::newRow("find all of an empty request warns")
        << true << "" << true << int(FindDialog::FindAll) << QStringList{"Warning: Nothing to find"} << false << false
        << 1;
    QTest::newRow("nowhere to look warns")
        << true << "alpha" << false << int(FindDialog::FindAll) << QStringList{"Warning: Nowhere to find"} << false
        << false << 1;
    // The search runs as find all, yet the shared request still has the find next it started with.
    QTest::newRow("a complete request runs with a copy of the shared request")
        << true << "alpha" << true << int(FindDialog::FindAll)
        << QStringList{"Search: Return to start point\n 11 found"} << false << false << 1;
}

void TestFindReplace::menuCommands()
{
    QFETCH(bool, withDialog);
    QFETCH(QString, findText);
    QFETCH(bool, inNames);
    QFETCH(int, command);
    // Built by hand and not with a Session, which would always make a dialog, while some rows need
    // a window without one.
    Fixture f;
    WiredFindWindow window(f.doc.doc.get());
    window.setCurrentTheme(f.notes);
    FindDialog::Paras shared(false, false, true, FindDialog::FindNext, findText);
    shared.inText = inNames;
    shared.inName = inNames;
    shared.range = MultipleSelection::AllThemes;
    if (withDialog)
        window.findDialog(true)->setParas(&shared);

    window.search.menuCommand(command);
    QStringList boxes;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        boxes.append(box.title + QLatin1String(": ") + box.text);
    QTEST(boxes, "boxes");
    // The command must have made a dialog in the rows that started without one; the two checks
    // below read its state.
    QVERIFY(window.dialog);
    QTEST(window.dialog->isVisible(), "dialogShown");
    QTEST(window.dialog->isReplaceMode(), "replaceMode");
    QTEST(shared.command, "sharedCommand");
}

// The moc output included below covers both Q_OBJECT classes of this .cpp, the test and
// WiredFindWindow in the unnamed namespace, so it has to follow their definitions.
QMR_TEST_MAIN(TestFindReplace)

#include "tst_findreplace.moc"
