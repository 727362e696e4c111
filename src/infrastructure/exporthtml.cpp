/*
 * Rewrites Qt's rich text for other programs in two passes. Pictures go first, through a hidden
 * editor that returns new HTML; the indents are replaced afterwards, in whatever HTML that pass
 * produced.
 */
#include "exporthtml.h"

#include "editorservices.h"
#include "richtexteditbase.h"
#include "settings.h"
#include "textutils.h"

#include <QGuiApplication>

namespace {

const QString pictureSource = QStringLiteral("img src=");
const QString noIndent = QStringLiteral("-qt-block-indent:0;");
const QString indentProperty = QStringLiteral("-qt-block-indent:");
const QString leftMargin = QStringLiteral("margin-left:%1px;");
const QChar semicolon = QLatin1Char(';');
const int deepestIndent = 20;
const int indentTenthsWithoutSettings = 30;

// The tab width of the main editor, in pixels.
int exportIndentStep(const Settings *settings)
{
    if (!settings)
        return lineHeightTenths(indentTenthsWithoutSettings, QGuiApplication::font());
    return lineHeightTenths(settings->iValue(sidDescriptionTab),
                            fontFromString(settings->sValue(sidFontMainEditWidgetData)));
}

} // namespace

QString htmlForExport(const QString &html, const Settings *settings, bool integratePictures, QWidget *parent)
{
    QString result = html;
    // The hidden editor is built only if there is a picture to embed; otherwise the HTML keeps its
    // exact wording.
    if (integratePictures && result.contains(pictureSource)) {
        EditorServices *services = editorServices();
        const std::unique_ptr<RichTextEditBase> edit = services->createRichTextEditWithText(result, parent);
        services->integrateImages(edit.get(), nullptr);
        result = edit->text();
    }
    const int step = exportIndentStep(settings);
    // Level 0 needs no margin. Removing it first lets the loop stop at once when no real indents
    // exist.
    result.remove(noIndent);
    // With a step of 40, "-qt-block-indent:2;" becomes "margin-left:80px;". The semicolon in the
    // pattern keeps level 1 from matching the start of level 12.
    for (int level = 1; level <= deepestIndent && result.contains(indentProperty); ++level)
        result.replace(indentProperty + QString::number(level) + semicolon, leftMargin.arg(level * step));
    return result;
}
