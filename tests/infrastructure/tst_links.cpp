/*
 * Tests the helpers for links in the editors: building and resolving file URLs, deciding which
 * links may be opened, and finding or copying the link at a text cursor. Further tests cover the
 * character format at a word, the cursor under the mouse, tab stops and the spelling of file
 * names. URL handlers catch what would go to the desktop and collect it in m_opened, while
 * questions and warnings end up as recorded boxes in the test environment. The sample files are
 * made once in a temporary folder, and each one gives a different reason to allow or refuse a
 * link.
 */
#include "qmrtest.h"

#include "links.h"
#include "textutils.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

namespace {

// Supplies only the path of the current document, which relative file links are resolved against.
// An empty path stands for a document that was never saved.
class HostWindow : public QWidget, public MainWindowHost
{
public:
    QString dataFilePath() const override { return path; }
    QString path;
};

// Also lists schemes that must be refused. If one of them got through, it would land in m_opened
// and fail the test instead of starting something on the desktop.
const char *const caughtSchemes[] = {"http", "https", "ftp", "mailto", "file", "javascript", "smb", "x-custom"};

// The default for sample files. Without execute bits, a refusal has to come from the content or
// the suffix.
const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
// What vfat, NTFS and SMB mounts give every file.
const QFile::Permissions allExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// The literal is split after \x7f because the E of ELF is a hex digit and would be read as part of
// the escape. QByteArrayLiteral keeps the zero bytes, where a plain C string would end.
const QByteArray elfHeader = QByteArrayLiteral("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0");

// Makes a real picture, so that recognising the file by its content gives an image and not text.
QByteArray pngBytes()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestLinks : public QObject
{
    Q_OBJECT

public slots:
    // Called by name through the meta-object system, so it has to be a slot. It is public because
    // Qt Test takes private slots for test functions.
    void catchUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fileUrlTextOfPath();
    void resolveLinkUrl_data();
    void resolveLinkUrl();

    void openUrlText_data();
    void openUrlText();

    void linkOrImageAt_data();
    void linkOrImageAt();
    void openUrlAtOpensOnlyLinks();
    void copyUrlAt_data();
    void copyUrlAt();
    void wordCharFormat_data();
    void wordCharFormat();

    void cursorAtPoint_data();
    void cursorAtPoint();
    void cursorAtPointOfOtherWidgets();
    void setEditorTabStop();

    void matchFileNameCase_data();
    void matchFileNameCase();

private:
    QString path(const QString &name) const { return QmrTest::env().tempPath(name); }
    void writeFile(const QString &name, QFile::Permissions permissions = readWrite,
                   const QByteArray &content = "text\n");
    void fillLinkEditor(QTextEdit &edit);

    QList<QUrl> m_opened;
    HostWindow m_host;
};

// A failing QVERIFY leaves only this helper. The failure is recorded, but the caller goes on with
// its next line.
void TestLinks::writeFile(const QString &name, QFile::Permissions permissions, const QByteArray &content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The permissions come last, as a file that only allows execution couldn't be opened for
    // writing afterwards.
    QVERIFY(file.setPermissions(permissions));
}

void TestLinks::initTestCase()
{
    for (const char *scheme : caughtSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "catchUrl");
    QVERIFY(QDir().mkpath(path(QStringLiteral("docs/pics"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("case"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("mounted"))));
    writeFile(QStringLiteral("docs/pics/a.png"));
    writeFile(QStringLiteral("notes.txt"));
    writeFile(QStringLiteral("program"), readWrite | QFile::ExeOwner, elfHeader);
    // The owner can't run this one but the group can, so looking at the owner's bit alone would
    // miss it.
    writeFile(QStringLiteral("group-program"), QFile::ReadOwner | QFile::ReadGroup | QFile::ExeGroup, elfHeader);
    // A program whose execute bits were lost; only its first bytes give it away.
    writeFile(QStringLiteral("copied-program"), readWrite, elfHeader);
    // Only the owner may run it, nobody may read it (but root).
    writeFile(QStringLiteral("unreadable-program"), QFile::ExeOwner, elfHeader);
    // Has neither a suffix nor an execute bit, so the first line is the only hint.
    writeFile(QStringLiteral("tool"), readWrite, "#!/bin/sh\nrm -rf \"$HOME\"\n");
    // Here and in the next file the suffix suggests harmless data while the content says
    // otherwise.
    writeFile(QStringLiteral("setup.dat"), readWrite, QByteArrayLiteral("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff"));
    writeFile(QStringLiteral("start.txt"), readWrite, "[Desktop Entry]\nType=Application\nExec=xterm\n");
    // The reverse case: execute bits on a file that is no program. Refusing by the bits alone
    // would block each document on such a mount.
    writeFile(QStringLiteral("mounted/photo.png"), allExecutable, pngBytes());
    writeFile(QStringLiteral("mounted/notes.txt"), allExecutable);
    // These three hold plain text and have no execute bits, which leaves the suffix as the only
    // reason to refuse them.
    writeFile(QStringLiteral("install.sh"));
    writeFile(QStringLiteral("INSTALL.PY"));
    writeFile(QStringLiteral("start.desktop"));
    // The link's own name looks like a text file, so the check has to follow it to the script.
    QVERIFY(QFile::link(path(QStringLiteral("install.sh")), path(QStringLiteral("harmless.txt"))));
    // The document itself isn't created: only its folder matters for resolving links.
    m_host.path = path(QStringLiteral("docs/notes.qmr"));
}

// The handlers point to this object, so they have to be removed before it is destroyed.
void TestLinks::cleanupTestCase()
{
    for (const char *scheme : caughtSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TestLinks::init()
{
    m_opened.clear();
    QmrTest::env().clearRecords();
}

void TestLinks::fileUrlTextOfPath()
{
    QCOMPARE(fileUrlText(QStringLiteral("/a b/c.png")), QStringLiteral("file:///a b/c.png"));
    QCOMPARE(fileUrlText(QStringLiteral("pics/c.png")), QStringLiteral("file:pics/c.png"));
    QCOMPARE(fileUrlText(QString()), QString());
}

// The column withoutWindow holds the result for a null host, when no document folder is known.
void TestLinks::resolveLinkUrl_data()
{
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("withoutWindow");

    // The resolver returns the folder with symbolic links followed. The expected text uses the
    // canonical path too, or the test would fail wherever the temporary folder lies behind a link.
    const QString docs = QFileInfo(path(QStringLiteral("docs"))).canonicalFilePath();
    const QString saved = path(QStringLiteral("docs/notes.qmr"));
    const QString inDocs = fileUrlText(docs + "/pics/a.png");
    QTest::newRow("empty link") << saved << "" << "" << "";
    QTest::newRow("web link unchanged") << saved << "http://example.org/a b?x=1" << "http://example.org/a b?x=1"
                                        << "http://example.org/a b?x=1";
    QTest::newRow("relative path without scheme unchanged") << saved << "pics/a.png" << "pics/a.png" << "pics/a.png";
    // The "C:" is read as a scheme other than file, so the text is left untouched.
    QTest::newRow("drive letter is a scheme") << saved << "C:/pics/a.png" << "C:/pics/a.png" << "C:/pics/a.png";
    QTest::newRow("relative file link") << saved << "file:pics/a.png" << inDocs << "file:pics/a.png";
    // The escaped backslash is decoded and dropped, after which the link counts as relative. This
    // happens without a window as well.
    QTest::newRow("leading backslash dropped") << saved << "file:%5Cpics/a.png" << inDocs << "file:pics/a.png";
    QTest::newRow("absolute file link") << saved << "file:///srv/a.png" << "file:///srv/a.png" << "file:///srv/a.png";
    // With no folder to start from, the link comes back as written.
    QTest::newRow("document never saved") << "" << "file:pics/a.png" << "file:pics/a.png" << "file:pics/a.png";
}

void TestLinks::resolveLinkUrl()
{
    QFETCH(QString, dataFile);
    QFETCH(QString, link);
    QFETCH(QString, expected);
    QFETCH(QString, withoutWindow);
    HostWindow host;
    host.path = dataFile;
    // The leading :: is needed because the test slot has the same name as the function and would
    // hide it.
    QCOMPARE(::resolveLinkUrl(&host, link), expected);
    QCOMPARE(::resolveLinkUrl(nullptr, link), withoutWindow);
}

// Refused and ignored rows queue a yes, so that a question asked by mistake would be agreed to and
// the opened URL would show up.
void TestLinks::openUrlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");    // queued for a question: 1 yes, 0 no
    QTest::addColumn<QString>("opened"); // "" when nothing may be opened
    QTest::addColumn<int>("boxKind");   // 0 no box, -1 a question, 2 a warning

    const QString notes = fileUrlText(path(QStringLiteral("notes.txt")));
    // Web links queue a no for the same reason turned round: if a question came up, nothing would
    // be opened and the row would fail.
    QTest::newRow("http") << "http://example.org/a?b=1" << 0 << "http://example.org/a?b=1" << 0;
    QTest::newRow("https") << "https://example.org/" << 0 << "https://example.org/" << 0;
    QTest::newRow("ftp") << "ftp://example.org/pub" << 0 << "ftp://example.org/pub" << 0;
    QTest::newRow("mailto") << "mailto:someone@example.org" << 0 << "mailto:someone@example.org" << 0;
    // QUrl turns the scheme into lower case, which has to happen before it is compared with the
    // allowed ones.
    QTest::newRow("scheme in upper case") << "HTTPS://example.org/" << 0 << "https://example.org/" << 0;
    QTest::newRow("javascript refused") << "javascript:alert(1)" << 1 << "" << 2;
    QTest::newRow("smb refused") << "smb://host/share" << 1 << "" << 2;
    QTest::newRow("unknown scheme refused") << "x-custom:run" << 1 << "" << 2;
    // The long text also tests the warning, whose message must stay below 400 characters.
    QTest::newRow("embedded picture refused") << "data:image/png;base64," + QString(5000, QLatin1Char('A')) << 1 << ""
                                              << 2;
    // A text without a scheme is dropped silently, with neither a box nor an attempt to open it,
    // even when it names an existing file.
    QTest::newRow("relative link ignored") << "pics/a.png" << 1 << "" << 0;
    QTest::newRow("path without scheme ignored") << path(QStringLiteral("notes.txt")) << 1 << "" << 0;
    // Local documents and folders open only after a yes. The programs and scripts further down get
    // a warning instead, and the queued yes must not help them.
    QTest::newRow("document, user agrees") << notes << 1 << notes << -1;
    QTest::newRow("document, user declines") << notes << 0 << "" << -1;
    QTest::newRow("folder, user agrees") << fileUrlText(path(QStringLiteral("docs"))) << 1
                                         << fileUrlText(path(QStringLiteral("docs"))) << -1;
    QTest::newRow("program") << fileUrlText(path(QStringLiteral("program"))) << 1 << "" << 2;
    QTest::newRow("program for the group") << fileUrlText(path(QStringLiteral("group-program"))) << 1 << "" << 2;
    QTest::newRow("program without execute bits")
        << fileUrlText(path(QStringLiteral("copied-program"))) << 1 << "" << 2;
    QTest::newRow("unreadable program") << fileUrlText(path(QStringLiteral("unreadable-program"))) << 1 << "" << 2;
    QTest::newRow("script by its first line") << fileUrlText(path(QStringLiteral("tool"))) << 1 << "" << 2;
    QTest::newRow("Windows program by its content") << fileUrlText(path(QStringLiteral("setup.dat"))) << 1 << ""
                                                    << 2;
    QTest::newRow("desktop entry by its content") << fileUrlText(path(QStringLiteral("start.txt"))) << 1 << "" << 2;
    const QString photo = fileUrlText(path(QStringLiteral("mounted/photo.png")));
    // The content shows a picture, so the execute bits lead to the usual question and not to a
    // refusal.
    QTest::newRow("picture with execute bits, user agrees") << photo << 1 << photo << -1;
    const QString mountedNotes = fileUrlText(path(QStringLiteral("mounted/notes.txt")));
    QTest::newRow("text with execute bits, user agrees") << mountedNotes << 1 << mountedNotes << -1;
    QTest::newRow("script by suffix") << fileUrlText(path(QStringLiteral("install.sh"))) << 1 << "" << 2;
    QTest::newRow("script suffix in upper case") << fileUrlText(path(QStringLiteral("INSTALL.PY"))) << 1 << "" << 2;
    QTest::newRow("desktop entry") << fileUrlText(path(QStringLiteral("start.desktop"))) << 1 << "" << 2;
    QTest::newRow("link to a script") << fileUrlText(path(QStringLiteral("harmless.txt"))) << 1 << "" << 2;
}

void TestLinks::openUrlText()
{
    QFETCH(QString, text);
    QFETCH(int, answer);
    QFETCH(QString, opened);
    QFETCH(int, boxKind);
    QmrTest::env().presenter.yesNoAnswers.enqueue(answer == 1);
    ::openUrlText(text);

    if (opened.isEmpty())
        QCOMPARE(m_opened, QList<QUrl>());
    else
        QCOMPARE(m_opened, QList<QUrl>({QUrl(opened)}));
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    // At most one box per link: a refusal must not be followed by a question.
    QCOMPARE(boxes.size(), boxKind == 0 ? 0 : 1);
    if (boxKind != 0) {
        QCOMPARE(boxes.first().kind, boxKind);
        QCOMPARE(boxes.first().title, boxKind == -1 ? QStringLiteral("Question") : QStringLiteral("Warning"));
        // A link can be thousands of characters long, so the box has to shorten it.
        QVERIFY(boxes.first().text.size() < 400);
    }
}

// "plain link ", a picture, " rel ", a picture that is no file: the positions
// 0-5 plain, 6-9 a web link, 11 the picture, 13-15 a relative file link, 17 the second picture.
void TestLinks::fillLinkEditor(QTextEdit &edit)
{
    // A picture takes up one character in the document. Its source is a plain path here, which
    // linkOrImageAt() has to turn into a file URL.
    edit.setHtml(QStringLiteral("<p>plain <a href=\"http://example.org/x\">link</a> <img src=\"%1\"> "
                                "<a href=\"file:pics/a.png\">rel</a> <img src=\"no-such.png\"></p>")
                     .arg(path(QStringLiteral("docs/pics/a.png"))));
}

// A cursor stands between two characters, and both neighbours count. Position 10 lies behind the
// last letter of the link and still finds it, as 6 does in front of the first.
void TestLinks::linkOrImageAt_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");

    const QString picture = fileUrlText(path(QStringLiteral("docs/pics/a.png")));
    QTest::newRow("plain text") << 2 << "";
    QTest::newRow("start of the text") << 0 << "";
    QTest::newRow("before a link") << 6 << "http://example.org/x";
    QTest::newRow("inside a link") << 8 << "http://example.org/x";
    QTest::newRow("after a link") << 10 << "http://example.org/x";
    QTest::newRow("before a picture") << 11 << picture;
    QTest::newRow("after a picture") << 12 << picture;
    // The link is returned as written; making it absolute is left to openUrlAt() and copyUrlAt(),
    // which know the window.
    QTest::newRow("relative link as written") << 14 << "file:pics/a.png";
    // Position 18 is behind the second picture. Its source names no existing file, so it comes
    // back without a file scheme.
    QTest::newRow("picture that is no file") << 18 << "no-such.png";
}

void TestLinks::linkOrImageAt()
{
    QFETCH(int, position);
    QFETCH(QString, expected);
    QTextEdit edit;
    fillLinkEditor(edit);
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    QCOMPARE(::linkOrImageAt(cursor), expected);
    // The search may look at the neighbouring characters but must not move the caller's cursor.
    QCOMPARE(cursor.position(), position);
}

void TestLinks::openUrlAtOpensOnlyLinks()
{
    QTextEdit edit;
    fillLinkEditor(edit);
    QTextCursor cursor(edit.document());
    cursor.setPosition(2);
    // On plain text the result is false and nothing else happens, neither a box nor an opened URL.
    QVERIFY(!openUrlAt(&m_host, cursor));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());

    cursor.setPosition(8);
    QVERIFY(openUrlAt(&m_host, cursor));
    QCOMPARE(m_opened, QList<QUrl>({QUrl(QStringLiteral("http://example.org/x"))}));

    m_opened.clear();
    // A file link asks first, so the answer has to be queued before the call.
    QmrTest::env().presenter.yesNoAnswers.enqueue(true);
    cursor.setPosition(14);
    QVERIFY(openUrlAt(&m_host, cursor));
    // The link reads "file:pics/a.png", so the absolute result shows that it was resolved against
    // the folder of m_host.
    QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(
                           QFileInfo(path(QStringLiteral("docs"))).canonicalFilePath() + "/pics/a.png")}));
}

