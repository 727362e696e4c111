/*
 * Tests the wrappers that put plain, rich and spelling editors behind one interface, together with
 * the commands, menus, dialogs and mouse handling of the editors themselves. A test usually shows
 * a text through the wrapper or the fixture, triggers a command by name or sends keys and clicks,
 * and reads back the simplified HTML the wrapper returns. Placement matters throughout: the owner
 * and parent given to an editor decide whether it gets a page, a toolbar, a menu and its commands.
 * Dialogs open inside the triggering call, so their answers are registered beforehand.
 */
#include "qmrtest.h"

#include "editorservices.h"
#include "editortesthelpers.h"
#include "iconfaces.h"
#include "mycombobox.h"
#include "qmrtoolbar.h"
#include "richtextfontpropertydialog.h"
#include "richtextimageurldialog.h"
#include "richtexturlpropertydialog.h"
#include "texteditorservices.h"
#include "texteditwrapper.h"

#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QToolButton>

using EditorTest::RichFixture;

class TestTextEditWrapper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void richCommandsReachTheStoredText_data();
    void richCommandsReachTheStoredText();
    void pagesOfTheWrappers_data();
    void pagesOfTheWrappers();
    void aNewPageKeepsTheEditor();
    void waitingTextThroughTheWrapper();
    void selectionOperations_data();
    void selectionOperations();
    void findText_data();
    void findText();
    void spellingWrapperIsNeutral();
    void measuresTheDefaultMargin();
    void wrapperOutlivesItsPage();
    void toolbarAndMenu();
    void everyCommandIsEnabled();
    void commandsByPlacement_data();
    void commandsByPlacement();
    void contextMenu_data();
    void contextMenu();
    void doubleClick_data();
    void doubleClick();
    void middleButton();
    void dictionaryCombo();
    void editorServices();
};

// Runs once, before the first test, so the actions are registered before any editor is created.
void TestTextEditWrapper::initTestCase()
{
    EditorTest::registerKeyActions();
}

// Runs before each test and each data row, so a row sees no records left by the one before it.
void TestTextEditWrapper::init()
{
    QmrTest::env().clearRecords();
}

// A null clipboard column means that the command does not use the clipboard. The first word of the
// theme, "red", covers positions 0 to 3, which is what the commands that need a selection work on.
void TestTextEditWrapper::richCommandsReachTheStoredText_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("changed");
    const QString red = "<p ><span style=\" color:#ff0000;\">red</span> theme text</p>";
    QTest::newRow("bold") << red << "RichBold" << QString()
                          << "<p ><b><span style=\" color:#ff0000;\">red</span></b> theme text</p>";
    // Black counts as no colour at all: the span disappears instead of being rewritten with a
    // black value.
    QTest::newRow("black colour") << red << "RichColor" << QString() << "<p >red theme text</p>";
    // The tab between a and b becomes a line feed, and this starts a new paragraph; the old text
    // follows b in the second one.
    QTest::newRow("paste tab to line feed") << red << "PasteWithReplaceTabToReturn" << "a\tb"
                                            << "<p >a</p>\n<p >b<span style=\" color:#ff0000;\">red</span> theme text</p>";
    // The letter with the umlaut survives the conversion to 8 bits, while the euro sign comes out
    // as a question mark.
    QTest::newRow("paste 8-bit text") << red << "PasteAsNoUnicodeText" << QString::fromUtf8("\u00e4\u20ac")
                                      << QString::fromUtf8("<p >\u00e4?<span style=\" color:#ff0000;\">red</span> "
                                                           "theme text</p>");
    QTest::newRow("lines to blocks") << "<p >red<br />theme text</p>" << "RichLinesToBlocks" << QString()
                                     << "<p >red</p>\n<p >theme text</p>";
    // The result names the new family but no size, which shows that the first entry of the size
    // list leaves the size untouched.
    QTest::newRow("font dialog, the size kept")
        << red << "RichFont" << QString()
        << "<p ><span style=\" font-family:'DejaVu Serif'; color:#ff0000;\">red</span> theme text</p>";
    // The dialog is given a full path, and the stored source is relative to the notes.
    QTest::newRow("picture dialog OK")
        << red << "RichImage" << QString()
        << "<p ><img src=\"./notes.files/dot.png\" /><span style=\" color:#ff0000;\">red</span> theme text</p>";
    // The link replaces the colour span instead of being wrapped around it.
    QTest::newRow("link dialog") << red << "RichUrl" << QString()
                                 << "<p ><a href=\"http://example.org\">red</a> theme text</p>";
    QTest::newRow("typed letter") << red << "type" << QString()
                                  << "<p >x<span style=\" color:#ff0000;\">red</span> theme text</p>";
}

