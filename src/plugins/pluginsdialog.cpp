/*
 * Lets the user pick a plug-in from a grid of icons with their shortcuts or from a menu by
 * category. The constructor fills parallel arrays of icons, captions and actions, indexed by the
 * plug-in's place in the plug-in table, so an icon click and a menu entry both end in
 * selectAction(int), which keeps the index and accepts. Event filters on the child widgets bring
 * clicks and keys back to the dialog. The radio buttons and the resizing write the kind of run and
 * the size into one shared state, from which the next dialog starts.
 */
#include "pluginsdialog.h"

#include "keyaction.h"
#include "multipleselection.h"
#include "plugin.h"
#include "qmr.h"
#include "qmraction.h"
#include "qmyboxlayout.h"
#include "shortcuts.h"
#include "stringtree.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const char iconObjectName[] = "PluginsInterface";
// Splits a category into its levels and also starts the name of a plug-in's leaf in the tree. A
// level comes from splitting at this character and so cannot hold it, which lets buildMenu() tell
// the two apart by the first character.
const QChar categorySeparator = QLatin1Char('/');
// The grid cell and the icon at interface scale 1.
const double cellUnit = 102;
const double iconUnit = 52;
const int iconWidth = 100;
const int iconHeightAtScale1 = 50;
const int gridMinimumWidth = 222;

// Indexed by the kind of run, so the order must stay Single, Selection, Multiple. The constructor
// compares the saved state with these same texts, so a changed text would no longer match a state
// saved earlier.
const char *const diapazonNames[] = {"Single", "Selection", "Multiple"};

bool isIcon(const QObject *object)
{
    return object && object->objectName() == QLatin1String(iconObjectName);
}

} // namespace

PluginsDialogState &pluginsDialogState()
{
    // Built at the first call and shared by all dialogs from then on. Callers get the object
    // itself, so a write through the reference is seen by the next reader at once.
    static PluginsDialogState state;
    return state;
}

QString actionDiapazonName(int mode)
{
    // Keeps the array access below in range: the -1 that actionDiapazon() may return ends here as
    // a null string.
    if (mode < Single || mode > Multiple)
        return QString();
    return QLatin1String(diapazonNames[mode]);
}

