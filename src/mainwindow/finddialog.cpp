/*
 * Lets the user enter search and replace texts with their options, and passes each command on as a
 * signal; no searching is done here. Buttons and shortcut actions meet in runCommand, which reads
 * the widgets into the Paras object, checks it, writes a log line when the texts are new and emits
 * findAction or replaceAction. The Paras and the two histories may belong to the caller, who then
 * shares them with the dialog through plain pointers. An event filter on the fields and options
 * keeps the histories up to date and handles Escape, Ctrl+Tab and the history keys.
 */
#include "finddialog.h"

#include "diagnostics.h"
#include "iconfaces.h"
#include "keyaction.h"
#include "logdialog.h"
#include "multipleselection.h"
#include "correctedtextedit.h"
#include "qmraction.h"
#include "qmyboxlayout.h"
#include "shortcuts.h"
#include "textutils.h"
#include "userevent.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextCursor>

namespace {

// The boxes inside the group boxes and the history buttons stand close together.
const int tightSpacing = 1;
// Bold on the 0 to 99 weight scale of Qt 5.
const int boldWeight = 75;
const QChar tab = QLatin1Char('\t');

QString textOf(const CorrectedTextEdit *field)
{
    return field->toPlainText();
}

// textCursor() returns a copy, so the selection shows only once the changed cursor is set back
// into the field.
void selectAllOf(CorrectedTextEdit *field)
{
    QTextCursor cursor = field->textCursor();
    cursor.select(QTextCursor::Document);
    field->setTextCursor(cursor);
}

// Drops the selection but keeps the cursor position and the text.
void clearSelectionOf(CorrectedTextEdit *field)
{
    QTextCursor cursor = field->textCursor();
    cursor.clearSelection();
    field->setTextCursor(cursor);
}

// Looks the command up at every call, so a changed key assignment works at once. An unknown
// command name matches no key.
bool matchesKeyOf(const QString &commandName, const QKeySequence &pressed)
{
    const KeyAction *command = findKeyAction(commandName, kacSearch);
    return command && command->currentKeys.contains(pressed);
}

} // namespace

// One state for all dialogs of the program, created at the first call. A new dialog places its log
// window by it, and saveLogState writes it back.
FindLogState &findLogState()
{
    static FindLogState state;
    return state;
}

// Takes no inName, inText or range; these keep their defaults until readParas or the caller sets
// them.
FindDialog::Paras::Paras(bool backwards, bool caseSensitive, bool writeToLog, int command, const QString &findText,
                         const QString &replaceText)
    : caseSensitive(caseSensitive)
    , backwards(backwards)
    , writeToLog(writeToLog)
    , command(command)
    , findText(findText)
    , replaceText(replaceText)
{
}

// The command counts too: the same texts and options with another command are not equal.
bool FindDialog::Paras::operator==(const Paras &other) const
{
    return inName == other.inName && inText == other.inText && range == other.range
           && caseSensitive == other.caseSensitive && backwards == other.backwards && writeToLog == other.writeToLog
           && command == other.command && findText == other.findText && replaceText == other.replaceText;
}

// Returns 0 when a search can start, 1 for an empty search text and 2 when neither names nor texts
// are to be searched. The empty text is tested first, so 1 is the answer when both are wrong.
// runCommand chooses its warning by this number.
int FindDialog::checkParas(const Paras &paras)
{
    if (paras.findText.isEmpty())
        return 1;
    if (!paras.inName && !paras.inText)
        return 2;
    return 0;
}

