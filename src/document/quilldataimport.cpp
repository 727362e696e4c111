// Two imports that turn a folder structure into themes: a folder on disk
// walked into table themes, and the text of the DOS command DIR. Each is one
// edit bracket and one undo series, so one undo takes the whole import back.

#include "quilldata.h"

#include "datafileformat.h"
#include "debuglog.h"
#include "diagnostics.h"
#include "dirtreeoptions.h"
#include "settings.h"
#include "textutils.h"
#include "undoredo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopedValueRollback>
#include <QFileInfo>
#include <QLocale>
#include <QProgressBar>
#include <QTextCodec>

#include <cerrno>
#include <vector>

#include <dirent.h>

namespace {

const QChar lineFeed = QLatin1Char('\n');
const QChar cellSeparator = QLatin1Char('\t');
const QChar pathSeparator = QLatin1Char('\\');
// The most unreadable folders that the report of one import names.
const int unreadableFoldersShown = 20;
// The folder import counts its entries round this scale.
const int dirTreeProgressMaximum = 1000;
const QDir::Filters dirTreeFilters =
    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDot | QDir::NoDotDot;
// What a DIR listing writes in front of a subdirectory, and in a header line.
const char dirEntryWord[] = "<DIR>";
const char driveSeparator[] = ":\\";
// DOS dates start here: a two-digit year below it belongs to the next century.
const int dosEpochYear = 1980;

QuillData::DirTreeQuestion &dirTreeQuestion()
{
    static QuillData::DirTreeQuestion question;
    return question;
}

// Names on disk may hold any character but "/" and NUL: a line break would
// end a record of the data file, a tab would split a table cell.
QString importedText(QString text)
{
    for (QChar &c : text) {
        if (c == lineFeed || c == cellSeparator || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

QDate creationDate(const QFileInfo &entry)
{
    // Not every file system keeps a birth time.
    const QDateTime born = entry.birthTime();
    return born.isValid() ? born.date() : entry.lastModified().date();
}

// The date at the start of a listing line, read in the locale's short format.
QDate listingDate(const QString &line, const QString &format, const QDate &fallback)
{
    QDate date = QDate::fromString(line.left(format.size()), format);
    if (!date.isValid())
        return fallback;
    // Qt reads two-digit years as 19xx: "03.11.20" is 2020 in a listing.
    if (!format.contains(QLatin1String("yyyy")) && date.year() < dosEpochYear)
        date = date.addYears(100);
    return date;
}

// The name a header line gives a directory that is not in the tree yet.
QString headerName(const QString &line)
{
    const int slash = line.lastIndexOf(pathSeparator);
    if (slash >= 0)
        return line.mid(slash + 1);
    for (int i = line.size() - 1; i >= 0; --i) {
        if (isBlankChar(line.at(i)))
            return line.mid(i + 1);
    }
    return line;
}

// One line of a folder's table text: date, size or "<DIR>", name and the added column.
QString dirListingLine(const QFileInfo &entry, const DirTreeOptions &options)
{
    QString line = QLocale().toString(entry.lastModified().date(), QLocale::ShortFormat);
    line += cellSeparator;
    line += entry.isDir() ? QuillData::tr("<DIR>") : groupedNumberText(entry.size());
    line += cellSeparator;
    line += importedText(entry.fileName());
    if (options.addColumn) {
        line += cellSeparator;
        line += importedText(options.columnValue);
    }
    line += lineFeed;
    return line;
}

// An empty listing can also mean that the folder could not be opened, which
// the listing does not tell: "" when it can be, else the reason.
QString folderOpenError(const QString &path)
{
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return qt_error_string(errno);
    ::closedir(dir);
    return QString();
}

QString unreadableFoldersReport(const QStringList &folders)
{
    QStringList shown = folders.mid(0, unreadableFoldersShown);
    if (folders.size() > shown.size())
        shown.append(QuillData::tr("and %1 more").arg(folders.size() - shown.size()));
    return QuillData::tr("These folders could not be read; their themes stay without their listing:\n%1")
        .arg(shown.join(lineFeed));
}

} // namespace

void QuillData::setDirTreeQuestion(DirTreeQuestion question)
{
    dirTreeQuestion() = std::move(question);
}

void QuillData::insertDirTree(const QDir &folder, QProgressBar *progressBar, QuillItem *target)
{
    if (progressBar) {
        progressBar->reset();
        progressBar->setMaximum(dirTreeProgressMaximum);
        progressBar->setValue(0);
    }
    // Subthemes of a link would be data lost behind its mark.
    QuillItem *mark = findMark(target);
    if (!mark)
        return;
    // A closed encrypted branch holds only its placeholders.
    if (isInClosedCodedBranch(mark)) {
        cannotDoIt(mainWindow());
        return;
    }
    beginEditTree();
    beginUndoSeries();
    QCoreApplication::processEvents();
    const QFileInfo info(folder.absolutePath());
    if (info.isDir()) {
        QString name = info.fileName();
        if (name.isEmpty())
            name = info.absoluteFilePath();
        DirTreeOptions options;
        options.columnValue = name;
        const DirTreeQuestion &ask = dirTreeQuestion();
        if (!ask)
            debugLog(QStringLiteral("insertDirTree: nobody to ask for the options of %1").arg(name));
        if (ask && ask(options, mainWindow())) {
            const QDate modified = info.lastModified().date();
            if (modified > getDateModification(mark))
                setDateModification(mark, modified);
            loadDIRTree(folder, mark, progressBar, options);
        }
    }
    endUndoSeries();
    endEditTree(true);
}

void QuillData::loadDIRTree(const QDir &folder, QuillItem *theme, QProgressBar *progressBar,
                            const DirTreeOptions &options)
{
    if (!theme) {
        assertReport(false, 18025, QStringLiteral("LinkListView::loadDIRTree"));
        return;
    }
    // The folders under import, innermost last: a deep tree needs no deep stack.
    struct Level
    {
        QuillItem *theme;
        QFileInfoList entries;
        int next;
        QString text;
    };
    std::vector<Level> levels;
    // A folder that cannot be read is reported once the rest is imported.
    QStringList unreadable;
    const auto enter = [this, &levels, &unreadable](const QDir &dir, QuillItem *owner) {
        beginEditTree();
        QString text = getDescription(owner, true);
        if (!text.isEmpty() && !text.endsWith(lineFeed))
            text += lineFeed;
        QFileInfoList entries = dir.entryInfoList(dirTreeFilters, dir.sorting());
        if (entries.isEmpty()) {
            const QString error = folderOpenError(dir.absolutePath());
            if (!error.isEmpty())
                unreadable.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(dir.absolutePath()), error));
        }
        levels.push_back({owner, std::move(entries), 0, std::move(text)});
        QCoreApplication::processEvents();
    };
    // Only an ordinary theme takes the folder's listing: a link would hand it to
    // its mark elsewhere, the Trash would lose it, a coded text would be broken.
    const auto reusableChild = [this](QuillItem *parent, const QString &name) -> QuillItem * {
        for (QuillItem *child = parent->firstChild(); child; child = child->nextSibling()) {
            if (child->getText(QuillItem::colName) == name && !child->isLink() && !child->isTrash()
                && !isSystemOrTrash(child) && !isCodedText(child) && !isInClosedCodedBranch(child))
                return child;
        }
        return nullptr;
    };
    const bool goToEnd = m_settings && m_settings->iValue(sidDescriptionGoToEnd) != 0;
    enter(folder, theme);
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.entries.size()) {
            setDescription(level.theme, level.text, false);
            setDescriptionPosition(level.theme, goToEnd ? level.text.size() : 0);
            levels.pop_back();
            endEditTree(true);
            continue;
        }
        const QFileInfo entry = level.entries.at(level.next++);
        if (progressBar)
            progressBar->setValue((progressBar->value() + 1) % (dirTreeProgressMaximum + 1));
        if (!entry.isDir()) {
            level.text += dirListingLine(entry, options);
            continue;
        }
        const QString name = importedName(entry.fileName().isEmpty() ? entry.absoluteFilePath() : entry.fileName());
        const bool dotted = name.contains(QLatin1Char('.'));
        if (dotted && options.dottedFoldersAsFiles)
            level.text.prepend(dirListingLine(entry, options));
        QuillItem *parent = level.theme;
        QuillItem *subtheme = options.append ? reusableChild(parent, name) : nullptr;
        if (!subtheme) {
            subtheme = options.dottedFoldersAsFiles && !dotted ? createTopChild(parent, name, QString())
                                                               : insertBottomChild(parent, name, QString());
            if (!m_isLoad)
                setThemeTypeRaw(subtheme, TextTable);
            setDateCreation(subtheme, creationDate(entry));
        }
        const QDate modified = entry.lastModified().date();
        if (modified > getDateModification(subtheme))
            setDateModification(subtheme, modified);
        // The subfolder is read as the folder is: same sort order.
        QDir subfolder = folder;
        subfolder.setPath(entry.absoluteFilePath());
        enter(subfolder, subtheme);
    }
    if (!unreadable.isEmpty())
        showWarning(unreadableFoldersReport(unreadable), mainWindow());
}

