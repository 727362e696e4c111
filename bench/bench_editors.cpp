// The HTML optimiser on the HTML that Qt writes for rich documents of 100 KB,
// 1 MB and 5 MB of text with a new character style every 20 characters, and
// on a document holding a picture as a 10 MB data address; then the plain
// editor's setText of 1 MB and 10 MB, shown at once and deferred; then the
// spelling: the load of a 100,000-word list and the keystrokes of typing
// 1,000 characters at the end of a 100 KB rich text, with the live check and
// without. The optimiser must grow linearly: the ratio of the 5 MB time to
// the 1 MB time should stay near 5 (at most 6). The 99th percentile of a
// keystroke with the live check should stay under 5 ms.

#include "applicationservices.h"
#include "correctedtextedit.h"
#include "editorkeyactions.h"
#include "headless.h"
#include "htmloptimizer.h"
#include "keyaction.h"
#include "mainwindowkeyactions.h"
#include "myregistry.h"
#include "mycombobox.h"
#include "spelldictionaries.h"
#include "texteditwrapper.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int spanLength = 20;
const int paragraphLength = 400;
const int runs = 3;

// The best of a few runs, in milliseconds.
double bestMs(const std::function<void()> &work)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

QTextCharFormat styleNumber(int n)
{
    QTextCharFormat format;
    switch (n % 5) {
    case 0: format.setFontWeight(QFont::Bold); break;
    case 1: format.setForeground(QColor(0xaa, 0x10 * (n % 16), 0x20)); break;
    case 2: format.setFontItalic(true); format.setFontUnderline(true); break;
    case 3: format.setFontWeight(QFont::Bold); format.setForeground(QColor(Qt::blue)); break;
    default: break;
    }
    return format;
}

// Qt's HTML of a document of that many characters of text.
QString richDocumentHtml(int characters)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const QString chunk = QStringLiteral("Some words of a note ").left(spanLength);
    for (int written = 0, n = 0; written < characters; written += spanLength, ++n) {
        if (written > 0 && written % paragraphLength == 0)
            cursor.insertBlock();
        cursor.insertText(chunk, styleNumber(n));
    }
    return document.toHtml();
}

QString dataUriDocumentHtml(int bytes)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("A pasted screenshot:"), styleNumber(0));
    cursor.insertBlock();
    QTextImageFormat picture;
    picture.setName(QStringLiteral("data:image/png;base64,") + QString(bytes, QLatin1Char('A')));
    cursor.insertImage(picture);
    return document.toHtml();
}

double optimiserMs(const QString &html, int mode)
{
    return bestMs([&] {
        const QString result = simplifyHtml(html, mode, false);
        if (result.isEmpty())
            std::printf("empty result\n");
    });
}

QString plainText(int characters)
{
    QString text;
    text.reserve(characters + 80);
    for (int line = 0; text.size() < characters; ++line)
        text += QStringLiteral("Line %1 of a long plain note, with some words in it.\n").arg(line);
    text.truncate(characters);
    return text;
}

// A window that owns the rich editor, as a main window does.
class BenchWindow : public QObject, public MainWindowHost
{
public:
    QString dataFilePath() const override { return QString(); }
};

// count words of six letters, one per line, spread over the alphabet, and the
// few words the typed text is made of.
QByteArray wordList(int count, int seed)
{
    QByteArray list;
    list.reserve(count * 7);
    for (int n = 0; n < count; ++n) {
        int value = n * 7919 + seed;
        for (int i = 0; i < 6; ++i) {
            list += char('a' + value % 26);
            value /= 26;
        }
        list += '\n';
    }
    list += "the\ncat\nsat\non\na\nmat\n";
    return list;
}

struct Percentiles
{
    double median = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values[values.size() / 2], values[std::min(values.size() - 1, values.size() * 99 / 100)]};
}

// The milliseconds of each keystroke of typing the text at the end of the editor's text.
std::vector<double> typingTimes(CorrectedRichTextEdit *editor, const QString &typed)
{
    std::vector<double> times;
    times.reserve(size_t(typed.size()));
    QTextCursor end = editor->textCursor();
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    for (const QChar c : typed) {
        const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.toLower().unicode() - 'a');
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &release);
        // What a keystroke posts and paints is part of its cost.
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

