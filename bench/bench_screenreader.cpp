// Deleting a card, filtering and moving from row to row through the real card list window, with
// accessibility switched on as an attached screen reader switches it and a reader that has asked
// the grid's cells in one of three ways (their names, their states, or by listing the table's
// children a screenful at a time), over all 26 columns shown or over the personal set's 8. Each
// must cost what it costs without a reader: every case reports the median of its timed part and
// its ratio to the median of the same work without a reader ("x_plain"), timed in turn with it
// in rounds, and fails when the ratio is over its bound (2 for deleting and filtering, 3 for a
// row move answered as a reader asks).
// A review of the whole window, as a screen reader's flat review walks it, is timed at the demo
// size and at a million cards.
#include "carddata/CardTable.h"
#include "carddata/MemTable.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "mainwindow/frmMainForm.h"
#include "tests/ScreenReader.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum class Way { Names, States, Children };

const char *wayName(Way way)
{
    switch (way) {
    case Way::Names:
        return "names";
    case Way::States:
        return "states";
    case Way::Children:
        return "children";
    }
    return "";
}

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The main window with its card list, offscreen, with accessibility switched on (a reader) or
// off for its lifetime; all 26 columns shown, or the personal set.
class ListWindow
{
public:
    ListWindow(bool reader, int columns, int cards = CardTable::DemoPersonCount)
        : m_reader(reader)
    {
        setScreenReaderActive(reader);
        m_main = std::make_unique<TfrmMain>();
        frmMain = m_main.get();
        if (cards > m_main->TblCardList->rowCount())
            CardTable::populate(*m_main->TblCardList, cards - m_main->TblCardList->rowCount());
        m_main->resize(1280, 800);
        m_main->show();
        m_main->Action2->trigger();
        list()->resize(1000, 700);
        if (columns > 8) {
            for (int column = 0; column < grid()->gridColumnCount(); ++column)
                grid()->setColumnVisible(column, true);
        }
        m_main->activateWindow();
        grid()->setFocus();
        QCoreApplication::processEvents();
    }
    ~ListWindow()
    {
        m_main.reset();
        setScreenReaderActive(false);
    }
    ListWindow(const ListWindow &) = delete;
    ListWindow &operator=(const ListWindow &) = delete;

    TfrmViewPersonsList *list() const { return frmViewPersonsList; }
    DataGrid *grid() const { return list()->DBGridEh1; }
    MemTable *table() const { return m_main->TblCardList; }
    TfrmMain *main() const { return m_main.get(); }
    QAccessibleInterface *gridInterface() const
    {
        return m_reader ? QAccessible::queryAccessibleInterface(grid()) : nullptr;
    }

    // Asks `cells` cells the given way, row by row from the top (or a screenful of children at a
    // time, scrolling on), as a screen reader's requests come: through the event loop.
    int ask(Way way, int cells) const
    {
        QAccessibleInterface *iface = gridInterface();
        QAccessibleTableInterface *cellTable = iface ? iface->tableInterface() : nullptr;
        if (!cellTable || cells <= 0)
            return 0;
        int asked = 0;
        if (way == Way::Children) {
            QScrollBar *bar = grid()->verticalScrollBar();
            while (asked < cells) {
                const int children = iface->childCount();
                for (int i = 0; i < children && asked < cells; ++i, ++asked) {
                    QAccessibleInterface *child = iface->child(i);
                    benchmark::DoNotOptimize(QAccessible::uniqueId(child));
                    benchmark::DoNotOptimize(child->state());
                }
                bar->setValue(bar->value() < bar->maximum() ? bar->value() + bar->pageStep() : 0);
                QCoreApplication::processEvents();
            }
            bar->setValue(0);
            return asked;
        }
        for (int row = 0; asked < cells; row = (row + 1) % cellTable->rowCount()) {
            for (int column = 0; column < cellTable->columnCount() && asked < cells; ++column) {
                QAccessibleInterface *cell = cellTable->cellAt(row, column);
                if (way == Way::Names)
                    benchmark::DoNotOptimize(cell->text(QAccessible::Name));
                else
                    benchmark::DoNotOptimize(cell->state());
                ++asked;
            }
            QCoreApplication::processEvents();
        }
        return asked;
    }

    // What a screen reader asks when the focus lands on a cell, as Orca does: the cell's name,
    // states, row and column and its column's title, then the row's cells in view, each by its
    // extents first.
    void readFocusedCell(QAccessibleInterface *cell) const
    {
        QAccessibleTableCellInterface *position = cell ? cell->tableCellInterface() : nullptr;
        QAccessibleTableInterface *cellTable = gridInterface()->tableInterface();
        if (!position)
            return;
        benchmark::DoNotOptimize(cell->text(QAccessible::Name));
        benchmark::DoNotOptimize(cell->state());
        const int row = position->rowIndex();
        benchmark::DoNotOptimize(position->columnIndex());
        for (QAccessibleInterface *title : position->columnHeaderCells())
            benchmark::DoNotOptimize(title->text(QAccessible::Name));
        const QRect area = gridInterface()->rect();
        for (int column = 0; column < cellTable->columnCount(); ++column) {
            QAccessibleInterface *other = cellTable->cellAt(row, column);
            if (!other || !area.intersects(other->rect()))
                continue;
            benchmark::DoNotOptimize(other->text(QAccessible::Name));
            benchmark::DoNotOptimize(other->state());
        }
    }

