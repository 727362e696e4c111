#include "settingsdialogtesthelpers.h"

#include "backupsettingsframe.h"
#include "descriptioneditorsettingsframe.h"
#include "fontssettingsframe.h"
#include "htmlsubstsettingsframe.h"
#include "mainsettingsframe.h"
#include "remindersettingsframe.h"
#include "reminderscheduler.h"
#include "settingsdialog.h"
#include "stringtree.h"
#include "textutils.h"
#include "timingsettingsframe.h"
#include "userevent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCodec>
#include <QToolButton>

#include <memory>

using namespace SettingsDialogTest;

namespace {

// Tells which page holds the control of a setting, so the table-driven tests can load and store
// just that page. The description settings and sidLeafAlwaysSave are not listed and fall to the
// default branch. A setting added to another page must get its own case, or the tests would load
// the text page and compare a control that was never filled.
int pageOfSetting(int id)
{
    switch (id) {
    case sidmnDataLocale: case sidmnAutosave: case sidmnAutosaveTime: case sidmnDefaultThemesName:
    case sidTrashEnable: case sidDecimalPoint:
        return SettingsDialog::MainPage;
    case sidFontLeafWindowData: case sidFontMainEditWidgetData: case sidFontSystemData: case sidFontTreeWidgetData:
        return SettingsDialog::FontsPage;
    case sidBackupEnable: case sidBackupDir: case sidBackupKeepNewestVersion:
        return SettingsDialog::BackupPage;
    case sidReminderShowAllTaskOnStart: case sidReminderSoundFile: case sidReminderSpriteWindow:
    case sidReminderSpriteWindowSize:
        return SettingsDialog::ReminderPage;
    case sidtmStartString: case sidtmPauseString: case sidtmStopString:
        return SettingsDialog::TimingPage;
    case sidhtmlCharset:
        return SettingsDialog::HtmlPage;
    default:
        return SettingsDialog::TextPage;
    }
}

// Writes the state the way an Int setting is written in decimal, so a check box can be compared
// directly with settingText().
QString checkText(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Only the exact text "1" checks the box; "0", an empty text or any other number clears it.
void setCheck(QCheckBox *box, const QString &value)
{
    box->setChecked(value == QLatin1String("1"));
}

// The control of a setting as text: numbers in decimal, check boxes 1 or 0,
// pairs "w,h", fonts as their settings text, the charset as its setting value.
QString fieldText(SettingsDialog &dialog, int id)
{
    // The casts fail to null if a page is of another class. A case below dereferences only the
    // frame it needs, so a wrong page type shows up in the tests of that page's settings.
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    auto *fonts = qobject_cast<FontsSettingsFrame *>(dialog.page(SettingsDialog::FontsPage));
    auto *text = qobject_cast<DescriptionEditorSettingsFrame *>(dialog.page(SettingsDialog::TextPage));
    auto *backup = qobject_cast<BackupSettingsFrame *>(dialog.page(SettingsDialog::BackupPage));
    auto *reminder = qobject_cast<ReminderSettingsFrame *>(dialog.page(SettingsDialog::ReminderPage));
    auto *timing = qobject_cast<TimingSettingsFrame *>(dialog.page(SettingsDialog::TimingPage));
    auto *html = qobject_cast<HTMLSubstSettingsFrame *>(dialog.page(SettingsDialog::HtmlPage));
    switch (id) {
    case sidmnDataLocale: return main->dataLocaleBox()->currentText();
    case sidmnAutosave: return checkText(main->autosaveBox());
    case sidmnAutosaveTime: return QString::number(main->autosavePeriodBox()->value());
    case sidmnDefaultThemesName: return checkText(main->defaultThemeNameBox());
    case sidTrashEnable: return checkText(main->trashBox());
    // The decimal point is kept as the position in the list, not as the character shown, so
    // reordering the list would change the meaning of stored values.
    case sidDecimalPoint: return QString::number(main->decimalPointBox()->currentIndex());
    case sidFontSystemData: return fontToString(fonts->sample(FontsSettingsFrame::SystemSample)->font());
    case sidFontTreeWidgetData: return fontToString(fonts->sample(FontsSettingsFrame::TreeSample)->font());
    case sidFontMainEditWidgetData: return fontToString(fonts->sample(FontsSettingsFrame::TextSample)->font());
    case sidFontLeafWindowData: return fontToString(fonts->sample(FontsSettingsFrame::LeafSample)->font());
    case sidDescriptionLengthNoWait: return QString::number(text->lengthBox()->value());
    case sidDescriptionWaitingTime: return QString::number(text->waitingBox()->value());
    case sidDescriptionTab: return QString::number(text->tabBox()->value());
    case sidDescriptionPictureDirName: return text->picturesEdit()->text();
    case sidDescriptionExternalEditorPath: return text->editorEdit()->text();
    case sidDescriptionGoToEnd: return checkText(text->goToEndBox());
    case sidLeafAlwaysSave: return checkText(text->leafAlwaysSaveBox());
    case sidBackupEnable: return checkText(backup->enableBox());
    case sidBackupDir: return backup->folderEdit()->text();
    case sidBackupKeepNewestVersion: return checkText(backup->keepNewestBox());
    case sidReminderShowAllTaskOnStart: return checkText(reminder->showTodayBox());
    case sidReminderSoundFile: return reminder->soundFileEdit()->text();
    case sidReminderSpriteWindow: return checkText(reminder->spriteBox());
    case sidReminderSpriteWindowSize:
        // Two spin boxes make up one Pair setting; joining them with pointToText() gives the same
        // form that settingText() returns, for example "400,250".
        return pointToText(reminder->spriteWidthBox()->value(), reminder->spriteHeightBox()->value());
    case sidtmStartString: return timing->editor(TimingSettingsFrame::StartText)->toPlainText();
    case sidtmPauseString: return timing->editor(TimingSettingsFrame::PauseText)->toPlainText();
    case sidtmStopString: return timing->editor(TimingSettingsFrame::StopText)->toPlainText();
    case sidhtmlCharset:
        // Three controls encode one string. With the box unchecked the value is empty, with the
        // data charset button it is the word "default", and otherwise it is the name in the edit.
        // The check box is tested first because the buttons keep a state of their own while it is
        // off.
        if (!html->addCharsetBox()->isChecked())
            return QString();
        return html->dataCharsetButton()->isChecked() ? QStringLiteral("default") : html->charsetEdit()->text();
    }
    // Reached by an id without a case above. The text matches no value in the test tables, so a
    // forgotten setting fails its comparison instead of passing unnoticed.
    return QStringLiteral("<no field>");
}

// The inverse of fieldText(): puts a text in the same form into the control, as if the user had
// entered it. It changes controls only; nothing reaches the settings until the page is stored. An
// id without a case is ignored here, and fieldText() is what reveals it.
void setFieldText(SettingsDialog &dialog, int id, const QString &value)
{
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    auto *fonts = qobject_cast<FontsSettingsFrame *>(dialog.page(SettingsDialog::FontsPage));
    auto *text = qobject_cast<DescriptionEditorSettingsFrame *>(dialog.page(SettingsDialog::TextPage));
    auto *backup = qobject_cast<BackupSettingsFrame *>(dialog.page(SettingsDialog::BackupPage));
    auto *reminder = qobject_cast<ReminderSettingsFrame *>(dialog.page(SettingsDialog::ReminderPage));
    auto *timing = qobject_cast<TimingSettingsFrame *>(dialog.page(SettingsDialog::TimingPage));
    auto *html = qobject_cast<HTMLSubstSettingsFrame *>(dialog.page(SettingsDialog::HtmlPage));
    // Parsed for every id although only the sprite size uses it. Declared ahead of the switch, it
    // needs no braces of its own, since a case label may not jump over an initialised variable.
    const QPoint pair = pointFromText(value);
    switch (id) {
    case sidmnDataLocale: main->dataLocaleBox()->setCurrentText(value); break;
    case sidmnAutosave: setCheck(main->autosaveBox(), value); break;
    case sidmnAutosaveTime: main->autosavePeriodBox()->setValue(value.toInt()); break;
    case sidmnDefaultThemesName: setCheck(main->defaultThemeNameBox(), value); break;
    case sidTrashEnable: setCheck(main->trashBox(), value); break;
    case sidDecimalPoint: main->decimalPointBox()->setCurrentIndex(value.toInt()); break;
    case sidFontSystemData: fonts->sample(FontsSettingsFrame::SystemSample)->setFont(fontFromString(value)); break;
    case sidFontTreeWidgetData: fonts->sample(FontsSettingsFrame::TreeSample)->setFont(fontFromString(value)); break;
    case sidFontMainEditWidgetData:
        fonts->sample(FontsSettingsFrame::TextSample)->setFont(fontFromString(value));
        break;
    case sidFontLeafWindowData: fonts->sample(FontsSettingsFrame::LeafSample)->setFont(fontFromString(value)); break;
    case sidDescriptionLengthNoWait: text->lengthBox()->setValue(value.toInt()); break;
    case sidDescriptionWaitingTime: text->waitingBox()->setValue(value.toInt()); break;
    case sidDescriptionTab: text->tabBox()->setValue(value.toInt()); break;
    case sidDescriptionPictureDirName: text->picturesEdit()->setText(value); break;
    case sidDescriptionExternalEditorPath: text->editorEdit()->setText(value); break;
    case sidDescriptionGoToEnd: setCheck(text->goToEndBox(), value); break;
    case sidLeafAlwaysSave: setCheck(text->leafAlwaysSaveBox(), value); break;
    case sidBackupEnable: setCheck(backup->enableBox(), value); break;
    case sidBackupDir: backup->folderEdit()->setText(value); break;
    case sidBackupKeepNewestVersion: setCheck(backup->keepNewestBox(), value); break;
    case sidReminderShowAllTaskOnStart: setCheck(reminder->showTodayBox(), value); break;
    case sidReminderSoundFile: reminder->soundFileEdit()->setText(value); break;
    case sidReminderSpriteWindow: setCheck(reminder->spriteBox(), value); break;
    case sidReminderSpriteWindowSize:
        reminder->spriteWidthBox()->setValue(pair.x());
        reminder->spriteHeightBox()->setValue(pair.y());
        break;
    case sidtmStartString: timing->editor(TimingSettingsFrame::StartText)->setPlainText(value); break;
    case sidtmPauseString: timing->editor(TimingSettingsFrame::PauseText)->setPlainText(value); break;
    case sidtmStopString: timing->editor(TimingSettingsFrame::StopText)->setPlainText(value); break;
    case sidhtmlCharset:
        // An empty value just clears the check box and leaves the buttons and the edit as they
        // were, which is enough because fieldText() then looks no further.
        html->addCharsetBox()->setChecked(!value.isEmpty());
        if (value == QLatin1String("default")) {
            html->dataCharsetButton()->setChecked(true);
        } else if (!value.isEmpty()) {
            // A named charset needs both the button and the text: with the data charset button
            // still checked, fieldText() would report "default" whatever the edit holds.
            html->setCharsetButton()->setChecked(true);
            html->charsetEdit()->setText(value);
        }
        break;
    }
}

// A setting's value as text, numbers in decimal and pairs as "x,y".
QString settingText(const Settings &settings, int id, bool isDefault)
{
    switch (settings.row(id)->kind()) {
    case SettingKind::Int:
        return QString::number(settings.iValue(id, isDefault));
    case SettingKind::Pair: {
        const QPoint pair = settings.pValue(id, isDefault);
        return pointToText(pair.x(), pair.y());
    }
    default:
        return settings.sValue(id, isDefault);
    }
}

// Mirrors settingText() for the built-in values, which have their own accessors and no current or
// default variant.
QString factoryText(const Settings &settings, int id)
{
    switch (settings.row(id)->kind()) {
    case SettingKind::Int:
        return QString::number(settings.factoryIValue(id));
    case SettingKind::Pair: {
        const QPoint pair = settings.factoryPValue(id);
        return pointToText(pair.x(), pair.y());
    }
    default:
        return settings.factorySValue(id);
    }
}

// Writes through the setter that fits the kind, the reverse of settingText(). With asDefault the
// default value is set, and the current value is left for a separate call; everyField() relies on
// the two being independent.
void setSettingText(Settings &settings, int id, const QString &value, bool asDefault)
{
    switch (settings.row(id)->kind()) {
    case SettingKind::Int:
        settings.setIValue(id, value.toInt(), asDefault);
        break;
    case SettingKind::Pair: {
        const QPoint pair = pointFromText(value);
        settings.setPValue(id, pair.x(), pair.y(), asDefault);
        break;
    }
    default:
        settings.setSValue(id, value, asDefault);
    }
}

// How a page shows a stored text: the timing texts unescaped.
QString shownText(int id, const QString &value)
{
    if (id != sidtmStartString && id != sidtmPauseString && id != sidtmStopString)
        return value;
    int pos = 0;
    int errorPos = -1;
    return unescapeString(value, pos, errorPos);
}

// Builds the storage key of a setting's default value from its group and key, letting a test look
// at the storage directly instead of through Settings.
QString defaultsKey(const Settings &settings, int id)
{
    return defaultsStorageKey(settings.group(id), settings.key(id));
}

// Passes the font through fontToString(), the same function that fieldText() uses on the samples.
// Writing the font strings by hand in the test table would tie the tests to the exact layout of
// that text.
QString fontText(const char *family, int size, int weight, bool italic)
{
    QFont font(QLatin1String(family), size, weight, italic);
    return fontToString(font);
}

// Counts the face updates posted to the application.
class FaceUpdateCounter : public QObject
{
public:
    FaceUpdateCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~FaceUpdateCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The test of the receiver keeps out events sent to widgets, and the cast picks the update
        // by its class, so no event type number is needed here.
        if (watched == QCoreApplication::instance() && dynamic_cast<cet_UPDATE_FACE *>(event))
            ++count;
        // Returning false lets the event travel on, so counting does not alter what the
        // application does with it.
        return false;
    }
    int count = 0;
};

// A reminder that records what the Test asks of it.
class RecordingReminder : public ReminderScheduler
{
public:
    explicit RecordingReminder(QStringList *calls, Settings *settings)
        : m_calls(calls)
        , m_settings(settings)
    {
    }
    int setScheduler(const QString &text, const QDate &date, const QTime &time, bool) override
    {
        // The three-argument form of arg() replaces all places in one pass, so a task text that
        // itself contained "%2" would be recorded as it is.
        m_calls->append(QStringLiteral("setScheduler %1|%2|%3")
                            .arg(text, date.toString(Qt::ISODate), time.toString(QStringLiteral("hh:mm"))));
        return 0;
    }
    QString errorText() const override { return QString(); }
    void iterate() override
    {
        // The settings are read at the moment of the call, not in the constructor. The recorded
        // line therefore shows which values were in the table when the task was announced, such as
        // "iterate sound=ding.wav sprite=1 size=300x90".
        const QPoint size = m_settings->pValue(sidReminderSpriteWindowSize);
        m_calls->append(QStringLiteral("iterate sound=%1 sprite=%2 size=%3x%4")
                            .arg(m_settings->sValue(sidReminderSoundFile))
                            .arg(m_settings->iValue(sidReminderSpriteWindow))
                            .arg(size.x())
                            .arg(size.y()));
    }
    void clear(bool withLog) override { m_calls->append(QStringLiteral("clear %1").arg(withLog)); }
    void todayAllTask() override { m_calls->append(QStringLiteral("todayAllTask")); }
    void showReminderLog() override {}
    void setDelay(int, const QString &) override {}
    void setSoundFileName(const QString &) override {}
    void setSoundOff(bool) override {}
    void setSpritePosition(const QPoint &) override {}
    void installEventFilters(QObject *) override {}
    void setLogModal(bool modal) override { m_calls->append(QStringLiteral("setLogModal %1").arg(modal)); }

private:
    QStringList *m_calls;
    Settings *m_settings;
};

} // namespace

