/*
 * Turns a list of dictionary names into one set of words and one string of letters, and judges
 * single words against the two. A name passes the file name check, is looked up folder by folder,
 * and its file is read whole; the result goes into a cache that lasts for the run. Listing the
 * names also clears the record of word lists that failed, which gives them another try. checkWord
 * itself touches neither files nor caches, so its caller fetches the words and letters first.
 */
#include "spelldictionaries.h"

#include "applicationservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QLatin1String folderName("dic");
const QLatin1String wordListSuffix(".spell");
const QLatin1String lettersSuffix(".ab");
const QChar lineFeed = QLatin1Char('\n');
const QChar nameSeparator = QLatin1Char(',');

// Filled on first use of each combination and kept for the run; an empty
// result is never kept, so that its files are read again next time.
QHash<QString, QSet<QString>> &wordCache()
{
    static QHash<QString, QSet<QString>> cache;
    return cache;
}

// The names whose word list could not be read, tried again only after the
// folders are listed anew: the live check asks at every key, and would
// search the folders and report the same name each time.
QSet<QString> &missingWordLists()
{
    static QSet<QString> names;
    return names;
}

QHash<QString, QString> &lettersCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

// Names are pasted between a folder and a suffix, so a separator or a dot name could lead out of
// the folder. Both kinds of slash are refused on every platform, and so is an embedded null
// character.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString besideExecutable()
{
    return applicationFolder() + QLatin1Char('/') + folderName;
}

// The first folder with a regular file of that name wins; a directory of the same name is passed
// over. The path returned at the end is not checked for existence, so callers must expect that
// opening it fails.
QString dictionaryFile(const QString &name, const QString &suffix)
{
    if (!isPlainFileName(name))
        return QString();
    const QString fileName = name + suffix;
    for (const QString &folder : spellDictionaryFolders()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return besideExecutable() + QLatin1Char('/') + fileName;
}

QStringList sortedNames(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The message arrives untranslated and is looked up under the same context that the callers'
// QT_TRANSLATE_NOOP marks give; the two must stay equal or the translation is not found.
void reportUnreadable(const char *message, const QString &path)
{
    if (ApplicationServices *services = applicationServices())
        services->syslogAppend(QCoreApplication::translate("CorrectedRichTextEdit", message).arg(path));
}

// The file as UTF-8; false when it cannot be read.
bool readWhole(const QString &path, QString &text)
{
    // The text is assigned only once the file is open, so a failed open leaves it as it was.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

QStringList spellDictionaryFolders()
{
    QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::AppDataLocation, folderName, QStandardPaths::LocateDirectory);
    if (QFileInfo(besideExecutable()).isDir())
        folders.append(besideExecutable());
    // Cleaned first, because removeDuplicates compares plain strings and would keep two spellings
    // of one folder. The earlier entry stays, which preserves the search order.
    for (QString &folder : folders)
        folder = QDir::cleanPath(folder);
    folders.removeDuplicates();
    return folders;
}

QStringList spellDictionaryNames()
{
    missingWordLists().clear();
    const QStringList folders = spellDictionaryFolders();
    if (folders.isEmpty())
        return QStringList();
    QStringList names;
    for (const QString &folder : folders) {
        const QStringList files =
            QDir(folder).entryList({QLatin1Char('*') + wordListSuffix}, QDir::Files | QDir::Readable);
        for (const QString &file : files)
            names.append(file.left(file.size() - wordListSuffix.size()));
    }
    // A word list found in two folders gives one name; dictionaryFile then takes the file of the
    // earlier folder.
    names.removeDuplicates();
    names = sortedNames(names);
    names.prepend(QString());
    return names;
}

bool isSpellDictionaryName(const QString &name)
{
    if (!isPlainFileName(name))
        return false;
    for (const QString &folder : spellDictionaryFolders()) {
        const QString base = folder + QLatin1Char('/') + name;
        // A letters file alone is enough, so a name can pass here and still have no word list;
        // dictionaryWords then fails to open one and reports it.
        if (QFileInfo(base + wordListSuffix).isFile() || QFileInfo(base + lettersSuffix).isFile())
            return true;
    }
    return false;
}

QString spellFilePath(const QString &name)
{
    return dictionaryFile(name, wordListSuffix);
}

QString lettersFilePath(const QString &name)
{
    return dictionaryFile(name, lettersSuffix);
}

QSet<QString> dictionaryWords(const QStringList &names)
{
    if (names.isEmpty())
        return QSet<QString>();
    // Sorting gives one cache entry whatever the order of the names: b, a and a, b both become the
    // key "a,b".
    const QStringList sorted = sortedNames(names);
    const QString key = sorted.join(nameSeparator);
    const auto cached = wordCache().constFind(key);
    if (cached != wordCache().constEnd())
        return cached.value();
    QSet<QString> words;
    for (const QString &name : sorted) {
        if (missingWordLists().contains(name))
            continue;
        QString text;
        // An unknown name yields an empty path, which readWhole refuses; the message then shows
        // the name instead of a path.
        const QString path = isSpellDictionaryName(name) ? spellFilePath(name) : QString();
        if (!readWhole(path, text)) {
            reportUnreadable(QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Cannot open <b>spell file</b> '%1'"),
                             path.isEmpty() ? name : path);
            missingWordLists().insert(name);
            continue;
        }
        const QVector<QStringRef> lines = text.splitRef(lineFeed);
        words.reserve(words.size() + lines.size());
        // toString copies each line, which is needed because the references point into text, and
        // that ends with this pass of the loop.
        for (const QStringRef &line : lines)
            words.insert(line.toString());
    }
    if (!words.isEmpty())
        wordCache().insert(key, words);
    return words;
}

QString dictionaryLetters(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    const QStringList sorted = sortedNames(names);
    const QString key = sorted.join(nameSeparator);
    const auto cached = lettersCache().constFind(key);
    if (cached != lettersCache().constEnd())
        return cached.value();
    // A letters file is optional: one that is not there is no error, and
    // the result is kept also when it is empty, so that the live check,
    // which asks at every key, neither reads the folder nor reports again.
    QString letters;
    for (const QString &name : sorted) {
        const QString path = isSpellDictionaryName(name) ? lettersFilePath(name) : QString();
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        QString text;
        if (!readWhole(path, text)) {
            reportUnreadable(QT_TRANSLATE_NOOP("CorrectedRichTextEdit", "Cannot open <b>ab file</b> '%1'"), path);
            continue;
        }
        // Line breaks and other characters of the file go in too; they do no harm in checkWord,
        // which counts a character only if isWordLetter accepts it as well.
        letters += text;
    }
    lettersCache().insert(key, letters);
    return letters;
}

WordCheck checkWord(const QString &word, const QSet<QString> &words, const QString &letters)
{
    if (!letters.isEmpty()) {
        // Starts with every character counted as a miss and takes off those found in the alphabet.
        // This lookup is case-sensitive, unlike the one in the word list below, so a capital
        // counts only if the letters themselves hold it.
        int misses = word.size();
        for (const QChar c : word) {
            if (isWordLetter(c) && letters.contains(c))
                --misses;
        }
        // The half is rounded down: a word of 5 characters is foreign from 3 misses on, one of 4
        // also from 3, and a single character from 1.
        if (misses > word.size() / 2)
            return WordCheck::Foreign;
    }
    if (words.isEmpty())
        return WordCheck::NoDictionary;
    return words.contains(word.toLower()) ? WordCheck::Known : WordCheck::Unknown;
}