FindDialog::FindDialog(Settings *settings, bool replaceMode, QWidget *mainWindow, const char *objectName,
                       Qt::WindowFlags flags)
    : Dialog(mainWindow, objectName, false, flags)
    , m_mainWindow(mainWindow)
    , m_settings(settings)
{
    // Comes first: the action table, setReplaceMode and the filters below all use the widgets made
    // here.
    buildWidgets();
    const FindLogState &state = findLogState();
    // The log gets no parent widget; the unique_ptr owns it, and it starts with the size and
    // position last saved.
    m_log = std::make_unique<LogDialog>(tr("Find/Replace Log"), settings, QString(), state.size.width(),
                                        state.size.height(), QString());
    m_log->move(state.position);
    m_log->setWindowIcon(createIcon(QStringLiteral(":/FindLog")));
    connectAssert(bool(connect(m_log.get(), &LogDialog::cleared, this, &FindDialog::logCleared)), 0,
                  "FindDialog cleared");
    // Passed straight on, so the listeners of needGoToLine hear the log window and runCommand
    // through the same signal.
    connectAssert(bool(connect(m_log.get(), &LogDialog::needGoToLine, this, &FindDialog::needGoToLine)), 0,
                  "FindDialog needGoToLine");
    connectAssert(bool(connect(m_log.get(), &LogDialog::needNote, this, &FindDialog::needNote)), 0,
                  "FindDialog needNote");
    connectAssert(bool(connect(m_log.get(), &LogDialog::needSaveState, this, &FindDialog::saveLogState)), 0,
                  "FindDialog needSaveState");
    buildActions();
    setReplaceMode(settings, replaceMode);

    // The options get the filter as well as the fields, so that Escape and Ctrl+Tab also work
    // while a check box or radio button has the focus.
    m_findText->installEventFilter(this);
    m_replaceText->installEventFilter(this);
    for (QAbstractButton *option : m_in->findChildren<QAbstractButton *>())
        option->installEventFilter(this);
    for (QCheckBox *option : {m_caseSensitive, m_backwards, m_writeToLog})
        option->installEventFilter(this);
    m_findText->setFocus();
}

FindDialog::~FindDialog()
{
    deleteWidgetActions(this);
}

