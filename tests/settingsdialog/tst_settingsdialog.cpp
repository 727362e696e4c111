/*
 * Tests the settings dialog as a whole against fake services and a fake main window: how it
 * closes, what storing its pages writes, which page it shows and where its window goes. Closing
 * only records a result and a save mode; the values move when storeAllPages() is called, which the
 * tests do themselves in place of the main window. Each test makes the fixture first, then the
 * settings, then the dialog, so that the dialog is destroyed before what it points to. The stored
 * settings are reset before each test, which makes the factory values the known start.
 */
#include "settingsdialogtesthelpers.h"

#include "backupsettingsframe.h"
#include "correctedtextedit.h"
#include "descriptioneditorsettingsframe.h"
#include "htmlsubstsettingsframe.h"
#include "remindersettingsframe.h"
#include "settingsdialog.h"
#include "timingsettingsframe.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <memory>

using namespace SettingsDialogTest;

namespace {

// Where the settings file keeps the default value of sidDescriptionTab; the next key does the same
// for sidBackupEnable.
const QString tabKey = QStringLiteral("Defaults/Description editor/DescriptionTab");
const QString backupKey = QStringLiteral("Defaults/Backup/BackupEnable");

// The cast gives null when the page at the index is of another class, so Page and index have to
// match.
template<typename Page>
Page *pageOf(SettingsDialog &dialog, int index)
{
    return qobject_cast<Page *>(dialog.page(index));
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveModes_data();
    void saveModes();
    void defaultPassWritesEveryValue();
    void autoUpdatedRowsAreNeverDefaults();
    void cancelStoresNothing();
    void failedCheckKeepsTheDialogOpen();
    void returnInTimingEditorIsALineBreak();
    void pageSelection_data();
    void pageSelection();
    void wrongPageIndexIsReported();
    void rememberedGeometry_data();
    void rememberedGeometry();
    void buttonsReappearOnShow();
};

void TestSettingsDialog::init()
{
    QmrTest::env().resetSettings();
}

// The first column picks the branch in saveModes() that closes the dialog. The last branch takes
// any word it does not know as the key press.
void TestSettingsDialog::saveModes_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("mode");

    QTest::newRow("save all") << "all" << int(SettingsDialog::SaveAll);
    QTest::newRow("save differences") << "differences" << int(SettingsDialog::SaveDifferences);
    QTest::newRow("save all as default") << "default" << int(SettingsDialog::SaveAllAsDefault);
    QTest::newRow("Return on a check box") << "return" << int(SettingsDialog::SaveAll);
    QTest::newRow("key of save differences") << "key" << int(SettingsDialog::SaveDifferences);
}

// What the main window does after an accepted close: store by the mode.
void TestSettingsDialog::saveModes()
{
    QFETCH(QString, close);
    QFETCH(int, mode);
    Fixture fixture;
    FakeHost host;
    Settings settings;
    SettingsDialog dialog(&settings, &host, true);
    dialog.loadAllPages();
    // Loading the pages asks the host to store its current description, once, and nothing has been
    // asked before that.
    QCOMPARE(host.calls, QStringList{"store"});
    dialog.show();

    // 55 differs from the factory value 30, and the backup box from its factory value 0, so each
    // check below can tell a new value from an old one.
    pageOf<DescriptionEditorSettingsFrame>(dialog, SettingsDialog::TextPage)->tabBox()->setValue(55);
    pageOf<BackupSettingsFrame>(dialog, SettingsDialog::BackupPage)->enableBox()->setChecked(true);
    auto *backup = pageOf<BackupSettingsFrame>(dialog, SettingsDialog::BackupPage);
    backup->folderEdit()->setText(QmrTest::env().tempPath(QString()));

    if (close == "all") {
        dialog.saveAllButton()->click();
    } else if (close == "differences") {
        dialog.saveDifferencesButton()->click();
    } else if (close == "default") {
        dialog.saveAllAsDefaultButton()->click();
    } else if (close == "return") {
        // The page of the check box is brought to the front before the key goes to it. Return
        // there closes the dialog as "save all" does.
        dialog.currentRowChanged(SettingsDialog::BackupPage);
        QTest::keyClick(backup->enableBox(), Qt::Key_Return);
    } else {
        // Shortcuts work only in the active window, so the key has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_1, Qt::AltModifier);
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.saveMode(), mode);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(boxTexts(), QStringList());

    const bool asDefault = mode == SettingsDialog::SaveAllAsDefault;
    // The flag alone decides about the defaults, so "save all" and "save differences" give the
    // same result from here on.
    dialog.storeAllPages(asDefault);
    QCOMPARE(settings.iValue(sidDescriptionTab), 55);
    QCOMPARE(settings.iValue(sidBackupEnable), 1);
    // With true as second argument iValue() reads the default instead of the current value. After
    // "save all as default" both are 55; otherwise the default stays 30, in memory and in the
    // file.
    QCOMPARE(settings.iValue(sidDescriptionTab, true), asDefault ? 55 : 30);
    QCOMPARE(stored(tabKey).toString(), QString(asDefault ? "55" : "30"));
    QCOMPARE(stored(backupKey).toString(), QString(asDefault ? "1" : "0"));
    // Storing ends with the host showing its description again, the counterpart of "store" at
    // loading.
    QCOMPARE(host.calls.last(), QString("show"));
}

