#include "controls/DataGridAccessible.h"

#include "carddata/MemTable.h"
#include "controls/DataGrid.h"
#include "controls/DataGridModel.h"
#include "controls/MultiTitleHeader.h"
#include "controls/ScreenReaderSupport.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QWidget>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// A column's title, read as a phrase ("Паспорт, серия").
class DataGridTitleAccessible final : public QAccessibleInterface
{
public:
    DataGridTitleAccessible(const DataGridAccessible *table, int gridColumn)
        : m_table(table)
        , m_gridColumn(gridColumn)
    { }

    int gridColumn() const { return m_gridColumn; }
    const DataGridAccessible *owner() const { return m_table; }

    bool isValid() const override { return m_table->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return const_cast<DataGridAccessible *>(m_table);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override { }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return m_table->columnDescription(m_table->shownIndex(m_gridColumn));
    }

    QRect rect() const override
    {
        if (!isValid() || m_table->shownIndex(m_gridColumn) < 0)
            return {};
        const DataGrid *grid = m_table->grid();
        const QHeaderView *header = grid->horizontalHeader();
        int x = header->sectionViewportPosition(m_gridColumn);
        // Scrolled right, the grid holds its name column's title at the left edge, as its cells.
        if (m_gridColumn == grid->nameColumn() && grid->fixedColumnWidth() > 0)
            x += header->offset();
        const QRect r(x, 0, header->sectionSize(m_gridColumn), header->height());
        return r.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        const QHeaderView *header = m_table->grid()->horizontalHeader();
        const QRect area(header->viewport()->mapToGlobal(QPoint(0, 0)), header->viewport()->size());
        if (!header->isVisible() || !area.intersects(rect())) {
            st.invisible = true;
            st.offscreen = true;
        }
        return st;
    }

private:
    const DataGridAccessible *const m_table;
    const int m_gridColumn;
};