// Every widget gets the dialog, or a box inside it, as its parent, so Qt deletes them with the
// dialog. The layouts are put together after the widgets, and the connections come last because
// their table copies the button pointers.
void FindDialog::buildWidgets()
{
    const auto makeButton = [this](const QString &text, const char *name, const QString &toolTip = QString()) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        button->setAutoDefault(false);
        button->setToolTip(toolTip);
        return button;
    };
    const auto makeCheckBox = [](const QString &text, const char *name, const QString &toolTip, QWidget *parent) {
        auto *box = new QCheckBox(text, parent);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(toolTip);
        return box;
    };
    const auto makeField = [this](const char *name, const QString &toolTip) {
        // A multi-line plain editor without find commands of its own.
        auto *field = new CorrectedTextEdit(this, name, true);
        field->setToolTip(toolTip);
        field->setFocusPolicy(Qt::StrongFocus);
        return field;
    };
    const auto makeLabel = [this](const QString &text, const char *name, const QString &toolTip) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setToolTip(toolTip);
        QFont font = label->font();
        font.setWeight(boldWeight);
        label->setFont(font);
        return label;
    };

    auto *options = new QGroupBox(tr("Options"), this);
    options->setObjectName(QStringLiteral("options"));
    options->setToolTip(tr("Options"));
    m_caseSensitive = makeCheckBox(tr("&Case Sensitive"), "caseSensitiveOpt", tr("Case sensitive"), options);
    m_backwards = makeCheckBox(tr("&Backwards"), "backwardsOpt", tr("Backwards"), options);
    m_writeToLog = makeCheckBox(tr("&Write to Log"), "writeToLogOpt", tr("Write to the log (slowly)"), options);
    m_writeToLog->setChecked(true);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(tightSpacing);
    for (QCheckBox *box : {m_caseSensitive, m_backwards, m_writeToLog})
        optionsLayout->addWidget(box);

    m_in = new MultipleSelectionWidget(this, "in");
    // Names and texts are both searched at first, so checkParas cannot return 2 until the user
    // clears both.
    m_in->setState(MultipleSelection(true, true, MultipleSelection::AllThemes));
    // The check box is found by its object name inside the widget; when there is none, only the
    // tool tip is left out.
    if (QCheckBox *inText = m_in->findChild<QCheckBox *>(QStringLiteral("inText")))
        inText->setToolTip(tr("In texts"));

    m_findLabel = makeLabel(tr("Find:"), "findLabel", tr("Find"));
    m_findText = makeField("findText", tr("Text for search"));
    m_leftFind = makeButton(QStringLiteral("<"), "leftFindButton", tr("The next input of the search text"));
    m_rightFind = makeButton(QStringLiteral(">"), "rightFindButton", tr("The previous input of the search text"));
    m_replaceLabel = makeLabel(tr("Replace with:"), "replaceLabel", tr("Replace"));
    m_replaceText = makeField("replaceText", tr("Text for replacement"));
    m_leftReplace = makeButton(QStringLiteral("<"), "leftReplaceButton", tr("The next input of the replace text"));
    m_rightReplace =
        makeButton(QStringLiteral(">"), "rightReplaceButton", tr("The previous input of the replace text"));

    m_findNext = makeButton(tr("Find next"), "findNextButton");
    m_nextTheme = makeButton(tr("Next Theme"), "nextThemeButton");
    m_replace = makeButton(tr("Replace"), "replaceButton");
    m_replaceAll = makeButton(tr("Replace All"), "replaceAllButton");
    m_findAll = makeButton(tr("Find All"), "findAllButton");
    m_multiFindAll = makeButton(tr("MULTIfind All"), "multiFindAllButton");
    m_gotoMain = makeButton(tr("Go to main"), "gotoMain");
    m_stop = makeButton(tr("Stop"), "stopButton");
    m_logButton = makeButton(tr("Log ..."), "closeButton");
    m_close = makeButton(tr("Close"), "closeButton", tr("Close window"));

    // Builds one input row: the two history buttons on the left, and the label above its field on
    // the right.
    const auto fieldRow = [](QLabel *label, CorrectedTextEdit *field, QPushButton *left, QPushButton *right) {
        auto *history = new QVBoxLayout;
        history->setSpacing(tightSpacing);
        // Pushes the buttons down, beside the field and not beside its label.
        history->addStretch();
        history->addWidget(left);
        history->addWidget(right);
        auto *labelled = new QMyVBoxLayout(true);
        labelled->addWidget(label);
        labelled->addWidget(field);
        auto *row = new QMyHBoxLayout(true);
        row->addLayout(history);
        row->addLayout(labelled);
        return row;
    };
    const auto buttonRow = [](std::initializer_list<QPushButton *> buttons) {
        auto *row = new QMyHBoxLayout(true);
        for (QPushButton *button : buttons)
            row->addWidget(button);
        return row;
    };
    auto *left = new QMyVBoxLayout(true);
    left->addLayout(fieldRow(m_findLabel, m_findText, m_leftFind, m_rightFind));
    left->addLayout(fieldRow(m_replaceLabel, m_replaceText, m_leftReplace, m_rightReplace));
    left->addLayout(buttonRow({m_findNext, m_nextTheme, m_findAll}));
    left->addLayout(buttonRow({m_gotoMain, m_multiFindAll}));
    left->addLayout(buttonRow({m_replace, m_replaceAll}));
    auto *right = new QMyVBoxLayout(true);
    right->addWidget(options);
    right->addWidget(m_in);
    right->addStretch();
    auto *top = new QMyHBoxLayout(true);
    top->addLayout(left);
    top->addLayout(right);
    auto *bottom = new QMyHBoxLayout(true);
    bottom->addStretch();
    for (QPushButton *button : {m_stop, m_logButton, m_close})
        bottom->addWidget(button);
    auto *outer = new QMyVBoxLayout;
    outer->addLayout(top);
    outer->addLayout(bottom);
    setLayout(outer);

    // The slots share one signature, so a single loop connects them. The button pointers are
    // copied here, so each button must exist by now.
    const struct
    {
        QPushButton *button;
        void (FindDialog::*slot)();
    } clicks[] = {
        {m_findNext, &FindDialog::findNextClicked},       {m_nextTheme, &FindDialog::nextThemeClicked},
        {m_replace, &FindDialog::replaceClicked},         {m_replaceAll, &FindDialog::replaceAllClicked},
        {m_findAll, &FindDialog::findAllClicked},         {m_multiFindAll, &FindDialog::multiFindAllClicked},
        {m_leftFind, &FindDialog::leftFindPressed},       {m_rightFind, &FindDialog::rightFindPressed},
        {m_leftReplace, &FindDialog::leftReplacePressed}, {m_rightReplace, &FindDialog::rightReplacePressed},
        {m_gotoMain, &FindDialog::gotoMainPressed},       {m_stop, &FindDialog::stop},
        {m_logButton, &FindDialog::showLog},
    };
    for (const auto &click : clicks)
        connectAssert(bool(connect(click.button, &QPushButton::clicked, this, click.slot)), 0, "FindDialog button");
    // Stands outside the table because close() returns bool and does not fit the table's slot
    // type.
    connectAssert(bool(connect(m_close, &QPushButton::clicked, this, &FindDialog::close)), 0, "FindDialog close");

    setWindowTitle(tr("Find & Replace"));
    setWindowIcon(createIcon(QStringLiteral(":/Find")));
    resize(minimumSizeHint());
}