// Whatever the user does to a freshly shown theme text, from a command's
// action or a key, reaches what the main window stores: the text is touched,
// marked modified and differs from the theme's, and showing the stored text
// again gives the change.
void TestTextEditWrapper::richCommandsReachTheStoredText()
{
    QFETCH(QString, theme);
    QFETCH(QString, command);
    QFETCH(QString, clipboard);
    QFETCH(QString, changed);
    EditorTest::PictureFolderFixture f(QStringLiteral("stored-text"), 700);
    const QString picture = f.picturesFolder + "/dot.png";
    // Written before the command runs, so the picture is there when the dialog gets its path.
    EditorTest::writeFile(picture, EditorTest::pngBytes(Qt::blue));
    f.editor->setLineWrap(false);
    f.showText(theme);
    // The sample texts are already in simplified form, so showing one and reading it back gives
    // the same string and leaves both flags clear. Without this the later comparison could not
    // tell a change from a reformatting.
    QCOMPARE(f.wrapper->text(), theme);
    QVERIFY(!f.wrapper->isTouched());
    QVERIFY(!f.wrapper->isModified());
    // These four commands act on the selected word; the others get an empty selection at the
    // start, so pasted text, a picture or a typed letter lands before "red".
    if (command == "RichBold" || command == "RichColor" || command == "RichFont" || command == "RichUrl")
        f.select(0, 3);
    else
        f.select(0, 0);
    // The dialog is modal to the command: trigger does not return until it is closed, so the
    // answer must be waiting before the trigger below.
    if (command == "RichFont") {
        EditorTest::answerNextDialog<RichTextFontPropertyDialog>([](RichTextFontPropertyDialog *dialog) {
            if (!dialog->fontCombo()->isEnabled())
                dialog->setDefaultFont();
            dialog->fontCombo()->setCurrentFont(QFont("DejaVu Serif"));
            dialog->sizeCombo()->setCurrentIndex(0);
            dialog->accept();
        });
    } else if (command == "RichImage") {
        EditorTest::answerNextDialog<RichTextImageURLDialog>([picture](RichTextImageURLDialog *dialog) {
            dialog->pathEdit()->setText(picture);
            dialog->accept();
        });
    } else if (command == "RichUrl") {
        EditorTest::answerNextDialog<RichTextURLPropertyDialog>([](RichTextURLPropertyDialog *dialog) {
            dialog->linkEdit()->setText("http://example.org");
            dialog->accept();
        });
    }
    if (command == "type") {
        QTest::keyClicks(f.editor, "x");
    } else {
        // Tests for null, not for empty, because the rows that leave the clipboard alone pass a
        // default QString.
        if (!clipboard.isNull())
            EditorTest::setClipboard(clipboard);
        if (command == "RichColor")
            EditorTest::answerNextColorDialog(Qt::black);
        f.trigger(command);
    }
    // What the editor stack asks before it stores the text.
    QVERIFY(f.wrapper->isTouched());
    QVERIFY(f.wrapper->isTextModified());
    const QString stored = f.wrapper->text();
    QVERIFY(stored != theme);
    QCOMPARE(stored, changed);
    // Stored: the stack clears the flag.
    f.wrapper->setModified(false);

    // Shows the stored text again as if the theme had been reopened: it must come back unchanged
    // and must not count as a new modification.
    f.showText(stored);
    QCOMPARE(f.wrapper->text(), changed);
    QVERIFY(!f.wrapper->isModified());
}