// Qt Test calls the private slots in the order of declaration; a slot ending in _data only
// supplies the rows for the slot of the same name. The executable() helper is not a slot, so it is
// not run as a test.
class TestSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void everyField_data();
    void everyField();
    void storedNumbersAreClamped_data();
    void storedNumbersAreClamped();
    void applicationValues_data();
    void applicationValues();
    void languageChangeAsksForRestartOnce();
    void facePassPostsOneUpdate_data();
    void facePassPostsOneUpdate();
    void dataCharacterSets();
    void setDataLocaleStoresAtOnce();
    void trashAppliedToTheDocument();
    void externalEditorMustBeExecutable_data();
    void externalEditorMustBeExecutable();
    void externalEditorChooser();
    void fontsActOnTheShownSample();
    void backupPage();
    void reminderSoundFile_data();
    void reminderSoundFile();
    void reminderTest_data();
    void reminderTest();
    void timingStack();

private:
    QString executable(const QString &name);
};

// Runs before each test function and again before each data row, so values stored by one row
// cannot leak into the next.
void TestSettingsPages::init()
{
    QmrTest::env().resetSettings();
}

// The values are in the text form of fieldText(). In each row the current and default values
// differ, and the typed value differs from the current one, so loading the wrong set or storing
// nothing is noticed. A check box has only two states, so there the typed value equals the
// default.
void TestSettingsPages::everyField_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // Three fonts that differ in family, size and style, rotated through the font rows so that
    // mixing up two of the values of a row changes the text.
    const QString serif = fontText("DejaVu Serif", 14, QFont::Bold, false);
    const QString mono = fontText("DejaVu Sans Mono", 9, QFont::Normal, true);
    const QString sans = fontText("DejaVu Sans", 11, QFont::Normal, false);
    QTest::newRow("autosave") << int(sidmnAutosave) << "0" << "1" << "1" << "1";
    QTest::newRow("autosave period") << int(sidmnAutosaveTime) << "300" << "200" << "450" << "450";
    QTest::newRow("data character set") << int(sidmnDataLocale) << "KOI8-R" << "ISO-8859-1" << "windows-1251"
                                        << "windows-1251";
    QTest::newRow("default theme name") << int(sidmnDefaultThemesName) << "1" << "0" << "0" << "0";
    QTest::newRow("Trash") << int(sidTrashEnable) << "0" << "1" << "1" << "1";
    QTest::newRow("decimal point") << int(sidDecimalPoint) << "2" << "1" << "1" << "1";
    QTest::newRow("system font") << int(sidFontSystemData) << serif << mono << sans << sans;
    QTest::newRow("tree font") << int(sidFontTreeWidgetData) << mono << sans << serif << serif;
    QTest::newRow("text font") << int(sidFontMainEditWidgetData) << sans << serif << mono << mono;
    QTest::newRow("Leaf font") << int(sidFontLeafWindowData) << serif << sans << mono << mono;
    QTest::newRow("length without wait") << int(sidDescriptionLengthNoWait) << "500" << "700" << "900" << "900";
    QTest::newRow("waiting time") << int(sidDescriptionWaitingTime) << "100" << "200" << "300" << "300";
    QTest::newRow("tab size") << int(sidDescriptionTab) << "40" << "50" << "60" << "60";
    QTest::newRow("pictures folder") << int(sidDescriptionPictureDirName) << "pics" << "img" << "<FileBase>.p"
                                     << "<FileBase>.p";
    // An emptied field is a value of its own: the empty text must be stored and must not fall back
    // to "pics" or "img".
    QTest::newRow("pictures folder emptied") << int(sidDescriptionPictureDirName) << "pics" << "img" << "" << "";
    QTest::newRow("external editor") << int(sidDescriptionExternalEditorPath) << "/bin/sh" << "" << "/bin/cat"
                                     << "/bin/cat";
    QTest::newRow("go to end") << int(sidDescriptionGoToEnd) << "1" << "0" << "0" << "0";
    QTest::newRow("save Leaf always") << int(sidLeafAlwaysSave) << "1" << "0" << "0" << "0";
    QTest::newRow("backup") << int(sidBackupEnable) << "1" << "0" << "0" << "0";
    // The tab typed into the folder comes back from the settings as a blank, which is why the
    // typed and stored columns differ here.
    QTest::newRow("backup folder") << int(sidBackupDir) << "/tmp/a" << "/tmp/b" << "/tmp/c\td" << "/tmp/c d";
    QTest::newRow("keep newest") << int(sidBackupKeepNewestVersion) << "0" << "1" << "1" << "1";
    QTest::newRow("today's tasks") << int(sidReminderShowAllTaskOnStart) << "0" << "1" << "1" << "1";
    QTest::newRow("sound file") << int(sidReminderSoundFile) << "bell.wav" << "ding.wav" << "ring.wav"
                                << "ring.wav";
    QTest::newRow("sprite") << int(sidReminderSpriteWindow) << "0" << "1" << "1" << "1";
    QTest::newRow("sprite size") << int(sidReminderSpriteWindowSize) << "200,100" << "300,150" << "400,250"
                                 << "400,250";
    // Checks the escaping in both directions. The current value holds a backslash and an n that
    // must load as a line break, while the typed tab and quotes must be stored as \t and \".
    QTest::newRow("start text") << int(sidtmStartString) << "Go\\n%1" << "Start %1" << "Begin\t%1 \"now\""
                                << "Begin\\t%1 \\\"now\\\"";
    // A typed backslash is doubled and a line break becomes \n, so reading the stored text back
    // cannot mistake one for the other.
    QTest::newRow("pause text") << int(sidtmPauseString) << "%1 - %2" << "%1 to %2" << "a\\b\nc" << "a\\\\b\\nc";
    QTest::newRow("stop text") << int(sidtmStopString) << "Sum %1" << "Total %1" << "Done %1" << "Done %1";
    // The three charset rows go through the states of the page: no charset, the data's own and a
    // named one. Each starts from a different current state, so the controls have to be switched
    // rather than merely left alone.
    QTest::newRow("charset off") << int(sidhtmlCharset) << "koi8-r" << "default" << "" << "";
    QTest::newRow("charset of the data") << int(sidhtmlCharset) << "" << "koi8-r" << "default" << "default";
    QTest::newRow("charset named") << int(sidhtmlCharset) << "default" << "" << "windows-1251" << "windows-1251";
}

