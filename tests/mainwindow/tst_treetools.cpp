/*
 * Runs the import of a folder tree and the making of a branch from tagged text through TreeTools,
 * and checks the themes, texts, boxes and window records that result. The options dialog is modal,
 * so its answers must be queued before the import is called; a timer then works the dialog's
 * controls while that call is still waiting. Import ties temporary folders, window, tools and
 * answers together for the import tests, while the branch tests need a window and the tools alone.
 */
#include "qmrtest.h"

#include "branchtesthelpers.h"
#include "dirdialog.h"
#include "documenttesthelpers.h"
#include "toolswindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <dlfcn.h>
#include <memory>
#include <unistd.h>

using namespace ToolsTest;
using BranchTest::childNamed;

namespace {

// A missing theme gives "<null>", which differs from a theme with empty text, so a comparison
// fails readably instead of crashing.
QString textOf(const QuillItem *theme)
{
    return theme ? theme->getText(QuillItem::colText) : QStringLiteral("<null>");
}

// Searches all levels below the parent for the first widget of the type with exactly this text;
// null when there is none.
template <typename Widget>
Widget *withText(QWidget *parent, const QString &text)
{
    for (Widget *widget : parent->findChildren<Widget *>()) {
        if (widget->text() == text)
            return widget;
    }
    return nullptr;
}

// The controls of an options dialog, found by their captions. A changed caption leaves its pointer
// null, which complete() reports; the answers use the pointers without asking. They belong to the
// dialog and must not be used after it is gone.
struct DialogParts
{
    explicit DialogParts(QWidget *dialog)
        : dotted(withText<QCheckBox>(dialog, QStringLiteral("Folder with '.' in name as file")))
        , addColumn(withText<QCheckBox>(dialog, QStringLiteral("Add column with value:")))
        , value(dialog->findChild<QLineEdit *>())
        , append(withText<QRadioButton>(dialog, QStringLiteral("Append lines to existing themes")))
        , newThemes(withText<QRadioButton>(dialog, QStringLiteral("New themes")))
        , ok(withText<QPushButton>(dialog, QStringLiteral("OK")))
        , cancel(withText<QPushButton>(dialog, QStringLiteral("Cancel")))
    {
    }
    bool complete() const { return dotted && addColumn && value && append && newThemes && ok && cancel; }

    QCheckBox *dotted;
    QCheckBox *addColumn;
    // Found by type alone: the first line edit in the dialog.
    QLineEdit *value;
    QRadioButton *append;
    QRadioButton *newThemes;
    QPushButton *ok;
    QPushButton *cancel;
};

// Answers the options dialogs of the imports as they come, by its buttons.
class DialogAnswers : public QObject
{
public:
    using Answer = std::function<void(DirDialog *, DialogParts &)>;

    DialogAnswers()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<DirDialog *>(QApplication::activeModalWidget());
            // Clicks reach the buttons once the dialog is laid out and shown.
            if (!dialog || m_answers.isEmpty() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            DialogParts parts(dialog);
            // What the dialog offers is noted before the answer changes it, so the tests can check
            // presets and kept choices.
            seenValues.append(parts.value->text());
            seenAppend.append(parts.append->isChecked());
            // The answer leaves the queue before it runs, so a timer tick during its clicks cannot
            // run it twice. It has to close the dialog, or the next tick would give the next
            // answer to the same one.
            m_answers.takeFirst()(dialog, parts);
        });
        // The poll runs from construction on and does nothing while the queue is empty.
        m_poll.start(5);
    }

    void add(Answer answer) { m_answers.append(std::move(answer)); }
    // Answers not used yet: above zero after an import, a dialog that was expected did not come.
    int pending() const { return m_answers.size(); }

    QStringList seenValues;
    QList<bool> seenAppend;

private:
    QTimer m_poll;
    QList<Answer> m_answers;
};

// A click on the box or circle: a check or radio button takes only clicks on
// its indicator and its text, which need not lie at the widget's centre.
void clickIndicator(QAbstractButton *button)
{
    // Half the height is taken for both coordinates, which hits the indicator at the left edge: a
    // button 20 high is clicked at (10, 10), however wide it is.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->height() / 2, button->height() / 2));
}