// The page, a widget holding the editor and its toolbar, exists exactly in the rows with an owner;
// the kind of editor makes no difference.
void TestTextEditWrapper::pagesOfTheWrappers_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<bool>("withOwner");
    QTest::addColumn<bool>("page");
    QTest::newRow("plain editor without owner") << false << false << false;
    QTest::newRow("plain editor of a window") << false << true << true;
    QTest::newRow("rich editor without owner") << true << false << false;
    QTest::newRow("rich editor of a window") << true << true << true;
}

void TestTextEditWrapper::pagesOfTheWrappers()
{
    QFETCH(bool, rich);
    QFETCH(bool, withOwner);
    QFETCH(bool, page);
    QmrTest::AnsweringWindow owner;
    QWidget holder;
    QObject *windowOwner = withOwner ? &owner : nullptr;
    // Declared after holder and owner, so the wrapper is destroyed before both of them.
    std::unique_ptr<TextEditWrapper> wrapper;
    if (rich)
        wrapper = std::make_unique<RichTextEditWrapper>(&holder, "editor", 0, windowOwner);
    else
        wrapper = std::make_unique<PlainTextEditWrapper>(&holder, "editor", windowOwner);
    QWidget *editor = wrapper->textEdit();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QString("editor"));
    // With a page the chain of parents is holder, page, editor, and widget() gives the page, which
    // is what a layout should receive. Without one widget() is the bare editor.
    if (page) {
        QVERIFY(wrapper->page());
        QCOMPARE(wrapper->widget(), wrapper->page());
        QCOMPARE(wrapper->page()->editor(), editor);
        QCOMPARE(editor->parentWidget(), wrapper->page());
        QCOMPARE(wrapper->page()->parentWidget(), &holder);
    } else {
        QCOMPARE(wrapper->widget(), editor);
    }
}

// QPointer turns null when its object is deleted, so the three pointers show what survives the
// change of page. Deleting a widget deletes its children, so the editor and the toolbar must have
// left the old page before it goes.
void TestTextEditWrapper::aNewPageKeepsTheEditor()
{
    QmrTest::AnsweringWindow owner;
    QWidget holder;
    RichTextEditWrapper wrapper(&holder, "rich", 0, &owner);
    const QPointer<QWidget> editor = wrapper.textEdit();
    const QPointer<QWidget> toolbar = wrapper.editor()->toolBar();
    const QPointer<WidgetAndToolbar> first = wrapper.page();
    // Gives the wrapper the editor and toolbar it already has; a new page is built around them and
    // the old one is deleted within the call.
    wrapper.setToolbar(editor, toolbar, nullptr);
    QVERIFY(!first);
    QVERIFY(editor && toolbar);
    QCOMPARE(wrapper.page()->editor(), editor.data());
    QCOMPARE(wrapper.page()->parentWidget(), &holder);
    QCOMPARE(editor->parentWidget(), wrapper.page());
}

void TestTextEditWrapper::waitingTextThroughTheWrapper()
{
    RichFixture f(700);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("<p>line %1 of a text that waits</p>").arg(i);
    f.wrapper->setText(text);
    QVERIFY(f.wrapper->isWaitingText());
    QCOMPARE(f.wrapper->text(), text);
    // While the text waits, the position is merely remembered, and asking for the block gives 0
    // without ending the wait.
    f.wrapper->setCursorPosition(40);
    QCOMPARE(f.wrapper->cursorBlockNumber(), 0);
    QCOMPARE(f.wrapper->cursorPositionInBlock(), 0);
    // Asking for the cursor forces the text to be shown, so this has to come after the checks of
    // the waiting state.
    const QTextCursor cursor = f.wrapper->textCursor();
    QVERIFY(!f.wrapper->isWaitingText());
    QCOMPARE(cursor.position(), 40);
    QCOMPARE(f.wrapper->cursorBlockNumber(), 1);
    QVERIFY(!f.wrapper->isModified());
}