// The text "before" is put on the clipboard in advance, so the first row proves that a failed copy
// leaves the old content alone.
void TestLinks::copyUrlAt_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("clipboard");

    const QString docs = QFileInfo(path(QStringLiteral("docs"))).canonicalFilePath();
    QTest::newRow("plain text") << 2 << false << "before";
    QTest::newRow("web link") << 8 << true << "http://example.org/x";
    // A file is copied as a local path without its scheme. This one was absolute already and keeps
    // its spelling, while the relative link below goes through the canonical document folder.
    QTest::newRow("picture file keeps its slashes") << 11 << true << path(QStringLiteral("docs/pics/a.png"));
    QTest::newRow("relative link made absolute") << 14 << true << docs + "/pics/a.png";
}

void TestLinks::copyUrlAt()
{
    QFETCH(int, position);
    QFETCH(bool, copied);
    QFETCH(QString, clipboard);
    QTextEdit edit;
    fillLinkEditor(edit);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    QCOMPARE(::copyUrlAt(&m_host, cursor), copied);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

// A text cursor reports the format of the character before it. At the start of a word that would
// be the wrong one, so the cursor is moved one step into the word: 0 becomes 1 and 5 becomes 6,
// while 2 and 4 stay.
void TestLinks::wordCharFormat_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("movedTo");

    // "bold plain": 0-3 bold, 5-9 plain.
    QTest::newRow("start of a bold word") << 0 << 0 << true << 1;
    QTest::newRow("inside a bold word") << 2 << 2 << true << 2;
    QTest::newRow("end of a bold word") << 4 << 4 << true << 4;
    QTest::newRow("start of a plain word after bold") << 5 << 5 << false << 6;
    // The position decides, not the anchor: the selection starts in the bold word, but the
    // character before position 7 is plain.
    QTest::newRow("selection ending in plain text") << 2 << 7 << false << 7;
    QTest::newRow("selection starting at the cursor") << 3 << 0 << true << 1;
}

