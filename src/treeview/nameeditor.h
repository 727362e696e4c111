#pragma once

// The in-place rename box of the tree view. The view lays it over a theme's
// name; Return, Enter or the loss of the focus accept the name, Escape
// cancels. The box's own context menu takes the focus while it is open,
// which ends nothing.

#include "realylineedit.h"

class NameEditor : public RealyLineEdit
{
    Q_OBJECT
public:
    explicit NameEditor(QWidget *parent = nullptr);

    // Ends the edit: accept with the name made one line, or reject; a call
    // while one runs, or while the box is hidden, does nothing.
    void finishEdit(bool accepted);

    bool contextMenuOpening() const { return m_contextMenuOpening; }
    bool isFinishing() const { return m_finishing; }
    // Before the box opens again.
    void clearEditFlags();

signals:
    void accept(const QString &name);
    void reject();

public slots:
    // The program's text, which is no typing.
    void setText(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    bool m_contextMenuOpening = false;
    bool m_finishing = false;
};
