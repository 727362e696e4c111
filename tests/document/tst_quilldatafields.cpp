/*
 * Exercises the calls of QuillData that write a theme's text, name, dates, type, positions and
 * export numbers, and the one that takes in a text during a load. Many tests go through a link and
 * check that the value lands on its mark while the link's own column stays untouched. Signal spies
 * and step counts tell apart what counts as an edit, what is stored quietly and what is refused.
 * Direct calls on an item, such as setIntUR, only prepare the starting state, and undoRoundTrip
 * wraps the edits that must be undoable.
 */
#include "qmrtest.h"

#include "documenttesthelpers.h"
#include "loadsession.h"
#include "texttohtml.h"

#include <QColor>
#include <QSignalSpy>

using namespace DocTest;

namespace {

// A mark and a link to it under the root, registered and numbered as a load leaves them.
struct MarkAndLink
{
    explicit MarkAndLink(QuillData &doc)
    {
        mark = appendTheme(doc, doc.root(), QStringLiteral("mark"));
        link = appendTheme(doc, doc.root(), QStringLiteral("link"));
        registerAs(doc, mark, 1);
        registerAs(doc, link, -1);
    }
    // Both pointers refer to themes in the document's tree. The struct does not free them, and it
    // must not be used after the document is gone.
    QuillItem *mark;
    QuillItem *link;
};

// Days are counted from the start date of the program, so the tests give the same result on
// whatever day they run: day(-10) is ten days before the start.
QDate day(int offset)
{
    return programStartDate().addDays(offset);
}

// The themes that internalUpdateTheme named for the text column.
QList<QuillItem *> textUpdates(const QSignalSpy &spy)
{
    QList<QuillItem *> themes;
    // A spy is a list with one entry per emission, in the order they came, so the themes returned
    // keep that order too.
    for (const QList<QVariant> &arguments : spy) {
        // The second argument names the column. Updates of other columns are dropped here, which
        // lets a test compare the text updates alone.
        if (arguments.at(1).value<QuillItem::Columns>() == QuillItem::colText)
            themes.append(arguments.at(0).value<QuillItem *>());
    }
    return themes;
}

} // namespace

class TestQuillDataFields : public QObject
{
    Q_OBJECT

private slots:
    // The boxes are recorded in an environment shared by the tests, so a row that expects no box
    // would otherwise see those of the row before it.
    void init() { QmrTest::env().clearRecords(); }

    void sameTextRecordsNothing();
    void linkTextGoesToTheMark();
    void refusedTargetsKeepTextAndType_data();
    void refusedTargetsKeepTextAndType();
    void namesAndTextsAreNormalized();
    void renameIsOneStep();
    void datesStayInOrder_data();
    void datesStayInOrder();
    void typeChangeSignalsOnlyAChange();
    void typeChangeKeepsTheFlags();
    void newThemeTakesTheParentsType_data();
    void newThemeTakesTheParentsType();
    void branchTypeChangeIsOneStep();
    void branchTypeChangeAsksFirst();
    void appendTextToSource_data();
    void appendTextToSource();
    void positionsAreWrittenOnTheMark();
    void resetPositionsOfABranch();
    void exportNumbersAreNoEdit();
    void pasteToMarkItem();
    void formerLinkKeepsABranch();
    void loadedText_data();
    void loadedText();
    void loadedTrashMarkers();
    void loadedCodedBlockIsFlagged();
};

void TestQuillDataFields::sameTextRecordsNothing()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    // appendTheme makes no undo step even while recording is on: the count after the first
    // setDescription is 1, not 2.
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("t"));
    doc.setDescription(theme, QStringLiteral("a text"), true);
    QCOMPARE(doc.getUndoStepCount(), 1);
    // The spies start after the first edit, so what they count can only come from the repeated
    // texts.
    QSignalSpy updates(&doc, &QuillData::internalUpdateTheme);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    doc.setDescription(theme, QStringLiteral("a text"), true);
    // A no-break space is stored as a blank, so it compares as the blank.
    doc.setDescription(theme, QStringLiteral("a") + QChar(0x00a0) + QStringLiteral("text"), false);
    QCOMPARE(doc.getUndoStepCount(), 1);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(modified.count(), 0);
}

