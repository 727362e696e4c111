#pragma once

class QObject;

// The hidden, long-lived Qt parent of the companion documents and of the
// limboTree. It is made on first use and deleted when the application object
// goes (a post-routine), which deletes those documents with it.
QObject *documentHostObject();
