/*
 * Moves the program's local settings between their key map and a tree document that is stored as a
 * data file. Loading walks the themes and hands each one's path and text to loadLocalEntries;
 * saving builds a fresh tree from localEntries, writes it under a temporary name and then lets
 * m_replace put it in place. Both directions use a short-lived LinkListView that exists only for
 * the call.
 */
#include "localsettingsdatafile.h"

#include "datafileformat.h"
#include "diagnostics.h"
#include "linklistview.h"
#include "quilldata.h"
#include "quillitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <cstdio>

namespace {

// Written first in the same folder; only a complete file replaces "settings.qmr".
const char temporaryFileName[] = "~settings.qmr";

const QChar keySeparator = QLatin1Char('/');
const QChar entryValueSeparator = QLatin1Char('=');
const QChar quote = QLatin1Char('"');
const QChar lineFeed = QLatin1Char('\n');
const char trueText[] = "TRUE";
const char falseText[] = "FALSE";

// On POSIX systems rename replaces an existing target in one step. Another way of replacing can be
// passed to the constructor, which falls back to this one when given an empty function.
bool renameOver(const QString &written, const QString &target)
{
    return std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) == 0;
}

// The value as the line holds it after the "="; false for a type the file cannot keep.
bool valueText(const QVariant &value, QString *text)
{
    // The number 7 becomes 7, true becomes TRUE, and the string TRUE becomes "TRUE" with its
    // quotes, which keep it distinct from the truth value.
    switch (value.userType()) {
    case QMetaType::UnknownType:
        // What an empty value text reads as: written back the same way.
        text->clear();
        return true;
    case QMetaType::Bool:
        *text = QLatin1String(value.toBool() ? trueText : falseText);
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *text = value.toString();
        return true;
    case QMetaType::QString:
        *text = quote + localEntryText(value.toString()) + quote;
        return true;
    default:
        return false;
    }
}

// The comparison is exact, and with equal names the first sibling wins.
QuillItem *childNamed(QuillItem *parent, const QString &name)
{
    for (QuillItem *child = parent->firstChild(); child; child = child->nextSibling()) {
        if (child->getText(QuillItem::colName) == name)
            return child;
    }
    return nullptr;
}

} // namespace

LocalSettingsDataFile::LocalSettingsDataFile(ReplaceFile replace)
    : m_replace(replace ? std::move(replace) : ReplaceFile(renameOver))
{
}

bool LocalSettingsDataFile::load()
{
    LinkListView view(nullptr, nullptr, nullptr, nullptr);
    // Warnings, a damaged CRC line among them, go to the System log only.
    const int result = view.loadData(localSettingsPath(), nullptr, 0, nullptr, nullptr, true);
    if (result != Loaded && result != LoadedOldFormat)
        return false;
    QuillData *document = view.lockData();
    if (!document)
        return false;
    QuillItem *root = document->root();
    // The root is visited too, since keys of a single part have their lines there. A document
    // without a root gives no entries and still counts as loaded.
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root))
        loadLocalEntries(view.getThemePath(theme, true), document->getDescription(theme, false));
    return true;
}

bool LocalSettingsDataFile::save()
{
    LinkListView view(nullptr, nullptr, nullptr, nullptr);
    QuillData *document = view.lockData();
    if (!document)
        return false;
    const QMap<QString, QVariant> &entries = localEntries();
    // An entry that cannot be kept is reported and left out; the others are still saved.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        saveLocalEntry(*document, document->root(), it.key(), it.value());
    const QString target = localSettingsPath();
    const QString written = QFileInfo(target).dir().filePath(QLatin1String(temporaryFileName));
    const int result = view.saveDataToFile(written, 0);
    if (result != WriteDone && result != WriteReferencesBit)
        return false;
    return m_replace(written, target);
}

void LocalSettingsDataFile::saveLocalEntry(QuillData &document, QuillItem *root, const QString &fullKey,
                                           const QVariant &value)
{
    if (!root) {
        assertReport(false, 6059, QStringLiteral("MyRegistry::saveLocalEntry"));
        return;
    }
    // Empty parts are dropped, so "/A//B/name" splits like "A/B/name".
    const QStringList parts = fullKey.split(keySeparator, Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        assertReport(false, 6060, QStringLiteral("MyRegistry::saveLocalEntry2"));
        return;
    }
    QString text;
    // The value is converted before any theme is created, so a type that cannot be kept leaves no
    // empty themes behind.
    if (!valueText(value, &text)) {
        assertReport(false, 6061, QStringLiteral("MyRegistry::saveLocalEntry3"));
        return;
    }
    QuillItem *theme = root;
    // The last part is the entry's name and makes no theme: "A/B/name" finds or creates A and then
    // B. A key of one part skips the loop and stays at the root.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        QuillItem *child = childNamed(theme, parts.at(i));
        theme = child ? child : document.insertTopChild(theme, parts.at(i), QString());
    }
    const QString line = parts.last() + entryValueSeparator + text + lineFeed;
    // The line is appended, so saving the same key twice into one document gives two lines.
    document.setDescription(theme, document.getDescription(theme, false) + line, false);
}
