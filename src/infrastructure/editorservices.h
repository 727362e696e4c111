#pragma once

// What the infrastructure uses of the text editors. The editors library
// installs its implementation; until it does, a built-in one serves, good
// enough for the log window, the information dialogs and the HTML helpers.

#include <QString>

class QColor;
class QWidget;
class PlainTextEditBase;
class RichTextEditBase;

class EditorServices
{
public:
    virtual ~EditorServices();

    // The rich text editor that the log window shows its lines in.
    virtual RichTextEditBase *createRichTextEdit(QWidget *parent, const char *objectName) = 0;
    // The plain text editor of the information dialogs.
    virtual PlainTextEditBase *createPlainTextEdit(QWidget *parent, const char *objectName) = 0;

    virtual QString simplifyHtml(const QString &text, bool mode, bool keepWholeDocument) = 0;
    virtual QString imageFormatOfFile(const QString &path) = 0;
    virtual QString htmlLinesToBlocks(const QString &richText) = 0;
    virtual QString htmlWithBackColor(const QString &richText, const QColor &color) = 0;
};

// The installed services; the built-in ones when none is installed. Never null.
EditorServices *editorServices();
void setEditorServices(EditorServices *services);