void spellingBenchmarks()
{
    QTemporaryDir folder;
    QDir().mkpath(folder.path() + QStringLiteral("/dic"));
    setApplicationFolder(folder.path());
    const int words = 100000;
    for (int run = 0; run < runs; ++run) {
        QFile file(folder.path() + QStringLiteral("/dic/bench%1.spell").arg(run));
        file.open(QIODevice::WriteOnly);
        file.write(wordList(words, run));
    }
    std::printf("Spelling\n");
    // Each run reads a list of its own: what was read once is kept.
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QSet<QString> set = dictionaryWords({QStringLiteral("bench%1").arg(run)});
        const double ms = timer.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
        if (set.size() < words)
            std::printf("the list lost words: %d\n", int(set.size()));
    }
    std::printf("%-48s %10.1f ms (best of %d)\n", "load of a 100,000-word list", best, runs);
    const double cached = bestMs([] {
        for (int i = 0; i < 1000; ++i)
            dictionaryWords({QStringLiteral("bench0")});
    });
    std::printf("%-48s %10.4f ms\n", "a kept list asked again", cached / 1000);

    // 100 KB of characters, not of HTML.
    const QString line = QStringLiteral("the cat sat on a mat and an unknown wrod or two in every line of it");
    QString text;
    for (int characters = 0; characters < 100 * 1024; characters += line.size() + 1)
        text += QLatin1String("<p>") + line + QLatin1String("</p>");
    QString typed;
    while (typed.size() < 1000)
        typed += QStringLiteral("the cat sat on a mat xqzw ");
    typed.truncate(1000);

    BenchWindow window;
    std::printf("%-48s %10s %10s\n", "typing 1,000 characters into 100 KB", "median ms", "p99 ms");
    for (const bool spelling : {false, true}) {
        QWidget holder;
        holder.resize(800, 600);
        RichTextEditWrapper wrapper(&holder, "MainRichTextEdit", 0, &window);
        CorrectedRichTextEdit *editor = wrapper.editor();
        editor->resize(800, 600);
        // Shown, so that each keystroke lays out and paints as on a screen.
        holder.show();
        wrapper.setText(text, true);
        if (spelling) {
            editor->menuSpellToggle();
            editor->dictionaryCombo()->setCurrentTextExt(QStringLiteral("bench0"));
        }
        const Percentiles times = percentiles(typingTimes(editor, typed));
        std::printf("%-48s %10.3f %10.3f\n", spelling ? "  with the live check" : "  without spelling", times.median,
                    times.p99);
        if (spelling && !editor->isSpellActive())
            std::printf("  (the live check did not run)\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nothing may wait for an answer: boxes close at once, and the settings
    // are the factory ones, kept out of the user's storage.
    Headless::ClosedBoxes boxes;
    setMessagePresenter(&boxes);
    Headless::SilentApplication services;
    setApplicationServices(&services);
    presetSettingsStorage(StorageMode::NoSettings);
    // The editor takes its commands from the registry, as in the program.
    ComponentKeyActionRegistrations components;
    components.plainEdit = registerPlainEditKeyActions;
    components.richEdit = registerRichEditKeyActions;
    components.mainWindow = registerMainWindowKeyActions;
    setComponentKeyActionRegistrations(components);
    registerAllKeyActions();

    std::printf("HTML optimiser, simplifyHtml of the body (best of %d runs)\n", runs);
    std::printf("%-24s %12s %14s %14s\n", "document", "HTML chars", "standard ms", "strong ms");
    const struct
    {
        const char *name;
        int characters;
    } sizes[] = {{"100 KB rich text", 100 * 1024}, {"1 MB rich text", 1024 * 1024}, {"5 MB rich text", 5 * 1024 * 1024}};
    double oneMb = 0;
    double fiveMb = 0;
    for (const auto &size : sizes) {
        const QString html = richDocumentHtml(size.characters);
        const double standard = optimiserMs(html, OptimizeStandard);
        const double strong = optimiserMs(html, OptimizeStrong);
        std::printf("%-24s %12lld %14.1f %14.1f\n", size.name, qint64(html.size()), standard, strong);
        if (size.characters == 1024 * 1024)
            oneMb = standard;
        else if (size.characters == 5 * 1024 * 1024)
            fiveMb = standard;
    }
    const QString picture = dataUriDocumentHtml(10 * 1024 * 1024);
    std::printf("%-24s %12lld %14.1f %14.1f\n", "10 MB data address", qint64(picture.size()),
                optimiserMs(picture, OptimizeStandard), optimiserMs(picture, OptimizeStrong));
    std::printf("ratio 5 MB / 1 MB (standard): %.2f (goal at most 6)\n\n", oneMb > 0 ? fiveMb / oneMb : 0.0);

    std::printf("Plain editor, setText (best of %d runs)\n", runs);
    std::printf("%-24s %14s %14s\n", "text", "at once ms", "deferred ms");
    for (const int megabytes : {1, 10}) {
        const QString text = plainText(megabytes * 1024 * 1024);
        CorrectedTextEdit editor(nullptr, "bench");
        editor.resize(600, 400);
        const double atOnce = bestMs([&] {
            editor.setText(QString());
            editor.setText(text);
        });
        // Nobody answers the length question here, so with a waiting time every text waits.
        editor.setWaitingTime(700);
        const double deferred = bestMs([&] {
            editor.setText(QString(), true);
            editor.setText(text);
        });
        std::printf("%-24s %14.1f %14.1f\n", megabytes == 1 ? "1 MB plain text" : "10 MB plain text", atOnce, deferred);
    }
    std::printf("\n");
    spellingBenchmarks();
    return 0;
}
