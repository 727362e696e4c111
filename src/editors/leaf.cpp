/*
 * Runs a separate window for editing one theme's text: the constructor builds menus, timing and
 * editor pages, loads the text, and only then connects the text-change signals. An edit, a time
 * change or a switch of page kind ends in updateDescriptionModified, which recomputes m_modified
 * and has updateTitle rebuild the title and icon. Saving goes from saveIfModified, which may ask,
 * to saveText, which emits needSaveData and then reads the edited state back. Closing passes
 * through closeEvent and canClose, which stops a working timing before the save; m_closing,
 * m_askedByOwner and m_withoutSave decide which questions are put.
 */
#include "leaf.h"

#include "descriptionstackedwidget.h"
#include "diagnostics.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "qmr.h"
#include "qmraction.h"
#include "quilldata.h"
#include "settingid.h"
#include "settings.h"
#include "tabletable.h"
#include "tabletableobject.h"
#include "texteditwrapper.h"
#include "textutils.h"
#include "timing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>

namespace {

const int iconSide = 32;
const int typeIconSide = 16;

// BoxPlain has no case of its own: it and unknown codes share the default, so the result is never
// an empty path.
QString typeImageOfBox(int box)
{
    switch (box) {
    case BoxRich:
        return QStringLiteral(":/Rich");
    case BoxTable:
        return QStringLiteral(":/Table");
    case BoxBrowser:
        return QStringLiteral(":/Html");
    default:
        return QStringLiteral(":/Plain");
    }
}

// The command's action for the window; an unregistered name gets an action
// of its own, since the shared inert one is not ours to connect.
QmrAction *windowAction(QWidget *window, const char *name, int context)
{
    QmrAction *action = createAction(window, QLatin1String(name), context);
    if (action == dummyAction())
        action = new QmrAction(QString(), window);
    window->addAction(action);
    return action;
}

} // namespace