PluginsDialog::PluginsDialog(QWidget *mainWindow, Settings *settings)
    : Dialog(mainWindow, nullptr, true)
    , m_settings(settings)
    , m_menuBar(new QMenuBar(this))
    , m_menu(m_menuBar->addMenu(tr("&Menu")))
    , m_buttons(new QButtonGroup(this))
    , m_single(new QRadioButton(tr("&Single"), this))
    , m_selection(new QRadioButton(tr("S&election"), this))
    , m_multiple(new QRadioButton(tr("Mu&ltiple"), this))
    , m_newTheme(new QCheckBox(tr("in &new theme"), this))
    , m_scrollArea(new QScrollArea(this))
    , m_grid(new QWidget)
    , m_range(new MultipleSelectionWidget(this, "MultipleSelectionWidget"))
    , m_count(qMin(pluginTableSize(), maxPlugins))
    , m_categories(std::make_unique<StringTree>())
{
    setWindowTitle(tr("Plugins"));
    m_newTheme->setToolTip(tr("Result in new theme"));
    // The grid was created without a parent. The scroll area takes it over here and deletes it.
    m_scrollArea->setWidget(m_grid);
    m_scrollArea->setMinimumWidth(gridMinimumWidth);
    m_buttons->addButton(m_single);
    m_buttons->addButton(m_selection);
    m_buttons->addButton(m_multiple);
    // Checked before the toggled signals are connected, so this default runs no slot and leaves
    // the stored state alone.
    m_selection->setChecked(true);
    m_single->setToolTip(tr("For theme"));
    m_selection->setToolTip(tr("For selection"));
    m_multiple->setToolTip(tr("For several themes"));

    auto *topRow = new QMyHBoxLayout(true);
    for (QWidget *widget : {static_cast<QWidget *>(m_menuBar), static_cast<QWidget *>(m_single),
                            static_cast<QWidget *>(m_selection), static_cast<QWidget *>(m_multiple),
                            static_cast<QWidget *>(m_newTheme)})
        topRow->addWidget(widget);
    topRow->addStretch();
    auto *column = new QMyVBoxLayout(true);
    column->addLayout(topRow);
    column->addWidget(m_scrollArea);
    auto *outer = new QMyHBoxLayout;
    outer->addLayout(column);
    outer->addWidget(m_range);
    setLayout(outer);
    m_outerLayout = outer;
    // Hidden before the size hint is taken: a layout leaves out hidden widgets, so the minimum
    // width is that without the range panel. The minimum height does count the panel, so that it
    // fits when "Multiple" shows it.
    m_range->hide();
    setMinimumWidth(sizeHint().width());
    setMinimumHeight(m_range->minimumSizeHint().height());

    const double scale = interfaceScale();
    m_fontHeight = QFontMetrics(QApplication::font()).height();
    m_cellWidth = int(scale * cellUnit);
    m_iconHeight = int(scale * iconUnit);

    // A missing plug-in or icon leaves null at its index instead of closing the gap, because the
    // index must stay the one pluginAt() takes. Code that walks the arrays has to skip such
    // entries.
    for (int i = 0; i < m_count; ++i) {
        Plugin *plugin = pluginAt(i);
        if (!plugin)
            continue;
        plugin->createIcon(m_grid, iconWidth, iconHeightAtScale1, QLatin1String(iconObjectName));
        plugin->addKindMarks();
        QLabel *icon = plugin->actionsData()->iconLabel;
        if (!icon)
            continue;
        m_icons[size_t(i)] = icon;
        auto *caption = new QLabel(m_grid);
        caption->installEventFilter(this);
        caption->setFixedSize(m_cellWidth, m_fontHeight);
        caption->setAlignment(Qt::AlignCenter);
        m_captions[size_t(i)] = caption;
        icon->installEventFilter(this);
        icon->setFixedSize(m_cellWidth, m_iconHeight);
        KeyAction *command = findKeyAction(plugin->objectName(), kacPlugins);
        if (!command)
            continue;
        // A plug-in without keys keeps its icon with an empty caption, but gets no menu entry,
        // since the menu is built only from what addToCategoryTree() received.
        const QString keys = keysToString(command->currentKeys);
        if (!keys.isEmpty()) {
            caption->setText(keys);
            addToCategoryTree(i, keys);
        }
        command->addToolTipWidget(icon, plugin->actionsData()->toolTip);
    }
    // The tree is needed only while the menu is built. Afterwards m_actions links an entry to its
    // plug-in.
    buildMenu(m_categories.get(), m_menu);
    m_categories->clear();

    connectAssert(bool(connect(m_multiple, &QRadioButton::toggled, this, &PluginsDialog::willExtention)), 16010,
                  "PluginsDialog multiple");
    connectAssert(bool(connect(m_single, &QRadioButton::toggled, this, &PluginsDialog::singlePressed)), 16011,
                  "PluginsDialog single");
    connectAssert(bool(connect(m_selection, &QRadioButton::toggled, this, &PluginsDialog::selectionPressed)), 16012,
                  "PluginsDialog selection");

    m_buttons->installEventFilter(this);
    for (QWidget *widget : {static_cast<QWidget *>(m_menuBar), static_cast<QWidget *>(m_newTheme),
                            static_cast<QWidget *>(m_scrollArea), static_cast<QWidget *>(m_single),
                            static_cast<QWidget *>(m_selection), static_cast<QWidget *>(m_multiple)})
        widget->installEventFilter(this);
    m_range->installEventFilters(this);
    m_selection->setFocus();

    PluginsDialogState &state = pluginsDialogState();
    // Copied first, because checking a button below can run a slot that calls storeState() and so
    // overwrites state.size with the present size. "Multiple" also widens the dialog. A remembered
    // width of 560 already includes the range panel, so the copy goes back into the state and is
    // applied last.
    const QSize remembered = state.size;
    if (state.diapazon == QLatin1String(diapazonNames[Single]))
        m_single->setChecked(true);
    else if (state.diapazon == QLatin1String(diapazonNames[Multiple]))
        m_multiple->setChecked(true);
    else if (state.diapazon == QLatin1String(diapazonNames[Selection]))
        m_selection->setChecked(true);
    state.size = remembered;
    resize(remembered);
}

