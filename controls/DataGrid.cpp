#include "controls/DataGrid.h"

#include "carddata/DataSource.h"
#include "carddata/MemTable.h"
#include "controls/AccessibleNames.h"
#include "controls/DataGridAccessible.h"
#include "controls/DataGridModel.h"
#include "controls/GridFindDialog.h"
#include "controls/GridItemDelegate.h"
#include "controls/IndicatorHeader.h"
#include "controls/MultiTitleHeader.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int UnboundColumnWidth = 64;

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    // A screen reader reads the grid through its own accessible table, not Qt's, which keeps a
    // persistent model index for every cell it was ever asked for. Qt keeps the first interface
    // made for the grid, and setting the grid up here already asks for one.
    , m_model((DataGridAccessible::installFactory(), new DataGridModel(this)))
    , m_titleHeader(new MultiTitleHeader(this))
    , m_indicator(new IndicatorHeader(this))
    , m_delegate(new GridItemDelegate(this))
{
    setHorizontalHeader(m_titleHeader);
    setVerticalHeader(m_indicator);
    setItemDelegate(m_delegate);
    setModel(m_model);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    // Tab leaves the grid for the next control instead of walking its cells; the arrows move.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);

    m_titleHeader->setMinimumSectionSize(8);
    // A click on the indicator picks that row, as a click on the row does.
    m_indicator->setSectionsClickable(true);
    m_indicator->setMinimumSectionSize(1);
    m_indicator->viewport()->installEventFilter(this);
    m_titleHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_titleHeader, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupContextMenu(m_titleHeader->mapToGlobal(pos)); });
    nameScrollBars(this);
    applyRowHeight();

    connect(m_titleHeader, &QHeaderView::sectionClicked, this, &DataGrid::titleBtnClick);
    // After a rebuild the table names its current row itself; until then there is none.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { followTableRow(table() ? table()->currentRow() : -1); });
    // A row inserted above the cursor moves it down without a current-change signal.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        m_indicator->setIndicatorRow(currentIndex().isValid() ? currentIndex().row() : -1);
    });
    // A width the user drags becomes the column's width from then on.
    connect(m_titleHeader, &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) {
                if (!m_applyingWidths && newSize > 0 && column < m_columns.size())
                    m_columns[column].width = newSize;
            });
}

DataGrid::~DataGrid()
{
    // The cells a screen reader holds go while the grid can still say whose cells they were.
    if (m_accessible)
        m_accessible->detach();
}

void DataGrid::announceCurrentCell(bool always)
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    // Made on demand: the focus event for the grid itself makes it anyway.
    if (!m_accessible)
        QAccessible::queryAccessibleInterface(this);
    if (m_accessible)
        m_accessible->announceCurrentCell(always);
}

void DataGrid::setDataSource(DataSource *source)
{
    m_source = source;
    MemTable *table = source ? source->dataSet() : nullptr;
    disconnect(m_currentRowConnection);
    m_model->setTable(table);
    if (table) {
        m_currentRowConnection
            = connect(table, &MemTable::currentRowChanged, this, &DataGrid::followTableRow);
    }
    applyWidths();
    followTableRow(table ? table->currentRow() : -1);
}

DataSource *DataGrid::dataSource() const
{
    return m_source;
}

MemTable *DataGrid::table() const
{
    return m_model->table();
}

void DataGrid::setColumns(const QList<DataGridColumn> &columns)
{
    m_columns = columns;
    m_model->setColumns(columns);
    m_titleHeader->setTitles(columns);
    m_applyingWidths = true;
    for (int i = 0; i < m_columns.size(); ++i)
        setColumnHidden(i, !m_columns[i].visible);
    m_applyingWidths = false;
    applyWidths();
    m_titleHeader->titlesChanged();
    followTableRow(table() ? table()->currentRow() : -1);
    if (m_accessible)
        m_accessible->columnsChanged();
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    // The header keeps a hidden section's size and gives it back on showing.
    m_applyingWidths = true;
    setColumnHidden(column, !visible);
    m_applyingWidths = false;
    m_titleHeader->titlesChanged();
    // Keep the cursor on a shown column, so that searching the current column finds something.
    const QModelIndex current = currentIndex();
    if (current.isValid() && isColumnHidden(current.column())) {
        const int shown = firstVisibleColumn();
        if (shown >= 0)
            setCurrentIndex(m_model->index(current.row(), shown));
    }
    if (m_accessible)
        m_accessible->columnsChanged();
}

bool DataGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].visible;
}

void DataGrid::setSortMarker(int column, SortMarker marker)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].sortMarker = marker;
    m_titleHeader->setSortMarker(column, marker);
}

SortMarker DataGrid::sortMarker(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].sortMarker
                                                    : SortMarker::None;
}

int DataGrid::defaultColumnWidth(int column) const
{
    const MemField *field = m_model->columnField(column);
    if (!field)
        return UnboundColumnWidth;
    return field->displayWidth() * fontMetrics().horizontalAdvance(u'0') + 4;
}