// The document is taken from the item once, here. Without an item both stay null, theme() returns
// null from the start, and a save can only end on the clipboard.
Leaf::Leaf(const LeafInitData &data, Settings *settings, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_settings(settings)
    , m_windowNumber(data.windowNumber)
    , m_themeName(data.themeName)
    , m_item(data.item)
    , m_document(data.item ? data.item->owner() : nullptr)
{
    // An accepted close also deletes the window, so a Leaf must be created with new and pointers
    // to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    if (name)
        setObjectName(QLatin1String(name));
    // m_descriptionStack is still null while the menus and the timing are made, so code that runs
    // during either call must not use it.
    createMenus();
    // The HTML page shows a text that cannot take a timing line.
    if (data.descriptionBox != BoxBrowser)
        createTiming(settings);
    setWindowIcon(createScaledIcon(QStringLiteral(":/Leaf")));

    m_descriptionStack = new DescriptionStackedWidget(this, data.owner);
    if (settings) {
        m_descriptionStack->setSettings(settings);
        m_descriptionStack->applyFonts(true);
        m_descriptionStack->setEditorsFont(fontFromString(settings->sValue(sidFontLeafWindowData)));
    }
    setCentralWidget(m_descriptionStack);
    m_descriptionStack->setDescriptionText(m_item, data.descriptionBox);

    // An unfilled rectangle leaves the size to the window system.
    const int width = data.right - data.left + 1;
    // The default corners 0 and -1 give -1 - 0 + 1 = 0 on both axes, so the resize is skipped;
    // corners 100 and 499 give 400.
    const int height = data.bottom - data.top + 1;
    if (width > 0 && height > 0)
        resize(width, height);

    // The change signals are connected after setDescriptionText, so filling the pages does not
    // reach textChanged and does not count as an edit.
    m_descriptionStack->installEditorsEventFilter(this);
    connectAssert(bool(connect(m_descriptionStack->plainTextEditWrapper(), &TextEditWrapper::textChanged, this,
                               &Leaf::textChanged)),
                  11009, "Leaf");
    connectAssert(bool(connect(m_descriptionStack->richTextEditWrapper(), &TextEditWrapper::textChanged, this,
                               &Leaf::textChanged)),
                  11010, "Leaf");
    connectAssert(bool(connect(m_descriptionStack->tableObject()->table(), &BaseTable::textChangedTRUE, this,
                               &Leaf::textChanged)),
                  11011, "Leaf");
    connectAssert(bool(connect(m_descriptionStack, &DescriptionStackedWidget::appendTextToSource, this,
                               &Leaf::appendTextToROSource)),
                  11012, "Leaf");

    updateTitle(QString());
    updateWindowIcon(data.descriptionBox);
    updateFace();
}

Leaf::~Leaf()
{
    // Reset by hand while the whole Leaf still exists. Left to the member destructors, the timing
    // would go after the members declared below it, such as m_themeName and m_iconKey, which the
    // slots connected to its signals use.
    m_timing.reset();
    deleteWidgetActions(this);
}

void Leaf::createMenus()
{
    // The context serves twice: it is passed on when the action is looked up, and it picks the
    // menu, with kacLeaf rows under Actions and the others under Type. QT_TR_NOOP only marks the
    // texts for translation; tr() in the loop looks them up. A null icon leaves the action's icon
    // as it is.
    const struct
    {
        const char *name;
        int context;
        const char *icon;
        const char *text;
        const char *tip;
        void (Leaf::*slot)();
        int code;
    } rows[] = {
        {"LeafSave", kacLeaf, nullptr, QT_TR_NOOP("&Save"), QT_TR_NOOP("Save"), &Leaf::menuSave, 11001},
        {"LeafGotoTheme", kacLeaf, nullptr, QT_TR_NOOP("&Go to Theme"), QT_TR_NOOP("Go to theme"), &Leaf::menuHome,
         11002},
        {"LeafCloseWithoutSave", kacLeaf, nullptr, QT_TR_NOOP("Close &without saving"),
         QT_TR_NOOP("Close without saving"), &Leaf::menuCloseWithoutSave, 11003},
        {"LeafClose", kacLeaf, nullptr, QT_TR_NOOP("&Close"), QT_TR_NOOP("Close"), &Leaf::menuClose, 11004},
        {"SetAsPlainText", kacMainWindow, ":/Plain", QT_TR_NOOP("&Plain text"), QT_TR_NOOP("Set as Plain text"),
         &Leaf::pressPlain, 1004},
        {"ThemeAsRichText", kacMainWindow, ":/Rich", QT_TR_NOOP("&Rich text"), QT_TR_NOOP("Set as Rich text"),
         &Leaf::pressRich, 0},
        {"SetAsHTMLText", kacMainWindow, ":/Html", QT_TR_NOOP("&HTML text (read only)"),
         QT_TR_NOOP("Set as read only HTML text (simple)"), &Leaf::pressHtml, 0},
        {"ThemeAsTable", kacMainWindow, ":/Table", QT_TR_NOOP("&Table"), QT_TR_NOOP("Set as table"),
         &Leaf::pressTable, 0},
    };
    QMenu *actionsMenu = menuBar()->addMenu(tr("&Actions"));
    QMenu *typeMenu = menuBar()->addMenu(tr("&Type"));
    for (const auto &row : rows) {
        QmrAction *action = windowAction(this, row.name, row.context);
        if (row.icon)
            action->setIcon(QLatin1String(row.icon));
        action->setText(tr(row.text));
        action->setStatusTip(tr(row.tip));
        if (qstrcmp(row.name, "LeafGotoTheme") == 0)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
        (row.context == kacLeaf ? actionsMenu : typeMenu)->addAction(action);
        connectAssert(bool(connect(action, &QAction::triggered, this, row.slot)), row.code, row.name);
    }
}

void Leaf::createTiming(Settings *settings)
{
    auto *timingMenu = new QMenu(tr("&Timing"), this);
    m_timing = std::make_unique<Timing>(settings, this, timingMenu, true);
    menuBar()->addMenu(timingMenu);
    connectAssert(bool(connect(m_timing.get(), &Timing::needAppendString, this, &Leaf::appendTimingString)), 11005,
                  "Leaf");
    connectAssert(bool(connect(m_timing.get(), &Timing::isStarted, this, &Leaf::setTimingStarted)), 11006, "Leaf");
    // The lambda drops whatever the signal carries, so no argument can be taken for the modified
    // flag. The call is made for its title refresh, which reads the new time from the time bar.
    connectAssert(bool(connect(m_timing.get(), &Timing::timeChanged, this, [this] { updateDescriptionModified(); })),
                  11007, "Leaf");
    connectAssert(bool(connect(m_timing.get(), &Timing::isPaused, this, &Leaf::setTimingPaused)), 11008, "Leaf");
    TimeBarWidget *timeBar = m_timing->createTimeBar(statusBar());
    statusBar()->addPermanentWidget(timeBar, 0);
    timeBar->setFixedHeight(QFontMetrics(QApplication::font()).height());
    // Hidden until setTimingStarted(true) shows it; a stop hides it again.
    statusBar()->hide();
}

void Leaf::setWindowNumber(int number)
{
    m_windowNumber = number;
    updateTitle(QString());
}

// An empty timeText means "look it up": while a timing is started, the time is read from the time
// bar in the status bar. If it is still empty, the title shows no time and the icon goes back to
// the page kind.
void Leaf::updateTitle(QString timeText)
{
    if (timeText.isEmpty() && m_timingStarted && m_timing) {
        if (auto *timeBar = statusBar()->findChild<TimeBarWidget *>())
            timeText = timeBar->timeText();
    }
    // A window without a number (the tenth and later) starts with its time or name.
    QString title = m_windowNumber > 0 ? QString::number(m_windowNumber) : QString();
    // Window 3 with time 00:05:10, an unsaved change and theme Ideas becomes "3 (00:05:10) *
    // Ideas"; without a time it is "3", two blanks, then "* Ideas".
    if (!timeText.isEmpty()) {
        title += QStringLiteral(" (%1) ").arg(timeText);
        const QString clock = m_timingPaused ? QStringLiteral(":/ClockMiniBlue") : QStringLiteral(":/ClockMiniRed");
        if (m_iconKey != clock) {
            m_iconKey = clock;
            setWindowIcon(createScaledIcon(clock));
        }
    } else {
        title += QLatin1String("  ");
        updateWindowIcon(BoxNone);
    }
    if (m_modified)
        title += QLatin1String("* ");
    title += m_themeName;
    // Without a number the title begins with the separator's blanks, so leading blanks are cut. A
    // theme name that itself starts with blanks loses them too when nothing stands before it.
    int blanks = 0;
    while (blanks < title.size() && title.at(blanks) == QLatin1Char(' '))
        ++blanks;
    setWindowTitle(title.mid(blanks));
}

// BoxNone asks the stack for the page now shown. m_iconKey is shared with the clock icons in
// updateTitle, so going from a clock back to a page kind counts as a change and the icon is made
// again.
void Leaf::updateWindowIcon(int box)
{
    if (box == BoxNone)
        box = m_descriptionStack->currentDescriptionBox();
    const QString type = typeImageOfBox(box);
    // Made again only when it changes: the title is refreshed every second while a timing runs.
    if (m_iconKey == type)
        return;
    // Stored before the image is loaded, so a failed load is not tried again at the next title
    // refresh, only after the key has changed.
    m_iconKey = type;
    QPixmap icon = createPixmap(QStringLiteral(":/Leaf"), 1.0, iconSide, iconSide);
    if (icon.isNull())
        return;
    const QPixmap small = createPixmap(type, 1.0, typeIconSide, typeIconSide);
    const int width = icon.width();
    // On an icon 32 wide the small image starts at 16, 16; being 16 on a side, it fills the lower
    // right quarter.
    if (!small.isNull())
        drawImageAt(&icon, small.toImage(), width / 2, width / 2);
    setWindowIcon(QIcon(icon));
}

// Passing false does not clear the flag, it only adds no reason of its own: the window stays
// modified while m_kindChanged is set or the stack reports a change.
void Leaf::updateDescriptionModified(bool modified)
{
    m_modified = modified || m_kindChanged || m_descriptionStack->isModified();
    updateTitle(QString());
}

void Leaf::textChanged()
{
    updateDescriptionModified(false);
    emit leafTextChanged();
}

// Forgetting is final: once m_item is null it is not looked up again, even if the theme returns to
// the tree. A non-null result also means that m_document is alive, because it becomes null by
// itself when the document is deleted.
QuillItem *Leaf::theme()
{
    // Looked for by its address only: a theme that has gone is never read.
    if (m_item && (!m_document || !m_document->findItem(m_item)))
        m_item = nullptr;
    return m_item;
}

QuillData *Leaf::document() const
{
    return m_document;
}

// Callers must tell null from empty: saveText and pressType test isNull, so an emptied text is
// still saved or moved, while null makes them leave the text alone.
QString Leaf::text() const
{
    QString out;
    if (!m_descriptionStack->getEditorText(out) && !m_descriptionStack->getBrowserText(out))
        return QString();
    // An emptied text is a text to save.
    return out.isNull() ? QString(QLatin1String("")) : out;
}

void Leaf::saveText()
{
    const QString data = text();
    if (data.isNull())
        return;
    if (!theme()) {
        rescueTextToClipboard(data);
        return;
    }
    // The receiver must be connected directly. With a queued connection the edited flag would
    // still be set below, and the text would go to the clipboard as though the save had failed.
    emit needSaveData(this, data);
    // The owner has stored the text and cleared the edited flag by now.
    updateDescriptionModified(false);
    if (m_modified)
        rescueTextToClipboard(data);
}

// False comes only from Cancel. Yes, No, an unchanged text and a save without a question all
// return true, so true does not mean that the text was stored.
bool Leaf::saveIfModified(bool force)
{
    if (!m_modified)
        return true;
    if (force || (m_settings && m_settings->iValue(sidLeafAlwaysSave) != 0)) {
        saveText();
        return true;
    }
    // With Cancel there are three buttons and closing the box gives index 2; without it there are
    // two and closing gives index 1, which is No.
    const bool withCancel = !m_closing && !m_askedByOwner;
    QStringList buttons{tr("&Yes"), tr("&No")};
    if (withCancel)
        buttons << tr("&Cancel");
    const int yes = 0;
    const int cancel = 2;
    // Closing the box is Cancel when there is one, else No.
    const int answer = messagePresenter()->askChoice(tr("Warning"), tr("Save theme \"%1\"?").arg(m_themeName),
                                                     QString(), buttons, yes, buttons.size() - 1, this);
    if (withCancel && answer == cancel)
        return false;
    if (answer == yes)
        saveText();
    return true;
}

// With force no question about saving is put and the result does not depend on it. Without force,
// either a refused timing question or Cancel returns false before closed is emitted.
bool Leaf::canClose(bool force)
{
    if (m_timing && m_timing->isWorking()) {
        if (!m_closing
            && !askQuestion(tr("Timing is currently worked in leaf. It will be stopped. Continue close leaf?"), this))
            return false;
        // The pause and stop lines reach the text before it is saved.
        m_timing->timingToggled(false);
    }
    if (!m_withoutSave) {
        if (!saveIfModified(force) && !force)
            return false;
    } else if (force) {
        // A forced close saves even when an earlier call set m_withoutSave.
        saveIfModified(true);
    }
    emit closed(this);
    return true;
}

void Leaf::closeLeaf(bool withoutSave)
{
    // With m_closing set, canClose(false) skips the timing question and offers no Cancel, so this
    // close cannot be called off by the user. The flag is not reset.
    m_closing = true;
    m_withoutSave = m_withoutSave || withoutSave;
    close();
}

bool Leaf::askToSave()
{
    // Takes Cancel away as m_closing does, but is reset afterwards because the window stays open
    // and a later close by the user must offer it again.
    m_askedByOwner = true;
    const bool result = saveIfModified(false);
    m_askedByOwner = false;
    return result;
}

void Leaf::saveAndClose()
{
    // The forced pass comes first, so the timing is stopped and the text saved before close() runs
    // the ordinary closeEvent path.
    m_closing = true;
    canClose(true);
    close();
}

void Leaf::menuSave()
{
    saveIfModified(true);
}

void Leaf::menuHome()
{
    if (theme())
        emit goHome(this);
    else
        cannotDoIt(this);
}

void Leaf::menuCloseWithoutSave()
{
    m_withoutSave = true;
    // A close the user called off does not leave later closes without saving.
    if (!close())
        m_withoutSave = false;
}

void Leaf::menuClose()
{
    close();
}

void Leaf::setFont(const QFont &font)
{
    m_descriptionStack->setEditorsFont(font);
}

void Leaf::applyFonts()
{
    m_descriptionStack->applyFonts(true);
}

void Leaf::installEventFilters(QObject *filter)
{
    m_descriptionStack->installEditorsEventFilter(filter);
    installEventFilter(filter);
}

void Leaf::updateFace()
{
    if (m_timing)
        m_timing->updateFace();
    m_descriptionStack->updateFace();
}

void Leaf::appendTimingString(const QString &line)
{
    if (!line.isEmpty())
        m_descriptionStack->forcedAppendPlainText(line);
}

void Leaf::appendTextToROSource(const QString &line)
{
    QuillItem *item = theme();
    if (!item)
        return;
    // m_document needs no check of its own: theme() returned an item, which it does only after
    // finding it in a live document.
    m_document->appendTextToSource(item, line);
    // The page keeps the line too: a later save of the window's text would
    // otherwise write the theme back without it.
    QString source;
    if (m_descriptionStack->getBrowserText(source))
        m_descriptionStack->showHtmlText(m_document->textWithLine(source, TextHtml, line));
}

void Leaf::setTimingStarted(bool started)
{
    m_timingStarted = started;
    // A start after a pause clears the pause, so the title refresh changes the clock icon from
    // ClockMiniBlue to ClockMiniRed.
    if (started)
        m_timingPaused = false;
    statusBar()->setVisible(started);
    updateTitle(QString());
}

void Leaf::setTimingPaused()
{
    m_timingPaused = true;
    updateTitle(QString());
}

// Takes the text from the page shown and sets it on the page for box. When no page gives a text,
// nothing is moved, but the window still counts as changed.
void Leaf::pressType(int box)
{
    const QString current = text();
    if (!current.isNull()) {
        // The text moves along to the new page: nothing for the stack to rescue.
        m_descriptionStack->clearModified();
        m_descriptionStack->setText(current, box, false);
    }
    updateWindowIcon(box);
    // Needed because clearModified has just wiped the stack's own flag: without it the next
    // updateDescriptionModified(false) could report the window as unchanged and the new kind would
    // not be saved.
    m_kindChanged = true;
    updateDescriptionModified(true);
}

void Leaf::pressPlain()
{
    pressType(BoxPlain);
}

void Leaf::pressRich()
{
    pressType(BoxRich);
}

void Leaf::pressHtml()
{
    pressType(BoxBrowser);
}

void Leaf::pressTable()
{
    pressType(BoxTable);
}

// m_modified is not touched here; it follows at the next updateDescriptionModified, which saveText
// calls right after needSaveData returns.
void Leaf::clearEditedFlag()
{
    m_descriptionStack->clearModified();
    m_kindChanged = false;
}

bool Leaf::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        close();
    // The base call after close() still has a living object, since Qt deletes a window with
    // WA_DeleteOnClose later, from the event loop.
    return QMainWindow::event(event);
}

bool Leaf::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}

// Ignoring the event keeps the window open and makes close() return false, which
// menuCloseWithoutSave relies on to take its flag back.
void Leaf::closeEvent(QCloseEvent *event)
{
    if (canClose(false))
        event->accept();
    else
        event->ignore();
}

void Leaf::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_descriptionStack->focusCurrentEditor();
}
