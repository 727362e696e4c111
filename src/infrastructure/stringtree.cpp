/*
 * Holds nested lists of strings as linked nodes and converts them to and from text such as
 * (("a","b"),("c","d")). Each node links to its parent, first child and neighbours, and deleting a
 * node deletes its children and takes it out of its parent. By convention the root is only a
 * holder: its first child, called top here, is the list or the single string itself. The walks use
 * loops that climb back through the parent links instead of recursion, so deep nesting does not
 * use up the call stack.
 */
#include "stringtree.h"

#include "qmr.h"
#include "settingid.h"
#include "textutils.h"

#include <QVector>

#include <algorithm>

namespace {

const QChar Quote = QLatin1Char('"');
const QChar Backslash = QLatin1Char('\\');
const QChar LineFeed = QLatin1Char('\n');
const QChar Tab = QLatin1Char('\t');

// Unescaped stretches are copied in one piece; runStart marks where the current one begins. The
// four characters escaped here are the ones unescapeString turns back.
void appendEscaped(QString &out, const QString &text)
{
    const int length = text.size();
    int runStart = 0;
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        const char *escape = nullptr;
        if (c == Tab)
            escape = "\\t";
        else if (c == LineFeed)
            escape = "\\n";
        else if (c == Quote)
            escape = "\\\"";
        else if (c == Backslash)
            escape = "\\\\";
        if (!escape)
            continue;
        out.append(text.midRef(runStart, i - runStart));
        out.append(QLatin1String(escape));
        runStart = i + 1;
    }
    out.append(text.midRef(runStart));
}

// A new empty node right after previous, or as parent's first child when there
// is no previous one: appending through the last node keeps building linear.
StringTree *newNodeAfter(StringTree *parent, StringTree *previous)
{
    auto *node = new StringTree;
    if (previous)
        previous->insertSiblingAfterSelf(node);
    else
        parent->insertNode(node);
    return node;
}

} // namespace

// The new node becomes the first child of parent, ahead of those already there, and belongs to it
// from then on.
StringTree::StringTree(StringTree *parent)
{
    if (parent)
        parent->insertNode(this);
}

StringTree::~StringTree()
{
    // The children go first; then the node leaves its own parent and neighbours, so that none of
    // them keeps a pointer to it.
    deleteChildren();
    unlink();
}

// Detaches the node together with its whole subtree and deletes nothing. On a node without parent
// and siblings it changes nothing.
void StringTree::unlink()
{
    if (m_previousSibling)
        m_previousSibling->m_nextSibling = m_nextSibling;
    else if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_previousSibling = m_previousSibling;
    m_parent = nullptr;
    m_nextSibling = nullptr;
    m_previousSibling = nullptr;
}

void StringTree::deleteChildren()
{
    // Always the first child of the deepest first branch: each delete finds
    // a leaf and unlinks it in constant time.
    StringTree *node = m_firstChild;
    while (node) {
        if (node->m_firstChild) {
            node = node->m_firstChild;
            continue;
        }
        // Both links are read before the delete, as the node is gone afterwards. With no sibling
        // left, up has lost its last child and is the next leaf to delete, unless it is this node,
        // which must stay.
        StringTree *up = node->m_parent;
        StringTree *next = node->m_nextSibling;
        delete node;
        node = next ? next : (up == this ? nullptr : up);
    }
}

void StringTree::clear()
{
    deleteChildren();
}

// Inserts in front of the existing children, so repeated calls give the reverse order.
void StringTree::insertNode(StringTree *node)
{
    assertReport(node->m_nextSibling == nullptr, 6049, QStringLiteral("insertNode"));
    node->unlink();
    node->m_parent = this;
    node->m_nextSibling = m_firstChild;
    if (m_firstChild)
        m_firstChild->m_previousSibling = node;
    m_firstChild = node;
}

void StringTree::insertLastSibling(StringTree *node)
{
    assertReport(node->m_nextSibling == nullptr, 6050, QStringLiteral("insertLastSibling"));
    // Detaching has to come before the search for the end: if node already were the last sibling,
    // the walk would stop at it and link it to itself.
    node->unlink();
    StringTree *last = this;
    while (last->m_nextSibling)
        last = last->m_nextSibling;
    last->m_nextSibling = node;
    node->m_previousSibling = last;
    node->m_parent = m_parent;
}

