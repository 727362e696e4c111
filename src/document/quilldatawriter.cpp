// The data-file writer: one depth-first walk that writes a record per theme.
// It serves the data file, the autosave and the emergency save, the copy
// buffer and the clipboard, the plaintext of an encrypted branch, the tree
// structures and only-text, and through an ExportMode the HTML and Palm pages.

#include "quilldata.h"

#include "applicationservices.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "exportmode.h"
#include "savedfile.h"
#include "settings.h"
#include "textutils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressBar>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTextCodec>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QChar lineFeed = QLatin1Char('\n');
// How long an autosave waits for an open edit to end.
const int autosaveWaitSeconds = 10;

bool isSpecialFileName(const QString &name)
{
    return name == QLatin1String(bufferFileName) || name == QLatin1String(errorSaveFileName)
           || name == QLatin1String(autosaveFileName);
}

bool streamHoldsData(QTextStream &stream)
{
    if (stream.device())
        return streamHasData(stream);
    const QString *string = stream.string();
    return string && !string->isEmpty();
}

// The tag as a report quotes it: up to the end of its line, cut after its "-->".
QString reportedTag(const QString &text, int start)
{
    int end = text.indexOf(lineFeed, start);
    if (end < 0)
        end = text.size();
    const int close = text.indexOf(QLatin1String(tagClose), start);
    if (close >= 0 && close < end)
        end = close + int(qstrlen(tagClose));
    return tagForReport(text.mid(start, end - start));
}

bool isTwoDigits(int value)
{
    return value >= 0 && value <= 99;
}

// A day or month as the date group's "%2.2i" writes it.
void appendTwoDigits(QString &text, int value)
{
    text += QLatin1Char(char('0' + value / 10));
    text += QLatin1Char(char('0' + value % 10));
}

QString logEntry(const QString &title, const QString &text)
{
    return QStringLiteral("!!!") + title + QStringLiteral("!!!") + lineFeed + text + lineFeed;
}

// To the log when the caller keeps one (autosave), else in a box.
void reportWriteFailure(QWidget *window, QString *log, const QString &fileName)
{
    const QString text = QuillData::tr("Error writing file\n") + fileName;
    if (log)
        *log += logEntry(QuillData::tr("Error"), text);
    else
        showReport(QuillData::tr("Error"), text, window, false, ReportCriticalKind);
}

} // namespace

// One write: the walk over the start themes and the state it carries from
// record to record. Each record is kept as pending output until the next one
// begins, so that an LF is only ever written between two pieces.
class DataFileWriter
{
public:
    DataFileWriter(QuillData &document, QTextStream &stream) : m_doc(document), m_stream(stream) {}

    int write(QuillItem *current, const MarkedTreeItemList *markedList, int flags, QProgressBar *progressBar,
              QString *log, const QString &fileName, QuillItem *branchRoot, bool writeHeader, QString &codecName,
              bool useMarked, bool writeCrc, bool insideCoded);
    // An exception ended the write or a record inside an edit bracket.
    bool unwound() const { return m_unwound; }

private:
    QList<QuillItem *> startThemes(QuillItem *current, const MarkedTreeItemList *markedList, QuillItem *branchRoot,
                                   bool useMarked, bool *fromMarkedList);
    void writeHeaderLines(const QString &lines);
    void flushPending();
    void writeStartTheme(QuillItem *start, int baseLevel, bool plainDataFile);
    void walk(QuillItem *start, int baseLevel, bool withSystemThemes);
    // Makes the record of one theme pending; returns the theme whose children come next, or null.
    // underResolvedLink: the theme's parent in the output is a resolved link, not its own parent.
    QuillItem *writeRecord(QuillItem *theme, int level, bool isStart, bool underResolvedLink, bool *resolved);
    QString treatedText(QuillItem *theme, QString text);
    bool isOpenCodedRoot(QuillItem *mark);
    QString closedFormOfOpenBranch(QuillItem *root, int level, bool *ok);
    void repairLostLinkData(QuillItem *start, const BranchStatistics &statistics);
    void reportWriteError();
    void stopOnWriteError();
    // Hands the buffered records to the device and checks that it took them.
    void flushStream();
    // Whether anything was written so far.
    bool holdsData();
    // One piece of a record through the sink: 0, 2 for references, 1 for a failed device.
    int sinkPiece(QString piece);

