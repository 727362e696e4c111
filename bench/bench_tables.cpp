// The theme table on texts of 1,000 and 10,000 rows of 10 cells: loading a
// text (items, row heights, automatic widths), writing it back, and the sort
// of a click on a column title (a sort and a new load). Each step must grow
// linearly: the ratio of the 10,000-row time to the 1,000-row time should
// stay near 10.

#include "editorkeyactions.h"
#include "headless.h"
#include "keyaction.h"
#include "myregistry.h"
#include "tabletable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>

#include <cstdio>

namespace {

const int columns = 10;

// Milliseconds of one run of the work.
template <typename Work>
double msOf(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Rows of words and numbers in no order; every seventh cell but the last of a row is empty.
QString tableText(int rows)
{
    QString text;
    unsigned seed = 12345;
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            text += QLatin1Char('\n');
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text += QLatin1Char('\t');
            seed = seed * 1103515245u + 12345u;
            if ((row + column) % 7 != 0 || column == columns - 1)
                text += QStringLiteral("cell %1").arg(seed % 100000);
        }
    }
    return text;
}

struct Figures
{
    double load;
    double write;
    double sort;
};

Figures measure(int rows)
{
    Table table(nullptr, "bench", nullptr);
    table.resize(1000, 600);
    const QString text = tableText(rows);
    // The first load also pays for the heap growing: the second one counts.
    table.setText(text);
    Figures figures{};
    figures.load = msOf([&] { table.setText(text); });
    QString written;
    figures.write = msOf([&] { written = table.text(); });
    if (written != text)
        std::printf("the written text differs from the loaded one\n");
    figures.sort = msOf([&] { table.onSort(1, Qt::AscendingOrder); });
    return figures;
}

// The table's commands as the start-up registers them; no settings storage is asked for.
void registerTableCommands()
{
    presetSettingsStorage(StorageMode::NoSettings);
    ComponentKeyActionRegistrations components;
    components.baseTable = registerBaseTableKeyActions;
    components.table = registerTableKeyActions;
    setComponentKeyActionRegistrations(components);
    registerAllKeyActions();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Headless::ClosedBoxes boxes;
    setMessagePresenter(&boxes);
    Headless::SilentApplication services;
    setApplicationServices(&services);
    registerTableCommands();

    const Figures small = measure(1000);
    const Figures large = measure(10000);
    std::printf("%-28s %10s %10s %7s\n", "step", "1000 rows", "10000 rows", "ratio");
    const auto line = [](const char *name, double a, double b) {
        std::printf("%-28s %8.1f ms %8.1f ms %7.1f\n", name, a, b, a > 0 ? b / a : 0.0);
    };
    line("load (setText)", small.load, large.load);
    line("write (text)", small.write, large.write);
    line("sort by a title click", small.sort, large.sort);
    return 0;
}
