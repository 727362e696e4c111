#pragma once

// The pieces of the data-file text: its keywords and header lines, one parsed
// tag line (ThemeTag), the escapes of names and texts, and the closing CRC
// line. The reader and the writer of QuillData are built on them; the copy
// buffer, the clipboard, the plaintext of an encrypted branch and the local
// settings file use the same text.

#include <QDate>
#include <QList>
#include <QRgb>
#include <QIODevice>
#include <QString>

class QByteArray;
class QTextCodec;
class QTextStream;

// The version the writer writes; files of versions 3 and above carry escapes
// and a CRC line that the reader checks.
const int currentFormatVersion = 15;
const int firstEscapedFormatVersion = 3;

// Header lines. Lines 1 and 2 are written as one text.
inline constexpr char formatVersionKey[] = "<!--|FormatVersion=";
inline constexpr char dataLocaleKey[] = "<!--|DataLocale=\"";
inline constexpr char tableHeadersKey[] = "<!--|TableHeaders=";
inline constexpr char picturesDirNameKey[] = "<!--|PicturesDirName=";
inline constexpr char fileHeaderForm[] = "<!--|FormatVersion=%1-->\n<!--|DataLocale=\"%2\"-->";
// A header line's value runs to the first "-->" that an LF follows.
inline constexpr char headerValueEnd[] = "-->\n";
// The header lines lie within this many lines at the start of the text.
const int headerLineCount = 4;

// The closing line: the key and eight lower-case hex digits.
inline constexpr char crcKey[] = "<!--|CRC=";
const int crcLineLength = 17;

// Tag lines and their groups; compared case-sensitively.
inline constexpr char tagOpen[] = "<!--";
inline constexpr char tagClose[] = "-->";
inline constexpr char markWord[] = "mark";
inline constexpr char linkWord[] = "link";
inline constexpr char sameDateAsParent[] = "|";
inline constexpr char typeWord[] = "type";
inline constexpr char headerWord[] = "header";
inline constexpr char columnsWord[] = "columns";
inline constexpr char columnsWordMisspelt[] = "colomns";
inline constexpr char htmlWord[] = "html";
inline constexpr char richWord[] = "rich";
inline constexpr char tableWord[] = "table";
inline constexpr char alignWord[] = "align";
inline constexpr char leftWord[] = "left";
inline constexpr char rightWord[] = "right";
inline constexpr char centerWord[] = "center";
inline constexpr char justWord[] = "just";
inline constexpr char formatWord[] = "format";
inline constexpr char underlineWord[] = "underline";
inline constexpr char boldWord[] = "bold";
inline constexpr char italicWord[] = "italic";
inline constexpr char colorWord[] = "color";
inline constexpr char bkcolorWord[] = "bkcolor";
inline constexpr char dateGroupForm[] = "%2.2i.%2.2i.%i";

// The names that stand for data-file text in memory, the emergency save and
// the autosave; none of them gets the character-set warning.
inline constexpr char bufferFileName[] = "BUFFER file";
inline constexpr char errorSaveFileName[] = "____error____";
inline constexpr char autosaveFileName[] = "____autosave____";
// The theme that keeps the text of links that a save could not keep.
inline constexpr char repairThemeName[] = "!!!!!Repair text";
inline constexpr char defaultDataCodecName[] = "UTF-8";
// The character set offered first for a DIR listing, which DOS wrote.
inline constexpr char dirListingCodecName[] = "IBM866";

// The "|" of a date group: the parent's creation date, filled in by the reader.
QDate specialDate();

// What the reader is asked to do (an int bit set).
enum LoadFlags : int {
    LoadIntoItem = 0x1,
    LoadBuffer = 0x20,
    LoadDirListing = 0x200,
    LoadAnyText = 0x400,
};

// What QuillData::loadData returns.
enum LoadResult : int {
    LoadNothingRead = -1,
    LoadFailed = 0,
    Loaded = 1,
    LoadedOldFormat = 2,
};

