#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <vector>

class DataGrid;
class DataGridCellAccessible;
class DataGridTitleAccessible;

// The data grid as assistive technology sees it: a table of the listed rows by the shown columns.
//
// A cell is named by its record (the table's bookmark) and its grid column, never by a model
// index, so a row change costs nothing per cell a screen reader has asked for, and a cell stays
// the same object while its record is listed, wherever filtering and deleting move its row. Cell
// objects are made when asked for and dropped again: besides the column titles, at most
// MostCells live at once, whatever a client asks (the current cell and the most recently asked).
// The least recently asked go a few at a time, so that a client hears of them in a trickle, not
// a flood. A cell that goes (its record left the list, its column was hidden, or it was the
// least recently asked) is announced as destroyed first, and its id is never handed to another
// object.
//
// The table's children are the column titles and the cells in view (and the current cell, when
// it is scrolled out), so that a review of the whole window reads a screenful, not the whole
// list; the row and column counts are the whole list's.
class DataGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit DataGridAccessible(DataGrid *grid);
    ~DataGridAccessible() override;

    // Makes Qt ask us for the interface of every DataGrid (once per program).
    static void installFactory();

    // Cells kept besides the current one; once DropBatch more have been made, the least recently
    // asked go down to RecentCells again.
    static constexpr int RecentCells = 1024;
    static constexpr int DropBatch = 32;
    static constexpr int MostCells = RecentCells + DropBatch + 1;

    // How many cell objects (titles apart) live now.
    int liveCellCount() const { return static_cast<int>(m_cells.size()); }

    bool isValid() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    // The grid's own model signals keep the cells; Qt's events about them add nothing.
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    friend class DataGrid;
    friend class DataGridCellAccessible;
    friend class DataGridTitleAccessible;

    // What the grid tells its table.
    // A focus event for the current cell while the grid has the focus: when it is another cell
    // than the one last announced, or always (the grid has just got the focus).
    void announceCurrentCell(bool always);
    void focusLost() { m_announced = NoCell; }
    // Columns were shown or hidden: the cells of hidden ones go.
    void columnsChanged();
    // The grid is being destroyed: every cell goes, told to the client while the grid still is.
    void detach();

    static constexpr quint64 NoCell = ~quint64(0);
    static quint64 keyOf(qint64 record, int column)
    {
        return (quint64(record + 1) << 16) | quint16(column);
    }

    DataGrid *grid() const { return m_grid; }
    // The shown columns by grid column, and the other way round (-1: hidden).
    const std::vector<int> &shownColumns() const;
    int shownIndex(int gridColumn) const;
    // The rows in view, [first, last] (empty when last < first), and the shown columns in view in
    // their order, as indexes into shownColumns(): scrolled right, the name column the grid holds
    // at its left edge comes first, and columns wholly under it are not in view.
    struct View
    {
        int firstRow = 0;
        int lastRow = -1;
        std::vector<int> shown;
        int rows() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
        int columns() const { return int(shown.size()); }
        // Where a shown column stands among those in view, or -1.
        int position(int shownIndex) const
        {
            const auto at = std::find(shown.begin(), shown.end(), shownIndex);
            return at == shown.end() ? -1 : int(at - shown.begin());
        }
    };
    View view() const;
    // The current cell's row and grid column, or false when there is none.
    bool currentCellPosition(int *row, int *gridColumn) const;
    // The current cell outside the cells in view (the table's last child then).
    bool currentCellOutsideView(const View &inView) const;

    DataGridCellAccessible *cellFor(int row, int gridColumn) const;
    DataGridCellAccessible *currentCell() const;
    DataGridTitleAccessible *titleFor(int gridColumn) const;
    void touch(DataGridCellAccessible *cell) const;
    // Keeps the number of cell objects bounded, dropping the least recently asked.
    void trimCells() const;
    // Tells the client (while the cells are still valid) and deletes them.
    void destroyCells(const std::vector<DataGridCellAccessible *> &cells) const;
    void destroyTitles(const std::vector<DataGridTitleAccessible *> &titles) const;
    std::vector<DataGridCellAccessible *> allCells() const;
    std::vector<DataGridTitleAccessible *> titlesWhere(const std::function<bool(int)> &test) const;
    // Moves the id counter past every id handed out, so that no later object gets the id of one
    // about to be deleted.
    void advanceIds() const;

    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsInserted(int first, int last);
    void modelReset();
    void checkFocusLater();

    DataGrid *m_grid;
    QList<QMetaObject::Connection> m_connections;
    // The cell objects by key, with the ids they were registered under (Qt's cache may delete the
    // objects first when it is cleared at exit).
    struct CellRef
    {
        DataGridCellAccessible *cell = nullptr;
        QAccessible::Id id = 0;
    };
    mutable QHash<quint64, CellRef> m_cells;
    struct TitleRef
    {
        DataGridTitleAccessible *title = nullptr;
        QAccessible::Id id = 0;
    };
    mutable std::vector<TitleRef> m_titles; // by grid column
    mutable std::vector<int> m_shown;
    mutable std::vector<int> m_shownIndex;
    mutable bool m_shownKnown = false;
    mutable quint64 m_clock = 0;
    mutable QAccessible::Id m_idMarker = 0;
    quint64 m_announced = NoCell;
    bool m_focusCheckQueued = false;
};