// Each field loads from the current, factory and default values, and
// stores what was typed as the current value or as the default, with its
// "Defaults/" key written only for the default.
void TestSettingsPages::everyField()
{
    QFETCH(int, id);
    QFETCH(QString, current);
    QFETCH(QString, defaultValue);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The list may spell a character set in another case than the setting does, so the shown text
    // is compared without regard to case. The stored value is still compared exactly below.
    const Qt::CaseSensitivity cs = id == sidmnDataLocale ? Qt::CaseInsensitive : Qt::CaseSensitive;

    for (const bool asDefault : {false, true}) {
        // init() runs once per row, but this loop needs two fresh starts; without the reset the
        // second round would find the values stored by the first.
        QmrTest::env().resetSettings();
        Fixture fixture;
        FakeHost host;
        Settings settings;
        // The current and the default value are both set before the dialog exists, so the page has
        // three distinguishable sources to load from.
        setSettingText(settings, id, current, false);
        setSettingText(settings, id, defaultValue, true);
        // Taken after the default was set, so it holds the key's text before the page is stored.
        // The qualified name is needed because the local variable stored hides the helper
        // function.
        const QString storedBefore = SettingsDialogTest::stored(defaultsKey(settings, id)).toString();
        SettingsDialog dialog(&settings, &host, true);
        const int page = pageOfSetting(id);

        // The current values are loaded last because the typing below has to start from them.
        // Loading three times in a row also shows that each load replaces what the previous one
        // left in the control.
        dialog.loadPageAt(page, FactoryValues);
        QCOMPARE(fieldText(dialog, id).compare(shownText(id, factoryText(settings, id)), cs), 0);
        dialog.loadPageAt(page, DefaultValues);
        QCOMPARE(fieldText(dialog, id).compare(shownText(id, defaultValue), cs), 0);
        dialog.loadPageAt(page, CurrentValues);
        QCOMPARE(fieldText(dialog, id).compare(shownText(id, current), cs), 0);

        setFieldText(dialog, id, typed);
        dialog.page(page)->storePage(asDefault, false);
        // The chosen value must have changed and the other one must have stayed. For the autosave
        // period, storing as current gives 450 with the default still 200; storing as default
        // gives 450 with the current value still 300.
        QCOMPARE(settingText(settings, id, asDefault), stored);
        QCOMPARE(settingText(settings, id, !asDefault), asDefault ? current : defaultValue);
        const QString storage = SettingsDialogTest::stored(defaultsKey(settings, id)).toString();
        // Storing as current must not touch the default's key, so its text is compared with the
        // one read before.
        QCOMPARE(storage, asDefault ? stored : storedBefore);
        // Loading and storing a single page with valid values must not raise a message.
        QCOMPARE(boxTexts(), QStringList());
    }
}

