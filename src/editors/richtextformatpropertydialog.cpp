/*
 * Reads the list style, indent and margin of the selected blocks into controls and writes the
 * chosen values back. loadFromEditor() does the reading and marks what differs between blocks by
 * -1 or AsIsStyle; applyToEdit() does the writing and passes over just those values. Each change
 * of a style, indent or margin control runs applyToEdit() on the example, and a call with another
 * edit changes that one. While Standard is checked the controls are disabled and applyStandard()
 * sets fixed values instead.
 */
#include "richtextformatpropertydialog.h"

#include "correctedrichtextedit.h"
#include "editorservices.h"
#include "qmr.h"
#include "qmyboxlayout.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace {

// The position in this table is the combo's index, and entries 1 to 8 stand in the order of Qt's
// list styles -1 to -8. textListFormat() and listStyleIndex() convert by changing the sign, so an
// entry moved here would select another style.
const char *const styleNames[] = {
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "Ordinar"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "Disc Bullet List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "Circle Bullet List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "Square Bullet List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "Decimal Ordered List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "a-z Ordered List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "A-Z Ordered List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "i-xxx Ordered List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "I-XXX Ordered List"),
    QT_TRANSLATE_NOOP("RichTextFormatPropertyDialog", "As is"),
};

// Margins are floating-point values: those no further apart than this count as equal when a
// selection is read.
const double sameMargin = 0.1;

double blockMargin(const QTextBlockFormat &format)
{
    // The dialog has one margin for both sides. A block with 12 above and 0 below is shown as 12,
    // and applying that writes 12 to both.
    return qMax(format.topMargin(), format.bottomMargin());
}

// The blocks from the one holding start to the one holding end.
QList<QTextBlock> blocksOf(const QTextDocument *document, int start, int end)
{
    // A block that begins exactly at end is included: with blocks at 0 and 6, the range 0 to 6
    // gives both. The blocks are collected before the callers change any format or list.
    QList<QTextBlock> blocks;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        blocks.append(block);
    return blocks;
}

} // namespace

MySpinBox::MySpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    // Input left outside the range goes to the nearest bound instead of back to the value before
    // it.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

RichTextFormatPropertyDialog::RichTextFormatPropertyDialog(CorrectedRichTextEdit *editor)
    : Dialog(nullptr, nullptr, false)
    , m_editor(editor)
{
    setWindowTitle(tr("Manage block attributes"));
    m_standardButton = new QRadioButton(tr("Standard"), this);
    m_customButton = new QRadioButton(tr("Custom"), this);
    m_group = new QButtonGroup(this);
    m_group->addButton(m_standardButton);
    m_group->addButton(m_customButton);
    m_styleCombo = new QComboBox(this);
    for (const char *name : styleNames)
        m_styleCombo->addItem(tr(name));
    connectAssert(bool(connect(m_styleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                               &RichTextFormatPropertyDialog::updateExample)),
                  0, "RichTextFormatPropertyDialog style");
    m_styleAsIsButton = new QPushButton(tr("As is"), this);
    connectAssert(bool(connect(m_styleAsIsButton, &QPushButton::released, this,
                               &RichTextFormatPropertyDialog::setDefaultStyle)),
                  0, "RichTextFormatPropertyDialog style as is");
    m_indentSpin = new MySpinBox(this);
    // The minimum, -1, is no real indent: Qt shows the special text for it, and applyToEdit() then
    // leaves the indent of each block alone. The margin below works the same way.
    m_indentSpin->setRange(-1, 9);
    m_indentSpin->setSpecialValueText(QStringLiteral("-"));
    connectAssert(bool(connect(m_indentSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                               &RichTextFormatPropertyDialog::updateExample)),
                  0, "RichTextFormatPropertyDialog indent");
    m_indentMarginAsIsButton = new QPushButton(tr("As is"), this);
    connectAssert(bool(connect(m_indentMarginAsIsButton, &QPushButton::released, this,
                               &RichTextFormatPropertyDialog::setDefaultIndentMargin)),
                  0, "RichTextFormatPropertyDialog indent as is");
    m_marginSpin = new MySpinBox(this);
    m_marginSpin->setRange(-1, 99);
    m_marginSpin->setSpecialValueText(QStringLiteral("--"));
    connectAssert(bool(connect(m_marginSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                               &RichTextFormatPropertyDialog::updateExample)),
                  0, "RichTextFormatPropertyDialog margin");
    m_okButton = new QPushButton(tr("Ok"), this);
    m_okButton->setDefault(true);
    connectAssert(bool(connect(m_okButton, &QPushButton::released, this, &QDialog::accept)), 0,
                  "RichTextFormatPropertyDialog ok");
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    connectAssert(bool(connect(m_cancelButton, &QPushButton::released, this, &QDialog::reject)), 0,
                  "RichTextFormatPropertyDialog cancel");
    m_example = new CorrectedRichTextEdit(
        tr("<p>1 text block <p>2 text block<br><b>Bold</b> <i>Italic</i> <u>Underline</u><p>3 text block"), nullptr);
    m_example->setParent(this);
    m_example->setOldStyleReadOnly(true);
    m_example->setFocusPolicy(Qt::ClickFocus);
    m_defaultMargin = defaultParagraphMargin();
    connectAssert(bool(connect(m_standardButton, &QRadioButton::toggled, this,
                               &RichTextFormatPropertyDialog::setDefaultAll)),
                  0, "RichTextFormatPropertyDialog standard");
    // Checked only after the connection is made, so that setDefaultAll() runs and the dialog
    // starts with the custom controls disabled. The example must exist by then, as it is one of
    // the widgets disabled.
    m_standardButton->setChecked(true);

    auto *modes = new QMyHBoxLayout(false);
    modes->addWidget(m_standardButton);
    modes->addWidget(m_customButton);
    modes->addStretch();
    auto *style = new QMyHBoxLayout(false);
    style->addWidget(m_styleCombo);
    style->addWidget(m_styleAsIsButton);
    style->addStretch();
    auto *spins = new QMyHBoxLayout(false);
    spins->addWidget(new QLabel(tr("Indent:"), this));
    spins->addWidget(m_indentSpin);
    spins->addWidget(new QLabel(tr("Margin:"), this));
    spins->addWidget(m_marginSpin);
    spins->addWidget(m_indentMarginAsIsButton);
    spins->addStretch();
    auto *buttons = new QMyHBoxLayout(false);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto *layout = new QMyVBoxLayout(true);
    layout->addLayout(modes);
    layout->addLayout(style);
    layout->addLayout(spins);
    layout->addLayout(buttons);
    layout->addWidget(m_example);
    setLayout(layout);
    resize(minimumSizeHint());
}

