/*
 * Moves the main options between the page's controls and two stores: the settings, read and
 * written by id, and the application services, which hold values such as the style, the recents
 * count and the face size. loadPage takes factory values for the latter from the constants below,
 * except for the language, which comes from the services for any source. storePage runs either an
 * ordinary pass or a face pass, and the face pass posts an update event when the size or version
 * differs. setDataLocale writes the character set at once, without waiting for the page to be
 * stored.
 */
#include "mainsettingsframe.h"

#include "diagnostics.h"
#include "keyaction.h"
#include "languagelist.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "settingsdialogservices.h"
#include "symbolsdialog.h"
#include "userevent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTextCodec>
#include <QToolButton>

#include <cmath>

namespace {

const QLatin1String systemCharacterSet("System");
const QLatin1String defaultStyle("default");
const QLatin1String vistaStyle("WindowsVistaMod");
const int autosaveIndent = 40;
const int localeBoxLetters = 15;
const int factoryLoadLast = 0;
const double factoryFaceRate = 0;
const int factoryRecents = 10;
const int factoryFaceVersion = 3;
// The face size is compared in thousandths.
const double faceRateUnits = 1000.0;

// Falls back in two steps: the wanted text, then the fallback text, then the first entry. A stored
// style that is no longer installed therefore selects "default".
void selectText(QComboBox *box, const QString &text, const QString &fallback)
{
    int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = box->findText(fallback, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(qMax(index, 0));
}

long faceUnits(double coefficient)
{
    return std::lround(coefficient * faceRateUnits);
}

void postUpdateFace()
{
    // The event must come from new, because postEvent takes ownership and deletes it after
    // delivery. It is handled later from the event loop, not inside this call.
    QCoreApplication::postEvent(QCoreApplication::instance(), new cet_UPDATE_FACE);
}

} // namespace

MainSettingsFrame::MainSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                     const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_language(new QComboBox(this))
    , m_dataLocale(new QComboBox(this))
    , m_symbols(createToolButton(QStringLiteral(":/Symbols"), 1, 16))
    , m_setLocale(createToolButton(QStringLiteral(":/Disketa"), 1, 16))
    , m_autosave(new QCheckBox(tr("Autosave"), this))
    , m_autosavePeriod(createSpinBox(autosavePeriodRange, this))
    , m_loadLast(createSpinBox(loadLastCountRange, this))
    , m_defaultThemeName(new QCheckBox(tr("Set default theme name"), this))
    , m_trash(new QCheckBox(tr("Use Trash"), this))
    , m_recents(createSpinBox(recentsCountRange, this))
    , m_decimalPoint(new QComboBox(this))
    , m_faceSize(createDoubleSpinBox(faceRateCoefRange, faceRateCoefStep, this))
    , m_style(new QComboBox(this))
    , m_version(new QComboBox(this))
{
    m_language->setToolTip(tr("Language of interface"));
    // The index of an item is the language number given to the services, so these items must keep
    // the order in which they arrive.
    m_language->addItems(languageListItems());
    m_dataLocale->setToolTip(tr("Data character set"));
    m_dataLocale->addItems(dataCharacterSets());
    m_autosave->setToolTip(tr("Autosave"));
    m_autosavePeriod->setToolTip(tr("Autosave period"));
    m_loadLast->setToolTip(tr("Load last file count"));
    m_defaultThemeName->setToolTip(tr("Set default theme name as current date"));
    m_trash->setToolTip(tr("Delete to Trash"));
    m_recents->setToolTip(tr("Maximum count of recent files"));
    m_decimalPoint->setToolTip(tr("Symbol for decimal point"));
    m_decimalPoint->addItems({tr("Point or comma"), tr("Point only"), tr("Comma only")});
    m_faceSize->setToolTip(tr("Face size"));
    // Qt shows this text in place of the number while the box stands at its minimum.
    m_faceSize->setSpecialValueText(tr("Auto"));
    m_style->setToolTip(tr("Style of windows (Apply after restart)"));
    m_style->addItems(styleNames());
    m_version->setToolTip(tr("Version of interface"));
    // The index of an entry need not equal its version, so loading selects by text and
    // storeFacePass reads the number back from the text.
    for (int version = faceVersionRange.minimum; version <= faceVersionRange.maximum; ++version)
        m_version->addItem(QString::number(version));

    QLabel *heading = createHeading();
    // The box is capped at the width of fifteen letters W in the heading's font, so a long codec
    // name cannot stretch the row. The heading is created first because its font is needed here.
    m_dataLocale->setMaximumWidth(localeBoxLetters * QFontMetrics(heading->font()).horizontalAdvance(QLatin1Char('W')));
    bindCommand(m_symbols, "SettingsTableOfSymbols", kacSettingsMain, tr("Table of symbols"), this,
                &MainSettingsFrame::showSymbols, 3002, 6065, "SettingsDialog0120");
    bindCommand(m_setLocale, "SettingsSetCharacterSet", kacSettingsMain,
                tr("Set data character set for current document"), this, &MainSettingsFrame::setDataLocale, 3003,
                6066, "SettingsDialog0121");
    connectAssert(bool(connect(m_autosave, &QCheckBox::stateChanged, this, &MainSettingsFrame::setEnabledAutosave)),
                  3004, "SettingsDialog012");

    auto *separator = new QFrame(this);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The conversion cuts off the fraction, so a scale below 1 would give 0; the lower bound keeps
    // the width at one pixel or more.
    separator->setLineWidth(qMax(1, int(pageScale())));

    auto *rows = new QMyVBoxLayout(true);
    auto *language = new QMyHBoxLayout(true);
    language->addWidget(createLabel(tr("Language"), tr("Language of interface")));
    language->addStretch();
    language->addWidget(m_language);
    language->addStretch();
    rows->addLayout(language);
    auto *locale = new QMyHBoxLayout(true);
    locale->addWidget(createLabel(tr("Data character set"), tr("Data character set")));
    locale->addStretch();
    locale->addWidget(m_dataLocale);
    locale->addWidget(m_symbols);
    locale->addWidget(m_setLocale);
    rows->addLayout(locale);
    rows->addWidget(m_autosave);
    auto *period = new QMyHBoxLayout(true);
    period->addSpacing(autosaveIndent);
    period->addWidget(createLabel(tr("Autosave period"), tr("Autosave period")));
    period->addWidget(m_autosavePeriod);
    period->addWidget(createLabel(tr("seconds"), tr("seconds")));
    rows->addLayout(period);
    auto *loadLast = new QMyHBoxLayout(true);
    loadLast->addWidget(createLabel(tr("Load last file count"), tr("Files quantity loaded on start (from recents)")));
    loadLast->addWidget(m_loadLast);
    loadLast->addStretch();
    rows->addLayout(loadLast);
    rows->addWidget(m_defaultThemeName);
    rows->addWidget(m_trash);
    auto *recents = new QMyHBoxLayout(true);
    recents->addWidget(createLabel(tr("Recents"), tr("Maximum count of recent files")));
    recents->addWidget(m_recents);
    recents->addStretch();
    rows->addLayout(recents);
    auto *decimal = new QMyHBoxLayout(true);
    decimal->addWidget(createLabel(tr("Decimal point"), tr("Symbol for decimal point")));
    decimal->addWidget(m_decimalPoint);
    decimal->addStretch();
    rows->addLayout(decimal);
    rows->addWidget(separator);
    auto *face = new QMyHBoxLayout(true);
    face->addWidget(createLabel(tr("Face size"), tr("Face size")));
    face->addWidget(m_faceSize);
    face->addWidget(createLabel(tr("Style"), tr("Style of windows (Apply after restart)")));
    face->addWidget(m_style);
    face->addWidget(createLabel(tr("Version"), tr("Version of interface")));
    face->addWidget(m_version);
    face->addStretch();
    rows->addLayout(face);

    auto *layout = new QMyVBoxLayout;
    layout->addWidget(heading);
    layout->addLayout(rows);
    // The stretch takes up the spare height, which holds the rows at the top and the reset row at
    // the bottom.
    layout->addStretch();
    layout->addLayout(createResetRow());
    setLayout(layout);
}

QStringList MainSettingsFrame::dataCharacterSets()
{
    QStringList names;
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    // Qt reports aliases along with the main codec names, and the same name may come up more than
    // once, so each is added once.
    for (const QByteArray &codecName : available) {
        const QString name = QString::fromLatin1(codecName);
        const bool wide = name.contains(QLatin1String("utf-16"), Qt::CaseInsensitive)
                          || name.contains(QLatin1String("utf-32"), Qt::CaseInsensitive);
        // A data file's header is found by its bytes: only sets that keep ASCII can hold one.
        if (!wide && isAsciiCompatibleCodec(QTextCodec::codecForName(codecName)) && !names.contains(name))
            names.append(name);
    }
    names.sort(Qt::CaseSensitive);
    // Added after sorting, so that "System" stays first instead of falling among the codec names.
    names.prepend(systemCharacterSet);
    return names;
}

QString MainSettingsFrame::storedCharacterSet(const QString &entry)
{
    // "System" is a choice of the list, resolved to a codec when stored. If the locale's codec is
    // UTF-8, the setting receives "UTF-8", and the next load selects that entry rather than
    // "System".
    if (entry == systemCharacterSet)
        return QString::fromLatin1(QTextCodec::codecForLocale()->name());
    return entry;
}

QStringList MainSettingsFrame::styleNames()
{
    // The default style comes first, which makes it the entry selectText lands on when nothing
    // matches.
    QStringList names{defaultStyle};
    names += QStyleFactory::keys();
    names.append(vistaStyle);
    return names;
}

void MainSettingsFrame::selectDataLocale(const QString &name)
{
    // MatchFixedString ignores case, so a stored "utf-8" finds the entry "UTF-8".
    int index = m_dataLocale->findText(name, Qt::MatchFixedString);
    if (index < 0) {
        // Qt also recognises spellings that the list may lack. If "utf8" is not an entry, its
        // codec still leads to "UTF-8" by its own name.
        if (const QTextCodec *codec = QTextCodec::codecForName(name.toLatin1()))
            index = m_dataLocale->findText(QString::fromLatin1(codec->name()), Qt::MatchFixedString);
    }
    // dataCharacterSets puts this entry into every list, so the search cannot fail and the box
    // does not end up without a selection.
    if (index < 0)
        index = m_dataLocale->findText(systemCharacterSet, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_dataLocale->setCurrentIndex(index);
}

void MainSettingsFrame::loadPage(int source)
{
    SettingsDialogServices *services = settingsDialogServices();
    // An index beyond either end of the list, for example from a longer list, is moved to the
    // nearest entry.
    m_language->setCurrentIndex(qBound(0, services->languageIndex(), m_language->count() - 1));
    selectDataLocale(textSetting(sidmnDataLocale, source));
    const bool autosave = intSetting(sidmnAutosave, source) != 0;
    m_autosave->setChecked(autosave);
    // stateChanged fires just on a real change. If the box already had this state, the period
    // field would keep its old enabled state without this direct call.
    setEnabledAutosave(autosave ? Qt::Checked : Qt::Unchecked);
    m_defaultThemeName->setChecked(intSetting(sidmnDefaultThemesName, source) != 0);
    const int decimalPoint = intSetting(sidDecimalPoint, source);
    // An unknown number selects the first entry instead of the nearest one, because the entries
    // are separate choices and not a scale. The autosave period below is a quantity and is
    // clamped.
    m_decimalPoint->setCurrentIndex(decimalPoint == decimalPointRange.clamp(decimalPoint) ? decimalPoint : 0);
    m_trash->setChecked(intSetting(sidTrashEnable, source) != 0);
    m_autosavePeriod->setValue(autosavePeriodRange.clamp(intSetting(sidmnAutosaveTime, source)));

    // The application's values have no defaults of their own.
    const bool factory = source == FactoryValues;
    m_loadLast->setValue(loadLastCountRange.clamp(factory ? factoryLoadLast : services->loadLastCount()));
    m_faceSize->setValue(faceRateCoefRange.clamp(factory ? factoryFaceRate : services->faceRateCoef()));
    m_recents->setValue(recentsCountRange.clamp(factory ? factoryRecents : services->recentsCount()));
    selectText(m_style, factory ? QString(defaultStyle) : services->mainStyle(), defaultStyle);
    const int version = factory ? factoryFaceVersion : services->faceVersion();
    // A version outside the range is replaced by the factory version, not moved to the nearest
    // end; the comparison with its clamped value is the range test.
    selectText(m_version, QString::number(version == faceVersionRange.clamp(version) ? version : factoryFaceVersion),
               QString::number(factoryFaceVersion));
}

// The face pass ignores asDefault, since what it writes goes to the services and not to the
// settings.
void MainSettingsFrame::storePage(bool asDefault, bool facePass)
{
    if (facePass)
        storeFacePass();
    else
        storeOrdinaryPass(asDefault);
}

void MainSettingsFrame::storeOrdinaryPass(bool asDefault)
{
    SettingsDialogServices *services = settingsDialogServices();
    // The comparison has to come before setNewLanguageIndex below, while the services still report
    // the language in use. Storing as defaults gives no notice.
    if (m_language->currentIndex() != services->languageIndex() && !asDefault)
        showReport(tr("Settings are changed"), tr("Need restart application Quillmere for changes take effect"), this,
                   false, ReportInformationKind);
    services->setNewLanguageIndex(m_language->currentIndex());

    storeSValue(sidmnDataLocale, storedCharacterSet(m_dataLocale->currentText()), asDefault);
    storeIValue(sidmnAutosave, m_autosave->isChecked() ? 1 : 0, asDefault);
    storeIValue(sidmnDefaultThemesName, m_defaultThemeName->isChecked() ? 1 : 0, asDefault);
    // The host is told directly so that the trash option takes effect there; without a host the
    // setting is still stored.
    if (SettingsDialogHost *owner = host())
        owner->setTrashEnabled(m_trash->isChecked());
    storeIValue(sidTrashEnable, m_trash->isChecked() ? 1 : 0, asDefault);

    services->setLoadLastCount(m_loadLast->value());
    storeIValue(sidmnAutosaveTime, m_autosavePeriod->value(), asDefault);
    services->setRecentsCount(m_recents->value());
    storeIValue(sidDecimalPoint, m_decimalPoint->currentIndex(), asDefault);
    services->setMainStyle(m_style->currentText());
}

void MainSettingsFrame::storeFacePass()
{
    SettingsDialogServices *services = settingsDialogServices();
    bool faceChanged = false;
    // The box holds a value rounded to its decimals, so an exact comparison with the stored
    // coefficient could report a change that nobody made.
    if (faceUnits(services->faceRateCoef()) != faceUnits(m_faceSize->value())) {
        services->setFaceRateCoef(m_faceSize->value());
        faceChanged = true;
    }
    services->setMainStyle(m_style->currentText());
    // The entries were made from numbers in the constructor, so this conversion succeeds.
    const int version = m_version->currentText().toInt();
    if (services->faceVersion() != version) {
        services->setFaceVersion(version);
        // The size, style and version are all set before the event is posted, so its receiver
        // finds the new values. The else branch keeps it to one event when size and version change
        // together.
        postUpdateFace();
    } else if (faceChanged) {
        postUpdateFace();
    }
}

void MainSettingsFrame::setEnabledAutosave(int state)
{
    m_autosavePeriod->setEnabled(state == Qt::Checked);
}

void MainSettingsFrame::setDataLocale()
{
    // Stored as the current value and not as a default, even if the page is later left without
    // being stored.
    storeSValue(sidmnDataLocale, storedCharacterSet(m_dataLocale->currentText()), false);
    if (SettingsDialogHost *owner = host())
        owner->setDocumentModified(1);
}

void MainSettingsFrame::showSymbols()
{
    // The dialog gets the character set now selected in the box, stored or not. exec blocks until
    // it closes, so a local object is enough.
    SymbolsDialog dialog(storedCharacterSet(m_dataLocale->currentText()), true, this);
    dialog.exec();
}
