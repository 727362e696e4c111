// The data-file reader: a file's bytes, its CRC line, format version and
// character set, then the load loop that builds the themes of data-file text,
// registers their marks and links and adopts the Trash and the system themes.

#include "quilldata.h"

#include "applicationservices.h"
#include "datafileformat.h"
#include "datafilescan.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "encodingdialog.h"
#include "loadsession.h"
#include "reminderscheduler.h"
#include "settings.h"
#include "textutils.h"
#include "undoredo.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <optional>

namespace {

const QChar lineFeed = QLatin1Char('\n');
// A file larger than this is not read: its text would not fit into one string.
const qint64 largestReadableFile = qint64(512) * 1024 * 1024;
const char utf8ByteOrderMark[] = "\xEF\xBB\xBF";
const char proposedForeignCodecName[] = "Windows-1251";
const char rootRecordStart[] = "<!--0";

QuillData::CodecQuestion &codecQuestion()
{
    static QuillData::CodecQuestion question;
    return question;
}

// The value of a header line: from the end of its key to the first "-->" that
// an LF follows (or that ends the text); null without one.
QString headerValue(const QString &text, int valueStart)
{
    int end = text.indexOf(QLatin1String(headerValueEnd), valueStart);
    const int closeLength = int(qstrlen(tagClose));
    if (end < 0 && text.endsWith(QLatin1String(tagClose)) && text.size() - closeLength >= valueStart)
        end = text.size() - closeLength;
    return end < 0 ? QString() : text.mid(valueStart, end - valueStart);
}

// The value of the last header line with this key that starts within the header.
QString lastHeaderValue(const QString &text, int headerLength, const char *key)
{
    const int at = text.leftRef(headerLength).lastIndexOf(QLatin1String(key));
    return at < 0 ? QString() : headerValue(text, at + int(qstrlen(key)));
}

// The text, and how many bytes the codec could not read in it.
QString decodedText(const QTextCodec *codec, const QByteArray &bytes, int *invalid)
{
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (invalid)
        *invalid = state.invalidChars;
    return text;
}

bool decodesCleanly(const QTextCodec *codec, const QByteArray &bytes)
{
    int invalid = 0;
    decodedText(codec, bytes, &invalid);
    return invalid == 0;
}

// Whether a line begins like a tag line: "<!--", an optional "-" and a digit.
// A data file holds one at least; without a format line, a file without any is none.
bool holdsTagLine(const QByteArray &bytes)
{
    const int open = int(qstrlen(tagOpen));
    const char *data = bytes.constData();
    const int size = bytes.size();
    for (int pos = bytes.startsWith(utf8ByteOrderMark) ? int(qstrlen(utf8ByteOrderMark)) : 0; pos >= 0 && pos < size;) {
        int digit = pos + open;
        if (digit < size && data[digit] == '-')
            ++digit;
        if (digit < size && qstrncmp(data + pos, tagOpen, uint(open)) == 0 && data[digit] >= '0' && data[digit] <= '9')
            return true;
        const int feed = bytes.indexOf('\n', pos);
        pos = feed < 0 ? -1 : feed + 1;
    }
    return false;
}

// The time of the recent-file record of the file, when it is later than the
// file's own: the window then restores its own view of it.
void takeRecentFileTime(const QString &fileName, QDateTime *fileTime, bool *restoreView)
{
    if (ApplicationServices *services = applicationServices()) {
        const QDateTime recorded = services->recentFileTime(fileName);
        if (recorded.isValid() && recorded > *fileTime) {
            *fileTime = recorded;
            *restoreView = false;
        }
    }
}

void warnAboutFormatVersion(int version, bool hasSettings)
{
    if (version > currentFormatVersion) {
        showWarning(QuillData::tr("File has format of new version of Quillmere. Data will be lost! For correct work "
                                  "take last version of Quillmere."));
    } else if (version < currentFormatVersion && hasSettings) {
        showWarning(QuillData::tr("File has old format. It will be convert to current version."));
    }
}

} // namespace

// The warnings a load can give once per record. Every case goes to the
// System log; the user sees one box per kind, with how many more there were,
// so that a damaged file of many records does not raise a box for each.
class RepeatedWarnings
{
public:
    enum Kind { TagError, DamagedText, KindCount };

    // boxed: this case asks for a box, which comes once the load has read its records.
    void add(Kind kind, const QString &text, QWidget *parent, bool boxed)
    {
        showWarning(text, parent, true);
        Entry &entry = m_entries[kind];
        if (entry.count++ == 0)
            entry.first = text;
        entry.boxed = entry.boxed || boxed;
    }

    void showBoxes(QWidget *parent)
    {
        for (Entry &entry : m_entries) {
            if (entry.boxed) {
                QString text = entry.first;
                if (entry.count > 1)
                    text += QLatin1Char('\n')
                            + QuillData::tr("%n more case(s) like it in this text; the System log lists them all.",
                                            nullptr, entry.count - 1);
                messagePresenter()->showMessage(QCoreApplication::translate("QMRApplication", "Warning"), text,
                                                ReportWarningKind, parent);
            }
            entry = Entry();
        }
    }

private:
    struct Entry
    {
        QString first;
        int count = 0;
        bool boxed = false;
    };
    Entry m_entries[KindCount];
};

// One run of the load loop: the target, what the records found, and the
// common end that adopts it.
class DataFileReader
{
public:
    explicit DataFileReader(QuillData &document) : m_doc(document) {}

