/*
 * Drives real RichTextEditBase widgets and checks text, wrapping, read-only state, word colouring,
 * cursor clamping and mouse handling. Each test builds its own widget, so only the URL catcher
 * carries state from one run to the next. The mouse tests show the widget and wait until it is
 * exposed before they turn document positions into click points.
 */
#include "qmrtest.h"

#include "richtexteditbase.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The result is in viewport coordinates, so events using it must go to edit.viewport(). It depends
// on layout and scrolling; compute it after the widget is shown.
QPoint pointAt(RichTextEditBase &edit, int position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    return edit.cursorRect(cursor).center();
}

} // namespace

class TestRichTextEditBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textSlots();
    void lineWrap();
    void readOnlyRequest();
    void applyBackColor();
    void setCursorPosition_data();
    void setCursorPosition();
    void middleButton();
    void doubleClickOnLink_data();
    void doubleClickOnLink();

private:
    // Qt Test runs all functions and rows on one object, so URLs recorded by one row are still
    // here in the next.
    QmrTest::UrlCatcher m_catcher{{"https"}};
};

void TestRichTextEditBase::initTestCase()
{
    // QSignalSpy can record the argument of midButtonReleased only when its type is known to the
    // meta-type system.
    qRegisterMetaType<Qt::KeyboardModifiers>();
}

void TestRichTextEditBase::textSlots()
{
    RichTextEditBase edit(nullptr, "editBox");
    QCOMPARE(edit.objectName(), QStringLiteral("editBox"));
    edit.setText(QStringLiteral("<b>bold</b> text"), false);
    QCOMPARE(edit.toPlainText(), QStringLiteral("bold text"));
    QVERIFY(edit.text().contains(QLatin1String("font-weight:600")));
    edit.setHtml(QStringLiteral("<i>x</i>"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("x"));
    edit.setPlainText(QStringLiteral("<i>x</i>"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("<i>x</i>"));
    edit.clear();
    QVERIFY(edit.document()->isEmpty());
}

void TestRichTextEditBase::lineWrap()
{
    RichTextEditBase edit;
    QSignalSpy wrapSpy(&edit, &RichTextEditBase::wordWrapToggled);
    edit.setLineWrap(false);
    QVERIFY(!edit.isLineWrapped());
    edit.toggleLineWrap();
    QVERIFY(edit.isLineWrapped());
    // Both calls change the state, so each emits once, carrying the new state.
    QCOMPARE(wrapSpy.count(), 2);
    QCOMPARE(wrapSpy.at(0), QVariantList({false}));
    QCOMPARE(wrapSpy.at(1), QVariantList({true}));
}

void TestRichTextEditBase::readOnlyRequest()
{
    RichTextEditBase edit;
    QVERIFY(!edit.isReadOnlyRequested());
    edit.setReadOnly(true);
    QVERIFY(edit.isReadOnlyRequested());
    QVERIFY(edit.isReadOnly());
}

void TestRichTextEditBase::applyBackColor()
{
    RichTextEditBase edit;
    edit.setText(QStringLiteral("alpha beta"), true);
    // Position 2 lies inside "alpha" and nothing is selected, so the word is the target.
    // charFormat() describes the character before the cursor: 3 probes "alpha", 8 probes "beta".
    edit.setCursorPosition(2);
    edit.applyBackColor(Qt::yellow);
    QTextCursor cursor(edit.document());
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().background().color(), QColor(Qt::yellow));
    // Only the word at the cursor.
    cursor.setPosition(8);
    QCOMPARE(cursor.charFormat().background().style(), Qt::NoBrush);

    edit.selectAll();
    // White removes the background instead of painting it: the brush returns to NoBrush and the
    // HTML carries no colour.
    edit.applyBackColor(Qt::white);
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().background().style(), Qt::NoBrush);
    QVERIFY(!edit.text().contains(QLatin1String("background-color")));
}

void TestRichTextEditBase::setCursorPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");

    QTest::newRow("inside") << 3 << 3;
    // Out-of-range positions are clamped: -4 becomes 0, and 99 becomes 5, the end of "hello".
    QTest::newRow("before the start") << -4 << 0;
    QTest::newRow("past the end") << 99 << 5;
}

void TestRichTextEditBase::setCursorPosition()
{
    QFETCH(int, position);
    RichTextEditBase edit;
    edit.setPlainText(QStringLiteral("hello"));
    edit.setCursorPosition(position);
    QTEST(edit.textCursor().position(), "expected");
}

void TestRichTextEditBase::middleButton()
{
    RichTextEditBase edit;
    edit.setPlainText(QStringLiteral("first line\nsecond line"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy releasedSpy(&edit, &RichTextEditBase::midButtonReleased);
    // The first block has 10 characters plus its separator, so the second starts at 11 and the
    // click aims at 14.
    const int second = edit.document()->findBlockByNumber(1).position();

    QTest::mousePress(edit.viewport(), Qt::MiddleButton, Qt::NoModifier, pointAt(edit, second + 3));
    QCOMPARE(edit.textCursor().blockNumber(), 1);
    QTest::mouseRelease(edit.viewport(), Qt::MiddleButton, Qt::NoModifier, pointAt(edit, second + 3));
    QCOMPARE(releasedSpy.count(), 1);
    QCOMPARE(releasedSpy.first().first().value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers());
    // Nothing is pasted by the middle button.
    QCOMPARE(edit.toPlainText(), QStringLiteral("first line\nsecond line"));

    // While the widget is read only, a release emits nothing, so the count stays at 1.
    edit.setReadOnly(true);
    QTest::mouseRelease(edit.viewport(), Qt::MiddleButton, Qt::ShiftModifier, pointAt(edit, 2));
    QCOMPARE(releasedSpy.count(), 1);
}

void TestRichTextEditBase::doubleClickOnLink_data()
{
    QTest::addColumn<bool>("noLink");
    QTest::newRow("opens the link") << false;
    QTest::newRow("link opening switched off") << true;
}

void TestRichTextEditBase::doubleClickOnLink()
{
    QFETCH(bool, noLink);
    // Without this, the link opened by the first row would be counted in the second.
    m_catcher.opened.clear();
    RichTextEditBase edit;
    edit.setNoLinkOnDoubleClick(noLink);
    edit.setReadOnly(true);
    edit.setText(QStringLiteral("<a href=\"https://example.org/x\">website</a>"), true);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy doubleSpy(&edit, &RichTextEditBase::doubleClicked);

    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(edit, 3));
    // The signal comes in both rows; noLink suppresses only the opening of the link.
    QCOMPARE(doubleSpy.count(), 1);
    QCOMPARE(m_catcher.opened.size(), noLink ? 0 : 1);
}

QMR_TEST_MAIN(TestRichTextEditBase)
#include "tst_richtexteditbase.moc"
