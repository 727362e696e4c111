#pragma once

// What the settings tests share: the factory substitution list and the values
// and lists of a Settings as plain texts that a table row can hold.

#include "settings.h"
#include "stringtree.h"
#include "textutils.h"

#include <QStringList>
#include <QTextCodec>

namespace SettingsTest {

// The factory list of SaveToHTMLAutoSubst as its line writes it.
inline QString htmlSubstFactory()
{
    return QStringLiteral("((\"\\\\>\",\">\"),(\"\\\\<\",\"<\"),(\"\\\\\\\"\",\"\\\"\"),(\"\\\"\",\"&quot;\"),"
                          "(\">\",\"&gt;\"),(\"<\",\"&lt;\"),(\"&\",\"&amp;\"))");
}

inline QString localeCodec()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

// A value as one text: numbers in decimal, pairs as "x,y".
inline QString valueText(const Settings &settings, int id, bool isDefault = false)
{
    switch (settings.row(id)->kind()) {
    case SettingKind::Int:
        return QString::number(settings.iValue(id, isDefault));
    case SettingKind::String:
    case SettingKind::List:
        return settings.sValue(id, isDefault);
    case SettingKind::Pair: {
        const QPoint pair = settings.pValue(id, isDefault);
        return pointToText(pair.x(), pair.y());
    }
    case SettingKind::None:
        break;
    }
    return QStringLiteral("<no row>");
}

// The pairs of a substitution list as "name=text", any other list in its text form.
inline QString listText(const StringTree *root)
{
    if (!root || !root->firstChild())
        return QStringLiteral("<no list>");
    QStringList pairs;
    for (const StringTree *node = root->firstChild()->firstChild(); node; node = node->nextSibling()) {
        if (node->firstChild())
            return stringTreeToText(root);
        pairs << node->name + QLatin1Char('=') + node->text;
    }
    return pairs.join(QLatin1Char(';'));
}

} // namespace SettingsTest