    // Data-file text in memory, after its leading header lines.
    bool load(QString text, QuillItem *parent, int flags, QProgressBar *progressBar, const QDateTime &fileTime,
              const QString &fileName, bool crcOk, QuillItem *other, bool restoreView,
              const QList<QuillItem *> *list, bool asCurrent, bool silent);
    // The records of a file, cut already.
    bool load(DataRecords &records, QuillItem *parent, int flags, QProgressBar *progressBar,
              const QDateTime &fileTime, const QString &fileName, bool crcOk, QuillItem *other, bool restoreView,
              bool silent);

private:
    // The target and the settings of the load; false without a target.
    bool begin(QuillItem *parent, int flags, QProgressBar *progressBar, const QDateTime &fileTime,
               const QString &fileName, QuillItem *other, bool asCurrent, bool silent);
    bool run(DataRecords &records, const QString &anyText, bool crcOk, bool restoreView,
             const QList<QuillItem *> *list);
    void takeLeadingHeaderLines(QString &text);
    void runLoop(DataRecords &records);
    // Gives the text before a tag to its theme; false when the user cancelled the load.
    bool handOverText(QuillItem *theme, QString text, TextHints hints, const ThemeTag &tag, bool silent);
    QuillItem *placeRecord(QuillItem *&current, int &currentLevel, int level);
    void applyTag(QuillItem *theme, const ThemeTag &tag, QString rawName, TextHints hints);
    void reportDamagedText(QuillItem *theme, bool silent);
    bool textsOpenAtStart() const;
    void forgetLeftThemes(const QSet<const QuillItem *> &destroyed);

    QuillData &m_doc;
    QuillItem *m_target = nullptr;
    int m_flags = 0;
    QString m_fileName;
    QDateTime m_fileTime;
    bool m_silent = false;
    bool m_asCurrent = false;
    // A whole document whose texts open at their start: each text is stored
    // so, and the tree is not walked again to reset them.
    bool m_textsAtStart = false;
    QProgressBar *m_progressBar = nullptr;
    QuillItem *m_firstTopLevel = nullptr;
    bool m_singleTopLevel = false;
    QuillItem *m_visible = nullptr;
    QList<QuillItem *> m_expand;
    bool m_cancelled = false;
    bool m_underLinkReported = false;
    RepeatedWarnings m_warnings;
    LoadSession m_session;
};

void QuillData::setCodecQuestion(CodecQuestion question)
{
    codecQuestion() = std::move(question);
}

QString QuillData::askDataCodec(const QString &fileName, const QString &proposedName)
{
    if (codecQuestion())
        return codecQuestion()(fileName, proposedName, mainWindow());
    EncodingDialog dialog(fileName, proposedName, mainWindow());
    return dialog.exec() == QDialog::Accepted ? dialog.codecName() : QString();
}

void QuillData::setCurrentFormatVersion()
{
    m_formatVersion = currentFormatVersion;
}

int QuillData::parseTagAt(const QString &text, ThemeTag &tag, int pos)
{
    tag.type = TextPlain;
    const int end = tagEndAt(text, pos);
    if (end == pos)
        return pos;
    const QString tagText = text.mid(pos, end - pos);
    if (!parseTag(tagText, tag))
        reportTagError(tagText);
    return end;
}

void QuillData::reportTagError(const QString &tagText)
{
    // The plaintext of an encrypted branch never reaches a log.
    const QString line = m_handlingPlaintext ? tr("Unknown data in a tag of an encrypted branch")
                                             : tr("Unknown data in tag %1").arg(tagForReport(tagText));
    showReport(tr("When loading..."), line, mainWindow(), true, ReportWarningKind);
}

QTextCodec *QuillData::codecFromSettingsTheme(const QString &text)
{
    if (!m_settings)
        return nullptr;
    const QString key = m_settings->key(sidmnDataLocale);
    if (key.isEmpty())
        return nullptr;
    // The nearest tag line before each occurrence of the key names the theme
    // that holds it. One walk forward over the lines serves every occurrence,
    // so a text full of the key costs no more than its length.
    int nextLine = 0;
    int close = 0;
    int tagEnd = -1;
    bool settingsTag = false;
    for (int at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        for (; nextLine >= 0 && nextLine <= at; nextLine = nextLineStart(text, nextLine)) {
            const int numberEnd = tagNumberEnd(text, nextLine);
            if (numberEnd < 0)
                continue;
            // The first "-->" after the number ends the tag; it only moves forward.
            if (close >= 0 && close < numberEnd)
                close = text.indexOf(QLatin1String(tagClose), numberEnd);
            if (close < 0) {
                // No tag can end any more.
                nextLine = -1;
                break;
            }
            if (close + int(qstrlen(tagClose)) == tagEnd)
                continue;
            tagEnd = close + int(qstrlen(tagClose));
            int lineEnd = text.indexOf(lineFeed, tagEnd);
            if (lineEnd < 0)
                lineEnd = text.size();
            QString name = text.mid(tagEnd, lineEnd - tagEnd);
            name.remove(QLatin1Char('\r'));
            settingsTag = name == m_settingsThemeName;
        }
        if (!settingsTag)
            continue;
        int pos = at + key.size();
        int number = 0;
        QString value;
        if (readSettingValue(text, pos, number, value, nullptr) == 1)
            return QTextCodec::codecForName(value.toLatin1());
    }
    return nullptr;
}

