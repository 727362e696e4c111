/*
 * Runs small shell scripts in place of an external text editor and checks how a CorrectedTextEdit
 * hands its text to them and takes the result back. A script notes what it was given in a
 * temporary folder, does its part on the file and may then wait for a file named "go", so that a
 * test can hold it at a known point. Fixture builds the widget, starts the session through the
 * widget's action and waits for externalEditingFinished; after that the tests compare the text,
 * the message boxes and the files left behind. The quick return time and the record of boxes
 * outlast a single test, so init() sets both afresh.
 */
#include "qmrtest.h"

#include "answeringwindow.h"
#include "correctedtextedit.h"
#include "editortesthelpers.h"
#include "externaltexteditor.h"
#include "settingid.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Milliseconds. It is an upper bound for a slow machine, not a delay: the waits that use it come
// back as soon as their condition holds.
const int endTimeout = 30000;

// The start of every script: it notes its arguments, the modes of the file
// and of its folder, and the text it was given, then does its part.
const char scriptHead[] = "#!/bin/sh\n"
                          "for arg; do case \"$arg\" in */QmrTemporaryText*) file=\"$arg\";; esac; done\n"
                          "printf '%s\\n' \"$@\" > '@DIR@/args'\n"
                          "stat -c '%a' \"$file\" > '@DIR@/modes'\n"
                          "stat -c '%a' \"$(dirname \"$file\")\" >> '@DIR@/modes'\n"
                          "cat \"$file\" > '@DIR@/given'\n";

// Holds a script until the test calls touch("go"). It sleeps between the looks so that the loop
// does not take a whole processor.
const char waitForGo[] = "while [ ! -e '@DIR@/go' ]; do sleep 0.02; done\n";

// Keeps the scripts of one test and the files they write in a folder of its own, so that "args",
// "modes" and "given" of two tests cannot mix. The object has to live as long as its script runs,
// since the folder goes with it.
class Scripts
{
public:
    // Gives the path of the script, or a null string if the file cannot be created.
    QString write(const QString &name, const QString &body, bool executable = true)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // The head and the body are expanded together, so both may name the folder as @DIR@.
        file.write(expand(QString::fromLatin1(scriptHead) + body).toUtf8());
        file.close();
        // The file is closed by now, which matters: Linux refuses to execute a file that is still
        // open for writing.
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // The text comes by value because replace() edits it in place.
    QString expand(QString text) const { return text.replace("@DIR@", m_dir.path()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A file that is not there reads as a null string, so the comparison in the test fails and
    // shows it.
    QString read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Makes an empty file; the scripts look at its existence, not at its contents.
    void touch(const QString &name) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir m_dir;
};

// A text widget with its owner window and settings. Members are destroyed in reverse order, so the
// owner, whose settings the editor gets by pointer, outlives the holder.
struct Fixture
{
    Fixture()
    {
        // 2000 lies far above the short texts of the other tests and below the 3000 characters
        // with which editorGetsTheWaitingText() gets a waiting text.
        owner.settings.setIValue(sidDescriptionLengthNoWait, 2000);
        editor = new CorrectedTextEdit(&holder, "edit", false, &owner);
        editor->setSettings(&owner.settings);
        owner.watch(editor);
        // The spy needs the editor, so it is made last, but still before a session can start and
        // finish.
        done = std::make_unique<QSignalSpy>(editor, &CorrectedTextEdit::externalEditingFinished);
    }

    void setCommand(const QString &command)
    {
        owner.settings.setSValue(sidDescriptionExternalEditorPath, command);
    }

    // Tells whether a session is on after the action has run. False means that no editor was taken
    // up or that the attempt is over already.
    bool start()
    {
        EditorTest::action(editor, "ExternalEditor")->trigger();
        return editor->isExternalEditing();
    }

    // The text, and an editor that is the script of that body.
    bool start(Scripts &scripts, const QString &body, const QString &text)
    {
        setCommand(scripts.write("editor", body));
        editor->setText(text);
        return start();
    }

    // The count is looked at first, because wait() reacts to new signals alone: a session that
    // ended inside start() would otherwise cost the whole timeout and count as a failure.
    bool waitForEnd() { return done->count() > 0 || done->wait(endTimeout); }

    // Null when no window is up; findChild() also looks through children of children.
    QProgressDialog *waitWindow() const { return editor->findChild<QProgressDialog *>(); }

    QmrTest::AnsweringWindow owner;
    QWidget holder;
    CorrectedTextEdit *editor = nullptr;
    std::unique_ptr<QSignalSpy> done;
};

} // namespace

class TestExternalTextEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editing_data();
    void editing();
    void editorThatDoesNotRun_data();
    void editorThatDoesNotRun();
    void editorRunsWhileTheWindowWaits();
    void editorGetsTheWaitingText();
    void textReplacedWhileTheEditorRuns();
    void stopWaiting();
    void nothingWithoutAnEditor();
    void fileName_data();
    void fileName();
};

