#include "qmrtest.h"

#include "findtesthelpers.h"

#include "finddialog.h"
#include "findlog.h"
#include "findreplace.h"
#include "logdialog.h"
#include "multipleselection.h"
#include "plaintexteditbase.h"
#include "richtexteditbase.h"
#include "undoredo.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

#include <functional>

Q_DECLARE_METATYPE(FindDialog::Paras)

using FindTest::FakePane;
using FindTest::Fixture;

namespace {

// A main window as its search sees it: a current theme shown in the page of
// its kind, the find dialog wired to its slots as the application wires it.
class FakeFindWindow : public QWidget, public FindWindow
{
    Q_OBJECT
public:
    explicit FakeFindWindow(QuillData *document)
        : doc(document)
        , search(*this)
    {
        search.setDocument(document);
        search.setEventInterval(0);
    }

    QWidget *findWindowWidget() override { return this; }
    Settings *windowSettings() override { return nullptr; }
    FindDialog *findDialog(bool create) override
    {
        if (!dialog && create) {
            dialog = new FindDialog(nullptr, false, this);
            connect(dialog, SIGNAL(findAction()), this, SLOT(findAction()));
            connect(dialog, SIGNAL(replaceAction()), this, SLOT(replaceAction()));
            connect(dialog, SIGNAL(stopAction()), this, SLOT(menuBreakFindReplace()));
            connect(dialog, SIGNAL(hided()), this, SLOT(hideFindDialog()));
            connect(dialog, SIGNAL(logCleared()), this, SLOT(findLogCleared()));
            connect(dialog, SIGNAL(needGoToLine(int, bool)), this, SLOT(goToFindLogLine(int, bool)));
            connect(dialog, SIGNAL(needNote(int, int)), this, SLOT(noteFindLogLines(int, int)));
        }
        return dialog;
    }
    QuillData *lockDocument() override
    {
        ++lockDepth;
        return doc;
    }
    void unlockDocument() override { --lockDepth; }
    QuillItem *currentTheme() override { return current; }
    void setCurrentTheme(QuillItem *theme) override
    {
        storeMainText();
        current = theme;
        showDescription();
    }
    void markTheme(QuillItem *theme) override { marked.append(theme); }
    void closeItemNameEditBox() override
    {
        ++eventRounds;
        if (duringEvents)
            duringEvents(eventRounds);
    }
    void editThemeName(QuillItem *theme, int position, int length, bool open) override
    {
        nameEdit = QStringLiteral("%1 %2 %3 %4")
                       .arg(Fixture::pathOf(theme))
                       .arg(position)
                       .arg(length)
                       .arg(open ? QStringLiteral("open") : QStringLiteral("kept"));
    }
    void focusTree() override { focus = QStringLiteral("tree"); }
    void focusEditor() override { focus = QStringLiteral("editor"); }
    FindTextPane *textPane() override { return current ? &pane : nullptr; }
    void storeMainText() override
    {
        const QString text = current ? pane.changedText() : QString();
        if (!text.isNull())
            doc->setDescription(current, text, true);
    }
    void storeCurrentDescription() override { storeMainText(); }
    void showDescription() override
    {
        if (current)
            pane.show(doc->getThemeType(current), doc->getDescription(current, false));
    }
    void treeDataModified() override { ++modifiedCalls; }
    bool isBusy() const override { return busy; }
    void setBusy(bool on) override { busy = on; }
    QProgressBar *progressBar() const override { return const_cast<QProgressBar *>(&progress); }
    void showProgress() override { progressShown = true; }
    void hideProgress() override { progressShown = false; }

