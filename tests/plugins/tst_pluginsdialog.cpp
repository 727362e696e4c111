/*
 * Checks the dialog in which the user picks a plug-in and the kind of run: its icon grid, menu,
 * mode buttons, help and saved state. Most checks need no event loop of the dialog: it is built or
 * shown, driven by calls or simulated input, and then asked for its result. Two things outlive a
 * dialog, the stored size and mode and the plug-in records with their keys, so tests reset or
 * restore them. Layout checks let pending events run after a resize before they measure.
 */
#include "qmrtest.h"

#include "plugintesthelpers.h"

#include "keyaction.h"
#include "multipleselection.h"
#include "pluginsdialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using PluginTest::indexOf;

namespace {

// The titles of a menu's entries, a submenu as its title with its entries in parentheses.
QString menuShape(const QMenu *menu)
{
    // Calls itself for submenus, so "Sorting(Simple Sorting,Sort Children of Theme)" stands for a
    // submenu with two entries.
    QStringList parts;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            parts.append(action->text() + QLatin1Char('(') + menuShape(action->menu()) + QLatin1Char(')'));
        else
            parts.append(action->text());
    }
    return parts.join(QLatin1Char(','));
}

// Resizes the shown dialog so that its grid has room for that many cells, and no scroll bar.
void fitColumns(PluginsDialog &dialog, int columns)
{
    QScrollArea *area = dialog.scrollArea();
    // The width the dialog needs around the scroll area stays the same when it is resized, so it
    // can be measured once and added to the wanted width.
    const int outside = dialog.width() - area->width();
    // Half a cell to spare keeps rounding from costing a column and is too little for another one:
    // with 4 columns there is room for 4.5 cells. The height of 1200 leaves the rows no need for a
    // scroll bar.
    dialog.resize(outside + 2 * area->frameWidth() + columns * dialog.cellWidth() + dialog.cellWidth() / 2, 1200);
    // The grid is arranged in answer to the resize, so events have to run before positions are
    // read.
    QApplication::processEvents();
}

QStringList boxTitles()
{
    QStringList titles;
    for (const QmrTest::ShownBox &box : QmrTest::env().presenter.boxes)
        titles.append(box.title);
    return titles;
}

// Counts key presses and returns false, so the keys still reach the widgets it is installed on.
class KeyCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
    int keys = 0;
};

} // namespace

class TestPluginsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { createPlugins(); }
    void init()
    {
        QmrTest::env().clearRecords();
        // The state is shared by all dialogs of the program; without the reset a dialog would open
        // with the size and mode that an earlier test left.
        pluginsDialogState() = PluginsDialogState();
    }

    void iconsAndCaptions();
    void menuByCategory();
    void removedShortcut();
    void captionsFollowChangedKeys();
    void gridColumns_data();
    void gridColumns();
    void gridNarrowerThanACell();
    void modes();
    void restoresSavedState_data();
    void restoresSavedState();
    void choosing();
    void iconPressInEveryDialog();
    void badChoices();
    void noModeChecked();
    void pageKeysScroll();
    void helpWindow();
    void installedFilterSeesTheButtons();
};