// One cell: a record and a grid column. It knows its row, which the table keeps up to date as rows
// come and go; -1 once its record has left the list.
class DataGridCellAccessible final : public QAccessibleInterface,
                                     public QAccessibleTableCellInterface
{
public:
    DataGridCellAccessible(const DataGridAccessible *table, qint64 record, int gridColumn, int row)
        : m_table(table)
        , m_record(record)
        , m_gridColumn(gridColumn)
        , m_row(row)
    { }

    qint64 record() const { return m_record; }
    int gridColumn() const { return m_gridColumn; }
    int row() const { return m_row; }
    quint64 key() const { return DataGridAccessible::keyOf(m_record, m_gridColumn); }
    const DataGridAccessible *owner() const { return m_table; }

    bool isValid() const override { return m_row >= 0 && m_table->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return owner_(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override { }
    QAccessible::Role role() const override
    {
        // Qt's AT-SPI bridge passes a cell's "checked" on but not its "checkable": a yes/no cell
        // says it is a check box by its role.
        return isValid() && isCheckColumn() ? QAccessible::CheckBox : QAccessible::Cell;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        m_table->touch(self());
        // A yes/no cell shows a box, no text: it says what it is for, its state says the value.
        if (isCheckColumn())
            return m_table->columnDescription(m_table->shownIndex(m_gridColumn));
        return m_table->grid()->gridModel()->cellText(m_row, m_gridColumn);
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const DataGrid *grid = m_table->grid();
        QRect r = grid->visualRect(grid->model()->index(m_row, m_gridColumn));
        if (r.isEmpty())
            return {};
        return r.translated(grid->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        m_table->touch(self());
        const DataGrid *grid = m_table->grid();
        st.selectable = true;
        st.focusable = grid->focusPolicy() != Qt::NoFocus;
        int currentRow = -1;
        int currentColumn = -1;
        if (m_table->currentCellPosition(&currentRow, &currentColumn)) {
            st.selected = currentRow == m_row; // the whole current row is highlighted
            st.focused = st.selected && currentColumn == m_gridColumn && grid->hasFocus();
        }
        if (isCheckColumn()) {
            st.checkable = true;
            st.checked = checkState().toInt() == Qt::Checked;
        }
        const QRect area(grid->viewport()->mapToGlobal(QPoint(0, 0)), grid->viewport()->size());
        if (!grid->isVisible() || !area.intersects(rect())) {
            st.invisible = true;
            st.offscreen = true;
        }
        return st;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        int currentRow = -1;
        int currentColumn = -1;
        return isValid() && m_table->currentCellPosition(&currentRow, &currentColumn)
            && currentRow == m_row;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        if (!isValid())
            return {};
        if (QAccessibleInterface *title = m_table->titleFor(m_gridColumn))
            return {title};
        return {};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? m_table->shownIndex(m_gridColumn) : -1; }
    int rowIndex() const override { return isValid() ? m_row : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return owner_(); }

private:
    friend class DataGridAccessible;

    DataGridCellAccessible *self() const { return const_cast<DataGridCellAccessible *>(this); }
    QAccessibleInterface *owner_() const { return const_cast<DataGridAccessible *>(m_table); }
    // A yes/no column's cells show a box; their state is the value (none while it is unknown).
    bool isCheckColumn() const
    {
        const MemField *field = m_table->grid()->gridModel()->columnField(m_gridColumn);
        return field && field->type() == FieldType::Boolean;
    }
    QVariant checkState() const
    {
        const QAbstractItemModel *model = m_table->grid()->model();
        const QModelIndex index = model->index(m_row, m_gridColumn);
        return index.isValid() ? model->data(index, Qt::CheckStateRole) : QVariant();
    }

    const DataGridAccessible *const m_table;
    const qint64 m_record;
    const int m_gridColumn;
    int m_row;
    quint64 m_lastUse = 0;
};

namespace {

// An object that is nothing: no place, no text, no family, and not valid.
class NothingAccessible : public QAccessibleInterface
{
public:
    bool isValid() const override { return false; }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.invalid = true;
        return st;
    }
};

// A cell of no row: what a screen reader's out-of-range request meets through Qt's AT-SPI bridge
// (see DataGridAccessible::cellAt). It says it is no cell: no place, no extent, not selected.
class NoCellAccessible final : public NothingAccessible, public QAccessibleTableCellInterface
{
public:
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface
            ? static_cast<QAccessibleTableCellInterface *>(this)
            : nullptr;
    }
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface *table() const override { return nullptr; }
};

// Holds an id and nothing else; see DataGridAccessible::advanceIds().
class IdMarker final : public NothingAccessible
{
};

QAccessibleInterface *dataGridFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"DataGrid"_s) {
        if (auto *grid = qobject_cast<DataGrid *>(object))
            return new DataGridAccessible(grid);
    }
    // Qt makes a table of its own for an item view's viewport, with an index per cell it is
    // asked for; the grid's table is the one a client reads, its viewport a plain client area.
    if (className == u"QWidget"_s && object->objectName() == u"qt_scrollarea_viewport"_s
        && qobject_cast<DataGrid *>(object->parent())) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Client);
    }
    return nullptr;
}

} // namespace

void DataGridAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(dataGridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

DataGridAccessible::DataGridAccessible(DataGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
    , m_grid(grid)
{
    grid->m_accessible = this;
    const QAbstractItemModel *model = grid->model();
    // The grid's own handlers of these signals run first (they were connected when the grid was
    // made), so the view and the cursor are settled when these run.
    m_connections = {
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, grid,
                         [this](const QModelIndex &, int first, int last) {
                             rowsAboutToBeRemoved(first, last);
                         }),
        QObject::connect(
            model, &QAbstractItemModel::rowsRemoved, grid,
            [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); }),
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted, grid,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); }),
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, [this] { modelReset(); }),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, grid, [this] { modelReset(); }),
    };
}

