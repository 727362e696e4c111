#pragma once

// The tree view as far as the document core needs it: it shows one document,
// registers with it, and reaches it only through lockData.

#include "documentview.h"

#include <QPointer>
#include <QWidget>

class QProgressBar;
class QuillData;
class QuillItem;
class Settings;

class LinkListView : public QWidget, public DocumentView
{
    Q_OBJECT
public:
    // Without a document the view makes one of its own and deletes it with itself.
    LinkListView(QWidget *mainWindow, QuillData *data, QWidget *parent, Settings *settings);
    ~LinkListView() override;

    QuillData *document() const override { return m_data; }

    // Takes the document lock for this view and makes it the document's
    // current view; null without a document or without a root theme.
    QuillData *lockData();
    void unlockData();
    void unlockDataIfLocked();
    QuillData *quillData() const { return m_data; }
    bool isDataLocked() const { return m_dataLocked; }
    // The last lockData found no document or no root theme.
    bool lockFailed() const { return m_lockFailed; }

    void setUndoRedoEnabled(bool on);

    // The reader and the writer under the lock: a LoadResult (0 without a
    // document), and a WriteResult (-1 without a document).
    int loadData(const QString &fileName, QuillItem *theme, int flags, QProgressBar *progressBar, QuillItem *other,
                 bool silent);
    int saveDataToFile(const QString &path, int flags);
    QString getThemePath(const QuillItem *theme, bool topLevelAlone);

public slots:
    void menuDeleteUndoRedo();
    void undo();
    void redo();

private:
    enum class Step { Undo, Redo };
    void undoRedoStep(Step step);

    QPointer<QWidget> m_mainWindow;
    QuillData *m_data = nullptr;
    QuillData *m_ownData = nullptr;
    Settings *m_settings;
    bool m_dataLocked = false;
    bool m_lockFailed = false;
};
