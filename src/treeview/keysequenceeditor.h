#pragma once

// The box of the keys settings page that turns the next key press into the
// text of a key sequence. It takes every chord before the shortcuts do, so
// that a chord bound elsewhere is recorded and not run.

#include "realylineedit.h"

class QKeyEvent;

class KeySequenceEditor : public RealyLineEdit
{
    Q_OBJECT
public:
    explicit KeySequenceEditor(QWidget *parent = nullptr);

    // The portable text the key press makes; empty for a key the box leaves
    // to the line edit (focus keys and bare modifiers).
    static QString sequenceText(const QKeyEvent *event);

signals:
    // After every setText: whether the box holds a sequence.
    void usings(bool used);

public slots:
    void setText(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    enum class KeyRole { Clears, PassedOn, Recorded };
    static KeyRole roleOf(const QKeyEvent *event);
};
