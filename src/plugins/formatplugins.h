#pragma once

// The plug-ins that re-flow text into paragraphs that begin with a tab, for
// texts pasted from old documents, mail or web pages. They are character
// machines over the text; none of them recognises hyphenation.

#include "formatoldtextdialog.h"
#include "plugin.h"

#include <QPointer>

// The whole text as one paragraph; on a rich theme only the excess blanks go.
class plSimpleFormat : public Plugin
{
    Q_OBJECT
public:
    plSimpleFormat();
    QString process(QString text, QWidget *window, QuillItem *theme) override;

    static QString formatPlain(const QString &text);
    static QString formatRich(const QString &html);
};

// Paragraphs parted by empty lines, each begun with a tab.
class plHTMLTextToText : public Plugin
{
    Q_OBJECT
public:
    plHTMLTextToText();
    QString process(QString text, QWidget *window, QuillItem *theme) override;
};

// Every line a paragraph begun with a tab.
class plReturnToParagraph : public Plugin
{
    Q_OBJECT
public:
    plReturnToParagraph();
    QString process(QString text, QWidget *window, QuillItem *theme) override;

    static QString formatPlain(const QString &text);
    static QString formatRich(const QString &html, QWidget *window);
};

// Paragraphs told by the indentation of their first line, as the dialog asks.
class plFormatOldText : public Plugin
{
    Q_OBJECT
public:
    plFormatOldText();
    ~plFormatOldText() override;
    bool prepare(int mode, const MultipleSelection &selection, bool inNewTheme, QString &message,
                 QWidget *window) override;
    QString process(QString text, QWidget *window, QuillItem *theme) override;

    // The options of the last accepted dialog; all 0 before the first.
    int from() const { return m_from; }
    int to() const { return m_to; }
    int tabSize() const { return m_tabSize; }
    void setOptions(int from, int to, int tabSize);
    // The dialog of the runs; null before the first run or after its window closed.
    FormatOldTextDialog *dialog() const { return m_dialog; }

private:
    int m_from = 0;
    int m_to = 0;
    int m_tabSize = 0;
    // A child of the window it was made for; a later run from another window
    // makes a new one with the last accepted options.
    QPointer<FormatOldTextDialog> m_dialog;
};

// Which variant a plug-in that also takes rich text runs: the rich one only
// for a theme that is not plain and a text that looks like rich text.
bool takesRichVariant(QuillItem *theme, const QString &text);
