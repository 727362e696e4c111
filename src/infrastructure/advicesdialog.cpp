/*
 * Shows a fixed list of HTML tips one at a time, and decides by a stored version number whether
 * the set is due to be shown. The constructor loads the texts, builds the view and buttons and
 * shows the first tip; after that onNext() and onPrev() move the index, redraw the view and keep
 * the buttons enabled only where there is a tip to go to. The version functions stand apart from
 * the window: advicesAreDue() compares the stored number with the current one, and
 * storeAdvicesVersion() writes the current one.
 */
#include "advicesdialog.h"

#include "iconfaces.h"
#include "myregistry.h"
#include "qmr.h"
#include "qmyboxlayout.h"

#include <QTextEdit>
#include <QToolButton>

namespace {

// Raising this makes the tips due again for everyone whose stored number is lower; changing the
// texts alone does not.
const int currentAdvicesVersion = 3;
const QString advicesVersionKey = QStringLiteral("Advices version");
const char *const connectLabel = "AdvicesDialog";
const int fontGrowth = 2;
const double minimumViewWidth = 400.0;
const double minimumViewHeight = 200.0;
const double buttonIconSize = 16.0;

// Called for each new dialog, so the texts follow the translator installed at that moment. The
// order here is the order of leafing. Since tr() looks a text up by its source, changing a text
// here detaches its existing translation.
QStringList adviceTexts()
{
    return {
        AdvicesDialog::tr(
            "<p align=\"center\"><b>Use the type of theme corresponding to the original text</b></p>"
            "<p><b>Plain text</b> is the fastest and takes the least room: use it whenever the text needs no "
            "formatting.</p>"
            "<p><b>Rich text</b> carries fonts, colours, pictures and links. The rich editor keeps only the part "
            "of HTML it understands, so pasted web pages are rewritten in its own markup.</p>"
            "<p><b>HTML text</b> keeps the source exactly as it is: it is shown as a page and edited as plain "
            "text.</p>"
            "<p><b>Table</b> suits data in rows and columns.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>Delete to Trash</b></p>"
            "<p>Deleted branches go to the Trash theme. From there you can restore them later, although not to "
            "their old place: move them where you want them.</p>"
            "<p>The Trash is on by default; it can be switched off in the settings.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>Selecting columns</b></p>"
            "<p>The plain text editor can select a rectangle of text. Press Alt+Shift+Arrow to enter the column "
            "mode, then extend the selection with Shift+Arrow.</p>"
            "<p>The usual keys cut, copy and paste the columns. Escape leaves the column mode.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>Use backup</b></p>"
            "<p>Switch on the backup copies in the settings. A dated copy of your file is kept every day, so "
            "that a damaged or wrongly edited file can be recovered.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>How to create the link to a theme</b></p>"
            "<p>Select the theme and press Ctrl+Insert to copy it. Then select the theme under which the link "
            "shall stand, press Shift+Insert and choose the menu entry <b>Link</b>.</p>"
            "<p>The link shows and edits the text of the theme it points to.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>How to see the information on a branch?</b></p>"
            "<p>Hold Ctrl and rest the mouse over the name of a theme: a tip shows the information on its "
            "branch.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>How to change the date of theme</b></p>"
            "<p>The status bar shows the modification date (<b>M</b>) or the creation date (<b>C</b>) of the "
            "current theme. Click the letter to switch between them, and click the date to edit it.</p>"
            "<p>The same can be done with the entries of the View and Edit menus.</p>"),
        AdvicesDialog::tr(
            "<p align=\"center\"><b>How to use a command &quot;Generate tree&quot;</b></p>"
            "<p>Write a plain text whose lines start with tags such as &lt;!--1--&gt;: the number is the nesting "
            "level, the rest of the line the name of the theme, and the lines that follow are its text. "
            "Ctrl+Alt+G turns the text into a tree of themes.</p>"
            "<p>Example:</p>"
            "<pre>&lt;!--1--&gt;Fruit\nThings that grow on trees\n&lt;!--2--&gt;Apple\n&lt;!--2--&gt;Pear\n"
            "&lt;!--1--&gt;Vegetables</pre>"),
    };
}

// The button has no text, so the tool tip is the only wording the user gets. It is made without a
// parent and joins the dialog through the layout.
QToolButton *iconButton(const QString &iconName, const QString &toolTip, int iconSide)
{
    auto *button = new QToolButton;
    button->setIcon(createIcon(iconName, 1));
    button->setIconSize(QSize(iconSide, iconSide));
    button->setToolTip(toolTip);
    return button;
}

} // namespace