    QuillData &m_doc;
    QTextStream &m_stream;
    // Records reach a device in UTF-8 through it; without it, through the stream.
    std::unique_ptr<Utf8DataSink> m_sink;
    int m_flags = 0;
    QProgressBar *m_progressBar = nullptr;
    QString *m_log = nullptr;
    QString m_fileName;
    bool m_insideCoded = false;
    // The marked themes of the view that are still in the tree, when the write uses them.
    MarkedTreeItemList m_marked;
    const MarkedTreeItemList *m_markedList = nullptr;
    std::unique_ptr<ExportMode> m_mode;
    int m_walkMode = QuillData::WalkPlain;
    QuillItem *m_start = nullptr;
    QString m_nameOverride;
    QString m_pending;
    // The text of the pending record, after a line feed where m_textAfterLineFeed
    // says so: kept apart from its first line so that it is never copied into one string.
    QString m_pendingText;
    bool m_textAfterLineFeed = false;
    bool m_lineFeedOwed = false;
    bool m_stopped = false;
    bool m_unwound = false;
    bool m_references = false;
    bool m_tagsReported = false;
    int m_result = WriteDone;
    int m_count = 0;
    // The marks whose children are being written under a resolved link.
    std::vector<QuillItem *> m_resolving;
};

QString QuillData::markLinkRefText(int id)
{
    if (id > 0)
        return QLatin1String(markWord) + QString::number(id);
    if (id < 0)
        return QLatin1String(linkWord) + QString::number(-qint64(id));
    return QString();
}

QString QuillData::dateGroupText(const QDate &date, const QDate &later, bool sameAsParent)
{
    // Every record has one, and asprintf costs more than the rest of the
    // record's tag: the digits are put by hand where they are sure to match.
    QString text;
    text.reserve(24);
    text += QLatin1Char('[');
    if (sameAsParent) {
        text += QLatin1String(sameDateAsParent);
    } else {
        int day = 0;
        int month = 0;
        int year = 0;
        date.getDate(&year, &month, &day);
        if (isTwoDigits(day) && isTwoDigits(month)) {
            appendTwoDigits(text, day);
            text += QLatin1Char('.');
            appendTwoDigits(text, month);
            text += QLatin1Char('.');
            text += QString::number(year);
        } else {
            text += QString::asprintf(dateGroupForm, day, month, year);
        }
    }
    const qint64 days = date.daysTo(later);
    if (days != 0) {
        text += QLatin1Char(';');
        text += QString::number(days);
    }
    text += QLatin1Char(']');
    return text;
}

QString QuillData::themeTagText(const ThemeTag &tag)
{
    return QLatin1String(tagOpen) + QString::number(tag.level) + markLinkRefText(tag.id)
           + dateGroupText(tag.date, tag.date, false) + QLatin1String(tagClose);
}

bool QuillData::isInWrittenPart(QuillItem *theme, QuillItem *branchRoot, const MarkedTreeItemList *markedList)
{
    if (isInBranchOfMark(theme, branchRoot, true))
        return true;
    if (markedList) {
        for (QuillItem *marked : *markedList) {
            if (isInBranchOfMark(theme, marked, true))
                return true;
        }
    }
    return false;
}

QString QuillData::markLinkGroupText(QuillItem *theme, const MarkedTreeItemList *markedList, QuillItem *branchRoot)
{
    const int id = theme ? theme->getMarkLinkId() : 0;
    if (id == 0)
        return QString();
    if (!branchRoot)
        return markLinkRefText(id);
    if (id < 0) {
        QuillItem *mark = m_storage.markItem(id);
        return isInWrittenPart(mark ? mark : theme, branchRoot, markedList) ? markLinkRefText(id) : QString();
    }
    // A mark keeps its number only when one of its links is written too.
    if (MarkRecord *record = m_storage.findMarkRecord(id)) {
        for (LinkNode *node = record->links; node; node = node->next) {
            if (node->item && isInWrittenPart(node->item, branchRoot, markedList))
                return markLinkRefText(id);
        }
    }
    return QString();
}