PluginsDialog::~PluginsDialog() = default;

int PluginsDialog::actionDiapazon() const
{
    if (m_single->isChecked())
        return Single;
    if (m_selection->isChecked())
        return Selection;
    if (m_multiple->isChecked())
        return Multiple;
    // The button group is exclusive and one button is checked from the start, so this is reached
    // only if that rule is broken.
    assertReport(false, 16007, QStringLiteral("actionDiapazon"));
    return -1;
}

bool PluginsDialog::inNewTheme() const
{
    return m_newTheme->isChecked();
}

void PluginsDialog::installEventFilters(QObject *filter)
{
    for (QObject *object : {static_cast<QObject *>(m_menuBar), static_cast<QObject *>(m_newTheme),
                            static_cast<QObject *>(m_scrollArea), static_cast<QObject *>(m_buttons),
                            static_cast<QObject *>(m_single), static_cast<QObject *>(m_selection),
                            static_cast<QObject *>(m_multiple)})
        object->installEventFilter(filter);
    m_range->installEventFilters(filter);
}

QLabel *PluginsDialog::iconLabel(int index) const
{
    return index >= 0 && index < m_count ? m_icons[size_t(index)] : nullptr;
}

QLabel *PluginsDialog::captionLabel(int index) const
{
    return index >= 0 && index < m_count ? m_captions[size_t(index)] : nullptr;
}

QAction *PluginsDialog::menuAction(int index) const
{
    return index >= 0 && index < m_count ? m_actions[size_t(index)] : nullptr;
}

int PluginsDialog::rowHeight() const
{
    // The font height is a whole number, so cutting the sum gives the same as m_iconHeight plus
    // the font height. At scale 1.3 and font height 16, 67.6 + 16 gives 83, and the icon part
    // alone gives 67.
    return int(interfaceScale() * iconUnit + m_fontHeight);
}

// Walks down the tree one category level at a time, reusing a node of the same name and adding one
// where none exists, then hangs the plug-in below the last. Category "Text/Sort" with key "S" and
// index 2 gives the nodes "Text" and "Sort" and the leaf "/S/2". Empty levels are dropped, and an
// empty category puts the leaf at the root.
void PluginsDialog::addToCategoryTree(int index, const QString &keyText)
{
    const Plugin *plugin = pluginAt(index);
    StringTree *node = m_categories.get();
    const QStringList segments = plugin->actionsData()->category.split(categorySeparator, Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        StringTree *found = nullptr;
        for (StringTree *child = node->firstChild(); child && !found; child = child->nextSibling()) {
            if (child->name == segment)
                found = child;
        }
        if (!found) {
            found = new StringTree;
            found->name = segment;
            node->appendChild(found);
        }
        node = found;
    }
    auto *leaf = new StringTree;
    leaf->name = categorySeparator + keyText + categorySeparator + QString::number(index);
    leaf->text = plugin->actionsData()->title;
    node->appendChild(leaf);
}

