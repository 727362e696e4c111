/*
 * Carries out small commands of the main window, reaching the window, its settings, tree view,
 * editors and leaf windows through MiscCommandsHost. These are asked for anew in each command, and
 * most of them are checked for null, so a command whose target is absent does nothing. The symbols
 * and settings dialogs are made on first use and kept in QPointers, which turn null when a dialog
 * is destroyed. Accepted settings are stored first and then applied, as applySettings() and
 * applyFonts() read them back from the host's settings.
 */
#include "misccommands.h"

#include "applicationservices.h"
#include "correctedtextedit.h"
#include "descriptionstackedwidget.h"
#include "leafwindows.h"
#include "linklistview.h"
#include "myregistry.h"
#include "quilldata.h"
#include "settingid.h"
#include "settings.h"
#include "settingsdialog.h"
#include "symbolsdialog.h"
#include "textdialog.h"
#include "textutils.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

MiscCommandsHost::~MiscCommandsHost() = default;

namespace {

// The tree's information waits until the command's key is released.
const int informationDelay = 500;
// The side of the short description's square, before the interface scale.
const int readmeSide = 200;

} // namespace

// The host is held by reference, so it has to outlive this object.
MiscCommands::MiscCommands(MiscCommandsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

// The dialogs are children of the window and go with it.
MiscCommands::~MiscCommands() = default;

// Null before the first initSettingsDialog() and again once the dialog has gone.
SettingsDialog *MiscCommands::settingsDialog() const
{
    return m_settingsDialog;
}

SymbolsDialog *MiscCommands::symbolsDialog() const
{
    return m_symbolsDialog;
}

void MiscCommands::gotoHome()
{
    QWidget *window = m_host.commandsWindow();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    if (!focus)
        return;
    // CorrectedTextEdit is asked for first, so that such an editor gets the simulated key and is
    // not taken by one of the general branches after it.
    if (auto *edit = qobject_cast<CorrectedTextEdit *>(focus)) {
        edit->simulateKey(Qt::NoModifier, Qt::Key_Home);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        plain->moveCursor(QTextCursor::StartOfLine);
    } else if (auto *rich = qobject_cast<QTextEdit *>(focus)) {
        rich->moveCursor(QTextCursor::StartOfLine);
    } else {
        // postEvent() takes ownership of the events and delivers them later in the order posted,
        // so they must come from new and the press must precede the release.
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier));
    }
}

void MiscCommands::menuSymbols()
{
    // The codec is read only when the dialog is made; a changed setting has no effect on a dialog
    // that still exists.
    if (!m_symbolsDialog) {
        const Settings *settings = m_host.commandsSettings();
        const QString codec = settings ? settings->sValue(sidmnDataLocale) : QString();
        m_symbolsDialog = new SymbolsDialog(codec, false, m_host.commandsWindow());
    }
    if (m_symbolsDialog->isHidden()) {
        m_symbolsDialog->show();
    } else {
        m_symbolsDialog->raise();
        m_symbolsDialog->activateWindow();
    }
}

QString MiscCommands::readmeText()
{
    // Translated on the first use; the language does not change while the program runs.
    static const QString text = tr(
        "\tWrite to me on EMail at any inconveniences with program. It can be the mistakes especially that brings "
        "to loss of the text, crash of the program. It can be complexity of work with the program, unevident "
        "behaviour of the program. It can be absence of the important functions.\n\tBriefly on the basic functions "
        "of the program:\n\t- a full minimal set of operations with a tree;\n\t- an opportunity to refer to one "
        "element from another - the mechanism of labels and references;\n\t- search and replacement of the "
        "text;\n\t- reminder;\n\t- plugins;\n\t- undo/redo in the tree.");
    return text;
}

void MiscCommands::menuReadme()
{
    QWidget *window = m_host.commandsWindow();
    TextDialog dialog(tr("Briefly"), readmeText(), true, window);
    const ApplicationServices *services = applicationServices();
    // With a face rate of 1.5 the side is 300 pixels; without services the rate is 1.0 and the
    // side stays 200.
    const int side = int(readmeSide * (services ? services->faceRate() : 1.0));
    dialog.resize(side, side);
    if (window)
        dialog.installEventFilter(window);
    m_host.runDialog(dialog);
}

void MiscCommands::menuTest()
{
    if (DescriptionStackedWidget *stack = m_host.commandsStack())
        stack->showEmptyRichText();
}

SettingsDialog *MiscCommands::initSettingsDialog()
{
    if (!m_settingsDialog)
        m_settingsDialog = new SettingsDialog(m_host.commandsSettings(), m_host.commandsWindow(), true);
    // Runs on each call, not only for a new dialog: the dialog outlives its run, and edits from a
    // cancelled one would otherwise show up again.
    m_settingsDialog->loadAllPages();
    return m_settingsDialog;
}

