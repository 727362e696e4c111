#pragma once

// A general tree whose nodes hold two strings, with a text form of quoted
// strings in nested parentheses: (("a","b"),("c","d")). A node owns its children.
// Every insertion first unlinks the node from wherever it still hangs, so a
// misused insertion is reported but never leaves a node in two lists. All
// walks are iterative: a deeply nested text cannot exhaust the stack.

#include <QString>

class StringTree
{
public:
    explicit StringTree(StringTree *parent = nullptr);
    ~StringTree();
    StringTree(const StringTree &) = delete;
    StringTree &operator=(const StringTree &) = delete;

    void deleteChildren();
    void clear();

    void insertNode(StringTree *node);
    void insertLastSibling(StringTree *node);
    void appendChild(StringTree *node);
    StringTree *insertSiblingAfterSelf(StringTree *node);
    void takeChild(StringTree *child);

    StringTree *firstChild() const { return m_firstChild; }
    StringTree *nextSibling() const { return m_nextSibling; }
    StringTree *previousSibling() const { return m_previousSibling; }
    StringTree *parent() const { return m_parent; }

    StringTree *newChild();
    void copyTo(StringTree *dest) const;
    StringTree *clone() const;
    StringTree *moveToEmptyTree(StringTree *dest);
    bool flattenToPairs();
    void sortByFirstLength();

    QString name;
    QString text;
    // Only the top node can be an empty list, "()": this tells it from an
    // empty string, so that an emptied list is written and read back as one.
    bool emptyList = false;

private:
    void unlink();

    StringTree *m_parent = nullptr;
    StringTree *m_firstChild = nullptr;
    StringTree *m_nextSibling = nullptr;
    StringTree *m_previousSibling = nullptr;
};

// errorPos is -1 after a complete parse, else the position where reading stopped.
StringTree *parseStringTree(const QString &text, int &errorPos);
QString stringTreeToText(const StringTree *root);
QString escapeString(const QString &text, bool quote);
QString unescapeString(const QString &text, int &pos, int &errorPos);
// A copy of the tree for the list settings (ids 50 and 62), else null.
StringTree *cloneListValue(int id, const StringTree *tree);
