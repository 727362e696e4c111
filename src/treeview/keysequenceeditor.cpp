/*
 * A line edit that records a pressed key combination as text instead of typing it. event() sorts
 * each key by roleOf() into clearing, passed on or recorded, and both changes go through
 * setText(), which also tells listeners through usings() whether a sequence is set.
 */
#include "keysequenceeditor.h"

#include "textutils.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Other modifier bits, such as the keypad's, are masked out, so Delete on the keypad clears as
// well.
const Qt::KeyboardModifiers sequenceModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

} // namespace

KeySequenceEditor::KeySequenceEditor(QWidget *parent)
    : RealyLineEdit(parent)
{
}

void KeySequenceEditor::setText(const QString &text)
{
    setProgrammaticText(text);
    emit usings(!text.isEmpty());
}

// The order matters: plain Delete clears, while Ctrl+Delete is recorded. Tab and Shift+Tab are
// passed on, but Ctrl+Tab is recorded.
KeySequenceEditor::KeyRole KeySequenceEditor::roleOf(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & sequenceModifiers;
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == Qt::NoModifier)
        return KeyRole::Clears;
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab)
        && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier))
        return KeyRole::PassedOn;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return KeyRole::PassedOn;
    default:
        return KeyRole::Recorded;
    }
}

QString KeySequenceEditor::sequenceText(const QKeyEvent *event)
{
    if (!event || roleOf(event) != KeyRole::Recorded)
        return QString();
    const int modifiers = int(event->modifiers() & sequenceModifiers);
    // PortableText gives the same text whatever the language of the program, for example
    // "Ctrl+Shift+K".
    return QKeySequence(layoutIndependentKey(event) | modifiers).toString(QKeySequence::PortableText);
}

bool KeySequenceEditor::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the combination as a key press here instead of
    // triggering a shortcut that uses it.
    if (event->type() == QEvent::ShortcutOverride) {
        if (roleOf(static_cast<QKeyEvent *>(event)) != KeyRole::PassedOn) {
            event->accept();
            return true;
        }
        return RealyLineEdit::event(event);
    }
    if (event->type() != QEvent::KeyPress)
        return RealyLineEdit::event(event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    switch (roleOf(keyEvent)) {
    case KeyRole::Clears:
        setText(QString());
        return true;
    case KeyRole::PassedOn:
        return RealyLineEdit::event(event);
    case KeyRole::Recorded:
        setText(sequenceText(keyEvent));
        return true;
    }
    return RealyLineEdit::event(event);
}
