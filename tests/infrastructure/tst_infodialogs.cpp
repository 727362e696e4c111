/*
 * Checks the small windows that inform the user: the symbol table, the text viewer, the about box
 * and the autosave notice. Most tests build a window on the stack, reach its inner widgets by
 * object name or type and compare what they show. The symbol table and the text viewer are both an
 * EditorDialog, so one test drives the two through that type. The scale rate and the recorded
 * message boxes belong to a shared test environment, which is why they are reset around the tests.
 */
#include "qmrtest.h"

#include "aboutdialog.h"
#include "autosavedialog.h"
#include "plaintexteditbase.h"
#include "symbolsdialog.h"
#include "textdialog.h"
#include "version.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCodec>

namespace {

// An owner window that watches the editor of its dialog, as the main window does.
class WatchingOwner : public QWidget
{
public:
    QList<int> keysSeen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // QTest::keyClick sends a press and a release. Only the press is noted, so one click gives
        // one entry.
        if (event->type() == QEvent::KeyPress)
            keysSeen << static_cast<QKeyEvent *>(event)->key();
        return QWidget::eventFilter(watched, event);
    }
};

// Finds the editor by type and object name at any depth, and gives null if there is none.
PlainTextEditBase *editorOf(const QWidget *dialog)
{
    return dialog->findChild<PlainTextEditBase *>(QStringLiteral("editBox"));
}

QLabel *labelNamed(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name));
}

// Both ends are included. The first 256 Unicode characters equal Latin-1, so a byte value can be
// used as a character directly.
QString latin1Range(int from, int to)
{
    QString text;
    for (int value = from; value <= to; ++value)
        text += QChar(value);
    return text;
}

} // namespace

class TestInfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QmrTest::env().services.rate = 1.0;
        // The link tests count message boxes, so boxes of an earlier test must not remain.
        QmrTest::env().clearRecords();
    }
    // Runs even after a failed check has left a test early, so a changed rate does not reach the
    // next test.
    void cleanup() { QmrTest::env().services.rate = 1.0; }

    void symbolTableShape_data();
    void symbolTableShape();
    void symbolTableOfASingleByteCodePage();
    void symbolsDialogShowsTheTable();
    void escapeClosesAndOtherKeysReachTheOwner_data();
    void escapeClosesAndOtherKeysReachTheOwner();

    void textDialogShowsItsText();
    void textDialogMinimumSizeFollowsTheScale_data();
    void textDialogMinimumSizeFollowsTheScale();
    void textDialogTakesMoreFilters();

    void aboutShowsVersionAndSymbols();
    void aboutMailLinkGoesToTheDesktop();
    void aboutOpensOnlyAllowedLinks_data();
    void aboutOpensOnlyAllowedLinks();

    void autosaveNotice();
};

void TestInfoDialogs::symbolTableShape_data()
{
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QChar>("lastCharacter");

    QTest::newRow("Latin-1") << QStringLiteral("ISO-8859-1") << QChar(0xff);
    QTest::newRow("Cyrillic Windows") << QStringLiteral("windows-1251") << QChar(0x044f);
    QTest::newRow("KOI8-R") << QStringLiteral("KOI8-R") << QChar(0x042a);
    // Multi-byte sets have no character for a lone high byte: Latin-1 stands in.
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << QChar(0xff);
    QTest::newRow("Shift_JIS") << QStringLiteral("Shift_JIS") << QChar(0xff);
    QTest::newRow("the system's (the locale's)") << QStringLiteral("System") << QChar(0xff);
    QTest::newRow("unknown name (the locale's)") << QStringLiteral("NoSuchCodec") << QChar(0xff);
}

void TestInfoDialogs::symbolTableShape()
{
    QFETCH(QString, codecName);
    QFETCH(QChar, lastCharacter);

    const QString text = SymbolsDialog::tableText(codecName);
    const QStringList lines = text.split(QLatin1Char('\n'));

    // The table covers bytes 32 to 255: 224 characters in 14 lines of 16. Line feeds stand only
    // between lines, hence 13.
    QCOMPARE(text.count(QLatin1Char('\n')), 13);
    QCOMPARE(lines.size(), 14);
    for (const QString &line : lines)
        QCOMPARE(line.size(), 16);
    QVERIFY(lines.first().startsWith(QLatin1String(" !\"#")));
    QCOMPARE(lines.at(5), QStringLiteral("pqrstuvwxyz{|}~") + QChar(0x7f));
    QCOMPARE(text.at(text.size() - 1), lastCharacter);
}

