/*
 * Drives the font and block format dialogs of the rich text editor and compares what they show,
 * and what they leave in the document, with expected values. A test usually loads HTML into a
 * fixture, selects a range, registers an answer for the next dialog and then triggers the command,
 * so the answer is waiting when the dialog opens. The answer reads or sets the widgets and accepts
 * or rejects the dialog. Where the document matters, the test then renders its formats as short
 * strings and compares them as one list. Two tests use the dialog class alone, without an editor.
 */
#include "qmrtest.h"

#include "editorservices.h"
#include "editortesthelpers.h"
#include "richtextfontpropertydialog.h"
#include "richtextformatpropertydialog.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>

using EditorTest::RichFixture;

namespace {

// The point size and the family each character of the text has, in runs: "size family" per run.
QStringList fontRuns(const QTextDocument *document)
{
    // A run is one fragment, that is, neighbouring characters of equal format within a block.
    // Changing a format can therefore also change the number of runs, because fragments that
    // become equal are joined.
    QStringList runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A property that is not set is written as 0 or "-". Asking the format for the value
            // alone would not tell a missing size or family from one that was set, and the tests
            // depend on that difference.
            const QTextCharFormat format = it.fragment().charFormat();
            const QString run = QString("%1 %2=%3")
                                    .arg(format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0)
                                    .arg(format.hasProperty(QTextFormat::FontFamily) ? format.fontFamily() : "-")
                                    .arg(it.fragment().text());
            runs << run;
        }
    }
    return runs;
}

// The text is "big small": "big" takes positions 0 to 3, the space 3 to 4 and "small" 4 to 9.
// "big" has a family and a size, "small" only a size and the space neither, so a selection of 0 to
// 9 is mixed in both respects.
const QString mixedFonts = "<p><span style=\" font-family:'DejaVu Serif'; font-size:20pt;\">big</span> "
                           "<span style=\" font-size:8pt;\">small</span></p>";

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds each test from the
// slot of the same name with "_data" added, if there is one. A renamed test needs its data slot
// renamed with it.
class TestRichPropertyDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fontDialog_data();
    void fontDialog();
    void fontDialogShowsTheFormat();
    void cancelledFontDialogChangesNothing();
    void blockDialogReads_data();
    void blockDialogReads();
    void blockDialogApplies_data();
    void blockDialogApplies();
    void asIsButtons();
    void listStyleTable();
};

void TestRichPropertyDialogs::initTestCase()
{
    // Done once before all tests, since they reach the dialogs by triggering actions by name, such
    // as "RichFont".
    EditorTest::registerKeyActions();
}

void TestRichPropertyDialogs::init()
{
    // Runs before each test and also before each data row, so a check on the records, such as the
    // empty syslog in listStyleTable, sees only what its own test caused.
    QmrTest::env().clearRecords();
}

void TestRichPropertyDialogs::fontDialog_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("runs");
    // "*" is the size entry that keeps the sizes. The space still has no size of its own
    // afterwards, so it stays a run apart from "small", and three runs are expected.
    QTest::newRow("a family with the size kept")
        << "DejaVu Sans Mono" << "*" << QStringList{"20 DejaVu Sans Mono=big", "0 DejaVu Sans Mono= ",
                                                     "8 DejaVu Sans Mono=small"};
    // An empty family means that the answer leaves the font combo alone. The space and "small"
    // both end up with size 14 and no family, so they join into the single run " small" and only
    // two runs remain.
    QTest::newRow("a size with the families kept")
        << "" << "14" << QStringList{"14 DejaVu Serif=big", "14 -= small"};
    // The default family is the absence of the property and not some named font, hence "-" in
    // every run.
    QTest::newRow("the default family with the size kept") << "default" << "*"
                                                           << QStringList{"20 -=big", "0 -= ", "8 -=small"};
}