DataGridAccessible::~DataGridAccessible()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    if (m_grid)
        m_grid->m_accessible = nullptr;
    // When Qt's cache is cleared at exit it may have deleted the cells already: by id only.
    QList<QAccessible::Id> ids;
    for (const CellRef &ref : std::as_const(m_cells))
        ids.append(ref.id);
    for (const TitleRef &ref : std::as_const(m_titles)) {
        if (ref.id)
            ids.append(ref.id);
    }
    m_cells.clear();
    m_titles.clear();
    for (const QAccessible::Id id : std::as_const(ids))
        QAccessible::deleteAccessibleInterface(id);
    if (m_idMarker)
        QAccessible::deleteAccessibleInterface(m_idMarker);
}

void DataGridAccessible::detach()
{
    if (!m_grid)
        return;
    destroyCells(allCells());
    destroyTitles(titlesWhere([](int) { return true; }));
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_grid->m_accessible = nullptr;
    m_grid = nullptr;
}

bool DataGridAccessible::isValid() const
{
    return m_grid && QAccessibleWidget::isValid();
}

void *DataGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The shown columns.

const std::vector<int> &DataGridAccessible::shownColumns() const
{
    if (!m_shownKnown) {
        m_shown.clear();
        m_shownIndex.clear();
        if (m_grid) {
            const int columns = m_grid->model()->columnCount();
            m_shownIndex.assign(static_cast<size_t>(columns), -1);
            for (int column = 0; column < columns; ++column) {
                if (!m_grid->isColumnHidden(column)) {
                    m_shownIndex[static_cast<size_t>(column)] = static_cast<int>(m_shown.size());
                    m_shown.push_back(column);
                }
            }
        }
        m_shownKnown = true;
    }
    return m_shown;
}

int DataGridAccessible::shownIndex(int gridColumn) const
{
    shownColumns();
    return gridColumn >= 0 && size_t(gridColumn) < m_shownIndex.size()
        ? m_shownIndex[static_cast<size_t>(gridColumn)]
        : -1;
}

