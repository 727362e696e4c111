#pragma once

// Typing into a Leaf window as the user does.

#include "descriptionstackedwidget.h"
#include "leaf.h"
#include "texteditwrapper.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QtTest>

// Types at the end of the Leaf's plain editor.
inline void typeInto(Leaf *leaf, const QString &text)
{
    auto *editor = qobject_cast<QPlainTextEdit *>(leaf->descriptionStack()->plainTextEditWrapper()->textEdit());
    QVERIFY(editor);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, text);
}
