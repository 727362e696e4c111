/*
 * Drives the timing actions of a CommandsWindow built anew for each test and checks where the log
 * lines end up: in the editor's text, in the stored text of a theme, or nowhere. Selection comes
 * before the enable action, because the theme that is current at that moment becomes the log or is
 * refused. The tests then move the selection, the clock and the document, and compare stored
 * texts, the log theme and the boxes recorded by the shared test environment.
 */
#include "qmrtest.h"

#include "commandswindow.h"

using namespace CommandsTest;

class TestTimingCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enabling_data();
    void enabling();
    void linesFollowTheLogTheme();
    void noLogForRichTheme();
    void readOnlyPageLine();
    void logDeleted_data();
    void logDeleted();

private:
    QStringList boxTexts() const;

    // The window holds the document that the three theme pointers lead into, so they are good only
    // until cleanup() resets it; init() sets them anew for the next test.
    std::unique_ptr<CommandsWindow> m_window;
    QuillItem *m_plain = nullptr;
    QuillItem *m_other = nullptr;
    QuillItem *m_rich = nullptr;
};

void TestTimingCommands::init()
{
    QmrTest::env().clearRecords();
    m_window = std::make_unique<CommandsWindow>();
    CommandsWindow &w = *m_window;
    m_plain = w.add(w.doc.root(), "log", "work log");
    m_other = w.add(w.doc.root(), "other", "other text");
    m_rich = w.add(w.doc.root(), "rich", "<p>rich</p>", TextRich);
    w.start();
}

void TestTimingCommands::cleanup()
{
    m_window.reset();
    deleteClosedWindows();
}

// Joins title and text of each recorded box in the order shown, so that one comparison covers both
// and the last entry is the latest box.
QStringList TestTimingCommands::boxTexts() const
{
    QStringList texts;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        texts.append(box.title + ": " + box.text);
    return texts;
}

// The column "current" takes "log" for the plain theme; any other word selects the rich one.
// Without strings the theme still becomes the log, only the box differs.
void TestTimingCommands::enabling_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("emptyStrings");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QString>("box");

    QTest::newRow("plain theme") << "log" << false << true
                                 << "Timing is enabled: Timing is enabled now! Current theme will be used as Timing Log";
    QTest::newRow("plain theme, no strings")
        << "log" << true << true
        << "Warning: Strings for Timing is empty in Settings. Nothing will be written on timing Log theme (current "
           "theme).";
    QTest::newRow("rich theme") << "rich" << false << false
                                << "Warning: Current theme is no plain text theme, so will no Log for Timing.";
}

// Switching the timing on makes a plain current theme the log, and says so.
void TestTimingCommands::enabling()
{
    QFETCH(QString, current);
    QFETCH(bool, emptyStrings);
    QFETCH(bool, logged);
    QFETCH(QString, box);
    CommandsWindow &w = *m_window;
    // The strings have to be empty before the action is checked, since the box shown at that
    // moment depends on them.
    if (emptyStrings) {
        for (int id : {sidtmPauseString, sidtmStartString, sidtmStopString})
            w.settings.setSValue(id, QString());
    }
    QuillItem *theme = current == "log" ? m_plain : m_rich;
    QVERIFY(w.select(theme));
    // Drops what the selection may have recorded, so the box read below comes from the switch
    // itself.
    QmrTest::env().clearRecords();

    w.timing->enableAction()->setChecked(true);

    QCOMPARE(boxTexts().last(), box);
    QCOMPARE(w.timingCommands.logTheme(), logged ? theme : nullptr);
    // The log stays where it was chosen until the timing is switched off.
    QVERIFY(w.select(m_other));
    QCOMPARE(w.timingCommands.logTheme(), logged ? theme : nullptr);
    w.timing->enableAction()->setChecked(false);
    QCOMPARE(w.timingCommands.logTheme(), nullptr);
}