QTextCodec *QuillData::codecForFile(const QString &fileName, int flags, const QByteArray &bytes, bool namesCodec,
                                    const QString &namedCodec, bool *asked)
{
    *asked = false;
    const bool dataFile = !(flags & LoadAnyText);
    if (dataFile) {
        QTextCodec *named = namesCodec ? QTextCodec::codecForName(namedCodec.toLatin1()) : nullptr;
        if (!isAsciiCompatibleCodec(named) && m_settings
            && bytes.contains(m_settings->key(sidmnDataLocale).toLatin1())) {
            named = codecFromSettingsTheme(QString::fromUtf8(bytes));
        }
        if (isAsciiCompatibleCodec(named)) {
            adoptNamedCodec(named);
            return named;
        }
        // A set this system does not know (the "System" of a file written on
        // Windows) is asked for, never guessed; so is a set for text that is no UTF-8.
        if (!(flags & LoadDirListing) && !namesCodec) {
            QTextCodec *locale = QTextCodec::codecForLocale();
            if (!locale)
                locale = QTextCodec::codecForName("system");
            if (locale && decodesCleanly(locale, bytes))
                return locale;
        }
    }
    *asked = true;
    return askCodecForFile(fileName, flags, bytes);
}

QTextCodec *QuillData::askCodecForFile(const QString &fileName, int flags, const QByteArray &bytes)
{
    const bool dataFile = !(flags & LoadAnyText);
    QString proposed;
    if (flags & LoadDirListing)
        proposed = QLatin1String(dirListingCodecName);
    else if (m_settings)
        proposed = m_settings->sValue(sidmnDataLocale);
    else
        proposed = QLatin1String(proposedForeignCodecName);
    // For a data file, a set that cannot read it is no proposal.
    if (dataFile) {
        QTextCodec *proposedCodec = QTextCodec::codecForName(proposed.toLatin1());
        if (!proposedCodec || !decodesCleanly(proposedCodec, bytes))
            proposed = QLatin1String(proposedForeignCodecName);
    }
    const QString chosen = askDataCodec(fileName, proposed);
    if (chosen.isEmpty())
        return nullptr;
    QTextCodec *codec = QTextCodec::codecForName(chosen.toLatin1());
    if (!codec || (dataFile && !isAsciiCompatibleCodec(codec))) {
        showError(tr("The character set \"%1\" cannot read the file \"%2\".").arg(chosen, fileName), mainWindow());
        return nullptr;
    }
    if (m_settings && (dataFile || !(flags & LoadIntoItem)))
        m_settings->setSValue(sidmnDataLocale, chosen);
    return codec;
}

int QuillData::loadData(const QString &fileName, QuillItem *parent, int flags, QProgressBar *progressBar,
                        QuillItem *other, bool silent)
{
    m_lastFileCrc = -1;
    if (fileName.isEmpty())
        return LoadNothingRead;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(tr("Cannot open file \"%1\"").arg(fileName), mainWindow());
        return LoadNothingRead;
    }
    // A data file in a character set that reads every byte of it is read in
    // pieces and cut into records as it is read; any other file whole.
    const bool dataFile = flags != LoadDirListing && !(flags & LoadAnyText);
    if (dataFile && file.size() <= largestReadableFile) {
        DataFileScan scan(file, file.size() + 1);
        if (scan.isRead()) {
            const QDateTime modified = QFileInfo(file).lastModified();
            file.close();
            return loadScannedFile(scan, fileName, modified, parent, flags, progressBar, other, silent);
        }
        file.seek(0);
    }
    // In binary: the checksum covers the bytes as written, CRs included.
    QByteArray bytes;
    if (file.size() <= largestReadableFile)
        bytes = file.read(file.size() + 1);
    const QDateTime modified = QFileInfo(file).lastModified();
    file.close();
    if (bytes.isEmpty()) {
        showError(tr("Error reading file \"%1\"").arg(fileName), mainWindow());
        return LoadNothingRead;
    }

    // A DIR listing is no data file: no checksum, no header lines, a parser of its own.
    if (flags == LoadDirListing)
        return loadDirListing(fileName, bytes, modified, parent, progressBar, other);
    bool crcOk = true;
    bool hasCrcLine = false;
    if (dataFile) {
        crcOk = checkCrcBytes(bytes, &hasCrcLine);
        m_lastFileCrc = crcOk ? 1 : 0;
    }
    QDateTime fileTime = modified;
    bool restoreView = true;
    if (dataFile)
        takeRecentFileTime(fileName, &fileTime, &restoreView);

    FileHeader header;
    if (dataFile) {
        header = readFileHeader(bytes);
        // Neither a format line nor a single record: text of some other program.
        if (!header.hasFormatLine && !holdsTagLine(bytes)) {
            showError(tr("The file \"%1\" is not a data file of Quillmere.").arg(fileName), mainWindow());
            return LoadNothingRead;
        }
        warnAboutFormatVersion(header.formatVersion, m_settings != nullptr);
    }
    m_formatVersion = header.formatVersion;

    bool asked = false;
    QTextCodec *codec = codecForFile(fileName, flags, bytes, header.hasLocaleLine, header.codecName, &asked);
    if (!codec)
        return LoadNothingRead;
    // The CRC line is a tail of bytes: cut before decoding, since a damaged
    // line need not decode to as many characters as it has bytes.
    if (hasCrcLine)
        bytes.chop(crcLineLength);
    int invalid = 0;
    QString text = decodedText(codec, bytes, dataFile ? &invalid : nullptr);
    if (invalid > 0) {
        // Read so, those characters would become replacement marks, and the
        // next save would write them over the file: the user chooses, and is
        // told again when the choice cannot read every byte either.
        reportInvalidBytes(fileName, codec, invalid, silent);
        if (!asked) {
            codec = askCodecForFile(fileName, flags, bytes);
            if (!codec)
                return LoadNothingRead;
            text = decodedText(codec, bytes, &invalid);
            if (invalid > 0)
                reportInvalidBytes(fileName, codec, invalid, silent);
        }
    }
    bytes = QByteArray();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    if (dataFile) {
        const int end = headerEndIn(text);
        const QString tableHeaders = lastHeaderValue(text, end, tableHeadersKey);
        if (!tableHeaders.isNull())
            mergeTableHeaders(tableHeaders);
        const QString pictures = lastHeaderValue(text, end, picturesDirNameKey);
        if (!pictures.isNull())
            setPictureDirName(pictures);
    }

    int recordsStart = 0;
    if (dataFile && header.formatAtStart && header.hasLocaleLine) {
        const int locale = text.indexOf(QLatin1String(dataLocaleKey));
        const int quote = text.indexOf(QLatin1Char('"'), locale + int(qstrlen(dataLocaleKey)));
        recordsStart = text.indexOf(QLatin1String(rootRecordStart), quote + 1);
        if (recordsStart < 0) {
            showError(tr("The file \"%1\" is damaged: it holds no root theme.").arg(fileName), mainWindow());
            return LoadFailed;
        }
    }
    text.remove(0, recordsStart);
    debugLog(QStringLiteral("LoadDataFromStream"));
    if (!loadDataFromStream(text, parent, flags, progressBar, fileTime, fileName, crcOk, other, restoreView, nullptr,
                            false, silent)) {
        return LoadFailed;
    }
    return header.hasFormatLine ? Loaded : LoadedOldFormat;
}

