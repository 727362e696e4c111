#pragma once

// The spelling dictionaries. A dictionary "name" is the word list
// "name.spell" (read whole as UTF-8 and split at every line feed, nothing
// trimmed; only lower-case entries can match, since a checked word is
// lower-cased) and the optional letters file "name.ab", whose whole content
// is the dictionary's alphabet. They lie in the "dic" folders of the
// program's data folders, then in the "dic" folder beside the executable.
// What was read is kept for the run, per combination of names; a word list
// that could not be read is looked for again once the names are listed anew.

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

enum class WordCheck : int { Unknown = 0, Foreign = 1, Known = 2, NoDictionary = 3 };

// ASCII letters, and any letter from code 128 on; digits, the underscore,
// apostrophes and hyphens end a word.
inline bool isWordLetter(QChar c)
{
    const ushort code = c.unicode();
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= 128 && c.isLetter());
}

// The existing dictionary folders, in the order they are searched.
QStringList spellDictionaryFolders();
// "" first (no dictionary), then the names of the word lists of all folders,
// each once, sorted; empty when there is no folder.
QStringList spellDictionaryNames();
// A name names a dictionary only as a plain file name that has a word list
// or a letters file in one of the folders: no name reads any other file.
bool isSpellDictionaryName(const QString &name);
// The file of the first folder that holds it; without one the place it
// would have beside the executable; "" for a name that is no plain file name.
QString spellFilePath(const QString &name);
QString lettersFilePath(const QString &name);

// The union of the word lists of the names; empty when they give no word.
QSet<QString> dictionaryWords(const QStringList &names);
// The letters files of the names joined, in sorted name order; a name
// without one adds nothing.
QString dictionaryLetters(const QStringList &names);
// Foreign when more than half of the word's characters are not letters of
// the dictionary (only with letters); then NoDictionary without words, else
// Known or Unknown by the lower-cased word.
WordCheck checkWord(const QString &word, const QSet<QString> &words, const QString &letters);