void TestQuillDataFields::linkTextGoesToTheMark()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    MarkAndLink pair(doc);
    QSignalSpy updates(&doc, &QuillData::internalUpdateTheme);
    // The link is passed in, but the call first goes to the mark it names and writes there.
    const QString problem = undoRoundTrip(doc, [&] { doc.setDescription(pair.link, QStringLiteral("shared"), true); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(pair.mark->getText(QuillItem::colText), QString("shared"));
    QCOMPARE(pair.link->getText(QuillItem::colText), QString());
    // The undo and redo of the round trip send further updates, so only the first two, from the
    // edit itself, are compared.
    const QList<QuillItem *> first = textUpdates(updates).mid(0, 2);
    // The mark is named first and then the link. Both show the same text, so a view on either one
    // needs the update.
    QCOMPARE(first, (QList<QuillItem *>{pair.mark, pair.link}));
    // The date follows the text: it is the mark that counts as modified.
    QCOMPARE(doc.getDateModification(pair.mark), currentLocalDate());
}

void TestQuillDataFields::refusedTargetsKeepTextAndType_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("the Trash") << "trash";
    QTest::newRow("a closed encrypted theme") << "coded";
    QTest::newRow("a theme under a closed encrypted theme") << "placeholder";
    QTest::newRow("a link to the Trash") << "trash link";
}

void TestQuillDataFields::refusedTargetsKeepTextAndType()
{
    QFETCH(QString, which);
    // A document with a Trash is needed here, because two of the four targets depend on one.
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    QuillItem *coded = appendTheme(doc, doc.root(), QStringLiteral("coded"));
    // A closed encrypted theme is the coded flag together with a text that starts with the coded
    // marker. The flag with any other text means an opened one, as in typeChangeKeepsTheFlags.
    coded->setTextUR(QuillItem::colText, QLatin1String(codedMarker) + QStringLiteral("\n0A0B\n<!--END-->"));
    coded->setCoded(true);
    // This theme has no flag of its own; it is refused because of the closed theme above it.
    QuillItem *placeholder = appendTheme(doc, coded, QStringLiteral("1"));
    QuillItem *trashLink = appendTheme(doc, doc.root(), QStringLiteral("to trash"));
    // The Trash becomes mark 1, so the link below resolves to it and must be refused just as the
    // Trash is.
    registerAs(doc, doc.trashItem(), 1);
    registerAs(doc, trashLink, -1);
    QuillItem *target = which == "trash" ? doc.trashItem()
                        : which == "coded" ? coded
                        : which == "placeholder" ? placeholder
                                                 : trashLink;
    // Taken after the whole setup, so that one comparison at the end covers all four calls below.
    const QString before = dumpTree(&doc);
    doc.setDescription(target, QStringLiteral("new text"), true);
    doc.setThemeType(target, TextRich);
    doc.setThemeTypeRaw(target, TextTable);
    doc.appendTextToSource(target, QStringLiteral("more"));
    QCOMPARE(dumpTree(&doc), before);
    // An unchanged tree is not enough: a refused call must not leave an empty step for the user to
    // undo either.
    QCOMPARE(doc.getUndoStepCount(), 0);
}

void TestQuillDataFields::namesAndTextsAreNormalized()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("t"));
    // Holds a no-break space, a soft hyphen and a null character. The first and the last turn into
    // blanks and the soft hyphen is dropped, so the seven characters become the six of "a bc d".
    const QString raw = QStringLiteral("a") + QChar(0x00a0) + QStringLiteral("b") + QChar(0x00ad) + QStringLiteral("c")
                        + QChar(0) + QStringLiteral("d");
    doc.setThemeName(theme, raw);
    doc.setDescription(theme, raw, false);
    QCOMPARE(theme->getText(QuillItem::colName), QString("a bc d"));
    QCOMPARE(theme->getText(QuillItem::colText), QString("a bc d"));
}

