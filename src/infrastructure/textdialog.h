#pragma once

#include "editordialog.h"

// A read-only, wrapped view of one text, such as the short help.
class TextDialog : public EditorDialog
{
    Q_OBJECT
public:
    TextDialog(const QString &title, const QString &text, bool modal, QWidget *parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
};