// What the writer writes (an int bit set).
enum WriteFlags : int {
    WriteBranch = 0x1,
    WriteTreeStructure = 0x2,
    WriteHtml = 0x4,
    WritePalm = 0x8,
    WriteWithoutHidden = 0x10,
    WriteRootLinkAsIs = 0x20,
    WriteOnlyText = 0x40,
    WriteResolveLinks = 0x80,
    WriteOnlyDescription = 0x100,
    WriteWithoutTree = 0x800,
    WriteAutosave = 0x1000,
    WriteWithoutLastLeaves = 0x2000,
    WriteIntegratePictures = 0x4000,
};

// Groups of write flags.
const int writeExportPages = WriteHtml | WritePalm | WriteOnlyText;           // 0x4C: no header lines 1 and 2
const int writeNoHeaderLines = writeExportPages | WriteWithoutTree;           // 0x84C: no lines 3 and 4
const int writeWithoutTrash = WriteHtml | WriteWithoutTree;                    // 0x804
const int writeNoTexts = WriteTreeStructure | WriteWithoutLastLeaves;         // 0x2002
const int writeAnyExport = 0x294E;

// What the writer returns: 0 when written, else these bits, or -1.
enum WriteResult : int {
    WriteDone = 0,
    WriteErrorBit = 0x1,
    WriteReferencesBit = 0x2,
    WriteExceptionBit = 0x4,
    WriteDataLost = -1,
};

// One parsed tag line.
class ThemeTag
{
public:
    explicit ThemeTag(int level = 1, const QDate &date = QDate(), int dayOffset = 0, int id = 0);

    // True when colour, background, format or alignment differ from the defaults.
    bool hasFormatting() const;
    // Parses the "(" group at pos; the position after its ")", or pos when it is malformed.
    int parseParenGroup(const QString &text, int pos);

    static const QRgb defaultColour = 0xff000000;
    static const QRgb defaultBackground = 0xffffffff;

    int align = 0;
    int level;
    int id;
    QDate date;
    int dayOffset;
    int type;
    bool visibleMarker = false;
    bool expandMarker = false;
    QRgb colour = defaultColour;
    QRgb background = defaultBackground;
    int format = 0;
    QList<int> columns;
    QString header;

private:
    int parseTypeGroup(const QString &text, int pos);
    int parseFormattingGroup(const QString &text, int pos);
};

// The position after the next line feed from pos on, or -1: tags stand only at line starts.
int nextLineStart(const QString &text, int pos);
// The position after the number that follows "<!--" at pos; -1 when the text
// there does not begin like a tag line.
int tagNumberEnd(const QString &text, int pos);
// True when a line starting at pos begins like a tag line: "<!--", an optional
// "-" and a decimal digit. Whether a "-->" follows does not matter.
bool startsLikeTag(const QString &text, int pos);
// True when a tag line starts exactly at pos: at a line start, like a tag, with a "-->" after the number.
bool isTagAt(const QString &text, int pos);
// From pos, the first tag line: the tag text up to its "-->", pos moved to its
// start. Empty, pos unchanged, when there is none. The "-->" may lie on a later line.
QString findNextTag(const QString &text, int &pos);
// The end of the tag that starts at pos (after its "-->"); pos when no tag starts there.
int tagEndAt(const QString &text, int pos);
// today: the date of a tag without a date group, when the caller knows it already.
bool parseTag(const QString &tagText, ThemeTag &tag, const QDate &today = QDate());
// A tag as a report quotes it: only its start when it is long.
QString tagForReport(const QString &tag);
int parseMarkLinkGroup(const QString &text, ThemeTag &tag, int pos);
int parseDateGroup(const QString &text, ThemeTag &tag, int pos, const QDate &today = QDate());