void TestLinks::wordCharFormat()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(bool, bold);
    QFETCH(int, movedTo);
    QTextEdit edit;
    edit.setHtml(QStringLiteral("<p><b>bold</b> plain</p>"));
    QTextCursor cursor(edit.document());
    cursor.setPosition(anchor);
    // Keeping the anchor selects the text between the two positions; where both are equal there is
    // no selection.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    QCOMPARE(::wordCharFormat(cursor).fontWeight() == QFont::Bold, bold);
    QCOMPARE(cursor.position(), movedTo);
}

void TestLinks::cursorAtPoint_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("rich editor") << false;
    QTest::newRow("plain editor") << true;
}

void TestLinks::cursorAtPoint()
{
    QFETCH(bool, plain);
    QTextEdit rich;
    QPlainTextEdit plainEdit;
    // Both editors are filled, but only the one under test is shown. The cast gives the two
    // branches a common type.
    QWidget *editor = plain ? static_cast<QWidget *>(&plainEdit) : &rich;
    const QString text = QStringLiteral("abc\ndefgh");
    rich.setPlainText(text);
    plainEdit.setPlainText(text);
    editor->resize(300, 200);
    editor->show();
    // The positions measured below need a finished layout, which exists for certain only once the
    // window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // The two editor classes have no common base with cursorRect(), so the choice between them is
    // made here.
    const auto rectAt = [&](int position) {
        QTextCursor cursor(plain ? plainEdit.document() : rich.document());
        cursor.setPosition(position);
        return plain ? plainEdit.cursorRect(cursor) : rich.cursorRect(cursor);
    };

    const QRect endOfLine = rectAt(3);
    // A point 40 pixels beyond the end of "abc" must give the end of that line and not slip into
    // the next one.
    QTextCursor far = ::cursorAtPoint(editor, QPoint(endOfLine.right() + 40, endOfLine.center().y()));
    QCOMPARE(far.position(), 3);
    QCOMPARE(far.blockNumber(), 0);

    const int left = rectAt(1).center().x();
    const int right = rectAt(2).center().x();
    // Two points inside the "b", at a quarter and at three quarters between the centres. With left
    // 20 and right 28 these are 22 and 26. Both must give position 2, behind the letter pointed
    // at, while the nearest gap would be 1 for the first point.
    for (const int x : {left + (right - left) / 4, left + 3 * (right - left) / 4}) {
        const QTextCursor on = ::cursorAtPoint(editor, QPoint(x, endOfLine.center().y()));
        QCOMPARE(on.position(), 2);
    }
}