// Takes the dialog without using it, to fit the Answer type and be queued directly.
void clickOk(DirDialog *, DialogParts &parts)
{
    QTest::mouseClick(parts.ok, Qt::LeftButton);
}

// A short write counts as a failure too. It ends the whole program, as QVERIFY in a helper would
// only return from the helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// top/ a.txt, docs/ d.txt and loop -> top, locked/ l.txt, zeta/ z.txt
struct Folders
{
    Folders()
    {
        QDir dir(temp.path());
        for (const char *folder : {"top/docs", "top/locked", "top/zeta"})
            dir.mkpath(QLatin1String(folder));
        top = temp.filePath(QStringLiteral("top"));
        writeFile(top + QStringLiteral("/a.txt"), "a");
        writeFile(top + QStringLiteral("/docs/d.txt"), "dd");
        writeFile(top + QStringLiteral("/locked/l.txt"), "lll");
        writeFile(top + QStringLiteral("/zeta/z.txt"), "zzzz");
        // The link leads back to its own ancestor, so an import that followed it would meet docs
        // again and again.
        if (!QFile::link(top, top + QStringLiteral("/docs/loop")))
            qFatal("cannot link");
    }
    // Runs before the members are destroyed, so the locked folder can be read again when the
    // temporary folder removes its contents.
    ~Folders() { unlock(); }

    // opendir of the folder fails with EACCES: by its mode, or for root,
    // whom no mode stops, through the fault shim.
    bool lock()
    {
        const QString locked = top + QStringLiteral("/locked");
        // Empty permissions take every right away, from the owner as well.
        if (geteuid() != 0)
            return QFile::setPermissions(locked, QFileDevice::Permissions());
        // Looks for a symbol of the shim in the running process; without it the fault cannot be
        // made and lock() fails.
        if (!dlsym(RTLD_DEFAULT, "qmr_faultshim_loaded"))
            return false;
        qputenv("QMR_FAULT_OPENDIR", QFile::encodeName(locked));
        m_shimmed = true;
        return true;
    }
    // Harmless without a lock() before it: the owner's rights are set again, and the variable is
    // removed only if this object set it.
    void unlock()
    {
        QFile::setPermissions(top + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
        if (m_shimmed)
            qunsetenv("QMR_FAULT_OPENDIR");
        m_shimmed = false;
    }

    QTemporaryDir temp;
    QString top;

private:
    bool m_shimmed = false;
};

// The document holds Target, the current theme; the folder chooser answers top.
struct Import
{
    // The question installed here is shared by all documents, so the destructor takes it out
    // again. The undo steps are cleared after Target is added, which leaves the import to start
    // with an empty history.
    Import()
        : tools(window)
    {
        DirDialog::installAsDirTreeQuestion();
        target = window.add(window.doc.root(), QStringLiteral("Target"), QString());
        window.current = target;
        window.folder = folders.temp.path();
        window.doc.undoRedo()->clear();
        // The lambda reads chosen when it is called, so a test can change the folder between two
        // imports or clear it to cancel. Each call is noted as caption, start folder, options and
        // 1 for the right parent, joined by bars.
        tools.setFolderQuestion([this](QWidget *parent, const QString &caption, const QString &start,
                                       QFileDialog::Options options) {
            asked.append(QStringList{caption, start, QString::number(options), QString::number(parent == &window)}
                             .join(QLatin1Char('|')));
            return chosen;
        });
        chosen = folders.top;
    }
    ~Import() { QuillData::setDirTreeQuestion(nullptr); }

    Folders folders;
    // The window must stay declared before the tools, which take it in their constructor and are
    // destroyed before it.
    ToolsWindow window;
    TreeTools tools;
    QuillItem *target;
    QString chosen;
    QStringList asked;
    DialogAnswers answers;
};

} // namespace

// Each test makes its own dialog or window; what they share is the record of boxes, which init()
// empties.
class TestTreeTools : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().clearRecords(); }

    void dirDialogLooks();
    void dirDialogOptions_data();
    void dirDialogOptions();
    void insertFilesTree();
    void insertFilesTreeKeepsTheChoices();
    void insertFilesTreeCancelled_data();
    void insertFilesTreeCancelled();
    void insertFilesTreeWithoutCurrentTheme();
    void unreadableFolderIsReported();
    void generateTree_data();
    void generateTree();
    void generateTreeIsOneUndoStep();
};