void TestExternalTextEditor::initTestCase()
{
    EditorTest::registerKeyActions();
}

void TestExternalTextEditor::init()
{
    // shownBoxes() is then about the current test alone.
    QmrTest::env().clearRecords();
    // With 0 a script that ends within milliseconds without a change brings no warning, as the row
    // "ends later, unchanged" shows; rows that want the warning set their own time.
    ExternalTextEditor::setQuickReturnTime(0);
}

// Runs after a failed test too, so the value of one row cannot leak into the next.
void TestExternalTextEditor::cleanup()
{
    ExternalTextEditor::setQuickReturnTime(1500);
}

// "box" holds the start of the expected message, and an empty one means that no box may appear.
// @PROGRAM@ stands for the script's path, which is known only once the test has written the
// script.
void TestExternalTextEditor::editing_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("quickReturnTime");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("box");

    QTest::newRow("appends a line") << "printf 'added\\n' >> \"$file\"\n" << "" << 0 << "first\n" << "first\nadded\n"
                                    << "";
    // After the rename the path leads to a different file, so the result has to be read by its
    // name and not through a handle opened earlier.
    QTest::newRow("saves by renaming a new file over it")
        << "printf 'renamed' > \"$file.new\" && mv \"$file.new\" \"$file\"\n" << "" << 0 << "old" << "renamed" << "";
    // The three octal bytes are the UTF-8 byte order mark; it must not reach the text, which is
    // "x" alone.
    QTest::newRow("adds a byte order mark") << "printf '\\357\\273\\277x' > \"$file\"\n" << "" << 0 << "old" << "x" << "";
    // The time is far longer than the script can take, so its end counts as too quick. The next
    // row runs the same script with 0 and expects silence.
    QTest::newRow("ends at once, unchanged")
        << "exit 0\n" << "" << 600000 << "same" << "same" << "Warning: The external editor \"@PROGRAM@\" ended at once";
    QTest::newRow("ends later, unchanged") << "exit 0\n" << "" << 0 << "same" << "same" << "";
    // The shell sends the signal to itself, so the process dies by a signal and does not merely
    // return an error code.
    QTest::newRow("crashes") << "kill -SEGV $$\n" << "" << 0 << "same" << "same"
                             << "Warning: The external editor \"@PROGRAM@\" ended abnormally";
    QTest::newRow("removes the file") << "rm \"$file\"\n" << "" << 0 << "same" << "same"
                                      << "Warning: The edited text cannot be read back";
    // %f marks the place of the file: the script gets --wait, the file, --line and 1 as four
    // arguments.
    QTest::newRow("arguments around the file") << "printf 'x' >> \"$file\"\n" << " --wait %f --line 1" << 0 << "a"
                                               << "ax" << "";
}

