#pragma once

// What an export mode adds to the records the data-file writer walks: the
// HTML page with or without the tree and the Palm MIME text put their page
// start, headings, indexes, converted texts and part heads here. The writer
// keeps the walk, the escapes, the start themes and the results; this base
// class is the data file itself, which adds nothing.

#include <QString>

#include <memory>

class QuillData;
class QuillItem;

class ExportMode
{
public:
    virtual ~ExportMode();

    // Written after the header lines, before the first record.
    virtual QString pageStart();
    // Before the walk of each start theme: what its output begins with. The
    // export numbers of the themes are assigned here when the mode needs them.
    virtual QString startThemeHead(QuillItem *start);
    // The first line of a link other than the start theme in an output
    // without tag lines; a null text writes no record.
    virtual QString linkLine(QuillItem *link, QuillItem *start);
    // The first line of a record of an HTML page, made from the theme's name.
    virtual QString heading(QuillItem *theme, const QString &name, QuillItem *start);
    // The record's first part once its first line is made (an index of its children).
    virtual QString recordParts(QuillItem *theme, const QString &firstLine, QuillItem *start);
    // A record's text as the page holds it.
    virtual QString convertText(QuillItem *theme, const QString &text);
    // What the output puts before each record (a part head).
    virtual QString partPrefix();
};

// The mode that the write flags ask for; null for the data file, the tree
// structures and only text, which the writer makes alone.
std::unique_ptr<ExportMode> createExportMode(QuillData *document, int flags);