int QuillData::loadScannedFile(DataFileScan &scan, const QString &fileName, const QDateTime &modified,
                               QuillItem *parent, int flags, QProgressBar *progressBar, QuillItem *other, bool silent)
{
    // The steps of a whole file's load that such a file takes.
    QDateTime fileTime = modified;
    bool restoreView = true;
    takeRecentFileTime(fileName, &fileTime, &restoreView);
    warnAboutFormatVersion(scan.header().formatVersion, m_settings != nullptr);
    m_formatVersion = scan.header().formatVersion;
    adoptNamedCodec(scan.codec());
    m_lastFileCrc = scan.crcOk() ? 1 : 0;
    if (!scan.tableHeaders().isNull())
        mergeTableHeaders(scan.tableHeaders());
    if (!scan.pictureDirName().isNull())
        setPictureDirName(scan.pictureDirName());
    debugLog(QStringLiteral("LoadDataFromStream"));
    DataFileReader reader(*this);
    if (!reader.load(scan, parent, flags, progressBar, fileTime, fileName, scan.crcOk(), other, restoreView, silent))
        return LoadFailed;
    return Loaded;
}

void QuillData::adoptNamedCodec(const QTextCodec *codec)
{
    if (m_settings)
        m_settings->setSValue(sidmnDataLocale, QString::fromLatin1(codec->name()));
}

void QuillData::reportInvalidBytes(const QString &fileName, const QTextCodec *codec, int count, bool silent)
{
    showWarning(tr("The file \"%1\" holds %n byte(s) that are not valid in the character set \"%2\".", nullptr, count)
                    .arg(fileName, QString::fromLatin1(codec->name())),
                mainWindow(), silent);
}

bool QuillData::loadDataFromStream(QString text, QuillItem *parent, int flags, QProgressBar *progressBar,
                                   const QDateTime &fileTime, const QString &fileName, bool crcOk, QuillItem *other,
                                   bool restoreView, const QList<QuillItem *> *list, bool asCurrent, bool silent)
{
    DataFileReader reader(*this);
    return reader.load(std::move(text), parent, flags, progressBar, fileTime, fileName, crcOk, other, restoreView,
                       list, asCurrent, silent);
}

bool QuillData::refusesPastedThemes(QuillItem *mark)
{
    // A closed encrypted branch holds only its placeholders: any other theme
    // in it would keep the branch from opening again.
    if (!isInClosedCodedBranch(mark))
        return false;
    cannotDoIt(mainWindow());
    return true;
}

bool QuillData::generateTree(QuillItem *theme)
{
    if (!theme)
        return false;
    setCurrentFormatVersion();
    if (theme->firstChild()) {
        showError(tr("Cannot do it. The theme has subthemes"), mainWindow());
        return false;
    }
    if (refusesPastedThemes(findMark(theme)))
        return false;
    beginUndoSeries();
    QString text = getDescription(theme, true);
    setDescription(theme, QString(), false);
    setDescriptionPosition(theme, 0);
    setScrollDescriptionPosition(theme, 0);
    // Text in memory holds "#" single.
    escapeHashSigns(text);
    const bool loaded = loadDataFromStream(text, theme, LoadIntoItem, nullptr, QDateTime::currentDateTime(), QString(),
                                           true, nullptr, false, nullptr, false, false);
    endUndoSeries();
    return loaded;
}

bool QuillData::pasteCopyBuffer(QuillItem *theme, const QString &buffer)
{
    setCurrentFormatVersion();
    QuillItem *mark = findMark(theme);
    if (buffer.isEmpty() || !mark || refusesPastedThemes(mark))
        return false;
    ::beginUndoSeries(m_undoRedo, true);
    QString text = buffer;
    escapeHashSigns(text);
    const bool loaded =
        loadDataFromStream(text, mark, LoadIntoItem | LoadBuffer, nullptr, QDateTime::currentDateTime(),
                           QLatin1String(bufferFileName), true, mark, false, nullptr, false, false);
    ::endUndoSeries(m_undoRedo, true);
    return loaded;
}