    void pressDown() const
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(grid(), &press);
        QCoreApplication::sendEvent(grid(), &release);
    }

private:
    const bool m_reader;
    std::unique_ptr<TfrmMain> m_main;
};

// Reports the reader's median and its ratio to the plain median; over the bound fails the case.
// Both are timed in turn, a round of each, so that what else the machine does weighs on both.
void report(benchmark::State &state, const std::vector<double> &plain,
            const std::vector<double> &reader, double bound)
{
    const double mine = median(reader);
    const double without = median(plain);
    state.SetIterationTime(mine / 1e6);
    state.counters["median_us"] = mine;
    state.counters["plain_us"] = without;
    state.counters["x_plain"] = without > 0 ? mine / without : 0;
    if (without > 0 && mine > bound * without) {
        state.SkipWithError(("median " + std::to_string(mine) + " us is over "
                             + std::to_string(bound) + " x the plain " + std::to_string(without))
                                .c_str());
    }
}

// Rounds of plain work and of the same work with a reader, in turn, each in a window of its own.
template<typename PlainRound, typename ReaderRound>
void inTurn(int rounds, std::vector<double> &plain, std::vector<double> &reader,
            PlainRound plainRound, ReaderRound readerRound)
{
    for (int round = 0; round < rounds; ++round) {
        plainRound(plain);
        readerRound(reader);
    }
}

// A plain case: the work alone, one window, timed once per iteration.
template<typename Once>
void timePlain(benchmark::State &state, Once once)
{
    ListWindow window(false, int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(once(window));
        state.SetIterationTime(times.back() / 1e6);
    }
    state.counters["median_us"] = median(times);
}

// Deleting the first listed card (every cell a reader holds below it moves up a row) and
// handling what follows (the grid's layout and repaint). Before each delete, untimed, a reader
// reads the row the cursor lands on.
constexpr int DeleteRounds = 5;
constexpr int DeletesPerRound = 60;

double deleteOnce(ListWindow &window, Way way)
{
    window.table()->first();
    if (QAccessibleInterface *iface = window.gridInterface()) {
        QAccessibleTableInterface *cells = iface->tableInterface();
        for (int column = 0; column < cells->columnCount(); ++column) {
            QAccessibleInterface *cell = cells->cellAt(0, column);
            if (way == Way::States)
                benchmark::DoNotOptimize(cell->state());
            else
                benchmark::DoNotOptimize(cell->text(QAccessible::Name));
        }
    }
    QCoreApplication::processEvents();
    const Clock::time_point start = Clock::now();
    window.table()->deleteCurrent();
    QCoreApplication::processEvents();
    return microseconds(Clock::now() - start);
}

void BM_DeletePlain(benchmark::State &state)
{
    timePlain(state, [](ListWindow &window) { return deleteOnce(window, Way::Names); });
}

void deleteWithScreenReader(benchmark::State &state, Way way, int columns, int cells)
{
    std::vector<double> plain;
    std::vector<double> reader;
    for (auto _ : state) {
        inTurn(
            DeleteRounds, plain, reader,
            [&](std::vector<double> &times) {
                ListWindow window(false, columns);
                for (int i = 0; i < DeletesPerRound; ++i)
                    times.push_back(deleteOnce(window, way));
            },
            [&](std::vector<double> &times) {
                ListWindow window(true, columns);
                state.counters["cells_asked"] = window.ask(way, cells);
                for (int i = 0; i < DeletesPerRound; ++i)
                    times.push_back(deleteOnce(window, way));
            });
        report(state, plain, reader, 2);
    }
}

// A filtering pass through the window: the filter, the grid's rebuild and its repaint. A reader
// asks its cells again before each pass (untimed).
constexpr int FilterRounds = 6;
constexpr int FiltersPerRound = 6;

double filterOnce(ListWindow &window, bool narrow)
{
    const Clock::time_point start = Clock::now();
    window.list()->edtFamily->setText(narrow ? u"иван"_s : u"петров"_s);
    window.list()->TimerFindTimer();
    window.grid()->viewport()->repaint();
    return microseconds(Clock::now() - start);
}

void BM_FilterWindowPlain(benchmark::State &state)
{
    bool narrow = false;
    timePlain(state, [&narrow](ListWindow &window) {
        narrow = !narrow;
        return filterOnce(window, narrow);
    });
}