// Turns each category node into a submenu by calling itself, and each leaf into an action. A leaf
// that cannot be read is reported and skipped, so the rest of the menu still appears.
void PluginsDialog::buildMenu(StringTree *category, QMenu *menu)
{
    bool holdsPlugins = false;
    for (StringTree *node = category->firstChild(); node; node = node->nextSibling()) {
        if (!node->name.startsWith(categorySeparator)) {
            buildMenu(node, menu->addMenu(node->name));
            continue;
        }
        // The index stands after the last separator: a key text may hold one itself.
        const int separator = node->name.lastIndexOf(categorySeparator);
        // Position 0 is the mark at the start of a leaf, so a last separator there means that no
        // index follows. For key "Ctrl+/" and index 3 the name is "/Ctrl+//3": the last separator
        // is at 7 and the index is "3".
        if (separator <= 0) {
            assertReport(false, 16001, QStringLiteral("buildMenu"));
            continue;
        }
        bool ok = false;
        const int index = node->name.mid(separator + 1).toInt(&ok);
        if (!ok || index < 0 || index >= m_count) {
            assertReport(false, 16002, QStringLiteral("buildMenu2"));
            continue;
        }
        if (node->firstChild()) {
            assertReport(false, 16003, QStringLiteral("buildMenu3"));
            continue;
        }
        QmrAction *action = createAction(this, pluginAt(index)->objectName(), kacPlugins);
        m_actions[size_t(index)] = action;
        menu->addAction(action);
        action->setText(node->text);
        holdsPlugins = true;
    }
    // Connected once per menu, after the loop: a connection made for each action would call the
    // slot several times for one choice. A menu with nothing but submenus needs none of its own.
    if (holdsPlugins)
        connectAssert(bool(connect(menu, &QMenu::triggered, this, qOverload<QAction *>(&PluginsDialog::selectAction))),
                      16013, "PluginsDialog menu");
}

// Finds the index again by comparing pointers with m_actions. An action that is not in the array,
// or null, closes the dialog without a choice.
void PluginsDialog::selectAction(QAction *action)
{
    for (int i = 0; i < m_count; ++i) {
        if (action && m_actions[size_t(i)] == action) {
            selectAction(i);
            return;
        }
    }
    assertReport(false, 16005, QStringLiteral("PluginsDialog::selectAction1"));
    reject();
}

void PluginsDialog::selectAction(int index)
{
    if (index < 0 || index >= m_count) {
        assertReport(false, 16006, QStringLiteral("PluginsDialog::selectAction2"));
        reject();
        return;
    }
    // Set before accept(), so that code which runs when the dialog closes already finds the new
    // index.
    m_chosen = index;
    accept();
}

// Shows or hides the range panel and changes the dialog's width by the same amount, so that the
// grid keeps its room. With a spacing of 6 and a panel 200 wide, the width changes by 207.
void PluginsDialog::willExtention(bool shown)
{
    m_rangeShown = shown;
    const int extra = m_outerLayout->spacing() + m_range->width() + 1;
    if (shown) {
        m_range->show();
        resize(width() + extra, height());
        repaint();
        // The resize above may already have stored the state through layoutGrid(), still with the
        // old kind, so the kind is set and stored again here.
        m_mode = Multiple;
        storeState();
    } else {
        // Nothing is stored on this branch: the panel goes because another button was checked, and
        // that button's own slot then stores its kind.
        m_range->hide();
        resize(width() - extra, height());
        repaint();
    }
}

void PluginsDialog::singlePressed(bool on)
{
    // toggled also comes from the button that loses its check. Without this test its slot would
    // store the kind just left.
    if (!on)
        return;
    m_mode = Single;
    storeState();
}

void PluginsDialog::selectionPressed(bool on)
{
    if (!on)
        return;
    m_mode = Selection;
    storeState();
}

void PluginsDialog::storeState()
{
    PluginsDialogState &state = pluginsDialogState();
    state.size = size();
    state.diapazon = actionDiapazonName(m_mode);
}