void DataGridAccessible::columnsChanged()
{
    const std::vector<int> before = m_shownKnown ? m_shown : std::vector<int>();
    m_shownKnown = false;
    if (shownColumns() == before)
        return;
    std::vector<DataGridCellAccessible *> hidden;
    for (const CellRef &ref : std::as_const(m_cells)) {
        if (shownIndex(ref.cell->gridColumn()) < 0)
            hidden.push_back(ref.cell);
    }
    destroyCells(hidden);
    destroyTitles(titlesWhere([this](int column) { return shownIndex(column) < 0; }));
    if (QAccessible::isActive() && m_grid) {
        QAccessibleTableModelChangeEvent event(m_grid,
                                               QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
    checkFocusLater();
}

std::vector<DataGridCellAccessible *> DataGridAccessible::allCells() const
{
    std::vector<DataGridCellAccessible *> cells;
    cells.reserve(static_cast<size_t>(m_cells.size()));
    for (const CellRef &ref : std::as_const(m_cells))
        cells.push_back(ref.cell);
    return cells;
}

std::vector<DataGridTitleAccessible *>
DataGridAccessible::titlesWhere(const std::function<bool(int)> &test) const
{
    std::vector<DataGridTitleAccessible *> titles;
    for (const TitleRef &ref : std::as_const(m_titles)) {
        if (ref.title && test(ref.title->gridColumn()))
            titles.push_back(ref.title);
    }
    return titles;
}

// Where the cells are.

DataGridAccessible::View DataGridAccessible::view() const
{
    View v;
    if (!m_grid || rowCount() == 0 || shownColumns().empty())
        return v;
    const QWidget *viewport = m_grid->viewport();
    const int height = viewport->height();
    const int width = viewport->width();
    if (height <= 0 || width <= 0)
        return v;
    v.firstRow = m_grid->rowAt(0);
    if (v.firstRow < 0)
        return {};
    v.lastRow = m_grid->rowAt(height - 1);
    if (v.lastRow < 0)
        v.lastRow = rowCount() - 1;
    const std::vector<int> &shown = shownColumns();
    // Scrolled right, the name column stays at the left edge (where visualRect() puts it) and
    // covers the columns sliding under it.
    const int held = m_grid->fixedColumnWidth() > 0 ? m_grid->nameColumn() : -1;
    int heldRight = 0;
    if (held >= 0) {
        const QRect at = m_grid->visualRect(m_grid->model()->index(v.firstRow, held));
        heldRight = std::max(at.right() + 1, 0);
    }
    for (int i = 0; i < int(shown.size()); ++i) {
        const int column = shown[static_cast<size_t>(i)];
        const int x = m_grid->columnViewportPosition(column);
        const int left = column == held ? std::max(x, 0) : std::max(x, heldRight);
        const int right = column == held ? heldRight : x + m_grid->columnWidth(column);
        if (left < std::min(right, width))
            v.shown.push_back(i);
    }
    if (v.shown.empty())
        return {};
    return v;
}

bool DataGridAccessible::currentCellPosition(int *row, int *gridColumn) const
{
    if (!m_grid)
        return false;
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || current.row() >= rowCount())
        return false;
    int column = current.column();
    if (shownIndex(column) < 0) {
        if (shownColumns().empty())
            return false;
        column = shownColumns().front();
    }
    *row = current.row();
    *gridColumn = column;
    return true;
}

bool DataGridAccessible::currentCellOutsideView(const View &inView) const
{
    int row = -1;
    int column = -1;
    if (!currentCellPosition(&row, &column))
        return false;
    const int index = shownIndex(column);
    return row < inView.firstRow || row > inView.lastRow || inView.position(index) < 0;
}

// The children: the titles of the shown columns, then the cells in view row by row, then the
// current cell when it is not among them.

int DataGridAccessible::childCount() const
{
    if (!isValid())
        return 0;
    const View v = view();
    return int(shownColumns().size()) + v.rows() * v.columns()
        + (currentCellOutsideView(v) ? 1 : 0);
}

QAccessibleInterface *DataGridAccessible::child(int index) const
{
    if (!isValid() || index < 0)
        return nullptr;
    const std::vector<int> &shown = shownColumns();
    if (index < int(shown.size()))
        return titleFor(shown[static_cast<size_t>(index)]);
    index -= int(shown.size());
    const View v = view();
    if (index < v.rows() * v.columns()) {
        const int row = v.firstRow + index / v.columns();
        const int column
            = shown[static_cast<size_t>(v.shown[static_cast<size_t>(index % v.columns())])];
        return cellFor(row, column);
    }
    if (index == v.rows() * v.columns() && currentCellOutsideView(v))
        return currentCell();
    return nullptr;
}

int DataGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!isValid() || !child)
        return -1;
    if (const auto *title = dynamic_cast<const DataGridTitleAccessible *>(child))
        return title->owner() == this ? shownIndex(title->gridColumn()) : -1;
    const auto *cell = dynamic_cast<const DataGridCellAccessible *>(child);
    if (!cell || cell->owner() != this || !cell->isValid())
        return -1;
    const int column = shownIndex(cell->gridColumn());
    if (column < 0)
        return -1;
    const View v = view();
    const int titles = int(shownColumns().size());
    if (const int position = v.position(column);
        cell->row() >= v.firstRow && cell->row() <= v.lastRow && position >= 0) {
        return titles + (cell->row() - v.firstRow) * v.columns() + position;
    }
    int currentRow = -1;
    int currentColumn = -1;
    if (currentCellPosition(&currentRow, &currentColumn) && currentRow == cell->row()
        && currentColumn == cell->gridColumn()) {
        return titles + v.rows() * v.columns();
    }
    return -1;
}