// In "one two three" the word "two" covers 4 to 7. The plain editor keeps markup as ordinary
// characters; the rich one interprets it, but takes a stray less-than sign as text and escapes it.
void TestTextEditWrapper::selectionOperations_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("result");
    QTest::newRow("plain: html as it is") << false << true << "<b>new</b>" << "one <b>new</b> three";
    QTest::newRow("plain: without a selection") << false << false << "<b>new</b>" << "one two three";
    QTest::newRow("rich: html") << true << true << "<b>new</b>" << "<p >one <b>new</b> three</p>";
    QTest::newRow("rich: plain text as paragraphs") << true << true << "a<b" << "<p >one a&lt;b three</p>";
    QTest::newRow("rich: without a selection") << true << false << "<b>new</b>" << "<p >one <i>two</i> three</p>";
}

void TestTextEditWrapper::selectionOperations()
{
    QFETCH(bool, rich);
    QFETCH(bool, selected);
    QFETCH(QString, operation);
    QFETCH(QString, result);
    QmrTest::AnsweringWindow owner;
    QWidget holder;
    std::unique_ptr<TextEditWrapper> wrapper;
    if (rich)
        wrapper = std::make_unique<RichTextEditWrapper>(&holder, "editor", 0, &owner);
    else
        wrapper = std::make_unique<PlainTextEditWrapper>(&holder, "editor", &owner);
    // Created before setText on purpose: in the rows without a selection the count must remain 0,
    // so loading a text and clearing the flag may not emit textChanged either.
    QSignalSpy changes(wrapper.get(), &TextEditWrapper::textChanged);
    wrapper->setText(rich ? "<p>one <i>two</i> three</p>" : "one two three", true);
    wrapper->setModified(false);
    QTextCursor cursor = wrapper->textCursor();
    cursor.setPosition(4);
    if (selected)
        cursor.setPosition(7, QTextCursor::KeepAnchor);
    wrapper->setTextCursor(cursor);
    QCOMPARE(wrapper->selectedText(), selected ? QString("two") : QString());
    // For the plain editor the HTML of a selection is its text, and without a selection both
    // strings are empty.
    const QString html = wrapper->selectedHtml();
    if (rich && selected)
        QVERIFY(html.contains("font-style:italic") && html.contains("two"));
    else
        QCOMPARE(html, wrapper->selectedText());
    // The return value says whether there was a selection to replace. Without one the text, the
    // flag and the signal count must all stay as they were.
    QCOMPARE(wrapper->replaceSelectionHtml(operation), selected);
    QCOMPARE(wrapper->text(), result);
    QCOMPARE(wrapper->isModified(), selected);
    QCOMPARE(changes.count() > 0, selected);
    // Comes last because with a selection the call may change the text. The condition is decisive
    // just for the rows without a selection, where a refusal is required.
    QVERIFY(!wrapper->replaceSelection("x") || selected);
}

// In "ab Ab ab ab ab" the five matches end at 2, 5, 8, 11 and 14. The third is at 8 when case is
// ignored; with case it skips "Ab" and ends at 11. The sixth does not exist.
void TestTextEditWrapper::findText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("position");
    QTest::newRow("no search") << 0 << 0 << false << 0;
    QTest::newRow("third occurrence") << 3 << 0 << true << 8;
    QTest::newRow("case-sensitive") << 3 << int(QTextDocument::FindCaseSensitively) << true << 11;
    QTest::newRow("beyond the last") << 6 << 0 << false << 0;
}

void TestTextEditWrapper::findText()
{
    QFETCH(int, count);
    QFETCH(int, flags);
    QFETCH(bool, found);
    QFETCH(int, position);
    RichFixture f;
    f.showText("<p>ab Ab ab ab ab</p>");
    // The search runs forward from the cursor, so it has to start at 0 for the counts to hold.
    f.editor->setCursorPosition(0);
    QCOMPARE(f.wrapper->findText("ab", count, flags), found);
    if (found)
        QCOMPARE(f.editor->textCursor().position(), position);
}