// Places the icons row by row in as many columns as fit, each with its caption right below. A free
// width of 320 and cells of 102 give 3 columns, and 14 plug-ins then need 14 / 3 = 4 full rows and
// one more for the remaining 2. With no plug-ins, or no room for one column, it leaves the
// positions and the stored size as they are.
void PluginsDialog::layoutGrid()
{
    if (m_count == 0)
        return;
    int freeWidth = m_scrollArea->width() - 2 * m_scrollArea->frameWidth();
    if (m_scrollArea->verticalScrollBar()->isVisible())
        freeWidth -= m_scrollArea->verticalScrollBar()->width();
    const int columns = m_cellWidth > 0 ? freeWidth / m_cellWidth : 0;
    if (columns <= 0)
        return;
    const int rows = m_count / columns + (m_count % columns ? 1 : 0);
    const int height = rowHeight();
    m_grid->resize(columns * m_cellWidth, rows * height);
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Passes over indexes without an icon, so that they leave no hole in the grid. Icon
            // and caption are created together, so both exist for the index it stops at.
            while (next < m_count && !m_icons[size_t(next)])
                ++next;
            if (next >= m_count)
                break;
            const int x = column * m_cellWidth;
            const int y = row * height;
            m_icons[size_t(next)]->move(x, y);
            m_captions[size_t(next)]->move(x, y + m_iconHeight);
            ++next;
        }
    }
    // Called from resizeEvent(), this is how a size the user drags reaches the shared state.
    storeState();
}

void PluginsDialog::resizeEvent(QResizeEvent *event)
{
    Dialog::resizeEvent(event);
    layoutGrid();
}

void PluginsDialog::showEvent(QShowEvent *event)
{
    // Shortcuts may have changed since the constructor ran, so the captions are read afresh at
    // each show.
    for (int i = 0; i < m_count; ++i) {
        const Plugin *plugin = pluginAt(i);
        KeyAction *command = plugin ? findKeyAction(plugin->objectName(), kacPlugins) : nullptr;
        if (m_captions[size_t(i)] && command)
            m_captions[size_t(i)]->setText(keysToString(command->currentKeys));
    }
    Dialog::showEvent(event);
}

QString PluginsDialog::helpStartText()
{
    QString text;
    // Runs over the whole plug-in table and not just the first maxPlugins entries, since it uses
    // none of the fixed arrays.
    for (int i = 0; i < pluginTableSize(); ++i) {
        const Plugin *plugin = pluginAt(i);
        if (!plugin || plugin->actionsData()->title.isEmpty())
            continue;
        const ActionsData *data = plugin->actionsData();
        text += QStringLiteral("<!--1-->") + data->title + QStringLiteral(" < ") + data->keyText
                + QStringLiteral(" >\n") + data->help + QLatin1Char('\n');
    }
    return text;
}

bool PluginsDialog::handleKey(QKeyEvent *event)
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageUp:
        // One page is the height of the scroll area. The scroll bar itself holds the value within
        // its range, so the first and last page need no test.
        bar->setValue(bar->value() - m_scrollArea->height());
        return true;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + m_scrollArea->height());
        return true;
    case Qt::Key_F1:
        // The dialog closes before the signal goes out, so the help window does not open while the
        // chooser is still up.
        reject();
        emit needHelpWindow(helpStartText());
        return true;
    default:
        return false;
    }
}

int PluginsDialog::iconIndex(const QObject *watched) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_icons[size_t(i)] && m_icons[size_t(i)] == watched)
            return i;
    }
    return -1;
}

bool PluginsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the child widgets, so the page keys and F1 work whichever of them has the
    // focus. A key that was handled goes no further.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        // Captions are watched as well, but iconIndex() knows only icons, so a press on a caption
        // chooses nothing.
        const int index = iconIndex(watched);
        if (index >= 0)
            selectAction(index);
    }
    if (isIcon(watched))
        return false;
    return QDialog::eventFilter(watched, event);
}

bool PluginsDialog::event(QEvent *event)
{
    return Dialog::event(event);
}