bool QuillData::pasteFromClipboard(QuillItem *theme)
{
    setCurrentFormatVersion();
    QuillItem *mark = findMark(theme);
    QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty() || !mark || refusesPastedThemes(mark))
        return false;
    beginEditTree();
    beginUndoSeries();
    escapeHashSigns(text);
    const bool loaded = loadDataFromStream(text, mark, LoadIntoItem, nullptr, QDateTime::currentDateTime(),
                                           QLatin1String(bufferFileName), true, mark, false, nullptr, false, false);
    endUndoSeries();
    endEditTree(true);
    return loaded;
}

bool DataFileReader::begin(QuillItem *parent, int flags, QProgressBar *progressBar, const QDateTime &fileTime,
                           const QString &fileName, QuillItem *other, bool asCurrent, bool silent)
{
    const bool intoItem = flags & LoadIntoItem;
    m_target = other ? m_doc.findMark(other) : (intoItem ? m_doc.findMark(parent) : m_doc.root());
    if (!m_target) {
        assertReport(false, 0, QStringLiteral("loadDataFromStream"));
        return false;
    }
    m_flags = flags;
    m_fileName = fileName;
    m_fileTime = fileTime.isValid() ? fileTime : QDateTime::currentDateTime();
    m_silent = silent;
    m_asCurrent = asCurrent;
    m_progressBar = progressBar;
    m_textsAtStart = !intoItem && !other && textsOpenAtStart();
    return true;
}

bool DataFileReader::textsOpenAtStart() const
{
    return m_doc.settings() && m_doc.settings()->iValue(sidDescriptionGoToEnd) == 0;
}

bool DataFileReader::load(QString text, QuillItem *parent, int flags, QProgressBar *progressBar,
                          const QDateTime &fileTime, const QString &fileName, bool crcOk, QuillItem *other,
                          bool restoreView, const QList<QuillItem *> *list, bool asCurrent, bool silent)
{
    if (!begin(parent, flags, progressBar, fileTime, fileName, other, asCurrent, silent))
        return false;
    if (flags != LoadDirListing && !(flags & LoadAnyText))
        takeLeadingHeaderLines(text);
    TextRecords records(text);
    return run(records, text, crcOk, restoreView, list);
}

bool DataFileReader::load(DataRecords &records, QuillItem *parent, int flags, QProgressBar *progressBar,
                          const QDateTime &fileTime, const QString &fileName, bool crcOk, QuillItem *other,
                          bool restoreView, bool silent)
{
    if (!begin(parent, flags, progressBar, fileTime, fileName, other, false, silent))
        return false;
    return run(records, QString(), crcOk, restoreView, nullptr);
}