void filterWithScreenReader(benchmark::State &state, Way way, int columns, int cells)
{
    std::vector<double> plain;
    std::vector<double> reader;
    for (auto _ : state) {
        inTurn(
            FilterRounds, plain, reader,
            [&](std::vector<double> &times) {
                ListWindow window(false, columns);
                for (int i = 0; i < FiltersPerRound; ++i)
                    times.push_back(filterOnce(window, i % 2 == 0));
            },
            [&](std::vector<double> &times) {
                ListWindow window(true, columns);
                for (int i = 0; i < FiltersPerRound; ++i) {
                    state.counters["cells_asked"] = window.ask(way, cells);
                    times.push_back(filterOnce(window, i % 2 == 0));
                }
            });
        report(state, plain, reader, 2);
    }
}

// A row move by the Down key with the grid focused, and the repaint; with a reader, also what it
// asks about the cell the focus event names.
constexpr int MoveRounds = 5;
constexpr int MovesPerRound = 200;

double moveOnce(ListWindow &window, AccessibleEventLog *log)
{
    if (window.table()->currentRow() >= window.table()->rowCount() - 1)
        window.table()->first();
    QCoreApplication::processEvents();
    if (log)
        log->clear();
    const Clock::time_point start = Clock::now();
    window.pressDown();
    QCoreApplication::processEvents();
    if (log) {
        const QAccessible::Id focused = log->lastFocus().id;
        window.readFocusedCell(focused ? QAccessible::accessibleInterface(focused) : nullptr);
    }
    return microseconds(Clock::now() - start);
}

void BM_RowMovePlain(benchmark::State &state)
{
    timePlain(state, [](ListWindow &window) { return moveOnce(window, nullptr); });
}

void BM_RowMoveWithScreenReader(benchmark::State &state)
{
    const int columns = int(state.range(0));
    std::vector<double> plain;
    std::vector<double> reader;
    bool told = true;
    for (auto _ : state) {
        inTurn(
            MoveRounds, plain, reader,
            [&](std::vector<double> &times) {
                ListWindow window(false, columns);
                for (int i = 0; i < MovesPerRound; ++i)
                    times.push_back(moveOnce(window, nullptr));
            },
            [&](std::vector<double> &times) {
                ListWindow window(true, columns);
                AccessibleEventLog log;
                for (int i = 0; i < MovesPerRound; ++i) {
                    times.push_back(moveOnce(window, &log));
                    told = told && log.lastFocus().id;
                }
            });
        if (!told) {
            state.SkipWithError("a row move told no focused cell");
            return;
        }
        report(state, plain, reader, 3);
    }
}

// A flat review of the whole window, as Orca builds it: every object on screen, its states, role,
// name and extents, descending into the children of each.
int review(QAccessibleInterface *iface, const QRect &screen)
{
    if (!iface || !iface->isValid())
        return 0;
    const QAccessible::State state = iface->state();
    const QRect extents = iface->rect();
    if (state.invisible || state.offscreen || !extents.intersects(screen))
        return 0;
    benchmark::DoNotOptimize(iface->role());
    benchmark::DoNotOptimize(iface->text(QAccessible::Name));
    int objects = 1;
    const int children = iface->childCount();
    for (int i = 0; i < children; ++i)
        objects += review(iface->child(i), screen);
    return objects;
}

void BM_FlatReviewWithScreenReader(benchmark::State &state)
{
    ListWindow window(true, 8, int(state.range(0)));
    QAccessibleInterface *main = QAccessible::queryAccessibleInterface(window.main());
    const QRect screen = main->rect();
    int objects = 0;
    for (auto _ : state)
        objects = review(main, screen);
    state.counters["objects"] = objects;
    state.counters["cards"] = window.table()->rowCount();
}

} // namespace

// Each delete takes one of the 10,001 demo cards away: a fixed count keeps enough of them.
BENCHMARK(BM_DeletePlain)
    ->Arg(26)
    ->Arg(8)
    ->Iterations(DeleteRounds *DeletesPerRound)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterWindowPlain)
    ->Arg(26)
    ->Arg(8)
    ->Iterations(FilterRounds *FiltersPerRound)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowMovePlain)
    ->Arg(26)
    ->Arg(8)
    ->Iterations(MoveRounds *MovesPerRound)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
namespace {
// The reader cases, named by their way of asking, columns and cells asked.
// After the plain cases, so that their medians are at hand.
const bool registered = [] {
    for (const Way way : {Way::Names, Way::States, Way::Children}) {
        for (const int columns : {26, 8}) {
            for (const int cells : {5000, 50000}) {
                const std::string args = std::string("/") + wayName(way) + "/"
                    + std::to_string(columns) + "_columns/" + std::to_string(cells) + "_cells";
                benchmark::RegisterBenchmark(("BM_DeleteWithScreenReader" + args).c_str(),
                                             [=](benchmark::State &state) {
                                                 deleteWithScreenReader(state, way, columns, cells);
                                             })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("BM_FilterWindowWithScreenReader" + args).c_str(),
                                             [=](benchmark::State &state) {
                                                 filterWithScreenReader(state, way, columns, cells);
                                             })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

} // namespace

BENCHMARK(BM_RowMoveWithScreenReader)
    ->Arg(26)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatReviewWithScreenReader)
    ->Arg(CardTable::DemoPersonCount)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
