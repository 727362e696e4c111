/*
 * Supplies the infrastructure with the program's own editors and HTML functions behind the
 * EditorServices interface. The creating calls return new corrected editors, and the text calls
 * pass on to free functions. Picture work goes to the corrected rich editor if the given edit is
 * one, and otherwise to the built-in services, so edits of another class work too.
 */
#include "texteditorservices.h"

#include "applicationservices.h"
#include "correctedrichtextedit.h"
#include "correctedtextedit.h"
#include "editorservices.h"
#include "htmloptimizer.h"
#include "richtextimageurldialog.h"

#include <QColor>
#include <QWidget>

namespace {

class TextEditorServices : public EditorServices
{
public:
    RichTextEditBase *createRichTextEdit(QWidget *parent, const char *objectName) override
    {
        return new CorrectedRichTextEdit(parent, objectName, 0, nullptr);
    }

    PlainTextEditBase *createPlainTextEdit(QWidget *parent, const char *objectName) override
    {
        return new CorrectedTextEdit(parent, objectName);
    }

    QString simplifyHtml(const QString &text, bool mode, bool keepWholeDocument) override
    {
        return ::simplifyHtml(text, mode ? OptimizeStandard : OptimizeNone, keepWholeDocument);
    }

    QString imageFormatOfFile(const QString &path) override
    {
        // The leading colons are needed: without them the name would find this method, which would
        // call itself without end.
        return ::imageFormatOfFile(path);
    }

    QString htmlLinesToBlocks(const QString &richText) override
    {
        return richText.isEmpty() ? QString() : ::htmlLinesToBlocks(richText);
    }

    QString htmlWithBackColor(const QString &richText, const QColor &color) override
    {
        return richText.isEmpty() ? QString() : ::htmlWithBackColor(richText, color);
    }

    std::unique_ptr<RichTextEditBase> createRichTextEditWithText(const QString &text, QWidget *parent) override
    {
        // The window of the widget the work is for gives the folder of the picture paths.
        QObject *owner = nullptr;
        if (parent) {
            // The parent may itself be the window; only if it is not does parentQuillhall() look
            // for one. Without a parent the owner stays null.
            owner = dynamic_cast<MainWindowHost *>(parent) ? parent
                                                            : dynamic_cast<QObject *>(parentQuillhall(parent));
        }
        return std::make_unique<CorrectedRichTextEdit>(text, owner);
    }

    void integrateImages(RichTextEditBase *edit, QTextCursor *cursor) override
    {
        if (auto *rich = qobject_cast<CorrectedRichTextEdit *>(edit))
            rich->integrateImages(cursor);
        else
            builtInEditorServices()->integrateImages(edit, cursor);
    }

    void removeSelectedImages(RichTextEditBase *edit) override
    {
        if (auto *rich = qobject_cast<CorrectedRichTextEdit *>(edit))
            rich->removeSelectedImages();
        else
            builtInEditorServices()->removeSelectedImages(edit);
    }
};

} // namespace

EditorServices *textEditorServices()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static TextEditorServices services;
    return &services;
}
