#pragma once

// What the infrastructure uses of the text editors. The editors library
// installs its implementation; until it does, a built-in one serves, good
// enough for the log window, the information dialogs and the HTML helpers.

#include <QString>

#include <memory>

class QColor;
class QTextCursor;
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

    // A parentless editor, never shown, that holds the text at once with
    // everything selected. parent is the widget the work is done for.
    virtual std::unique_ptr<RichTextEditBase> createRichTextEditWithText(const QString &text, QWidget *parent) = 0;
    // Every picture of the cursor's selection (null: the editor's own) whose
    // source is a readable picture file gets that file's data URI as its source.
    virtual void integrateImages(RichTextEditBase *edit, QTextCursor *cursor) = 0;
    // Every picture of the editor's selection becomes a blank, so that its
    // plain text holds no object characters.
    virtual void removeSelectedImages(RichTextEditBase *edit) = 0;
};

// The installed services; the built-in ones when none is installed. Never null.
EditorServices *editorServices();
void setEditorServices(EditorServices *services);
// The built-in ones, for an implementation that leaves some services to them.
EditorServices *builtInEditorServices();

// The margin in pixels that Qt gives a default paragraph; 12 until the rich
// editor has measured it.
int defaultParagraphMargin();
void setDefaultParagraphMargin(int pixels);
