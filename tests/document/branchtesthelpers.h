#pragma once

// What the clipboard, import and merge tests share: branches written as
// data-file records, and their shape with the texts.

#include "datafileformat.h"
#include "documenttesthelpers.h"
#include "quilldata.h"

#include <QDateTime>

namespace BranchTest {

// Records of data-file text under a theme: "<!--1-->A\ntext" is a child A with its text.
inline bool loadUnder(QuillData &doc, QuillItem *theme, const QString &records)
{
    return doc.loadDataFromStream(records, theme, LoadIntoItem, nullptr, QDateTime::currentDateTime(),
                                  QLatin1String(bufferFileName), true, theme, false, nullptr, false, true);
}

// The first child with the name, or null.
inline QuillItem *childNamed(const QuillItem *parent, const QString &wanted)
{
    for (QuillItem *child = parent ? parent->firstChild() : nullptr; child; child = child->nextSibling()) {
        if (DocTest::name(child) == wanted)
            return child;
    }
    return nullptr;
}

// "A:text(a1)" for every child, line feeds in texts escaped.
inline QString shapeWithTexts(const QuillItem *theme)
{
    QStringList parts;
    for (QuillItem *child = theme->firstChild(); child; child = child->nextSibling()) {
        QString part = DocTest::name(child);
        const QString text = child->getText(QuillItem::colText);
        if (!text.isEmpty())
            part += QLatin1Char(':') + DocTest::escaped(text);
        if (child->firstChild())
            part += QLatin1Char('(') + shapeWithTexts(child) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace BranchTest
