#pragma once

#include "editordialog.h"

// The characters of one code page: the byte values 32 to 255, sixteen a line.
class SymbolsDialog : public EditorDialog
{
    Q_OBJECT
public:
    SymbolsDialog(const QString &codecName, bool modal, QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());

    // The table as the dialog shows it. An unknown name takes the locale's
    // character set; a multi-byte one, which has no character for a single
    // byte above 127, shows Latin-1 instead.
    static QString tableText(const QString &codecName);
};