int RichTextFormatPropertyDialog::textListFormat(int index)
{
    // Index 4, the decimal list, gives -4, which is QTextListFormat::ListDecimal. Index 1 takes
    // the way below and gives ListDisc; index 0 means no list, so asking for its style is
    // reported.
    if (index >= 2 && index <= 8)
        return -index;
    assertReport(index != 0, 23002, QStringLiteral("RichTextFormatPropertyDialog::textListFormat"));
    return QTextListFormat::ListDisc;
}

int RichTextFormatPropertyDialog::listStyleIndex(int style)
{
    // The way back: style -6 gives index 6. A style outside -1 to -8 has no entry in the combo and
    // is shown as Ordinar.
    return style <= -1 && style >= -8 ? -style : int(Ordinar);
}

void RichTextFormatPropertyDialog::setDefaultAll(bool standard)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{m_styleCombo, m_styleAsIsButton, m_marginSpin,
                                                            m_indentSpin, m_indentMarginAsIsButton, m_example})
        widget->setEnabled(!standard);
}

void RichTextFormatPropertyDialog::setDefaultStyle()
{
    m_styleCombo->setCurrentIndex(Ordinar);
}

void RichTextFormatPropertyDialog::setDefaultIndentMargin()
{
    m_marginSpin->setValue(m_defaultMargin);
    m_indentSpin->setValue(0);
}

void RichTextFormatPropertyDialog::updateExample()
{
    // Without finish the example keeps its selection, so the next change reaches the same blocks.
    applyToEdit(m_example, false);
}

void RichTextFormatPropertyDialog::loadFromEditor()
{
    if (!m_editor)
        return;
    const QTextCursor cursor = m_editor->textCursor();
    int indent = -1;
    double margin = 0;
    int style = Ordinar;
    if (cursor.hasSelection()) {
        const QList<QTextBlock> blocks =
            blocksOf(m_editor->document(), cursor.selectionStart(), cursor.selectionEnd());
        // The selection starts inside the document, so there is at least one block. Its values are
        // the ones the later blocks are compared with.
        const QTextBlock first = blocks.first();
        indent = m_editor->toPlainText().isEmpty() ? -1 : first.blockFormat().indent();
        margin = blockMargin(first.blockFormat());
        style = first.textList() ? listStyleIndex(first.textList()->format().style()) : int(Ordinar);
        const bool firstInList = first.textList();
        // Once a value is found to differ it stays -1. Margins of 12, 12.05 and 0 pass the second
        // block by the tolerance and give -1 at the third, shown as "--".
        for (int i = 1; i < blocks.size(); ++i) {
            const QTextBlockFormat format = blocks.at(i).blockFormat();
            if (format.indent() != indent)
                indent = -1;
            if (margin >= 0 && std::fabs(blockMargin(format) - margin) > sameMargin)
                margin = -1;
            if (!firstInList && blocks.at(i).textList()
                && listStyleIndex(blocks.at(i).textList()->format().style()) != Ordinar)
                style = AsIsStyle;
        }
        m_marginSpin->setValue(margin < 0 ? -1 : qRound(margin));
    } else {
        const QTextBlock block = cursor.block();
        indent = m_editor->toPlainText().isEmpty() ? -1 : block.blockFormat().indent();
        m_marginSpin->setValue(int(blockMargin(block.blockFormat())));
        style = block.textList() ? listStyleIndex(block.textList()->format().style()) : int(Ordinar);
    }
    m_indentSpin->setValue(indent);
    m_styleCombo->setCurrentIndex(style);
    // The setters above refresh the example only where a value really changes, so it is refreshed
    // here in any case.
    applyToEdit(m_example, false);
}