// A widget that is no editor, or none at all, gives a null cursor, which callers can test with
// isNull().
void TestLinks::cursorAtPointOfOtherWidgets()
{
    QLabel label(QStringLiteral("abc"));
    QVERIFY(::cursorAtPoint(&label, QPoint(1, 1)).isNull());
    QVERIFY(::cursorAtPoint(nullptr, QPoint(1, 1)).isNull());
}

void TestLinks::setEditorTabStop()
{
    QTextEdit rich;
    QPlainTextEdit plain;
    // Only the size matters; Qt substitutes another family if this one isn't installed. The larger
    // font shows that each editor is measured with its own.
    plain.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 20));
    ::setEditorTabStop(&rich, 35);
    ::setEditorTabStop(&plain, 35);
    QCOMPARE(rich.tabStopDistance(), qreal(lineHeightTenths(35, rich.font())));
    // The indent of the document is set along with the tab stop, so that indented blocks and tabs
    // line up.
    QCOMPARE(rich.document()->indentWidth(), qreal(lineHeightTenths(35, rich.font())));
    QCOMPARE(plain.tabStopDistance(), qreal(lineHeightTenths(35, plain.font())));
    QCOMPARE(plain.document()->indentWidth(), qreal(lineHeightTenths(35, plain.font())));
    QVERIFY(plain.tabStopDistance() > rich.tabStopDistance());

    // Other widgets and null have to be ignored; it is enough that these two calls return.
    QLabel label;
    ::setEditorTabStop(&label, 35);
    ::setEditorTabStop(nullptr, 35);
}