// The rows show the limits of the controls: the autosave period runs from 10 to 10000, the tab
// size from 10 to 500, and the length starts at 0. The decimal point is a choice rather than a
// range, so an unknown 7 falls back to entry 0 and not to the last entry.
void TestSettingsPages::storedNumbersAreClamped_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<QString>("shown");

    QTest::newRow("autosave period below") << int(sidmnAutosaveTime) << "5" << "10";
    QTest::newRow("autosave period above") << int(sidmnAutosaveTime) << "99999" << "10000";
    QTest::newRow("decimal point unknown") << int(sidDecimalPoint) << "7" << "0";
    QTest::newRow("decimal point negative") << int(sidDecimalPoint) << "-1" << "0";
    QTest::newRow("tab size below") << int(sidDescriptionTab) << "3" << "10";
    QTest::newRow("tab size above") << int(sidDescriptionTab) << "900" << "500";
    QTest::newRow("length negative") << int(sidDescriptionLengthNoWait) << "-5" << "0";
    QTest::newRow("waiting time above") << int(sidDescriptionWaitingTime) << "20000" << "10000";
    // The two halves are limited separately: the width 10 is raised to 64 and the height 5000 is
    // cut to 2000.
    QTest::newRow("sprite size") << int(sidReminderSpriteWindowSize) << "10,5000" << "64,2000";
}