void TestTreeTools::dirDialogLooks()
{
    DirDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create file tree"));
    QVERIFY(dialog.isModal());
    // Equal minimum and maximum mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.size(), dialog.sizeHint());
    const DialogParts parts(&dialog);
    QVERIFY(parts.complete());
    QVERIFY(parts.value->minimumWidth() >= 100);
    const DirTreeOptions options = dialog.options();
    QVERIFY(options.dottedFoldersAsFiles);
    QVERIFY(!options.addColumn);
    QVERIFY(options.append);
    QCOMPARE(options.columnValue, QString());
}

// A null setByProgram means that the program sets no value. A typed "\b" is no text to type but
// stands for the clearing steps in the test.
void TestTreeTools::dirDialogOptions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("setByProgram");
    QTest::addColumn<bool>("newThemes");
    QTest::addColumn<bool>("dottedUnchecked");
    QTest::addColumn<bool>("addColumn");
    QTest::addColumn<QString>("value");
    QTest::newRow("typed value checks the column") << "disk 7" << QString() << false << false << true << "disk 7";
    QTest::newRow("cleared value unchecks it") << "\b" << "photos" << false << false << false << "";
    QTest::newRow("value set by the program") << QString() << "photos" << false << false << false << "photos";
    QTest::newRow("new themes, dotted as folders") << QString() << QString() << true << true << false << "";
}

void TestTreeTools::dirDialogOptions()
{
    QFETCH(QString, typed);
    QFETCH(QString, setByProgram);
    QFETCH(bool, newThemes);
    QFETCH(bool, dottedUnchecked);
    QFETCH(bool, addColumn);
    QFETCH(QString, value);
    DirDialog dialog;
    dialog.show();
    // The clicks further down need a window that is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    DialogParts parts(&dialog);
    if (!setByProgram.isNull()) {
        dialog.setColumnValue(setByProgram);
        // A value from the program leaves the column off; typing by the user is what switches it
        // on.
        QVERIFY(!parts.addColumn->isChecked());
    }
    // The text goes from "photos" to empty, then to "x" and to empty again. The box is checked by
    // hand in between, so the last deletion has something to uncheck.
    if (typed == QLatin1String("\b")) {
        parts.value->selectAll();
        QTest::keyClick(parts.value, Qt::Key_Backspace);
        parts.addColumn->setChecked(true);
        QTest::keyClicks(parts.value, QStringLiteral("x"));
        QTest::keyClick(parts.value, Qt::Key_Backspace);
    } else if (!typed.isEmpty()) {
        QTest::keyClicks(parts.value, typed);
    }
    if (newThemes)
        clickIndicator(parts.newThemes);
    if (dottedUnchecked)
        clickIndicator(parts.dotted);
    const DirTreeOptions options = dialog.options();
    QCOMPARE(options.addColumn, addColumn);
    QCOMPARE(options.columnValue, value);
    QCOMPARE(options.append, !newThemes);
    QCOMPARE(options.dottedFoldersAsFiles, !dottedUnchecked);
}