// Walks over all children to reach the end, so building a long list this way takes quadratic time.
void StringTree::appendChild(StringTree *node)
{
    if (m_firstChild)
        m_firstChild->insertLastSibling(node);
    else
        insertNode(node);
}

StringTree *StringTree::insertSiblingAfterSelf(StringTree *node)
{
    assertReport(node->m_nextSibling == nullptr, 6054, QStringLiteral("insertSiblingAfterSelf"));
    node->unlink();
    node->m_parent = m_parent;
    node->m_previousSibling = this;
    // Read only after the unlink above, since node may have been the next sibling until then.
    node->m_nextSibling = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_previousSibling = node;
    m_nextSibling = node;
    return node;
}

void StringTree::takeChild(StringTree *child)
{
    if (!child) {
        assertReport(false, 6051, QStringLiteral("takeChild0"));
        return;
    }
    if (!m_firstChild) {
        assertReport(false, 6052, QStringLiteral("takeChild1"));
        return;
    }
    if (child->m_parent != this) {
        assertReport(false, 6053, QStringLiteral("takeChild2"));
        return;
    }
    // The child is detached, not deleted; from here on the caller has to delete it or insert it
    // elsewhere.
    child->unlink();
}

StringTree *StringTree::newChild()
{
    return new StringTree(this);
}

// Copies depth first, with parentCopy and previousCopy marking where the next copy belongs. dest
// is not cleared, and emptyList is copied for the starting node alone.
void StringTree::copyTo(StringTree *dest) const
{
    dest->name = name;
    dest->text = text;
    dest->emptyList = emptyList;
    const StringTree *source = m_firstChild;
    StringTree *parentCopy = dest;
    StringTree *previousCopy = nullptr;
    while (source) {
        StringTree *copy = newNodeAfter(parentCopy, previousCopy);
        copy->name = source->name;
        copy->text = source->text;
        if (source->m_firstChild) {
            source = source->m_firstChild;
            parentCopy = copy;
            previousCopy = nullptr;
            continue;
        }
        previousCopy = copy;
        // After a last child, climb until a node has a next sibling. Each step up makes the copy
        // of the parent the previous copy, so the next node is placed after it.
        while (source != this && !source->m_nextSibling) {
            source = source->m_parent;
            previousCopy = parentCopy;
            parentCopy = parentCopy->m_parent;
        }
        // Tested before moving sideways, because the starting node may have siblings of its own
        // that are not part of the copy.
        if (source == this)
            break;
        source = source->m_nextSibling;
    }
}

// Copies the first child with its subtree under a new root that the caller owns; the name and text
// of this node and any further children are left out.
StringTree *StringTree::clone() const
{
    auto *root = new StringTree;
    if (m_firstChild)
        m_firstChild->copyTo(root->newChild());
    return root;
}

StringTree *StringTree::moveToEmptyTree(StringTree *dest)
{
    if (!dest) {
        assertReport(false, 6055, QStringLiteral("moveToEmptyTree1"));
        return nullptr;
    }
    StringTree *top = m_firstChild;
    if (!top) {
        assertReport(false, 6056, QStringLiteral("moveToEmptyTree3"));
        return nullptr;
    }
    assertReport(dest->m_firstChild == nullptr, 6057, QStringLiteral("moveToEmptyTree2"));
    // insertNode checks that the node has no next sibling, so top is detached beforehand. Any
    // further children stay in this tree.
    top->unlink();
    dest->insertNode(top);
    return dest;
}

