#pragma once

// What the data-file tests share: documents of the three kinds the format
// knows (bare, with settings, of a main window), files written and read in
// a temporary folder, a CRC-32 of the tests' own, and a scripted answer to
// the character-set question.

#include "qmrtest.h"

#include "datafileformat.h"
#include "datafilescan.h"
#include "documenttesthelpers.h"
#include "quilldata.h"
#include "settings.h"

#include <QBuffer>
#include <QFile>
#include <QQueue>
#include <QTextStream>

#include <memory>

namespace DataFileTest {

// A CRC-32 computed bit by bit, independently of the program's table.
inline quint32 bitwiseCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The body followed by an LF and its CRC line, as a data file ends.
inline QByteArray withCrcLine(const QByteArray &body)
{
    const QByteArray covered = body + '\n';
    return covered + "<!--|CRC=" + QByteArray::number(bitwiseCrc32(covered), 16).rightJustified(8, '0');
}

// The body with a CRC line over it without its CRs, as a file written on Windows may carry.
inline QByteArray withCrcLineWithoutCrs(const QByteArray &body)
{
    QByteArray covered = body + '\n';
    covered.replace("\r", "");
    return body + "\n<!--|CRC=" + QByteArray::number(bitwiseCrc32(covered), 16).rightJustified(8, '0');
}

inline QString goldenPath(const QString &name)
{
    return QStringLiteral(QMR_TEST_DATA_DIR "/datafile/") + name;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QString writeBytes(const QString &name, const QByteArray &bytes)
{
    const QString path = QmrTest::env().tempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

// The kinds of document the format knows.
enum class Kind { Bare, WithSettings, OfWindow };

struct Document
{
    explicit Document(Kind kind = Kind::Bare)
    {
        Settings *withSettings = kind == Kind::Bare ? nullptr : &settings;
        QWidget *mainWindow = kind == Kind::OfWindow ? &window : nullptr;
        doc = std::make_unique<QuillData>(mainWindow, nullptr, withSettings);
    }
    ~Document()
    {
        if (doc)
            doc->clearAll();
    }
    QuillData *operator->() const { return doc.get(); }
    QuillData &operator*() const { return *doc; }

    DocTest::FakeMainWindow window;
    Settings settings;
    std::unique_ptr<QuillData> doc;
};

// The document saved as a data file would be: header, records, CRC line.
inline QByteArray savedBytes(QuillData &doc, int flags = 0, int *result = nullptr, QString codecName = QString(),
                             QuillItem *current = nullptr, bool writeCrc = true, bool writeHeader = true)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QTextStream stream(&buffer);
    const int written = doc.saveDataToStream(stream, current ? current : doc.root(), nullptr, flags, nullptr, nullptr,
                                             QStringLiteral("test.qmr"), nullptr, writeHeader, codecName, false,
                                             writeCrc, false);
    stream.flush();
    if (result)
        *result = written;
    return buffer.data();
}

// The whole-file load of bytes through a file of the temporary folder.
inline int loadBytes(QuillData &doc, const QByteArray &bytes, const QString &name = QStringLiteral("load.qmr"),
                     int flags = 0, QuillItem *parent = nullptr, bool silent = false)
{
    return doc.loadData(writeBytes(name, bytes), parent, flags, nullptr, nullptr, silent);
}

// Answers the character-set question from a queue and records what it was asked.
struct CodecAnswers
{
    CodecAnswers()
    {
        QuillData::setCodecQuestion([this](const QString &fileName, const QString &proposed, QWidget *) {
            asked.append(fileName + QLatin1Char('|') + proposed);
            return answers.isEmpty() ? QString() : answers.dequeue();
        });
    }
    ~CodecAnswers() { QuillData::setCodecQuestion(nullptr); }

    QQueue<QString> answers;
    QStringList asked;
};

// The System log lines that hold the fragment.
inline int logLinesWith(const QString &fragment)
{
    int count = 0;
    for (const QString &line : QmrTest::env().services.syslog)
        count += line.contains(fragment) ? 1 : 0;
    return count;
}

inline int boxesWith(const QString &fragment)
{
    int count = 0;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        count += box.text.contains(fragment) ? 1 : 0;
    return count;
}

// Names by depth, one line per theme: "  name|text".
inline QString outline(QuillItem *branch)
{
    QStringList lines;
    DocTest::walk(branch, [&lines](QuillItem *node, int depth) {
        lines.append(QString(depth * 2, QLatin1Char(' ')) + DocTest::escaped(node->getText(QuillItem::colName))
                     + QLatin1Char('|') + DocTest::escaped(node->getText(QuillItem::colText)));
    });
    return lines.join(QLatin1Char('\n'));
}

// A theme made as a user makes it, as the last child: recorded when the
// document records.
inline QuillItem *userTheme(QuillData &doc, QuillItem *parent, const QString &name, const QString &text = QString())
{
    QuillItem *made = doc.createTopChild(parent, name, text);
    if (QuillItem *last = parent->lastChild(); last && last != made)
        doc.moveItem(made, last);
    return made;
}

// A theme of the kind appended as the last child, nothing recorded.
inline QuillItem *appendTextTheme(QuillData &doc, QuillItem *parent, const QString &name, const QString &text,
                                  int kind = TextPlain)
{
    QuillItem *theme = DocTest::appendTheme(doc, parent, name);
    theme->setTextUR(QuillItem::colText, text);
    theme->setIntUR(QuillItem::colTypeFlags, kind);
    return theme;
}

// Encrypts and closes the branch with the password, as the user does it.
inline void closeWithPassword(QuillData &doc, QuillItem *theme, const QString &password)
{
    QuillData::setPasswordQuestion([password](bool, const QString &, QWidget *) { return password; });
    doc.menuEncryptDecriptCurrent(theme);
    QuillData::setPasswordQuestion(nullptr);
}

// Registers the link as a link to the mark, registering the mark first when needed.
inline void makeLink(QuillData &doc, QuillItem *mark, QuillItem *link)
{
    int number = mark->getMarkLinkId();
    if (number <= 0) {
        number = doc.storage().insert(mark, nullptr, 0);
        doc.setMarkLinkId(mark, number);
    }
    doc.setMarkLinkId(link, doc.storage().insert(link, nullptr, -number));
}

// The pieces are as large as a reader takes them by default, unless a test says otherwise.
struct PieceSize
{
    explicit PieceSize(int bytes) : m_before(DataFileScan::pieceSize()) { DataFileScan::setPieceSize(bytes); }
    ~PieceSize() { DataFileScan::setPieceSize(m_before); }

private:
    int m_before;
};

} // namespace DataFileTest