void TestPluginsDialog::iconsAndCaptions()
{
    PluginsDialog dialog(nullptr, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Plugins"));
    QCOMPARE(dialog.chosenIndex(), -1);
    QCOMPARE(dialog.actionDiapazon(), int(Selection));
    QVERIFY(!dialog.inNewTheme());
    QVERIFY(dialog.rangeWidget()->isHidden());
    // In the order of the plug-in table, since the loop compares entry i with plug-in i.
    const QStringList keys{"1",      "2", "3",      "4",          "C", "I", "L",
                           "Ctrl+L", "S", "Ctrl+S", "Ctrl+Alt+S", "D", "H", "Ctrl+H"};
    for (int i = 0; i < pluginTableSize(); ++i) {
        QLabel *icon = dialog.iconLabel(i);
        QVERIFY(icon);
        QCOMPARE(icon->objectName(), QStringLiteral("PluginsInterface"));
        QCOMPARE(icon->parentWidget(), dialog.gridWidget());
        QCOMPARE(icon->size(), QSize(dialog.cellWidth(), 52));
        // The plug-in's record is pointed at the label of the dialog built last, here the one
        // dialog there is.
        QCOMPARE(pluginAt(i)->actionsData()->iconLabel.data(), icon);
        QCOMPARE(dialog.captionLabel(i)->text(), keys.at(i));
        // Compares just the beginning, as the tool tip may go on after the plug-in's own text.
        QVERIFY(icon->toolTip().startsWith(pluginAt(i)->actionsData()->toolTip));
    }
}

void TestPluginsDialog::menuByCategory()
{
    PluginsDialog dialog(nullptr, nullptr);
    QCOMPARE(dialog.mainMenu()->title(), QStringLiteral("&Menu"));
    // Submenus stand in order of category, and plug-ins of one category share a submenu even if
    // their icons are not neighbours.
    QCOMPARE(menuShape(dialog.mainMenu()),
             QStringLiteral("Format(Simple Format,HTML Format,Tab at Begining of Line,Format Old Text),"
                            "Mistakes(Correct Language,Invert Case),"
                            "HTML(Extract URLs,Extract Complete URLs,Delete Tags,HTML to List Converter,"
                            "List to HTML Converter),"
                            "Sorting(Simple Sorting,Sort Children of Theme),"
                            "Sorting Rev(Reverse Sorting of Children of a Theme)"));
    // Each entry carries the plug-in's shortcut.
    QCOMPARE(dialog.menuAction(indexOf("plURLsTag"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
}

void TestPluginsDialog::removedShortcut()
{
    const QString name = QStringLiteral("plChangeCase");
    KeyAction *command = findKeyAction(name, kacPlugins);
    // A copy, not a reference: the command's own list is emptied next, and the keys are needed to
    // restore it.
    const QList<QKeySequence> keys = command->currentKeys;
    // Has to come before the dialog is built, which decides then whether the plug-in gets a menu
    // entry.
    setKeyActionKeys(name, {}, kacPlugins);
    {
        PluginsDialog dialog(nullptr, nullptr);
        const int index = indexOf("plChangeCase");
        // Without a key the plug-in keeps its icon and can be clicked; it loses the caption and
        // the menu entry.
        QVERIFY(dialog.iconLabel(index));
        QVERIFY(dialog.captionLabel(index)->text().isEmpty());
        QVERIFY(!dialog.menuAction(index));
        QVERIFY(!menuShape(dialog.mainMenu()).contains(QLatin1String("Invert Case")));
        QVERIFY(menuShape(dialog.mainMenu()).contains(QLatin1String("Mistakes(Correct Language)")));
    }
    setKeyActionKeys(name, keys, kacPlugins);
}

void TestPluginsDialog::captionsFollowChangedKeys()
{
    PluginsDialog dialog(nullptr, nullptr);
    const QString name = QStringLiteral("plRus_Lat");
    KeyAction *command = findKeyAction(name, kacPlugins);
    const QList<QKeySequence> keys = command->currentKeys;
    // The keys change after the dialog was built and before it is shown, so the new caption proves
    // that showing it reads the keys again.
    setKeyActionKeys(name, {QKeySequence(QStringLiteral("Alt+R"))}, kacPlugins);
    dialog.show();
    QCOMPARE(dialog.captionLabel(indexOf("plRus_Lat"))->text(), QStringLiteral("Alt+R"));
    dialog.hide();
    setKeyActionKeys(name, keys, kacPlugins);
}

void TestPluginsDialog::gridColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    // The number of rows is 14 divided by the columns, rounded up: 4 columns give three full rows
    // and one with two icons, 5 columns give 3 rows.
    QTest::newRow("four cells: four rows, the last with two icons") << 4 << 4;
    QTest::newRow("five cells") << 5 << 3;
    QTest::newRow("fourteen cells: one row") << 14 << 1;
}

void TestPluginsDialog::gridColumns()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    PluginsDialog dialog(nullptr, nullptr);
    dialog.show();
    fitColumns(dialog, columns);
    QVERIFY(!dialog.scrollArea()->verticalScrollBar()->isVisible());
    const int cell = dialog.cellWidth();
    const int height = dialog.rowHeight();
    QCOMPARE(dialog.gridWidget()->size(), QSize(columns * cell, rows * height));
    for (int i = 0; i < pluginTableSize(); ++i) {
        // Icons run from left to right, then down. With 5 columns icon 7 stands in column 2 of row
        // 1, counted from 0.
        const QPoint expected((i % columns) * cell, (i / columns) * height);
        QCOMPARE(dialog.iconLabel(i)->pos(), expected);
        // The caption lies right below its icon, which is 52 high.
        QCOMPARE(dialog.captionLabel(i)->pos(), expected + QPoint(0, 52));
    }
    // Every resize is stored.
    QCOMPARE(pluginsDialogState().size, dialog.size());
}

void TestPluginsDialog::gridNarrowerThanACell()
{
    // Has to be set before the dialog is built. At this rate a cell is wider than the scroll area
    // of the dialog at its minimum width, so not even one column fits.
    QmrTest::env().services.rate = 6.0;
    {
        PluginsDialog dialog(nullptr, nullptr);
        dialog.show();
        dialog.resize(dialog.minimumWidth(), 600);
        QApplication::processEvents();
        QVERIFY(dialog.scrollArea()->width() < dialog.cellWidth());
        // Nothing is laid out: every icon stays where it was made.
        for (int i = 0; i < pluginTableSize(); ++i)
            QCOMPARE(dialog.iconLabel(i)->pos(), QPoint(0, 0));
    }
    // The rate belongs to the shared environment, so later tests need the usual value back.
    QmrTest::env().services.rate = 1.0;
}

void TestPluginsDialog::modes()
{
    PluginsDialog dialog(nullptr, nullptr);
    dialog.show();
    dialog.resize(400, 300);
    QApplication::processEvents();
    // Read back after the events instead of taken as 400 by 300, because the dialog may not accept
    // the size exactly.
    const QSize narrow = dialog.size();
    // What the range widget needs beside the rest: its own width, the layout's spacing and one
    // more pixel.
    const int extra = dialog.layout()->spacing() + dialog.rangeWidget()->width() + 1;

    dialog.multipleButton()->setChecked(true);
    QApplication::processEvents();
    QVERIFY(dialog.rangeWidget()->isVisible());
    // The dialog grows by that much, so the icon grid keeps its width when the range widget
    // appears.
    QCOMPARE(dialog.size(), QSize(narrow.width() + extra, narrow.height()));
    QCOMPARE(dialog.actionDiapazon(), int(Multiple));
    QCOMPARE(pluginsDialogState().diapazon, QStringLiteral("Multiple"));

    dialog.singleButton()->setChecked(true);
    QApplication::processEvents();
    QVERIFY(dialog.rangeWidget()->isHidden());
    // Leaving the mode gives back exactly the added width; otherwise the dialog would grow with
    // each change of mode.
    QCOMPARE(dialog.size(), narrow);
    QCOMPARE(dialog.actionDiapazon(), int(Single));
    QCOMPARE(pluginsDialogState().diapazon, QStringLiteral("Single"));
    // The stored size follows the shrinking too, so the next dialog opens without the extra width.
    QCOMPARE(pluginsDialogState().size, narrow);

    dialog.selectionButton()->setChecked(true);
    QCOMPARE(pluginsDialogState().diapazon, QStringLiteral("Selection"));
    dialog.newThemeBox()->setChecked(true);
    QVERIFY(dialog.inNewTheme());
}

void TestPluginsDialog::restoresSavedState_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("rangeShown");

    QTest::newRow("single") << "Single" << int(Single) << false;
    QTest::newRow("multiple") << "Multiple" << int(Multiple) << true;
    QTest::newRow("selection") << "Selection" << int(Selection) << false;
    // The stored word is matched with its case, so "multiple" is unknown and falls back to
    // Selection, as an empty string does.
    QTest::newRow("compared exactly") << "multiple" << int(Selection) << false;
    QTest::newRow("nothing stored") << "" << int(Selection) << false;
}

void TestPluginsDialog::restoresSavedState()
{
    QFETCH(QString, stored);
    QFETCH(int, mode);
    QFETCH(bool, rangeShown);
    // The state is read when the dialog is built, so it has to be filled in first.
    pluginsDialogState().size = QSize(720, 410);
    pluginsDialogState().diapazon = stored;
    PluginsDialog dialog(nullptr, nullptr);
    QCOMPARE(dialog.actionDiapazon(), mode);
    // Asks isHidden() because the dialog is not shown: isVisible() would be false for its children
    // in any case.
    QCOMPARE(!dialog.rangeWidget()->isHidden(), rangeShown);
    // Restoring Multiple shows the range widget but must not widen the dialog again, as the stored
    // size already includes it.
    QCOMPARE(dialog.size(), QSize(720, 410));
    QCOMPARE(pluginsDialogState().size, QSize(720, 410));
}

void TestPluginsDialog::choosing()
{
    const int index = indexOf("plSimpleSort");
    {
        PluginsDialog dialog(nullptr, nullptr);
        // The three blocks choose by index, by menu entry and by a click on an icon. Each has to
        // accept the dialog and name the plug-in, and each takes a new dialog, so that no earlier
        // choice is left.
        dialog.selectAction(index);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenIndex(), index);
    }
    {
        PluginsDialog dialog(nullptr, nullptr);
        dialog.menuAction(indexOf("plSortChild"))->trigger();
        QCOMPARE(dialog.chosenIndex(), indexOf("plSortChild"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        PluginsDialog dialog(nullptr, nullptr);
        dialog.show();
        QTest::mouseClick(dialog.iconLabel(index), Qt::LeftButton);
        QCOMPARE(dialog.chosenIndex(), index);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestPluginsDialog::iconPressInEveryDialog()
{
    // Both dialogs exist at once, and building the second redirects the records of the plug-ins to
    // its own icons.
    PluginsDialog first(nullptr, nullptr);
    PluginsDialog later(nullptr, nullptr);
    first.show();
    // The plug-in's record names the later dialog's icon; the first dialog still knows its own.
    QCOMPARE(pluginAt(2)->actionsData()->iconLabel.data(), later.iconLabel(2));
    QTest::mouseClick(first.iconLabel(2), Qt::LeftButton);
    QCOMPARE(first.chosenIndex(), 2);
    // The click must not reach the other dialog by way of the shared record.
    QCOMPARE(later.chosenIndex(), -1);
}

void TestPluginsDialog::badChoices()
{
    PluginsDialog dialog(nullptr, nullptr);
    // The table has 14 entries, 0 to 13, so this is the first index past its end. The dialog
    // reports it and is not accepted.
    dialog.selectAction(14);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.chosenIndex(), -1);
    // An action that belongs to none of the menu entries, so no plug-in can be found for it.
    QAction stranger(nullptr);
    dialog.selectAction(&stranger);
    QCOMPARE(dialog.chosenIndex(), -1);
    QCOMPARE(boxTitles(), (QStringList{"Assert", "Assert"}));
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QLatin1String("16006")));
    QVERIFY(QmrTest::env().presenter.boxes.at(1).text.contains(QLatin1String("16005")));
}

void TestPluginsDialog::noModeChecked()
{
    PluginsDialog dialog(nullptr, nullptr);
    // An exclusive group does not let its checked button be unchecked, so this has to be lifted
    // before a state without any mode can be made.
    dialog.selectionButton()->group()->setExclusive(false);
    dialog.selectionButton()->setChecked(false);
    QCOMPARE(dialog.actionDiapazon(), -1);
    // value(0) gives an empty box if none was shown, so the check fails cleanly where at(0) would
    // stop the program.
    QVERIFY(QmrTest::env().presenter.boxes.value(0).text.contains(QLatin1String("16007")));
}

void TestPluginsDialog::pageKeysScroll()
{
    PluginsDialog dialog(nullptr, nullptr);
    dialog.show();
    // At its smallest the dialog cannot show the whole grid. The check on the bar's maximum makes
    // sure that there is something to scroll.
    dialog.resize(dialog.minimumWidth(), dialog.minimumHeight());
    QApplication::processEvents();
    QScrollBar *bar = dialog.scrollArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const int page = dialog.scrollArea()->height();
    QTest::keyClick(dialog.scrollArea(), Qt::Key_PageDown);
    // One key press moves by the height of the scroll area, or to the end if less than that is
    // left.
    QCOMPARE(bar->value(), qMin(bar->maximum(), page));
    // Sent to the check box, not to the scroll area: the page keys have to work wherever the focus
    // is in the dialog.
    QTest::keyClick(dialog.newThemeBox(), Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);
    QVERIFY(dialog.isVisible());
}

void TestPluginsDialog::helpWindow()
{
    PluginsDialog dialog(nullptr, nullptr);
    // Connected before the key press, or the signal would be missed.
    QSignalSpy help(&dialog, &PluginsDialog::needHelpWindow);
    dialog.show();
    QTest::keyClick(dialog.selectionButton(), Qt::Key_F1);
    // Asking for help closes the dialog as rejected with no plug-in chosen, so the caller runs
    // nothing, and the text goes out with the signal.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.chosenIndex(), -1);
    QCOMPARE(help.count(), 1);
    const QString text = help.at(0).at(0).toString();
    QVERIFY(text.startsWith(QLatin1String("<!--1-->Simple Format < 1 >\n\tFor plain\n")));

    // The help window reads it as data-file text: one first-level theme per plug-in.
    DataFileTest::Document doc;
    QVERIFY(BranchTest::loadUnder(*doc, doc->root(), text));
    QCOMPARE(doc->root()->childCount(), 14);
    // A theme's name joins the plug-in's title and its key; its text is the plug-in's help, as the
    // next check shows.
    QCOMPARE(DocTest::name(doc->root()->child(7)), QStringLiteral("Extract Complete URLs < Ctrl+L >"));
    QCOMPARE(doc->root()->child(5)->getText(QuillItem::colText), pluginAt(5)->actionsData()->help);
}

void TestPluginsDialog::installedFilterSeesTheButtons()
{
    PluginsDialog dialog(nullptr, nullptr);
    KeyCounter filter;
    // One call has to reach the controls in the dialog, those inside the range widget included.
    dialog.installEventFilters(&filter);
    dialog.show();
    QTest::keyClick(dialog.newThemeBox(), Qt::Key_X);
    QTest::keyClick(dialog.multipleButton(), Qt::Key_X);
    QTest::keyClick(dialog.rangeWidget()->findChild<QCheckBox *>(QStringLiteral("inName")), Qt::Key_X);
    // One press for each of the three controls. A higher count would mean that a press was seen
    // twice, for example by a parent that has the filter as well.
    QCOMPARE(filter.keys, 3);
}

QMR_TEST_MAIN(TestPluginsDialog)
#include "tst_pluginsdialog.moc"