// Gives each command a shortcut action beside its button. The button also shows the action's tool
// tip, which QT_TR_NOOP only marks for translation; tr() translates it in the loop.
void FindDialog::buildActions()
{
    const struct
    {
        const char *name;
        int context;
        void (FindDialog::*slot)();
        QPushButton *button;
        const char *toolTip;
    } commands[] = {
        {"FindNext", kacGlobal, &FindDialog::findNextPressed, m_findNext, QT_TR_NOOP("Find next")},
        {"FindFromNextTheme", kacMainWindow, &FindDialog::nextThemePressed, m_nextTheme,
         QT_TR_NOOP("Find in the next theme")},
        {"ReplaceCurrent", kacGlobal, &FindDialog::replacePressed, m_replace,
         QT_TR_NOOP("Replace (Only for rich and plain text)")},
        {"ReplaceAll", kacMainWindow, &FindDialog::replaceAllPressed, m_replaceAll,
         QT_TR_NOOP("Replace all (Only for plain text)")},
        {"FindAll", kacMainWindow, &FindDialog::findAllPressed, m_findAll,
         QT_TR_NOOP("Find all and store the result to the log")},
        {"Multifind", kacMainWindow, &FindDialog::multiFindAllPressed, m_multiFindAll,
         QT_TR_NOOP("Find all substrings of the search text and store the result of search to the log")},
        {"LogOfSearch", kacMainWindow, &FindDialog::menuShowLog, m_logButton, QT_TR_NOOP("Show the log")},
        {"FindReplaceGotoParent", kacSearch, &FindDialog::gotoMainPressed, m_gotoMain,
         QT_TR_NOOP("Go to main window")},
        {"BreakFindReplace", kacMainWindow, &FindDialog::stop, m_stop, QT_TR_NOOP("Stop the action")},
    };
    for (const auto &command : commands) {
        QmrAction *action = createAction(this, QLatin1String(command.name), command.context);
        // The common commands act program-wide elsewhere; here they act in the
        // dialog only, or their key would clash with the main window's own
        // command of that name while both are open, and neither would act.
        if (action->shortcutContext() == Qt::ApplicationShortcut)
            action->setShortcutContext(Qt::WindowShortcut);
        connectAssert(bool(connect(action, &QAction::triggered, this, command.slot)), 0, command.name);
        action->addToolTipWidget(command.button, tr(command.toolTip));
        // A shortcut works only when its action belongs to a widget; with the window context it
        // reacts while this dialog is the active window.
        addAction(action);
    }
}

// The object is not copied: it must outlive its use here, and later commands write into it. Null
// goes back to the dialog's own object. The widgets are not changed to match the new values.
void FindDialog::setParas(Paras *paras)
{
    m_paras = paras ? paras : &m_ownParas;
}

// The lists are shared, not copied, and null selects the dialog's own list for that field. The
// indices go back to 0 because an old position means nothing in another list. The fields keep
// their text.
void FindDialog::setHistories(StringList *findHistory, StringList *replaceHistory)
{
    m_findHistory = findHistory ? findHistory : &m_ownFindHistory;
    m_replaceHistory = replaceHistory ? replaceHistory : &m_ownReplaceHistory;
    m_findIndex = 0;
    m_replaceIndex = 0;
}

// Switches the replace widgets on or off; their enabled state is the only record of the mode,
// which isReplaceMode reads back. Switching on brings back the current history entry, or leaves
// the field alone when the history is empty. Switching off empties the field.
void FindDialog::setReplaceMode(Settings *settings, bool replace)
{
    m_settings = settings;
    for (QWidget *widget : {static_cast<QWidget *>(m_replace), static_cast<QWidget *>(m_replaceAll),
                            static_cast<QWidget *>(m_replaceText), static_cast<QWidget *>(m_replaceLabel),
                            static_cast<QWidget *>(m_leftReplace), static_cast<QWidget *>(m_rightReplace)})
        widget->setEnabled(replace);
    if (replace)
        takeHistoryEntry(m_replaceText, *m_replaceHistory, m_replaceIndex);
    else
        m_replaceText->setPlainText(QString());
}

