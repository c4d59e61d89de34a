#pragma once

#include "controls/DataGridColumn.h"

#include <QList>
#include <QPointer>
#include <QTableView>

class DataGridAccessible;
class DataGridModel;
class DataSource;
class GridFindDialog;
class GridItemDelegate;
class IndicatorHeader;
class MemTable;
class MultiTitleHeader;
class PixelLines;
class QMenu;
class QMessageBox;
struct GridFindOptions;

// The data grid: a read-only, row-selecting view of a data source's table with multi-level
// titles, title buttons, sort markers, key lists, a current-row indicator, tool tips for cut-off
// cells, Ctrl+Delete with confirmation and a find dialog (Ctrl+F). The table's current row and
// the grid's current row follow each other.
class DataGrid final : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // May come before or after the columns.
    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    MemTable *table() const;

    void setColumns(const QList<DataGridColumn> &columns);
    int gridColumnCount() const { return static_cast<int>(m_columns.size()); }
    // The definition, with the width the user gave the column by dragging, if any.
    const DataGridColumn &gridColumn(int i) const { return m_columns.at(i); }
    // Hiding keeps the column's width and sort marker.
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setSortMarker(int column, SortMarker marker);
    SortMarker sortMarker(int column) const;

    // The column whose text names a row (a person's name): while it is the first column shown,
    // it stays at the left edge when the other columns scroll, and the delete box names the row
    // by it. -1, the default: none.
    void setNameColumn(int column);
    int nameColumn() const { return m_nameColumn; }
    // The width the name column keeps at the left edge; 0 when none stays there.
    int fixedColumnWidth() const;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The width a column takes when its definition gives none.
    int defaultColumnWidth(int column) const;

    DataGridModel *gridModel() const { return m_model; }
    MultiTitleHeader *titleHeader() const { return m_titleHeader; }
    IndicatorHeader *indicatorHeader() const { return m_indicator; }

    // Searches the shown texts from the row after the current one (before it, searching up),
    // wrapping once; a hit becomes the current row. False when nothing matches.
    bool findNext(const GridFindOptions &options);
    // The find dialog, created on first use (Ctrl+F).
    GridFindDialog *findDialog();
    // Asks "Delete record?", naming the row by its name column, and deletes the row that was
    // current when asked, on OK (Ctrl+Delete); nothing when that row is no longer shown by then.
    void confirmDelete();
    // The box of confirmDelete() is open.
    bool isConfirmingDelete() const { return m_confirmingDelete; }
    // The text of the context menu's entry that opens the current row (as Enter and a double
    // click do); shown only while something listens to dblClick().
    void setOpenActionText(const QString &text) { m_openActionText = text; }
    // The context menu (the Menu key, Shift+F10 or a right click on the rows or the titles):
    // open, sort by a shown column, find, delete. The caller owns it.
    QMenu *createContextMenu(QWidget *parent);

Q_SIGNALS:
    void titleBtnClick(int column);
    // A double click anywhere on the rows, the indicator or below the last row, or Enter: a
    // double click on a row makes that row the table's current row first.
    void dblClick();
    // The box of confirmDelete() opens (true), and has closed with the row deleted or not
    // (false). While it is open, the rows should stay as the user saw them when asked.
    void deleteConfirmation(bool open);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    // Assistive technology: the grid's own accessible table (DataGridAccessible) while it exists.
    friend class DataGridAccessible;
    // Tells a screen reader which cell has the focus, if the grid has it: when the cell changed,
    // or always.
    void announceCurrentCell(bool always);
    void showFindDialog();
    // Makes the row current (none given: the current row stays) and opens it.
    void openRow(int row);
    void popupContextMenu(const QPoint &globalPos);
    static void makeRoomForTitle(QMessageBox *box);
    // Makes the row current, in the current column; nothing for a row that is not there.
    void goToRow(int row);
    // Scrolls sideways so that the next (1) or the previous (-1) column starts the scrolled area.
    void scrollByColumn(int direction);
    // Scrolls sideways, as little as needed, to bring a column into view.
    void scrollColumnIntoView(int column);
    QColor lineColour() const;
    void paintLines(const PixelLines &lines) const;
    void paintFixedColumn(QPainter &painter, const PixelLines &lines) const;
    void applyWidths();
    void applyRowHeight();
    void followTableRow(int row);
    int firstVisibleColumn() const;
    static bool isGridShortcut(const QKeyEvent *event);

    DataGridModel *const m_model;
    MultiTitleHeader *const m_titleHeader;
    IndicatorHeader *const m_indicator;
    GridItemDelegate *const m_delegate;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_currentRowConnection;
    QList<DataGridColumn> m_columns;
    QPointer<GridFindDialog> m_findDialog;
    QString m_openActionText = QStringLiteral("Открыть");
    int m_nameColumn = -1;
    bool m_applyingWidths = false;
    bool m_followingTable = false;
    bool m_confirmingDelete = false;
    DataGridAccessible *m_accessible = nullptr;
};