void TestQuillDataFields::renameIsOneStep()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("old"));
    QSignalSpy widths(&doc, &QuillData::updateHeaderWidth);
    QSignalSpy changed(&doc, &QuillData::dataChanged);
    // A QVERIFY that fails inside the lambda leaves only the lambda, not the test, so the checks
    // after it still run.
    const QString problem = undoRoundTrip(doc, [&] { QVERIFY(doc.setThemeName(theme, QStringLiteral("new"))); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(name(theme), QString("new"));
    // The width is asked for once, by the rename. The undo and redo of the round trip add nothing
    // to this count.
    QCOMPARE(widths.count(), 1);
    // Only a lower bound, because the round trip can add signals of its own.
    QVERIFY(changed.count() >= 1);
}

void TestQuillDataFields::datesStayInOrder_data()
{
    QTest::addColumn<bool>("changeCreation");
    QTest::addColumn<int>("newDay");
    QTest::addColumn<int>("creationAfter");
    QTest::addColumn<int>("modificationAfter");
    // The theme starts created on day -10 and modified on day -5.
    QTest::newRow("creation before the modification") << true << -8 << -8 << -5;
    // The creation date moves to -2, which is later than the modification on -5, so the
    // modification is pulled along to -2.
    QTest::newRow("creation after the modification moves it") << true << -2 << -2 << -2;
    QTest::newRow("modification after the creation") << false << -7 << -10 << -7;
    // The other way round: a modification on -12 is earlier than the creation on -10, so the
    // creation goes back to -12.
    QTest::newRow("modification before the creation moves it") << false << -12 << -12 << -12;
}

void TestQuillDataFields::datesStayInOrder()
{
    QFETCH(bool, changeCreation);
    QFETCH(int, newDay);
    QFETCH(int, creationAfter);
    QFETCH(int, modificationAfter);
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("t"));
    // The starting dates are set before recording begins, so the round trip covers only the
    // change. When the change moves both dates, a single undo has to restore both.
    doc.setDateCreation(theme, day(-10));
    doc.setDateModification(theme, day(-5));
    doc.setUndoRedoEnabled(true);
    const QString problem = undoRoundTrip(doc, [&] {
        if (changeCreation)
            doc.changeDateCreation(theme, day(newDay));
        else
            doc.changeDateModification(theme, day(newDay));
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(doc.getDateCreation(theme), day(creationAfter));
    QCOMPARE(doc.getDateModification(theme), day(modificationAfter));
}

void TestQuillDataFields::typeChangeSignalsOnlyAChange()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    MarkAndLink pair(doc);
    QSignalSpy types(&doc, &QuillData::themeTypeChanged);
    // The mark is already plain, and it is the mark's type that is compared, so this call ends
    // without a signal or a step.
    doc.setThemeType(pair.link, TextPlain);
    QCOMPARE(types.count(), 0);
    QCOMPARE(doc.getUndoStepCount(), 0);
    const QString problem = undoRoundTrip(doc, [&] { doc.setThemeType(pair.link, TextRich); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The round trip undoes and redoes the change, yet the signal is sent once, by the call
    // itself.
    QCOMPARE(types.count(), 1);
    // The signal carries the theme that was passed in, the link, although the new type is stored
    // on the mark.
    QCOMPARE(types.at(0).at(0).value<QuillItem *>(), pair.link);
    QCOMPARE(pair.mark->getInt(QuillItem::colTypeFlags), int(TextRich));
    QCOMPARE(pair.link->getInt(QuillItem::colTypeFlags), int(TextPlain));
}

void TestQuillDataFields::typeChangeKeepsTheFlags()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    // An opened encrypted root: coded, but its text is plain in memory.
    QuillItem *root = appendTheme(doc, doc.root(), QStringLiteral("opened"));
    root->setCoded(true);
    const QString problem = undoRoundTrip(doc, [&] { doc.setThemeType(root, TextTable); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(root->isCoded());
    QVERIFY(root->hasTableData());
    // The undo takes back the type and must leave the coded flag alone. The flag does not show in
    // the number read from colTypeFlags, so the two are checked separately.
    doc.undo();
    QVERIFY(root->isCoded());
    QCOMPARE(root->getInt(QuillItem::colTypeFlags), int(TextPlain));
}

void TestQuillDataFields::newThemeTakesTheParentsType_data()
{
    QTest::addColumn<int>("parentType");
    QTest::addColumn<int>("childType");
    QTest::newRow("plain") << int(TextPlain) << int(TextPlain);
    QTest::newRow("rich") << int(TextRich) << int(TextRich);
    QTest::newRow("read-only HTML gives plain") << int(TextHtml) << int(TextPlain);
    QTest::newRow("table") << int(TextTable) << int(TextTable);
}

void TestQuillDataFields::newThemeTakesTheParentsType()
{
    QFETCH(int, parentType);
    QFETCH(int, childType);
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *parent = appendTheme(doc, doc.root(), QStringLiteral("parent"));
    parent->setIntUR(QuillItem::colTypeFlags, parentType);
    doc.setUndoRedoEnabled(true);
    QuillItem *created = doc.insertTopChild(parent, QStringLiteral("new"), QString());
    // Comes after the insert because the type is taken from the parent, and only then does the new
    // theme have one.
    doc.initNewThemeType(created);
    QCOMPARE(created->getInt(QuillItem::colTypeFlags), childType);
    // The type number and hasTableData() must agree, so a child of a table is ready to hold table
    // data from the start.
    QCOMPARE(created->hasTableData(), childType == TextTable);
    QCOMPARE(doc.getDateModification(created), currentLocalDate());
}

void TestQuillDataFields::branchTypeChangeIsOneStep()
{
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("branch(a(a1),b),outside"));
    QuillItem *branch = findByName(doc, QStringLiteral("branch"));
    QuillItem *outside = findByName(doc, QStringLiteral("outside"));
    // Added on its own instead of in the shape string, which keeps the pointer at hand for
    // numbering it and for the checks at the end.
    QuillItem *link = appendTheme(doc, branch, QStringLiteral("link"));
    registerAs(doc, outside, 1);
    registerAs(doc, link, -1);
    doc.setUndoRedoEnabled(true);
    // One reply covers the whole branch; the question is asked once, before anything changes, and
    // not for each theme.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    const QString problem = undoRoundTrip(doc, [&] { doc.changeBranchType(TextRich, branch); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    // The text is compared as a whole, so it must be letter for letter what the program shows.
    QCOMPARE(QmrTest::env().presenter.boxes.at(0).text,
             QString("Are you sure you whant to change type of FULL BRANCH to 'Rich text'?"));
    // The link changes its mark, which stands outside the branch; the root keeps its type.
    for (const char *changed : {"branch", "a", "a1", "b", "outside"})
        QCOMPARE(findByName(doc, QString::fromLatin1(changed))->getInt(QuillItem::colTypeFlags), int(TextRich));
    // The link was visited, but its own column stays plain: the type went to its mark.
    QCOMPARE(link->getInt(QuillItem::colTypeFlags), int(TextPlain));
    QCOMPARE(doc.root()->getInt(QuillItem::colTypeFlags), int(TextPlain));
}

void TestQuillDataFields::branchTypeChangeAsksFirst()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    buildShape(doc, doc.root(), QStringLiteral("branch(a)"));
    const QString before = dumpTree(&doc);
    QmrTest::env().presenter.yesNoAnswers.enqueue(false);
    doc.changeBranchType(TextTable, findByName(doc, QStringLiteral("branch")));
    // A kind that does not exist asks nothing.
    doc.changeBranchType(3, findByName(doc, QStringLiteral("branch")));
    QCOMPARE(dumpTree(&doc), before);
    // The one box comes from the first call, which was answered with no. The second call ends
    // before it gets to ask.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.endsWith(QLatin1String("'Table'?")));
    QCOMPARE(doc.getUndoStepCount(), 0);
}

void TestQuillDataFields::appendTextToSource_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString rich = QStringLiteral("<html><body><p>old</p></body></html>");
    // The expected text is made with the converter itself, so the rows check how old and new are
    // joined and not what the converter writes.
    const QString converted = textToHtml(QStringLiteral("new"), nullptr, -1, true, QColor(Qt::white), -1);
    // An empty text gets no line break in front, so the result is "new" and not a blank line
    // followed by it.
    QTest::newRow("plain, empty") << int(TextPlain) << QString() << QString("new");
    QTest::newRow("plain, a line") << int(TextPlain) << QString("old") << QString("old\nnew");
    QTest::newRow("table, a row") << int(TextTable) << QString("a\tb") << QString("a\tb\nnew");
    // The converted text goes behind the closing html tag of the old one. It is not merged into
    // the old body.
    QTest::newRow("rich, rich text") << int(TextRich) << rich << QString(rich + converted);
    // The type alone does not decide. A rich theme whose stored text holds no HTML is extended
    // like a plain one, with a line break and the raw text.
    QTest::newRow("rich, plain text") << int(TextRich) << QString("old") << QString("old\nnew");
    QTest::newRow("html, rich text") << int(TextHtml) << rich << QString(rich + converted);
}

void TestQuillDataFields::appendTextToSource()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QuillData doc(nullptr, nullptr, nullptr);
    MarkAndLink pair(doc);
    pair.mark->setIntUR(QuillItem::colTypeFlags, type);
    pair.mark->setTextUR(QuillItem::colText, text);
    // A fixed old value, so that today's date read at the end must come from the append and not
    // from the setup.
    pair.mark->setIntUR(QuillItem::colDateModification, 30);
    doc.setUndoRedoEnabled(true);
    // Appended through the link: the text is the mark's.
    const QString problem = undoRoundTrip(doc, [&] { doc.appendTextToSource(pair.link, QStringLiteral("new")); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(pair.mark->getText(QuillItem::colText), expected);
    QCOMPARE(doc.getDateModification(pair.mark), currentLocalDate());
}

void TestQuillDataFields::positionsAreWrittenOnTheMark()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    MarkAndLink pair(doc);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    QSignalSpy store(&doc, &QuillData::storeEditBoxTextSignal);
    // Reading and writing both go through the link to the mark, so the getters below return 7 and
    // 40 while the link's own columns stay at 0.
    doc.setDescriptionPosition(pair.link, 7);
    doc.setScrollDescriptionPosition(pair.link, 40);
    QCOMPARE(doc.getDescriptionPosition(pair.link), 7);
    QCOMPARE(doc.getScrollDescriptionPosition(pair.link), 40);
    QCOMPARE(pair.link->getInt(QuillItem::colCursorPosition), 0);
    QCOMPARE(pair.link->getInt(QuillItem::colScrollPosition), 0);
    // Positions are no modification; only the scroll asks the views to store their rename box.
    QCOMPARE(modified.count(), 0);
    QCOMPARE(store.count(), 1);
    // The two setters made a step each, so it takes two undos to bring both positions back to 0.
    doc.undo();
    doc.undo();
    QCOMPARE(pair.mark->getInt(QuillItem::colCursorPosition), 0);
    QCOMPARE(pair.mark->getInt(QuillItem::colScrollPosition), 0);
}

void TestQuillDataFields::resetPositionsOfABranch()
{
    QuillData doc(nullptr, nullptr, nullptr);
    buildShape(doc, doc.root(), QStringLiteral("branch(a(a1)),outside"));
    QuillItem *outside = findByName(doc, QStringLiteral("outside"));
    // The link stands in the branch while its mark is outside. This separates the reset from the
    // type change of a branch, which does follow such a link.
    QuillItem *link = appendTheme(doc, findByName(doc, QStringLiteral("branch")), QStringLiteral("link"));
    registerAs(doc, outside, 1);
    registerAs(doc, link, -1);
    // Gives all themes positions other than 0, the root included, so that a theme the reset left
    // out can be told from one it reached.
    walk(doc.root(), [](QuillItem *node, int) {
        node->setIntUR(QuillItem::colCursorPosition, 5);
        node->setIntUR(QuillItem::colScrollPosition, 9);
    });
    doc.setUndoRedoEnabled(true);
    const QString problem =
        undoRoundTrip(doc, [&] { doc.resetPositions(findByName(doc, QStringLiteral("branch"))); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const char *reset : {"branch", "a", "a1"}) {
        QuillItem *theme = findByName(doc, QString::fromLatin1(reset));
        QCOMPARE(theme->getInt(QuillItem::colCursorPosition), 0);
        QCOMPARE(theme->getInt(QuillItem::colScrollPosition), 0);
    }
    // A link is not visited as a theme: the mark it shows keeps its positions.
    QCOMPARE(outside->getInt(QuillItem::colCursorPosition), 5);
    // The root is above the branch and keeps the 9 it was given, which shows that the reset does
    // not spread upwards.
    QCOMPARE(doc.root()->getInt(QuillItem::colScrollPosition), 9);
}

void TestQuillDataFields::exportNumbersAreNoEdit()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    QuillItem *theme = doc.createTopChild(doc.root(), QStringLiteral("t"), QString());
    // Undo, redo and undo again leave the creation as the one step to redo. The theme is outside
    // the tree meanwhile but still exists, so its pointer is good for the check at the end.
    doc.undo();
    doc.redo();
    doc.undo();
    QCOMPARE(doc.getRedoStepCount(), 1);
    QSignalSpy modified(&doc, &QuillData::dataModified);
    QSignalSpy changed(&doc, &QuillData::dataChanged);
    // These writes happen while a step waits to be redone. If they were recorded as an edit, that
    // step would be lost.
    doc.setExportSequenceNumber(doc.root(), 3);
    doc.setExportSiblingNumber(doc.root(), 2);
    QCOMPARE(doc.root()->getInt(QuillItem::colExportSequence), 3);
    QCOMPARE(doc.root()->getInt(QuillItem::colExportSibling), 2);
    // Printing or exporting neither modifies the document nor loses what can be redone.
    QCOMPARE(modified.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(doc.getRedoStepCount(), 1);
    doc.redo();
    // The redo still works after the numbers were written and puts the same theme back under the
    // root.
    QCOMPARE(theme->parent(), doc.root());
}

void TestQuillDataFields::pasteToMarkItem()
{
    QuillData doc(nullptr, nullptr, nullptr);
    doc.setUndoRedoEnabled(true);
    MarkAndLink pair(doc);
    // All the fields get values that differ from those of the fresh mark, so a field that was not
    // pasted shows up in the checks.
    MarkItemContent content;
    content.text = QStringLiteral("pasted");
    content.position = 3;
    content.type = TextTable;
    content.scroll = 12;
    content.coded = true;
    // The target is the link, but the whole content, including type and coded flag, is written to
    // the mark.
    doc.pasteToMarkItem(content, pair.link);
    QCOMPARE(pair.mark->getText(QuillItem::colText), QString("pasted"));
    QCOMPARE(pair.mark->getInt(QuillItem::colCursorPosition), 3);
    QCOMPARE(pair.mark->getInt(QuillItem::colTypeFlags), int(TextTable));
    QCOMPARE(pair.mark->getInt(QuillItem::colScrollPosition), 12);
    QVERIFY(pair.mark->isCoded());
    QCOMPARE(pair.link->getText(QuillItem::colText), QString());
    MarkItemContent copied;
    // Copying resolves the link in the same way, so what was pasted through the link is read back
    // through it.
    doc.copyMarkItem(pair.link, copied);
    QCOMPARE(copied.text, content.text);
    QCOMPARE(copied.type, content.type);
    QCOMPARE(copied.coded, content.coded);
    // A null target shows a message with the code checked below and changes nothing in the calling
    // code's way: the call simply returns.
    doc.pasteToMarkItem(content, nullptr);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("A18006")));
}

