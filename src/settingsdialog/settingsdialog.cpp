/*
 * Builds a dialog with a list of page titles beside a stack of pages and four closing buttons, and
 * passes load, check and store requests on to the pages. One number identifies a page throughout:
 * the Page value is its row in the list, its index in m_pages and its index in the stack. The
 * constructor leaves the pages unfilled, so loadAllPages or loadPageAt has to follow it. A save
 * button records its mode, lets the pages object and accepts; the owner then reads saveMode and
 * calls storeAllPages. Size and position are restored during construction and recorded on later
 * resizes and moves.
 */
#include "settingsdialog.h"

#include "backupsettingsframe.h"
#include "descriptioneditorsettingsframe.h"
#include "fontssettingsframe.h"
#include "htmlsubstsettingsframe.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "keysettinsframe.h"
#include "mainsettingsframe.h"
#include "qmraction.h"
#include "qmyboxlayout.h"
#include "remindersettingsframe.h"
#include "settingsdialogservices.h"
#include "tableheadersettingsframe.h"
#include "timingsettingsframe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Points added to the list's font; the constant below is the width left over beside the widest
// title.
const int listFontGrowth = 2;
const int listWidthMargin = 10;

// Must stay in the order of SettingsDialog::Page. A missing title would leave a null pointer at
// the end of the array. The texts are only marked here and translated when the constructor passes
// them to tr.
const char *const pageTitles[SettingsDialog::PageCount] = {
    QT_TRANSLATE_NOOP("SettingsDialog", "Main"),   QT_TRANSLATE_NOOP("SettingsDialog", "Fonts"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Keys"),   QT_TRANSLATE_NOOP("SettingsDialog", "Text"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Backup"), QT_TRANSLATE_NOOP("SettingsDialog", "HTML"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Table"),  QT_TRANSLATE_NOOP("SettingsDialog", "Reminder"),
    QT_TRANSLATE_NOOP("SettingsDialog", "Timing"),
};

// The default branch serves TimingPage, so a page added to the enum needs its own case or it would
// appear as a second Timing page.
SettingsFrame *createPage(int index, Settings *settings, const QString &title, QWidget *parent)
{
    switch (index) {
    case SettingsDialog::MainPage:
        return new MainSettingsFrame(settings, title, parent);
    case SettingsDialog::FontsPage:
        return new FontsSettingsFrame(settings, title, parent);
    case SettingsDialog::KeysPage:
        return new KeySettinsFrame(settings, title, parent);
    case SettingsDialog::TextPage:
        return new DescriptionEditorSettingsFrame(settings, title, parent);
    case SettingsDialog::BackupPage:
        return new BackupSettingsFrame(settings, title, parent);
    case SettingsDialog::HtmlPage:
        return new HTMLSubstSettingsFrame(settings, title, parent);
    case SettingsDialog::TablePage:
        return new TableHeaderSettingsFrame(settings, title, parent);
    case SettingsDialog::ReminderPage:
        return new ReminderSettingsFrame(settings, title, parent);
    default:
        return new TimingSettingsFrame(settings, title, parent);
    }
}

// A remembered geometry comes from the storage: never larger than the screen,
// never placed where no screen shows it.
QSize boundedSize(const QSize &size, const QRect &screen)
{
    // Each side is limited by itself: 3000 by 500 on a 1920 by 1080 area becomes 1920 by 500.
    return size.boundedTo(screen.size());
}

// Any overlap counts: a frame 800 wide at x = -790 still passes on a screen starting at 0, with 10
// columns visible.
bool isOnSomeScreen(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->availableGeometry().intersects(frame))
            return true;
    }
    return false;
}

} // namespace

