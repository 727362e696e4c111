#pragma once

#include <QPlainTextEdit>

// The plain text editor as the information dialogs use it. The program's
// plain editor derives from it and adds its delayed display and editing.
class PlainTextEditBase : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextEditBase(QWidget *parent = nullptr);

public slots:
    // Shows the text; this base always shows it at once.
    virtual void setText(const QString &text, bool immediately);
    virtual void setReadOnly(bool readOnly);
    virtual void setLineWrap(bool wrap);
};
