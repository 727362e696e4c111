/*
 * Drives a set of small dialogs through their widgets, as a user would, and checks what they
 * return, emit and store. Most widgets are looked up by type, text or tooltip, so the tests depend
 * on the order and number of child widgets. Modal dialogs block in exec(), so their tests queue
 * the user's actions first and let the dialog's own event loop run them. Settings and recorded
 * message boxes are reset before each test, but the find commands are registered once and stay for
 * the whole run, so a test that changes a key must put it back.
 */
#include "qmrtest.h"

#include "advicesdialog.h"
#include "datedlg.h"
#include "encodingdialog.h"
#include "findlightdialog.h"
#include "keyaction.h"
#include "listenclipboardstartdialog.h"
#include "myregistry.h"
#include "passworddialog.h"
#include "pixmapedlabel.h"
#include "qmraction.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The names under which the clipboard dialog keeps its options. Tests store values under them
// before a dialog is made and read them after it closes.
const QString positionKey = QStringLiteral("State/ListenClipboardDlgPos");
const QString topChildKey = QStringLiteral("State/ListenClipboardDlgIsTopChild");
const QString plainTextKey = QStringLiteral("State/ListenClipboardDlgOnlyPlainText");

// Must be called before exec(): the timer fires once the dialog's event loop runs. The action has
// to close the dialog, or exec() does not return.
void whenModalShows(std::function<void(QWidget *)> act)
{
    // The function object is copied into the timer, since this helper returns before it runs.
    // Callers may still capture their locals by reference, because exec() runs within their scope.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        // On failure this leaves just the timer's function, and the action is not run.
        QVERIFY(modal);
        act(modal);
    });
}

