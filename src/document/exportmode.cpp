#include "exportmode.h"

ExportMode::~ExportMode() = default;

QString ExportMode::pageStart()
{
    return QString();
}

QString ExportMode::startThemeHead(QuillItem *)
{
    return QString();
}

QString ExportMode::linkLine(QuillItem *, QuillItem *)
{
    return QString();
}

QString ExportMode::heading(QuillItem *, const QString &name, QuillItem *)
{
    return name;
}

QString ExportMode::recordParts(QuillItem *, const QString &firstLine, QuillItem *)
{
    return firstLine;
}

QString ExportMode::convertText(QuillItem *, const QString &text)
{
    return text;
}

QString ExportMode::partHead(const QString &record)
{
    return record;
}

std::unique_ptr<ExportMode> createExportMode(QuillData *, int)
{
    return nullptr;
}