// A name is corrected only when exactly one other spelling exists. The rows whose files differ
// only in case need a case-sensitive file system.
void TestLinks::matchFileNameCase_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("existing file unchanged") << QStringList{"Notes.txt"} << "Notes.txt" << "Notes.txt";
    QTest::newRow("existing file beside another spelling") << QStringList{"readme", "README"} << "README"
                                                           << "README";
    QTest::newRow("one other spelling") << QStringList{"Notes.txt"} << "NOTES.TXT" << "Notes.txt";
    // Either file could be meant, so the name is returned as it was given instead of picking one.
    QTest::newRow("two other spellings") << QStringList{"a.txt", "A.txt"} << "A.TXT" << "A.TXT";
    QTest::newRow("no match") << QStringList{"other.txt"} << "missing.txt" << "missing.txt";
    // The slash at the end tells the test to create a folder; it isn't part of the name.
    QTest::newRow("folder spelled otherwise") << QStringList{"Pics/"} << "pics" << "Pics";
}

void TestLinks::matchFileNameCase()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString folder = path(QStringLiteral("case"));
    // Removes what the previous row left behind, as a leftover spelling would change the number of
    // matches.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(folder).mkdir(file.chopped(1)));
            continue;
        }
        QFile made(folder + QLatin1Char('/') + file);
        // Opening for writing is enough to create the empty file, and the destructor closes it.
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    QCOMPARE(::matchFileNameCase(folder + QLatin1Char('/') + name), folder + QLatin1Char('/') + expected);
    QCOMPARE(::matchFileNameCase(QString()), QString());
}

QMR_TEST_MAIN(TestLinks)
#include "tst_links.moc"