// "#" to "##" and back, in place.
QString &escapeHashSigns(QString &text);
QString &unescapeHashSigns(QString &text);
// Whether the writer doubles "#" for these WriteFlags: in data-file text,
// never in an HTML page or an only-text export.
bool doublesHashSigns(int flags);
// Doubles "#" (as doublesHashSigns says) and writes each
// character the codec cannot encode as "&#N;"; true when it wrote any.
bool escapeForCodec(const QTextCodec *codec, QString &text, int flags);
// Undoes the escapes of names and texts; ok becomes false for a damaged one, which is kept as it stands.
QString decodeDataText(const QString &text, bool *ok);
// The same in the text itself, which needs no second string.
QString &decodeDataTextInPlace(QString &text, bool *ok);

// The closing line over the bytes of a text: "<!--|CRC=" and eight hex digits.
QString crcLineFor(const QByteArray &bytes);
// Whether the bytes end in a CRC line (hasLine) and whether it matches the
// bytes before it. A file written on Windows may carry a checksum of its text
// without CRs, which is accepted too.
bool checkCrcBytes(const QByteArray &bytes, bool *hasLine);
// The checksum that a text's last size bytes (at most crcLineLength) hold:
// false when they are no CRC line (hasLine false) or its digits are no number.
bool storedCrc(const char *tail, int size, quint32 *stored, bool *hasLine);
// Writes the closing CRC line over all the stream's device holds: a device
// that keeps a RunningChecksum gives its figure, any other is read back.
// 0 written; -1 no line could be made (and the user is told); 1 the device
// refused the bytes, which the caller reports as its write error.
int writeCrcLine(QTextStream &stream);
bool checkCrcLine(QTextStream &stream, bool *hasLine);
// Escapes the text for the stream's codec and writes it: 0, 2 when it wrote
// references, 1 when nothing reached the device.
int writeDataText(QTextStream &stream, QString text, int flags);
// The same without flushing: the text joins the stream's buffer, and a device
// that fails shows as 1 once the buffer reaches it, or in the stream's status.
int bufferDataText(QTextStream &stream, QString text, int flags);

// A device that knows the CRC of the bytes written to it so far, so that the
// closing CRC line needs no read back of the whole text.
class RunningChecksum
{
public:
    virtual ~RunningChecksum() = default;
    // False when the figure does not stand for the bytes from the start.
    virtual bool checksumSoFar(quint32 *crc) const = 0;
};

// Passes every byte written to it on to another device, with its CRC where
// `summing` asks for it (a text that gets no CRC line needs none). The
// position is the count of bytes passed on; a write that the other device
// does not take whole fails, and so do all after it.
class ChecksummingDevice : public QIODevice, public RunningChecksum
{
public:
    explicit ChecksummingDevice(QIODevice &target, bool summing = true);
    bool checksumSoFar(quint32 *crc) const override;
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    QIODevice &m_target;
    const bool m_summing;
    quint32 m_crc = 0;
    bool m_failed = false;
};

// Writes texts straight to a stream's device as UTF-8, "#" doubled where the
// data file escapes it: the bytes the stream and its codec would write after
// escapeForCodec, without the stream's buffer, its codec and an escaped copy
// of each text. For a stream on a device with the UTF-8 codec only. The
// bytes go to the device once enough are held, and at flush().
class Utf8DataSink
{
public:
    explicit Utf8DataSink(QTextStream &stream);
    // Whether the stream is one the sink can write for.
    static bool serves(QTextStream &stream);

    // False, and nothing appended, for a text with a lone surrogate (or one
    // too large to hold as bytes): the caller writes it through the stream.
    bool append(const QString &text, bool doubleHashes);
    void appendLineFeed();
    // Whether any byte was appended since the sink was made.
    bool holdsData() const { return m_handedOver || m_used > 0; }
    // Whether the device took every byte handed to it so far.
    bool failed() const { return m_failed; }
    // Hands the bytes held to the device, after what the stream holds; false when the device failed.
    bool flush();

private:
    void flushWhenFull();

    QTextStream &m_stream;
    // The first m_used bytes are held for the device.
    QByteArray m_bytes;
    int m_used = 0;
    bool m_handedOver = false;
    bool m_failed = false;
};