void TestInfoDialogs::symbolTableOfASingleByteCodePage()
{
    const QString text = SymbolsDialog::tableText(QStringLiteral("windows-1251"));
    QByteArray high;
    // Built from an int, because a loop variable of a byte type could not reach 256 and the loop
    // would not end.
    for (int value = 128; value < 256; ++value)
        high.append(static_cast<char>(value));
    const QString decoded = QTextCodec::codecForName("windows-1251")->toUnicode(high);

    // The 128 upper bytes form the last 8 lines. Each is written with the line feed before it, so
    // the comparison also fixes where the upper half begins.
    QString expected;
    for (int start = 0; start < decoded.size(); start += 16)
        expected += QLatin1Char('\n') + decoded.mid(start, 16);
    QVERIFY(text.endsWith(expected));

    const QString latin = SymbolsDialog::tableText(QStringLiteral("UTF-8"));
    QVERIFY(latin.endsWith(latin1Range(0xf0, 0xff)));
}

void TestInfoDialogs::symbolsDialogShowsTheTable()
{
    // Declared before the dialog and so destroyed after it: the owner outlives the window it was
    // given to.
    WatchingOwner owner;
    SymbolsDialog dialog(QStringLiteral("windows-1251"), false, &owner);
    PlainTextEditBase *editor = editorOf(&dialog);
    QVERIFY(editor);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Symbols"));
    QVERIFY(!dialog.isModal());
    // The document's plain text turns the no-break space of byte 0xA0 into a blank.
    QCOMPARE(editor->toPlainText(),
             SymbolsDialog::tableText(QStringLiteral("windows-1251")).replace(QChar(0xa0), QLatin1Char(' ')));
    QVERIFY(editor->isReadOnly());
    QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(dialog.font().family(), QStringLiteral("Courier"));
    QCOMPARE(dialog.font().pointSize(), QApplication::font().pointSize() + 4);
    // Measured with the dialog's own font, so the expected sizes hold even where Courier is
    // replaced by another font.
    const QFontMetrics metrics(dialog.font());
    // One line more than the 14 of the table and, below, one column more than its 16, each with 10
    // pixels added.
    QCOMPARE(editor->minimumHeight(), 15 * metrics.height() + 10);
    QCOMPARE(editor->minimumWidth(), 17 * metrics.horizontalAdvance(QLatin1Char('W')) + 10);

    dialog.setLineWrap(true);
    QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    dialog.setReadOnly(false);
    QVERIFY(!editor->isReadOnly());
}

void TestInfoDialogs::escapeClosesAndOtherKeysReachTheOwner_data()
{
    QTest::addColumn<bool>("symbols");
    QTest::newRow("symbol table") << true;
    QTest::newRow("text viewer") << false;
}

void TestInfoDialogs::escapeClosesAndOtherKeysReachTheOwner()
{
    QFETCH(bool, symbols);

    WatchingOwner owner;
    // The base type lets the same steps run on both dialogs.
    std::unique_ptr<EditorDialog> dialog;
    if (symbols)
        dialog = std::make_unique<SymbolsDialog>(QStringLiteral("KOI8-R"), false, &owner);
    else
        dialog = std::make_unique<TextDialog>(QStringLiteral("Briefly"), QStringLiteral("Some help"), false, &owner);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    PlainTextEditBase *editor = editorOf(dialog.get());
    const QString before = editor->toPlainText();

    QTest::keyClick(editor, Qt::Key_End);
    // The editor is read-only, so the letter must change nothing, yet the owner has to hear of it.
    QTest::keyClick(editor, Qt::Key_A);
    QVERIFY(dialog->isVisible());
    QCOMPARE(editor->toPlainText(), before);

    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // Escape is in the list as well: closing the dialog does not hide the key from the owner.
    QCOMPARE(owner.keysSeen, QList<int>({Qt::Key_End, Qt::Key_A, Qt::Key_Escape}));
}

void TestInfoDialogs::textDialogShowsItsText()
{
    const QString help = QStringLiteral("\tWrite to me.\n\t- a full minimal set of operations with a tree;");
    // Without an owner, and modal this time. The tabs and line feeds of the text must come through
    // unchanged.
    TextDialog dialog(QStringLiteral("Briefly"), help, true);
    PlainTextEditBase *editor = editorOf(&dialog);
    QVERIFY(editor);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Briefly"));
    QVERIFY(dialog.isModal());
    QCOMPARE(editor->toPlainText(), help);
    QVERIFY(editor->isReadOnly());
    QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void TestInfoDialogs::textDialogMinimumSizeFollowsTheScale_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("scale 1") << 1.0 << QSize(150, 100);
    QTest::newRow("scale 1.5") << 1.5 << QSize(225, 150);
    // 150 * 1.25 = 187.5 becomes 188. The rate itself is not rounded first, otherwise the width
    // would be 150 or 225.
    QTest::newRow("scale 1.25, rounded") << 1.25 << QSize(188, 125);
}

