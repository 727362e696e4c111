/*
 * Checks the dialog base class, the scaled layouts, the toolbar, the state label and the dialog
 * for typing a file name, using real widgets. The dialog tests follow one object through showing,
 * hiding and deletion, where deletion either happens at once or is left pending. The layout tests
 * change the scale rate in the shared services, and init() and cleanup() set it back to 1.0 around
 * every test. Code that blocks in a modal loop is driven by a timer started beforehand.
 */
#include "qmrtest.h"

#include "dialog.h"
#include "filedialogs.h"
#include "pixmapedlabel.h"
#include "qmrtoolbar.h"
#include "qmyboxlayout.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace {

// A dialog whose close can be refused, as a dialog with unsaved input does.
class StubbornDialog : public Dialog
{
public:
    // Starts without a parent and not modal; the test sets modality itself, before showing.
    explicit StubbornDialog(bool refuseClose)
        : Dialog(nullptr, "stubborn", false)
        , m_refuseClose(refuseClose)
    {
    }

protected:
    // An ignored close event makes close() fail and leaves the dialog visible. Otherwise the base
    // class must get the event, or its own close handling would be skipped.
    void closeEvent(QCloseEvent *event) override
    {
        if (m_refuseClose)
            event->ignore();
        else
            Dialog::closeEvent(event);
    }

private:
    bool m_refuseClose;
};

// Without a minimum the width is fixed and the widget cannot give way. With one, the width is just
// a starting size and the maximum stays open, so a toolbar can set it. The widget comes without a
// parent, so the caller has to give it an owner.
QWidget *fixedWidget(int width, int minimum = -1)
{
    auto *widget = new QWidget;
    if (minimum < 0) {
        widget->setFixedWidth(width);
    } else {
        widget->setMinimumWidth(minimum);
        widget->resize(width, 10);
    }
    return widget;
}

// Runs the function once the next modal dialog is up.
void whenModalShows(std::function<void(QWidget *)> act)
{
    // The zero timer waits for the modal dialog's own event loop, so the caller schedules first
    // and then opens the dialog.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { QmrTest::env().services.rate = 1.0; }
    // Runs after a failed test too, so a changed rate does not leak out of the layout tests.
    void cleanup() { QmrTest::env().services.rate = 1.0; }

    void objectNameAndModality();
    void everyEventCountsAsHandled();
    void returnsToWhereItWasHidden_data();
    void returnsToWhereItWasHidden();
    void deleteIfPossible_data();
    void deleteIfPossible();
    void deleteIfPossibleInsideExec();

    void layoutMetricsFollowTheScale_data();
    void layoutMetricsFollowTheScale();
    void layoutKeepsItsMetricsWhenTheScaleChanges();

    void rewidth_data();
    void rewidth();
    void rewidthWithoutStretchWidgetDoesNothing();
    void rewidthAfterWidgetsWereDeleted();
    void saveStateOfAToolBarNeverShown();
    void saveStateOfAShownToolBar();

    void indicatorFollowsItsState();

    void fileNameByText_data();
    void fileNameByText();
};

void TestDialog::objectNameAndModality()
{
    Dialog named(nullptr, "finder", true);
    QCOMPARE(named.objectName(), QStringLiteral("finder"));
    QVERIFY(named.isModal());

    // A null name is accepted and leaves the object name empty.
    Dialog unnamed(nullptr, nullptr, false);
    QCOMPARE(unnamed.objectName(), QString());
    QVERIFY(!unnamed.isModal());
}

void TestDialog::everyEventCountsAsHandled()
{
    // A type no Qt class handles: a plain dialog reports it as unhandled.
    const auto unknownType = QEvent::Type(999);
    Dialog dialog(nullptr, nullptr, false);
    QEvent unknown(unknownType);
    // sendEvent() passes on what event() returned, so true means that the dialog claims even an
    // event it does not know.
    QVERIFY(QCoreApplication::sendEvent(&dialog, &unknown));

    QDialog plain;
    QEvent same(unknownType);
    // The counterpart shows that the result above comes from Dialog and not from Qt.
    QVERIFY(!QCoreApplication::sendEvent(&plain, &same));
}