bool FindDialog::isReplaceMode() const
{
    // Qt also reports a button as disabled while the whole dialog is disabled, so the mode then
    // reads as search only.
    return m_replace->isEnabled();
}

// Copies every search setting from the widgets into the current Paras except the command, which
// runCommand sets. It also selects the search text and moves the focus there, so the next typing
// replaces the text.
void FindDialog::readParas()
{
    m_paras->caseSensitive = m_caseSensitive->isChecked();
    m_paras->backwards = m_backwards->isChecked();
    m_paras->writeToLog = m_writeToLog->isChecked();
    const MultipleSelection selection = m_in->state();
    m_paras->inName = selection.inName;
    m_paras->inText = selection.inText;
    m_paras->range = selection.range;
    m_paras->findText = textOf(m_findText);
    m_paras->replaceText = textOf(m_replaceText);
    selectAllOf(m_findText);
    m_findText->setFocus();
}

// The common path of all search commands. The Paras must be complete before the signals go out,
// since findAction and replaceAction carry no arguments.
void FindDialog::runCommand(int command, QAbstractButton *button)
{
    const bool replacing = command == ReplaceNext || command == ReplaceAll;
    // setReplaceMode disables the buttons but not the actions, so a replace shortcut can still
    // arrive here in search mode.
    if (replacing && !isReplaceMode())
        return;
    // Copied before readParas overwrites them; the comparison below needs the texts of the
    // previous run.
    const QString oldFind = m_paras->findText;
    const QString oldReplace = m_paras->replaceText;
    readParas();
    const int check = checkParas(*m_paras);
    if (check != 0) {
        showWarning(check == 1 ? tr("Nothing to find") : tr("Nowhere to find"), this);
    } else {
        m_paras->command = command;
        const QString replaceText = isReplaceMode() ? m_paras->replaceText : QString();
        // Repeated steps with the same texts add no further line to the log. MULTIfind ignores the
        // replace text, so a change there does not count for it.
        bool changed = m_paras->findText != oldFind;
        if (command != MultiFindAll)
            changed = changed || m_paras->replaceText != oldReplace;
        if (changed) {
            // Searching "cat" with the replacement "dog" gives "Find:", "cat", "Replace:" and
            // "dog", separated by tabs. Outside replace mode, or with an empty replacement, the
            // line ends after "cat".
            QString line = QStringLiteral("Find:") + tab + m_paras->findText;
            if (command != MultiFindAll && !replaceText.isEmpty())
                line += tab + QStringLiteral("Replace:") + tab + replaceText;
            addLogLine(line);
        }
        if (replacing)
            emit replaceAction();
        else
            emit findAction();
        // Only the commands that go one step at a time send this, and only after the action
        // signal, so directly connected receivers have finished the step by then.
        if (command == FindNext || command == FindFromNextTheme || command == ReplaceNext)
            emit needGoToLine(-1, true);
    }
    // Releases a button that is still drawn as pressed. This also runs after a failed check.
    if (button && button->isDown())
        button->setDown(false);
}

// Each search command has a Clicked slot for its button and a Pressed slot for its shortcut
// action. Both run the same command, so a change belongs in runCommand.
void FindDialog::findNextClicked()
{
    runCommand(FindNext, m_findNext);
}

void FindDialog::findNextPressed()
{
    runCommand(FindNext, m_findNext);
}

void FindDialog::nextThemeClicked()
{
    runCommand(FindFromNextTheme, m_nextTheme);
}

void FindDialog::nextThemePressed()
{
    runCommand(FindFromNextTheme, m_nextTheme);
}

void FindDialog::replaceClicked()
{
    runCommand(ReplaceNext, m_replace);
}

void FindDialog::replacePressed()
{
    runCommand(ReplaceNext, m_replace);
}

void FindDialog::replaceAllClicked()
{
    runCommand(ReplaceAll, m_replaceAll);
}

