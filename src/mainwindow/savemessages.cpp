/*
 * Builds the texts of the save reports from translated templates and shows a writer's failure as a
 * warning or an error. Callers test a result with isWritten first, because reportWriterFailure
 * reports whatever it is given.
 */
#include "savemessages.h"

#include "datafileformat.h"
#include "diagnostics.h"

#include <QCoreApplication>

namespace SaveMessages {

QString windowText(const char *text)
{
    return QCoreApplication::translate("Quillhall", text);
}

QString cannotOpenForWrite(const QString &path)
{
    return windowText("Cannot open file \"%1\" for write").arg(path);
}

QString errorSaving(const QString &name)
{
    return windowText("Error saving file %1").arg(name);
}

QString savedWithError(const QString &name)
{
    return windowText("File %1 save with error.\nAutosave file contain last valid copy of data.\nProgram will "
                      "delete autosave file when terminate.")
        .arg(name);
}

bool isWritten(int writeResult)
{
    // Zero or the references bit alone passes; any other bit, even beside that one, makes it a
    // failure.
    return (writeResult & ~WriteReferencesBit) == 0;
}

void reportWriterFailure(int writeResult, const QString &name, QWidget *parent, bool silent)
{
    if (writeResult & WriteExceptionBit)
        showWarning(savedWithError(name), parent, silent);
    else
        showError(errorSaving(name), parent, silent);
}

} // namespace SaveMessages