// Turns the nested list into one flat row of nodes, each with the first string of a pair as name
// and the second as text. Depth does not matter: ((("a","b")),("c","d")) gives the same two pairs
// as (("a","b"),("c","d")). The pairs are built apart from the tree, so on false the tree is
// unchanged.
bool StringTree::flattenToPairs()
{
    const StringTree *top = m_firstChild;
    if (!top || (!top->m_firstChild && !top->emptyList))
        return false;
    auto *pairs = new StringTree;
    pairs->emptyList = !top->m_firstChild;
    StringTree *lastPair = nullptr;
    const StringTree *node = top->m_firstChild;
    while (node) {
        if (node->m_firstChild) {
            node = node->m_firstChild;
            continue;
        }
        const StringTree *second = node->m_nextSibling;
        // From a leaf on, exactly one more leaf must follow in the same list: ("a"), ("a","b","c")
        // and ("a",("b","c")) all fail here.
        if (!second || second->m_firstChild || second->m_nextSibling) {
            delete pairs;
            return false;
        }
        lastPair = newNodeAfter(pairs, lastPair);
        lastPair->name = node->text;
        lastPair->text = second->text;
        node = second;
        // Climbs out of finished lists to the next one; arriving at top ends the walk.
        while (node != top && !node->m_nextSibling)
            node = node->m_parent;
        node = node == top ? nullptr : node->m_nextSibling;
    }
    // The strings have been copied by now. This deletes top as well, so it must not be used below.
    deleteChildren();
    insertNode(pairs);
    return true;
}

void StringTree::sortByFirstLength()
{
    QVector<StringTree *> children;
    for (StringTree *child = m_firstChild; child; child = child->m_nextSibling)
        children.append(child);
    if (children.size() < 2)
        return;
    // Longest name first; the stable sort keeps pairs of equal length in the order they were
    // written.
    std::stable_sort(children.begin(), children.end(), [](const StringTree *a, const StringTree *b) {
        return a->name.size() > b->name.size();
    });
    StringTree *previous = nullptr;
    for (StringTree *child : qAsConst(children)) {
        child->m_previousSibling = previous;
        if (previous)
            previous->m_nextSibling = child;
        else
            m_firstChild = child;
        previous = child;
    }
    // The node that is now last may still point to its former neighbour, which would close the
    // chain into a ring.
    previous->m_nextSibling = nullptr;
}

// The caller owns the result. It is null for an empty text, where errorPos is not touched, and for
// a text that starts with neither a quote nor a parenthesis. On later errors the part read so far
// is returned, so callers have to check errorPos as well as the pointer. Text after a complete
// list counts as an error at its first character.
StringTree *parseStringTree(const QString &text, int &errorPos)
{
    if (text.isEmpty())
        return nullptr;
    const QChar first = text.at(0);
    if (first != Quote && first != QLatin1Char('(')) {
        errorPos = 0;
        return nullptr;
    }
    errorPos = -1;
    auto *root = new StringTree;
    StringTree *top = root->newChild();
    if (first == Quote) {
        int pos = 1;
        top->text = unescapeString(text, pos, errorPos);
        return root;
    }

    // ExpectItem follows an opening parenthesis, AfterComma a comma. They are kept apart because
    // the closing parenthesis in ("a",) is an error, reported at 5, while () is allowed as the
    // whole text.
    enum class State { ExpectItem, AfterItem, AfterComma };
    State state = State::ExpectItem;
    int depth = 1;
    StringTree *current = top;
    const int length = text.size();
    int i = 1;
    while (i < length) {
        const QChar c = text.at(i);
        if ((c == Quote || c == QLatin1Char('(')) && state != State::AfterItem) {
            // In ExpectItem current is the list just opened, so the item becomes its first child;
            // after a comma current is the previous item, and the new one goes next to it.
            StringTree *node = state == State::ExpectItem ? newNodeAfter(current, nullptr)
                                                          : newNodeAfter(current->parent(), current);
            current = node;
            if (c == Quote) {
                int pos = i + 1;
                node->text = unescapeString(text, pos, errorPos);
                if (errorPos != -1)
                    return root;
                i = pos;
                state = State::AfterItem;
            } else {
                ++i;
                ++depth;
                state = State::ExpectItem;
            }
        } else if (c == QLatin1Char(')') && state == State::ExpectItem && current == top) {
            // The whole list is empty; an empty list inside one stays an error.
            top->emptyList = true;
            ++i;
            if (i < length)
                errorPos = i;
            return root;
        } else if (c == QLatin1Char(')') && state == State::AfterItem) {
            // The closed list becomes the current item of the list around it, so the state stays
            // AfterItem and a comma or another closing parenthesis may follow.
            current = current->parent();
            ++i;
            if (--depth == 0) {
                if (i < length)
                    errorPos = i;
                return root;
            }
        } else if (c == QLatin1Char(',') && state == State::AfterItem) {
            ++i;
            state = State::AfterComma;
        } else if (isBlankChar(c, false)) {
            ++i;
        } else {
            errorPos = i;
            return root;
        }
    }
    // The text ended before the outer list was closed.
    errorPos = length;
    return root;
}

