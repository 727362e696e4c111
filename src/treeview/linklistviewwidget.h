#pragma once

// The pane in which a main window shows its tree: a row of four type buttons
// headed "Theme" above the tree view. A button sets the text kind of the
// current theme or, pressed for the kind the theme has already, of its whole
// branch.

#include <QPointer>
#include <QWidget>

class LinkListView;
class QToolButton;

class LinkListViewWidget : public QWidget
{
    Q_OBJECT
public:
    // The view is placed in the pane's layout; the pane does not own it.
    LinkListViewWidget(QWidget *parent, LinkListView *view);

    void updateTypeButtonIcons();
    void pressType(int kind);
    QToolButton *typeButton(int kind) const;

public slots:
    void pressPlain();
    void pressRich();
    void pressHtml();
    void pressTable();

private:
    QToolButton *m_buttons[4] = {};
    QPointer<LinkListView> m_view;
};