void DataGrid::applyWidths()
{
    m_applyingWidths = true;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int width = m_columns[i].width >= 0 ? m_columns[i].width : defaultColumnWidth(i);
        setColumnWidth(i, width);
    }
    m_applyingWidths = false;
}

void DataGrid::applyRowHeight()
{
    // One fixed height for every row: the view never measures rows, whatever their number.
    m_indicator->setDefaultSectionSize(fontMetrics().height() + 4);
}

int DataGrid::firstVisibleColumn() const
{
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (!isColumnHidden(i))
            return i;
    }
    return -1;
}

void DataGrid::followTableRow(int row)
{
    m_followingTable = true;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clear();
        m_indicator->setIndicatorRow(row < m_model->rowCount() ? row : -1);
    } else {
        const QModelIndex current = currentIndex();
        const int column = current.isValid() && !isColumnHidden(current.column())
            ? current.column()
            : firstVisibleColumn();
        const QModelIndex index = m_model->index(row, std::max(column, 0));
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_indicator->setIndicatorRow(row);
        // Bring the row into view without scrolling sideways.
        const int top = rowViewportPosition(row);
        if (top < 0 || top + rowHeight(row) > viewport()->height()) {
            const int horizontal = horizontalScrollBar()->value();
            scrollTo(index);
            horizontalScrollBar()->setValue(horizontal);
        }
    }
    m_followingTable = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Past QTableView's own: it tells assistive technology of a focused cell, by a child number
    // of Qt's table, whether or not the grid has the focus.
    QAbstractItemView::currentChanged(current, previous);
    m_indicator->setIndicatorRow(current.isValid() ? current.row() : -1);
    // While rows change, the cell the focus ends on is told once they have (DataGridAccessible).
    if (!m_model->isChangingRows())
        announceCurrentCell(false);
    // While the table inserts, removes or rebuilds rows, the view moves its cursor by itself;
    // the table says where its current row ends up afterwards.
    if (m_followingTable || m_model->isChangingRows() || !table() || !current.isValid())
        return;
    if (current.row() != table()->currentRow())
        table()->setCurrentRow(current.row());
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Past QTableView's own, which names the selected cell by a child number of Qt's table; the
    // selection is always the current row, which the focus event names.
    QAbstractItemView::selectionChanged(selected, deselected);
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const
{
    // The current row always stays highlighted: Ctrl+click does not clear it.
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return flags;
}

bool DataGrid::isGridShortcut(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_F);
}

bool DataGrid::event(QEvent *event)
{
    // While the grid has the focus, its own keys win over window shortcuts on the same keys.
    if (event->type() == QEvent::ShortcutOverride
        && isGridShortcut(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && modifiers == Qt::NoModifier) {
        // Enter opens the current row, as a double click does.
        event->accept();
        Q_EMIT dblClick();
        return;
    }
    if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        // The context menu's other key, beside the Menu key.
        event->accept();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        return;
    }
    if (!isGridShortcut(event)) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->key() == Qt::Key_Delete)
        confirmDelete();
    else
        showFindDialog();
}

void DataGrid::showFindDialog()
{
    GridFindDialog *dialog = findDialog();
    dialog->prepare();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DataGrid::keyboardSearch(const QString &search)
{
    // Typing does not jump between rows: that would read every row's text on a large table, and
    // the find dialog is the grid's way to search.
    Q_UNUSED(search);
}

void DataGrid::confirmDelete()
{
    if (!table() || table()->isEmpty())
        return;
    // The card the user confirms is the one current now. The box runs its own event loop, in
    // which a pending filtering pass or anything else may move the cursor, take that card out of
    // the list, or take the grid or the table away.
    const QPointer<DataGrid> self(this);
    const QPointer<MemTable> confirmedTable(table());
    const qint64 confirmed = table()->bookmark();
    const QPointer<QMessageBox> box(new QMessageBox(QMessageBox::Question, u"Подтверждение"_s,
                                                    u"Delete record?"_s,
                                                    QMessageBox::Ok | QMessageBox::Cancel, this));
    box->setDefaultButton(QMessageBox::Ok);
    const int answer = box->exec();
    delete box.data();
    if (!self || answer != QMessageBox::Ok || !confirmedTable || confirmedTable != table())
        return;
    // A card no longer listed is not deleted: the user cannot see what would go.
    if (confirmedTable->gotoBookmark(confirmed))
        confirmedTable->deleteCurrent();
}

GridFindDialog *DataGrid::findDialog()
{
    if (!m_findDialog)
        m_findDialog = new GridFindDialog(this, this);
    return m_findDialog;
}

bool DataGrid::findNext(const GridFindOptions &options)
{
    if (!table() || table()->isEmpty() || options.text.isEmpty())
        return false;

    // Unbound and yes/no columns show no text, so they can hold no match.
    QList<int> columns;
    const auto searchable = [this](int column) {
        return column >= 0 && !isColumnHidden(column) && m_model->columnField(column);
    };
    if (options.currentColumnOnly) {
        const QModelIndex current = currentIndex();
        const int column = current.isValid() && !isColumnHidden(current.column())
            ? current.column()
            : firstVisibleColumn();
        if (searchable(column))
            columns.append(column);
    } else {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (searchable(column))
                columns.append(column);
        }
    }
    if (columns.isEmpty())
        return false;

    const int rows = table()->rowCount();
    const int step = options.up ? -1 : 1;
    int row = table()->currentRow();
    if (row < 0)
        row = options.up ? rows : -1;
    // Every row once, the current row last.
    for (int i = 0; i < rows; ++i) {
        row = (row + step + rows) % rows;
        for (const int column : std::as_const(columns)) {
            if (gridTextMatches(m_model->cellText(row, column), options)) {
                table()->setCurrentRow(row);
                setCurrentIndex(m_model->index(row, column));
                scrollTo(currentIndex());
                return true;
            }
        }
    }
    return false;
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // On a row, that row becomes current; below the last row the current row stays. Either way
    // the current row is opened.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        QTableView::mouseDoubleClickEvent(event);
    event->accept();
    openRow(index.isValid() ? index.row() : -1);
}