QString QuillData::typeGroupText(QuillItem *theme)
{
    if (!theme || theme->isLink())
        return QString();
    QString word;
    QString items;
    switch (getThemeType(theme)) {
    case TextHtml:
        word = QLatin1String(htmlWord);
        break;
    case TextRich:
        word = QLatin1String(richWord);
        break;
    case TextTable: {
        word = QLatin1String(tableWord);
        QString header = tableHeader(theme);
        if (!header.isEmpty()) {
            header.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            items += QStringLiteral(",%1=\"%2\"").arg(QLatin1String(headerWord), header);
        }
        const QList<int> widths = tableColumnsWidth(theme);
        if (!widths.isEmpty())
            items += QStringLiteral(",%1=%2").arg(QLatin1String(columnsWord), intListToText(widths));
        break;
    }
    default:
        return QString();
    }
    return QStringLiteral("(%1=%2%3)").arg(QLatin1String(typeWord), word, items);
}

QString QuillData::themeHeaderLine(QuillItem *theme, int level, const MarkedTreeItemList *markedList, int flags,
                                   QuillItem *branchRoot, bool omitMarkLink, const QString &nameOverride,
                                   ExportMode *mode, bool parentElsewhere)
{
    if (!theme)
        return QString();
    const bool otherLink = theme->isLink() && theme != branchRoot;
    if ((flags & writeWithoutTrash) && otherLink) {
        if ((flags & WriteWithoutTree) && mode)
            return mode->linkLine(theme, branchRoot);
        return QString();
    }
    QString tag;
    if (!(flags & (WriteWithoutTree | WriteOnlyText))) {
        // Under WriteRootLinkAsIs the branch root is written as itself: no
        // branch root then for its groups.
        QuillItem *groupRoot = (flags & WriteRootLinkAsIs) ? nullptr : branchRoot;
        tag = QLatin1String(tagOpen) + QString::number(level);
        if (!omitMarkLink)
            tag += markLinkGroupText(theme, markedList, groupRoot);
        const DatesTag dates = datesTag(theme);
        // The short form stands for a parent's date, never for a root's: the
        // system themes hang under the companion's root.
        QuillItem *parentMark = findMark(theme->parent());
        const bool sameAsParent = theme != branchRoot && groupRoot && dates.sameAsParent && parentMark
                                  && parentMark->parent() && !parentElsewhere;
        tag += dateGroupText(dates.creation, dates.modification, sameAsParent);
        // A resolved link is written as an ordinary theme of its mark's kind.
        tag += typeGroupText(omitMarkLink ? findMark(theme) : theme);
        tag += QLatin1String(tagClose);
    }
    if (otherLink && (flags & WriteOnlyText))
        return QString();
    const QString name = nameOverride.isNull() ? theme->getText(QuillItem::colName) : nameOverride;
    if (flags & WriteHtml)
        return mode ? mode->heading(theme, name, branchRoot) : name;
    if (flags & WritePalm)
        return name + lineFeed + tag;
    // Never null; without a tag the name itself, not a copy of it.
    if (tag.isEmpty() && !name.isNull())
        return name;
    return QString(QLatin1String("")) + tag + name;
}

QString QuillData::protectTagLines(const QString &text, bool &reported, QString *log, QuillItem *theme)
{
    QString result;
    int copied = 0;
    bool changed = false;
    // Only a line start can hold a tag: one quick search for each line feed
    // instead of one for every "<!--" in the text.
    for (int pos = 0; pos >= 0 && pos < text.size(); pos = nextLineStart(text, pos)) {
        // Every line that starts like a tag, closed or not: the reader looks
        // for the "-->" across the rest of the file.
        if (text.at(pos) != QLatin1Char('<') || !startsLikeTag(text, pos))
            continue;
        if (!reported) {
            const QString warning = tr("Found unexpected tag(s). See system log");
            if (log)
                *log += logEntry(tr("Warning"), warning);
            else
                showWarning(warning, mainWindow(), false);
            reported = true;
        }
        // The plaintext of an encrypted branch never reaches a log.
        const QString line = m_handlingPlaintext
                                 ? tr("In the file set space before tag in a theme of an encrypted branch \n")
                                 : tr("In the file set space before tag \"%1\" in theme \"%2\" of saved tree \n")
                                       .arg(reportedTag(text, pos), getThemePath(theme, false));
        if (ApplicationServices *services = applicationServices())
            services->syslogAppend(services->messageContext(mainWindow()) + QLatin1Char('\t') + line);
        if (!changed)
            result.reserve(text.size() + 16);
        changed = true;
        result += text.midRef(copied, pos - copied);
        result += QLatin1Char(' ');
        copied = pos;
    }
    if (!changed)
        return text;
    result += text.midRef(copied);
    return result;
}