// A number in the storage can be anything; the page shows and stores it
// within its range.
void TestSettingsPages::storedNumbersAreClamped()
{
    QFETCH(int, id);
    QFETCH(QString, storedValue);
    QFETCH(QString, shown);
    Fixture fixture;
    {
        // This table serves only to build the key. The value is written straight to the storage,
        // past the setters, and a second table created afterwards has to read it from there.
        Settings probe;
        MyRegistry().setValue(defaultsKey(probe, id), storedValue);
    }
    Settings settings;
    // Shows that the table passes the number on unchanged, for example 99999, so the limit seen
    // below is the work of the page.
    QCOMPARE(settingText(settings, id, true), storedValue);
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadPageAt(pageOfSetting(id), DefaultValues);
    QCOMPARE(fieldText(dialog, id), shown);
    // No current value was set, so the current value comes from the stored default and is out of
    // range in the same way.
    dialog.loadPageAt(pageOfSetting(id), CurrentValues);
    QCOMPARE(fieldText(dialog, id), shown);
    dialog.page(pageOfSetting(id))->storePage(false, false);
    // Storing the untouched page replaces the current value by the one shown: a stored period of 5
    // is saved as 10.
    QCOMPARE(settingText(settings, id, false), shown);
}

// The last column joins the five shown values with blanks. The rows give the limits 0 to 99, 0 to
// 30 and 0 to 8 for the numbers. A version outside the list, 0 or 7, shows as 3, and an unknown
// style shows as "default".
void TestSettingsPages::applicationValues_data()
{
    QTest::addColumn<int>("loadLast");
    QTest::addColumn<int>("recents");
    QTest::addColumn<double>("faceRate");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("shown");

    QTest::newRow("in range") << 4 << 20 << 1.5 << "Fusion" << 2 << "4 20 1.5 Fusion 2";
    QTest::newRow("below the ranges") << -3 << -1 << -2.0 << "default" << 0 << "0 0 0 default 3";
    QTest::newRow("above the ranges") << 500 << 100 << 20.0 << "default" << 7 << "99 30 8 default 3";
    QTest::newRow("unknown style") << 1 << 1 << 1.0 << "Motif" << 1 << "1 1 1 default 1";
}

// The application's values are shown within the page's ranges, reset to
// their factory values with the page, and stored back to the application.
void TestSettingsPages::applicationValues()
{
    QFETCH(int, loadLast);
    QFETCH(int, recents);
    QFETCH(double, faceRate);
    QFETCH(QString, style);
    QFETCH(int, version);
    QFETCH(QString, shown);
    Fixture fixture;
    // These values belong to the application and not to the settings table, so they are placed in
    // the fixture's services before the dialog is built.
    fixture.services.loadLast = loadLast;
    fixture.services.recents = recents;
    fixture.services.faceRate = faceRate;
    fixture.services.style = style;
    fixture.services.version = version;
    fixture.services.language = 5;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    // Captures the frame pointer by value and reads the boxes at each call, so the same lambda
    // serves before and after the buttons are used. A double prints without trailing zeros, which
    // is why 8.0 appears as "8" in the table.
    const auto shownValues = [main] {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(main->loadLastBox()->value())
            .arg(main->recentsBox()->value())
            .arg(main->faceSizeBox()->value())
            .arg(main->styleBox()->currentText(), main->versionBox()->currentText());
    };
    main->loadPage(DefaultValues);
    QCOMPARE(shownValues(), shown);
    QCOMPARE(main->languageBox()->currentIndex(), 5);
    // These values have no separate default, so loading the default and the current values must
    // show the same.
    main->loadPage(CurrentValues);
    QCOMPARE(shownValues(), shown);

    main->factoryButton()->click();
    // The factory value of recents is 10 and that of the version is 3. The face size 0 is the
    // minimum of its box and is shown as "Auto", while value() still returns 0.
    QCOMPARE(shownValues(), QString("0 10 0 default 3"));
    QCOMPARE(main->faceSizeBox()->text(), QString("Auto"));
    // The language is left out of the factory reset, so the button cannot cause a language change.
    QCOMPARE(main->languageBox()->currentIndex(), 5);

    // Takes the page back from the factory values to those of the application, so only the three
    // fields changed below differ from the services.
    main->loadPage(CurrentValues);
    main->loadLastBox()->setValue(7);
    main->recentsBox()->setValue(12);
    main->styleBox()->setCurrentText("Fusion");
    // Storing as default still writes to the application, for there is only one place to keep
    // these values.
    main->storePage(true, false);
    QCOMPARE(fixture.services.loadLast, 7);
    QCOMPARE(fixture.services.recents, 12);
    QCOMPARE(fixture.services.style, QString("Fusion"));
    QCOMPARE(fixture.services.newLanguage, 5);
}

// The services keep two language values: language is the one in effect and newLanguage is the one
// asked for. A message is due when the stored choice differs from the language in effect.
void TestSettingsPages::languageChangeAsksForRestartOnce()
{
    Fixture fixture;
    fixture.services.language = 0;
    Settings settings;
    // The message boxes are compared as a whole list below, so a message from any other page would
    // fail the test.
    useExistingBackupFolder(settings);
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    // The list has an entry for each QLocale::Language value, starting at 0, so an index can be
    // used as a language and QLocale::German addresses its own row.
    QCOMPARE(main->languageBox()->count(), int(QLocale::LastLanguage) + 1);
    QVERIFY(main->languageBox()->itemText(1).startsWith("native"));
    QVERIFY(main->languageBox()->itemText(QLocale::German).startsWith("German ("));
    main->languageBox()->setCurrentIndex(QLocale::German);
    dialog.storeAllPages(true);
    QCOMPARE(boxTexts(),
             QStringList{"Settings are changed: Need restart application Quillmere for changes take effect"});
    QCOMPARE(fixture.services.newLanguage, int(QLocale::German));

    // The next opening shows the language in effect and asks for it, silently.
    QmrTest::env().clearRecords();
    dialog.loadAllPages();
    QCOMPARE(main->languageBox()->currentIndex(), 0);
    dialog.storeAllPages(false);
    QCOMPARE(boxTexts(), QStringList());
    // Storing the shown language again withdraws the earlier request: German is replaced by 0,
    // which is already in effect, so there is nothing to restart for.
    QCOMPARE(fixture.services.newLanguage, 0);
}