void TestSettingsDialog::defaultPassWritesEveryValue()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    // Removed after the pages are loaded, so what comes back later was written from the pages and
    // not left over from the reset.
    const QStringList keys{"Defaults/Backup/BackupKeepNewestVersion", "Defaults/Timing/tmStopString",
                           "Defaults/Reminder/ReminderSpriteWindowSize", "Defaults/mnAutosaveTime",
                           "Defaults/HTML/htmlCharset", "Defaults/Fonts/FontTreeWidgetData"};
    for (const QString &key : keys)
        removeStored(key);
    dialog.storeAllPages(false);
    // A pass for the current values only must not create a default.
    for (const QString &key : keys)
        QVERIFY2(!stored(key).isValid(), qPrintable(key));
    dialog.storeAllPages(true);
    // None of these values was edited, so the default pass writes unchanged values too.
    for (const QString &key : keys)
        QVERIFY2(stored(key).isValid(), qPrintable(key));
    // A size is stored as one text, width and height with a comma between.
    QCOMPARE(stored("Defaults/Reminder/ReminderSpriteWindowSize").toString(), QString("128,64"));
    QCOMPARE(stored("Defaults/mnAutosaveTime").toString(), QString("120"));
}

void TestSettingsDialog::autoUpdatedRowsAreNeverDefaults()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    SettingsFrame *page = dialog.page(SettingsDialog::MainPage);
    // The key is put together from the group and key names of the setting, and the check below
    // makes sure that it really lies in the group left out of the defaults.
    const QString key = defaultsStorageKey(settings.group(sidAutoWrapMainText), settings.key(sidAutoWrapMainText));
    QVERIFY(key.startsWith("Defaults/Auto update. No Change./"));
    QVERIFY(page->storeIValue(sidAutoWrapMainText, 0, true));
    QVERIFY(page->storePValue(sidAutoReminderSpritePosition, 5, 6, true));
    // Both calls asked for a default and reported a change, yet the file has no entry. The new
    // default is held in memory only.
    QVERIFY(!stored(key).isValid());
    QCOMPARE(settings.iValue(sidAutoWrapMainText, true), 0);
    // The result tells whether the value changed; the store happens either way.
    QVERIFY(!page->storeIValue(sidDescriptionTab, 30, true));
    // 30 is already the value, so the call above returned false, but the key is written
    // nevertheless.
    QCOMPARE(stored(tabKey).toString(), QString("30"));
    QVERIFY(page->storeSValue(sidBackupDir, "/tmp/x", false));
    // The same text a second time is no change, so the result turns from true to false.
    QVERIFY(!page->storeSValue(sidBackupDir, "/tmp/x", false));
}

void TestSettingsDialog::cancelStoresNothing()
{
    Fixture fixture;
    FakeHost host;
    Settings settings;
    SettingsDialog dialog(&settings, &host, true);
    dialog.loadAllPages();
    dialog.show();
    auto *text = pageOf<DescriptionEditorSettingsFrame>(dialog, SettingsDialog::TextPage);
    text->tabBox()->setValue(99);
    auto *reminder = pageOf<ReminderSettingsFrame>(dialog, SettingsDialog::ReminderPage);
    // The current value is set to 0 and the page loaded from it, so that the factory button has
    // something to change: it ticks the box while the setting stays 0.
    settings.setIValue(sidReminderSpriteWindow, 0);
    reminder->loadPage(CurrentValues);
    reminder->factoryButton()->click();
    QVERIFY(reminder->spriteBox()->isChecked());
    dialog.cancelButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settings.iValue(sidDescriptionTab), 30);
    QCOMPARE(settings.iValue(sidReminderSpriteWindow), 0);
    // No "show" follows, as nothing was stored.
    QCOMPARE(host.calls, QStringList{"store"});

    // The edits stay in the page widgets after a cancel. Loading again replaces them, so 99
    // becomes 30 and the box is clear.
    dialog.loadAllPages();
    QCOMPARE(text->tabBox()->value(), 30);
    QVERIFY(!reminder->spriteBox()->isChecked());
}

// The pages are asked in order; the first refusal keeps the dialog open and
// the later pages are not asked.
void TestSettingsDialog::failedCheckKeepsTheDialogOpen()
{
    Fixture fixture;
    Settings settings;
    const std::unique_ptr<SettingsDialog> opened = openedDialog(settings);
    SettingsDialog &dialog = *opened;
    auto *html = pageOf<HTMLSubstSettingsFrame>(dialog, SettingsDialog::HtmlPage);
    // The new row has an empty first cell, which the HTML page refuses.
    html->table()->addRow();
    // A second problem on a later page. It must not show up in the first list of boxes.
    pageOf<ReminderSettingsFrame>(dialog, SettingsDialog::ReminderPage)->soundFileEdit()->setText("missing.wav");
    dialog.saveAllButton()->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(boxTexts(), QStringList{"Error on \"HTML Subst\" page: Cell of first column cannot be empty."});

    // The user goes to the empty row and deletes it.
    html->table()->setCurrentCell(html->table()->rowCount() - 1, 0);
    html->table()->removeRow();
    // Drops the first message, so that the list below holds only what the second attempt shows.
    QmrTest::env().clearRecords();
    dialog.saveAllButton()->click();
    // The missing sound file brings a warning but no refusal, so the dialog closes.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(boxTexts(), QStringList{"Warning: Sound file doesn't exist"});
}

