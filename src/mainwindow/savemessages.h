#pragma once

// The reports that the saves of the main window share: the document's save,
// its exports and the autosave give the same texts for the same failures.

#include <QString>

class QWidget;

namespace SaveMessages {

QString cannotOpenForWrite(const QString &path);
QString errorSaving(const QString &name);
QString savedWithError(const QString &name);
// A text of the main window's, translated in its context.
QString windowText(const char *text);

// A WriteResult that counts as written: no bit but the one for characters
// written as numeric references.
bool isWritten(int writeResult);
// The report of a write that the writer did not complete, naming the file it wrote.
void reportWriterFailure(int writeResult, const QString &name, QWidget *parent, bool silent = false);

} // namespace SaveMessages