// The stored version is 3 in every row, so a typed 3 means unchanged. Changing both values must
// still give one update, not two.
void TestSettingsPages::facePassPostsOneUpdate_data()
{
    QTest::addColumn<double>("storedRate");
    QTest::addColumn<double>("typedRate");
    QTest::addColumn<int>("typedVersion");
    QTest::addColumn<int>("rateWrites");
    QTest::addColumn<int>("updates");

    QTest::newRow("nothing changed") << 1.25 << 1.25 << 3 << 0 << 0;
    QTest::newRow("face size changed") << 1.25 << 1.5 << 3 << 1 << 1;
    QTest::newRow("version changed") << 1.25 << 1.25 << 2 << 0 << 1;
    QTest::newRow("both changed") << 1.25 << 2.0 << 1 << 1 << 1;
    // The rates are compared in thousandths: 1.2504 and 1.25 both round to 1250, so the stored
    // rate is neither rewritten nor announced.
    QTest::newRow("same thousandths") << 1.2504 << 1.25 << 3 << 0 << 0;
}

void TestSettingsPages::facePassPostsOneUpdate()
{
    QFETCH(double, storedRate);
    QFETCH(double, typedRate);
    QFETCH(int, typedVersion);
    QFETCH(int, rateWrites);
    QFETCH(int, updates);
    Fixture fixture;
    fixture.services.faceRate = storedRate;
    fixture.services.version = 3;
    Settings settings;
    useExistingBackupFolder(settings);
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    main->faceSizeBox()->setValue(typedRate);
    main->versionBox()->setCurrentText(QString::number(typedVersion));
    // Delivers events already posted while the dialog was loaded and edited, before the counter
    // exists, so that only the updates caused by storing are counted.
    QCoreApplication::processEvents();
    FaceUpdateCounter counter;
    dialog.storeAllPages(false);
    // The update is posted, not sent, so it reaches the filter only when the event loop runs;
    // without this line the count would stay 0.
    QCoreApplication::processEvents();
    // Counts the writes instead of comparing the rate, because an unneeded write of an equal rate
    // could not be seen in the value.
    QCOMPARE(fixture.services.faceRateWrites, rateWrites);
    QCOMPARE(fixture.services.version, typedVersion);
    QCOMPARE(counter.count, updates);
}

// First checks the offered list, then how a stored name is matched to it. "System" is an entry of
// its own at the front and no codec name, so it is exempt from the codec check and from the
// sorting.
void TestSettingsPages::dataCharacterSets()
{
    const QStringList names = MainSettingsFrame::dataCharacterSets();
    QCOMPARE(names.first(), QString("System"));
    QVERIFY(names.contains("UTF-8"));
    QVERIFY(names.contains("windows-1251"));
    for (const QString &name : names) {
        // UTF-16 and UTF-32 use several bytes even for plain ASCII characters, so they cannot be
        // offered for data that is expected to be ASCII compatible.
        QVERIFY2(!name.contains("UTF-16", Qt::CaseInsensitive) && !name.contains("UTF-32", Qt::CaseInsensitive),
                 qPrintable(name));
        QVERIFY2(name == "System" || isAsciiCompatibleCodec(QTextCodec::codecForName(name.toLatin1())),
                 qPrintable(name));
    }
    QStringList sorted = names.mid(1);
    // A case-sensitive order puts capitals first, so "UTF-8" comes before "windows-1251".
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(names.mid(1), sorted);

    // An unknown set shows as "System", which stores the locale's set.
    Fixture fixture;
    Settings settings;
    settings.setSValue(sidmnDataLocale, "no-such-set");
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadPageAt(SettingsDialog::MainPage, CurrentValues);
    QCOMPARE(fieldText(dialog, sidmnDataLocale), QString("System"));
    // Showing the page must not repair the setting; the unknown name is replaced only when the
    // page is stored.
    QCOMPARE(settings.sValue(sidmnDataLocale), QString("no-such-set"));
    dialog.page(SettingsDialog::MainPage)->storePage(false, false);
    QCOMPARE(settings.sValue(sidmnDataLocale), QString::fromLatin1(QTextCodec::codecForLocale()->name()));
    // An alias finds its set.
    settings.setSValue(sidmnDataLocale, "Windows1251");
    dialog.loadPageAt(SettingsDialog::MainPage, CurrentValues);
    QCOMPARE(fieldText(dialog, sidmnDataLocale), QString("windows-1251"));
}

// setDataLocale() acts on its own, without storePage(): it saves the chosen set and informs the
// host. The order of the host's calls matters and is compared too, first the store and then the
// modified mark.
void TestSettingsPages::setDataLocaleStoresAtOnce()
{
    Fixture fixture;
    FakeHost host;
    Settings settings;
    SettingsDialog dialog(&settings, &host, true);
    dialog.loadAllPages();
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    main->dataLocaleBox()->setCurrentText("KOI8-R");
    main->setDataLocale();
    QCOMPARE(settings.sValue(sidmnDataLocale), QString("KOI8-R"));
    QCOMPARE(host.calls, (QStringList{"store", "modified 1"}));
    dialog.show();
    // Cancel drops what is still unsaved in the fields, but the character set was already stored
    // and must survive it.
    dialog.cancelButton()->click();
    QCOMPARE(settings.sValue(sidmnDataLocale), QString("KOI8-R"));
}

// Storing the page has to do two things with the Trash choice: pass it to the host, after a store,
// and keep it in the settings. Here the box is cleared, so the host gets 0.
void TestSettingsPages::trashAppliedToTheDocument()
{
    Fixture fixture;
    FakeHost host;
    Settings settings;
    SettingsDialog dialog(&settings, &host, true);
    dialog.loadAllPages();
    auto *main = qobject_cast<MainSettingsFrame *>(dialog.page(SettingsDialog::MainPage));
    main->trashBox()->setChecked(false);
    main->storePage(false, false);
    QCOMPARE(host.calls, (QStringList{"store", "trash 0"}));
    QCOMPARE(settings.iValue(sidTrashEnable), 0);
}

// Creates a small script in the temporary folder that its owner may run, and returns its path. The
// file is closed before the rights are set, so its content is on disk by then. Calling it twice
// with the same name overwrites the first script.
QString TestSettingsPages::executable(const QString &name)
{
    const QString path = QmrTest::env().tempPath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The texts in angle brackets stand for files whose paths are known only at run time; the test
// replaces them. An empty path is accepted and means that no editor is set.
void TestSettingsPages::externalEditorMustBeExecutable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("none") << "" << true;
    QTest::newRow("a program") << "/bin/sh" << true;
    QTest::newRow("a script of the user") << "<script>" << true;
    QTest::newRow("a text file") << "<text>" << false;
    // A folder usually carries the execute permission as well, so that permission alone must not
    // be enough to be accepted.
    QTest::newRow("a folder") << "/tmp" << false;
    QTest::newRow("missing") << "/no/such/editor" << false;
    // The whole text is taken as one file name. Although /bin/sh exists, no file is called
    // "/bin/sh -c rm", so arguments are refused.
    QTest::newRow("a command line") << "/bin/sh -c rm" << false;
}