bool DataFileReader::run(DataRecords &records, const QString &anyText, bool crcOk, bool restoreView,
                         const QList<QuillItem *> *list)
{
    const int flags = m_flags;
    const bool intoItem = flags & LoadIntoItem;
    const bool silent = m_silent;
    const bool asCurrent = m_asCurrent;
    const QString &fileName = m_fileName;
    QProgressBar *progressBar = m_progressBar;
    if (!crcOk && m_doc.formatVersion() >= firstEscapedFormatVersion) {
        showWarning(
            QuillData::tr("The file \"%1\" is damaged or edited outside of Quillmere ver. 2.3 or later.").arg(fileName),
            m_doc.mainWindow(), silent);
    }
    if (progressBar) {
        progressBar->reset();
        progressBar->setMaximum(int(records.length()));
        progressBar->setValue(0);
    }
    // The document tells this load of the Trash texts it reads and the themes it destroys.
    m_session.outer = m_doc.setLoadSession(&m_session);
    const int modifiedBefore = m_doc.modifiedState();
    MLStorage &storage = m_doc.storage();
    UndoRedo *unit = m_doc.undoRedo();

    // The document's marks and links wait here while those of the text are registered.
    MLStorage setAside;
    connectAssert(bool(QObject::connect(&setAside, &MLStorage::idChanged, &m_doc, &QuillData::storageChangeId)),
                  18053, "a044");

    m_doc.beginEditTree();
    // A whole document is no step to undo: it is read without recording.
    std::optional<RecordingPause> unrecorded;
    if (!intoItem) {
        unrecorded.emplace(unit);
        // The file brings its own Trash, or a new one is made at the end.
        if (QuillItem *trash = m_doc.trashItem())
            m_doc.deleteForever(trash, true);
    }
    m_doc.beginUndoSeries();
    m_doc.setLoading(true);
    storage.move(&setAside, unit);

    QCoreApplication::processEvents();
    const auto syslogLines = []() {
        ApplicationServices *services = applicationServices();
        return services ? services->syslogLineCount() : 0;
    };
    const int syslogBefore = syslogLines();
    debugLog(QStringLiteral("Begin load main loop"));

    if (flags & LoadAnyText) {
        m_doc.setThemeName(m_target, QString());
        m_doc.setDateModification(m_target, m_fileTime.date());
        m_doc.setDescription(m_target, anyText, false);
        if (progressBar) {
            progressBar->setValue(progressBar->maximum());
            progressBar->repaint();
        }
    } else {
        runLoop(records);
    }

    // A load the user cancelled ends like a complete one: the registry, the
    // Trash and the system themes must not stay half way.
    debugLog(QStringLiteral("End main loop"));
    m_warnings.showBoxes(m_doc.mainWindow());
    if (!silent && syslogLines() != syslogBefore) {
        messagePresenter()->showMessage(QuillData::tr("Warning"),
                                        QuillData::tr("System Log takes new messages while loading"),
                                        ReportWarningKind, nullptr);
    }
    debugLog(QStringLiteral("end load data from stream 1"));
    m_doc.adoptLoadedThemes(m_session, flags, fileName, m_fileTime, silent);
    debugLog(QStringLiteral("integrate"));
    // A link that loses its mark here loses its leaf child too, which may be
    // a theme this load still means to expand or unwrap.
    m_session.watchDestroyed();
    if (flags & LoadBuffer)
        setAside.mergeStorage(&storage, unit, list);
    else
        setAside.appendStorage(&storage, unit);
    setAside.move(&storage, unit);
    forgetLeftThemes(m_session.destroyed());
    debugLog(QStringLiteral("end integrate"));
    // The file's own settings theme may have changed where texts open.
    const bool atStart = textsOpenAtStart();
    if (atStart && !m_textsAtStart)
        m_doc.resetPositions(m_target);
    else if (!atStart && m_textsAtStart)
        m_doc.placePositionsAtEnd(m_target);
    debugLog(QStringLiteral("end load data from stream 3"));
    m_doc.setLoading(false);
    if (asCurrent && !m_cancelled) {
        if (m_singleTopLevel && m_firstTopLevel && m_doc.findMark(m_target)) {
            QuillItem *single = m_firstTopLevel;
            m_doc.allChildrenAsSibling(single);
            m_doc.setDescription(m_target, m_doc.getDescription(single, false), false);
            const int linksAnswer = m_doc.deleteLinksAnswer();
            m_doc.setDeleteLinksAnswer(-1);
            int answer = -1;
            m_doc.deleteItem(single, false, &answer);
            m_doc.setDeleteLinksAnswer(linksAnswer);
        } else {
            assertReport(false, 18057, QStringLiteral("loadDataFromStreamAsCurrent"));
        }
    }
    debugLog(QStringLiteral("end load data from stream 4"));
    emit m_doc.updateHeaderWidthByChildren(m_target);
    m_doc.endEditTree(true);
    debugLog(QStringLiteral("end load data from stream 5"));
    for (QuillItem *theme : qAsConst(m_expand)) {
        if (!m_doc.isCoded(theme))
            emit m_doc.needExpand(theme);
    }
    if (restoreView && !intoItem && m_visible == m_doc.root() && !m_doc.isCoded(m_doc.root()))
        emit m_doc.needExpand(m_doc.root());
    debugLog(QStringLiteral("end load data from stream 6"));
    m_doc.emitDataModified(modifiedBefore != 0);
    if (m_doc.companion())
        m_doc.setSystemThemesEnabled(true);
    m_doc.endUndoSeries();
    unrecorded.reset();
    if (!intoItem)
        unit->requestClear();
    m_doc.setLoadSession(m_session.outer);
    debugLog(QStringLiteral("end load data from stream 7"));
    emit m_doc.dataChanged();
    debugLog(QStringLiteral("end load data from stream 8"));
    return !m_cancelled;
}

void DataFileReader::forgetLeftThemes(const QSet<const QuillItem *> &destroyed)
{
    if (destroyed.isEmpty())
        return;
    m_expand.erase(std::remove_if(m_expand.begin(), m_expand.end(),
                                  [&destroyed](const QuillItem *theme) { return destroyed.contains(theme); }),
                   m_expand.end());
    if (destroyed.contains(m_firstTopLevel))
        m_firstTopLevel = nullptr;
    if (destroyed.contains(m_visible))
        m_visible = nullptr;
}

void DataFileReader::takeLeadingHeaderLines(QString &text)
{
    const auto firstLineEnd = [&text]() {
        const int feed = text.indexOf(lineFeed);
        return feed < 0 ? text.size() : feed + 1;
    };
    if (text.startsWith(QLatin1String(tableHeadersKey))) {
        const int valueStart = int(qstrlen(tableHeadersKey));
        const QString value = headerValue(text, valueStart);
        if (!value.isNull())
            m_doc.mergeTableHeaders(value);
        const int end = value.isNull() ? firstLineEnd() : valueStart + value.size() + int(qstrlen(headerValueEnd));
        text.remove(0, qMin(end, text.size()));
    }
    // Text made in memory names no picture folder of its own.
    if (text.startsWith(QLatin1String(picturesDirNameKey)))
        text.remove(0, firstLineEnd());
}

void DataFileReader::reportDamagedText(QuillItem *theme, bool silent)
{
    // The plaintext of an encrypted branch never reaches a log.
    m_warnings.add(RepeatedWarnings::DamagedText,
                   m_doc.isHandlingPlaintext()
                       ? QuillData::tr("Error loading unicode simbol(s) in a text of an encrypted branch")
                       : QuillData::tr("Error loading unicode simbol(s) in text of theme \"%1\"")
                             .arg(m_doc.getThemePath(theme, false)),
                   m_doc.mainWindow(), !silent);
}

bool DataFileReader::handOverText(QuillItem *theme, QString text, TextHints hints, const ThemeTag &tag, bool silent)
{
    if (!prepareRecordText(text, true, m_doc.formatVersion() >= firstEscapedFormatVersion, hints))
        reportDamagedText(theme, silent);
    if (tag.hasFormatting())
        text = m_doc.formattedTextToHtml(text, tag);
    // Text in memory before its first record belongs to no theme.
    if ((m_flags & LoadIntoItem) && (m_flags & LoadBuffer) && theme == m_target && !m_asCurrent)
        return true;
    return m_doc.setLoadedText(theme, text, m_textsAtStart);
}