QAccessibleInterface *DataGridAccessible::childAt(int x, int y) const
{
    if (!isValid() || !rect().contains(x, y) || shownColumns().empty())
        return nullptr;
    // A point anywhere on the grid names the cell nearest to it: a client that looks for the
    // first and last rows in view asks at the grid's edges, where the frame and the scroll bars
    // are.
    const QWidget *viewport = m_grid->viewport();
    const QPoint at = viewport->mapFromGlobal(QPoint(x, y));
    const auto nearestColumn = [this, viewport](int atX) {
        const std::vector<int> &shown = shownColumns();
        const int clamped = std::clamp(atX, 0, std::max(viewport->width() - 1, 0));
        // The grid answers for the name column it holds at its left edge when scrolled right.
        const QModelIndex hit = m_grid->indexAt(QPoint(clamped, 0));
        const int column = hit.isValid() ? hit.column() : m_grid->columnAt(clamped);
        if (column >= 0 && shownIndex(column) >= 0)
            return column;
        // Beyond the last column, or left of the first.
        return clamped <= 0 ? shown.front() : shown.back();
    };
    if (at.y() < 0)
        return titleFor(nearestColumn(at.x()));
    if (rowCount() == 0)
        return nullptr;
    int row = m_grid->rowAt(std::clamp(at.y(), 0, std::max(viewport->height() - 1, 0)));
    if (row < 0)
        row = rowCount() - 1;
    return cellFor(row, nearestColumn(at.x()));
}

QAccessibleInterface *DataGridAccessible::focusChild() const
{
    if (!isValid() || !m_grid->hasFocus())
        return nullptr;
    return currentCell();
}

// The table.

QAccessibleInterface *DataGridAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface *DataGridAccessible::summary() const
{
    return nullptr;
}

QString DataGridAccessible::columnDescription(int column) const
{
    if (!isValid() || column < 0 || column >= columnCount())
        return {};
    return m_grid->model()
        ->headerData(shownColumns()[static_cast<size_t>(column)], Qt::Horizontal, Qt::DisplayRole)
        .toString();
}

QString DataGridAccessible::rowDescription(int) const
{
    // The indicator at the left marks the current row and says nothing of its own.
    return {};
}

int DataGridAccessible::columnCount() const
{
    return isValid() ? int(shownColumns().size()) : 0;
}

int DataGridAccessible::rowCount() const
{
    return isValid() ? m_grid->model()->rowCount() : 0;
}

QAccessibleInterface *DataGridAccessible::cellAt(int row, int column) const
{
    if (!isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        // Qt's AT-SPI bridge (6.4 and 6.8) uses the cell of some requests (IsSelected,
        // GetRowExtentAt, GetRowHeader, ...) without looking whether there is one: a screen
        // reader asking about a row that a delete has just taken away would crash the program.
        // To the bridge, a cell out of range is a cell of nothing.
        static NoCellAccessible noCell;
        return answeringScreenReader() ? &noCell : nullptr;
    }
    return cellFor(row, shownColumns()[static_cast<size_t>(column)]);
}

int DataGridAccessible::selectedCellCount() const
{
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> DataGridAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (const int row : selectedRows()) {
        for (int column = 0; column < columnCount(); ++column)
            cells.append(cellAt(row, column));
    }
    return cells;
}

int DataGridAccessible::selectedColumnCount() const
{
    return 0;
}

int DataGridAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> DataGridAccessible::selectedColumns() const
{
    return {};
}

QList<int> DataGridAccessible::selectedRows() const
{
    // The grid selects whole rows, and only the current one.
    int row = -1;
    int column = -1;
    if (!isValid() || !currentCellPosition(&row, &column))
        return {};
    return {row};
}

bool DataGridAccessible::isColumnSelected(int) const
{
    return false;
}

bool DataGridAccessible::isRowSelected(int row) const
{
    const QList<int> rows = selectedRows();
    return !rows.isEmpty() && rows.front() == row;
}

bool DataGridAccessible::selectRow(int row)
{
    // Selecting a row makes it the current one, as a click on it does.
    MemTable *table = isValid() ? m_grid->table() : nullptr;
    if (!table || row < 0 || row >= rowCount())
        return false;
    table->setCurrentRow(row);
    return true;
}

bool DataGridAccessible::selectColumn(int)
{
    return false;
}

bool DataGridAccessible::unselectRow(int)
{
    return false;
}

bool DataGridAccessible::unselectColumn(int)
{
    return false;
}

void DataGridAccessible::modelChange(QAccessibleTableModelChangeEvent *) { }

// Cell objects.