int QuillData::saveDataToStream(QTextStream &stream, QuillItem *current, const MarkedTreeItemList *markedList,
                                int flags, QProgressBar *progressBar, QString *log, const QString &fileName,
                                QuillItem *branchRoot, bool writeHeader, QString &codecName, bool useMarked,
                                bool writeCrc, bool insideCoded)
{
    // The plaintext of an encrypted branch is quoted in no log.
    const QScopedValueRollback<bool> plaintext(m_handlingPlaintext, m_handlingPlaintext || insideCoded);
    const int depth = m_treeIsNotStable;
    DataFileWriter writer(*this, stream);
    const int result = writer.write(current, markedList, flags, progressBar, log, fileName, branchRoot, writeHeader,
                                    codecName, useMarked, writeCrc, insideCoded);
    // An exception left the edit brackets it was in open.
    if (writer.unwound())
        m_treeIsNotStable = depth;
    return result;
}

int QuillData::saveDataToFile(const QString &path, int flags, const QString &codecName, QuillItem *current,
                              const MarkedTreeItemList *markedList, QProgressBar *progressBar, QString *log,
                              const QString &reportedName)
{
    const QString name = reportedName.isEmpty() ? path : reportedName;
    const QDateTime started = QDateTime::currentDateTime();
    // The text goes to a new file beside the old one as it is written, summed
    // on its way for the CRC line; only a complete text replaces the file,
    // after a failed write it stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportWriteFailure(mainWindow(), log, name);
        return WriteErrorBit;
    }
    const bool writeHeader = !(flags & writeExportPages);
    const bool writeCrc =
        !(flags & (WriteHtml | WritePalm | WriteOnlyText | WriteWithoutTree | WriteWithoutLastLeaves));
    ChecksummingDevice device(file, writeCrc);
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QTextStream stream(&device);
    QString codec = codecName;
    const int result = saveDataToStream(stream, current ? current : m_root, markedList, flags, progressBar, log, name,
                                        nullptr, writeHeader, codec, markedList != nullptr, writeCrc, false);
    stream.flush();
    if (result != WriteDone && result != WriteReferencesBit) {
        file.cancelWriting();
        return result;
    }
    if (!device.failed() && file.commit()) {
        // The new name is on disk only once the folder is; a save that was cut
        // off between the link and the rename of its copy left that copy behind.
        syncFolderOf(path);
        removeSaveLeftovers(path, started);
        return result;
    }
    reportWriteFailure(mainWindow(), log, name);
    return result | WriteErrorBit;
}

