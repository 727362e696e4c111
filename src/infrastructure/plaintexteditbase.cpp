/*
 * Forwards to QPlainTextEdit, whose setReadOnly is not virtual; declaring it again as a virtual
 * slot lets derived editors override it.
 */
#include "plaintexteditbase.h"

PlainTextEditBase::PlainTextEditBase(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void PlainTextEditBase::setText(const QString &text, bool)
{
    setPlainText(text);
}

void PlainTextEditBase::setReadOnly(bool readOnly)
{
    QPlainTextEdit::setReadOnly(readOnly);
}

void PlainTextEditBase::setLineWrap(bool wrap)
{
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
