#pragma once

#include "controls/DataGridColumn.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>

// One cell of the title area: a title part over one or more adjacent visible columns.
struct GridTitleCell
{
    QString text;
    int level = 0; // 0 is the top row
    int levelSpan = 1; // rows covered; a column's last part runs to the bottom
    int firstColumn = -1; // logical indexes of the first and last visible column covered
    int lastColumn = -1;
    int columnSpan = 1; // visible columns covered
    int x = 0; // pixels from the left edge of the first visible column
    int width = 0;
    int ownColumn = -1; // the column whose last part this is; -1 for a shared upper part
};

struct GridTitleLayout
{
    int levelCount = 0;
    QList<GridTitleCell> cells; // left to right, each column's cells top to bottom
};

// Splits each visible column's title at '|' and joins the upper parts that adjacent visible
// columns have in common (the same parts from the top down) into one cell. The last part of a
// title is always the column's own cell and fills the rows below it. Hidden columns take no
// room and do not separate their neighbours.
GridTitleLayout layoutGridTitles(const QStringList &titles, const QList<bool> &visible,
                                 const QList<int> &widths);

// The lines a title takes in a cell the given number of pixels wide: as many words to a line as
// fit, a line may also end after a word's own hyphen, and a word wider than the cell is broken
// where it fits, preferably after a vowel or between two consonants, a hyphen marking the break.
// A line may still be too wide where not even one letter and the hyphen fit.
QStringList wrapGridTitle(const QString &text, const QFontMetrics &metrics, int width);

// The grid's title row: several levels of titles with shared cells, an optional vertical title,
// and a sort marker at the right of a column's own cell. A click anywhere over a column (but not
// a drag that resizes it) emits sectionClicked for that column.
class MultiTitleHeader final : public QHeaderView
{
    Q_OBJECT

public:
    explicit MultiTitleHeader(QWidget *parent = nullptr);

    void setTitles(const QList<DataGridColumn> &columns); // title, verticalTitle, sortMarker
    void setSortMarker(int column, SortMarker marker);
    // Called when columns were shown or hidden: the number of levels may change.
    void titlesChanged();
    // The column whose title stays at the left edge, as the grid's name column does, while it is
    // the first column shown; -1 for none. A click on it there is a click on that column.
    void setFixedColumn(int column);
    int fixedColumn() const { return m_fixedColumn; }

    GridTitleLayout currentLayout() const;
    int levelHeight() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Title
    {
        QString text;
        bool vertical = false;
        SortMarker marker = SortMarker::None;
    };

    const Title *titleOf(int column) const;
    // The fixed column's left edge stands apart from its place: the view is scrolled sideways.
    bool fixedColumnHeld() const;
    bool isOverFixedColumn(const QPoint &pos) const;
    bool isFixedCell(const GridTitleCell &cell) const;
    bool isOnHandle(int x) const;
    QRect cellRect(const GridTitleCell &cell) const; // in viewport coordinates
    QRect textArea(const GridTitleCell &cell, const QRect &rect) const;
    QSize textSize(const GridTitleCell &cell, const QRect &area) const;
    QStringList lines(const GridTitleCell &cell, const QRect &area) const;
    bool isCutOff(const GridTitleCell &cell, const QRect &rect) const;
    void paintCell(QPainter &painter, const GridTitleCell &cell, const QRect &rect) const;
    static void paintLinesOfText(QPainter &painter, QStringList lines, const QRect &area);
    static void paintSortMarker(QPainter &painter, const QRect &rect, SortMarker marker,
                                const QColor &color);

    QList<Title> m_titles;
    int m_pressedColumn = -1;
    int m_fixedColumn = -1;
    bool m_fixedPressed = false; // a press on the held fixed column, which the header never sees
    mutable QHash<QString, QStringList> m_wrapped; // "width|title" to its lines in this font
};