int DataFileWriter::write(QuillItem *current, const MarkedTreeItemList *markedList, int flags,
                          QProgressBar *progressBar, QString *log, const QString &fileName, QuillItem *branchRoot,
                          bool writeHeader, QString &codecName, bool useMarked, bool writeCrc, bool insideCoded)
{
    emit m_doc.storeEditBoxTextSignal();
    m_doc.beginUndoSeries();

    Settings *settings = m_doc.settings();
    if (codecName.isEmpty())
        codecName = settings ? settings->sValue(sidmnDataLocale) : QLatin1String(defaultDataCodecName);
    QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
    if (!isAsciiCompatibleCodec(codec)) {
        showWarning(QuillData::tr("The character set \"%1\" cannot hold a data file; \"%2\" is used.")
                        .arg(codecName, QLatin1String(defaultDataCodecName)),
                    nullptr, true);
        codecName = QLatin1String(defaultDataCodecName);
        codec = QTextCodec::codecForName(defaultDataCodecName);
    }
    m_stream.setCodec(codec);
    if (Utf8DataSink::serves(m_stream))
        m_sink = std::make_unique<Utf8DataSink>(m_stream);
    if (!fileName.isEmpty() && !isSpecialFileName(fileName)
        && QString::fromLatin1(codec->name()).compare(QLatin1String("system"), Qt::CaseInsensitive) == 0) {
        showWarning(QuillData::tr("Urgent request to change setting \"Data character set\" to any other value than "
                                  "\"System\".\n For Windows russian locale is \"Windows-1251\".\nIf you don't know "
                                  "what character set to select, try \"UTF-8\"."));
    }

    m_flags = flags;
    m_progressBar = progressBar;
    m_log = log;
    m_fileName = fileName;
    m_insideCoded = insideCoded;
    m_mode = createExportMode(&m_doc, flags);
    if (!m_mode)
        m_mode = std::make_unique<ExportMode>();
    if (flags & WriteResolveLinks)
        m_walkMode = QuillData::WalkResolvedLinks;
    else if (flags & WriteRootLinkAsIs)
        m_walkMode = QuillData::WalkLinkStartAlone;

    if (writeHeader)
        writeHeaderLines(QString::fromLatin1(fileHeaderForm).arg(currentFormatVersion).arg(codecName));
    if ((flags & WriteHtml) && !(flags & writeNoTexts)) {
        m_pending = m_mode->pageStart();
        flushPending();
    }

    if (flags & WriteAutosave) {
        const QDateTime started = QDateTime::currentDateTime();
        while (!m_doc.isEditTreeFinished()) {
            QCoreApplication::processEvents();
            const QDateTime now = QDateTime::currentDateTime();
            if (now > started.addSecs(autosaveWaitSeconds) || now < started) {
                showWarning(QuillData::tr("It change tree long time. It is dangerous to save."), nullptr, true);
                m_doc.endUndoSeries();
                // Not written: the caller keeps its previous autosave.
                return WriteErrorBit;
            }
        }
    }

    DocumentWindow *window = m_doc.documentWindow();
    const bool wasBusy = window && window->isBusy();
    if (window)
        window->setBusy(true);

    try {
        bool fromMarkedList = false;
        const QList<QuillItem *> starts = startThemes(current, markedList, branchRoot, useMarked, &fromMarkedList);
        const bool plainDataFile = !(flags & WriteBranch) && !(flags & writeAnyExport);
        if (!(flags & writeNoHeaderLines)) {
            BranchStatistics headers;
            m_doc.tableHeadersOfBranch(&headers, m_doc.root(), m_walkMode, m_insideCoded);
            QString lines = QLatin1String(tableHeadersKey) + m_doc.tableHeadersText(headers.tableHeaders)
                            + QLatin1String(tagClose);
            if (settings) {
                lines += lineFeed + QLatin1String(picturesDirNameKey) + m_doc.quotedPictureDirName()
                         + QLatin1String(tagClose);
            }
            writeHeaderLines(lines);
        }
        const bool levelOne =
            fromMarkedList || (flags & (WriteBranch | WriteRootLinkAsIs)) == (WriteBranch | WriteRootLinkAsIs);
        for (QuillItem *start : starts) {
            if (m_stopped)
                break;
            if (!start) {
                m_result |= WriteErrorBit;
                break;
            }
            writeStartTheme(start, levelOne ? 1 : 0, plainDataFile);
        }
    } catch (...) {
        m_unwound = true;
        m_result |= WriteExceptionBit;
        // No CRC line after a write that ended this way.
        writeCrc = false;
    }

    flushStream();
    if (window)
        window->setBusy(wasBusy);
    m_doc.endUndoSeries();
    int result = m_result;
    if (m_references)
        result |= WriteReferencesBit;
    if (writeCrc && (result & ~WriteReferencesBit) == 0) {
        const int crcLine = writeCrcLine(m_stream);
        if (crcLine > 0) {
            stopOnWriteError();
            result |= WriteErrorBit;
        } else if (crcLine < 0) {
            result = WriteDataLost;
        }
    }
    return result;
}

QList<QuillItem *> DataFileWriter::startThemes(QuillItem *current, const MarkedTreeItemList *markedList,
                                               QuillItem *branchRoot, bool useMarked, bool *fromMarkedList)
{
    *fromMarkedList = false;
    if (!(m_flags & WriteBranch))
        return {m_doc.root()};
    QuillItem *given = branchRoot ? branchRoot : current;
    if (m_insideCoded)
        return {given};
    // The view keeps the list: a theme deleted since is not written.
    if (useMarked && markedList)
        m_marked = m_doc.checkedMarkedList(*markedList);
    QList<QuillItem *> starts;
    if (m_marked.isEmpty()) {
        starts.append(given);
    } else {
        *fromMarkedList = true;
        m_markedList = &m_marked;
        starts = m_marked;
    }
    if (starts.first() && !(m_flags & WriteRootLinkAsIs)) {
        QuillItem *mark = m_doc.findMark(starts.first());
        // A link given as the start is written as its mark under the link's name.
        if (mark && mark != starts.first())
            m_nameOverride = starts.first()->getText(QuillItem::colName);
        starts[0] = mark;
    }
    return starts;
}