// Writes the first child of root without blanks, in a form parseStringTree reads; a null root or
// one without children gives an empty text.
QString stringTreeToText(const StringTree *root)
{
    QString out;
    const StringTree *top = root ? root->firstChild() : nullptr;
    const StringTree *node = top;
    while (node) {
        if (node->firstChild()) {
            out += QLatin1Char('(');
            node = node->firstChild();
            continue;
        }
        // An empty list and an empty string are both nodes without children; only emptyList tells
        // () from "".
        if (node == top && node->emptyList)
            return QStringLiteral("()");
        // Escaped, so that a leaf with a quote or a backslash reads back as it was.
        out += Quote;
        appendEscaped(out, node->text);
        out += Quote;
        // Every step up from a last child closes one list, so the innermost string of (("a")) is
        // followed by two parentheses.
        while (node != top && !node->nextSibling()) {
            node = node->parent();
            out += QLatin1Char(')');
        }
        if (node == top)
            break;
        out += QLatin1Char(',');
        node = node->nextSibling();
    }
    return out;
}

QString escapeString(const QString &text, bool quote)
{
    QString out;
    out.reserve(text.size() + 2);
    if (quote)
        out += Quote;
    appendEscaped(out, text);
    if (quote)
        out += Quote;
    return out;
}

// Expects pos just after the opening quote and leaves it just after the closing one. errorPos gets
// the first bad place only, and reading goes on after an unknown escape. A text that ends without
// a closing quote is returned without an error and with pos at the end, which parseStringTree then
// reports as an unclosed list.
QString unescapeString(const QString &text, int &pos, int &errorPos)
{
    errorPos = -1;
    const int length = text.size();
    if (length == 0 || pos < 0 || pos >= length)
        return QString();
    QString out;
    int runStart = pos;
    while (pos < length) {
        const QChar c = text.at(pos);
        if (c == Quote) {
            out.append(text.midRef(runStart, pos - runStart));
            ++pos;
            return out;
        }
        if (c == LineFeed) {
            // A quoted string never runs over a line: the rest belongs to the next one.
            out.append(text.midRef(runStart, pos - runStart));
            if (errorPos == -1)
                errorPos = pos;
            out += Quote;
            return out;
        }
        // A backslash that is the last character has nothing to escape and is kept as an ordinary
        // one.
        if (c != Backslash || pos + 1 >= length) {
            ++pos;
            continue;
        }
        out.append(text.midRef(runStart, pos - runStart));
        const QChar escaped = text.at(pos + 1);
        switch (escaped.unicode()) {
        case '"':
            out += Quote;
            break;
        case '\\':
            out += Backslash;
            break;
        case 'n':
        case 'N':
            out += LineFeed;
            break;
        case 't':
        case 'T':
            out += Tab;
            break;
        default:
            if (errorPos == -1)
                errorPos = pos + 1;
            // An unknown escape such as \q is kept as both characters, with errorPos on the q.
            out += Backslash;
            if (escaped == LineFeed) {
                // Leave the line feed to end the string above.
                ++pos;
                runStart = pos;
                continue;
            }
            out += escaped;
            break;
        }
        pos += 2;
        runStart = pos;
    }
    out.append(text.midRef(runStart));
    return out;
}

// Gives a copy that the caller owns, or null when there is no tree or the id is not one of the two
// list settings.
StringTree *cloneListValue(int id, const StringTree *tree)
{
    if (!tree || (id != sidSaveToHTMLAutoSubst && id != sidTableHeader))
        return nullptr;
    return tree->clone();
}