void TestDialog::returnsToWhereItWasHidden_data()
{
    QTest::addColumn<QPoint>("hiddenAt");
    QTest::addColumn<QPoint>("shownAt");

    // The move to (30,20) made while hidden is overruled: the dialog reappears at (140,90).
    QTest::newRow("returns") << QPoint(140, 90) << QPoint(140, 90);
    // (0,0) stands for "never hidden": a dialog hidden at the very corner stays where it is put.
    QTest::newRow("hidden at the corner") << QPoint(0, 0) << QPoint(30, 20);
}

void TestDialog::returnsToWhereItWasHidden()
{
    QFETCH(QPoint, hiddenAt);
    QFETCH(QPoint, shownAt);

    Dialog dialog(nullptr, nullptr, false);
    dialog.resize(120, 80);
    dialog.show();
    // Positions are reliable once the window system has really put the window up.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.move(hiddenAt);
    // A move may take effect late, so the comparison is repeated until it holds. Hiding earlier
    // could record the old position.
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), hiddenAt);
    dialog.hide();

    // Stands for a caller placing the hidden dialog elsewhere; show() then decides which position
    // wins.
    dialog.move(30, 20);
    dialog.show();
    // Gives late move events time to arrive before the position is read.
    QTest::qWait(20);
    QCOMPARE(dialog.frameGeometry().topLeft(), shownAt);
}

void TestDialog::deleteIfPossible_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("refuseClose");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("hidden") << false << false << false << true;
    QTest::newRow("hidden modal") << false << true << false << true;
    QTest::newRow("visible, closes") << true << false << false << true;
    QTest::newRow("visible, refuses to close") << true << false << true << false;
    // This dialog would accept a close, so it is modality that prevents the deletion. The hidden
    // modal row shows that modality alone does not.
    QTest::newRow("visible modal") << true << true << false << false;
}

void TestDialog::deleteIfPossible()
{
    QFETCH(bool, shown);
    QFETCH(bool, modal);
    QFETCH(bool, refuseClose);
    QFETCH(bool, deleted);

    // QPointer turns null when the object is destroyed, which makes an immediate deletion visible.
    QPointer<StubbornDialog> dialog = new StubbornDialog(refuseClose);
    // Set before show(), because changing modality on a visible window has no effect until it is
    // shown again.
    dialog->setModal(modal);
    if (shown)
        dialog->show();

    // True means the object is already gone, so a caller must not touch it afterwards.
    QCOMPARE(dialog->deleteIfPossible(), deleted);
    QCOMPARE(dialog.isNull(), deleted);
    if (!deleted) {
        // A refused deletion is remembered as pending and the dialog stays on screen, so the test
        // has to delete it itself.
        QVERIFY(dialog->isDeletePending());
        QVERIFY(dialog->isVisible());
        delete dialog.data();
    }
}

void TestDialog::deleteIfPossibleInsideExec()
{
    QPointer<Dialog> dialog = new Dialog(nullptr, nullptr, false);
    // Starts as true so that the check after exec() fails if the timer never ran.
    bool deletedWhileRunning = true;
    QTimer::singleShot(0, [&] {
        deletedWhileRunning = dialog->deleteIfPossible();
        // Ends exec(), which would otherwise never return.
        dialog->reject();
    });
    dialog->exec();

    QVERIFY(!deletedWhileRunning);
    QVERIFY(dialog);
    // Pending is a mark and nothing more: leaving exec() deletes nothing, and a second call is
    // needed once the dialog is hidden.
    QVERIFY(dialog->isDeletePending());
    QVERIFY(dialog->deleteIfPossible());
    QVERIFY(dialog.isNull());
}

void TestDialog::layoutMetricsFollowTheScale_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("spacing");

    // The values are 5 and 3 times the rate, rounded down: at 1.25 that is 6.25 and 3.75, giving 6
    // and 3; at 1.5 it is 7.5 and 4.5, giving 7 and 4.
    QTest::newRow("scale 1") << 1.0 << 5 << 3;
    QTest::newRow("scale 1.25") << 1.25 << 6 << 3;
    QTest::newRow("scale 1.5") << 1.5 << 7 << 4;
    QTest::newRow("scale 2") << 2.0 << 10 << 6;
}