// What the user leaves as it is stays as each part of the selection has it.
void TestRichPropertyDialogs::fontDialog()
{
    QFETCH(QString, family);
    QFETCH(QString, size);
    QFETCH(QStringList, runs);
    RichFixture f;
    f.showText(mixedFonts);
    f.select(0, 9);
    EditorTest::answerNextDialog<RichTextFontPropertyDialog>([=](RichTextFontPropertyDialog *dialog) {
        // setDefaultFont() works as a switch between a chosen family and the default one, and the
        // enabled state of the combo tells which side is active. If the combo is already disabled,
        // the first call enables it and the second disables it again, so the default is an
        // explicit choice whatever state the dialog opened in.
        if (family == "default") {
            if (dialog->fontCombo()->isEnabled())
                dialog->setDefaultFont();
            else {
                dialog->setDefaultFont();
                dialog->setDefaultFont();
            }
        } else if (!family.isEmpty()) {
            // A family can be picked only on the enabled side of the switch, so a disabled combo
            // is switched over first.
            if (!dialog->fontCombo()->isEnabled())
                dialog->setDefaultFont();
            dialog->fontCombo()->setCurrentFont(QFont(family));
        }
        // The index is looked up by text, so the data rows do not depend on the order of the sizes
        // in the combo.
        dialog->sizeCombo()->setCurrentIndex(dialog->sizeCombo()->findText(size));
        dialog->accept();
    });
    f.trigger("RichFont");
    QCOMPARE(fontRuns(f.editor->document()), runs);
    QVERIFY(f.wrapper->isTouched());
    QVERIFY(f.wrapper->isModified());
    QCOMPARE(f.editor->groupButton(CorrectedRichTextEdit::Command::Font)->defaultAction(),
             EditorTest::action(f.editor, "RichFont"));
}

void TestRichPropertyDialogs::fontDialogShowsTheFormat()
{
    RichFixture f;
    f.showText(mixedFonts);
    // An empty selection at position 1 stands right after the "b" of "big", and a cursor reports
    // the format of the character before it: DejaVu Serif at 20 points.
    f.select(1, 1);
    EditorTest::answerNextDialog<RichTextFontPropertyDialog>([](RichTextFontPropertyDialog *dialog) {
        QVERIFY(dialog->fontCombo()->isEnabled());
        QCOMPARE(dialog->defaultButton()->text(), QString("Default"));
        QCOMPARE(dialog->fontCombo()->currentText(), QString("DejaVu Serif"));
        QCOMPARE(dialog->sizeCombo()->currentText(), QString("20"));
        QCOMPARE(dialog->example()->currentCharFormat().fontFamily(), QString("DejaVu Serif"));
        dialog->reject();
    });
    f.trigger("RichFont");
    // Position 7 lies inside "small", which has a size but no family. The dialog shows that as a
    // disabled combo, and the button then offers to select a font instead of returning to the
    // default.
    f.select(7, 7);
    EditorTest::answerNextDialog<RichTextFontPropertyDialog>([](RichTextFontPropertyDialog *dialog) {
        QVERIFY(!dialog->fontCombo()->isEnabled());
        QCOMPARE(dialog->defaultButton()->text(), QString("Select font"));
        QCOMPARE(dialog->sizeCombo()->currentText(), QString("8"));
        dialog->reject();
    });
    f.trigger("RichFont");
}

// The stored form stays, and so does the undo history; the button offers the font command all the same.
void TestRichPropertyDialogs::cancelledFontDialogChangesNothing()
{
    RichFixture f;
    f.showText(mixedFonts);
    const QString stored = f.editor->text();
    f.select(0, 9);
    EditorTest::answerNextDialog<RichTextFontPropertyDialog>([](RichTextFontPropertyDialog *dialog) {
        // Some other size entry is picked before the dialog is rejected, so there is a choice that
        // the cancel has to discard.
        dialog->sizeCombo()->setCurrentIndex(3);
        dialog->reject();
    });
    f.trigger("RichFont");
    QCOMPARE(f.editor->text(), stored);
    QVERIFY(!f.wrapper->isModified());
    QCOMPARE(f.editor->groupButton(CorrectedRichTextEdit::Command::Font)->defaultAction(),
             EditorTest::action(f.editor, "RichFont"));
}

