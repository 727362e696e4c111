#include "fuzz_reader.h"

#include "datafilescan.h"
#include "headless.h"
#include "myregistry.h"
#include "quilldata.h"
#include "settings.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Environment
{
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = new QApplication(argc, argv);
        setMessagePresenter(&boxes);
        setApplicationServices(&services);
        setApplicationFolder(folder.path());
        // Nothing of a run may reach the user's settings.
        presetSettingsStorage(StorageMode::NoSettings);
        Headless::cancelDocumentQuestions();
        // The proposed character set is taken, so that bytes the named set cannot read are read all the same.
        QuillData::setCodecQuestion([](const QString &, const QString &proposed, QWidget *) { return proposed; });
        path = folder.filePath(QStringLiteral("input.qmr"));
        window = new Headless::Window;
        settings = std::make_unique<Settings>();
    }

    int argc = 1;
    char name[12] = "fuzz_reader";
    char *argv[2] = {name, nullptr};
    QApplication *application = nullptr;
    Headless::ClosedBoxes boxes;
    Headless::SilentApplication services;
    QTemporaryDir folder;
    QString path;
    // A main window, so that the Trash, the system themes and the settings
    // theme of a file are read too. Made after the application; it keeps no
    // state of its own between inputs.
    Headless::Window *window = nullptr;
    // Made once nothing of a run can reach the user's settings.
    std::unique_ptr<Settings> settings;
    const int usualPieceSize = DataFileScan::pieceSize();
};

Environment &environment()
{
    // Never destroyed: the fuzzer ends the process without unwinding.
    static Environment *made = new Environment;
    return *made;
}

// The document written to a device, as a data file and as an HTML page,
// with or without a byte order mark: the first goes straight from the texts
// to UTF-8 bytes, the second through the stream and its codec. Both must hold
// the same bytes after the mark.
void checkDeviceWrites(QuillData &document)
{
    for (const int flags : {0, int(WriteHtml)}) {
        QByteArray written[2];
        for (const bool mark : {false, true}) {
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            QTextStream stream(&buffer);
            stream.setGenerateByteOrderMark(mark);
            QString codecName = QStringLiteral("UTF-8");
            document.saveDataToStream(stream, document.root(), nullptr, flags, nullptr, nullptr,
                                      QStringLiteral("BUFFER file"), nullptr, flags == 0, codecName, false, false,
                                      false);
            stream.flush();
            written[mark] = mark ? buffer.data().mid(3) : buffer.data();
        }
        if (written[0] != written[1]) {
            std::fprintf(stderr,
                         "flags %d: the bytes written straight differ from the stream's:\n%s\n--- the stream's:\n%s\n",
                         flags, written[0].constData(), written[1].constData());
            std::abort();
        }
    }
}

// Loads the input into a fresh document, the settings back at their defaults,
// and writes it again: what was read must also write, since the writer walks
// every field the reader set. The load result and the text written.
QString loadAndWrite(Environment &env, int pieceSize)
{
    DataFileScan::setPieceSize(pieceSize);
    // No input depends on the one before. Building the settings anew would
    // cost as much as the load itself.
    env.settings->setCurrentToDefaults();
    QPointer<QuillData> companion;
    QString text;
    {
        QuillData document(env.window, nullptr, env.settings.get());
        companion = document.companion();
        const int loaded = document.loadData(env.path, nullptr, 0, nullptr, nullptr, true);
        QTextStream stream(&text);
        stream << loaded << ' ' << document.formatVersion() << '\n';
        QString codecName;
        document.saveDataToStream(stream, document.root(), nullptr, 0, nullptr, nullptr,
                                  QStringLiteral("BUFFER file"), nullptr, true, codecName, false, true, false);
        stream.flush();
        text += codecName;
        if (pieceSize == 0)
            checkDeviceWrites(document);
        document.clearAll();
    }
    // A window's document leaves its companion to the application; here it goes with the input.
    delete companion.data();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Environment &env = environment();
    {
        QFile file(env.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return 0;
    }
    // The file read in small pieces must load exactly as the whole file does.
    const QString whole = loadAndWrite(env, 0);
    const int pieceSize = 1 + int(size % 13);
    const QString inPieces = loadAndWrite(env, pieceSize);
    DataFileScan::setPieceSize(env.usualPieceSize);
    if (inPieces != whole) {
        std::fprintf(stderr, "read in pieces of %d bytes, the file loads otherwise than whole:\n%s\n--- whole:\n%s\n",
                     pieceSize, qPrintable(inPieces), qPrintable(whole));
        std::abort();
    }
    return 0;
}