// The spelling wrapper shows a text but takes no part in editing: it has no scroll position,
// reports block 0, is not modified and refuses to replace a selection. The editor behind it is
// locked and asks to be read-only.
void TestTextEditWrapper::spellingWrapperIsNeutral()
{
    QWidget holder;
    SpellTextEditWrapper wrapper(&holder, "Spell");
    CorrectedRichTextEdit *editor = wrapper.editor();
    QVERIFY(editor->isSpellWindowMode());
    QVERIFY(editor->isCommandsLocked());
    QVERIFY(editor->isReadOnlyRequested());
    // The general accessor and the typed one must lead to the same object.
    QCOMPARE(wrapper.textEdit(), editor);
    // The one-argument form shows the text at once.
    editor->setWaitingTime(700);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("<p>line %1 of a long text</p>").arg(i);
    wrapper.setText(text);
    QVERIFY(!editor->isWaitingText());
    QVERIFY(wrapper.text().startsWith("<p >line 0"));
    QCOMPARE(wrapper.scrollPosition(), -1);
    QCOMPARE(wrapper.cursorBlockNumber(), 0);
    QVERIFY(!wrapper.isModified());
    QVERIFY(!wrapper.replaceSelection("x"));
    QCOMPARE(wrapper.selectedText(), QString());
    // Its toolbar holds only the dictionary combo.
    QCOMPARE(editor->toolBar()->actions().size(), 1);
    QVERIFY(editor->dictionaryCombo());
    QVERIFY(editor->menu());
}

void TestTextEditWrapper::measuresTheDefaultMargin()
{
    // Set to a wrong value first, so the 12 read afterwards can come only from the measurement
    // made while the wrapper is constructed.
    setDefaultParagraphMargin(5);
    QWidget holder;
    RichTextEditWrapper wrapper(&holder, "rich", 0, nullptr);
    QCOMPARE(defaultParagraphMargin(), 12);
    // The measuring text is the program's.
    QVERIFY(!wrapper.isModified());
}

// The widget tree may take the page and its editor first.
void TestTextEditWrapper::wrapperOutlivesItsPage()
{
    // Held by pointer so that it can be destroyed in the middle of the test, while both wrappers
    // are still in scope.
    auto holder = std::make_unique<QWidget>();
    QmrTest::AnsweringWindow owner;
    RichTextEditWrapper rich(holder.get(), "rich", 0, &owner);
    PlainTextEditWrapper plain(holder.get(), "plain", &owner);
    // Takes the pages and editors with it. The wrappers have to report null instead of a stale
    // pointer, and their own destructors run later, at the end of the test, with the editors
    // already gone.
    holder.reset();
    QVERIFY(!rich.textEdit());
    QVERIFY(!plain.textEdit());
}

void TestTextEditWrapper::toolbarAndMenu()
{
    RichFixture f;
    QMRToolBar *bar = f.editor->toolBar();
    QCOMPARE(bar->objectName(), QString("Format"));
    QStringList items;
    // Turns each toolbar item into a label: a bar for a separator, brackets around the first
    // action for a button that offers several, "dictionary" for the combo box, and the bare text
    // for the rest. The combo box has no useful text, hence its fixed label.
    for (QAction *item : bar->actions()) {
        if (item->isSeparator())
            items << "|";
        else if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item)); button && button->defaultAction()
                 && button->actions().size() > 1)
            items << "[" + button->actions().first()->text() + "]";
        else if (qobject_cast<QComboBox *>(bar->widgetForAction(item)))
            items << "dictionary";
        else
            items << item->text();
    }
    QCOMPARE(items, QStringList({"dictionary", "Enable the spelling of current word", "Check the spelling of all words",
                                 "[Left]", "[Lines to blocks]", "Block attributes", "|", "Underline", "Italic", "Bold",
                                 "[Color]", "|", "U, I, B, ...", "Clear format", "|", "[URL]", "[Picture]", "|",
                                 "[Sub]", "Disable optimization"}));

    QStringList menu;
    // A submenu is written as its title followed by its entries in braces, so a single list
    // comparison covers both levels and their order.
    for (QAction *item : f.editor->menu()->actions()) {
        if (item->isSeparator()) {
            menu << "|";
        } else if (item->menu()) {
            QStringList entries;
            for (QAction *entry : item->menu()->actions())
                entries << entry->text();
            menu << item->text() + "{" + entries.join(",") + "}";
        } else {
            menu << item->text();
        }
    }
    QCOMPARE(f.editor->menu()->title(), QString("Rich"));
    QCOMPARE(menu, QStringList({"Alignment{Left,Right,Center}", "Enable the spelling of current word", "Lines to blocks",
                                "Lines to one block", "Block attributes", "|", "Underline", "Italic", "Bold",
                                "Additional{Color,Rear color,Font,Style to memory,Style from memory}", "|",
                                "U, I, B, ...", "Clear format", "|", "URL", "Delete URLs",
                                "Pictures{Picture,Integrate,Separate}", "|",
                                "Special{Super,Sub,Big,Small,Strike,Monospace}", "Disable optimization"}));

    // Triggered after both lists were collected, because it changes the action's text from
    // "Disable optimization" to "Enable optimization".
    f.trigger("RichOptimize");
    QAction *optimize = EditorTest::action(f.editor, "RichOptimize");
    QCOMPARE(optimize->text(), QString("Enable optimization"));
    QCOMPARE(optimize->statusTip(), QString("Enable optimization. Now optimization OFF"));
    // Brings the icon up to date with the new state before it is compared.
    f.editor->updateFace();
    // QIcon has no comparison, so both icons are drawn at 16 pixels and compared as images.
    QCOMPARE(optimize->icon().pixmap(16).toImage(), createIcon(":/OptimizeOn").pixmap(16).toImage());
    QVERIFY(!f.editor->dictionaryCombo()->isEnabled());
}