void TestSettingsPages::externalEditorMustBeExecutable()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    if (path == "<script>")
        path = executable("editor.sh");
    if (path == "<text>") {
        path = QmrTest::env().tempPath("notes.txt");
        QFile file(path);
        // Opening for writing creates the empty file, and leaving the block closes it. It gets no
        // execute permission, which makes it the counterpart of the script.
        file.open(QIODevice::WriteOnly);
    }
    Fixture fixture;
    Settings settings;
    const std::unique_ptr<SettingsDialog> opened = openedDialog(settings);
    SettingsDialog &dialog = *opened;
    auto *text = qobject_cast<DescriptionEditorSettingsFrame *>(dialog.page(SettingsDialog::TextPage));
    text->editorEdit()->setText(path);
    dialog.saveAllButton()->click();
    // An accepted path lets Save all close the dialog; a refused one keeps it open, so the user
    // can correct the field named in the message.
    QCOMPARE(!dialog.isVisible(), accepted);
    QCOMPARE(boxTexts(), accepted ? QStringList()
                                  : QStringList{QString("Error on \"Text\" page: The external editor \"%1\" is not an "
                                                        "executable file.")
                                                    .arg(path)});
}

void TestSettingsPages::externalEditorChooser()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *text = qobject_cast<DescriptionEditorSettingsFrame *>(dialog.page(SettingsDialog::TextPage));
    text->editorEdit()->setText("/bin/sh");
    const QString script = executable("edit.sh");
    // The answers are used up one per click: a file that does not exist, the script, and an empty
    // path, which stands for a cancelled chooser.
    fixture.chooser.paths << QmrTest::env().tempPath("missing.txt") << script << QString();
    text->editorButton()->click();
    // The missing file raises one message and leaves the old path in the field. The recorded
    // question also shows that the chooser starts from the path now in the field.
    QCOMPARE(text->editorEdit()->text(), QString("/bin/sh"));
    QCOMPARE(fixture.chooser.questions, QStringList{"file Open external editor|/bin/sh|Program files (*)"});
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    text->editorButton()->click();
    QCOMPARE(text->editorEdit()->text(), script);
    text->editorButton()->click();
    // Cancelling keeps the script chosen by the click before.
    QCOMPARE(text->editorEdit()->text(), script);
}

void TestSettingsPages::fontsActOnTheShownSample()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *fonts = qobject_cast<FontsSettingsFrame *>(dialog.page(SettingsDialog::FontsPage));
    fonts->sampleBox()->setCurrentIndex(FontsSettingsFrame::TreeSample);
    // The cast is needed because QCOMPARE wants both sides to be of the same type, and an
    // enumerator is not an int.
    QCOMPARE(fonts->sampleStack()->currentIndex(), int(FontsSettingsFrame::TreeSample));
    const QFont chosen(QStringLiteral("DejaVu Serif"), 17);
    // Only one font is queued, so the first click receives it and the second finds none left.
    fixture.chooser.fonts << chosen;
    fonts->selectFontButton()->click();
    QCOMPARE(fonts->sample(FontsSettingsFrame::TreeSample)->font().pointSize(), 17);
    // The hidden samples must not follow: the text sample still has the size of the application's
    // font.
    QCOMPARE(fonts->sample(FontsSettingsFrame::TextSample)->font().pointSize(), QApplication::font().pointSize());
    fonts->selectFontButton()->click();  // cancelled
    QCOMPARE(fonts->sample(FontsSettingsFrame::TreeSample)->font().pointSize(), 17);
    // Choosing a font changes only the sample; the setting keeps the application's font until the
    // page is stored.
    QCOMPARE(settings.sValue(sidFontTreeWidgetData), fontToString(QApplication::font()));

    fonts->factoryButton()->click();
    QCOMPARE(fontToString(fonts->sample(FontsSettingsFrame::TreeSample)->font()),
             settings.factorySValue(sidFontTreeWidgetData));
    // Neither the chooser nor the factory button may restyle the application. Storing the page
    // does, and exactly once, with the system font and not with the three others.
    QVERIFY(fixture.services.appliedFonts.isEmpty());
    fonts->storePage(false, false);
    QCOMPARE(fixture.services.appliedFonts.size(), 1);
    QCOMPARE(fontToString(fixture.services.appliedFonts.first()), settings.sValue(sidFontSystemData));
}

// Covers three things in turn: the check box enables the other controls, the check of the page
// warns without refusing, and the chooser fills in the folder.
void TestSettingsPages::backupPage()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *backup = qobject_cast<BackupSettingsFrame *>(dialog.page(SettingsDialog::BackupPage));
    QVERIFY(!backup->enableBox()->isChecked());
    QVERIFY(!backup->folderEdit()->isEnabled());
    QVERIFY(!backup->selectButton()->isEnabled());
    QVERIFY(!backup->keepNewestBox()->isEnabled());
    backup->enableBox()->setChecked(true);
    QVERIFY(backup->folderEdit()->isEnabled() && backup->selectButton()->isEnabled()
            && backup->keepNewestBox()->isEnabled());

    backup->folderEdit()->setText(QmrTest::env().tempPath("no-such-folder"));
    // checkPage() returns true even for a missing folder, so the message is a warning and does not
    // stop the user from saving.
    QVERIFY(backup->checkPage());
    QCOMPARE(boxTexts(), QStringList{"Warning: Folder for backup doesn't exist"});
    QmrTest::env().clearRecords();
    backup->folderEdit()->setText(QString());
    // An empty folder gives no warning; the records were cleared first so that the earlier one is
    // not counted again.
    QVERIFY(backup->checkPage());
    QCOMPARE(boxTexts(), QStringList());

    fixture.chooser.paths << QmrTest::env().applicationFolder();
    backup->folderEdit()->setText("/start");
    backup->selectButton()->click();
    QCOMPARE(backup->folderEdit()->text(), QmrTest::env().applicationFolder());
    QCOMPARE(fixture.chooser.questions, QStringList{"folder Select directory|/start"});
}

// A bare file name is looked up in the application folder, where reminder.wav exists. An empty
// name means that no sound is set, so nothing is missing.
void TestSettingsPages::reminderSoundFile_data()
{
    QTest::addColumn<QString>("sound");
    QTest::addColumn<bool>("warned");

    QTest::newRow("in the application folder") << "reminder.wav" << false;
    QTest::newRow("missing") << "missing.wav" << true;
    QTest::newRow("none") << "" << false;
}