void TestRichPropertyDialogs::blockDialogReads_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    QTest::newRow("a paragraph") << "<p>one</p>" << 1 << 1 << "Ordinar" << 12 << 0;
    QTest::newRow("a square bullet") << "<ul style=\"list-style-type:square\"><li>one</li></ul>" << 1 << 1
                                     << "Square Bullet List" << 12 << 0;
    // "one" takes positions 0 to 3 and "two" starts at 4, so 1 to 6 touches a block outside a list
    // and one inside. No single style fits both, which the dialog shows as "As is".
    QTest::newRow("from a paragraph into a numbered list")
        << "<p>one</p><ol><li>two</li></ol>" << 1 << 6 << "As is" << 12 << 0;
    // The margins 12 and 12.05 are 0.05 apart and count as equal, so the first one is shown.
    QTest::newRow("margins that differ by less than 0.1")
        << "<p style=\"margin-top:12px\">one</p><p style=\"margin-top:12.05px\">two</p>" << 0 << 6 << "Ordinar"
        << 12 << 0;
    // A difference of 1 is too large to count as equal. The spin box then holds -1, its value for
    // margins left as they are, while style and indent are still read as common to both blocks.
    QTest::newRow("margins that differ")
        << "<p style=\"margin-top:12px; margin-bottom:12px\">one</p><p style=\"margin-top:13px;\">two</p>" << 0 << 6
        << "Ordinar" << -1 << 0;
}

void TestRichPropertyDialogs::blockDialogReads()
{
    QFETCH(QString, html);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, style);
    QFETCH(int, margin);
    QFETCH(int, indent);
    RichFixture f;
    f.showText(html);
    f.select(anchor, position);
    EditorTest::answerNextDialog<RichTextFormatPropertyDialog>([=](RichTextFormatPropertyDialog *dialog) {
        QCOMPARE(dialog->styleCombo()->currentText(), style);
        QCOMPARE(dialog->marginSpin()->value(), margin);
        QCOMPARE(dialog->indentSpin()->value(), indent);
        dialog->reject();
    });
    f.trigger("RichBlockAttributes");
}

void TestRichPropertyDialogs::blockDialogApplies_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QStringList>("blocks");
    // With the standard choice the answer never reads the style, margin and indent columns, so
    // their zeros are only fillers. The selection 1 to 2 covers no whole block, and nothing
    // changes.
    QTest::newRow("standard inside one block changes nothing")
        << true << 1 << 2 << 0 << 0 << 0 << QStringList{"- 20 2", "- 20 2", "- 20 2"};
    // The blocks take positions 0 to 3, 4 to 7 and 8 to 11. The range 1 to 10 misses the start of
    // the first and the end of the third, so only the second, which is covered completely, gets
    // margin 12 and indent 0.
    QTest::newRow("standard from the middle of the first to the third")
        << true << 1 << 10 << 0 << 0 << 0 << QStringList{"- 20 2", "- 12 0", "- 20 2"};
    // Without a selection the block holding the cursor is reset, unlike a selection that lies
    // inside one block.
    QTest::newRow("standard at the cursor") << true << 5 << 5 << 0 << 0 << 0
                                            << QStringList{"- 20 2", "- 12 0", "- 20 2"};
    // A custom format also reaches blocks that are covered in part: 0 to 5 ends inside "two", yet
    // both blocks join the list. The -1 in margin and indent keeps 20 and 2.
    QTest::newRow("a square list, margins kept")
        << false << 0 << 5 << 3 << -1 << -1 << QStringList{"-3 20 2", "-3 20 2", "- 20 2"};
    // Style index 9 leaves list membership alone, so only the numbers of the second block change.
    QTest::newRow("margins and indent, the list as is")
        << false << 5 << 5 << 9 << 4 << 1 << QStringList{"- 20 2", "- 4 1", "- 20 2"};
    QTest::newRow("out of a list") << false << 0 << 0 << 0 << -1 << -1 << QStringList{"- 20 2", "- 20 2", "- 20 2"};
}