void TestInfoDialogs::textDialogMinimumSizeFollowsTheScale()
{
    QFETCH(double, rate);
    QFETCH(QSize, minimum);
    // Set before the dialog is built, so that its construction already sees this rate.
    QmrTest::env().services.rate = rate;

    TextDialog dialog(QStringLiteral("Briefly"), QStringLiteral("text"), true);
    QCOMPARE(editorOf(&dialog)->minimumSize(), minimum);
}

void TestInfoDialogs::textDialogTakesMoreFilters()
{
    TextDialog dialog(QStringLiteral("Briefly"), QStringLiteral("text"), false);
    WatchingOwner extra;
    dialog.installEditorEventFilter(&extra);
    // A null filter is accepted and does not disturb the one installed before it.
    dialog.installEditorEventFilter(nullptr);
    dialog.show();

    QTest::keyClick(editorOf(&dialog), Qt::Key_B);
    QCOMPARE(extra.keysSeen, QList<int>({Qt::Key_B}));
}

void TestInfoDialogs::aboutShowsVersionAndSymbols()
{
    AboutDialog dialog(QStringLiteral("12345"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QVERIFY(dialog.isModal());
    // The release of this build and the Qt it is built with.
    QCOMPARE(labelNamed(&dialog, "version")->text(),
             QStringLiteral(RELEASE_VERSION " Beta " RELEASE_VER_BETA " (build 1702) [Qt " QT_VERSION_STR "]"));
    QCOMPARE(labelNamed(&dialog, "userSymbols")->text(), QStringLiteral("User symbols: 12345"));
    for (const char *name : {"Line0", "Line1"}) {
        auto *line = dialog.findChild<QFrame *>(QLatin1String(name));
        QVERIFY2(line, name);
        QCOMPARE(line->frameShape(), QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
    }
    // Tall enough for every row at its width: the wrapped note is not cut.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A label that wraps needs more height the narrower it is, so the need is computed for the
    // width the window really got after being shown.
    QVERIFY2(dialog.height() >= dialog.layout()->totalHeightForWidth(dialog.width()),
             qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));
}

void TestInfoDialogs::aboutMailLinkGoesToTheDesktop()
{
    QmrTest::UrlCatcher catcher({"mailto"});
    AboutDialog dialog(QStringLiteral("0"));
    QLabel *mail = nullptr;
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Recognised by the start of its markup, so the address itself does not matter here.
        if (label->text().startsWith(QLatin1String("<a href=\"mailto:")))
            mail = label;
    }
    QVERIFY(mail);

    // Stands in for a click. The link carried by the signal is what gets opened, not the one in
    // the label.
    emit mail->linkActivated(QStringLiteral("mailto:someone@example.org"));

    QCOMPARE(catcher.opened, QList<QUrl>({QUrl(QStringLiteral("mailto:someone@example.org"))}));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestInfoDialogs::aboutOpensOnlyAllowedLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("mail") << "mailto:someone@example.org" << true;
    QTest::newRow("other scheme") << "x-custom:run" << false;
    QTest::newRow("script") << "file:///tmp/run.sh" << false;
}

void TestInfoDialogs::aboutOpensOnlyAllowedLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    // Also covers the schemes that must be refused, so that a link opened by mistake would be
    // counted here.
    QmrTest::UrlCatcher catcher({"mailto", "file", "x-custom"});
    AboutDialog dialog(QStringLiteral("0"));

    dialog.openMail(link);

    QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
    // A refused link is not dropped silently: it brings up exactly one box, while an accepted one
    // brings up none.
    QCOMPARE(QmrTest::env().presenter.boxes.size(), opened ? 0 : 1);
}

void TestInfoDialogs::autosaveNotice()
{
    QWidget window;
    AutosaveDialog notice(&window);
    QCOMPARE(notice.text(), QStringLiteral("Autosaving"));
    QCOMPARE(notice.size(), QSize(90, 40));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(notice.minimumSize(), notice.maximumSize());
    // A child widget does not normally paint its own background. Without this flag the red in the
    // palette would not be seen.
    QVERIFY(notice.autoFillBackground());
    // The notice has to stay red when its window is inactive or disabled too, and Qt keeps a
    // separate colour for each state.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(notice.palette().color(group, notice.backgroundRole()), QColor(200, 0, 0));
    // Checks the painted result and not just the palette, at half the width of 90 and near the top
    // edge. Grabbing works without showing the window.
    QCOMPARE(notice.grab().toImage().pixelColor(45, 2), QColor(200, 0, 0));
}

QMR_TEST_MAIN(TestInfoDialogs)
#include "tst_infodialogs.moc"
