/*
 * Builds the texts of the language list by probing the disk for translation files. One
 * TranslationProbe serves a whole build: it lists the Qt folders and the names of the program's
 * language folders up front, reads a language folder when first asked about it, and remembers
 * which files loaded. itemFor turns its two answers into the "+" and "-" marks. languageListItems
 * keeps the result of its first call for the rest of the process.
 */
#include "languagelist.h"

#include "applicationservices.h"

#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTranslator>

namespace {

const QLatin1String qtPrefix("qt_");
const QLatin1String programPrefix("QMR_");
const QLatin1String englishName("English");
const QLatin1String translationSuffix(".qm");
const int firstListedLanguage = 2;

// The files of one folder, listed once: a probe for each of hundreds of
// languages must not touch the disk each time.
class TranslationFolder
{
public:
    TranslationFolder() = default;
    explicit TranslationFolder(const QString &path)
        : m_path(path)
    {
        // A folder that does not exist yields an empty set, and loads then answers false without
        // further work.
        const QStringList names = QDir(path).entryList(QDir::Files | QDir::Readable);
        m_files = QSet<QString>(names.begin(), names.end());
    }

    // What QTranslator::load(name, folder) would open: the name with and
    // without ".qm", then the same with the last "_" or "." part cut off, and
    // so on; the file found must also load as a translation.
    bool loads(const QString &name) const
    {
        if (m_files.isEmpty())
            return false;
        // For "qt_de_DE" the names tried are "qt_de_DE.qm", "qt_de_DE", "qt_de.qm", "qt_de",
        // "qt.qm" and "qt".
        QString candidate = name;
        for (;;) {
            for (const QString &file : {candidate + translationSuffix, candidate}) {
                // The first file that exists decides: if it is no valid translation, shorter names
                // are not tried.
                if (m_files.contains(file))
                    return isTranslation(m_path + QLatin1Char('/') + file);
            }
            // lastIndexOf gives -1 for a missing delimiter, which the 0 absorbs. A cut at 0 would
            // leave an empty name, so it ends the search too.
            int cut = 0;
            for (const QChar delimiter : {QLatin1Char('_'), QLatin1Char('.')})
                cut = qMax(cut, int(candidate.lastIndexOf(delimiter)));
            if (cut <= 0)
                return false;
            candidate.truncate(cut);
        }
    }

private:
    bool isTranslation(const QString &path) const
    {
        // Several names can shorten to the same file, so the outcome is kept by path, failures
        // included, and each file is loaded once per folder object.
        auto found = m_loaded.constFind(path);
        if (found != m_loaded.constEnd())
            return *found;
        QTranslator probe;
        const bool ok = probe.load(path);
        m_loaded.insert(path, ok);
        return ok;
    }

    QString m_path;
    QSet<QString> m_files;
    mutable QHash<QString, bool> m_loaded;
};

class TranslationProbe
{
public:
    TranslationProbe()
    {
        for (const QString &folder : qtTranslationFolders())
            m_qtFolders.emplace_back(folder);
        const QDir program(programTranslationFolder());
        const QStringList languages = program.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        m_programLanguages = QSet<QString>(languages.begin(), languages.end());
    }

    bool hasQt(const QString &localeName)
    {
        for (const TranslationFolder &folder : m_qtFolders) {
            if (folder.loads(qtPrefix + localeName))
                return true;
        }
        return false;
    }

    bool hasProgram(const QString &languageName, const QString &localeName)
    {
        // The folder carries the language's English name and the file its locale name: German is
        // sought as "QMR_de_DE" in "tr/German". Without such a folder nothing more is read.
        if (!m_programLanguages.contains(languageName))
            return false;
        auto found = m_programFolders.find(languageName);
        if (found == m_programFolders.end())
            found = m_programFolders.insert(
                languageName, TranslationFolder(programTranslationFolder() + QLatin1Char('/') + languageName));
        return found->loads(programPrefix + localeName);
    }

private:
    std::vector<TranslationFolder> m_qtFolders;
    QSet<QString> m_programLanguages;
    QHash<QString, TranslationFolder> m_programFolders;
};

QString marks(bool qt, bool program)
{
    const QString present = QStringLiteral("+");
    const QString absent = QStringLiteral("-");
    return QStringLiteral(" (%1 %2)").arg(qt ? present : absent, program ? present : absent);
}

QString itemFor(TranslationProbe &probe, const QString &prefix, const QString &languageName,
                const QString &localeName)
{
    // Qt's own texts are written in English, so that language needs no Qt file. The program's
    // translation is still probed for it.
    const bool qt = languageName == englishName || probe.hasQt(localeName);
    return prefix + marks(qt, probe.hasProgram(languageName, localeName));
}

} // namespace

QString programTranslationFolder()
{
    return applicationFolder() + QStringLiteral("/tr");
}

QStringList qtTranslationFolders()
{
    QStringList folders{programTranslationFolder()};
    const QString installed = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // Comparing as QDir rather than as text keeps one folder, spelled in two ways, from being
    // searched twice.
    if (!installed.isEmpty() && QDir(installed) != QDir(folders.first()))
        folders.append(installed);
    return folders;
}

QStringList buildLanguageListItems()
{
    TranslationProbe probe;
    QStringList items;
    items.reserve(QLocale::LastLanguage + 1);

    const QLocale system = QLocale::system();
    const QString systemLanguage = QLocale::languageToString(system.language());
    // The system locale's own name is used, country included, so a regional translation is
    // preferred to the general one.
    items.append(itemFor(probe, QStringLiteral("system"), systemLanguage, system.name()));
    items.append(QStringLiteral("native (+ +)"));

    // "system" and "native" fill indexes 0 and 1, so language number i lands at index i. Skipping
    // or sorting entries here would break that match.
    for (int i = firstListedLanguage; i <= QLocale::LastLanguage; ++i) {
        const auto language = static_cast<QLocale::Language>(i);
        const QString name = QLocale::languageToString(language);
        items.append(itemFor(probe, name, name, QLocale(language, QLocale::AnyCountry).name()));
    }
    return items;
}

const QStringList &languageListItems()
{
    static const QStringList items = buildLanguageListItems();
    return items;
}