void FindDialog::replaceAllPressed()
{
    runCommand(ReplaceAll, m_replaceAll);
}

void FindDialog::findAllClicked()
{
    runCommand(FindAll, m_findAll);
}

void FindDialog::findAllPressed()
{
    runCommand(FindAll, m_findAll);
}

void FindDialog::multiFindAllClicked()
{
    runCommand(MultiFindAll, m_multiFindAll);
}

void FindDialog::multiFindAllPressed()
{
    runCommand(MultiFindAll, m_multiFindAll);
}

// An index outside the list leaves the field as it is, which covers the empty history at index 0.
void FindDialog::takeHistoryEntry(CorrectedTextEdit *field, const StringList &history, int index)
{
    if (index >= 0 && index < history.count())
        field->setPlainText(history.at(index));
}

// Moves through a history whose newest entry is at index 0. With the entries "c", "b", "a", index
// 0 and "c" in the field, step 1 shows "b". Had the field been edited to "cx", the first press
// would only bring back "c" and the index would stay 0.
void FindDialog::stepHistory(CorrectedTextEdit *field, const StringList &history, int &index, int step)
{
    if (history.count() == 0)
        return;
    // The list may be shared and may have become shorter since the last step: index 5 in a list of
    // two becomes 1.
    index = qBound(0, index, history.count() - 1);
    // An edited field first gets its current entry back.
    if (history.at(index) != textOf(field)) {
        takeHistoryEntry(field, history, index);
        return;
    }
    const int next = index + step;
    // The ends do not wrap around; a step past them changes neither the field nor the index.
    if (next < 0 || next >= history.count())
        return;
    index = next;
    takeHistoryEntry(field, history, index);
}

void FindDialog::leftFindPressed()
{
    // A step of 1 leads away from the front, to older entries; the right button's -1 leads back to
    // newer ones.
    stepHistory(m_findText, *m_findHistory, m_findIndex, 1);
}

void FindDialog::rightFindPressed()
{
    stepHistory(m_findText, *m_findHistory, m_findIndex, -1);
}

void FindDialog::leftReplacePressed()
{
    stepHistory(m_replaceText, *m_replaceHistory, m_replaceIndex, 1);
}

void FindDialog::rightReplacePressed()
{
    stepHistory(m_replaceText, *m_replaceHistory, m_replaceIndex, -1);
}

void FindDialog::gotoMainPressed()
{
    raiseAndActivate(m_mainWindow);
}

// Only passes the wish on; the search runs elsewhere and has to react to the signal.
void FindDialog::stop()
{
    emit stopAction();
}

void FindDialog::showLog()
{
    m_log->show();
    // show() does nothing for a log that is already open, so it is also brought to the front.
    raiseAndActivate(m_log.get());
}

// The action's way to the log; it respects a disabled log button, which a shortcut would otherwise
// bypass.
void FindDialog::menuShowLog()
{
    if (m_logButton->isEnabled())
        showLog();
}

void FindDialog::addLogLine(const QString &text)
{
    m_log->appendMessage(text + QLatin1Char('\n'), -1);
}

// The size is taken without the window frame and the position with it, as resize() and move()
// expect, so the window does not creep when the values are used again.
void FindDialog::saveLogState()
{
    FindLogState &state = findLogState();
    state.size = m_log->geometry().size();
    state.position = m_log->pos();
}

// Hiding the dialog runs hideEvent, which stores the settings and emits hided. The log is a window
// of its own and has to be hidden separately.
void FindDialog::hideAll()
{
    hide();
    m_log->hide();
}

// Qt asks the filter installed last first, and installing a filter again moves it to the front
// without doubling it.
void FindDialog::installFilters(QObject *filter)
{
    for (QObject *object : {static_cast<QObject *>(m_findText), static_cast<QObject *>(m_replaceText),
                            static_cast<QObject *>(this)})
        object->installEventFilter(filter);
    // Installed again, so that this dialog's filter runs before the outer one.
    m_findText->installEventFilter(this);
    m_replaceText->installEventFilter(this);
}