    // A tree command as the window runs it: refused while busy.
    bool deleteForeverCommand(QuillItem *theme)
    {
        if (busy)
            return false;
        return doc->deleteForever(theme, true);
    }

public slots:
    void findAction() { search.findAction(); }
    void replaceAction() { search.replaceAction(); }
    void menuBreakFindReplace() { search.menuBreakFindReplace(); }
    void hideFindDialog() { search.hideFindDialog(); }
    void findLogCleared() { search.findLogCleared(); }
    void goToFindLogLine(int line, bool current) { search.goToFindLogLine(line, current); }
    void noteFindLogLines(int from, int to) { search.noteFindLogLines(from, to); }

public:
    QuillData *doc;
    FindReplace search;
    FakePane pane;
    QPointer<FindDialog> dialog;
    QuillItem *current = nullptr;
    QList<QuillItem *> marked;
    QString nameEdit;
    QString focus;
    QProgressBar progress;
    bool progressShown = false;
    bool busy = false;
    int lockDepth = 0;
    int modifiedCalls = 0;
    int eventRounds = 0;
    std::function<void(int)> duringEvents;
};

// The lines of the find log window, shown or waiting.
QStringList logLines(FindDialog *dialog)
{
    LogDialog *log = dialog->logDialog();
    QString text = log->editBox()->toPlainText();
    if (log->pendingCount() > 0) {
        QTextDocument pending;
        pending.setHtml(log->pendingText());
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += pending.toPlainText();
    }
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString describe(const FindLogRecord &record)
{
    return QStringLiteral("%1 %2 %3")
        .arg(Fixture::pathOf(record.theme), record.inText ? QStringLiteral("text") : QStringLiteral("name"))
        .arg(record.position);
}

// The matches the log holds records of, in log order.
QStringList loggedMatches(FakeFindWindow &window)
{
    QStringList matches;
    const int lines = logLines(window.dialog).size();
    for (int line = 0; line < lines; ++line) {
        if (const FindLogRecord *record = window.search.log().recordAtLine(line))
            matches.append(describe(*record));
    }
    return matches;
}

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

// Runs the request until the search reports its end: each call of a command
// that stops at a match adds that match. At most limit calls.
QStringList runToEnd(FakeFindWindow &window, const FindDialog::Paras &paras, int limit = 40)
{
    QStringList matches;
    const int boxesBefore = QmrTest::env().presenter.boxes.size();
    const bool stepping = paras.command == FindDialog::FindNext || paras.command == FindDialog::FindFromNextTheme
                          || paras.command == FindDialog::ReplaceNext;
    for (int call = 0; call < limit; ++call) {
        window.search.findReplace(paras);
        if (QmrTest::env().presenter.boxes.size() != boxesBefore)
            break;
        if (!stepping)
            break;
        matches.append(describe(window.search.log().current()));
    }
    return stepping ? matches : loggedMatches(window);
}

QString lastBox()
{
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    return boxes.isEmpty() ? QString() : boxes.last().title + QLatin1String(": ") + boxes.last().text;
}

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void search_data();
    void search();
    void replace_data();
    void replace();
    void replaceNextReplacesTheSelectedMatch();
    void replaceLeavesProtectedThemes();
    void stopDuringFindAll();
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
    QTest::addColumn<QString>("report");

    const int all = MultipleSelection::AllThemes;
    const int branch = MultipleSelection::ThemeWithSubthemes;
    const int theme = MultipleSelection::Theme;
    const QString found = QStringLiteral("Search: Return to start point\n %1 found");
    const QStringList everyAlpha = {
        "Notes text 0", "Notes text 11", "Rich text 0",        "Rich text 14",       "Page text 0",
        "Table text 0", "Table text 10", "Mark text 5",        "Links/Link alpha name 5",
        "Trash/Deleted alpha name 8",    "Trash/Deleted alpha text 0"};

    QTest::newRow("find all: names, then texts, then subthemes, links by name, round to the start")
        << "Notes" << request("alpha", FindDialog::FindAll) << everyAlpha << found.arg(11);
    QTest::newRow("find next calls give the same matches in the same order")
        << "Notes" << request("alpha", FindDialog::FindNext) << everyAlpha << found.arg(11);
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
    QTest::newRow("a link that starts the search has its mark's text")
        << "Links/Link alpha" << request("alpha", FindDialog::FindAll, true, true, theme)
        << QStringList{"Links/Link alpha name 5", "Links/Link alpha text 5"} << found.arg(2);
    QTest::newRow("a search from the middle wraps at the root and ends back at its start")
        << "Mark" << request("alpha", FindDialog::FindNext)
        << QStringList{"Mark text 5",  "Links/Link alpha name 5", "Trash/Deleted alpha name 8",
                       "Trash/Deleted alpha text 0", "Notes text 0", "Notes text 11", "Rich text 0",
                       "Rich text 14", "Page text 0", "Table text 0", "Table text 10"}
        << found.arg(11);
    QTest::newRow("theme with subthemes stays in the branch")
        << "Notes" << request("a", FindDialog::FindAll, false, true, branch)
        << QStringList{"Notes text 0",  "Notes text 4",  "Notes text 9",  "Notes text 11",
                       "Notes text 15", "Notes text 18", "Notes text 21", "Notes/Sub note text 4",
                       "Notes/Sub note text 11", "Notes/Sub note text 13", "Notes/Sub note text 15"}
        << found.arg(11);
    QTest::newRow("the theme alone")
        << "Notes/Sub note" << request("ana", FindDialog::FindAll, true, true, theme)
        << QStringList{"Notes/Sub note text 11"} << found.arg(1);
    QTest::newRow("backwards never reports overlapping matches")
        << "Notes/Sub note" << request("ana", FindDialog::FindAll, true, true, theme, true)
        << QStringList{"Notes/Sub note text 13"} << found.arg(1);
    QTest::newRow("a match across a line feed")
        << "Notes" << request("beta\nalpha", FindDialog::FindAll, false, true, theme)
        << QStringList{"Notes text 6"} << found.arg(1);
    QTest::newRow("a match across a paragraph break of a rich text")
        << "Rich" << request("one\ntwo", FindDialog::FindAll, false, true, theme)
        << QStringList{"Rich text 6"} << found.arg(1);
    QTest::newRow("non-ASCII name and text without regard to case")
        << "Notes" << request(QString::fromUtf8("\xc3\xa4pfel"), FindDialog::FindAll)
        << QStringList{QString::fromUtf8("\xc3\x84pfel name 0"), QString::fromUtf8("\xc3\x84pfel text 0"),
                       QString::fromUtf8("\xc3\x84pfel text 10")}
        << found.arg(3);
    QTest::newRow("find reports the placeholder of a closed branch and the Trash")
        << "Notes" << request("SYSTEM=", FindDialog::FindAll, false, true)
        << QStringList{"Secret text 4", "Trash text 4"} << found.arg(2);
    QTest::newRow("next theme skips the rest of the current theme")
        << "Notes" << request("alpha", FindDialog::FindFromNextTheme, true, true, all)
        << QStringList{"Rich text 0", "Page text 0", "Table text 0", "Mark text 5", "Links/Link alpha name 5",
                       "Trash/Deleted alpha name 8"}
        << found.arg(6);
    QTest::newRow("nothing found") << "Notes" << request("zebra", FindDialog::FindNext) << QStringList()
                                   << found.arg(0);
}

void TestFindReplace::search()
{
    QFETCH(QString, start);
    QFETCH(FindDialog::Paras, paras);
    Fixture f;
    FakeFindWindow window(f.doc.doc.get());
    window.findDialog(true);
    window.setCurrentTheme(f.theme(start));

    QTEST(runToEnd(window, paras), "matches");
    QTEST(lastBox(), "report");
    QVERIFY(!window.search.isRunning());
    QVERIFY(!window.busy);
    QCOMPARE(window.lockDepth, 0);
    QCOMPARE(window.current, f.theme(start));
    QVERIFY(f->isEditTreeFinished());
    QVERIFY(!window.search.hasSearch());
}

void TestFindReplace::replace_data()
{
}

void TestFindReplace::replace()
{
}

void TestFindReplace::replaceNextReplacesTheSelectedMatch()
{
}

void TestFindReplace::replaceLeavesProtectedThemes()
{
}

void TestFindReplace::stopDuringFindAll()
{
}

void TestFindReplace::commandsDuringARunningSearch()
{
}

void TestFindReplace::themesThatGoBetweenCalls()
{
}

void TestFindReplace::goToLogLine_data()
{
}

void TestFindReplace::goToLogLine()
{
}

void TestFindReplace::noteMarksOnlyMatchLines()
{
}

void TestFindReplace::multiFind_data()
{
}

void TestFindReplace::multiFind()
{
}

void TestFindReplace::logLineFormats_data()
{
}

void TestFindReplace::logLineFormats()
{
}

void TestFindReplace::menuCommands_data()
{
}

void TestFindReplace::menuCommands()
{
}

QMR_TEST_MAIN(TestFindReplace)

#include "tst_findreplace.moc"