void TestQuillDataFields::formerLinkKeepsABranch()
{
    QuillData doc(nullptr, nullptr, nullptr);
    MarkAndLink pair(doc);
    // The link gets children of its own, the first of them with a theme below it. That inner theme
    // is what saves the first child when the link ends.
    buildShape(doc, pair.link, QStringLiteral("first(inner),second"));
    doc.setUndoRedoEnabled(true);
    const QString problem =
        undoRoundTrip(doc, [&] { doc.storage().deleteEntry(-1, nullptr, pair.link); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The link turns ordinary; a first child with themes below it is not deleted.
    QCOMPARE(pair.link->getMarkLinkId(), 0);
    // This was the mark's only link. A mark without links is an ordinary theme again, so its
    // number goes to 0 as well.
    QCOMPARE(pair.mark->getMarkLinkId(), 0);
    QCOMPARE(shape(pair.link), QString("first(inner),second"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestQuillDataFields::loadedText_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    // The index of the button to press, or -1 for a row that queues no answer. In the last row the
    // question is asked all the same, and the missing answer then counts as Cancel.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("asked");
    QTest::newRow("a theme without text") << QString() << QString("new") << -1 << true << "new" << false;
    // An empty new text is no conflict: the old text stays, nobody is asked, and the result is
    // still true, so the load goes on.
    QTest::newRow("an empty text keeps the old one") << "old" << QString() << -1 << true << "old" << false;
    QTest::newRow("stay old text") << "old" << "new" << 0 << true << "old" << true;
    QTest::newRow("stay new text") << "old" << "new" << 1 << true << "new" << true;
    // Cancel is the one choice that returns false. The old text is kept, and the caller can tell
    // from the result that the load is to stop.
    QTest::newRow("cancel") << "old" << "new" << 2 << false << "old" << true;
    QTest::newRow("closed without an answer cancels") << "old" << "new" << -1 << false << "old" << true;
}

void TestQuillDataFields::loadedText()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QString, kept);
    QFETCH(bool, asked);
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("t"));
    theme->setTextUR(QuillItem::colText, oldText);
    if (answer >= 0)
        QmrTest::env().presenter.choiceAnswers.enqueue(answer);
    doc.setLoading(true);
    QCOMPARE(doc.setLoadedText(theme, newText), result);
    doc.setLoading(false);
    QCOMPARE(theme->getText(QuillItem::colText), kept);
    // A reference to the live list, so the last check of this test also sees a box that the link
    // might have added.
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(boxes.at(0).title, QString("Conflict found"));
        QCOMPARE(boxes.at(0).text, QString("Try to replace old text by new text. What to do?"));
        QCOMPARE(boxes.at(0).buttons, (QStringList{"Stay old text", "Stay new text", "Cancel"}));
        // Index 2 is Cancel for both the default button and Escape, so a careless key press does
        // not replace a text.
        QCOMPARE(boxes.at(0).defaultIndex, 2);
        QCOMPARE(boxes.at(0).escapeIndex, 2);
    }
    // Holds only in the rows where the new text was taken over. The cursor then goes behind the
    // last character, 3 for "new", and the scroll position becomes -1.
    if (kept == newText && !newText.isEmpty()) {
        QCOMPARE(theme->getInt(QuillItem::colCursorPosition), newText.size());
        QCOMPARE(theme->getInt(QuillItem::colScrollPosition), -1);
    }
    // A link keeps no text of its own and asks nothing.
    QuillItem *link = appendTheme(doc, doc.root(), QStringLiteral("link"));
    // The number is written without registering anything. A negative number is enough to make the
    // theme a link, even though no mark 5 exists.
    link->setIntUR(QuillItem::colMarkLinkId, -5);
    doc.setLoading(true);
    // The text is dropped but the result is true, so a link that carries a text does not stop the
    // load.
    QVERIFY(doc.setLoadedText(link, QStringLiteral("lost")));
    doc.setLoading(false);
    QCOMPARE(link->getText(QuillItem::colText), QString());
    QCOMPARE(boxes.size(), asked ? 1 : 0);
}