void TestTreeTools::insertFilesTree()
{
    Import import;
    import.answers.add([](DirDialog *, DialogParts &parts) {
        // The keys join the preset value, "top" and " 7" giving "top 7", and typing also checks
        // the column box, so the lines below carry the value.
        QTest::keyClicks(parts.value, QStringLiteral(" 7"));
        QTest::mouseClick(parts.ok, Qt::LeftButton);
    });
    import.tools.insertFilesTree();
    QCOMPARE(import.answers.pending(), 0);
    // The chooser starts in the folder above top, and the final 1 says that its parent was the
    // window.
    QCOMPARE(import.asked, QStringList{QStringLiteral("Select folder|%1|%2|1")
                                           .arg(import.folders.temp.path())
                                           .arg(int(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks))});
    // The column value comes preset with the folder's name.
    QCOMPARE(import.answers.seenValues, QStringList{"top"});
    QCOMPARE(import.window.importedFolders, QStringList{import.folders.top});
    // Noted by the window during the import; afterwards both the busy state and the progress have
    // to be gone.
    QVERIFY(import.window.busyWhileImporting);
    QVERIFY(!import.window.busy);
    QVERIFY(!import.window.progressShown);
    QCOMPARE(import.window.statusMessages, QStringList{import.folders.top});
    QCOMPARE(import.window.modifiedMarks, 1);
    QCOMPARE(import.window.rowsExpanded, 1);
    // The link back to the top is no folder of its own: the import ends.
    QCOMPARE(DocTest::shape(import.target), QStringLiteral("zeta,locked,docs"));
    // A file's line holds a tab, the name, a tab and the column value. Without the column it ends
    // after the name, as in unreadableFolderIsReported().
    QVERIFY(textOf(import.target).contains(QStringLiteral("\ta.txt\ttop 7\n")));
    QuillItem *docs = childNamed(import.target, QStringLiteral("docs"));
    QVERIFY(textOf(docs).contains(QStringLiteral("\td.txt\ttop 7\n")));
    QVERIFY(!textOf(docs).contains(QStringLiteral("loop")));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    QCOMPARE(DocTest::checkConsistency(&import.window.doc), QString());
}

void TestTreeTools::insertFilesTreeKeepsTheChoices()
{
    Import import;
    import.answers.add([](DirDialog *, DialogParts &parts) {
        clickIndicator(parts.newThemes);
        QTest::mouseClick(parts.ok, Qt::LeftButton);
    });
    import.answers.add(&clickOk);
    import.tools.insertFilesTree();
    import.chosen = import.folders.top + QStringLiteral("/zeta");
    import.tools.insertFilesTree();
    QCOMPARE(import.answers.pending(), 0);
    // The value follows the folder of each import, while the choice of new themes made in the
    // first dialog is still set in the second.
    QCOMPARE(import.answers.seenValues, (QStringList{"top", "zeta"}));
    QCOMPARE(import.answers.seenAppend, (QList<bool>{true, false}));
    // Both imports use one dialog that stays a child of the window, which is how the choices last.
    QCOMPARE(import.window.findChildren<DirDialog *>().size(), 1);
    // New themes: the second import makes a second zeta table.
    QCOMPARE(DocTest::shape(import.target), QStringLiteral("zeta,locked,docs"));
}

void TestTreeTools::insertFilesTreeCancelled_data()
{
    QTest::addColumn<bool>("folderChosen");
    QTest::newRow("folder chooser cancelled") << false;
    QTest::newRow("options cancelled") << true;
}

// With the folder chooser cancelled the options dialog must not come, so its queued answer is left
// over: pending is 1. With a folder chosen the answer presses Cancel and pending is 0. In both
// cases the tree stays as dumped before.
void TestTreeTools::insertFilesTreeCancelled()
{
    QFETCH(bool, folderChosen);
    Import import;
    if (!folderChosen)
        import.chosen.clear();
    import.answers.add([](DirDialog *, DialogParts &parts) { QTest::mouseClick(parts.cancel, Qt::LeftButton); });
    const QString before = DocTest::dumpTree(&import.window.doc);
    import.tools.insertFilesTree();
    QCOMPARE(import.answers.pending(), folderChosen ? 0 : 1);
    QCOMPARE(DocTest::dumpTree(&import.window.doc), before);
    // A chosen folder marks the document, also when the options are cancelled.
    QCOMPARE(import.window.modifiedMarks, folderChosen ? 1 : 0);
    QVERIFY(!import.window.busy);
    QVERIFY(!import.window.progressShown);
}

// No answer is queued here, so an options dialog would stay open and the test would hang; the
// import has to return without one.
void TestTreeTools::insertFilesTreeWithoutCurrentTheme()
{
    Import import;
    import.window.current = nullptr;
    import.tools.insertFilesTree();
    QVERIFY(import.window.importedFolders.isEmpty());
    QCOMPARE(import.window.rowsExpanded, 0);
    QVERIFY(!import.window.busy);
    QVERIFY(!import.window.progressShown);
}

