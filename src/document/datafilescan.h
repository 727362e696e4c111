#pragma once

// Data-file text cut into its records as the reader meets them: the text
// before each tag line, the tag, and the name on its line. Text in memory is
// cut as the reader asks for the next record. A file is read in pieces,
// checked and cut before the reader builds a single theme, so that a large
// file is never held whole: neither as its bytes nor as one decoded text.
// Each name and text is decoded from the bytes into the string that its
// theme keeps.

#include "datafileformat.h"

#include <QString>
#include <QTextCodec>

#include <deque>
#include <type_traits>

class QFile;

// The position after the headerLineCount-th line feed from start, or the end.
template <typename Text>
int headerEndIn(const Text &text, int start = 0)
{
    int pos = start;
    for (int line = 0; line < headerLineCount; ++line) {
        int feed;
        if constexpr (std::is_same_v<Text, QString>)
            feed = text.indexOf(QLatin1Char('\n'), pos);
        else
            feed = text.indexOf('\n', pos);
        if (feed < 0)
            return text.size();
        pos = feed + 1;
    }
    return pos;
}

// Header lines 1 and 2 of a data file as its bytes hold them.
struct FileHeader
{
    int formatVersion = 0;
    bool hasFormatLine = false;
    bool formatAtStart = false;
    bool hasLocaleLine = false;
    QString codecName;
};

// The header lines are ASCII: they are looked for in the first lines alone, read as UTF-8.
FileHeader readFileHeader(const QByteArray &bytes);

// What a name or a text of a record may hold, as its source saw it while it
// decoded the bytes; a source that does not look says "both".
struct TextHints
{
    bool mayHoldCr = true;
    bool mayHoldHash = true;
};

// Makes a name or a text of a record ready for its theme: its CRs go, a
// text's final line feed goes, and in a file of a version that escapes them
// the escapes are undone. False when an escape does not read; the text is
// then kept as it stands.
bool prepareRecordText(QString &text, bool isText, bool escaped, TextHints hints = TextHints());

struct DataRecord
{
    // From the end of the line of the record before (or from the start of the text) up to the tag.
    QString textBefore;
    TextHints textBeforeHints;
    // The tag's text. A source that parses the tags itself keeps it only
    // where a report quotes it: the tag did not parse, or its level is wrong.
    QString tag;
    bool parsed = false;
    bool parseFailed = false;
    // Any date: the parse sets it.
    ThemeTag parsedTag{1, specialDate()};
    // The rest of the tag's line.
    QString name;
    TextHints nameHints;
    // The tag starts the text.
    bool atStart = false;
    // The line of the tag, from 1, where the source counts it as it cuts.
    int line = 0;
    // Where the text before the tag starts, in the units of DataRecords::length.
    qint64 position = 0;
};

class DataRecords
{
public:
    virtual ~DataRecords() = default;
    // The length of the text, for a progress bar.
    virtual qint64 length() const = 0;
    // The next record; false after the last one.
    virtual bool next(DataRecord &record) = 0;
    // The line of the tag of the record that next gave last, from 1.
    virtual int lastLine() = 0;
    // After the last record: the text that follows its line.
    virtual QString takeRest() = 0;
    // What the rest may hold.
    virtual TextHints restHints() const { return TextHints(); }
};

// The records of text in memory.
class TextRecords : public DataRecords
{
public:
    explicit TextRecords(const QString &text) : m_text(text) {}
    qint64 length() const override { return m_text.size(); }
    bool next(DataRecord &record) override;
    int lastLine() override;
    QString takeRest() override;

private:
    const QString m_text;
    int m_textStart = 0;
    int m_tagStart = 0;
    bool m_ended = false;
    // Lines are counted only when a report asks for one.
    int m_countedTo = 0;
    int m_line = 1;
};

// The records of a data file, read from its start in pieces. A file that is
// read so is complete in its character set: the header lines name a set that
// reads every byte of it, and the file's records start after them. For any
// other file isRead() is false, and nothing of it is kept.
class DataFileScan : public DataRecords
{
public:
    // Reads at most limit bytes of the file, from its start.
    DataFileScan(QFile &file, qint64 limit);

    bool isRead() const { return m_read; }
    const FileHeader &header() const { return m_header; }
    QTextCodec *codec() const { return m_codec; }
    bool crcOk() const { return m_crcOk; }
    bool hasCrcLine() const { return m_hasCrcLine; }
    // The values of the last table-header and picture-folder lines of the header; null without one.
    const QString &tableHeaders() const { return m_tableHeaders; }
    const QString &pictureDirName() const { return m_pictureDirName; }

    qint64 length() const override { return m_length; }
    bool next(DataRecord &record) override;
    int lastLine() override { return m_lastLine; }
    QString takeRest() override;
    TextHints restHints() const override { return m_restHints; }

    // How many bytes each read takes; 0 makes every file be read whole. For the tests.
    static void setPieceSize(int bytes);
    static int pieceSize();

private:
    class Window;
    bool scan(Window &window);
    bool scanRecords(Window &window, qint64 start);
    bool headerValue(Window &window, qint64 headerEnd, const char *key, QString *value);
    // Decodes the bytes; false when the character set cannot read them all.
    bool decode(Window &window, qint64 from, qint64 to, QString *text, TextHints *hints = nullptr);

    bool m_read = false;
    FileHeader m_header;
    QTextCodec *m_codec = nullptr;
    QTextCodec::ConverterState m_state{QTextCodec::IgnoreHeader};
    bool m_crcOk = false;
    bool m_hasCrcLine = false;
    QString m_tableHeaders;
    QString m_pictureDirName;
    qint64 m_length = 0;
    // Each record goes once the reader has taken it.
    std::deque<DataRecord> m_records;
    int m_lastLine = 1;
    QString m_rest;
    TextHints m_restHints;
};