void TestDialog::layoutMetricsFollowTheScale()
{
    QFETCH(double, rate);
    QFETCH(int, margin);
    QFETCH(int, spacing);
    QmrTest::env().services.rate = rate;

    QCOMPARE(layoutMargin(false), margin);
    // The flag drops the margin at every scale; the spacing has no such switch.
    QCOMPARE(layoutMargin(true), 0);
    QCOMPARE(layoutSpacing(), spacing);

    // Created after the rate was set, because a layout takes its metrics when it is constructed.
    QMyHBoxLayout row;
    QCOMPARE(row.contentsMargins(), QMargins(margin, margin, margin, margin));
    QCOMPARE(row.spacing(), spacing);
    QMyVBoxLayout column(true);
    QCOMPARE(column.contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(column.spacing(), spacing);
}

void TestDialog::layoutKeepsItsMetricsWhenTheScaleChanges()
{
    QmrTest::env().services.rate = 1.5;
    QMyVBoxLayout column;
    QmrTest::env().services.rate = 2.0;

    // These are the values for 1.5. Following the new rate would have given 10 and 6.
    QCOMPARE(column.contentsMargins(), QMargins(7, 7, 7, 7));
    QCOMPARE(column.spacing(), 4);
}

void TestDialog::rewidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withInserted");
    QTest::addColumn<int>("maximum");

    // The others are 30 and 40 wide (and 25 when inserted); the stretch widget's minimum is 20.
    QTest::newRow("room to spare") << 300 << false << 230;
    // The stretch widget gets what the others leave: 300 - 30 - 40 = 230, and 205 once the
    // inserted 25 is taken off too.
    QTest::newRow("inserted widget counts") << 300 << true << 205;
    QTest::newRow("exactly the minimum") << 90 << false << 20;
    // 50 - 70 is negative, so the result is held at the widget's minimum of 20.
    QTest::newRow("narrower than the others") << 50 << false << 20;
    QTest::newRow("nothing at all") << 0 << true << 20;
}

void TestDialog::rewidth()
{
    QFETCH(int, width);
    QFETCH(bool, withInserted);
    QFETCH(int, maximum);

    QMRToolBar toolBar(QStringLiteral("Rich"));
    // The action is kept because insertWidget() names its place by the action it goes before.
    QAction *first = toolBar.addWidget(fixedWidget(30));
    toolBar.addWidget(fixedWidget(40));
    QWidget *stretch = fixedWidget(100, 20);
    // The second argument marks the one widget that takes the spare width.
    toolBar.addWidget(stretch, true);
    if (withInserted)
        toolBar.insertWidget(first, fixedWidget(25));

    toolBar.rewidth(width);

    // The width is passed on as a maximum; the toolbar is never shown here, so actual sizes mean
    // nothing.
    QCOMPARE(stretch->maximumWidth(), maximum);
}

void TestDialog::rewidthWithoutStretchWidgetDoesNothing()
{
    QMRToolBar toolBar(QStringLiteral("Plain"));
    QWidget *wide = fixedWidget(100, 20);
    toolBar.addWidget(wide);
    toolBar.addWidget(fixedWidget(30));

    toolBar.rewidth(50);

    // Still Qt's default maximum: with no widget marked, even a width too small for the contents
    // changes nothing.
    QCOMPARE(wide->maximumWidth(), QWIDGETSIZE_MAX);
}

void TestDialog::rewidthAfterWidgetsWereDeleted()
{
    QMRToolBar toolBar(QStringLiteral("Find"));
    QWidget *other = fixedWidget(30);
    toolBar.addWidget(other);
    toolBar.addWidget(fixedWidget(40));
    QWidget *stretch = fixedWidget(100, 20);
    toolBar.addWidget(stretch, true);

    delete other;
    toolBar.rewidth(300);
    // 300 - 40 = 260, so the deleted widget's 30 no longer counts.
    QCOMPARE(stretch->maximumWidth(), 260);

    delete stretch;
    // Nothing is left to compare; the call has to cope with the stretch widget being gone.
    toolBar.rewidth(300);
}

void TestDialog::saveStateOfAToolBarNeverShown()
{
    QMRToolBar toolBar(QStringLiteral("Timing"));
    toolBar.setObjectName(QStringLiteral("Timing"));
    ToolBarState restored;
    restored.area = Qt::BottomToolBarArea;
    restored.line = 1;
    restored.position = 3;
    toolBar.restoreState(restored);

    ToolBarState state;
    // The restored area, line and position are handed back unchanged, so a toolbar that never
    // appeared keeps its place in the next session's settings.
    toolBar.saveState(state);

    QCOMPARE(state.objectName, QStringLiteral("Timing"));
    QCOMPARE(state.area, int(Qt::BottomToolBarArea));
    QCOMPARE(state.line, 1);
    QCOMPARE(state.position, 3);
    QCOMPARE(state.visible, 0);
    // Orientation -1 and a null geometry mean that there was no shown toolbar to read them from.
    QCOMPARE(state.orientation, -1);
    QVERIFY(state.geometry.isNull());
}

