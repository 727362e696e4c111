// The HTML optimiser on the HTML that Qt writes for rich documents of 100 KB,
// 1 MB and 5 MB of text with a new character style every 20 characters, and
// on a document holding a picture as a 10 MB data address; then the plain
// editor's setText of 1 MB and 10 MB, shown at once and deferred. The
// optimiser must grow linearly: the ratio of the 5 MB time to the 1 MB time
// should stay near 5 (at most 6).

#include "correctedtextedit.h"
#include "editorkeyactions.h"
#include "htmloptimizer.h"
#include "keyaction.h"
#include "mainwindowkeyactions.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The editor takes its commands from the registry, as in the program.
    ComponentKeyActionRegistrations components;
    components.plainEdit = registerPlainEditKeyActions;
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
    return 0;
}