SettingsDialog::SettingsDialog(Settings *settings, QWidget *parent, bool modal, Qt::WindowFlags flags)
    : Dialog(parent, nullptr, modal, flags)
    , m_settings(settings)
{
    setWindowTitle(tr("Settings"));
    setWindowIcon(createScaledIcon(QStringLiteral(":/Settings")));

    m_tabs = new QTabWidget(this);
    auto *total = new QWidget;
    m_tabs->addTab(total, tr("Total"));

    m_pageList = new QListWidget(total);
    m_pageList->setObjectName(QStringLiteral("pageList"));
    m_pageStack = new QStackedWidget(total);
    m_pageStack->setObjectName(QStringLiteral("pageStack"));

    m_saveDifferences = createButton(QStringLiteral(":/Disketa"), 1, 16, tr("Save differences from default to file"));
    m_saveAll = createButton(QStringLiteral(":/DisketaEnter"), 1.5, 24, tr("Save all settings to file"));
    m_saveAllAsDefault = createButton(QStringLiteral(":/Disketa"), 2, 32, tr("Save all as default. No change file"));
    m_cancel = createButton(QStringLiteral(":/Cancel"), 1.5, 24, tr("Cancel"));
    addSaveAction("SettingsSaveDifferences", m_saveDifferences, &SettingsDialog::onSaveDif);
    addSaveAction("SettingsSaveAllToFile", m_saveAll, &SettingsDialog::onSaveAll);
    addSaveAction("SettingsSaveAllAsDefault", m_saveAllAsDefault, &SettingsDialog::onSetDefault);

    QFont listFont = m_pageList->font();
    listFont.setPointSize(listFont.pointSize() + listFontGrowth);
    m_pageList->setFont(listFont);
    // Measured with the enlarged font, since the old one would give a list too narrow for its
    // titles.
    const QFontMetrics metrics(listFont);
    int widest = 0;
    for (int i = 0; i < PageCount; ++i) {
        const QString title = tr(pageTitles[i]);
        SettingsFrame *page = createPage(i, settings, title, m_pageStack);
        m_pages.append(page);
        m_pageList->addItem(title);
        widest = qMax(widest, metrics.horizontalAdvance(title));
    }
    m_pageList->setFixedWidth(widest + listWidthMargin);
    // Stacked in the order of creation, which keeps the stack's index equal to the list's row.
    for (SettingsFrame *page : qAsConst(m_pages))
        m_pageStack->addWidget(page);

    auto *buttons = new QMyHBoxLayout(true);
    buttons->addStretch();
    buttons->addWidget(m_saveDifferences);
    buttons->addWidget(m_saveAll);
    buttons->addWidget(m_saveAllAsDefault);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *right = new QMyVBoxLayout(true);
    right->addWidget(m_pageStack);
    right->addLayout(buttons);
    auto *tabLayout = new QMyHBoxLayout(true);
    tabLayout->addWidget(m_pageList);
    tabLayout->addLayout(right);
    total->setLayout(tabLayout);
    auto *layout = new QMyHBoxLayout;
    layout->addWidget(m_tabs);
    setLayout(layout);

    // The fallback size, taken once the layout is set; restoreGeometry replaces it only if a size
    // was remembered.
    resize(minimumSizeHint());
    restoreGeometry();

    connectAssert(bool(connect(m_pageList, &QListWidget::currentRowChanged, this, &SettingsDialog::currentRowChanged)),
                  3022, "SettingsDialog001");
    connectAssert(bool(connect(m_saveDifferences, &QToolButton::released, this, &SettingsDialog::onSaveDif)), 3023,
                  "SettingsDialog009");
    connectAssert(bool(connect(m_saveAll, &QToolButton::released, this, &SettingsDialog::onSaveAll)), 3024,
                  "SettingsDialog0090");
    connectAssert(bool(connect(m_cancel, &QToolButton::released, this, &SettingsDialog::onReject)), 3025,
                  "SettingsDialog010");
    connectAssert(bool(connect(m_saveAllAsDefault, &QToolButton::released, this, &SettingsDialog::onSetDefault)),
                  3026, "SettingsDialog00101");
    // Selected after the connections are made, so that the first page also comes up through
    // currentRowChanged.
    m_pageList->setCurrentRow(MainPage);
    m_built = true;
}

SettingsDialog::~SettingsDialog()
{
    deleteWidgetActions(this);
}

// The icon side grows with the interface scale and loses its fraction: 16 at a scale of 1.1 gives
// 17.
QToolButton *SettingsDialog::createButton(const QString &icon, double pixmapScale, int iconSide,
                                          const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setIcon(QIcon(createPixmap(icon, pixmapScale, 16, 16)));
    const int side = static_cast<int>(iconSide * interfaceScale());
    button->setIconSize(QSize(side, side));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}

// Gives a button's slot a keyboard route too. The name must be one registered under kacSettings,
// and the button needs its tooltip beforehand, because the text is handed to the action here.
void SettingsDialog::addSaveAction(const char *actionName, QToolButton *button, void (SettingsDialog::*slot)())
{
    QmrAction *action = KeyAction::createAction(QLatin1String(actionName), kacSettings, this);
    connect(action, &QAction::triggered, this, slot);
    // Added to the dialog, so that its key works wherever the focus is.
    addAction(action);
    action->addToolTipWidget(button, button->toolTip());
}

