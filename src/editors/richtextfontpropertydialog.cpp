/*
 * Turns a family combo and a size combo into a character format and merges it into a rich editor's
 * word or selection. loadFromEditor() fills the controls with m_loading set, then each change of a
 * control runs correctEdit() on the example. Ok only accepts the dialog; the text itself changes
 * when correctEdit() is called with an edit other than the example. A disabled family combo stands
 * for the default family, and m_familyChanged tells whether the family is to touch the text at
 * all.
 */
#include "richtextfontpropertydialog.h"

#include "correctedrichtextedit.h"
#include "qmr.h"
#include "qmyboxlayout.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The first item of the size combo: real sizes start at index 1, which correctEdit() relies on.
const QLatin1String keepSize("*");

// Every part of the range takes the family of the text around it again.
void clearFamily(QTextCursor range)
{
    // Merging a format can add or replace properties but not take one away. So each fragment gets
    // its own format back by setCharFormat(), less the two family properties, and keeps its
    // weight, slant and size.
    const int start = range.selectionStart();
    const int end = range.selectionEnd();
    QTextCursor part(range.document());
    part.beginEditBlock();
    for (QTextBlock block = range.document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment is cut to the range: with a range of 3 to 10, fragments 0 to 5 and 5 to
            // 12 give 3 to 5 and 5 to 10. One that lies outside ends up with from not below to and
            // is skipped.
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            QTextCharFormat format = fragment.charFormat();
            format.clearProperty(QTextFormat::FontFamily);
            format.clearProperty(QTextFormat::FontFamilies);
            part.setPosition(from);
            part.setPosition(to, QTextCursor::KeepAnchor);
            part.setCharFormat(format);
        }
    }
    part.endEditBlock();
}

} // namespace

RichTextFontPropertyDialog::RichTextFontPropertyDialog(CorrectedRichTextEdit *editor)
    : Dialog(nullptr, nullptr, false)
    , m_editor(editor)
{
    setWindowTitle(tr("Manage font"));
    m_fontCombo = new QFontComboBox(this);
    connectAssert(bool(connect(m_fontCombo, &QFontComboBox::currentFontChanged, this,
                               &RichTextFontPropertyDialog::familyChosen)),
                  0, "RichTextFontPropertyDialog fontCombo");
    m_sizeCombo = new QComboBox(this);
    m_sizeCombo->setObjectName(QStringLiteral("comboSize"));
    // Filled before the signal is connected: the first item changes the current index, and
    // updateExample() would then report an error, as there is no example yet.
    m_sizeCombo->addItem(keepSize);
    for (const int size : QFontDatabase::standardSizes())
        m_sizeCombo->addItem(QString::number(size));
    connectAssert(bool(connect(m_sizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                               &RichTextFontPropertyDialog::updateExample)),
                  0, "RichTextFontPropertyDialog sizeCombo");
    m_defaultButton = new QPushButton(tr("Default"), this);
    connectAssert(bool(connect(m_defaultButton, &QPushButton::released, this,
                               &RichTextFontPropertyDialog::setDefaultFont)),
                  0, "RichTextFontPropertyDialog default");
    m_okButton = new QPushButton(tr("Ok"), this);
    m_okButton->setDefault(true);
    connectAssert(bool(connect(m_okButton, &QPushButton::released, this, &QDialog::accept)), 0,
                  "RichTextFontPropertyDialog ok");
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    connectAssert(bool(connect(m_cancelButton, &QPushButton::released, this, &QDialog::reject)), 0,
                  "RichTextFontPropertyDialog cancel");

    m_example = new CorrectedRichTextEdit(tr("<p><b>Bold</b> <i>Italic</i> <u>Underline</u>"), nullptr);
    m_example->setParent(this);
    m_example->setOldStyleReadOnly(true);
    m_example->setFocusPolicy(Qt::ClickFocus);
    // The example's own font supplies the size shown for "*" and the family shown for "Default".
    if (m_editor)
        m_example->setFont(m_editor->font());

    auto *controls = new QMyHBoxLayout(false);
    controls->addWidget(m_defaultButton);
    controls->addWidget(m_fontCombo);
    controls->addWidget(m_sizeCombo);
    controls->addStretch();
    auto *buttons = new QMyHBoxLayout(false);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto *layout = new QMyVBoxLayout(true);
    layout->addLayout(controls);
    layout->addLayout(buttons);
    layout->addWidget(m_example);
    setLayout(layout);
    resize(minimumSizeHint());
}

