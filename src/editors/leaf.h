#pragma once

// A Leaf: a window of its own beside the main window that shows and edits
// the text of one theme, in the editor of its kind, with its own timing.
// The Leaf never writes its theme: it hands its text to its main window with
// needSaveData, and the main window stores it and clears the Leaf's edited
// flag before the signal returns. The one exception is a timing line while
// the read-only HTML page is shown, which goes to the document directly.
//
// The theme may leave the tree while the window is open; the Leaf looks for
// it in its document before every use and forgets it once it is gone. A
// text that can no longer be saved goes to the clipboard, never nowhere.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>

class DescriptionStackedWidget;
class QFont;
class QuillData;
class QuillItem;
class Settings;
class Timing;

// What the main window hands a new Leaf; the Leaf keeps no reference to it.
struct LeafInitData
{
    // The place in the owner's list of Leaf windows; 0 shows no number.
    int windowNumber = 0;
    QString themeName;
    QuillItem *item = nullptr;
    // Inclusive corners: the window takes the size right - left + 1 by bottom - top + 1.
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    // The page to open (a DescriptionBox code).
    int descriptionBox = 1;
    // The main window: the owner of the editors.
    QObject *owner = nullptr;
};

class Leaf : public QMainWindow
{
    Q_OBJECT
public:
    Leaf(const LeafInitData &data, Settings *settings, QWidget *parent = nullptr, const char *name = nullptr,
         Qt::WindowFlags flags = Qt::Window);
    ~Leaf() override;

    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number);
    QString themeName() const { return m_themeName; }

    // The owner closes the window: no timing question, a save question without Cancel.
    void closeLeaf(bool withoutSave);
    // The save question without Cancel; the window stays open. False never comes back.
    bool askToSave();
    // Stops the timing and saves a changed text without a question, then closes.
    void saveAndClose();
    // The text of the page shown; a null string when no page gives one.
    QString text() const;
    void applyFonts();
    void installEventFilters(QObject *filter);
    void updateFace();

    DescriptionStackedWidget *descriptionStack() const { return m_descriptionStack; }
    // Null for a window opened on the HTML page.
    Timing *timing() const { return m_timing.get(); }
    bool isModified() const { return m_modified; }
    // The theme, when it is still in its document's tree; null once it has left it.
    QuillItem *theme();
    QuillData *document() const;
    // The theme as the window last knew it, for comparing only: it may be gone.
    const QuillItem *heldTheme() const { return m_item; }
    // The window forgets its theme: it left the tree without the window being closed.
    void detach() { m_item = nullptr; }

signals:
    void needSaveData(Leaf *leaf, const QString &data);
    void closed(Leaf *leaf);
    void goHome(Leaf *leaf);
    void leafTextChanged();

public slots:
    void appendTimingString(const QString &line);
    void updateDescriptionModified(bool modified = false);
    void textChanged();
    void menuSave();
    void menuHome();
    void menuCloseWithoutSave();
    void menuClose();
    void setFont(const QFont &font);
    void appendTextToROSource(const QString &line);
    void setTimingStarted(bool started);
    void setTimingPaused();
    void pressPlain();
    void pressRich();
    void pressHtml();
    void pressTable();
    void clearEditedFlag();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createMenus();
    void createTiming(Settings *settings);
    void updateTitle(QString timeText);
    void updateWindowIcon(int box);
    // False means the user cancelled.
    bool saveIfModified(bool force);
    void saveText();
    bool canClose(bool force);
    void pressType(int box);

    DescriptionStackedWidget *m_descriptionStack = nullptr;
    std::unique_ptr<Timing> m_timing;
    bool m_timingStarted = false;
    bool m_timingPaused = false;
    Settings *m_settings = nullptr;
    bool m_modified = false;
    // The text was moved to a page of another kind: changed until saved,
    // whatever the new page's editor says.
    bool m_kindChanged = false;
    int m_windowNumber = 0;
    QString m_themeName;
    QuillItem *m_item = nullptr;
    QPointer<QuillData> m_document;
    bool m_closing = false;
    bool m_askedByOwner = false;
    bool m_withoutSave = false;
    QString m_iconKey;
};
