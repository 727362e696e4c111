// The table record of table themes, and the header sets of sidTableHeader that
// their header names refer to. Table records are not under undo.

#include "quilldata.h"

#include "documenttable.h"
#include "settings.h"
#include "stringtree.h"

#include <memory>

namespace {

// The one column title of a table whose header set is missing.
const char defaultColumnTitle[] = "1";

// Two sets are the same when their names and titles agree; titles that the
// longer one has beyond the shorter one must all be empty.
bool isSameHeaderSet(const StringTree *a, const StringTree *b)
{
    const StringTree *x = a->firstChild();
    const StringTree *y = b->firstChild();
    if (!x || !y || x->text != y->text)
        return false;
    for (x = x->nextSibling(), y = y->nextSibling(); x && y; x = x->nextSibling(), y = y->nextSibling()) {
        if (x->text != y->text)
            return false;
    }
    for (const StringTree *rest = x ? x : y; rest; rest = rest->nextSibling()) {
        if (!rest->text.isEmpty())
            return false;
    }
    return true;
}

bool hasSameHeaderSet(const StringTree *sets, const StringTree *wanted)
{
    for (const StringTree *set = sets->firstChild(); set; set = set->nextSibling()) {
        if (isSameHeaderSet(set, wanted))
            return true;
    }
    return false;
}

} // namespace

void QuillData::setTableHeader(QuillItem *theme, const QString &name)
{
    if (QuillItem *mark = findMark(theme))
        mark->setTableHeader(name);
}

QList<int> QuillData::tableColumnsWidth(QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return mark ? mark->tableColumnsWidth() : QList<int>();
}

void QuillData::setTableColumnsWidth(QuillItem *theme, const QList<int> &widths)
{
    if (QuillItem *mark = findMark(theme))
        mark->setTableColumnsWidth(widths);
}

bool QuillData::tableLayoutChanged(QuillItem *theme, const DocumentTable *table) const
{
    if (!table)
        return false;
    if (table->headerName() != tableHeader(theme))
        return true;
    // Asked whenever the editor stack compares: a theme without a record is no error here.
    const QuillItem *mark = findMark(theme);
    const QList<int> stored = mark && mark->hasTableData() ? mark->tableColumnsWidth() : QList<int>();
    return table->columnsWidth() != stored;
}

const StringTree *QuillData::findTableHeader(const QString &name) const
{
    const StringTree *tree = m_settings ? m_settings->listValue(sidTableHeader) : nullptr;
    const StringTree *sets = tree ? tree->firstChild() : nullptr;
    if (!sets)
        return nullptr;
    for (const StringTree *set = sets->firstChild(); set; set = set->nextSibling()) {
        if (set->firstChild() && set->firstChild()->text == name)
            return set;
    }
    return nullptr;
}

bool QuillData::tableHeaderColumns(QStringList &list, const QString &name) const
{
    list.clear();
    const StringTree *set = findTableHeader(name);
    const StringTree *firstTitle = set ? set->firstChild()->nextSibling() : nullptr;
    if (!firstTitle || firstTitle->text.isEmpty()) {
        list.append(QLatin1String(defaultColumnTitle));
        return false;
    }
    for (const StringTree *title = firstTitle; title; title = title->nextSibling())
        list.append(title->text);
    return true;
}

bool QuillData::tableHeaderColumnsOf(QStringList &list, QuillItem *theme) const
{
    const QuillItem *mark = findMark(theme);
    return tableHeaderColumns(list, mark && mark->hasTableData() ? mark->tableHeader() : QString());
}

void QuillData::mergeTableHeaders(const QString &text)
{
    if (!m_settings)
        return;
    int errorPos = -1;
    const std::unique_ptr<StringTree> parsed(parseStringTree(text, errorPos));
    if (!parsed || errorPos != -1 || !parsed->firstChild())
        return;
    const StringTree *current = m_settings->listValue(sidTableHeader);
    const std::unique_ptr<StringTree> merged(current ? current->clone() : new StringTree);
    StringTree *sets = merged->firstChild() ? merged->firstChild() : merged->newChild();
    StringTree *lastAdded = nullptr;
    for (const StringTree *set = parsed->firstChild()->firstChild(); set; set = set->nextSibling()) {
        if (!set->firstChild() || hasSameHeaderSet(sets, set))
            continue;
        // New sets go to the front, in the order of the file.
        auto *copy = new StringTree;
        set->copyTo(copy);
        if (lastAdded)
            lastAdded->insertSiblingAfterSelf(copy);
        else
            sets->insertNode(copy);
        lastAdded = copy;
    }
    if (lastAdded)
        m_settings->setTableHeaderList(stringTreeToText(merged.get()));
}

void QuillData::exchangeTableHeader(const QString &from, const QString &to, QuillItem *branch, int mode)
{
    if (from.isEmpty() || to.isEmpty())
        return;
    walkTree(branch, mode, [this, &from, &to](QuillItem *theme, int kind) {
        if (kind == WalkTheme && !theme->isLink() && theme->hasTableData() && theme->tableHeader() == from)
            setTableHeader(theme, to);
    });
}