void RichTextFontPropertyDialog::loadFromEditor()
{
    if (!m_editor)
        return;
    // Holds correctEdit() back while the controls are set one after another; the example is
    // brought up to date once at the end, after the flag is cleared.
    m_loading = true;
    const QFont current = m_editor->currentCharFormat().font();
    const QFont widget = m_editor->font();
    // QFontInfo gives the family really used for drawing, so two requests that end in the same
    // installed font count as the same family.
    const QString family = QFontInfo(current).family();
    const bool defaultFamily = family == QFontInfo(widget).family();
    m_fontCombo->setEnabled(!defaultFamily);
    m_defaultButton->setText(defaultFamily ? tr("Select font") : tr("Default"));
    m_fontCombo->setCurrentIndex(m_fontCombo->findText(family, Qt::MatchExactly));
    // A size that is not in the list, such as 10.5, gives index -1. correctEdit() treats that like
    // "*", so the text keeps its size unless another one is picked.
    if (current.pointSizeF() == widget.pointSizeF())
        m_sizeCombo->setCurrentIndex(0);
    else
        m_sizeCombo->setCurrentIndex(m_sizeCombo->findText(QString::number(current.pointSizeF())));
    m_familyChanged = false;
    m_loading = false;
    correctEdit(m_example);
}

void RichTextFontPropertyDialog::setDefaultFont()
{
    m_loading = true;
    // The button switches between two states, and its text names what the next press does. Leaving
    // the default state counts as a choice of the family the combo shows, even if the user picks
    // nothing in it. m_loading keeps setCurrentFont() from refreshing the example too early.
    if (!m_fontCombo->isEnabled()) {
        m_fontCombo->setEnabled(true);
        m_defaultButton->setText(tr("Default"));
    } else {
        m_fontCombo->setEnabled(false);
        m_defaultButton->setText(tr("Select font"));
        if (m_editor)
            m_fontCombo->setCurrentFont(m_editor->font());
    }
    m_loading = false;
    m_familyChanged = true;
    correctEdit(m_example);
}

void RichTextFontPropertyDialog::familyChosen()
{
    if (!m_loading)
        m_familyChanged = true;
    updateExample();
}

void RichTextFontPropertyDialog::updateExample()
{
    correctEdit(m_example);
}

void RichTextFontPropertyDialog::correctEdit(CorrectedRichTextEdit *target)
{
    if (!target) {
        assertReport(false, 23001, QStringLiteral("RichTextFontPropertyDialog::correctEdit"));
        return;
    }
    if (m_loading)
        return;
    // The example shows the whole choice; the text only what was chosen.
    const bool preview = target == m_example;
    // With only the size changed to 14, the example gets the combo's family and 14, while the text
    // gets 14 alone and keeps a mix of families. At most one of the two flags is true, as they
    // need opposite states of the combo.
    const bool setsFamily = m_fontCombo->isEnabled() && (preview || m_familyChanged);
    const bool defaultFamily = !m_fontCombo->isEnabled() && (preview || m_familyChanged);
    QTextCharFormat format;
    if (setsFamily) {
        // Qt reads the list of families first: an old list would keep the old family.
        const QString family = m_fontCombo->currentFont().family();
        format.setFontFamily(family);
        format.setFontFamilies({family});
    }
    // The example is given its plain size explicitly, or it would keep the one from an earlier
    // choice.
    if (m_sizeCombo->currentIndex() > 0)
        format.setFontPointSize(m_sizeCombo->currentText().toDouble());
    else if (preview)
        format.setFontPointSize(target->font().pointSizeF());
    // The format is empty when the text is only to go back to the default family; clearFamily()
    // then does all the work.
    if (!format.properties().isEmpty())
        target->mergeFormatOnWordOrSelection(format, true, 2);
    if (defaultFamily) {
        // With neither a selection nor a word at the cursor the range stays empty, and
        // clearFamily() finds no part to change.
        QTextCursor range = target->textCursor();
        if (!range.hasSelection())
            range.select(QTextCursor::WordUnderCursor);
        clearFamily(range);
    }
    target->reloadStoredHtml();
}