void DataFileWriter::reportWriteError()
{
    reportWriteFailure(m_doc.mainWindow(), m_log, m_fileName);
}

void DataFileWriter::stopOnWriteError()
{
    m_stopped = true;
    m_result |= WriteErrorBit;
    reportWriteError();
}

void DataFileWriter::flushStream()
{
    if (m_stopped)
        return;
    if (m_sink && !m_sink->flush()) {
        stopOnWriteError();
        return;
    }
    m_stream.flush();
    if (m_stream.status() == QTextStream::WriteFailed)
        stopOnWriteError();
}

bool DataFileWriter::holdsData()
{
    return (m_sink && m_sink->holdsData()) || streamHoldsData(m_stream);
}

void DataFileWriter::writeHeaderLines(const QString &lines)
{
    if (m_stopped)
        return;
    // What the sink holds comes before.
    if (m_sink && !m_sink->flush()) {
        stopOnWriteError();
        return;
    }
    // Written as they stand: header lines carry no escapes.
    QIODevice *device = m_stream.device();
    m_stream.flush();
    const qint64 before = device ? device->pos() : 0;
    if (m_lineFeedOwed)
        m_stream << lineFeed;
    m_stream << lines;
    m_stream.flush();
    m_lineFeedOwed = true;
    const bool nothingWritten = device && !device->isSequential() && device->pos() == before;
    if (m_stream.status() == QTextStream::WriteFailed || nothingWritten)
        stopOnWriteError();
}

int DataFileWriter::sinkPiece(QString piece)
{
    if (m_sink->append(piece, doublesHashSigns(m_flags)))
        return m_sink->failed() ? WriteErrorBit : WriteDone;
    // A lone surrogate becomes a reference on the stream's way.
    return m_sink->flush() ? bufferDataText(m_stream, std::move(piece), m_flags) : WriteErrorBit;
}

void DataFileWriter::flushPending()
{
    const bool hasText = m_textAfterLineFeed || !m_pendingText.isEmpty();
    if (m_stopped || (m_pending.isEmpty() && !hasText))
        return;
    // No flush per record: the stream, or the sink, hands its buffer to the
    // device in large pieces, and a failing device shows in its status.
    int written = WriteDone;
    if (m_sink) {
        if (m_lineFeedOwed)
            m_sink->appendLineFeed();
        // The first line and the text apart: a line feed always stands
        // between them, so that each is escaped as the whole would be.
        written = sinkPiece(std::move(m_pending));
        if (m_textAfterLineFeed)
            m_sink->appendLineFeed();
        if (written != WriteErrorBit) {
            const int textWritten = sinkPiece(std::move(m_pendingText));
            written = textWritten == WriteDone ? written : textWritten;
        }
    } else {
        if (m_lineFeedOwed)
            m_stream << lineFeed;
        if (m_textAfterLineFeed)
            m_pending += lineFeed;
        m_pending += m_pendingText;
        written = bufferDataText(m_stream, std::move(m_pending), m_flags);
    }
    m_pending.clear();
    m_pendingText.clear();
    m_textAfterLineFeed = false;
    if (written == WriteErrorBit) {
        stopOnWriteError();
        return;
    }
    if (written == WriteReferencesBit)
        m_references = true;
    m_lineFeedOwed = true;
}

QString DataFileWriter::treatedText(QuillItem *theme, QString text)
{
    if (m_flags & WriteWithoutHidden)
        text = QuillData::removeHiddenParts(text);
    if (!(m_flags & WriteOnlyText))
        text = m_doc.protectTagLines(text, m_tagsReported, m_log, theme);
    return text;
}

bool DataFileWriter::isOpenCodedRoot(QuillItem *mark)
{
    return !m_insideCoded && mark && mark->isCoded() && !m_doc.isClosedCodedTheme(mark);
}