void TestQuillDataFields::loadedTrashMarkers()
{
    WindowDocument fixture;
    QuillData &doc = fixture.doc;
    QuillItem *first = appendTheme(doc, doc.root(), QStringLiteral("first"));
    QuillItem *second = appendTheme(doc, doc.root(), QStringLiteral("second"));
    // The texts of one load, as the reader reads them.
    LoadSession session;
    // The session remembers which theme the load found as the Trash, so it has to be set before
    // the first text arrives. It is detached again below, before this local object ends.
    doc.setLoadSession(&session);
    doc.setLoading(true);
    QVERIFY(doc.setLoadedText(first, QLatin1String(trashMarker)));
    QVERIFY(doc.setLoadedText(second, QLatin1String(trashMarker)));
    doc.setLoading(false);
    doc.setLoadSession(nullptr);
    QCOMPARE(session.trash(), first);
    // The first becomes the Trash the load found, which refuses the text; the second is made ordinary.
    QVERIFY(first->isTrash());
    QCOMPARE(first->getText(QuillItem::colText), QString());
    // The stored text is empty, yet getDescription() returns the marker for the Trash, so a reader
    // of the description still recognizes it.
    QCOMPARE(doc.getDescription(first), QString(trashMarker));
    QVERIFY(!second->isTrash());
    QCOMPARE(second->getText(QuillItem::colText), QString());
    // The second marker is not kept as a text: the theme ends up empty with the cursor at 0, so
    // only one Trash comes out of a load.
    QCOMPARE(second->getInt(QuillItem::colCursorPosition), 0);

    // Without a main window the marker is an ordinary text.
    QuillData plain(nullptr, nullptr, nullptr);
    QuillItem *theme = appendTheme(plain, plain.root(), QStringLiteral("t"));
    QVERIFY(plain.setLoadedText(theme, QLatin1String(trashMarker)));
    QVERIFY(!theme->isTrash());
    QCOMPARE(theme->getText(QuillItem::colText), QString(trashMarker));
}

void TestQuillDataFields::loadedCodedBlockIsFlagged()
{
    QuillData doc(nullptr, nullptr, nullptr);
    QuillItem *theme = appendTheme(doc, doc.root(), QStringLiteral("secret"));
    QuillItem *plainTheme = appendTheme(doc, doc.root(), QStringLiteral("plain"));
    const QString block = QLatin1String(codedMarker) + QStringLiteral("\n0A3AEA4140A9BA94\n<!--END-->");
    // A text that starts with the marker sets the coded flag by itself. The block is stored
    // unchanged, as the check of the text below shows.
    QVERIFY(doc.setLoadedText(theme, block));
    // The same block behind "x " is an ordinary text: the marker counts only at the very start.
    QVERIFY(doc.setLoadedText(plainTheme, QStringLiteral("x ") + block));
    QVERIFY(theme->isCoded());
    QCOMPARE(theme->getText(QuillItem::colText), block);
    QVERIFY(!plainTheme->isCoded());
}

// The class with Q_OBJECT is declared in this source and not in a header, so the generated moc
// code is included here at the end.
QMR_TEST_MAIN(TestQuillDataFields)
#include "tst_quilldatafields.moc"