void TestTreeTools::unreadableFolderIsReported()
{
    Import import;
    // The folder is unlocked by the destructor of Folders, also when a check below fails and
    // returns early.
    QVERIFY2(import.folders.lock(), "the fault shim must be preloaded when the test runs as root");
    import.answers.add(&clickOk);
    import.tools.insertFilesTree();
    // The import goes on past the folder it cannot read.
    QCOMPARE(DocTest::shape(import.target), QStringLiteral("zeta,locked,docs"));
    // This also proves that the theme was made: a missing one would give "<null>".
    QCOMPARE(textOf(childNamed(import.target, QStringLiteral("locked"))), QString());
    QVERIFY(textOf(childNamed(import.target, QStringLiteral("zeta"))).contains(QStringLiteral("\tz.txt\n")));
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    // Must hold before first() is called, which needs a box in the list.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Warning"));
    // The box ends with a line of its own for the folder: the path and, in parentheses, the
    // system's text for EACCES. The words before it are left open.
    QVERIFY2(boxes.first().text.endsWith(QStringLiteral("\n%1/locked (%2)")
                                             .arg(import.folders.top, qt_error_string(EACCES))),
             qPrintable(boxes.first().text));
}

// Shapes are written as title:text pairs. The rest of a tag's line becomes the title and the lines
// up to the next tag the text, so the first row gives "One:text one". Text without tags counts as
// success although no theme is made.
void TestTreeTools::generateTree_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withSubtheme");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("two tagged themes") << "<!--1-->One\ntext one\n<!--1-->Two\ntext two\n" << false << true
                                       << "One:text one,Two:text two" << "" << QStringList();
    QTest::newRow("text without tags stays") << "just a note" << false << true << "" << "just a note"
                                             << QStringList();
    QTest::newRow("theme with subthemes") << "<!--1-->One\n" << true << false << "Old" << "<!--1-->One\n"
                                          << QStringList{"Cannot do it. The theme has subthemes",
                                                         "Error when generating branch"};
}

void TestTreeTools::generateTree()
{
    QFETCH(QString, text);
    QFETCH(bool, withSubtheme);
    QFETCH(bool, generated);
    QFETCH(QString, shape);
    QFETCH(QString, textAfter);
    QFETCH(QStringList, errors);
    ToolsWindow window;
    TreeTools tools(window);
    // The stored text differs from each row's editor text, so a tool that read the wrong one would
    // be noticed.
    QuillItem *theme = window.add(window.doc.root(), QStringLiteral("Source"), QStringLiteral("stored text"));
    if (withSubtheme)
        window.add(theme, QStringLiteral("Old"), QString());
    window.current = theme;
    // What the editor shows is what the tool reads.
    window.editorText = text;
    QCOMPARE(tools.generateTree(), generated);
    QCOMPARE(BranchTest::shapeWithTexts(theme), shape);
    QCOMPARE(textOf(theme), textAfter);
    QStringList shown;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        shown.append(box.text);
    QCOMPARE(shown, errors);
    // These hold for the refused row too: the theme is shown again, the status is emptied and the
    // document is marked once.
    QCOMPARE(window.shownThemes, QList<QuillItem *>{theme});
    QCOMPARE(window.statusMessages, QStringList{QString()});
    QCOMPARE(window.modifiedMarks, 1);
}

void TestTreeTools::generateTreeIsOneUndoStep()
{
    ToolsWindow window;
    TreeTools tools(window);
    QuillItem *theme =
        window.add(window.doc.root(), QStringLiteral("Source"), QStringLiteral("<!--1-->One\na\n<!--1-->Two\nb\n"));
    window.current = theme;
    // Adding the theme must not remain as a step, so that the one undo() below can only take back
    // the generated branch.
    window.doc.undoRedo()->clear();
    // The dump covers the whole document, so the undo has to bring back the tagged source text as
    // well as remove One and Two.
    const QString before = DocTest::dumpTree(&window.doc);
    QVERIFY(tools.generateTree());
    QCOMPARE(DocTest::shape(theme), QStringLiteral("One,Two"));
    window.doc.undo();
    QCOMPARE(DocTest::dumpTree(&window.doc), before);
}

QMR_TEST_MAIN(TestTreeTools)
#include "tst_treetools.moc"
