#pragma once

// The Leaf windows of one main window, in the order they were opened and
// numbered by their place. The main window owns one and forwards to it: it
// lists, saves or closes the Leaf windows of a branch for the document and
// the tree, closes those whose theme is deleted, and stores a Leaf's text
// into its theme. Every Leaf of a theme counts, not only the first.
//
// A theme may also leave the tree without a word (undo, redo and the
// encryption of a branch take themes out): after every change of the tree
// the Leaf windows whose theme has gone forget it, before the undo history
// can free it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Leaf;
class LinkListView;
class QuillData;
class QuillItem;

class LeafWindowList : public QObject
{
    Q_OBJECT
public:
    explicit LeafWindowList(QObject *parent = nullptr);
    ~LeafWindowList() override;

    // The document whose changes the list watches.
    void setDocument(QuillData *document);

    // The number a new Leaf gets: its place in the list when that is below 10, else 0.
    int nextWindowNumber() const;
    // Appended; the list drops the Leaf when it reports closed() or goes.
    void add(Leaf *leaf);
    // Drops the Leaf and numbers the others 1, 2, 3 ...; nothing when it is not listed.
    void remove(Leaf *leaf);
    int count() const;
    // The Leaf at the place (1 is the first), else null.
    Leaf *at(int place) const;
    QList<Leaf *> leaves() const;
    bool contains(const Leaf *leaf) const;

    // For the theme and every theme below it, a theme before its children:
    // the mode's work on their Leaf windows (a DocumentWindow::LeafFlushMode),
    // and their numbers, each written "%i, ". Saving modes form one undo
    // series per call.
    QString flush(QuillItem *theme, int mode);
    // The document is about to delete the theme: its Leaf windows close, a
    // changed text going to the clipboard first.
    void themeLeaving(QuillItem *theme);
    // One after another, the first each time: saved and closed, or closed as
    // the user closes them. False when one stays open.
    bool closeAll(bool save);

    // The text into the Leaf's theme, with the kind of the page shown and a
    // table's layout, through the view; the Leaf's edited flag is cleared.
    // The theme stored, or null when the Leaf is not listed or its theme has gone.
    QuillItem *storeLeafText(Leaf *leaf, const QString &text, LinkListView &view);

private slots:
    void forgetThemesOutsideTree();
    void forgetDestroyed(QObject *object);

private:
    void renumber();

    // A widget reports destroyed() while its own destructor runs, before its
    // guards are cleared: the list finds it by its QObject address alone and
    // reads the Leaf only while that is alive.
    struct Entry
    {
        QPointer<QObject> object;
        Leaf *leaf;
    };
    QList<Entry> m_leaves;
    QPointer<QuillData> m_document;
};