void RichTextFormatPropertyDialog::applyStandard(CorrectedRichTextEdit *target)
{
    // Without a selection both ends are the cursor's position, which makes blocksOf() return the
    // one block around it.
    QTextCursor cursor = target->textCursor();
    int start = cursor.position();
    int end = start;
    if (cursor.hasSelection()) {
        // Only the blocks the selection holds whole.
        QTextCursor probe(target->document());
        // A start inside a block moves on to the next block, an end inside a block back to the end
        // of the one before. With blocks at 0, 6 and 12, each of five characters, the selection 3
        // to 14 becomes 6 to 11: the second block alone.
        probe.setPosition(cursor.selectionStart());
        if (!probe.atBlockStart() && !probe.movePosition(QTextCursor::NextBlock))
            return;
        start = probe.position();
        probe.setPosition(cursor.selectionEnd());
        if (!probe.atBlockEnd()) {
            probe.movePosition(QTextCursor::PreviousBlock);
            probe.movePosition(QTextCursor::EndOfBlock);
        }
        end = probe.position();
        // The selection 2 to 4 in the first of those blocks has its start moved to 6, beyond its
        // own end, so nothing is changed.
        if (start >= cursor.selectionEnd() || end <= start)
            return;
    }
    QTextCursor edit(target->document());
    edit.beginEditBlock();
    for (const QTextBlock &block : blocksOf(target->document(), start, end)) {
        // Merging touches only the properties set here, so alignment and membership in a list
        // stay. Items of a list get no margin above and below, other blocks the default paragraph
        // margin.
        QTextBlockFormat format;
        format.setIndent(0);
        const int margin = block.textList() ? 0 : m_defaultMargin;
        format.setTopMargin(margin);
        format.setBottomMargin(margin);
        format.setLeftMargin(0);
        format.setRightMargin(0);
        edit.setPosition(block.position());
        edit.mergeBlockFormat(format);
    }
    edit.endEditBlock();
    target->setTouched();
}

void RichTextFormatPropertyDialog::applyToEdit(CorrectedRichTextEdit *target, bool finish)
{
    if (!target)
        return;
    // The standard values win over whatever the disabled controls still show, and finish has no
    // effect on this way.
    if (m_standardButton->isChecked()) {
        applyStandard(target);
        return;
    }
    // This is a copy of the edit's cursor: a change to its selection shows only after
    // setTextCursor() below. The edit block makes the list and format changes one undo step.
    QTextCursor cursor = target->textCursor();
    const int styleIndex = m_styleCombo->currentIndex();
    cursor.beginEditBlock();
    if (styleIndex == Ordinar) {
        for (const QTextBlock &block : blocksOf(target->document(), cursor.selectionStart(), cursor.selectionEnd())) {
            // Qt adds the list's indent to a block it takes out. The format is therefore merged
            // after this step, so that a chosen indent has the last word; with "-" the block keeps
            // the indent Qt gave it.
            if (QTextList *list = block.textList())
                list->remove(block);
        }
    } else if (styleIndex != AsIsStyle) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::Style(textListFormat(styleIndex)));
        // The selected blocks go together into one new list, leaving the lists they were in.
        cursor.createList(list);
    }
    // A value of -1 is simply not set, and a merge leaves it as each block has it. Margin 8 with
    // indent -1 puts 8 above and below each block and keeps different indents; 0 is a real value
    // and is written.
    QTextBlockFormat format;
    if (m_marginSpin->value() != -1) {
        format.setTopMargin(m_marginSpin->value());
        format.setBottomMargin(m_marginSpin->value());
    }
    if (m_indentSpin->value() != -1)
        format.setIndent(m_indentSpin->value());
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
    // The cursor keeps its position and loses only the selection, which the edit then shows
    // through setTextCursor().
    if (finish)
        cursor.clearSelection();
    target->setTextCursor(cursor);
    target->setTouched();
}
