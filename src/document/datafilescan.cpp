#include "datafilescan.h"

#include "checksums.h"
#include "quillitem.h"
#include "settings.h"
#include "textutils.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const char utf8ByteOrderMark[] = "\xEF\xBB\xBF";
const char rootRecordStart[] = "<!--0";
const int utf8Mib = 106;
const int defaultPieceSize = 1024 * 1024;
int piece = defaultPieceSize;

int byteOrderMarkLength(const char *data, qint64 size)
{
    const int length = int(qstrlen(utf8ByteOrderMark));
    return size >= length && std::memcmp(data, utf8ByteOrderMark, size_t(length)) == 0 ? length : 0;
}

// Whether the codec's text can be cut at tags in its bytes: every byte is one
// character, and only the ASCII bytes are the ASCII characters that tags,
// header lines and line feeds are made of. UTF-8 is, and so is any set of
// one byte per character.
bool cutsAtTags(QTextCodec *codec)
{
    if (codec->mibEnum() == utf8Mib)
        return true;
    static QHash<const QTextCodec *, bool> known;
    const auto found = known.constFind(codec);
    if (found != known.constEnd())
        return found.value();
    bool cuts = true;
    for (int byte = 0; byte < 256 && cuts; ++byte) {
        const char c = char(byte);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString decoded = codec->toUnicode(&c, 1, &state);
        const ushort unit = decoded.isEmpty() ? 0 : decoded.at(0).unicode();
        const bool controlOtherThanLineFeed = unit < 0x20 && unit != '\n';
        cuts = decoded.size() == 1 && state.remainingChars == 0
               && (byte < 0x80 ? unit == byte : unit >= 0x80 || controlOtherThanLineFeed);
    }
    known.insert(codec, cuts);
    return cuts;
}

QString emptyText()
{
    return QString(QLatin1String(""));
}

// The bytes are read sixteen at a time while they are ASCII.
const int asciiBlock = 16;

// How many of the sixteen bytes at the start are ASCII (16: all of them),
// and which of those are CRs and "#"s (a bit each, from the lowest).
int asciiRun(const uchar *bytes, unsigned *crs, unsigned *hashes)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const unsigned high = unsigned(_mm_movemask_epi8(block));
    const int run = high == 0 ? asciiBlock : qCountTrailingZeroBits(high);
    const unsigned inRun = run == asciiBlock ? 0xFFFFu : (1u << run) - 1;
    *crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')))) & inRun;
    *hashes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('#')))) & inRun;
    return run;
#else
    int run = 0;
    unsigned cr = 0;
    unsigned hash = 0;
    while (run < asciiBlock && bytes[run] < 0x80) {
        cr |= bytes[run] == '\r' ? 1u : 0u;
        hash |= bytes[run] == '#' ? 1u : 0u;
        ++run;
    }
    *crs = cr;
    *hashes = hash;
    return run;
#endif
}

// Sixteen bytes as sixteen UTF-16 code units; only the ASCII ones are meant.
void widenBlock(const uchar *bytes, ushort *out)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(block, zero));
#else
    for (int k = 0; k < asciiBlock; ++k)
        out[k] = bytes[k];
#endif
}

// Whether the byte at i starts a valid UTF-8 sequence: its length, or 0.
int utf8SequenceLength(const uchar *bytes, int i, int size)
{
    const uchar lead = bytes[i];
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms and no surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // No overlong forms and nothing above U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// How many UTF-16 code units valid UTF-8 bytes make: one for every byte
// that does not continue a sequence, and one more for every four-byte
// sequence. Whether a CR or a "#" is among them, too.
int utf16Length(const uchar *bytes, int size, bool *mayHoldCr, bool *mayHoldHash)
{
    int units = 0;
    unsigned cr = 0;
    unsigned hash = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums = zero;
    for (; size - i >= asciiBlock; i += asciiBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        // As signed bytes: 0x80 to 0xBF continue a sequence, 0xF0 and above start one of four.
        const __m128i continuing = _mm_cmplt_epi8(block, _mm_set1_epi8(-64));
        const __m128i fourByteLead = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-17)), _mm_cmplt_epi8(block, zero));
        const __m128i unitsOfBytes = _mm_add_epi8(_mm_andnot_si128(continuing, one), _mm_and_si128(fourByteLead, one));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(unitsOfBytes, zero));
        cr |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
        hash |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('#'))));
    }
    units += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