// Turns m_focusedField into a valid field, 0 for search and 1 for replace, and selects that
// field's text. The value may be one step outside: in replace mode -1 becomes 1 and 2 becomes 0.
// In search mode both -1 and 1 become 0, so the disabled field is never chosen.
void FindDialog::focusField(bool giveFocus)
{
    const int last = m_replaceText->isEnabled() ? 1 : 0;
    if (m_focusedField < 0)
        m_focusedField = last;
    else if (m_focusedField > last)
        m_focusedField = 0;
    CorrectedTextEdit *chosen = m_focusedField == 0 ? m_findText : m_replaceText;
    CorrectedTextEdit *other = m_focusedField == 0 ? m_replaceText : m_findText;
    selectAllOf(chosen);
    if (giveFocus)
        chosen->setFocus();
    // Leaves a selection in one field only, so it is clear which text the next typing replaces.
    clearSelectionOf(other);
}

// Null for an object that is neither field, such as an option, which has no history.
QAbstractButton *FindDialog::historyButtonFor(const QObject *field, bool previous) const
{
    if (field == m_findText)
        return previous ? m_leftFind : m_rightFind;
    if (field == m_replaceText)
        return previous ? m_leftReplace : m_rightReplace;
    return nullptr;
}

// Sees the events of the fields and options before they do. Returning true keeps an event from the
// widget; the focus events are only noted and go on as usual.
bool FindDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        // An empty search text is not stored, but an empty replacement is, since replacing with
        // nothing is a valid choice.
        if (watched == m_findText && !textOf(m_findText).isEmpty()) {
            m_findHistory->moveToFront(textOf(m_findText));
            // The text just stored is now the front entry, so stepping starts from there.
            m_findIndex = 0;
        } else if (watched == m_replaceText) {
            m_replaceHistory->moveToFront(textOf(m_replaceText));
            m_replaceIndex = 0;
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_findText) {
            m_focusedField = 0;
        } else if (watched == m_replaceText) {
            m_focusedField = 1;
            // Posted, not called directly, so that the selection is made after the field has
            // finished its own focus handling. The event queue owns the event and deletes it.
            QCoreApplication::postEvent(this, new cet_FIND_DIALOG_EVENT);
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is removed so that a key on the keypad compares equal to the assigned
        // one.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool tabKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tabKey && (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
            // Shift+Tab usually arrives as Backtab, but a Tab with the Shift flag is accepted as
            // well. The new number may fall outside the range; focusField wraps it.
            const bool back = key->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
            m_focusedField += back ? -1 : 1;
            focusField(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
            close();
            return true;
        }
        // A plain Tab or Shift+Tab is left to the normal handling and is never tried as a history
        // key.
        if (tabKey)
            break;
        const QKeySequence pressed = makeKeySequence(key->key(), modifiers);
        for (const bool previous : {true, false}) {
            if (!matchesKeyOf(previous ? QStringLiteral("FindReplacePreviousInHistory")
                                       : QStringLiteral("FindReplaceNextInHistory"),
                              pressed))
                continue;
            QAbstractButton *button = historyButtonFor(watched, previous);
            // The key belongs to a history command but an option has the focus: the option gets
            // the key itself.
            if (!button)
                return false;
            // Goes through click(), so the key does just what the button does. With a disabled
            // button the key is still used up and does not reach the editor.
            if (button->isEnabled())
                button->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return Dialog::eventFilter(watched, event);
}

// Second half of the FocusIn step for the replace field. The field already has the focus, so only
// the selections change.
void FindDialog::customEvent(QEvent *event)
{
    if (dynamic_cast<cet_FIND_DIALOG_EVENT *>(event))
        focusField(false);
    Dialog::customEvent(event);
}

void FindDialog::showEvent(QShowEvent *event)
{
    // Clears the command of an earlier run, so that the Paras do not name one before the user has
    // chosen it.
    m_paras->command = NoCommand;
    QTextCursor cursor = m_findText->textCursor();
    cursor.setPosition(0);
    m_findText->setTextCursor(cursor);
    selectAllOf(m_findText);
    // Each showing starts in the search field, whichever field was in use before.
    m_focusedField = 0;
    focusField(true);
    Dialog::showEvent(event);
}

void FindDialog::hideEvent(QHideEvent *event)
{
    // Must come before the signal, so that whoever listens to hided finds the latest texts and
    // options in the Paras, even when no command was run.
    readParas();
    m_focusedField = 0;
    Dialog::hideEvent(event);
    emit hided();
}
