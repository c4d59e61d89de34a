// Deleting a card and filtering through the real card list window, with and without assistive
// technology that has read a number of the grid's cells, as a screen reader does over a working
// day. Both must cost what they cost without it.
#include "carddata/MemTable.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "mainwindow/frmMainForm.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The main window with its card list, offscreen, accessibility on or off for its lifetime.
class ListWindow
{
public:
    explicit ListWindow(bool screenReader)
        : m_screenReader(screenReader)
    {
        QAccessible::setActive(screenReader);
        m_main = std::make_unique<TfrmMain>();
        frmMain = m_main.get();
        m_main->resize(1280, 800);
        m_main->show();
        m_main->Action2->trigger();
        list()->resize(1000, 700);
        QCoreApplication::processEvents();
    }
    ~ListWindow()
    {
        m_main.reset();
        QAccessible::setActive(false);
    }
    ListWindow(const ListWindow &) = delete;
    ListWindow &operator=(const ListWindow &) = delete;

    TfrmViewPersonsList *list() const { return frmViewPersonsList; }
    DataGrid *grid() const { return list()->DBGridEh1; }
    MemTable *table() const { return m_main->TblCardList; }

    // Reads `cells` cells row by row over the shown columns from `firstRow` on, the way a screen
    // reader asks for them: each cell's interface, then its name. A screen reader's requests come
    // through the event loop, so events are handled after each row.
    int readCells(int cells, int firstRow = 0) const
    {
        if (!m_screenReader || cells <= 0)
            return 0;
        QAccessibleInterface *gridInterface = QAccessible::queryAccessibleInterface(grid());
        QAccessibleTableInterface *tableInterface
            = gridInterface ? gridInterface->tableInterface() : nullptr;
        if (!tableInterface)
            return 0;
        QList<int> columns;
        for (int column = 0; column < grid()->gridColumnCount(); ++column) {
            if (grid()->isColumnVisible(column))
                columns.append(column);
        }
        int read = 0;
        for (int row = firstRow; read < cells && row < tableInterface->rowCount(); ++row) {
            for (const int column : std::as_const(columns)) {
                if (read == cells)
                    break;
                if (QAccessibleInterface *cell = tableInterface->cellAt(row, column)) {
                    benchmark::DoNotOptimize(cell->text(QAccessible::Name));
                    ++read;
                }
            }
            QCoreApplication::processEvents();
        }
        return read;
    }

private:
    const bool m_screenReader;
    std::unique_ptr<TfrmMain> m_main;
};

// Deletes the first listed card per iteration, the case in which every cell read so far would
// move up a row, and handles the events that follow (the grid's layout and repaint). Before each
// delete, untimed, the screen reader reads the current row, as it does when the cursor lands on
// it.
void runDelete(benchmark::State &state, bool screenReader)
{
    const int cells = static_cast<int>(state.range(0));
    ListWindow window(screenReader);
    state.counters["cells_read"] = window.readCells(cells);
    for (auto _ : state) {
        state.PauseTiming();
        window.table()->first();
        window.readCells(8);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window.table()->deleteCurrent();
        QCoreApplication::processEvents();
    }
    state.counters["rows_left"] = window.table()->rowCount();
}

void BM_DeletePlain(benchmark::State &state)
{
    runDelete(state, false);
}

void BM_DeleteWithScreenReader(benchmark::State &state)
{
    runDelete(state, true);
}

// A filtering pass through the window, cells read again before each pass (a pass rebuilds the
// list, so what was read before it is gone).
void runFilter(benchmark::State &state, bool screenReader)
{
    const int cells = static_cast<int>(state.range(0));
    ListWindow window(screenReader);
    bool narrow = true;
    for (auto _ : state) {
        state.PauseTiming();
        window.readCells(cells);
        state.ResumeTiming();
        // The pass the user waits for: the filter, the grid's rebuild and its repaint.
        window.list()->edtFamily->setText(narrow ? u"иван"_s : u"петров"_s);
        window.list()->TimerFindTimer();
        window.grid()->viewport()->repaint();
        narrow = !narrow;
    }
    state.counters["rows_shown"] = window.table()->rowCount();
}

void BM_FilterWindowPlain(benchmark::State &state)
{
    runFilter(state, false);
}

void BM_FilterWindowWithScreenReader(benchmark::State &state)
{
    runFilter(state, true);
}

} // namespace

// Each iteration takes one of the 10,001 demo cards away: a fixed count keeps enough of them.
BENCHMARK(BM_DeletePlain)->Arg(0)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteWithScreenReader)
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterWindowPlain)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterWindowWithScreenReader)->Arg(5000)->Unit(benchmark::kMillisecond);
