#pragma once

class QuillData;

// What a document knows of a view that shows it: the tree view implements
// it, registers with its document and becomes its current view when it locks
// the document.
class DocumentView
{
public:
    virtual ~DocumentView();
    // The document the view shows.
    virtual QuillData *document() const = 0;
};
