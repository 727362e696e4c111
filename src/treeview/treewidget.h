#pragma once

// The tree widget under the tree view: a QTreeWidget with the command
// "ExpandTheme", which opens the current row.

#include <QTreeWidget>

class QAction;

class TreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TreeWidget(QWidget *parent = nullptr);
    ~TreeWidget() override;

    // Registered once at start-up, before any tree exists.
    static void registerKeyActions();

    // Null while "ExpandTheme" is not registered.
    QAction *expandAction() const { return m_expandAction; }

public slots:
    void cmdExpand();

private:
    QAction *m_expandAction = nullptr;
};