bool MiscCommands::execSettingsDialog(int page)
{
    SettingsDialog *dialog = initSettingsDialog();
    // A number outside the pages, such as the -1 from menuSettings(), leaves the dialog on the
    // page it showed last.
    if (page >= 0 && page < SettingsDialog::PageCount)
        dialog->currentRowChanged(page);
    const int result = m_host.runDialog(*dialog);
    bool accepted = false;
    // A face change may have taken the dialog while it ran.
    if (result == QDialog::Accepted && m_settingsDialog) {
        const int mode = m_settingsDialog->saveMode();
        m_settingsDialog->storeAllPages(mode == SettingsDialog::SaveAllAsDefault);
        // Saving as default leaves the view's settings theme alone. The other modes update it,
        // with true passed only for SaveDifferences.
        if (mode != SettingsDialog::SaveAllAsDefault) {
            if (LinkListView *view = m_host.commandsView())
                view->updateSettingsTheme(mode == SettingsDialog::SaveDifferences);
        }
        // Has to follow storeAllPages(), or the old fonts and tab width would be applied again.
        applySettings();
        accepted = true;
    }
    // A QPointer turns null only when its object is really destroyed. Clearing it here makes the
    // next initSettingsDialog() build a new dialog at once.
    if (m_settingsDialog && m_settingsDialog->isDeletePending() && m_settingsDialog->deleteIfPossible())
        m_settingsDialog = nullptr;
    return accepted;
}

void MiscCommands::menuSettings()
{
    execSettingsDialog(-1);
}

void MiscCommands::applyFonts()
{
    const Settings *settings = m_host.commandsSettings();
    if (!settings)
        return;
    if (LinkListView *view = m_host.commandsView()) {
        view->applyFont(fontFromString(settings->sValue(sidFontTreeWidgetData)));
        view->updateIconSize();
    }
    if (DescriptionStackedWidget *stack = m_host.commandsStack())
        stack->setEditorsFont(fontFromString(settings->sValue(sidFontMainEditWidgetData)));
    if (LeafWindows *leaves = m_host.commandsLeafWindows())
        leaves->applyFont(fontFromString(settings->sValue(sidFontLeafWindowData)));
}

void MiscCommands::applySettings()
{
    applyFonts();
    const Settings *settings = m_host.commandsSettings();
    DescriptionStackedWidget *stack = m_host.commandsStack();
    if (settings && stack)
        stack->setTabStopWidth(settings->iValue(sidDescriptionTab));
}

void MiscCommands::menuDelete()
{
    if (LinkListView *view = m_host.commandsView())
        view->menuDelete();
}

void MiscCommands::menuDeleteNoTrash()
{
    if (LinkListView *view = m_host.commandsView())
        view->menuDeleteNoTrash();
}

void MiscCommands::menuClearTrash()
{
    if (LinkListView *view = m_host.commandsView())
        view->menuClearTrash();
}

void MiscCommands::menuInformation()
{
    // The view may be destroyed during the delay, so the call holds a QPointer and checks it again
    // when it runs.
    QPointer<LinkListView> view = m_host.commandsView();
    if (!view)
        return;
    m_host.runLater(informationDelay, [view] {
        if (view)
            view->menuInformation();
    });
}

void MiscCommands::renameTableHeader(const QString &oldName, const QString &newName)
{
    LinkListView *view = m_host.commandsView();
    QuillData *document = view ? view->quillData() : nullptr;
    if (document)
        view->exchangeTableHeader(oldName, newName, document->root(), QuillData::WalkPlain);
}

void MiscCommands::updatePortableAction(QAction *action)
{
    if (!action)
        return;
    // In any mode other than System and Local the action is both disabled and unchecked.
    const StorageMode mode = settingsStorageMode();
    action->setEnabled(mode == StorageMode::System || mode == StorageMode::Local);
    action->setChecked(mode == StorageMode::Local);
}

void MiscCommands::setWindowUpdatesEnabled(QWidget *widget, bool enabled)
{
    // The state of the given widget alone decides whether there is anything to do; its parents are
    // not asked.
    if (!widget || widget->updatesEnabled() == enabled)
        return;
    QWidget *top = widget;
    // Climbs to the end of the parent chain, stepping over parents that are not widgets, so top
    // ends as the outermost widget. For a dialog with a parent window that is the parent's side,
    // not the dialog.
    for (QObject *up = widget->parent(); up; up = up->parent()) {
        if (auto *upWidget = qobject_cast<QWidget *>(up))
            top = upWidget;
    }
    setUpdatesEnabledRecursive(top, enabled);
}