void TestExternalTextEditor::editing()
{
    QFETCH(QString, body);
    QFETCH(QString, arguments);
    QFETCH(int, quickReturnTime);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, box);
    ExternalTextEditor::setQuickReturnTime(quickReturnTime);
    Scripts scripts;
    const QString program = scripts.write("editor", body);
    Fixture f;
    f.setCommand(program + arguments);
    f.editor->setText(text);
    // Made after setText(), so it counts only the changes that the external edit brings.
    QSignalSpy changes(f.editor, &CorrectedTextEdit::textChangedTRUE);

    QVERIFY(f.start());
    QVERIFY(f.waitForEnd());

    QCOMPARE(f.editor->text(), expected);
    QCOMPARE(f.editor->isModified(), expected != text);
    QCOMPARE(changes.count() > 0, expected != text);
    QVERIFY(!f.editor->isExternalEditing());
    // The qualified call asks the base class for its flag, whatever the derived class answers
    // under the same name.
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
    const QStringList boxes = EditorTest::shownBoxes();
    if (box.isEmpty()) {
        QCOMPARE(boxes, QStringList());
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QString(box).replace("@PROGRAM@", program)), qPrintable(boxes.first()));
    }

    // What the script saw: a private file in a private folder, given as its argument.
    const QStringList args = scripts.read("args").split('\n', Qt::SkipEmptyParts);
    // With the arguments of the last row the file is the second of four; without arguments it is
    // the first and only one.
    const QString file = arguments.isEmpty() ? args.value(0) : args.value(1);
    if (arguments.isEmpty())
        QCOMPARE(args.size(), 1);
    else
        QCOMPARE(args, QStringList({"--wait", file, "--line", "1"}));
    QCOMPARE(QFileInfo(file).fileName(), QString("QmrTemporaryText"));
    const QString folder = QFileInfo(file).path();
    QCOMPARE(QFileInfo(folder).path(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // The head notes the file first and its folder second: 600 lets the owner alone read and
    // write, 700 lets the owner alone enter.
    QCOMPARE(scripts.read("modes"), QString("600\n700\n"));
    QCOMPARE(scripts.read("given"), text);
    QVERIFY(!QFileInfo::exists(folder));
    // One undo takes the whole edit back.
    if (expected != text) {
        f.editor->undo();
        QCOMPARE(f.editor->text(), text);
    }
}

// The first three rows fail before anything is started. The last has the permission to execute but
// contents the system cannot run, so it fails at the start itself and gets another message.
void TestExternalTextEditor::editorThatDoesNotRun_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    QTest::newRow("not executable") << "not executable" << "Warning: The external editor \"@PROGRAM@\" is not a program";
    QTest::newRow("missing") << "missing" << "Warning: The external editor \"@PROGRAM@\" is not a program";
    QTest::newRow("a folder") << "folder" << "Warning: The external editor \"@PROGRAM@\" is not a program";
    QTest::newRow("executable but no program") << "no program" << "Warning: The external editor \"@PROGRAM@\" did not start";
}

void TestExternalTextEditor::editorThatDoesNotRun()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    Scripts scripts;
    QString program;
    if (kind == "not executable") {
        program = scripts.write("editor", "printf 'x' >> \"$file\"\n", false);
    } else if (kind == "missing") {
        program = scripts.path("nothing here");
    } else if (kind == "folder") {
        program = scripts.path("folder");
        // A folder normally carries the execute permission as well, so a look at that bit alone
        // would take it for a program.
        QDir().mkpath(program);
    } else {
        program = scripts.path("editor");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    Fixture f;
    f.setCommand(program);
    f.editor->setText("kept");
    // Taken before the start, so that the comparison at the end shows a temporary folder left
    // behind after the failure.
    const QStringList before = QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).entryList();

    // The result is left unread: the start may have failed by the time the call returns. What
    // counts is that the finishing signal comes.
    f.start();
    QVERIFY(f.waitForEnd());

    QCOMPARE(f.editor->text(), QString("kept"));
    QVERIFY(!f.editor->isModified());
    QVERIFY(!f.editor->isExternalEditing());
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
    // Noting its arguments is the first thing a script does, so without that file it did not run.
    QVERIFY(!QFileInfo::exists(scripts.path("args")));
    const QStringList boxes = EditorTest::shownBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QString(box).replace("@PROGRAM@", program)), qPrintable(boxes.first()));
    QCOMPARE(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).entryList(), before);
}

