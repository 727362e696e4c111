// A theme's place in the tree as text, and the guard that keeps user themes
// from taking the names of the system themes.

#include "quilldata.h"

#include "textutils.h"

#include <QStringList>

#include <algorithm>

namespace {

// The sign put in front of a user theme named like a system theme.
const char systemNameEscape[] = "~";
const QChar pathSeparator = QLatin1Char('/');
// The root as a theme's location shows it, read from the root down or from the theme up.
const char rootSignFromRoot[] = "|-";
const char rootSignFromTheme[] = "-|";

// The names from the theme up to the top of its chain of parents; the
// top's own entry is left to the caller.
QStringList namesUpToTop(const QuillItem *theme, const QuillItem **top)
{
    QStringList names;
    const QuillItem *node = theme;
    while (node->parent()) {
        names.append(node->getText(QuillItem::colName));
        node = node->parent();
    }
    *top = node;
    return names;
}

QString joinedFromTop(QStringList names)
{
    std::reverse(names.begin(), names.end());
    return names.join(pathSeparator);
}

} // namespace

QString QuillData::escapeSystemThemeName(const QString &name) const
{
    if (name == m_reminderThemeName || name == m_settingsThemeName)
        return QLatin1String(systemNameEscape) + name;
    return name;
}

QString QuillData::getThemePath(const QuillItem *theme, bool topLevelAlone) const
{
    if (!theme)
        return QString();
    if (!theme->parent())
        return theme->getText(QuillItem::colName);
    const QuillItem *top = nullptr;
    QStringList names = namesUpToTop(theme, &top);
    if (!topLevelAlone)
        names.append(top->getText(QuillItem::colName));
    return joinedFromTop(names);
}

QString QuillData::getThemeLocation(const QuillItem *theme, bool fromRoot) const
{
    if (!theme)
        return QString();
    const QuillItem *top = nullptr;
    QStringList names = namesUpToTop(theme, &top);
    // A theme outside this document's tree has no root to show.
    names.append(top == m_root ? QLatin1String(fromRoot ? rootSignFromRoot : rootSignFromTheme) : QString());
    return fromRoot ? joinedFromTop(names) : names.join(pathSeparator);
}

int QuillData::getLevel(const QuillItem *theme) const
{
    int level = 0;
    for (const QuillItem *node = theme; node; node = node->parent(), ++level) {
        if (node == m_root)
            return level;
    }
    return -1;
}

QString getThemeName(const QuillItem *theme)
{
    return theme ? theme->getText(QuillItem::colName) : QString();
}

QDate parseDate(const QString &text)
{
    int numbers[3] = {0, 0, 0};
    int position = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (position >= text.size())
                return QDate();
            const QChar separator = text.at(position);
            if (separator != QLatin1Char('.') && separator != QLatin1Char('/') && separator != QLatin1Char(','))
                return QDate();
            ++position;
        }
        const int end = parseInt(text, &numbers[i], position);
        if (end == position)
            return QDate();
        position = end;
    }
    return QDate(numbers[2], numbers[1], numbers[0]);
}
