#pragma once

// Building a document in a real main window, as the window tests need it.

#include "linklistview.h"
#include "quilldata.h"
#include "quillhall.h"

inline QuillItem *addTheme(Quillhall &window, const QString &name, const QString &text, QuillItem *parent = nullptr)
{
    LinkListView *tree = window.treeView();
    return tree->insertBottomChild(parent ? parent : tree->quillData()->root(), name, text);
}

inline void makeCurrent(Quillhall &window, QuillItem *theme)
{
    LinkListView *tree = window.treeView();
    tree->setCurrentItem(tree->validateItem(theme, LinkListView::MakeRow));
}
