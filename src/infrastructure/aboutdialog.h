#pragma once

#include "dialog.h"

// The About box: author, mail link, version and the count of user symbols.
class AboutDialog : public Dialog
{
    Q_OBJECT
public:
    explicit AboutDialog(const QString &userSymbolsCount, QWidget *parent = nullptr);

public slots:
    void openMail(const QString &link);
};