#endif
    for (; i < size; ++i) {
        const uchar byte = bytes[i];
        units += ((byte & 0xC0) != 0x80 ? 1 : 0) + (byte >= 0xF0 ? 1 : 0);
        cr |= byte == '\r' ? 1u : 0u;
        hash |= byte == '#' ? 1u : 0u;
    }
    *mayHoldCr = cr != 0;
    *mayHoldHash = hash != 0;
    return units;
}

// UTF-8 into a string of exactly its UTF-16 length: the bytes are counted
// first, then checked as they are written. A string of this scan's own with
// room enough is written over in place. False for bytes that are no UTF-8,
// which a codec would read as replacement characters; the string then holds
// no text to keep.
bool decodeUtf8(const char *data, int size, QString *text, TextHints *hints)
{
    const uchar *bytes = reinterpret_cast<const uchar *>(data);
    TextHints seen;
    const int units = utf16Length(bytes, size, &seen.mayHoldCr, &seen.mayHoldHash);
    if (hints)
        *hints = seen;
    QString &decoded = *text;
    if (decoded.isDetached() && decoded.capacity() >= units)
        decoded.resize(units);
    else
        decoded = QString(units, Qt::Uninitialized);
    ushort *const first = reinterpret_cast<ushort *>(decoded.data());
    ushort *out = first;
    for (int i = 0; i < size;) {
        // A whole block is written where the string has room for it, though
        // only its ASCII run counts. Within a run of other characters the
        // next block is not looked at before an ASCII byte comes.
        if (bytes[i] < 0x80) {
            if (size - i >= asciiBlock && units - (out - first) >= asciiBlock) {
                unsigned unused = 0;
                const int run = asciiRun(bytes + i, &unused, &unused);
                widenBlock(bytes + i, out);
                out += run;
                i += run;
            } else {
                *out++ = ushort(bytes[i++]);
            }
            continue;
        }
        const uint lead = bytes[i];
        // The characters of two and three bytes that most texts hold, checked
        // here as utf8SequenceLength checks them; only longer ones go there.
        if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && (bytes[i + 1] & 0xC0) == 0x80) {
            *out++ = ushort(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && size - i >= 3) {
            const uint second = bytes[i + 1];
            const uint third = bytes[i + 2];
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && (lead != 0xE0 || second >= 0xA0)
                && (lead != 0xED || second <= 0x9F)) {
                *out++ = ushort(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
                i += 3;
                continue;
            }
        }
        // Counted as valid: a sequence that is not ends the decoding before it is written.
        const int length = utf8SequenceLength(bytes, i, size);
        if (length == 4) {
            const uint code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6)
                              | (bytes[i + 3] & 0x3F);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        } else {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

bool prepareRecordText(QString &text, bool isText, bool escaped, TextHints hints)
{
    if (hints.mayHoldCr)
        text.remove(QLatin1Char('\r'));
    if (isText && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    bool ok = true;
    if (escaped && hints.mayHoldHash)
        decodeDataTextInPlace(text, &ok);
    return ok;
}

FileHeader readFileHeader(const QByteArray &bytes)
{
    FileHeader found;
    const int start = byteOrderMarkLength(bytes.constData(), bytes.size());
    const QString header = QString::fromUtf8(bytes.constData() + start, headerEndIn(bytes, start) - start);
    const int locale = header.lastIndexOf(QLatin1String(dataLocaleKey));
    if (locale >= 0) {
        const int nameStart = locale + int(qstrlen(dataLocaleKey));
        const int quote = header.indexOf(QLatin1Char('"'), nameStart);
        if (quote >= 0) {
            found.hasLocaleLine = true;
            found.codecName = header.mid(nameStart, quote - nameStart);
        }
    }
    const int format = header.lastIndexOf(QLatin1String(formatVersionKey));
    if (format >= 0) {
        found.hasFormatLine = true;
        found.formatAtStart = format == 0;
        const int digits = format + int(qstrlen(formatVersionKey));
        const int end = parseInt(header, &found.formatVersion, digits);
        // A number too large for an int is a version far newer, not none.
        const QStringRef number = header.midRef(digits, end - digits);
        if (found.formatVersion == 0 && !number.startsWith(QLatin1Char('-'))
            && number.count(QLatin1Char('0')) != number.size()) {
            found.formatVersion = std::numeric_limits<int>::max();
        }
    }
    return found;
}

bool TextRecords::next(DataRecord &record)
{
    if (m_ended)
        return false;
    int pos = m_textStart;
    QString tag = findNextTag(m_text, pos);
    if (tag.isEmpty()) {
        m_ended = true;
        return false;
    }
    const int tagEnd = pos + tag.size();
    int lineEnd = m_text.indexOf(QLatin1Char('\n'), tagEnd);
    if (lineEnd < 0)
        lineEnd = m_text.size();
    record.textBefore = m_text.mid(m_textStart, pos - m_textStart);
    record.tag = std::move(tag);
    record.name = m_text.mid(tagEnd, lineEnd - tagEnd);
    record.atStart = pos == 0;
    record.position = m_textStart;
    m_tagStart = pos;
    m_textStart = qMin(lineEnd + 1, m_text.size());
    return true;
}

int TextRecords::lastLine()
{
    m_line += m_text.midRef(m_countedTo, m_tagStart - m_countedTo).count(QLatin1Char('\n'));
    m_countedTo = m_tagStart;
    return m_line;
}

QString TextRecords::takeRest()
{
    m_ended = true;
    return m_text.mid(m_textStart);
}

// The bytes of the file from the start of the text being cut on, read a piece
// at a time, with the checksum of every byte that cannot be the CRC line.
class DataFileScan::Window
{
public:
    Window(QFile &file, qint64 limit) : m_file(file), m_limit(limit) {}

    bool failed() const { return m_failed; }
    bool ended() const { return m_ended; }
    qint64 end() const { return m_base + m_bytes.size(); }
    const char *at(qint64 pos) const { return m_bytes.constData() + (pos - m_base); }

    // The end of the bytes that are surely text: before the file has ended,
    // the last crcLineLength bytes read may still be its CRC line.
    qint64 textEnd() const
    {
        if (m_ended)
            return m_hasCrcLine ? end() - crcLineLength : end();
        return qMax(m_base, end() - crcLineLength);
    }

    // Reads on until the bytes before pos are held as text, or the file has ended.
    bool reach(qint64 pos)
    {
        while (textEnd() < pos && !m_ended)
            read();
        return textEnd() >= pos;
    }

    int byteAt(qint64 pos) { return reach(pos + 1) ? uchar(*at(pos)) : -1; }

    // The first c in the text from `from` on; -1 when there is none.
    qint64 find(char c, qint64 from)
    {
        while (true) {
            const qint64 limit = textEnd();
            if (from < limit) {
                const void *hit = std::memchr(at(from), c, size_t(limit - from));
                if (hit)
                    return m_base + (static_cast<const char *>(hit) - m_bytes.constData());
                from = limit;
            }
            if (m_ended)
                return -1;
            read();
        }
    }

    // The first whole occurrence of the word in the text from `from` on; -1 when there is none.
    qint64 find(const char *word, qint64 from)
    {
        const qint64 length = qint64(qstrlen(word));
        while (true) {
            const qint64 limit = textEnd();
            for (qint64 pos = from; pos + length <= limit;) {
                const void *hit = std::memchr(at(pos), word[0], size_t(limit - length + 1 - pos));
                if (!hit)
                    break;
                pos = m_base + (static_cast<const char *>(hit) - m_bytes.constData());
                if (std::memcmp(at(pos), word, size_t(length)) == 0)
                    return pos;
                ++pos;
            }
            from = qMax(from, limit - length + 1);
            if (m_ended)
                return -1;
            read();
        }
    }

    // The bytes before pos are no longer needed.
    void dropBefore(qint64 pos)
    {
        const qint64 drop = qMin(pos, m_checkedTo) - m_base;
        // Moved only once half the bytes held can go, so that each byte moves at most about once.
        if (drop > 0 && drop >= m_bytes.size() / 2) {
            m_bytes.remove(0, int(drop));
            m_base += drop;
        }
    }

    // Once the file has ended: whether it has a CRC line, and whether the line matches the bytes before it.
    bool crcOk(bool *hasLine) const
    {
        *hasLine = m_hasCrcLine;
        return m_hasCrcLine && m_storedOk && (m_stored == m_crc || (m_sawCr && m_stored == m_crcWithoutCr));
    }

private:
    void read()
    {
        const qint64 want = qMin(qint64(qMax(DataFileScan::pieceSize(), 1)), m_limit - end());
        if (want <= 0) {
            finish();
            return;
        }
        const int held = m_bytes.size();
        if (want > std::numeric_limits<int>::max() - held) {
            m_failed = true;
            finish();
            return;
        }
        m_bytes.resize(held + int(want));
        const qint64 got = m_file.read(m_bytes.data() + held, want);
        m_bytes.resize(held + int(qMax(got, qint64(0))));
        if (got < 0)
            m_failed = true;
        if (got <= 0) {
            finish();
            return;
        }
        checksum(end() - crcLineLength);
    }

    void finish()
    {
        m_ended = true;
        const qint64 tail = qMin(end(), qint64(crcLineLength));
        if (end() - tail >= m_base)
            m_storedOk = storedCrc(at(end() - tail), int(tail), &m_stored, &m_hasCrcLine);
        if (!m_hasCrcLine)
            checksum(end());
    }

    // Adds the bytes up to pos to the checksums: of all of them, and, once a
    // CR has been seen, of them without their CRs, which a file written on
    // Windows may carry.
    void checksum(qint64 pos)
    {
        while (m_checkedTo < pos) {
            const char *from = at(m_checkedTo);
            const qint64 length = pos - m_checkedTo;
            if (!m_sawCr) {
                const void *cr = std::memchr(from, '\r', size_t(length));
                const qint64 plain = cr ? static_cast<const char *>(cr) - from : length;
                m_crc = crc32(from, plain, m_crc);
                m_checkedTo += plain;
                if (cr) {
                    m_sawCr = true;
                    m_crcWithoutCr = m_crc;
                }
                continue;
            }
            m_crc = crc32(from, length, m_crc);
            for (const char *run = from, *stop = from + length; run < stop;) {
                const void *cr = std::memchr(run, '\r', size_t(stop - run));
                const char *runEnd = cr ? static_cast<const char *>(cr) : stop;
                m_crcWithoutCr = crc32(run, runEnd - run, m_crcWithoutCr);
                run = cr ? runEnd + 1 : stop;
            }
            m_checkedTo = pos;
        }
    }

    QFile &m_file;
    const qint64 m_limit;
    QByteArray m_bytes;
    qint64 m_base = 0;
    bool m_ended = false;
    bool m_failed = false;
    qint64 m_checkedTo = 0;
    quint32 m_crc = 0;
    bool m_sawCr = false;
    quint32 m_crcWithoutCr = 0;
    bool m_hasCrcLine = false;
    bool m_storedOk = false;
    quint32 m_stored = 0;
};

DataFileScan::DataFileScan(QFile &file, qint64 limit)
{
    if (pieceSize() <= 0)
        return;
    Window window(file, limit);
    m_read = scan(window) && !window.failed();
    if (!m_read) {
        m_records.clear();
        m_rest.clear();
        m_tableHeaders.clear();
        m_pictureDirName.clear();
    }
}

void DataFileScan::setPieceSize(int bytes)
{
    piece = bytes;
}

int DataFileScan::pieceSize()
{
    return piece;
}

bool DataFileScan::decode(Window &window, qint64 from, qint64 to, QString *text, TextHints *hints)
{
    if (to <= from) {
        *text = emptyText();
        if (hints)
            *hints = TextHints{false, false};
        return true;
    }
    if (m_codec->mibEnum() == utf8Mib)
        return decodeUtf8(window.at(from), int(to - from), text, hints);
    *text = m_codec->toUnicode(window.at(from), int(to - from), &m_state);
    if (hints)
        *hints = TextHints();
    if (m_state.invalidChars != 0 || m_state.remainingChars != 0)
        return false;
    // Each byte may be a character: a text of wider characters gives back the rest.
    if (text->capacity() > text->size())
        text->squeeze();
    return true;
}

bool DataFileScan::headerValue(Window &window, qint64 headerEnd, const char *key, QString *value)
{
    const QByteArray header = QByteArray::fromRawData(window.at(0), int(headerEnd));
    const int at = header.lastIndexOf(key);
    if (at < 0)
        return true;
    const qint64 valueStart = at + qint64(qstrlen(key));
    qint64 end = window.find(headerValueEnd, valueStart);
    bool hasLine = false;
    window.crcOk(&hasLine);
    // At the very end the text itself may close the value.
    if (end < 0 && !hasLine) {
        const qint64 closeStart = window.end() - qint64(qstrlen(tagClose));
        if (closeStart >= valueStart && std::memcmp(window.at(closeStart), tagClose, qstrlen(tagClose)) == 0)
            end = closeStart;
    }
    return end < 0 || decode(window, valueStart, end, value);
}

bool DataFileScan::scan(Window &window)
{
    // Header lines 1 to 4, as the whole text's header would be found.
    if (!window.reach(int(qstrlen(utf8ByteOrderMark))) && window.end() == 0)
        return false;
    qint64 headerEnd = byteOrderMarkLength(window.at(0), window.end());
    for (int line = 0; line < headerLineCount && headerEnd >= 0; ++line) {
        const qint64 feed = window.find('\n', headerEnd);
        headerEnd = feed < 0 ? -1 : feed + 1;
    }
    if (headerEnd < 0)
        headerEnd = window.end();
    if (headerEnd > std::numeric_limits<int>::max())
        return false;
    m_header = readFileHeader(QByteArray::fromRawData(window.at(0), int(headerEnd)));
    if (!m_header.hasFormatLine || !m_header.formatAtStart || !m_header.hasLocaleLine)
        return false;
    m_codec = QTextCodec::codecForName(m_header.codecName.toLatin1());
    if (!isAsciiCompatibleCodec(m_codec) || !cutsAtTags(m_codec))
        return false;
    if (!headerValue(window, headerEnd, tableHeadersKey, &m_tableHeaders)
        || !headerValue(window, headerEnd, picturesDirNameKey, &m_pictureDirName))
        return false;

    // The records start at the first root tag after the character set's name.
    const qint64 locale = window.find(dataLocaleKey, 0);
    const qint64 quote = locale < 0 ? -1 : window.find('"', locale + qint64(qstrlen(dataLocaleKey)));
    const qint64 start = quote < 0 ? -1 : window.find(rootRecordStart, quote + 1);
    if (start < 0)
        return false;
    // The header, too, must be whole in the character set.
    QString header;
    if (!decode(window, 0, start, &header))
        return false;
    header.clear();
    return scanRecords(window, start);
}

bool DataFileScan::scanRecords(Window &window, qint64 start)
{
    // Looked up once: the date is the same for every tag that has none.
    const QDate today = currentLocalDate();
    // Every tag is decoded into this one string: most are parsed and dropped.
    QString tag;
    const qint64 openLength = qint64(qstrlen(tagOpen));
    qint64 textStart = start;
    int line = 1;
    qint64 lineStart = start;
    while (true) {
        // A tag line: "<!--", an optional "-", digits, and a "-->" somewhere after them.
        qint64 numberEnd = -1;
        if (window.byteAt(lineStart) == '<' && window.reach(lineStart + openLength)
            && std::memcmp(window.at(lineStart), tagOpen, size_t(openLength)) == 0) {
            qint64 digit = lineStart + openLength;
            if (window.byteAt(digit) == '-')
                ++digit;
            qint64 pos = digit;
            for (int c = window.byteAt(pos); c >= '0' && c <= '9'; c = window.byteAt(pos))
                ++pos;
            if (pos > digit)
                numberEnd = pos;
        }
        if (numberEnd >= 0) {
            const qint64 close = window.find(tagClose, numberEnd);
            // No later line can close a tag either.
            if (close < 0)
                break;
            const qint64 tagEnd = close + qint64(qstrlen(tagClose));
            const qint64 feed = window.find('\n', tagEnd);
            const qint64 lineEnd = feed < 0 ? window.textEnd() : feed;
            m_records.emplace_back();
            DataRecord &record = m_records.back();
            if (!decode(window, textStart, lineStart, &record.textBefore, &record.textBeforeHints)
                || !decode(window, lineStart, tagEnd, &tag)
                || !decode(window, tagEnd, lineEnd, &record.name, &record.nameHints))
                return false;
            record.atStart = lineStart == start;
            // Parsed now, so that only the tags that a report will quote are kept.
            record.parsed = true;
            record.parseFailed = !parseTag(tag, record.parsedTag, today);
            const int level = record.parsedTag.level;
            // Kept only where a report quotes it.
            if (record.parseFailed || level < 0 || (level == 0 && !record.atStart))
                record.tag = QString(tag.constData(), tag.size());
            record.line = line;
            record.position = textStart - start;
            line += int(std::count(window.at(lineStart), window.at(tagEnd), '\n')) + (feed < 0 ? 0 : 1);
            textStart = lineStart = qMin(lineEnd + 1, window.textEnd());
            window.dropBefore(textStart);
            continue;
        }
        const qint64 feed = window.find('\n', lineStart);
        if (feed < 0)
            break;
        lineStart = feed + 1;
        ++line;
    }
    // Every line has been seen: the file has ended.
    m_length = window.textEnd() - start;
    m_crcOk = window.crcOk(&m_hasCrcLine);
    if (!decode(window, textStart, window.textEnd(), &m_rest, &m_restHints))
        return false;
    // A file read whole is decoded with its CRC line: a line that holds a
    // byte the set cannot read makes the file one that is read whole.
    QString crcLine;
    return !m_hasCrcLine || decode(window, window.textEnd(), window.end(), &crcLine);
}

bool DataFileScan::next(DataRecord &record)
{
    if (m_records.empty())
        return false;
    record = std::move(m_records.front());
    m_records.pop_front();
    m_lastLine = record.line;
    return true;
}

QString DataFileScan::takeRest()
{
    return std::move(m_rest);
}