void TestRichPropertyDialogs::blockDialogApplies()
{
    QFETCH(bool, standard);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, style);
    QFETCH(int, margin);
    QFETCH(int, indent);
    QFETCH(QStringList, blocks);
    RichFixture f;
    // Margin 20 and indent 2 differ from the standard values 12 and 0, so a block that was reset
    // can be told from one that was left alone.
    const QString block = "<p style=\"margin-top:20px; margin-bottom:20px; -qt-block-indent:2;\">%1</p>";
    f.showText(block.arg("one") + block.arg("two") + block.arg("six"));
    f.select(anchor, position);
    EditorTest::answerNextDialog<RichTextFormatPropertyDialog>([=](RichTextFormatPropertyDialog *dialog) {
        if (standard) {
            dialog->standardButton()->setChecked(true);
        } else {
            dialog->customButton()->setChecked(true);
            dialog->styleCombo()->setCurrentIndex(style);
            dialog->marginSpin()->setValue(margin);
            dialog->indentSpin()->setValue(indent);
        }
        dialog->accept();
    });
    f.trigger("RichBlockAttributes");
    QStringList found;
    for (QTextBlock b = f.editor->document()->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat format = b.blockFormat();
        // The style is the number of the QTextListFormat style, for example -3 for ListSquare, and
        // "-" stands for a block outside any list.
        found << QString("%1 %2 %3")
                     .arg(b.textList() ? QString::number(b.textList()->format().style()) : QString("-"))
                     .arg(format.topMargin())
                     .arg(format.indent());
    }
    QCOMPARE(found, blocks);
}

void TestRichPropertyDialogs::asIsButtons()
{
    RichTextFormatPropertyDialog dialog(nullptr);
    QVERIFY(dialog.standardButton()->isChecked());
    QVERIFY(!dialog.styleCombo()->isEnabled());
    dialog.customButton()->setChecked(true);
    QVERIFY(dialog.styleCombo()->isEnabled());
    // Both setters below start from values other than the defaults, so the checks after them show
    // a real change.
    dialog.styleCombo()->setCurrentIndex(5);
    dialog.setDefaultStyle();
    QCOMPARE(dialog.styleCombo()->currentText(), QString("Ordinar"));
    dialog.marginSpin()->setValue(-1);
    dialog.indentSpin()->setValue(5);
    dialog.setDefaultIndentMargin();
    QCOMPARE(dialog.marginSpin()->value(), defaultParagraphMargin());
    QCOMPARE(dialog.indentSpin()->value(), 0);
    QCOMPARE(dialog.marginSpin()->text(), QString::number(defaultParagraphMargin()));
    // The spin box shows -1 as "--" and any real margin as its number, so the value for "as is"
    // cannot be mistaken for a margin.
    dialog.marginSpin()->setValue(-1);
    QCOMPARE(dialog.marginSpin()->text(), QString("--"));
}

void TestRichPropertyDialogs::listStyleTable()
{
    // Going from index to list style and back must give the same index for 1 to 8. This fails if
    // two entries share a style or if the two directions disagree.
    for (int index = 1; index <= 8; ++index)
        QCOMPARE(RichTextFormatPropertyDialog::listStyleIndex(RichTextFormatPropertyDialog::textListFormat(index)),
                 index);
    // 0 is no list style in Qt and maps to index 0, the entry for a block without a list. Index 9
    // has no style of its own and yields the disc style.
    QCOMPARE(RichTextFormatPropertyDialog::listStyleIndex(0), 0);
    QCOMPARE(RichTextFormatPropertyDialog::textListFormat(9), int(QTextListFormat::ListDisc));
    // Neither the round trips nor the two edge values may leave an entry in the syslog.
    QCOMPARE(QmrTest::env().services.syslog.size(), 0);
}

QMR_TEST_MAIN(TestRichPropertyDialogs)
#include "tst_richpropertydialogs.moc"