void SettingsDialog::restoreGeometry()
{
    SettingsDialogServices *services = settingsDialogServices();
    const QSize size = services->settingsDialogSize();
    const QPoint position = services->settingsDialogPosition();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A negative side means no remembered size. The size is set before the position, because the
    // visibility test below uses the dialog's resulting size.
    if (size.width() >= 0 && size.height() >= 0)
        resize(boundedSize(size, available));
    // The point (-1, -1) stands for no remembered position, and the window system then places the
    // dialog.
    if (position != QPoint(-1, -1) && isOnSomeScreen(QRect(position, this->size())))
        move(position);
}

void SettingsDialog::loadAllPages()
{
    // A parent that is no host is simply skipped, and the pages load all the same.
    if (SettingsDialogHost *owner = settingsDialogHost(parentWidget()))
        owner->storeCurrentDescription();
    for (int i = 0; i < PageCount; ++i)
        loadPageAt(i, 0);
}

void SettingsDialog::loadPageAt(int index, int source)
{
    // With nine pages the valid numbers are 0 to 8; anything else is reported and loads nothing.
    if (index < 0 || index >= m_pages.size()) {
        assertReport(false, 6058, QStringLiteral("InitSettings"));
        return;
    }
    m_pages.at(index)->loadPage(source);
}

// With asDefault set, each page is stored twice: first as current values, then as defaults. The
// host is refreshed after each round.
void SettingsDialog::storeAllPages(bool asDefault)
{
    // Defaults are current values too: the ordinary pass, with its face pass, comes first.
    if (asDefault)
        storeAllPages(false);
    for (SettingsFrame *page : qAsConst(m_pages))
        page->storePage(asDefault, false);
    // The Main page gets a second call of its own, after the ordinary pass has gone through the
    // whole list. The defaults round has no such call.
    if (!asDefault)
        m_pages.at(MainPage)->storePage(false, true);
    if (SettingsDialogHost *owner = settingsDialogHost(parentWidget()))
        owner->showCurrentDescription();
}

// Stops at the first page that objects, so the pages after it are not asked.
bool SettingsDialog::checkAllPages()
{
    for (SettingsFrame *page : qAsConst(m_pages)) {
        if (!page->checkPage())
            return false;
    }
    return true;
}

SettingsFrame *SettingsDialog::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

int SettingsDialog::currentPage() const
{
    return m_pageStack->currentIndex();
}

void SettingsDialog::currentRowChanged(int row)
{
    // The list reports row -1 when it has no current item; the page shown then stays.
    if (row < 0 || row >= m_pages.size())
        return;
    // Matters when the slot is called directly. Setting the row emits the signal and enters this
    // slot again, but the rows are equal by then, so it goes no deeper.
    if (m_pageList->currentRow() != row)
        m_pageList->setCurrentRow(row);
    m_pageStack->setCurrentIndex(row);
}

// The mode is set even if a page then refuses and the dialog stays open, so saveMode means
// something only after an accepted close.
void SettingsDialog::closeWithMode(int mode, QToolButton *pressed)
{
    m_saveMode = mode;
    if (!checkAllPages())
        return;
    // showEvent brings the button back if the dialog is shown again.
    pressed->hide();
    accept();
}

void SettingsDialog::onSaveDif()
{
    closeWithMode(SaveDifferences, m_saveDifferences);
}

void SettingsDialog::onSaveAll()
{
    closeWithMode(SaveAll, m_saveAll);
}

void SettingsDialog::onSetDefault()
{
    closeWithMode(SaveAllAsDefault, m_saveAllAsDefault);
}

// Leaves without asking the pages, and the save mode keeps its last value.
void SettingsDialog::onReject()
{
    m_cancel->hide();
    reject();
}

// Accepts without checking the pages or choosing a mode; saveMode then returns the last one set,
// SaveAll at first.
void SettingsDialog::onAccept()
{
    accept();
}

void SettingsDialog::saveState()
{
    if (m_built)
        settingsDialogServices()->setSettingsDialogGeometry(size(), pos());
}

bool SettingsDialog::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad's Enter save everything when the key press reaches the dialog,
        // whatever modifiers are held. A focused control that consumes the key keeps it from
        // getting here. Returning true stops the base class from handling it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onSaveAll();
            return true;
        }
    }
    return Dialog::event(event);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    for (QToolButton *button : {m_saveDifferences, m_saveAll, m_saveAllAsDefault, m_cancel})
        button->show();
    Dialog::showEvent(event);
}

// Resizes and moves both record size and position together, so the remembered pair stays
// consistent.
void SettingsDialog::resizeEvent(QResizeEvent *event)
{
    Dialog::resizeEvent(event);
    saveState();
}

void SettingsDialog::moveEvent(QMoveEvent *event)
{
    Dialog::moveEvent(event);
    saveState();
}
