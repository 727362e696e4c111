#pragma once

// A main window as the save path sees it, around one document: the
// benchmarks of the saves and exports write through it.

#include "datafileformat.h"
#include "documentfile.h"
#include "quilldata.h"

#include <QTextStream>

namespace Bench {

// A main window as the save path sees it, around one document.
class SaveWindow : public DocumentFileHost
{
public:
    explicit SaveWindow(QuillData &document)
        : m_document(document)
    {
    }

    QWidget *fileWindow() override { return nullptr; }
    int writeDocument(QTextStream &stream, int flags, const QString &fileName, QString *messages,
                      const QString &codecName, bool appendCrc) override
    {
        QString codec = codecName;
        return m_document.saveDataToStream(stream, m_document.root(), nullptr, flags, nullptr, messages, fileName,
                                           nullptr, !(flags & writeExportPages), codec, false, appendCrc, false);
    }
    int loadDocument(const QString &, int) override { return LoadNothingRead; }
    int documentFormatVersion() const override { return currentFormatVersion; }
    void storeEditedText() override {}
    void flushLeafWindows() override {}
    void rememberRecentFile(const QString &) override {}
    void makeBackup() override {}
    int modifiedState() const override { return m_state; }
    void setModifiedState(int state) override { m_state = state; }
    void saveAs() override {}
    bool isBusy() const override { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }
    void documentWritten(const QByteArray &bytes, bool) override { m_written = bytes.size(); }

    qint64 written() const { return m_written; }

private:
    QuillData &m_document;
    int m_state = 1;
    bool m_busy = false;
    qint64 m_written = 0;
};

} // namespace Bench
