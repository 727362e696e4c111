#include "fuzz_reader.h"

#include "applicationservices.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "myregistry.h"
#include "quilldata.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

namespace {

// Every box is closed at once with its escape answer: nothing may wait for a user.
class ClosedBoxes : public MessagePresenter
{
public:
    void showMessage(const QString &, const QString &, int, QWidget *) override {}
    bool askYesNo(const QString &, const QString &, QWidget *) override { return false; }
    int askChoice(const QString &, const QString &, const QString &, const QStringList &, int, int escapeIndex,
                  QWidget *) override
    {
        return escapeIndex;
    }
};

class SilentApplication : public ApplicationServices
{
public:
    QString messageContext(const QWidget *) const override { return QString(); }
    void syslogAppend(const QString &) override {}
    double faceRate() const override { return 1.0; }
};

// A main window, so that the Trash, the system themes and the settings theme of a file are read too.
class Window : public QWidget, public DocumentWindow
{
public:
    QString flushLeafWindows(QuillItem *, int) override { return QString(); }
    bool isReminderLocked() const override { return false; }
    void setWindowUpdatesEnabled(QWidget *, bool) override {}
};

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
        // The proposed character set is taken, so that bytes the named set cannot read are read all the same.
        QuillData::setCodecQuestion([](const QString &, const QString &proposed, QWidget *) { return proposed; });
        path = folder.filePath(QStringLiteral("input.qmr"));
        window = new Window;
    }

    int argc = 1;
    char name[12] = "fuzz_reader";
    char *argv[2] = {name, nullptr};
    QApplication *application = nullptr;
    ClosedBoxes boxes;
    SilentApplication services;
    QTemporaryDir folder;
    QString path;
    // Made after the application; it keeps no state of its own between inputs.
    Window *window = nullptr;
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
    // A fresh document and settings for every input: no input depends on the one before.
    Settings settings;
    QPointer<QuillData> companion;
    {
        QuillData document(env.window, nullptr, &settings);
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
