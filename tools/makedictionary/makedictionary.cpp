// Makes a spelling dictionary of the program's own format from a word list
// of one word per line: the word list "name.spell" holds every run of word
// letters of the source once, lower-cased (the lookup lower-cases the
// checked word, so only lower-case entries match), and the letters file
// "name.ab" every letter of those words in both cases.
//
//     qmr_makedictionary <source word list> <name.spell> <name.ab>

#include "spelldictionaries.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

bool writeWhole(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 4) {
        errors << "usage: qmr_makedictionary <source word list> <name.spell> <name.ab>\n";
        return 2;
    }
    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        errors << "cannot read " << arguments.at(1) << '\n';
        return 1;
    }
    const QString text = QString::fromUtf8(source.readAll());

    QSet<QString> words;
    QSet<QChar> letters;
    QString word;
    const auto takeWord = [&] {
        if (!word.isEmpty())
            words.insert(word.toLower());
        word.clear();
    };
    for (const QChar c : text) {
        if (!isWordLetter(c)) {
            takeWord();
            continue;
        }
        word += c;
        letters.insert(c.toLower());
        letters.insert(c.toUpper());
    }
    takeWord();

    QStringList sortedWords(words.cbegin(), words.cend());
    std::sort(sortedWords.begin(), sortedWords.end());
    QList<QChar> sortedLetters(letters.cbegin(), letters.cend());
    std::sort(sortedLetters.begin(), sortedLetters.end());
    QString alphabet;
    for (const QChar c : qAsConst(sortedLetters)) {
        if (isWordLetter(c))
            alphabet += c;
    }

    if (!writeWhole(arguments.at(2), sortedWords.join(QLatin1Char('\n')) + QLatin1Char('\n'))
        || !writeWhole(arguments.at(3), alphabet)) {
        errors << "cannot write the dictionary\n";
        return 1;
    }
    return 0;
}