void DataGrid::openRow(int row)
{
    if (row >= 0 && table() && table()->currentRow() != row)
        table()->setCurrentRow(row);
    Q_EMIT dblClick();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the indicator opens its row, or the current row below the last one.
    if (watched == m_indicator->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            openRow(m_indicator->logicalIndexAt(mouse->position().toPoint()));
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update(); // the focus frame
    // Qt tells of the grid itself getting the focus after this returns; the current cell is
    // told after that, so that a screen reader lands on the card, not on the bare table.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(
            this, [this] { announceCurrentCell(true); }, Qt::QueuedConnection);
}

void DataGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
    if (m_accessible)
        m_accessible->focusLost();
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the menu opens at the current row, else where the mouse is.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = currentIndex();
        const QRect rect = current.isValid() ? visualRect(current) : QRect();
        at = viewport()->mapToGlobal(rect.isValid() && viewport()->rect().contains(rect.center())
                                         ? rect.bottomLeft()
                                         : QPoint(0, 0));
    }
    popupContextMenu(at);
    event->accept();
}

void DataGrid::popupContextMenu(const QPoint &globalPos)
{
    QMenu *menu = createContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QMenu *DataGrid::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"gridMenu"_s);
    const bool rows = table() && !table()->isEmpty();
    if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::dblClick))) {
        QAction *open = menu->addAction(m_openActionText);
        connect(open, &QAction::triggered, this, [this] { Q_EMIT dblClick(); });
        open->setObjectName(u"gridOpen"_s);
        open->setShortcut(QKeySequence(Qt::Key_Enter)); // shown as "Enter"
        open->setEnabled(rows);
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::titleBtnClick))) {
        QMenu *sort = menu->addMenu(u"Сортировать по"_s);
        sort->setObjectName(u"gridSort"_s);
        for (int column = 0; column < gridColumnCount(); ++column) {
            if (!isColumnVisible(column))
                continue;
            QAction *byColumn = sort->addAction(spokenTitle(m_columns[column].title));
            connect(byColumn, &QAction::triggered, this,
                    [this, column] { Q_EMIT titleBtnClick(column); });
            byColumn->setCheckable(true);
            byColumn->setChecked(m_columns[column].sortMarker != SortMarker::None);
        }
    }
    QAction *find = menu->addAction(u"Найти…"_s);
    connect(find, &QAction::triggered, this, &DataGrid::showFindDialog);
    find->setObjectName(u"gridFind"_s);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    find->setEnabled(rows);
    menu->addSeparator();
    QAction *remove = menu->addAction(u"Удалить запись…"_s);
    connect(remove, &QAction::triggered, this, &DataGrid::confirmDelete);
    remove->setObjectName(u"gridDelete"_s);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    remove->setEnabled(rows);
    return menu;
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    paintColumnLinesBelowRows();
    if (hasFocus()) {
        // The sign that the keys go to the grid: a frame in the highlight colour.
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

void DataGrid::paintColumnLinesBelowRows()
{
    if (!showGrid())
        return;
    // The column lines run on below the last row to the bottom of the grid.
    const int rows = m_model->rowCount();
    const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    const int bottom = viewport()->height();
    if (top >= bottom)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto gridColor
        = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    QPainter painter(viewport());
    painter.setPen(QPen(QColor::fromRgba(gridColor), 1, gridStyle()));
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        if (x >= 0 && x < viewport()->width())
            painter.drawLine(x, top, x, bottom);
    }
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        applyRowHeight();
        applyWidths();
        m_titleHeader->titlesChanged();
    }
}