void TestSettingsDialog::returnInTimingEditorIsALineBreak()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    dialog.show();
    dialog.currentRowChanged(SettingsDialog::TimingPage);
    CorrectedTextEdit *editor = pageOf<TimingSettingsFrame>(dialog, SettingsDialog::TimingPage)->editor(0);
    const QString before = editor->toPlainText();
    // With the cursor at the end, the line break lands behind the existing text and the comparison
    // below is a plain append.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(editor->toPlainText(), before + "\n");
}

void TestSettingsDialog::pageSelection_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("shown");

    QTest::newRow("table page") << 6 << 6;
    QTest::newRow("last page") << 8 << 8;
    // The test shows page 3 first, and that is the page an index outside 0 to 8 leaves in place.
    QTest::newRow("no page keeps the last shown") << -1 << 3;
    QTest::newRow("beyond the pages keeps the last shown") << 9 << 3;
}

void TestSettingsDialog::pageSelection()
{
    QFETCH(int, request);
    QFETCH(int, shown);
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.currentRowChanged(3);
    dialog.currentRowChanged(request);
    QCOMPARE(dialog.currentPage(), shown);
    // The list has to stay in step with the page, also after a refused index.
    QCOMPARE(dialog.findChild<QListWidget *>("pageList")->currentRow(), shown);
    QCOMPARE(dialog.findChild<QListWidget *>("pageList")->item(shown)->text(), dialog.page(shown)->title());
}

void TestSettingsDialog::wrongPageIndexIsReported()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    // 9 is the first index past the last page. The failed assertion goes to the presenter as a
    // box, so the test can read it.
    dialog.loadPageAt(9, 0);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QCOMPARE(QmrTest::env().presenter.boxes.first().title, QString("Assert"));
    QVERIFY(QmrTest::env().presenter.boxes.first().text.startsWith("Assert 'A6058'"));
}

void TestSettingsDialog::rememberedGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("sizeApplied");
    QTest::addColumn<bool>("positionApplied");

    QTest::newRow("nothing remembered") << QSize(-1, -1) << QPoint(-1, -1) << false << false;
    QTest::newRow("size and position") << QSize(700, 500) << QPoint(30, 40) << true << true;
    // One negative side is enough to drop the whole size.
    QTest::newRow("one negative side") << QSize(700, -1) << QPoint(-1, -1) << false << false;
    // The size still counts as applied, though cut to the screen.
    QTest::newRow("larger than the screen") << QSize(100000, 100000) << QPoint(0, 0) << true << true;
    // A position that lies on no screen is dropped, so the window cannot open out of reach.
    QTest::newRow("on no screen") << QSize(-1, -1) << QPoint(-30000, -30000) << false << false;
}

void TestSettingsDialog::rememberedGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    QFETCH(bool, sizeApplied);
    QFETCH(bool, positionApplied);
    Fixture fixture;
    // The dialog reads its geometry while it is constructed, so the services are filled first.
    fixture.services.size = size;
    fixture.services.position = position;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
    // On a screen of 1920 by 1080, 100000 by 100000 is cut to 1920 by 1080, while 700 by 500
    // stays. Without a usable size the dialog takes its smallest one.
    if (sizeApplied)
        QCOMPARE(dialog.size(), size.boundedTo(screen.size()));
    else
        QCOMPARE(dialog.size(), dialog.minimumSizeHint());
    if (positionApplied)
        QCOMPARE(dialog.pos(), position);
    else
        QVERIFY(dialog.pos() != position);

    dialog.show();
    // Resizing the shown dialog hands the new size to the services at once, without a close.
    dialog.resize(dialog.size() + QSize(10, 10));
    QCOMPARE(fixture.services.size, dialog.size());
}

void TestSettingsDialog::buttonsReappearOnShow()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    dialog.show();
    dialog.saveAllAsDefaultButton()->click();
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for any
    // button of a closed dialog and prove nothing.
    QVERIFY(dialog.saveAllAsDefaultButton()->isHidden());
    dialog.show();
    QVERIFY(!dialog.saveAllAsDefaultButton()->isHidden());
    // Cancel hides its own button in the same way, so both ways of closing are followed by a show.
    dialog.cancelButton()->click();
    QVERIFY(dialog.cancelButton()->isHidden());
    dialog.show();
    QVERIFY(!dialog.cancelButton()->isHidden());
}

QMR_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