void TestExternalTextEditor::editorRunsWhileTheWindowWaits()
{
    Scripts scripts;
    Fixture f;
    // The call comes back while the editor still runs.
    QVERIFY(f.start(scripts, QString(waitForGo) + "printf 'late' >> \"$file\"\n", "early "));
    // The script writes "modes" after "args", so once "modes" exists the arguments can be read in
    // full.
    QTRY_VERIFY(QFileInfo::exists(scripts.path("modes")));
    const QString file = scripts.read("args").trimmed();
    // The mask keeps the read, write and execute bits of owner, user, group and others. Qt reports
    // the rights of the current user apart from those of the owner, hence both pairs.
    QCOMPARE(QFileInfo(file).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(f.editor->QPlainTextEdit::isReadOnly());
    QProgressDialog *wait = f.waitWindow();
    QVERIFY(wait && wait->isVisible());
    QCOMPARE(wait->windowModality(), Qt::WindowModal);
    QCOMPARE(f.done->count(), 0);

    scripts.touch("go");
    QVERIFY(f.waitForEnd());
    QCOMPARE(f.editor->text(), QString("early late"));
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
    QVERIFY(!QFileInfo::exists(file));
    // Retried through the event loop, as the window may still exist for a moment after the
    // finishing signal.
    QTRY_VERIFY(!f.waitWindow());
}

// A long text is shown only after a wait. An editor started during that wait has to get the whole
// pending text, not what the widget shows so far.
void TestExternalTextEditor::editorGetsTheWaitingText()
{
    Scripts scripts;
    Fixture f;
    f.setCommand(scripts.write("editor", "printf ' edited' >> \"$file\"\n"));
    const QString longText(3000, QLatin1Char('w'));
    f.editor->setWaitingTime(700);
    f.editor->setText(longText);
    QVERIFY(f.editor->isWaitingText());

    QVERIFY(f.start());
    QVERIFY(f.waitForEnd());
    QCOMPARE(scripts.read("given"), longText);
    QCOMPARE(f.editor->text(), longText + " edited");
    // A late end of the wait cannot bring the old text back.
    f.editor->onWaitSetTextTimer();
    QCOMPARE(f.editor->text(), longText + " edited");
}

// When the text is replaced during a session, the result belongs to the old text. The new one must
// stay, and the edited one goes to the clipboard so that it is not lost.
void TestExternalTextEditor::textReplacedWhileTheEditorRuns()
{
    Scripts scripts;
    Fixture f;
    QVERIFY(f.start(scripts, QString(waitForGo) + "printf ' edited' >> \"$file\"\n", "theme one"));
    f.editor->setText("theme two");
    scripts.touch("go");
    QVERIFY(f.waitForEnd());

    QCOMPARE(f.editor->text(), QString("theme two"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("theme one edited"));
    const QStringList boxes = EditorTest::shownBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().contains("put on the clipboard"));
}

void TestExternalTextEditor::stopWaiting()
{
    Scripts scripts;
    Fixture f;
    // The edit is saved before "ready" appears, and the script then hangs, so the test can stop
    // waiting while a finished change lies in the file.
    QVERIFY(f.start(scripts, "printf ' saved' >> \"$file\"\n: > '@DIR@/ready'\n" + QString(waitForGo), "text"));
    QTRY_VERIFY(QFileInfo::exists(scripts.path("ready")));
    const QString folder = QFileInfo(scripts.read("args").trimmed()).path();

    // click() runs the connected slots before it returns, so the next line can expect the signal
    // without waiting.
    f.waitWindow()->findChild<QPushButton *>()->click();
    QCOMPARE(f.done->count(), 1);
    QCOMPARE(f.editor->text(), QString("text saved"));
    QVERIFY(f.editor->isModified());
    QVERIFY(!f.editor->isExternalEditing());
    QVERIFY(!f.editor->QPlainTextEdit::isReadOnly());
    QCOMPARE(EditorTest::shownBoxes(), QStringList());

    // The program runs on; its folder goes when it ends.
    QVERIFY(QFileInfo::exists(folder));
    scripts.touch("go");
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), endTimeout);
    // The session objects are children of the editor; none may stay once the program has ended.
    QTRY_COMPARE(f.editor->findChildren<ExternalTextEditor *>().size(), 0);
}

// No command is set here, so the action must do nothing: no session, no signal and no box.
void TestExternalTextEditor::nothingWithoutAnEditor()
{
    Fixture f;
    f.editor->setText("text");
    QVERIFY(!f.start());
    QCOMPARE(f.done->count(), 0);
    QCOMPARE(EditorTest::shownBoxes(), QStringList());
    QCOMPARE(f.editor->text(), QString("text"));
}

// The suffix follows the contents: "a < b" has a less-than sign but no tag and stays plain, while
// an upper-case HTML tag or a bold tag gives .htm.
void TestExternalTextEditor::fileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain text") << "a < b" << "QmrTemporaryText";
    QTest::newRow("starts with the HTML tag") << "<HTML>\nx" << "QmrTemporaryText.htm";
    QTest::newRow("rich text") << "<b>bold</b>" << "QmrTemporaryText.htm";
}

void TestExternalTextEditor::fileName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(ExternalTextEditor::fileNameFor(text), name);
}

// A class with Q_OBJECT inside a .cpp file needs its moc output included after the class, as on
// the next line.
QMR_TEST_MAIN(TestExternalTextEditor)
#include "tst_externaltexteditor.moc"
