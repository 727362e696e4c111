#include "symbolsdialog.h"

#include "iconfaces.h"
#include "plaintexteditbase.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QTextCodec>

namespace {

const int firstByte = 32;
const int byteCount = 224;
const int bytesPerLine = 16;
const int fontGrowth = 4;
const int visibleLines = 15;
const int visibleColumns = 17;
const int editorPadding = 10;

// A codec that needs more than one byte for some character keeps a lone lead
// byte pending instead of giving one character for it.
bool isMultiByte(QTextCodec *codec)
{
    for (int value = 128; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        QTextCodec::ConverterState state;
        if (codec->toUnicode(&byte, 1, &state).size() != 1 || state.remainingChars != 0)
            return true;
    }
    return false;
}

} // namespace

SymbolsDialog::SymbolsDialog(const QString &codecName, bool modal, QWidget *parent, Qt::WindowFlags flags)
    : EditorDialog(parent, modal, flags)
{
    editor()->setText(tableText(codecName), false);
    setWindowIcon(createScaledIcon(QStringLiteral(":/Symbols")));
    editor()->setReadOnly(true);
    editor()->setLineWrap(false);

    QFont courier(QStringLiteral("Courier"));
    // fontconfig has no Courier on most Linux systems: ask for a fixed-pitch face in its place.
    courier.setStyleHint(QFont::TypeWriter);
    const int applicationSize = QApplication::font().pointSize();
    if (applicationSize > 0)
        courier.setPointSize(applicationSize + fontGrowth);
    setFont(courier);
    // The font as the editor inherits it, resolved against the application font.
    const QFontMetrics metrics(font());
    editor()->setMinimumHeight(visibleLines * metrics.height() + editorPadding);
    editor()->setMinimumWidth(visibleColumns * metrics.horizontalAdvance(QLatin1Char('W')) + editorPadding);

    setWindowTitle(tr("Symbols", "STR_CaptionSymbols"));
}

QString SymbolsDialog::tableText(const QString &codecName)
{
    QByteArray bytes;
    bytes.reserve(byteCount);
    for (int i = 0; i < byteCount; ++i)
        bytes.append(static_cast<char>(firstByte + i));

    QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
    if (!codec)
        codec = QTextCodec::codecForLocale();
    const QString characters = isMultiByte(codec) ? QString::fromLatin1(bytes) : codec->toUnicode(bytes);

    QString text;
    text.reserve(characters.size() + byteCount / bytesPerLine);
    for (int start = 0; start < characters.size(); start += bytesPerLine) {
        if (start > 0)
            text += QLatin1Char('\n');
        text += characters.midRef(start, bytesPerLine);
    }
    return text;
}
