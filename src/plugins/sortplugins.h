#pragma once

// The plug-ins that sort: the lines of a text, plain or rich, and the
// children of a theme by name, ascending or descending.

#include "plugin.h"

#include <QStringList>

class plSimpleSort : public Plugin
{
    Q_OBJECT
public:
    plSimpleSort();
    QString process(QString text, QWidget *window, QuillItem *theme) override;

    static QString sortPlain(const QString &text);
    // Whole paragraphs by their plain text, each with its formatting.
    static QString sortRich(const QString &html);
};

// The tree plug-ins: they reorder the theme's children and store no text.
class SortChildrenPlugin : public Plugin
{
    Q_OBJECT
public:
    QString process(QString text, QWidget *window, QuillItem *theme) override;

protected:
    SortChildrenPlugin(const QString &objectName, const QString &iconResource, bool ascending);

private:
    bool m_ascending;
};

class plSortChild : public SortChildrenPlugin
{
    Q_OBJECT
public:
    plSortChild();
};

class plSortChildRev : public SortChildrenPlugin
{
    Q_OBJECT
public:
    plSortChildRev();
};

// Case-insensitive and stable: lines that compare equal keep their order.
void sortLinesStable(QStringList &lines);