QString DataFileWriter::closedFormOfOpenBranch(QuillItem *root, int level, bool *ok)
{
    // The placeholders stand at the level of the root's children.
    const QString text =
        m_doc.closedBranchFileText(root, level + 1, m_markedList, m_flags, m_start);
    *ok = !text.isEmpty();
    return text;
}

void DataFileWriter::repairLostLinkData(QuillItem *start, const BranchStatistics &statistics)
{
    const QString message = QuillData::tr("Data lost. %1 symbols lost").arg(statistics.lostCount);
    if (m_log)
        *m_log += logEntry(QuillData::tr("Error"), message);
    else
        showError(message, m_doc.mainWindow());
    // The links' own texts and children go to the repair theme: they are kept,
    // and the next save finds nothing lost.
    QList<QuillItem *> links;
    m_doc.walkTree(start, m_walkMode, [&links](QuillItem *theme, int kind) {
        if (kind == QuillData::WalkLink)
            links.append(theme);
    });
    m_doc.beginEditTree();
    m_doc.beginUndoSeries();
    QuillItem *repair =
        m_doc.insertTopChild(m_doc.root(), QLatin1String(repairThemeName), statistics.lostText);
    for (QuillItem *link : qAsConst(links)) {
        // The link's own slot: the document's setters would write to its mark.
        if (!link->getText(QuillItem::colText).isEmpty())
            link->setText(QuillItem::colText, QString(), true);
        while (QuillItem *child = link->lastChild()) {
            if (!m_doc.takeItemAndInsertItem(child, repair))
                break;
        }
    }
    m_doc.endUndoSeries();
    m_doc.endEditTree(true);
}

void DataFileWriter::writeStartTheme(QuillItem *start, int baseLevel, bool plainDataFile)
{
    m_start = start;
    m_pending = m_mode->startThemeHead(start);
    int themes = 1;
    // Only a data file is repaired; text made in memory (the copy buffer,
    // the clipboard) is a copy, and a copy never changes the document.
    const bool repairs = m_fileName != QLatin1String(bufferFileName) && (m_flags == 0 || m_flags == WriteBranch);
    // The walk that counts serves the progress bar and the repair alone.
    if (!(m_flags & WriteOnlyDescription) && !m_insideCoded && (repairs || m_progressBar)) {
        const BranchStatistics statistics = m_doc.themesAndLostData(start, m_walkMode);
        themes = statistics.themes;
        if (statistics.lostCount > 0 && repairs) {
            repairLostLinkData(start, statistics);
            m_result = WriteDataLost;
        }
    }
    if (m_progressBar) {
        m_progressBar->reset();
        m_progressBar->setMaximum(themes);
        m_progressBar->setValue(0);
    }
    QCoreApplication::processEvents();
    m_count = 0;
    if (!(m_flags & WriteOnlyDescription)) {
        walk(start, baseLevel, plainDataFile && start == m_doc.root());
        return;
    }
    QuillItem *mark = m_doc.findMark(start);
    if (mark && mark->isCoded() && !m_insideCoded) {
        showWarning(QuillData::tr("The text of an encrypted theme is not written."));
    } else {
        const QString text = treatedText(start, m_doc.getDescription(start, true));
        if (!text.isEmpty()) {
            if (!m_pending.isEmpty() || holdsData())
                m_pending += lineFeed;
            m_pending += m_mode->convertText(start, text);
        }
        if (!m_pending.isEmpty())
            m_pending.prepend(m_mode->partPrefix());
    }
    flushPending();
}

void DataFileWriter::walk(QuillItem *start, int baseLevel, bool withSystemThemes)
{
    struct Frame
    {
        QuillItem *next;
        int level;
        // Only this theme, not its siblings.
        bool alone;
        // The children are those of a resolved link's mark.
        bool resolving;
    };
    std::vector<Frame> frames;
    frames.push_back({start, baseLevel, true, false});
    bool isStart = true;
    while (!frames.empty() && !m_stopped) {
        Frame &frame = frames.back();
        QuillItem *theme = frame.next;
        if (!theme) {
            if (frame.resolving)
                m_resolving.pop_back();
            frames.pop_back();
            continue;
        }
        const int level = frame.level;
        frame.next = frame.alone ? nullptr : theme->nextSibling();
        QuillItem *children = nullptr;
        bool resolved = false;
        try {
            children = writeRecord(theme, level, isStart, frame.resolving, &resolved);
        } catch (...) {
            // The theme's record is dropped; the walk goes on with the next one.
            m_pending.clear();
            m_pendingText.clear();
            m_textAfterLineFeed = false;
            m_unwound = true;
            m_result |= WriteErrorBit;
            children = nullptr;
            resolved = false;
        }
        if (children && children->firstChild()) {
            if (resolved)
                m_resolving.push_back(children);
            frames.push_back({children->firstChild(), level + 1, false, resolved});
        }
        // The system themes follow the root record, the settings first.
        if (isStart && withSystemThemes) {
            if (QuillItem *reminder = m_doc.reminderThemeItem())
                frames.push_back({reminder, level + 1, true, false});
            if (QuillItem *settingsTheme = m_doc.settingsThemeItem())
                frames.push_back({settingsTheme, level + 1, true, false});
        }
        isStart = false;
    }
    flushPending();
}