// Every command of the rich editor works: none stands in disabled.
void TestTextEditWrapper::everyCommandIsEnabled()
{
    RichFixture f;
    const QStringList names = EditorTest::commandNames(f.editor);
    // Without this check a command missing from the list would go unnoticed, since the loop below
    // tests just the names it is given.
    for (const char *name : {"RichImage", "RichIntegrateImage", "RichSeparateImage", "RichUrl", "RichDelUrl",
                                "RichFont", "RichBlockAttributes", "RichSpellAll", "RichSpell",
                                "RichChangeSpellingDict"})
        QVERIFY2(names.contains(name), name);
    for (const QString &name : names) {
        QAction *action = EditorTest::action(f.editor, name);
        QVERIFY2(action->isEnabled(), qPrintable(name));
    }
    QCOMPARE(EditorTest::action(f.editor, "RichFont")->shortcut(), QKeySequence("Alt+F"));
}

// An editor whose parent is its owner leaves the general editing commands out, one placed
// elsewhere brings its own. Having no owner costs an editor the rich commands, toolbar, menu and
// dictionary combo. Line wrapping is there in all three cases.
void TestTextEditWrapper::commandsByPlacement_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<bool>("baseEdit");
    QTest::addColumn<bool>("richCommands");
    QTest::newRow("in its own window") << "own window" << false << true;
    QTest::newRow("owned by another window") << "other window" << true << true;
    QTest::newRow("off the screen, without owner") << "off screen" << true << false;
}

void TestTextEditWrapper::commandsByPlacement()
{
    QFETCH(QString, placement);
    QFETCH(bool, baseEdit);
    QFETCH(bool, richCommands);
    QmrTest::AnsweringWindow owner;
    QWidget holder;
    // Holds the editor of the third row, which has no parent to delete it; in the other rows the
    // parent does that.
    std::unique_ptr<CorrectedRichTextEdit> offScreen;
    CorrectedRichTextEdit *editor = nullptr;
    if (placement == "own window") {
        editor = new CorrectedRichTextEdit(&owner, "rich", 0, &owner);
    } else if (placement == "other window") {
        editor = new CorrectedRichTextEdit(&holder, "rich", 0, &owner);
    } else {
        offScreen = std::make_unique<CorrectedRichTextEdit>(nullptr, nullptr, 0, nullptr);
        editor = offScreen.get();
    }
    const QStringList names = EditorTest::commandNames(editor);
    const QStringList baseEditNames{"SelectAll", "Find", "Replace", "FindNext", "ReplaceCurrent", "Copy", "Paste",
                                    "PasteWithReplaceTabToReturn", "PasteAsNoUnicodeText", "Undo", "Cut"};
    for (const QString &name : baseEditNames)
        QCOMPARE(names.contains(name), baseEdit);
    QVERIFY(names.contains("WrapUnwrap"));
    QCOMPARE(names.contains("RichBold"), richCommands);
    QCOMPARE(names.contains("TabBlock"), richCommands);
    QCOMPARE(editor->toolBar() != nullptr, richCommands);
    QCOMPARE(editor->menu() != nullptr, richCommands);
    QCOMPARE(editor->dictionaryCombo() != nullptr, richCommands);
}

