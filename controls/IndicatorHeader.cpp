/*
 * A vertical header used as a row indicator column, with fixed, unclickable, unmovable sections
 * and the fixed width IndicatorWidth. The style draws each section as a raised header, then edges
 * are added in the palette's Mid colour. The one row set by setIndicatorRow also gets a small
 * triangle in ButtonText colour.
 */
#include "controls/IndicatorHeader.h"

#include "controls/PixelLines.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionHeader>

IndicatorHeader::IndicatorHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
}

void IndicatorHeader::setIndicatorRow(int row)
{
    // Only the old and new rows are repainted. A value outside 0..count()-1, such as -1 for no
    // row, is stored but not repainted.
    if (row == m_row)
        return;
    const int previous = m_row;
    m_row = row;
    if (previous >= 0 && previous < count())
        updateSection(previous);
    if (row >= 0 && row < count())
        updateSection(row);
}

QSize IndicatorHeader::sizeHint() const
{
    // The base class would measure section texts; this column has none.
    return {IndicatorWidth, length()};
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // Every section is given the Middle position, so the style draws no first or last section
    // differently.
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The edges in whole device pixels, as the grid's lines (the skin gives sections none).
    const PixelLines edges(*painter);
    const QColor edge = palette().color(QPalette::Mid);
    // The edges are drawn at x+width and y+height, one past QRect's right() and bottom(), which
    // are x+width-1 and y+height-1.
    edges.vertical(rect.x() + rect.width(), rect.top(), rect.y() + rect.height(), edge);
    edges.horizontal(rect.y() + rect.height(), rect.left(), rect.x() + rect.width(), edge);

    if (logicalIndex != m_row)
        return;
    // A right-pointing triangle, 4 pixels wide and 7 high, in the middle of the row.
    const QPoint centre = rect.center();
    // For a centre of (10,10), the points are (8,7), (8,13) and (11,10), which gives columns 8 to
    // 11 and rows 7 to 13.
    const QPolygon triangle({QPoint(centre.x() - 2, centre.y() - 3),
                             QPoint(centre.x() - 2, centre.y() + 3),
                             QPoint(centre.x() + 1, centre.y())});
    // Saving and restoring keeps the pen, brush and hints for the sections painted after this one.
    // Antialiasing is off so the vertices land on whole pixels.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(triangle);
    painter->restore();
}