QuillItem *DataFileWriter::writeRecord(QuillItem *theme, int level, bool isStart, bool underResolvedLink,
                                       bool *resolved)
{
    *resolved = false;
    QuillItem *mark = m_doc.findMark(theme);
    ++m_count;
    if (m_progressBar)
        m_progressBar->setValue(m_count);
    const bool leftOut = ((m_flags & WriteWithoutLastLeaves) && mark && !mark->firstChild())
                         || ((m_flags & writeWithoutTrash) && m_doc.isTrash(theme));
    if (leftOut)
        return nullptr;
    flushPending();
    if (m_stopped)
        return nullptr;

    *resolved = (m_flags & WriteResolveLinks) && theme->isLink() && !isStart && mark && mark != theme
                && !m_doc.isInWrittenPart(mark, m_start, m_markedList);
    // A link that keeps its place shows its mark: no text and no children of its own.
    const bool keptLink = theme->isLink() && !*resolved && !(isStart && (m_flags & WriteRootLinkAsIs));
    // A link written as itself stands for its mark as it does in the tree: the
    // mark's themes are not its own, and read back under it they would be data
    // hidden behind the link. Nor is the mark's encrypted branch, open or closed.
    const bool linkAsItself = theme->isLink() && !*resolved && isStart && (m_flags & WriteRootLinkAsIs);
    // Only the record that holds the branch carries its closed form: a link would copy it.
    const bool openCoded = !keptLink && !linkAsItself && isOpenCodedRoot(mark);

    // The root of an encrypted branch keeps its number in the tree: in its
    // plaintext a mark group would make the links inside it lose their mark.
    const bool omitMarkLink = *resolved || (isStart && m_insideCoded);
    const QString line = m_doc.themeHeaderLine(theme, level, m_markedList, m_flags & ~writeNoTexts, m_start,
                                               omitMarkLink, m_nameOverride, m_mode.get(), underResolvedLink);
    m_nameOverride = QString();
    QString text;
    if (!(m_flags & writeNoTexts) && !line.isNull()) {
        if (!keptLink && !(linkAsItself && mark && mark->isCoded()))
            text = m_doc.getDescription(theme, true);
        if (text == QLatin1String(codedMarker))
            text.clear();
        if ((m_flags & writeExportPages) && m_doc.isTrash(theme))
            text.clear();
        if (openCoded) {
            bool ok = false;
            text = closedFormOfOpenBranch(mark, level, &ok);
            // Never an empty branch in place of an encrypted one.
            if (!ok) {
                m_result |= WriteErrorBit;
                reportWriteError();
            }
        } else {
            text = treatedText(theme, text);
        }
    }
    m_pending = m_mode->recordParts(theme, line, m_start);
    m_pendingText.clear();
    m_textAfterLineFeed = false;
    if (!text.isEmpty()) {
        m_textAfterLineFeed = !m_pending.isEmpty() || holdsData();
        m_pendingText = m_mode->convertText(theme, text);
    }
    if (!m_pending.isEmpty() || m_textAfterLineFeed || !m_pendingText.isEmpty())
        m_pending.prepend(m_mode->partPrefix());

    if (keptLink || linkAsItself || openCoded || !mark)
        return nullptr;
    // A mark already being written under a resolved link is not entered again.
    if (*resolved && std::find(m_resolving.begin(), m_resolving.end(), mark) != m_resolving.end())
        return nullptr;
    return mark;
}