void TestTextEditWrapper::contextMenu_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("entries");
    // The picture is embedded in the source as base64 data, so no file is needed, and 40 by 40
    // makes it large enough to hit.
    const QString picture = "<img src=\"data:image/png;base64," + QString::fromLatin1(EditorTest::pngBytes(Qt::red).toBase64())
                            + "\" width=\"40\" height=\"40\" />";
    QTest::newRow("plain text") << "<p>words words</p>" << QStringList();
    QTest::newRow("link") << "<p><a href=\"http://example.org\">linked words</a></p>"
                          << QStringList({"Go to URL", "Copy path"});
    QTest::newRow("picture") << "<p>" + picture + "</p>" << QStringList({"Open image", "Copy path"});
    QTest::newRow("linked picture") << "<p><a href=\"http://example.org\">" + picture + "</a></p>"
                                    << QStringList({"Go to URL", "Open image", "Copy path"});
}

void TestTextEditWrapper::contextMenu()
{
    QFETCH(QString, html);
    QFETCH(QStringList, entries);
    RichFixture f;
    f.showText(html);
    // The rectangle of a cursor at position 0 is only a narrow strip at the left edge; 3 pixels to
    // the right the point lies on the first letter or the picture.
    const QPoint point = f.editor->cursorRect(QTextCursor(f.editor->document())).center() + QPoint(3, 0);
    const std::unique_ptr<QMenu> menu(f.editor->createContextMenu(point));
    // The editor's own entries follow the standard ones, so the size of a plain standard menu
    // tells where they begin, whatever entries that menu has.
    const std::unique_ptr<QMenu> standard(f.editor->createStandardContextMenu());
    QStringList added;
    for (QAction *item : menu->actions().mid(standard->actions().size()))
        added << item->text();
    QCOMPARE(added, entries);
    if (entries.isEmpty())
        return;
    QmrTest::UrlCatcher catcher;
    QGuiApplication::clipboard()->clear();
    // "Copy path" is last in every row that has entries. The clipboard was emptied before, so any
    // text in it comes from this trigger.
    menu->actions().last()->trigger();
    QVERIFY(!QGuiApplication::clipboard()->text().isEmpty());
    if (entries == QStringList({"Go to URL", "Copy path"})) {
        // The entry right after the standard ones, here "Go to URL".
        menu->actions().at(standard->actions().size())->trigger();
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl("http://example.org")}));
    }
}

void TestTextEditWrapper::doubleClick_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("selected");
    QTest::newRow("word") << "<p>words here</p>" << false << "words";
    QTest::newRow("link") << "<p><a href=\"http://example.org\">words</a> here</p>" << true << QString();
}

