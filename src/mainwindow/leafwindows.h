#pragma once

// The Leaf windows of a main window: opening the current theme in a Leaf,
// storing what a Leaf saves into its theme, going back to the theme,
// numbering the windows for the Ctrl+digit keys, and the branch operations
// the document and the file commands run over them. A Leaf never outlives
// the theme it shows: a theme deleted, a document cleared or replaced
// closes or detaches its Leaf windows before the theme is freed.

#include "leafwindowlist.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class Leaf;
class LinkListView;
class QFont;
class QWidget;
class QuillData;
class QuillItem;
class Settings;

// What the Leaf windows need of their main window.
class LeafWindowsHost
{
public:
    virtual ~LeafWindowsHost();
    // The main window: the owner of the Leaf windows and the parent of the warnings.
    virtual QWidget *leafOwner() = 0;
    virtual LinkListView *leafView() = 0;
    virtual Settings *leafSettings() = 0;
    // Stores the shown editor's text into the current theme.
    virtual void storeEditedText() = 0;
    // Where a new Leaf opens: the description stack's geometry.
    virtual QRect descriptionGeometry() = 0;
    // The DescriptionBox of the main window's shown page.
    virtual int shownDescriptionBox() = 0;
    // Shows the theme's text in the main window's editors.
    virtual void showDescription(QuillItem *theme) = 0;
    virtual void updateCaption() = 0;
    // A Leaf's text was edited.
    virtual void leafDataChanged() = 0;
};

class LeafWindows : public QObject
{
    Q_OBJECT
public:
    explicit LeafWindows(LeafWindowsHost &host, QObject *parent = nullptr);
    ~LeafWindows() override;

    // The document the windows show themes of; its deletions and its clear
    // reach the windows. Called again after the view gets another document.
    void setDocument(QuillData *document);

    // The first Leaf of the theme, else null.
    Leaf *leafForTheme(const QuillItem *theme) const;
    void removeLeafWindow(Leaf *leaf);
    // 0 the main window, 1 to the count that Leaf; larger numbers nothing.
    void activateLeafWindow(int number);
    // The mode's work (a DocumentWindow::LeafFlushMode) on the Leaf windows
    // of the theme and its descendants, and their numbers, each "%i, ".
    QString flushLeafWindows(QuillItem *theme, int mode);
    // Closes every Leaf as the user would; false when one stays open.
    bool closeLeafWindows();
    // Closes every Leaf without a question; a changed text that nobody was
    // asked about goes to the clipboard.
    void dropLeafWindows();
    // Every Leaf gets the font and applies its fonts again.
    void applyFont(const QFont &font);

    int count() const { return m_list.count(); }
    Leaf *at(int place) const { return m_list.at(place); }
    const LeafWindowList &list() const { return m_list; }

public slots:
    void menuLeaf();
    void saveLeafDialogData(Leaf *leaf, const QString &text);
    void beforeCloseLeafDialog(Leaf *leaf);
    void leafDialogFindSourceTheme(Leaf *leaf);
    void beforeDeletingTheme(QuillItem *theme);

private slots:
    void documentCleared();
    void textOfLeafChanged();

private:
    LeafWindowsHost &m_host;
    LeafWindowList m_list;
    QPointer<QuillData> m_document;
};