DataGridCellAccessible *DataGridAccessible::cellFor(int row, int gridColumn) const
{
    const MemTable *table = m_grid ? m_grid->table() : nullptr;
    if (!table || row < 0 || row >= rowCount() || shownIndex(gridColumn) < 0)
        return nullptr;
    const qint64 record = table->bookmarkAt(row);
    const quint64 key = keyOf(record, gridColumn);
    if (DataGridCellAccessible *cell = m_cells.value(key).cell) {
        touch(cell);
        return cell;
    }
    auto *cell = new DataGridCellAccessible(this, record, gridColumn, row);
    m_cells.insert(key, {cell, QAccessible::registerAccessibleInterface(cell)});
    touch(cell);
    if (m_cells.size() > RecentCells + DropBatch)
        trimCells();
    return cell;
}

DataGridCellAccessible *DataGridAccessible::currentCell() const
{
    int row = -1;
    int column = -1;
    return currentCellPosition(&row, &column) ? cellFor(row, column) : nullptr;
}

DataGridTitleAccessible *DataGridAccessible::titleFor(int gridColumn) const
{
    if (!m_grid || shownIndex(gridColumn) < 0)
        return nullptr;
    if (m_titles.size() <= size_t(gridColumn))
        m_titles.resize(static_cast<size_t>(gridColumn) + 1);
    TitleRef &ref = m_titles[static_cast<size_t>(gridColumn)];
    if (!ref.title) {
        ref.title = new DataGridTitleAccessible(this, gridColumn);
        ref.id = QAccessible::registerAccessibleInterface(ref.title);
    }
    return ref.title;
}

void DataGridAccessible::touch(DataGridCellAccessible *cell) const
{
    cell->m_lastUse = ++m_clock;
}

void DataGridAccessible::trimCells() const
{
    int row = -1;
    int column = -1;
    const quint64 current = currentCellPosition(&row, &column)
        ? keyOf(m_grid->table()->bookmarkAt(row), column)
        : NoCell;
    std::vector<DataGridCellAccessible *> cells;
    cells.reserve(static_cast<size_t>(m_cells.size()));
    for (const CellRef &ref : std::as_const(m_cells)) {
        if (ref.cell->key() != current)
            cells.push_back(ref.cell);
    }
    if (cells.size() <= size_t(RecentCells))
        return;
    const auto oldest = cells.begin() + (static_cast<std::ptrdiff_t>(cells.size()) - RecentCells);
    std::nth_element(cells.begin(), oldest, cells.end(),
                     [](const DataGridCellAccessible *a, const DataGridCellAccessible *b) {
                         return a->m_lastUse < b->m_lastUse;
                     });
    destroyCells(std::vector<DataGridCellAccessible *>(cells.begin(), oldest));
}