// A line joins the editor's text while the log theme is shown, and goes
// straight into the stored text while another theme is.
void TestTimingCommands::linesFollowTheLogTheme()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_plain));
    w.timing->enableAction()->setChecked(true);
    w.timing->startPauseAction()->trigger();
    // The line is so far in the editor only; the stored text still lacks it.
    QCOMPARE(w.editorText(), QString("work log\nTiming is started at 09:00"));
    QCOMPARE(m_plain->getText(QuillItem::colText), QString("work log"));

    // Showing another theme stores the editor's text with the line.
    QVERIFY(w.select(m_other));
    QCOMPARE(m_plain->getText(QuillItem::colText), QString("work log\nTiming is started at 09:00"));
    // The clock counts in seconds: 25 * 60 moves it from 09:00 to 09:25, and the second trigger
    // pauses and writes that period.
    w.clock.advance(25 * 60);
    w.timing->startPauseAction()->trigger();
    QCOMPARE(m_plain->getText(QuillItem::colText), QString("work log\nTiming is started at 09:00\n09:00 - 09:25"));
    QCOMPARE(w.editorText(), QString("other text"));
    QCOMPARE(m_other->getText(QuillItem::colText), QString("other text"));
}

// With a rich theme current the timing runs without a log: no theme gets a line.
void TestTimingCommands::noLogForRichTheme()
{
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_rich));
    w.timing->enableAction()->setChecked(true);
    w.timing->startPauseAction()->trigger();
    w.clock.advance(60);
    w.timing->stopAction()->trigger();
    // Leaving the rich theme stores its editor text, so a line added there would show in the
    // stored text below.
    QVERIFY(w.select(m_other));
    QCOMPARE(m_rich->getText(QuillItem::colText), QString("<p>rich</p>"));
    QCOMPARE(m_plain->getText(QuillItem::colText), QString("work log"));
    QCOMPARE(m_other->getText(QuillItem::colText), QString("other text"));
}

// A line handed over from a read-only page is dropped while there is no log theme, and joins the
// log's stored text while another theme is shown.
void TestTimingCommands::readOnlyPageLine()
{
    CommandsWindow &w = *m_window;
    w.timingCommands.appendTextToROSource("lost line");
    QCOMPARE(m_plain->getText(QuillItem::colText), QString("work log"));
    QVERIFY(w.select(m_plain));
    w.timing->enableAction()->setChecked(true);
    QVERIFY(w.select(m_other));
    w.timingCommands.appendTextToROSource("from the browser");
    QCOMPARE(m_plain->getText(QuillItem::colText), QString("work log\nfrom the browser"));
}

void TestTimingCommands::logDeleted_data()
{
    QTest::addColumn<bool>("forGood");
    QTest::newRow("into the Trash") << false;
    QTest::newRow("for good") << true;
}

// The log theme deleted for good: the timing goes on without a log, the user
// is told once, and no line is written through the old theme. In the Trash
// the theme is still there and keeps the lines.
void TestTimingCommands::logDeleted()
{
    QFETCH(bool, forGood);
    CommandsWindow &w = *m_window;
    QVERIFY(w.select(m_plain));
    w.timing->enableAction()->setChecked(true);
    w.timing->startPauseAction()->trigger();
    // Puts the start line into the stored text of the log before the theme is deleted.
    QVERIFY(w.select(m_other));
    QmrTest::env().clearRecords();

    int answer = 1;
    QVERIFY(w.doc.deleteItem(m_plain, !forGood, &answer));
    w.clock.advance(10 * 60);
    // The first trigger pauses and has the period 09:00 - 09:10 to write, the second starts again.
    // Two steps after the deletion also show that the warning comes once and not with each step.
    w.timing->startPauseAction()->trigger();
    w.timing->startPauseAction()->trigger();

    QVERIFY(w.timing->isWorking());
    if (forGood) {
        QCOMPARE(w.timingCommands.logTheme(), nullptr);
        QCOMPARE(boxTexts(), QStringList{"Warning: The timing log theme was deleted. Timing goes on without a log."});
        QCOMPARE(m_other->getText(QuillItem::colText), QString("other text"));
    } else {
        QCOMPARE(w.timingCommands.logTheme(), m_plain);
        QVERIFY(boxTexts().isEmpty());
        QCOMPARE(m_plain->getText(QuillItem::colText),
                 QString("work log\nTiming is started at 09:00\n09:00 - 09:10"));
    }
}

QMR_TEST_MAIN(TestTimingCommands)
#include "tst_timingcommands.moc"