QuillItem *DataFileReader::placeRecord(QuillItem *&current, int &currentLevel, int level)
{
    QuillItem *parentTheme = nullptr;
    QuillItem *after = nullptr;
    if (level == currentLevel) {
        parentTheme = current->parent();
        pointerAssert(parentTheme, 2007, "1009");
        after = current;
    } else if (level < currentLevel) {
        // Up to the theme of the record's level, which the record follows.
        QuillItem *up = current;
        for (int step = 0; step < currentLevel - level && up; ++step) {
            up = up->parent();
            pointerAssert(up, 2008, "1010");
        }
        after = up;
        parentTheme = up ? up->parent() : nullptr;
    } else {
        // Deeper by any amount: the last child of the current theme, one level down.
        parentTheme = current;
        after = current->lastChild();
        level = currentLevel + 1;
    }
    if (!parentTheme) {
        parentTheme = m_target;
        after = m_target->lastChild();
        level = 1;
    }
    // Within one parent no border of an encrypted branch is crossed, and a
    // link read before its mark is not looked up.
    QuillItem *theme = m_doc.createLoadedTheme(parentTheme, after);
    current = theme;
    currentLevel = level;
    return theme;
}

void DataFileReader::applyTag(QuillItem *theme, const ThemeTag &tag, QString rawName, TextHints hints)
{
    if (tag.visibleMarker) {
        const bool insideSystemTheme = (m_session.foundSettings && m_session.foundSettings->isAncestorOf(theme))
                                       || (m_session.foundReminder && m_session.foundReminder->isAncestorOf(theme));
        if (!insideSystemTheme)
            m_visible = theme;
    }
    if (tag.expandMarker)
        m_expand.prepend(theme);

    QDate created = tag.date;
    if (created == specialDate())
        created = theme->parent() ? m_doc.getDateCreation(theme->parent()) : currentLocalDate();
    m_doc.setDateCreation(theme, created);
    m_doc.setDateModification(theme, created.addDays(tag.dayOffset));

    if (tag.id != 0)
        m_doc.setMarkLinkId(theme, m_doc.storage().insert(theme, m_doc.undoRedo(), tag.id));
    if (!theme->isLink()) {
        const int type = tag.hasFormatting() ? int(TextHtml) : tag.type;
        m_doc.setThemeTypeRaw(theme, type);
        if (type == TextTable) {
            // The header name is escaped with the rest of the record.
            const QString header = m_doc.formatVersion() >= firstEscapedFormatVersion
                                       ? decodeDataText(tag.header, nullptr)
                                       : tag.header;
            m_doc.setTableHeader(theme, header);
            m_doc.setTableColumnsWidth(theme, tag.columns);
        }
    }

    // A CR only ever breaks an escape: the name without its CRs is damaged
    // only where the name as read is.
    QString themeName = std::move(rawName);
    const bool nameOk =
        prepareRecordText(themeName, false, m_doc.formatVersion() >= firstEscapedFormatVersion, hints);
    // A theme is a system theme only in a document of a main window.
    const bool isReminder =
        m_doc.companion() && m_doc.reminderThemeEnabled() && themeName == m_doc.reminderThemeName();
    const bool isSettings =
        m_doc.companion() && m_doc.settingsThemeEnabled() && themeName == m_doc.settingsThemeName();
    if (isReminder || isSettings) {
        QuillItem *&found = isReminder ? m_session.foundReminder : m_session.foundSettings;
        if (!found) {
            found = theme;
            if (m_visible == theme)
                m_visible = m_doc.root();
        } else {
            themeName = m_doc.escapeSystemThemeName(themeName);
            m_session.renameBits |= isReminder ? LoadSession::RenamedReminder : LoadSession::RenamedSettings;
        }
    }
    m_doc.setThemeName(theme, themeName);
    if (!nameOk)
        reportDamagedText(theme, true);
}