// Finds a field by its object name, "password" or "repeat" in these tests. An unknown name gives a
// null pointer.
QLineEdit *edit(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

QPushButton *okButton(const QWidget *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Gives the states in child order: in the password dialog the first belongs to the password and
// the second to the repeated one.
QList<bool> indicatorStates(const QWidget *dialog)
{
    QList<bool> states;
    const QList<PixmapedLabel *> labels = dialog->findChildren<PixmapedLabel *>();
    for (const PixmapedLabel *label : labels)
        states << label->state();
    return states;
}

// These buttons are told apart by their tooltips. A null result means that no button has this one,
// which callers check for.
QToolButton *toolButton(const QWidget *dialog, const QString &toolTip)
{
    const QList<QToolButton *> buttons = dialog->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

// The name expected where Qt has no codec called "System".
QString localeCodecName()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

// An empty path reports failure, also when fewer bytes were written than given. The file is closed
// on return, so a dialog opened with the path finds the whole content.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QmrTest::env().tempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Tests are grouped by dialog. Where a test has a _data method, init() runs again for each of its
// rows.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void dateClickAccepts();

    void passwordOpensEmptyWithOkEnabled();
    void passwordEnablingRules_data();
    void passwordEnablingRules();
    void passwordAcceptedLeavesNothingBehind();
    void passwordRejectedLeavesNothingBehind();
    void passwordReadWhileShownEmptiesTheFields();
    void passwordNotTakenIsDroppedOnTheNextShow();
    void passwordInformationShowsOnlyWithText();

    void lightFindModes_data();
    void lightFindModes();
    void lightFindF4_data();
    void lightFindF4();
    void lightFindActionsWorkInside();
    void lightFindFocusesItsCombo_data();
    void lightFindFocusesItsCombo();
    void lightFindGivesItsActionsBack();
    void mainLightFindDropsEarlierConnections();

    void listenOptionsReadBack_data();
    void listenOptionsReadBack();
    void listenPosition_data();
    void listenPosition();
    void listenAcceptStoresTheOptions();
    void listenCancelStoresNothing();
    void listenDefaultTemplate();

    void encodingList();
    void encodingInitialChoice_data();
    void encodingInitialChoice();
    void encodingPreviewFollowsTheChoice();
    void encodingPreviewOfAMissingFile();

    void advicesLeafThrough();
    void advicesCloseAccepts();
    void advicesDue_data();
    void advicesDue();
};

// FindLightDialog takes its actions from registered commands, so they must exist before the first
// such dialog is made.
void TestSmallDialogs::initTestCase()
{
    registerFindLightKeyActions();
}

void TestSmallDialogs::init()
{
    QmrTest::env().clearRecords();
    QmrTest::env().resetSettings();
}

void TestSmallDialogs::dateClickAccepts()
{
    DateDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select date"));
    QVERIFY(dialog.isModal());
    // Fixes the month on display, so that the number read from a cell can be turned into a full
    // date.
    dialog.setSelectedDate(QDate(2023, 5, 10));
    QCOMPARE(dialog.selectedDate(), QDate(2023, 5, 10));

    QDate clickedDay;
    whenModalShows([&](QWidget *modal) {
        auto *view = modal->findChild<QTableView *>();
        QVERIFY(view);
        // Row 0 and column 0 are the headers; the fourth row holds days of the shown month.
        const QModelIndex cell = view->model()->index(3, 3);
        // The day is read from the cell and not assumed, because the first day of the week depends
        // on the locale.
        clickedDay = QDate(2023, 5, cell.data().toInt());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
    });

    // A single click on a day closes the dialog as accepted, without a further button.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedDate(), clickedDay);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestSmallDialogs::passwordOpensEmptyWithOkEnabled()
{
    PasswordDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("PasswordDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter password"));
    QVERIFY(dialog.isModal());
    QVERIFY(edit(&dialog, "password")->text().isEmpty());
    // The dialog is never shown here, so isVisible() would be false for its children.
    // isVisibleTo() tells whether the field would appear together with the dialog.
    QVERIFY(edit(&dialog, "repeat")->isVisibleTo(&dialog));
    QCOMPARE(edit(&dialog, "password")->echoMode(), QLineEdit::Password);
    QCOMPARE(edit(&dialog, "repeat")->echoMode(), QLineEdit::Password);
    // OK starts enabled although both fields are empty. The rules take effect with a change: the
    // "typed and deleted" row ends with the same empty field but OK disabled.
    QVERIFY(okButton(&dialog)->isEnabled());
    QCOMPARE(indicatorStates(&dialog), QList<bool>({false, false}));
}

void TestSmallDialogs::passwordEnablingRules_data()
{
    QTest::addColumn<bool>("repeatVisible");
    QTest::addColumn<QString>("repeatTyped");
    QTest::addColumn<QString>("passwordTyped");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<QList<bool>>("indicators");

    QTest::newRow("repeat matches") << true << "abc" << "abc" << 0 << true << QList<bool>{true, true};
    // The first indicator needs just a password, the second also a repeat that equals it. "abc"
    // against "abd" thus gives true and false.
    QTest::newRow("repeat differs") << true << "abd" << "abc" << 0 << false << QList<bool>{true, false};
    QTest::newRow("repeat differs in case") << true << "ABC" << "abc" << 0 << false << QList<bool>{true, false};
    // Without a password neither indicator is set, whatever the repeat holds.
    QTest::newRow("only the repeat typed") << true << "abc" << "" << 0 << false << QList<bool>{false, false};
    // "zzz" stays in the hidden field but is not compared, and the second indicator counts as
    // fulfilled.
    QTest::newRow("hidden repeat is ignored") << false << "zzz" << "abc" << 0 << true << QList<bool>{true, true};
    QTest::newRow("typed and deleted") << false << "" << "a" << 1 << false << QList<bool>{false, false};
}

void TestSmallDialogs::passwordEnablingRules()
{
    QFETCH(bool, repeatVisible);
    QFETCH(QString, repeatTyped);
    QFETCH(QString, passwordTyped);
    QFETCH(int, backspaces);
    QFETCH(bool, okEnabled);
    QFETCH(QList<bool>, indicators);

    PasswordDialog dialog;
    // The repeat is typed before the field may be hidden, so that the hidden case has a text to
    // ignore.
    QTest::keyClicks(edit(&dialog, "repeat"), repeatTyped);
    dialog.setRepeatVisible(repeatVisible);
    QTest::keyClicks(edit(&dialog, "password"), passwordTyped);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(edit(&dialog, "password"), Qt::Key_Backspace);
    // Typing an empty text sends no key to the password field, so the rules are run by hand for
    // this row.
    if (passwordTyped.isEmpty())
        dialog.onChange();

    QCOMPARE(okButton(&dialog)->isEnabled(), okEnabled);
    QCOMPARE(indicatorStates(&dialog), indicators);
}

// After OK the fields are already empty, but the password can still be fetched, so it is kept
// outside the fields until then.
void TestSmallDialogs::passwordAcceptedLeavesNothingBehind()
{
    PasswordDialog dialog;
    whenModalShows([&](QWidget *modal) {
        QTest::keyClicks(edit(modal, "password"), QStringLiteral("s3cret"));
        QTest::keyClicks(edit(modal, "repeat"), QStringLiteral("s3cret"));
        QVERIFY(okButton(modal)->isEnabled());
        QTest::mouseClick(okButton(modal), Qt::LeftButton);
    });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(edit(&dialog, "password")->text().isEmpty());
    QVERIFY(edit(&dialog, "repeat")->text().isEmpty());
    QVERIFY(okButton(&dialog)->isEnabled());
    QCOMPARE(dialog.password(), QStringLiteral("s3cret"));
    // The first read hands the password over and clears it; a second read gets nothing.
    QCOMPARE(dialog.password(), QString());
}

// Escape after typing must leave neither text in the fields nor a password to fetch.
void TestSmallDialogs::passwordRejectedLeavesNothingBehind()
{
    PasswordDialog dialog;
    whenModalShows([&](QWidget *modal) {
        QTest::keyClicks(edit(modal, "password"), QStringLiteral("s3cret"));
        QTest::keyClick(edit(modal, "password"), Qt::Key_Escape);
    });

    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(edit(&dialog, "password")->text().isEmpty());
    QVERIFY(edit(&dialog, "repeat")->text().isEmpty());
    QCOMPARE(dialog.password(), QString());
}

// While the dialog is open, password() takes the text straight from the field and empties it.
void TestSmallDialogs::passwordReadWhileShownEmptiesTheFields()
{
    PasswordDialog dialog;
    dialog.setRepeatVisible(false);
    dialog.show();
    QTest::keyClicks(edit(&dialog, "password"), QStringLiteral("abc"));

    QCOMPARE(dialog.password(), QStringLiteral("abc"));
    QVERIFY(edit(&dialog, "password")->text().isEmpty());
    QVERIFY(edit(&dialog, "repeat")->text().isEmpty());

    QTest::keyClicks(edit(&dialog, "password"), QStringLiteral("xyz"));
    // Hiding without accepting or rejecting must empty the fields too.
    dialog.hide();
    QVERIFY(edit(&dialog, "password")->text().isEmpty());
}

// The first password is accepted but never fetched. It must not turn up after the dialog is shown
// again and cancelled, where a caller could take it for new input.
void TestSmallDialogs::passwordNotTakenIsDroppedOnTheNextShow()
{
    PasswordDialog dialog;
    whenModalShows([&](QWidget *modal) {
        QTest::keyClicks(edit(modal, "password"), QStringLiteral("first"));
        QTest::keyClicks(edit(modal, "repeat"), QStringLiteral("first"));
        QTest::mouseClick(okButton(modal), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    whenModalShows([&](QWidget *modal) {
        // This check runs while the dialog is open for the second time, so it shows that the user
        // meets an empty field.
        QVERIFY(edit(modal, "password")->text().isEmpty());
        QTest::keyClick(edit(modal, "password"), Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.password(), QString());
}

void TestSmallDialogs::passwordInformationShowsOnlyWithText()
{
    PasswordDialog dialog;
    const QString wrong = QStringLiteral("<p align=center>Password is wrong.<br><b>Try again</b>");
    QLabel *info = nullptr;
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    // The information label has no name to look for. It is recognised as the label that is hidden
    // at the start and is not one of the indicators.
    for (QLabel *label : labels) {
        if (!qobject_cast<PixmapedLabel *>(label) && !label->isVisibleTo(&dialog))
            info = label;
    }
    QVERIFY(info);
    QVERIFY(info->text().isEmpty());

    dialog.setInfoText(wrong);
    QVERIFY(info->isVisibleTo(&dialog));
    QCOMPARE(info->text(), wrong);
    // Empty text hides the label again, so it takes no room when there is nothing to say.
    dialog.setInfoText(QString());
    QVERIFY(!info->isVisibleTo(&dialog));
}

void TestSmallDialogs::lightFindModes_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("title");
    QTest::newRow("find") << false << QStringLiteral("Light find");
    QTest::newRow("replace") << true << QStringLiteral("Light replace");
}

void TestSmallDialogs::lightFindModes()
{
    QFETCH(bool, replace);
    QFETCH(QString, title);

    FindLightDialog dialog;
    QVERIFY(!dialog.isModal());
    dialog.setReplaceMode(replace);
    const QList<QComboBox *> combos = dialog.findChildren<QComboBox *>();
    QCOMPARE(combos.size(), 2);
    QPushButton *findButton = nullptr;
    QPushButton *replaceButton = nullptr;
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    // The conditional expression picks the variable to assign: the button with the text "Find"
    // goes into one, any other into the second. This works as long as the dialog has just these
    // two push buttons.
    for (QPushButton *button : buttons)
        (button->text() == QLatin1String("Find") ? findButton : replaceButton) = button;
    QVERIFY(findButton && replaceButton);

    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.isReplaceMode(), replace);
    QCOMPARE(replaceButton->isVisibleTo(&dialog), replace);
    // The default button is the one Enter presses in a dialog, so it has to change with the mode.
    QCOMPARE(findButton->isDefault(), !replace);
    QCOMPARE(replaceButton->isDefault(), replace);
    // Find mode hides one of the two boxes, replace mode none.
    int hiddenCombos = 0;
    for (const QComboBox *combo : combos) {
        QVERIFY(combo->isEditable());
        hiddenCombos += combo->isVisibleTo(&dialog) ? 0 : 1;
    }
    QCOMPARE(hiddenCombos, replace ? 0 : 1);

    QSignalSpy finds(&dialog, &FindLightDialog::find);
    QSignalSpy replaces(&dialog, &FindLightDialog::replace);
    QTest::mouseClick(findButton, Qt::LeftButton);
    // Called directly, because in find mode the button is hidden and cannot be clicked. The call
    // must then emit nothing.
    dialog.onReplace();
    QCOMPARE(finds.count(), 1);
    QCOMPARE(replaces.count(), replace ? 1 : 0);
}

void TestSmallDialogs::lightFindF4_data()
{
    QTest::addColumn<bool>("keyBound");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<int>("replaces");

    // With its default key the command takes F4 first; without it the combo's filter must.
    for (const bool bound : {true, false}) {
        const char *keys = bound ? "F4 bound" : "F4 unbound";
        // Index 0 is the box for the searched text, index 1 the one for the replacement. In find
        // mode F4 replaces nothing but must still not open the list.
        QTest::addRow("%s, find mode, find combo", keys) << bound << false << 0 << 0;
        QTest::addRow("%s, replace mode, find combo", keys) << bound << true << 0 << 1;
        QTest::addRow("%s, replace mode, replace combo", keys) << bound << true << 1 << 1;
    }
}

void TestSmallDialogs::lightFindF4()
{
    QFETCH(bool, keyBound);
    QFETCH(bool, replace);
    QFETCH(int, comboIndex);
    QFETCH(int, replaces);

    const QString command = QStringLiteral("ReplaceCurrent");
    const QList<QKeySequence> keys = keyBound ? QList<QKeySequence>{QKeySequence(Qt::Key_F4)}
                                              : QList<QKeySequence>{};
    // The keys are set before the dialog is made, so its action has them from the start.
    QVERIFY(setKeyActionKeys(command, keys, kacGlobal));
    FindLightDialog dialog;
    dialog.setReplaceMode(replace);
    dialog.show();
    // Shortcuts and keyboard focus need an active window, so the key must not be sent before this.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QComboBox *combo = dialog.findChildren<QComboBox *>().at(comboIndex);
    // An empty combo box opens no list, so without items the last check would pass even if F4
    // reached the box.
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo->setFocus();
    QSignalSpy replaced(&dialog, &FindLightDialog::replace);

    QTest::keyClick(combo, Qt::Key_F4);
    // Restores the default before the checks, since a failing check leaves the test at once and
    // other tests look for the action with F4.
    QVERIFY(setKeyActionKeys(command, {QKeySequence(Qt::Key_F4)}, kacGlobal));

    // The exact count also shows that the command and the filter do not both react to one key
    // press.
    QCOMPARE(replaced.count(), replaces);
    // F4 would open the list of a combo box: it never got there.
    QVERIFY(!combo->view()->isVisible());
}

void TestSmallDialogs::lightFindActionsWorkInside()
{
    FindLightDialog dialog;
    dialog.setReplaceMode(true);
    QAction *findNext = nullptr;
    QAction *replaceCurrent = nullptr;
    const QList<QAction *> actions = dialog.actions();
    // The actions are recognised by their default keys, F3 and F4, so this test needs those keys
    // to be bound.
    for (QAction *action : actions) {
        if (action->shortcut() == QKeySequence(Qt::Key_F3))
            findNext = action;
        if (action->shortcut() == QKeySequence(Qt::Key_F4))
            replaceCurrent = action;
    }
    QVERIFY(findNext && replaceCurrent);
    QVERIFY(findNext != dummyAction());
    // An application-wide shortcut also works while another window of the program has the focus.
    QCOMPARE(findNext->shortcutContext(), Qt::ApplicationShortcut);

    QSignalSpy finds(&dialog, &FindLightDialog::find);
    QSignalSpy replaces(&dialog, &FindLightDialog::replace);
    // Triggering the actions must lead to the same signals as the buttons, one for each trigger.
    findNext->trigger();
    replaceCurrent->trigger();
    QCOMPARE(finds.count(), 1);
    QCOMPARE(replaces.count(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// Callers share one dialog. Asking for it again must cut off whoever was connected before, or a
// single click would also search in the place of the earlier user.
void TestSmallDialogs::mainLightFindDropsEarlierConnections()
{
    FindLightDialog *dialog = mainFindLightDialog();
    QVERIFY(dialog);
    int earlierFinds = 0;
    int earlierReplaces = 0;
    connect(dialog, &FindLightDialog::find, this, [&earlierFinds] { ++earlierFinds; });
    connect(dialog, &FindLightDialog::replace, this, [&earlierReplaces] { ++earlierReplaces; });

    // The second call returns the same object and drops the two connections made above.
    QCOMPARE(mainFindLightDialog(), dialog);
    // Made after the second call, as the spy is a connection as well and would have been dropped
    // with the others.
    QSignalSpy finds(dialog, &FindLightDialog::find);
    dialog->setReplaceMode(true);
    // The dialog's own buttons still reach its signals.
    dialog->findChildren<QPushButton *>().first()->click();
    dialog->onReplace();
    // The signal was sent once, so the zeros below mean that the earlier listeners are
    // disconnected, not that nothing happened.
    QCOMPARE(finds.count(), 1);
    QCOMPARE(earlierFinds, 0);
    QCOMPARE(earlierReplaces, 0);
}

void TestSmallDialogs::lightFindFocusesItsCombo_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("comboIndex");
    // In find mode the focus goes to the searched text, in replace mode to the replacement.
    QTest::newRow("find") << false << 0;
    QTest::newRow("replace") << true << 1;
}

void TestSmallDialogs::lightFindFocusesItsCombo()
{
    QFETCH(bool, replace);
    QFETCH(int, comboIndex);

    FindLightDialog dialog;
    dialog.setReplaceMode(replace);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Focus arrives through the event loop, so the comparison is repeated until it holds or time
    // runs out. The cast gives both sides the same pointer type, which the comparison requires.
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(dialog.findChildren<QComboBox *>().at(comboIndex)));
}

// A dialog adds one action to each command it uses and must take it away when destroyed, or the
// command would keep a pointer to a deleted action.
void TestSmallDialogs::lightFindGivesItsActionsBack()
{
    KeyAction *findNext = findKeyAction(QStringLiteral("FindNext"), kacGlobal);
    KeyAction *replaceCurrent = findKeyAction(QStringLiteral("ReplaceCurrent"), kacGlobal);
    QVERIFY(findNext && replaceCurrent);
    QCOMPARE(findNext->defaultKeys, QList<QKeySequence>({QKeySequence(Qt::Key_F3)}));
    QCOMPARE(findNext->group, int(kagSearch));
    // Counts are compared with this value and not with zero, since another dialog that still
    // exists may hold an action of the same command.
    const int before = findNext->actions.size();

    auto *dialog = new FindLightDialog;
    QCOMPARE(findNext->actions.size(), before + 1);
    delete dialog;
    QCOMPARE(findNext->actions.size(), before);
    // The count taken from FindNext serves for this command as well, because a dialog uses one
    // action of each.
    QCOMPARE(replaceCurrent->actions.size(), before);
}

void TestSmallDialogs::listenOptionsReadBack_data()
{
    QTest::addColumn<QVariant>("storedTopChild");
    QTest::addColumn<QVariant>("storedPlainText");
    QTest::addColumn<bool>("topChild");
    QTest::addColumn<bool>("plainText");

    // An invalid QVariant means that the entry is not stored at all. The defaults are then top
    // child on and plain text off.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << true << false;
    // An INI file keeps no types, so a bool saved earlier comes back as text. The next row covers
    // the same values before a restart, while they are still bools.
    QTest::newRow("texts after a restart") << QVariant(QStringLiteral("false")) << QVariant(QStringLiteral("true"))
                                           << false << true;
    QTest::newRow("bools of this run") << QVariant(false) << QVariant(true) << false << true;
    // Text that is neither true nor false gives the same defaults as a missing entry, not false
    // for both.
    QTest::newRow("unreadable texts") << QVariant(QStringLiteral("maybe")) << QVariant(QStringLiteral("?"))
                                      << true << false;
}

void TestSmallDialogs::listenOptionsReadBack()
{
    QFETCH(QVariant, storedTopChild);
    QFETCH(QVariant, storedPlainText);
    QFETCH(bool, topChild);
    QFETCH(bool, plainText);

    MyRegistry registry;
    // The options are stored before the dialog is made, since it reads them while being
    // constructed.
    if (storedTopChild.isValid())
        registry.setValue(topChildKey, storedTopChild);
    if (storedPlainText.isValid())
        registry.setValue(plainTextKey, storedPlainText);

    ListenClipboardStartDialog dialog;
    QCOMPARE(dialog.isTopChild(), topChild);
    QCOMPARE(dialog.isPlainTextOnly(), plainText);
    const QList<QRadioButton *> radios = dialog.findChildren<QRadioButton *>();
    QCOMPARE(radios.size(), 2);
    // One of the two choices must be selected whatever was stored, so the user never meets an
    // empty group.
    QCOMPARE(radios.at(0)->isChecked() || radios.at(1)->isChecked(), true);
    QCOMPARE(dialog.templateText(), QStringLiteral("<Time>"));
}

void TestSmallDialogs::listenPosition_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("nothing stored") << QString() << QPoint(0, 0);
    QTest::newRow("stored position") << QStringLiteral("150,120") << QPoint(150, 120);
    // A zero in either coordinate discards the whole position: "0,150" gives (0, 0), not (0, 150).
    QTest::newRow("x at 0") << QStringLiteral("0,150") << QPoint(0, 0);
    QTest::newRow("y at 0") << QStringLiteral("150,0") << QPoint(0, 0);
    QTest::newRow("unreadable") << QStringLiteral("left") << QPoint(0, 0);
}

void TestSmallDialogs::listenPosition()
{
    QFETCH(QString, stored);
    QFETCH(QPoint, position);
    // A null string stands for no entry, so nothing is written for that row.
    if (!stored.isNull())
        MyRegistry().setValue(positionKey, stored);

    ListenClipboardStartDialog dialog;
    QCOMPARE(dialog.pos(), position);
}

void TestSmallDialogs::listenAcceptStoresTheOptions()
{
    ListenClipboardStartDialog dialog;
    dialog.move(210, 170);
    // The second radio button is the choice that is not "top child", which is why false is
    // expected in the store below.
    dialog.findChildren<QRadioButton *>().at(1)->setChecked(true);
    dialog.findChild<QCheckBox *>()->setChecked(true);

    // Accepting is enough to store the options; the dialog need not have been shown.
    dialog.accept();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const MyRegistry registry;
    QCOMPARE(registry.value(positionKey).toString(), QStringLiteral("210,170"));
    // Compared as text, so the check holds whether the store returns a bool or a string.
    QCOMPARE(registry.value(topChildKey).toString(), QStringLiteral("false"));
    QCOMPARE(registry.value(plainTextKey).toString(), QStringLiteral("true"));

    // A second dialog shows that the stored values are also in a form the constructor can read.
    ListenClipboardStartDialog next;
    QCOMPARE(next.pos(), QPoint(210, 170));
    QVERIFY(!next.isTopChild());
    QVERIFY(next.isPlainTextOnly());
}

// The dialog is moved and an option changed before Cancel, so there is something that could be
// stored by mistake. init() has emptied the settings, so a value found afterwards would come from
// here.
void TestSmallDialogs::listenCancelStoresNothing()
{
    ListenClipboardStartDialog dialog;
    dialog.move(210, 170);
    dialog.findChild<QCheckBox *>()->setChecked(true);
    whenModalShows([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });

    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    const MyRegistry registry;
    QVERIFY(registry.value(positionKey).isNull());
    QVERIFY(registry.value(topChildKey).isNull());
    QVERIFY(registry.value(plainTextKey).isNull());
}

void TestSmallDialogs::listenDefaultTemplate()
{
    ListenClipboardStartDialog dialog;
    dialog.setInfoText(QStringLiteral("Listen to the clipboard under \"Inbox\""));
    auto *templateEdit = dialog.findChild<QLineEdit *>();
    // A template of its own makes the effect of the button visible, since the field starts with
    // the default.
    templateEdit->setText(QStringLiteral("Clip <Time>"));
    QCOMPARE(dialog.templateText(), QStringLiteral("Clip <Time>"));

    QPushButton *defaultButton = nullptr;
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == QLatin1String("Default"))
            defaultButton = button;
    }
    QVERIFY(defaultButton);
    QTest::mouseClick(defaultButton, Qt::LeftButton);
    // The button replaces the whole text, so "Clip " is gone as well.
    QCOMPARE(dialog.templateText(), QStringLiteral("<Time>"));
}

void TestSmallDialogs::encodingList()
{
    EncodingDialog dialog(writeFile(QStringLiteral("plain.txt"), "plain"), QStringLiteral("KOI8-R"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select data character set for text"));
    auto *combo = dialog.findChild<QComboBox *>();
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);

    QVERIFY(names.contains(QStringLiteral("KOI8-R")));
    QVERIFY(names.contains(QStringLiteral("UTF-8")));
    // UTF-16 and UTF-32 are not offered in any variant, so a part of the name in any case is
    // looked for.
    for (const QString &name : qAsConst(names)) {
        QVERIFY2(!name.contains(QLatin1String("utf-16"), Qt::CaseInsensitive), qPrintable(name));
        QVERIFY2(!name.contains(QLatin1String("utf-32"), Qt::CaseInsensitive), qPrintable(name));
    }
    QStringList sorted = names;
    // Sorts by character code, so upper-case names come before lower-case ones. A list sorted
    // without regard to case would fail here.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    QCOMPARE(okButton(&dialog)->text(), QStringLiteral("OK"));
}

void TestSmallDialogs::encodingInitialChoice_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("chosen");

    // Where Qt knows no codec named "System", the dialog is expected to fall back to the codec of
    // the locale, under its own name.
    const QString system = QTextCodec::codecForName("System") ? QStringLiteral("System") : localeCodecName();
    QTest::newRow("known name") << QStringLiteral("KOI8-R") << QStringLiteral("KOI8-R");
    // Qt finds codecs without regard to case, but the dialog looks for the exact name in its list,
    // so "koi8-r" counts as unknown.
    QTest::newRow("another case") << QStringLiteral("koi8-R") << system;
    QTest::newRow("unknown name") << QStringLiteral("NoSuchCodec") << system;
    QTest::newRow("the system's") << QStringLiteral("System") << system;
    // Qt has this codec, but it is missing from the list, so it is treated like an unknown name.
    QTest::newRow("left out") << QStringLiteral("UTF-16") << system;
}

void TestSmallDialogs::encodingInitialChoice()
{
    QFETCH(QString, given);
    QFETCH(QString, chosen);
    EncodingDialog dialog(writeFile(QStringLiteral("plain.txt"), "plain"), given);
    QCOMPARE(dialog.codecName(), chosen);
}

void TestSmallDialogs::encodingPreviewFollowsTheChoice()
{
    const QString text = QString::fromUtf8("Привет, мир");
    // The file holds the text as KOI8-R bytes, so the preview is right just with that codec.
    const QString path = writeFile(QStringLiteral("koi8.txt"), QTextCodec::codecForName("KOI8-R")->fromUnicode(text));
    QVERIFY(!path.isEmpty());

    EncodingDialog dialog(path, QStringLiteral("KOI8-R"));
    auto *preview = dialog.findChild<QPlainTextEdit *>();
    QVERIFY(preview->isReadOnly());
    QCOMPARE(preview->toPlainText(), text);

    // Choosing another entry must refresh the preview at once, without a further button.
    dialog.findChild<QComboBox *>()->setCurrentText(QStringLiteral("windows-1251"));
    QCOMPARE(dialog.codecName(), QStringLiteral("windows-1251"));
    // The expected text is unreadable on purpose: the same bytes decoded as windows-1251. It shows
    // that the preview decodes the file's bytes again and does not convert the text shown before.
    QCOMPARE(preview->toPlainText(),
             QTextCodec::codecForName("windows-1251")->toUnicode(QTextCodec::codecForName("KOI8-R")->fromUnicode(text)));
}

// The path is never written. The message takes the place of the preview, and the given character
// set stays chosen.
void TestSmallDialogs::encodingPreviewOfAMissingFile()
{
    const QString path = QmrTest::env().tempPath(QStringLiteral("missing.txt"));
    EncodingDialog dialog(path, QStringLiteral("KOI8-R"));
    auto *preview = dialog.findChild<QPlainTextEdit *>();
    QCOMPARE(preview->toPlainText(), QStringLiteral("Cannot open file \"%1\"").arg(path));
    QCOMPARE(dialog.codecName(), QStringLiteral("KOI8-R"));
}

void TestSmallDialogs::advicesLeafThrough()
{
    AdvicesDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Advices"));
    QVERIFY(!dialog.isModal());
    QToolButton *prev = toolButton(&dialog, QStringLiteral("Previous"));
    QToolButton *next = toolButton(&dialog, QStringLiteral("Next"));
    QVERIFY(prev && next && toolButton(&dialog, QStringLiteral("Close")));
    auto *view = dialog.findChild<QTextEdit *>();
    QVERIFY(view->isReadOnly());
    // Eight advices have the indexes 0 to 7, which is where the click counts below come from.
    QCOMPARE(dialog.adviceCount(), 8);
    QCOMPARE(dialog.currentIndex(), 0);
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    QVERIFY(view->toPlainText().startsWith(QLatin1String("Use the type of theme corresponding to the original text")));

    // Seven clicks lead from 0 to 7. There the button for the next advice is disabled, so the list
    // does not start again from the beginning.
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(dialog.currentIndex(), 7);
    QVERIFY(!next->isEnabled());
    QVERIFY(prev->isEnabled());
    QVERIFY(view->toPlainText().startsWith(QLatin1String("How to use a command \"Generate tree\"")));

    // One step back from the end must enable that button again; six more lead to index 0.
    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(dialog.currentIndex(), 6);
    QVERIFY(next->isEnabled());
    QVERIFY(view->toPlainText().startsWith(QLatin1String("How to change the date of theme")));
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(dialog.currentIndex(), 0);
    QVERIFY(!prev->isEnabled());
}

// Closing counts as accepting, although the dialog has nothing to confirm.
void TestSmallDialogs::advicesCloseAccepts()
{
    AdvicesDialog dialog;
    dialog.show();
    QTest::mouseClick(toolButton(&dialog, QStringLiteral("Close")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSmallDialogs::advicesDue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("due");

    QTest::newRow("never shown") << QVariant() << true;
    // The stored number is the set shown last. With the current set at 3, a 2 makes the advices
    // due, while 3 and 4 do not.
    QTest::newRow("older set, as text") << QVariant(QStringLiteral("2")) << true;
    QTest::newRow("this set, as text") << QVariant(QStringLiteral("3")) << false;
    QTest::newRow("newer set, as number") << QVariant(4) << false;
    // Text that is no number counts as if nothing had been shown.
    QTest::newRow("unreadable") << QVariant(QStringLiteral("three")) << true;
}

void TestSmallDialogs::advicesDue()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, due);
    // The rows are chosen around the number 3. When the set of advices gets a new number, they
    // have to change with it.
    QCOMPARE(advicesVersion(), 3);
    if (stored.isValid())
        MyRegistry().setValue(QStringLiteral("Advices version"), stored);

    QCOMPARE(advicesAreDue(), due);
    storeAdvicesVersion();
    QVERIFY(!advicesAreDue());
    // The current number is stored whatever was there before, so in the row with 4 the value goes
    // down to 3.
    QCOMPARE(MyRegistry().value(QStringLiteral("Advices version")).toString(), QStringLiteral("3"));
}

QMR_TEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
