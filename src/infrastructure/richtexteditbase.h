#pragma once

// The rich text view that the log window shows its lines in and that the HTML
// helpers convert text with. The rich text editor derives from it and adds
// the deferred display of long texts; this base shows every text at once.

#include <QTextEdit>

class QColor;
class QMouseEvent;
class Settings;

class RichTextEditBase : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextEditBase(QWidget *parent = nullptr, const char *objectName = nullptr);
    ~RichTextEditBase() override;

    // The stored HTML.
    virtual QString text() const;
    // Both show a deferred text first.
    QString toPlainText();
    QTextCursor textCursor();

    // Merges a background into the selection, or the word at the cursor;
    // white means no background.
    virtual void applyBackColor(const QColor &color);
    virtual void setCursorPosition(int position);

    bool isReadOnlyRequested() const { return m_readOnlyRequested; }
    bool isLineWrapped() const;

    // When set, a double click only emits doubleClicked() and opens no link.
    void setNoLinkOnDoubleClick(bool on) { m_noLinkOnDoubleClick = on; }
    bool noLinkOnDoubleClick() const { return m_noLinkOnDoubleClick; }
    // What the editor's setting questions name as their settings; may be null.
    void setSettings(Settings *settings) { m_settings = settings; }
    Settings *settings() const { return m_settings; }

public slots:
    virtual void setLineWrap(bool on);
    void toggleLineWrap();
    // With immediately false the display may be deferred.
    virtual void setText(const QString &text, bool immediately);
    virtual void setReadOnly(bool on);
    virtual void setPlainText(const QString &text);
    void setHtml(const QString &html);
    // Also drops a deferred text.
    virtual void clear();
    // Puts the HTML blocks below the last block as a change of the program,
    // not an edit of the user's, and without an undo step: the view grows
    // by them without being set again. An empty view takes them as its text.
    void appendBlocks(const QString &html);

signals:
    void doubleClicked();
    // Only for a release without modifier keys, so always with none.
    void midButtonReleased(Qt::KeyboardModifiers modifiers);
    void wordWrapToggled(bool wrapped);
    // The user changed the text.
    void textChangedTRUE();

protected:
    // Shows a text whose display was deferred; nothing is deferred here.
    virtual void showPendingText();
    // Every change of the document: here a change counts as the user's when
    // the document is marked modified.
    virtual void onDocumentTextChanged();
    // The insertion of appendBlocks into a view that is not empty.
    virtual void insertBlocksAtEnd(const QString &html);
    // For a derived editor that takes the user's edits back itself.
    void setReadOnlyRequested(bool on) { m_readOnlyRequested = on; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    static bool isPlainMiddleButton(const QMouseEvent *event);

    Settings *m_settings = nullptr;
    bool m_noLinkOnDoubleClick = false;
    bool m_readOnlyRequested = false;
};
