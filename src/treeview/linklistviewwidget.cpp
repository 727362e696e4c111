/*
 * Builds a row of four tool buttons above the tree view and turns a press into a change of text
 * kind. One table drives the construction, the tool tips, the lookup by kind and the icon refresh,
 * so an index means the same button in typeButtons and in m_buttons. The click slots only pass
 * their kind to pressType, which asks the view for the current theme, changes it or its branch,
 * and then hands the focus to the host's description.
 */
#include "linklistviewwidget.h"

#include "applicationservices.h"
#include "colorlinklistviewitem.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "linklistview.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "quillitem.h"
#include "textutils.h"
#include "treeviewhost.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

namespace {

// The order of the table is the order of the buttons in the pane. A further row also needs a
// larger m_buttons and a new bound in the loops that count to 4.
struct TypeButton
{
    int kind;
    const char *icon;
    void (LinkListViewWidget::*slot)();
    int code;
    const char *tag;
    const char *toolTip;
    const char *command;
};

// The connect checks of the last three share their tag.
const TypeButton typeButtons[4] = {
    {TextPlain, ":/Plain", &LinkListViewWidget::pressPlain, 18028, "LLVW1",
     QT_TRANSLATE_NOOP("LinkListViewWidget", "Set as Plain text"), "SetAsPlainText"},
    {TextRich, ":/Rich", &LinkListViewWidget::pressRich, 18029, "LLVW2",
     QT_TRANSLATE_NOOP("LinkListViewWidget", "Set as Rich text"), "ThemeAsRichText"},
    {TextHtml, ":/Html", &LinkListViewWidget::pressHtml, 18030, "LLVW2",
     QT_TRANSLATE_NOOP("LinkListViewWidget", "Set as read only HTML text (simple)"), "SetAsHTMLText"},
    {TextTable, ":/Table", &LinkListViewWidget::pressTable, 18031, "LLVW2",
     QT_TRANSLATE_NOOP("LinkListViewWidget", "Set as table"), "ThemeAsTable"},
};

const int buttonIconSize = 16;
const int paneSpacing = 1;
const int labelGap = 10;

} // namespace

LinkListViewWidget::LinkListViewWidget(QWidget *parent, LinkListView *view)
    : QWidget(parent)
    , m_view(view)
{
    auto *row = new QMyHBoxLayout(true);
    row->setSpacing(paneSpacing);
    row->setContentsMargins(paneSpacing, paneSpacing, paneSpacing, paneSpacing);
    row->addWidget(new QLabel(tr("Theme"), this));
    row->addSpacing(labelGap);
    for (int i = 0; i < 4; ++i) {
        const TypeButton &spec = typeButtons[i];
        auto *button = new QToolButton(this);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setIcon(createIcon(QLatin1String(spec.icon), 1));
        button->setIconSize(QSize(buttonIconSize, buttonIconSize));
        button->setAutoRaise(true);
        connectAssert(bool(connect(button, &QToolButton::clicked, this, spec.slot)), spec.code, spec.tag);
        row->addWidget(button);
        m_buttons[i] = button;
    }
    row->addStretch();
    // Without a view the buttons get no tool tips, and pressType returns at once.
    if (view) {
        // The tool tip follows the command's shortcut.
        for (int i = 0; i < 4; ++i) {
            // QT_TRANSLATE_NOOP only marks the text in the table; the translation is looked up
            // here and needs the same context name.
            const QString text = QCoreApplication::translate("LinkListViewWidget", typeButtons[i].toolTip);
            if (KeyAction *command = findKeyAction(QLatin1String(typeButtons[i].command), kacMainWindow))
                command->addToolTipWidget(m_buttons[i], text);
            else
                m_buttons[i]->setToolTip(text);
        }
    }
    auto *column = new QMyVBoxLayout();
    column->setSpacing(paneSpacing);
    column->setContentsMargins(paneSpacing, paneSpacing, paneSpacing, paneSpacing);
    column->addLayout(row);
    if (view)
        column->addWidget(view);
    setLayout(column);
}

QToolButton *LinkListViewWidget::typeButton(int kind) const
{
    for (int i = 0; i < 4; ++i) {
        if (typeButtons[i].kind == kind)
            return m_buttons[i];
    }
    return nullptr;
}

void LinkListViewWidget::updateTypeButtonIcons()
{
    const ApplicationServices *services = applicationServices();
    const double scale = services ? services->faceRate() : computeFaceRate();
    // At a scale of 1.5 the 16 pixels become 24. The constructor sets the plain 16, so the buttons
    // follow the interface scale only once this method has run.
    const int size = roundToInt(buttonIconSize * scale);
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]->setIcon(createIcon(QLatin1String(typeButtons[i].icon), 1));
        m_buttons[i]->setIconSize(QSize(size, size));
    }
}

void LinkListViewWidget::pressType(int kind)
{
    // The QPointer turns null when the view is destroyed, so a late press ends here.
    if (!m_view)
        return;
    QuillItem *theme = themeOfRow(m_view->currentVisualItem());
    // Pressing Rich on a plain theme changes that theme alone. Pressing Rich again, once the theme
    // reports TextRich, takes this path and changes the branch, starting from the theme that
    // findMark gives. Without a current theme the kind goes to setCurrentThemeType.
    if (theme && kind == m_view->getThemeType(theme))
        m_view->changeBranchType(kind, m_view->findMark(theme));
    else
        m_view->setCurrentThemeType(kind);
    if (TreeViewHost *host = treeViewHostOf(m_view->mainWindow()))
        host->focusDescription();
}

void LinkListViewWidget::pressPlain()
{
    pressType(TextPlain);
}

void LinkListViewWidget::pressRich()
{
    pressType(TextRich);
}

void LinkListViewWidget::pressHtml()
{
    pressType(TextHtml);
}

void LinkListViewWidget::pressTable()
{
    pressType(TextTable);
}