void TestSettingsPages::reminderSoundFile()
{
    QFETCH(QString, sound);
    QFETCH(bool, warned);
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *reminder = qobject_cast<ReminderSettingsFrame *>(dialog.page(SettingsDialog::ReminderPage));
    reminder->soundFileEdit()->setText(sound);
    QVERIFY(reminder->checkPage());
    QCOMPARE(boxTexts(), warned ? QStringList{"Warning: Sound file doesn't exist"} : QStringList());

    // Switching the box off and on again tests both directions, whatever state the page was loaded
    // with.
    reminder->spriteBox()->setChecked(false);
    QVERIFY(!reminder->spriteWidthBox()->isEnabled() && !reminder->spriteHeightBox()->isEnabled());
    reminder->spriteBox()->setChecked(true);
    QVERIFY(reminder->spriteWidthBox()->isEnabled() && reminder->spriteHeightBox()->isEnabled());

    reminder->soundFileEdit()->setText("reminder.wav");
    reminder->selectButton()->click();
    // The chooser gets the full path, built from the application folder and the relative name in
    // the field. No answer is queued here, so only the question is of interest.
    QCOMPARE(fixture.chooser.questions,
             QStringList{QString("file Open sound file|%1|Sound files (*.wav)")
                             .arg(QmrTest::env().applicationFolder() + "/reminder.wav")});
}

void TestSettingsPages::reminderTest_data()
{
    QTest::addColumn<bool>("today");
    QTest::addColumn<bool>("sprite");
    QTest::addColumn<QStringList>("calls");

    // The clock of the test stands at 2026-03-10 09:05:30. The task is scheduled for 09:05 without
    // the seconds and is dated one day earlier, the 9th. The task text writes the time unpadded,
    // "9:5", while the recorder pads it to "09:05".
    const QString schedule = "setScheduler 9:5 \"Test\"|2026-03-09|09:05";
    QTest::newRow("with the floating button")
        << false << true << QStringList{"clear 1", schedule, "iterate sound=ding.wav sprite=1 size=300x90"};
    // Today's tasks are asked for after the task was scheduled and before the announcement.
    QTest::newRow("without it, with today's tasks")
        << true << false
        << QStringList{"clear 1", schedule, "todayAllTask", "iterate sound=ding.wav sprite=0 size=300x90"};
}

// The Test announces a task due this minute with the page's unsaved values,
// in a table and a reminder of its own.
void TestSettingsPages::reminderTest()
{
    QFETCH(bool, today);
    QFETCH(bool, sprite);
    QFETCH(QStringList, calls);
    Fixture fixture;
    QStringList recorded;
    // The lambda refers to the local list, so the factory is put back at the end of the test. It
    // also records whether a master was passed, which must not be the case for the Test.
    setReminderSchedulerFactory([&recorded](QWidget *, Settings *settings, ReminderScheduler *master) {
        recorded.append(QStringLiteral("created master=%1").arg(master != nullptr));
        // The explicit conversion makes the lambda return a pointer to the base class, the type
        // named in the line itself, rather than to RecordingReminder.
        return std::unique_ptr<ReminderScheduler>(std::make_unique<RecordingReminder>(&recorded, settings));
    });
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *reminder = qobject_cast<ReminderSettingsFrame *>(dialog.page(SettingsDialog::ReminderPage));
    // A fixed clock makes the task's text, date and time predictable.
    reminder->setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 5, 30)); });
    reminder->showTodayBox()->setChecked(today);
    reminder->spriteBox()->setChecked(sprite);
    // The control character must become a blank before the name is used. The hex escape ends at
    // the dot, which is no hex digit, so the string holds "ding", one control character and
    // ".wav".
    reminder->soundFileEdit()->setText("ding\x01.wav");
    reminder->spriteWidthBox()->setValue(300);
    reminder->spriteHeightBox()->setValue(90);
    reminder->testButton()->click();
    // The first Test creates the reminder and makes its log modal before the usual calls. The list
    // is copied because replaceInStrings() changes its object, and calls is needed unchanged
    // below.
    QCOMPARE(recorded, (QStringList{"created master=0", "setLogModal 1"}
                        + QStringList(calls).replaceInStrings("ding.wav", "ding .wav")));

    recorded.clear();
    reminder->soundFileEdit()->setText("ding.wav");
    reminder->testButton()->click();
    // The second Test repeats only the calls, without a creation line, so the reminder of the
    // first click is used again. It starts with a clear, which removes the earlier test task.
    QCOMPARE(recorded, calls);
    // The window's own settings are untouched.
    QCOMPARE(settings.sValue(sidReminderSoundFile), QString("reminder.wav"));
    // The Test ran with 300x90 and ding.wav, yet the table still holds 128x64 and reminder.wav, so
    // the page's values went to a table of its own.
    QCOMPARE(settings.pValue(sidReminderSpriteWindowSize), QPoint(128, 64));
    setReminderSchedulerFactory(nullptr);
}

// The list and the stack of editors are joined only by the user's choice. Someone who sets the
// list in code has to switch the stack separately.
void TestSettingsPages::timingStack()
{
    Fixture fixture;
    Settings settings;
    SettingsDialog dialog(&settings, nullptr, true);
    dialog.loadAllPages();
    auto *timing = qobject_cast<TimingSettingsFrame *>(dialog.page(SettingsDialog::TimingPage));
    // A change made by the program does not switch the editor; the user's choice does.
    timing->textBox()->setCurrentIndex(TimingSettingsFrame::StopText);
    QCOMPARE(timing->editorStack()->currentIndex(), int(TimingSettingsFrame::StartText));
    // One step up from the last entry selects the pause text. A key press counts as the user's
    // choice, so this time the stack follows.
    QTest::keyClick(timing->textBox(), Qt::Key_Up);
    QCOMPARE(timing->textBox()->currentIndex(), int(TimingSettingsFrame::PauseText));
    QCOMPARE(timing->editorStack()->currentIndex(), int(TimingSettingsFrame::PauseText));
    timing->factoryButton()->click();
    // The factory button resets the texts but must leave the user on the editor being shown.
    QCOMPARE(timing->editorStack()->currentIndex(), int(TimingSettingsFrame::PauseText));
    QCOMPARE(timing->editor(TimingSettingsFrame::PauseText)->toPlainText(), QString("%1 - %2"));
}

// The test class with Q_OBJECT is defined in this source and not in a header, so the moc output
// has to be included after it, at the end.
QMR_TEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
