#pragma once

// Rich text made fit for export: pictures embedded as data URIs and Qt's
// block indents turned into margins that other programs understand.

#include <QString>

class QWidget;
class Settings;

// With integratePictures every picture file of the text is embedded. Indent
// levels 1 to 20 become left margins in steps of the main editor's tab
// width (settings 15 and 19; 30 tenths of the application font's line
// height without settings). parent is the widget the export is done for.
QString htmlForExport(const QString &html, const Settings *settings, bool integratePictures, QWidget *parent);
