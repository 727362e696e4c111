#pragma once

// The pane that shows the text of one theme: four pages, one per text kind
// (the plain editor, the read-only HTML browser, the rich editor and the
// table), exactly one of them shown. The main window has one beside its tree
// and every Leaf window one of its own. Callers put a text in and take it
// back through the stack, which works on the page that is shown.
//
// Callers store a changed text before they replace it; when one does not,
// the stack shows an error box and puts the editor's text on the clipboard
// before the new text goes in, so that nothing typed is lost.

#include <QStackedWidget>
#include <QString>

#include <memory>

class PlainTextEditWrapper;
class QFont;
class QuillItem;
class RichTextEditWrapper;
class Settings;
class Table;
class TableObject;
class TextBrowser;
class TextEditWrapper;

// The page codes of the stack: the page index plus one.
enum DescriptionBox : int {
    BoxNone = 0,
    BoxPlain = 1,
    BoxBrowser = 2,
    BoxRich = 3,
    BoxTable = 4,
};

// The page that shows a text of the kind (a TextType); any other kind is plain.
int descriptionBoxOfTextType(int textType);
// The text kind a page gives the theme it saves: plain, HTML, rich, table.
int textTypeOfDescriptionBox(int box);

// The error box of lost editor text, with the text put on the clipboard.
void rescueTextToClipboard(const QString &text);

class DescriptionStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    // owner: the window the editors belong to; null lets each find its main window.
    DescriptionStackedWidget(QWidget *parent, QObject *owner);
    ~DescriptionStackedWidget() override;

    // The object names of the editors.
    static const char *const plainEditorName;
    static const char *const browserName;
    static const char *const richEditorName;
    static const char *const tableEditorName;

    void setSettings(Settings *settings);
    Settings *settings() const { return m_settings; }
    void setEditorsFont(const QFont &font);
    // The font of the Leaf windows or of the main editor, from the settings.
    void applyFonts(bool leaf);
    void setTabStopWidth(int tenths);
    void installEditorsEventFilter(QObject *filter);

    PlainTextEditWrapper *plainTextEditWrapper() const { return m_plainWrapper.get(); }
    RichTextEditWrapper *richTextEditWrapper() const { return m_richWrapper.get(); }
    TableObject *tableObject() const { return m_tableEditor.get(); }
    TextBrowser *textBrowser() const { return m_browser; }

    // While set, the change, modified and position questions give false or 0:
    // the owner writes an autosave meanwhile.
    bool isBlocked() const { return m_blocked; }
    void setBlocked(bool blocked) { m_blocked = blocked; }

    // Which page is shown.
    int currentDescriptionBox() const;
    bool isEditBoxShown() const;
    bool isTextBrowserShown() const;
    bool isRichEditBoxShown() const;
    bool isTableAsRowShown() const;
    // The plain or rich wrapper shown, else null.
    TextEditWrapper *currentTextEditWrapper() const;
    Table *currentTable() const;
    // The page shown, or the editor on it.
    QWidget *currentEditorWidget() const;

    // Putting a text in. internal: show it at once, never after the wait.
    void setText(const QString &text, int box, bool internal);
    // The theme's text on the page of box, or of its kind for 0.
    void setDescriptionText(QuillItem *item, int box);
    void setTableHeader(QuillItem *item);
    // A line after the text of the page shown: the browser hands it on with appendTextToSource.
    void forcedAppendPlainText(const QString &line);
    void showHtmlText(const QString &html);
    void showEmptyRichText();

    // Taking a text out; false and out unchanged when the page gives none.
    bool getEditorText(QString &out) const;
    bool getBrowserText(QString &out) const;
    // The page's text or table layout differs from what the theme keeps.
    bool isTextChanged(QuillItem *item) const;
    bool isModified() const;
    void clearModified();
    void setModified(bool modified);

    // Positions.
    int cursorLine() const;
    int cursorColumn() const;
    // The share of the text above the bottom of the view, in percent.
    int scrollPercent() const;
    int scrollPosition() const;
    void setCursorPosition(int position);
    void setScrollPosition(int value);
    bool selectFoundText(int position, int length, int count, int findFlags, const QString &text);

    // Commands; undo and redo only while the editor has the focus.
    void undo();
    void redo();
    void selectAll();
    void toggleLineWrap();
    void updateFace();
    void focusCurrentEditor();

public slots:
    void showEditBox();
    void showRichEditBox();
    void showTextBrowser();
    void showTableAsRow();
    void editTextByExternalEditor();

signals:
    void appendTextToSource(const QString &line);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void saveLostTextToClipboard();
    void showPage(QWidget *page, int box);
    QWidget *plainPage() const;
    QWidget *richPage() const;
    QWidget *tablePage() const;

    Settings *m_settings = nullptr;
    std::unique_ptr<PlainTextEditWrapper> m_plainWrapper;
    std::unique_ptr<RichTextEditWrapper> m_richWrapper;
    std::unique_ptr<TableObject> m_tableEditor;
    TextBrowser *m_browser = nullptr;
    bool m_blocked = false;
};
