#include "caseplugins.h"

namespace {

// Letters of the other layout: character p of one row is what the same key
// gives in the other layout.
const char cyrillicRow[] = "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁйцукенгшщзхъфывапролджэячсмитьбюё,\"№;%:?/.";
const char latinRow[] = "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~qwertyuiop[]asdfghjkl;'zxcvbnm,.`?@#$%^&|/";
const char neutralKeys[] = ":\";,.?%/";

// The simple case mapping of one character: upper case for a character that
// is its own lower case, else lower case.
char32_t invertedCase(char32_t code)
{
    if (code < 0x80) {
        if (code >= 'a' && code <= 'z')
            return code - ('a' - 'A');
        if (code >= 'A' && code <= 'Z')
            return code + ('a' - 'A');
        return code;
    }
    const char32_t lower = QChar::toLower(uint(code));
    return lower == code ? char32_t(QChar::toUpper(uint(code))) : lower;
}

} // namespace

plChangeCase::plChangeCase()
    : Plugin(QStringLiteral("plChangeCase"), QStringLiteral(":/ChangeCase"))
{
    describe(tr("Invert Case"), tr("Mistakes"), tr("Invert case of text"), QStringLiteral("I"),
             tr("\tInvert case every letter of the text.\n\tFor example, string  \"wORD\" will be translated to "
                "string \"Word\".\n"));
}

QString plChangeCase::process(QString text, QWidget *, QuillItem *)
{
    if (text.isEmpty())
        return text;
    QChar *data = text.data();
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c.isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate()) {
            // A letter beyond the first plane is inverted as one character;
            // its other case lies beyond it too, so the length stays.
            const char32_t inverted = invertedCase(QChar::surrogateToUcs4(c, data[i + 1]));
            if (QChar::requiresSurrogates(uint(inverted))) {
                data[i] = QChar(QChar::highSurrogate(uint(inverted)));
                data[i + 1] = QChar(QChar::lowSurrogate(uint(inverted)));
            }
            ++i;
            continue;
        }
        const char32_t inverted = invertedCase(c.unicode());
        if (!QChar::requiresSurrogates(uint(inverted)))
            data[i] = QChar(ushort(inverted));
    }
    return text;
}

plRus_Lat::Row::Row(const QString &rowKeys)
    : keys(rowKeys)
{
    // The first place counts, as a search from the start would find it.
    for (int i = keys.size() - 1; i >= 0; --i)
        places.insert(keys.at(i).unicode(), i);
}

plRus_Lat::plRus_Lat()
    : Plugin(QStringLiteral("plRus_Lat"), QStringLiteral(":/RusLat"))
    , m_cyrillic(QString::fromUtf8(cyrillicRow))
    , m_latin(QString::fromUtf8(latinRow))
    , m_neutral(QString::fromUtf8(neutralKeys))
{
    describe(tr("Correct Language"), tr("Mistakes"),
             tr("Change language of incorrect input <b>from</b>/to russian <b>to</b>/from english"),
             QStringLiteral("C"), tr("\tIt change language of incorrect input from/to russian to/from english."));
}

plRus_Lat::Direction plRus_Lat::directionFrom(const QString &text, int from) const
{
    for (int i = from, n = text.size(); i < n; ++i) {
        const QChar c = text.at(i);
        if (m_neutral.contains(c))
            continue;
        if (m_cyrillic.place(c) >= 0)
            return Direction::CyrillicToLatin;
        if (m_latin.place(c) >= 0)
            return Direction::LatinToCyrillic;
    }
    return Direction::None;
}

int plRus_Lat::convertRun(QString &text, int from, const Row &source, const Row &target) const
{
    QChar *data = text.data();
    const int n = text.size();
    int i = from;
    for (; i < n; ++i) {
        const int place = source.place(data[i]);
        if (place >= 0)
            data[i] = target.keys.at(place);
        else if (target.place(data[i]) >= 0)
            break;
    }
    return i;
}

QString plRus_Lat::process(QString text, QWidget *, QuillItem *)
{
    int i = 0;
    while (i < text.size()) {
        const Direction direction = directionFrom(text, i);
        if (direction == Direction::None)
            break;
        // The deciding character lies in the source row, so every run moves on.
        i = direction == Direction::CyrillicToLatin ? convertRun(text, i, m_cyrillic, m_latin)
                                                    : convertRun(text, i, m_latin, m_cyrillic);
    }
    return text;
}