void TestTextEditWrapper::doubleClick()
{
    QFETCH(QString, html);
    QFETCH(bool, opens);
    QFETCH(QString, selected);
    RichFixture f;
    f.showText(html);
    QmrTest::UrlCatcher catcher;
    QSignalSpy doubleClicks(f.editor, &RichTextEditBase::doubleClicked);
    QTextCursor inWord(f.editor->document());
    // Between the o and the r of "words", so the click falls inside the word and, in the second
    // row, inside the link.
    inWord.setPosition(2);
    const QPoint point = f.editor->cursorRect(inWord).center();
    QTest::mouseClick(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(f.editor->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(doubleClicks.count(), 1);
    // Counts the addresses opened by the single click and the double click together, so the link
    // may open once in all.
    QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    // On ordinary text the double click selects the word; on a link it opens the address and must
    // leave no selection behind.
    QCOMPARE(f.editor->textCursor().selectedText(), selected);
    QVERIFY(f.editor->isTouched());
}

void TestTextEditWrapper::middleButton()
{
    RichFixture f;
    f.showText("<p>one two three</p>");
    QSignalSpy released(f.editor, &RichTextEditBase::midButtonReleased);
    QTextCursor at(f.editor->document());
    // The start of "three", away from position 0, so the check shows that the click really moved
    // the cursor.
    at.setPosition(8);
    const QPoint point = f.editor->cursorRect(at).center();
    QTest::mouseClick(f.editor->viewport(), Qt::MiddleButton, Qt::NoModifier, point);
    QCOMPARE(f.editor->textCursor().position(), 8);
    QCOMPARE(released.count(), 1);
    // On some platforms Qt pastes the selection with the middle button; here the click moves the
    // cursor and the text stays the same.
    QCOMPARE(f.editor->toPlainText(), QString("one two three"));
}

void TestTextEditWrapper::dictionaryCombo()
{
    MyComboBox combo;
    combo.addItems({"en", "EN", "ru"});
    QSignalSpy picks(&combo, &MyComboBox::userSelectItem);
    // Changing the index in code before any activation is not reported as a pick.
    combo.setCurrentIndex(2);
    QCOMPARE(picks.count(), 0);
    // Stands in for the user choosing an entry. After it, even the index change below is reported,
    // with the new index as the signal's argument.
    emit combo.textActivated("ru");
    QCOMPARE(picks.count(), 1);
    combo.setCurrentIndex(0);
    QCOMPARE(picks.count(), 2);
    QCOMPARE(picks.last().at(0).toInt(), 0);
    // Needed for the last cases: a text that matches no entry can be held only in an editable
    // combo box.
    combo.setEditable(true);
    // The match respects case, so "EN" selects entry 1 and not "en" at 0. "Ru" differs from "ru"
    // and is therefore kept as typed.
    combo.setCurrentTextExt("EN");
    QCOMPARE(combo.currentIndex(), 1);
    combo.setCurrentTextExt("Ru");
    QCOMPARE(combo.currentText(), QString("Ru"));
    QSignalSpy returns(&combo, &MyComboBox::returnPressed);
    QTest::keyClick(&combo, Qt::Key_Return);
    QCOMPARE(returns.count(), 1);
}

void TestTextEditWrapper::editorServices()
{
    EditorServices *services = textEditorServices();
    QWidget holder;
    RichTextEditBase *log = services->createRichTextEdit(&holder, "editBox");
    // The service hands out a base class pointer; the cast checks the concrete type, whose locked
    // commands are tested next.
    auto *rich = qobject_cast<CorrectedRichTextEdit *>(log);
    QVERIFY(rich);
    QVERIFY(rich->isCommandsLocked());
    QCOMPARE(rich->objectName(), QString("editBox"));
    QVERIFY(qobject_cast<CorrectedTextEdit *>(services->createPlainTextEdit(&holder, "info")));
    // The surrounding document tags and the 12 pixel top margin are dropped, leaving the bare
    // paragraph.
    QCOMPARE(services->simplifyHtml("<html><body><p style=\" margin-top:12px;\">a</p></body></html>", true, false),
             QString("<p >a</p>"));
    QCOMPARE(services->htmlWithBackColor("x", Qt::yellow),
             QString("<p ><span style=\" background-color:#ffff00;\">x</span></p>"));
    // Empty input must stay empty and not turn into an empty paragraph.
    QCOMPARE(services->htmlLinesToBlocks(""), QString());
    // The caller owns this editor, and it arrives with its whole text selected, so a command can
    // be applied to everything at once.
    const std::unique_ptr<RichTextEditBase> offScreen = services->createRichTextEditWithText("<p>all</p>", &holder);
    QCOMPARE(offScreen->textCursor().selectedText(), QString("all"));
    QCOMPARE(offScreen->text(), QString("<p >all</p>"));
}

QMR_TEST_MAIN(TestTextEditWrapper)
#include "tst_texteditwrapper.moc"