bool QuillData::parseDirListing(const QString &listing, QuillItem *target, QProgressBar *progressBar,
                                const QDateTime &fileTime, const QString &fileName, QuillItem *other)
{
    Q_UNUSED(fileName)
    QuillItem *root = findMark(other ? other : target);
    QString text = listing;
    if (progressBar) {
        progressBar->reset();
        progressBar->setMaximum(text.size());
        progressBar->setValue(0);
    }
    if (!root) {
        assertReport(false, 0, QStringLiteral("parseDirListing"));
        return true;
    }
    text.replace(QChar(0xA0), QLatin1Char(' '));
    const QDate fileDate = fileTime.isValid() ? fileTime.date() : currentLocalDate();
    const QString dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    const QLatin1String dirWord(dirEntryWord);
    beginEditTree();
    beginUndoSeries();
    {
        const QScopedValueRollback<bool> loading(m_isLoad, true);
        QuillItem *current = root;
        QString collected;
        const auto handOver = [this, &current, &collected]() {
            setDescription(current, collected, false);
            setDescriptionPosition(current, collected.size());
            collected.clear();
        };
        QCoreApplication::processEvents();
        for (int start = 0;;) {
            if (progressBar)
                progressBar->setValue(start);
            int end = text.indexOf(lineFeed, start);
            const bool lastLine = end < 0;
            if (lastLine)
                end = text.size();
            QString line = text.mid(start, end - start);
            line.remove(QLatin1Char('\r'));
            const int drive = line.indexOf(QLatin1String(driveSeparator));
            const int dirAt = line.indexOf(dirWord);
            if (drive > 0) {
                if (line.endsWith(pathSeparator))
                    line.chop(1);
                handOver();
                current = QuillItem::findThemeByPath(root, importedPath(line.mid(drive - 1)));
                if (!current) {
                    current = createTopChild(root, QString(), QString());
                    setThemeName(current, importedName(headerName(line)));
                    setDateCreation(current, fileDate);
                    setDateModification(current, fileDate);
                }
            } else if (dirAt >= 0) {
                int nameStart = dirAt + dirWord.size();
                while (nameStart < line.size() && isBlankChar(line.at(nameStart)))
                    ++nameStart;
                const QString name = line.mid(nameStart);
                if (name != QLatin1String(".") && name != QLatin1String("..")) {
                    // A subdirectory can be named like a system theme too.
                    QuillItem *child = insertBottomChild(current, importedName(name), QString());
                    const QDate date = listingDate(line, dateFormat, fileDate);
                    setDateCreation(child, date);
                    setDateModification(current, date);
                }
            } else {
                collected += line;
                collected += lineFeed;
            }
            if (lastLine)
                break;
            start = end + 1;
        }
        if (!collected.isEmpty())
            handOver();
        if (!m_settings || m_settings->iValue(sidDescriptionGoToEnd) == 0)
            resetPositions(root);
    }
    endUndoSeries();
    endEditTree(true);
    return true;
}

QString QuillData::importedName(const QString &name) const
{
    return escapeSystemThemeName(importedText(name));
}

QString QuillData::importedPath(const QString &path) const
{
    // Looked up by the names the listing's themes were given.
    QStringList names = path.split(pathSeparator);
    for (QString &name : names)
        name = importedName(name);
    return names.join(pathSeparator);
}

int QuillData::loadDirListing(const QString &fileName, const QByteArray &bytes, const QDateTime &fileTime,
                              QuillItem *parent, QProgressBar *progressBar, QuillItem *other)
{
    m_formatVersion = 0;
    // A listing names no character set, and its choice is not the document's.
    const QString chosen = askDataCodec(fileName, QLatin1String(dirListingCodecName));
    if (chosen.isEmpty())
        return LoadNothingRead;
    QTextCodec *codec = QTextCodec::codecForName(chosen.toLatin1());
    if (!codec) {
        showError(tr("The character set \"%1\" cannot read the file \"%2\".").arg(chosen, fileName), mainWindow());
        return LoadNothingRead;
    }
    QString text = codec->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    parseDirListing(text, parent, progressBar, fileTime, fileName, other);
    return LoadedOldFormat;
}
