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
#include "controls/PixelLines.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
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
    // The grid draws its lines itself, in whole device pixels (see PixelLines).
    setShowGrid(false);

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
        // Into view only when out of it: scrolling lays the view out at once, which a delete or
        // a filtering pass would otherwise pay for on every row change.
        const int top = rowViewportPosition(row);
        if (top < 0 || top + rowHeight(row) > viewport()->height())
            scrollTo(index);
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
    const bool plainOrCtrl = modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
    if (plainOrCtrl && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        // The grid has no cell cursor: Home and End go to the first and the last row, with or
        // without Ctrl, and leave the columns where they are.
        event->accept();
        goToRow(event->key() == Qt::Key_Home ? 0 : m_model->rowCount() - 1);
        return;
    }
    if (plainOrCtrl && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Left and Right scroll the columns, by a column, or by a page with Ctrl.
        event->accept();
        const int direction = event->key() == Qt::Key_Right ? 1 : -1;
        if (modifiers == Qt::ControlModifier) {
            horizontalScrollBar()->triggerAction(direction > 0
                                                     ? QAbstractSlider::SliderPageStepAdd
                                                     : QAbstractSlider::SliderPageStepSub);
        } else {
            scrollByColumn(direction);
        }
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

void DataGrid::goToRow(int row)
{
    const QModelIndex current = currentIndex();
    const int column = current.isValid() && !isColumnHidden(current.column())
        ? current.column()
        : firstVisibleColumn();
    if (row < 0 || row >= m_model->rowCount() || column < 0)
        return;
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      QItemSelectionModel::ClearAndSelect
                                          | QItemSelectionModel::Rows);
}

void DataGrid::scrollByColumn(int direction)
{
    // The left edges of the columns that scroll, in the content's coordinates; the first of
    // them that lies at or right of the scrolled area's left edge is the one in view there.
    QScrollBar *bar = horizontalScrollBar();
    const int fixedWidth = fixedColumnWidth();
    const int at = bar->value() + fixedWidth;
    int target = direction > 0 ? bar->maximum() + fixedWidth : fixedWidth;
    for (int visual = 0; visual < m_titleHeader->count(); ++visual) {
        const int column = m_titleHeader->logicalIndex(visual);
        if (isColumnHidden(column) || column == m_nameColumn)
            continue;
        const int left = m_titleHeader->sectionPosition(column);
        if (direction > 0 && left > at) {
            target = left;
            break;
        }
        if (direction < 0 && left < at)
            target = left;
    }
    bar->setValue(target - fixedWidth);
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The whole row is the cursor, so following it never scrolls sideways: the columns stay
    // where the user put them. The view's own sideways step is undone before it is shown.
    QScrollBar *bar = horizontalScrollBar();
    const QSignalBlocker quiet(bar);
    const int sideways = bar->value();
    QTableView::scrollTo(index, hint);
    bar->setValue(sideways);
}

void DataGrid::scrollColumnIntoView(int column)
{
    if (column < 0 || column >= m_model->columnCount() || isColumnHidden(column)
        || column == m_nameColumn)
        return;
    QScrollBar *bar = horizontalScrollBar();
    const int left = m_titleHeader->sectionPosition(column) - fixedColumnWidth();
    const int right
        = m_titleHeader->sectionPosition(column) + columnWidth(column) - viewport()->width();
    if (bar->value() > left)
        bar->setValue(left);
    else if (bar->value() < right)
        bar->setValue(std::min(right, left));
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
    if (!table() || table()->isEmpty() || table()->currentRow() < 0 || m_confirmingDelete)
        return;
    // The card the user confirms is the one current now. The box runs its own event loop; the
    // window holds its filtering back meanwhile (deleteConfirmation), but anything else may still
    // move the cursor, take that card out of the list, or take the grid or the table away.
    const QPointer<DataGrid> self(this);
    const QPointer<MemTable> confirmedTable(table());
    const qint64 confirmed = table()->bookmark();
    const QString name = m_nameColumn >= 0 && m_nameColumn < m_model->columnCount()
        ? m_model->cellText(table()->currentRow(), m_nameColumn)
        : QString();
    const QPointer<QMessageBox> box(new QMessageBox(QMessageBox::Question, u"Подтверждение"_s,
                                                    u"Delete record?"_s,
                                                    QMessageBox::Ok | QMessageBox::Cancel, this));
    box->setDefaultButton(QMessageBox::Ok);
    // Which card goes, in the box itself.
    box->setInformativeText(name);
    makeRoomForTitle(box);
    m_confirmingDelete = true;
    Q_EMIT deleteConfirmation(true);
    const int answer = box->exec();
    delete box.data();
    if (!self)
        return;
    // A card no longer listed is not deleted: the user cannot see what would go.
    if (answer == QMessageBox::Ok && confirmedTable && confirmedTable == table()
        && confirmedTable->gotoBookmark(confirmed))
        confirmedTable->deleteCurrent();
    m_confirmingDelete = false;
    Q_EMIT deleteConfirmation(false);
}