void DataFileReader::runLoop(DataRecords &records)
{
    ThemeTag tag(1, currentLocalDate());
    ThemeTag pendingTag(1, currentLocalDate());
    QuillItem *current = m_target;
    int currentLevel = 0;
    // A bar repaints at once on every visible change: one step per percent
    // shows what one per theme shows, at a fraction of the cost.
    const qint64 progressStep = m_progressBar ? qMax(1, m_progressBar->maximum() / 100) : 1;
    qint64 nextProgress = 0;
    DataRecord record;
    while (records.next(record)) {
        if (m_progressBar && record.position >= nextProgress) {
            m_progressBar->setValue(int(record.position));
            nextProgress = record.position + progressStep;
        }
        if (record.parsed) {
            tag = std::move(record.parsedTag);
            if (record.parseFailed)
                m_doc.reportTagError(record.tag);
        } else {
            m_doc.parseTagAt(record.tag, tag, 0);
        }
        int level = tag.level;
        if (level < 0 || (level == 0 && !record.atStart)) {
            const int lineNumber = records.lastLine();
            const QString warning =
                m_doc.isHandlingPlaintext()
                    ? QuillData::tr("Error in a tag of an encrypted branch in line %1").arg(lineNumber)
                    : QuillData::tr("Error in tag \"%1\" in line %2").arg(tagForReport(record.tag)).arg(lineNumber);
            m_warnings.add(RepeatedWarnings::TagError, warning, m_doc.mainWindow(), !m_silent);
            level = 1;
        }
        QuillItem *theme = nullptr;
        if (level == 0) {
            if (m_flags & LoadIntoItem) {
                theme = m_doc.createTopChild(m_target,
                                             m_doc.escapeSystemThemeName(QFileInfo(m_fileName).fileName()), QString());
                m_doc.setDateModification(theme, m_fileTime.date());
                current = theme;
            } else {
                theme = m_target;
            }
        } else {
            if (!handOverText(current, std::move(record.textBefore), record.textBeforeHints, pendingTag, m_silent)) {
                m_cancelled = true;
                return;
            }
            theme = placeRecord(current, currentLevel, level);
            // Only a damaged or hand-edited file puts a record under a link;
            // its links are not resolved before the load ends.
            if (!m_underLinkReported && theme->parent() && theme->parent()->isLink()) {
                m_underLinkReported = true;
                showWarning(QuillData::tr("Error in file: a theme under a link in line %1").arg(records.lastLine()),
                            m_doc.mainWindow(), m_silent);
            }
            if (currentLevel == 1) {
                m_singleTopLevel = !m_firstTopLevel;
                if (!m_firstTopLevel)
                    m_firstTopLevel = theme;
            }
        }
        // The tag of the theme whose text comes next.
        pendingTag = tag;
        applyTag(theme, tag, std::move(record.name), record.nameHints);
    }
    if (m_progressBar) {
        m_progressBar->setValue(m_progressBar->maximum());
        m_progressBar->repaint();
    }
    const TextHints restHints = records.restHints();
    if (!handOverText(current, records.takeRest(), restHints, pendingTag, false))
        m_cancelled = true;
}

void QuillData::adoptLoadedThemes(LoadSession &session, int flags, const QString &fileName,
                                  const QDateTime &fileTime, bool silent)
{
    adoptSettingsTheme(session);
    if (session.renameBits & LoadSession::RenamedReminder)
        showWarning(tr("It rename some REMINDER themes"), mainWindow(), silent);
    if (session.renameBits & LoadSession::RenamedSettings)
        showWarning(tr("It rename some theme with SETTINGS"), mainWindow(), silent);
    if (session.renameBits & LoadSession::RenamedTrash)
        showWarning(tr("It make some trash theme as ordinar"), mainWindow(), silent);
    debugLog(QStringLiteral("end load data from stream 2"));
    adoptReminderTheme(session, fileName, fileTime, silent);
    adoptTrash(session, flags);
}

void QuillData::adoptSettingsTheme(LoadSession &session)
{
    QuillItem *found = session.foundSettings;
    if (!found)
        return;
    if (m_settingsThemeItem) {
        deleteForever(found, true);
        return;
    }
    m_settingsThemeItem = found;
    // Refused lines are reported as settings errors; the load itself stands.
    readSettingsTheme(found, nullptr);
    takeCounted(found);
    m_companion->insertCounted(m_companion->root(), found);
}

void QuillData::adoptReminderTheme(LoadSession &session, const QString &fileName, const QDateTime &fileTime,
                                   bool silent)
{
    QuillItem *found = session.foundReminder;
    if (!found)
        return;
    debugLog(QStringLiteral("was find reminder"));
    if (!m_reminderThemeItem) {
        m_reminderThemeItem = found;
        const QString tasks = branchText(found);
        if (!tasks.isEmpty() && m_reminder) {
            if (m_reminder->setScheduler(tasks, fileTime.date(), fileTime.time()) < 0)
                showReport(tr("Reminder errors"), m_reminder->errorText(), mainWindow(), false, ReportCriticalKind);
            if (m_settings && m_settings->iValue(sidReminderShowAllTaskOnStart) != 0)
                m_reminder->todayAllTask();
        }
        takeCounted(found);
        m_companion->insertCounted(m_companion->root(), found);
    } else if (!silent && askQuestion(tr("To append reminder task from file?"), mainWindow())) {
        QString name = QFileInfo(fileName).baseName();
        if (name.isEmpty() || name == m_reminderThemeName || name == m_settingsThemeName)
            name = tr("new file");
        setThemeName(found, name);
        takeCounted(found);
        m_companion->insertCounted(m_reminderThemeItem, found);
        showWarning(tr("Please open Reminder dialog and store tasks for apply new tasks"), mainWindow(), false);
    } else {
        deleteForever(found, true);
    }
    debugLog(QStringLiteral("end find reminder"));
}

void QuillData::adoptTrash(LoadSession &session, int flags)
{
    debugLog(QStringLiteral("find trash"));
    QuillItem *found = session.trash();
    QuillItem *trash = trashInTree();
    if (found && isTrashEnabled() && !(flags & LoadIntoItem)) {
        if (m_trashItem) {
            assertReport(!m_trashItem->firstChild(), 18056, QStringLiteral("!trashTheme->firstChild()"));
            deleteForever(m_trashItem, true);
        }
        m_trashItem = found;
    } else if (found && isTrashEnabled() && trash) {
        moveChildrenInto(found, trash);
        deleteForever(found, true);
    } else if (found) {
        // Without a Trash the theme found is an ordinary one, not a second Trash;
        // so it is in a load under a theme, which undo can take back.
        setThemeFlag(found, flagTrash, false);
        setItemDescription(found, QString(), false);
    } else if (!(flags & LoadIntoItem) && isTrashEnabled() && !m_trashItem) {
        createTrash();
    }
    debugLog(QStringLiteral("end find trash"));
}

LoadSession *QuillData::setLoadSession(LoadSession *session)
{
    LoadSession *before = m_loadSession;
    m_loadSession = session;
    return before;
}