void DataGridAccessible::destroyCells(const std::vector<DataGridCellAccessible *> &cells) const
{
    if (cells.empty())
        return;
    if (QAccessible::isActive()) {
        for (DataGridCellAccessible *cell : cells) {
            QAccessibleEvent event(cell, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
    }
    advanceIds();
    for (DataGridCellAccessible *cell : cells) {
        const QAccessible::Id id = m_cells.take(cell->key()).id;
        cell->m_row = -1;
        QAccessible::deleteAccessibleInterface(id);
    }
}

void DataGridAccessible::destroyTitles(const std::vector<DataGridTitleAccessible *> &titles) const
{
    if (titles.empty())
        return;
    if (QAccessible::isActive()) {
        for (DataGridTitleAccessible *title : titles) {
            QAccessibleEvent event(title, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
    }
    advanceIds();
    for (DataGridTitleAccessible *title : titles) {
        TitleRef &ref = m_titles[static_cast<size_t>(title->gridColumn())];
        const QAccessible::Id id = ref.id;
        ref = {};
        QAccessible::deleteAccessibleInterface(id);
    }
}

void DataGridAccessible::advanceIds() const
{
    // Qt hands out the id after the last one it gave, or that same id again once its object is
    // gone. A fresh marker takes the next id, so the ids of the objects deleted after it are
    // below the counter and come round again only after two thousand million more objects.
    const QAccessible::Id previous = m_idMarker;
    m_idMarker = QAccessible::registerAccessibleInterface(new IdMarker);
    if (previous)
        QAccessible::deleteAccessibleInterface(previous);
}

// Rows coming and going.

void DataGridAccessible::rowsAboutToBeRemoved(int first, int last)
{
    std::vector<DataGridCellAccessible *> leaving;
    for (const CellRef &ref : std::as_const(m_cells)) {
        if (ref.cell->row() >= first && ref.cell->row() <= last)
            leaving.push_back(ref.cell);
    }
    destroyCells(leaving);
}

void DataGridAccessible::rowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    for (const CellRef &ref : std::as_const(m_cells)) {
        if (ref.cell->m_row > last)
            ref.cell->m_row -= count;
    }
    checkFocusLater();
}

void DataGridAccessible::rowsInserted(int first, int last)
{
    const int count = last - first + 1;
    for (const CellRef &ref : std::as_const(m_cells)) {
        if (ref.cell->m_row >= first)
            ref.cell->m_row += count;
    }
    checkFocusLater();
}

void DataGridAccessible::modelReset()
{
    m_shownKnown = false;
    const MemTable *table = m_grid ? m_grid->table() : nullptr;
    // Where each record with a cell object is listed now: one pass over the rows, each row's
    // record looked up in a mark per record (up to the largest record with a cell).
    qint64 largest = -1;
    for (const CellRef &ref : std::as_const(m_cells))
        largest = std::max(largest, ref.cell->record());
    std::vector<int> rowOf(static_cast<size_t>(largest + 1), -1);
    std::vector<bool> wanted(static_cast<size_t>(largest + 1), false);
    size_t toFind = 0;
    for (const CellRef &ref : std::as_const(m_cells)) {
        const auto record = static_cast<size_t>(ref.cell->record());
        if (!wanted[record]) {
            wanted[record] = true;
            ++toFind;
        }
    }
    const int rows = table ? table->rowCount() : 0;
    for (int row = 0; row < rows && toFind > 0; ++row) {
        const qint64 record = table->bookmarkAt(row);
        if (record <= largest && wanted[static_cast<size_t>(record)]) {
            wanted[static_cast<size_t>(record)] = false;
            rowOf[static_cast<size_t>(record)] = row;
            --toFind;
        }
    }
    std::vector<DataGridCellAccessible *> leaving;
    for (const CellRef &ref : std::as_const(m_cells)) {
        if (rowOf[static_cast<size_t>(ref.cell->record())] < 0
            || shownIndex(ref.cell->gridColumn()) < 0)
            leaving.push_back(ref.cell);
    }
    // Told with the rows they had, while they still count as listed.
    destroyCells(leaving);
    for (const CellRef &ref : std::as_const(m_cells))
        ref.cell->m_row = rowOf[static_cast<size_t>(ref.cell->record())];
    destroyTitles(titlesWhere([this](int column) { return shownIndex(column) < 0; }));
    checkFocusLater();
}

// Focus.

void DataGridAccessible::announceCurrentCell(bool always)
{
    if (!isValid() || !m_grid->hasFocus()) {
        m_announced = NoCell;
        return;
    }
    DataGridCellAccessible *cell = currentCell();
    if (!cell)
        return;
    if (!always && cell->key() == m_announced)
        return;
    m_announced = cell->key();
    QAccessibleEvent event(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void DataGridAccessible::checkFocusLater()
{
    // After a change of rows the grid's cursor settles only when the table has said where its
    // current row ended up; the cell with the focus is told then, if it is another one.
    if (m_focusCheckQueued || !m_grid || !m_grid->hasFocus())
        return;
    m_focusCheckQueued = true;
    QMetaObject::invokeMethod(
        m_grid,
        [grid = m_grid] {
            if (DataGridAccessible *table = grid->m_accessible) {
                table->m_focusCheckQueued = false;
                table->announceCurrentCell(false);
            }
        },
        Qt::QueuedConnection);
}
