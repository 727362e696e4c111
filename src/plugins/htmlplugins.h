#pragma once

// The plug-ins that work on HTML source kept as plain text: the links of a
// page, its plain text, and the pair that cuts a page into a list of
// subthemes and joins such a list back into one text.

#include "plugin.h"

#include <QStringList>

class plURLs : public Plugin
{
    Q_OBJECT
public:
    plURLs();
    QString process(QString text, QWidget *window, QuillItem *theme) override;
};

class plURLsTag : public Plugin
{
    Q_OBJECT
public:
    plURLsTag();
    QString process(QString text, QWidget *window, QuillItem *theme) override;
};

class plHTMLtoText : public Plugin
{
    Q_OBJECT
public:
    plHTMLtoText();
    QString process(QString text, QWidget *window, QuillItem *theme) override;
};

class plHTMLTextToHTMLList : public Plugin
{
    Q_OBJECT
public:
    plHTMLTextToHTMLList();
    // Makes the list under the theme's mark and returns a null text.
    QString process(QString text, QWidget *window, QuillItem *theme) override;

    // The fragments in text order; joined they give the text back.
    static QStringList fragments(const QString &html);
};

class plHTMLListToHTMLText : public Plugin
{
    Q_OBJECT
public:
    plHTMLListToHTMLText();
    QString process(QString text, QWidget *window, QuillItem *theme) override;
};
