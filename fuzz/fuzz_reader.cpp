#include "fuzz_reader.h"

#include "headless.h"
#include "myregistry.h"
#include "quilldata.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>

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
};

Environment &environment()
{
    // Never destroyed: the fuzzer ends the process without unwinding.
    static Environment *made = new Environment;
    return *made;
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
    // A fresh document, and the settings back at their defaults, for every
    // input: no input depends on the one before. Building the settings anew
    // would cost as much as the load itself.
    env.settings->setCurrentToDefaults();
    QPointer<QuillData> companion;
    {
        QuillData document(env.window, nullptr, env.settings.get());
        companion = document.companion();
        document.loadData(env.path, nullptr, 0, nullptr, nullptr, true);
        // What was read must also write: the writer walks every field the reader set.
        QString text;
        QTextStream stream(&text);
        QString codecName;
        document.saveDataToStream(stream, document.root(), nullptr, 0, nullptr, nullptr,
                                  QStringLiteral("BUFFER file"), nullptr, true, codecName, false, true, false);
        document.clearAll();
    }
    // A window's document leaves its companion to the application; here it goes with the input.
    delete companion.data();
    return 0;
}