AdvicesDialog::AdvicesDialog(QWidget *parent, const char *objectName, bool modal, Qt::WindowFlags flags)
    : Dialog(parent, objectName, modal, flags)
    , m_advices(adviceTexts())
    , m_view(new QTextEdit)
{
    setWindowTitle(tr("Advices"));
    QFont bigger = font();
    // A font sized in pixels reports a point size of -1; adding to that would give setPointSize()
    // a wrong size, so such a font stays as it is. A 9 point font becomes 11.
    if (bigger.pointSize() > 0)
        bigger.setPointSize(bigger.pointSize() + fontGrowth);
    setFont(bigger);

    const double scale = interfaceScale();
    m_view->setReadOnly(true);
    // The minimum grows with the interface scale: at 1.5 it is 600 by 300, and the button icons
    // below are 24 pixels wide.
    m_view->setMinimumSize(static_cast<int>(minimumViewWidth * scale), static_cast<int>(minimumViewHeight * scale));

    const int iconSide = qRound(buttonIconSize * scale);
    m_closeButton = iconButton(QStringLiteral(":/CloseButton"), tr("Close"), iconSide);
    m_prevButton = iconButton(QStringLiteral(":/Prev"), tr("Previous"), iconSide);
    m_nextButton = iconButton(QStringLiteral(":/Next"), tr("Next"), iconSide);
    // The index starts at 0, so there is nothing before the first tip; Next is enabled only when a
    // second one exists.
    m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(m_advices.size() > 1);

    auto *buttons = new QMyHBoxLayout(true);
    buttons->addStretch();
    buttons->addWidget(m_prevButton);
    buttons->addWidget(m_nextButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QMyVBoxLayout;
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    setLayout(layout);

    connectAssert(bool(connect(m_prevButton, &QToolButton::released, this, &AdvicesDialog::onPrev)), 99001,
                  connectLabel);
    connectAssert(bool(connect(m_nextButton, &QToolButton::released, this, &AdvicesDialog::onNext)), 99002,
                  connectLabel);
    // Closing goes through accept(), so the dialog finishes with the Accepted result.
    connectAssert(bool(connect(m_closeButton, &QToolButton::released, this, &QDialog::accept)), 99003,
                  connectLabel);

    showAdvice();
    resize(minimumSizeHint());
}

void AdvicesDialog::showAdvice()
{
    // With an empty list the view simply stays blank, as index 0 is then already out of range.
    if (m_index >= 0 && m_index < m_advices.size())
        m_view->setHtml(m_advices.at(m_index));
}

void AdvicesDialog::onNext()
{
    // The slots are public and can be called without the button, so the end is checked here too
    // and not left to the disabled state.
    if (m_index + 1 >= m_advices.size())
        return;
    ++m_index;
    showAdvice();
    // With eight tips, the step from index 6 to 7 disables Next, as 7 is not below 7. Previous can
    // be enabled without a test, since a step forward always leaves a tip behind.
    m_nextButton->setEnabled(m_index < m_advices.size() - 1);
    m_prevButton->setEnabled(true);
}

void AdvicesDialog::onPrev()
{
    // Mirrors onNext(): at the first tip the call changes nothing, and after a step back Next must
    // have somewhere to go.
    if (m_index <= 0)
        return;
    --m_index;
    showAdvice();
    m_prevButton->setEnabled(m_index > 0);
    m_nextButton->setEnabled(true);
}

int advicesVersion()
{
    return currentAdvicesVersion;
}

bool advicesAreDue()
{
    bool ok = false;
    // Going through a string lets toInt() report whether the value is a number. With the current
    // version 3, a stored "2" is due, "3" is not, and a word counts as 0 and is due.
    int stored = MyRegistry().value(advicesVersionKey, 0).toString().toInt(&ok);
    if (!ok)
        stored = 0;
    return stored < advicesVersion();
}

// Until this has run, advicesAreDue() keeps answering from the older stored number, so calling it
// early would mark the tips as seen.
void storeAdvicesVersion()
{
    MyRegistry().setValue(advicesVersionKey, advicesVersion());
}