void DataGrid::makeRoomForTitle(QMessageBox *box)
{
    // A message box is as wide as its text and buttons; the window manager then cuts its title
    // to the room left beside its buttons. The title's width in the title bar's bold font, and
    // room for four title bar buttons, is what the box needs at least.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int buttons = 4 * (metrics.height() + 8);
    const int needed = metrics.horizontalAdvance(box->windowTitle()) * 6 / 5 + buttons;
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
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
                scrollColumnIntoView(column);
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
    // The view paints the cells (it draws no lines of its own: showGrid is off); the grid adds
    // its lines, the name column over the scrolled columns, and the focus frame.
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    const PixelLines lines(painter);
    paintLines(lines);
    paintFixedColumn(painter, lines);
    if (hasFocus()) {
        // The sign that the keys go to the grid: a frame in the highlight colour.
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

QColor DataGrid::lineColour() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
}

void DataGrid::paintLines(const PixelLines &lines) const
{
    if (m_model->columnCount() == 0)
        return;
    const QColor colour = lineColour();
    // The right end of the columns; the row lines stop there.
    int right = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!isColumnHidden(column))
            right = std::max(right, columnViewportPosition(column) + columnWidth(column));
    }
    right = std::min(right, viewport()->width());
    const int rows = m_model->rowCount();
    const int first = rows > 0 ? std::max(rowAt(0), 0) : 0;
    const int atBottom = rowAt(viewport()->height() - 1);
    const int last = rows > 0 ? (atBottom < 0 ? rows - 1 : atBottom) : -1;
    for (int row = first; row <= last; ++row) {
        if (!isRowHidden(row))
            lines.horizontal(rowViewportPosition(row) + rowHeight(row), 0, right, colour);
    }
    // The column lines run on below the last row to the bottom of the grid.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const int x = columnViewportPosition(column) + columnWidth(column);
        if (x > 0 && x <= viewport()->width())
            lines.vertical(x, 0, viewport()->height(), colour);
    }
}

void DataGrid::paintFixedColumn(QPainter &painter, const PixelLines &lines) const
{
    // Scrolled right, the name column is painted over the left edge of the scrolled columns, so
    // that every row still says whose it is.
    const int width = fixedColumnWidth();
    if (width == 0 || horizontalOffset() == 0)
        return;
    const int left = m_titleHeader->sectionPosition(m_nameColumn);
    const int height = viewport()->height();
    painter.fillRect(QRect(left, 0, width, height), palette().brush(QPalette::Base));

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = lineColour();
    const int rows = m_model->rowCount();
    for (int row = rows > 0 ? std::max(rowAt(0), 0) : rows; row < rows; ++row) {
        const int top = rowViewportPosition(row);
        if (top >= height)
            break;
        if (isRowHidden(row))
            continue;
        // As the view paints a cell.
        const QModelIndex index = m_model->index(row, m_nameColumn);
        QStyleOptionViewItem cell = option;
        cell.rect = visualRect(index);
        if (selectionModel()->isSelected(index))
            cell.state |= QStyle::State_Selected;
        if (index == currentIndex() && hasFocus())
            cell.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, cell, index);
        lines.horizontal(top + rowHeight(row), left, left + width, colour);
    }
    // A darker edge sets the name column apart from the columns sliding under it.
    lines.vertical(left + width, 0, height, palette().color(QPalette::Mid));
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The view moves what it painted and paints only the strip that comes into view; the name
    // column and the focus frame stay where they are, so the grid is painted anew.
    viewport()->update();
    if (dx != 0)
        m_titleHeader->viewport()->update();
}

QRect DataGrid::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    // The name column's cells stay at the left edge while the other columns scroll.
    if (index.isValid() && index.column() == m_nameColumn && fixedColumnWidth() > 0)
        rect.translate(horizontalOffset(), 0);
    return rect;
}

QModelIndex DataGrid::indexAt(const QPoint &point) const
{
    const int width = fixedColumnWidth();
    if (width > 0 && point.x() >= 0) {
        const int left = m_titleHeader->sectionPosition(m_nameColumn);
        if (point.x() >= left && point.x() < left + width) {
            const int row = rowAt(point.y());
            return row >= 0 ? m_model->index(row, m_nameColumn) : QModelIndex();
        }
    }
    return QTableView::indexAt(point);
}

void DataGrid::setNameColumn(int column)
{
    m_nameColumn = column;
    m_titleHeader->setFixedColumn(column);
    viewport()->update();
}

int DataGrid::fixedColumnWidth() const
{
    // The name column stays in place while it is the first column shown.
    if (m_nameColumn < 0 || m_nameColumn >= m_model->columnCount() || isColumnHidden(m_nameColumn)
        || firstVisibleColumn() != m_nameColumn)
        return 0;
    return columnWidth(m_nameColumn);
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