void TestDialog::saveStateOfAShownToolBar()
{
    QMainWindow window;
    auto *toolBar = new QMRToolBar(QStringLiteral("File"));
    toolBar->setObjectName(QStringLiteral("File"));
    toolBar->addAction(new QAction(QStringLiteral("Open"), toolBar));
    ToolBarState restored;
    restored.area = Qt::LeftToolBarArea;
    restored.line = 2;
    restored.position = 5;
    toolBar->restoreState(restored);
    // Placed at the top although the restored state says left, so the checks can tell the real
    // placement from the remembered one.
    window.addToolBar(Qt::TopToolBarArea, toolBar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ToolBarState state;
    toolBar->saveState(state);
    QCOMPARE(state.objectName, QStringLiteral("File"));
    QCOMPARE(state.orientation, int(Qt::Horizontal));
    QCOMPARE(state.geometry, toolBar->geometry());
    QVERIFY(!state.geometry.isEmpty());
    // The caller's placement stays: the window knows where a shown toolbar is.
    QCOMPARE(state.area, 15);
    QCOMPARE(state.line, -1);
    QCOMPARE(state.position, -1);
    QCOMPARE(state.visible, 1);

    toolBar->hide();
    ToolBarState hidden;
    toolBar->saveState(hidden);
    // Hiding does not turn it back into a toolbar never shown: orientation is still reported and
    // the placement left alone.
    QCOMPARE(hidden.visible, 0);
    QCOMPARE(hidden.orientation, int(Qt::Horizontal));
    QCOMPARE(hidden.area, 15);
}

void TestDialog::indicatorFollowsItsState()
{
    PixmapedLabel label;
    label.setState(true);
    QVERIFY(label.state());
    const QImage correct = label.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(correct.size(), QSize(16, 16));

    label.setState(false);
    QVERIFY(!label.state());
    const QImage wrong = label.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(wrong.size(), QSize(16, 16));
    // The two states must look different; how either looks is not checked.
    QVERIFY(wrong != correct);
}

void TestDialog::fileNameByText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("selectedFilter");

    // The first filter is reported as chosen although the typed name does not match it.
    QTest::newRow("accepted with filters") << QStringLiteral("Text (*.txt);;All (*)") << true
                                           << QStringLiteral("/data/notes.qmr") << QStringLiteral("Text (*.txt)");
    QTest::newRow("accepted without filter") << QString() << true << QStringLiteral("/data/notes.qmr")
                                             << QString();
    // After a rejection the caller's filter variable keeps its old value, whereas accepting
    // without filters empties it.
    QTest::newRow("rejected") << QStringLiteral("Text (*.txt)") << false << QString()
                              << QStringLiteral("untouched");
}

void TestDialog::fileNameByText()
{
    QFETCH(QString, filter);
    QFETCH(bool, accept);
    QFETCH(QString, result);
    QFETCH(QString, selectedFilter);

    QString typedFolder;
    whenModalShows([&](QWidget *modal) {
        auto *edit = modal->findChild<QLineEdit *>();
        QVERIFY(edit);
        // Read before the field is cleared, as it shows the start folder that the dialog filled
        // in.
        typedFolder = edit->text();
        if (accept) {
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("/data/notes.qmr"));
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QTest::keyClick(edit, Qt::Key_Escape);
        }
    });
    QString chosenFilter = QStringLiteral("untouched");
    const QString name = askFileNameByText(nullptr, QStringLiteral("Open"), QStringLiteral("/data"), filter,
                                           &chosenFilter);

    QCOMPARE(typedFolder, QStringLiteral("/data"));
    QCOMPARE(name, result);
    // A rejected dialog gives a null string. QCOMPARE treats null and empty strings as equal, so
    // this needs its own check.
    QCOMPARE(name.isNull(), !accept);
    QCOMPARE(chosenFilter, selectedFilter);
}

QMR_TEST_MAIN(TestDialog)
#include "tst_dialog.moc"
