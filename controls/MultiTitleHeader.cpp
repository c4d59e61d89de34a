#include "controls/MultiTitleHeader.h"

#include "controls/PixelLines.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int MarkerRoom = 10; // the strip at the right of a cell that holds the sort marker
constexpr int TextPadding = 3; // above and below a title's text, together

} // namespace

GridTitleLayout layoutGridTitles(const QStringList &titles, const QList<bool> &visible,
                                 const QList<int> &widths)
{
    GridTitleLayout layout;
    const auto count = std::min({titles.size(), visible.size(), widths.size()});
    QList<QStringList> parts(count);
    for (qsizetype c = 0; c < count; ++c) {
        if (!visible[c])
            continue;
        parts[c] = titles[c].split(u'|');
        layout.levelCount = std::max(layout.levelCount, static_cast<int>(parts[c].size()));
    }

    // The cells of the previous visible column, by level, and that column's parts.
    QList<qsizetype> previousCells;
    QStringList previousParts;
    int x = 0;
    for (qsizetype c = 0; c < count; ++c) {
        if (!visible[c])
            continue;
        const QStringList &own = parts[c];
        const int width = std::max(widths[c], 0);
        const auto column = static_cast<int>(c);
        QList<qsizetype> cells(own.size(), -1);
        for (qsizetype level = 0; level < own.size(); ++level) {
            const bool last = level == own.size() - 1;
            // An upper part joins the cell on its left when both columns have the same parts
            // from the top down to this level and neither ends here.
            const bool shared = !last && level + 1 < previousParts.size()
                && std::equal(own.begin(), own.begin() + level + 1, previousParts.begin());
            if (shared) {
                GridTitleCell &cell = layout.cells[previousCells[level]];
                cell.lastColumn = column;
                ++cell.columnSpan;
                cell.width += width;
                cells[level] = previousCells[level];
                continue;
            }
            GridTitleCell cell;
            cell.text = own[level];
            cell.level = static_cast<int>(level);
            cell.levelSpan = last ? layout.levelCount - cell.level : 1;
            cell.firstColumn = cell.lastColumn = column;
            cell.x = x;
            cell.width = width;
            cell.ownColumn = last ? column : -1;
            cells[level] = layout.cells.size();
            layout.cells.append(cell);
        }
        previousCells = cells;
        previousParts = own;
        x += width;
    }
    return layout;
}

namespace {

bool isVowel(QChar letter)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюяaeiouy");
    return vowels.contains(letter.toLower());
}

// Whether a word may be broken before its letter at `at`: each side keeps two letters and a
// vowel, the second side does not start with ь, ъ or й, and the break follows a vowel or falls
// between two consonants.
bool isGoodBreak(const QString &word, qsizetype at)
{
    if (at < 2 || word.size() - at < 2)
        return false;
    static const QString noStart = QStringLiteral("ьъй");
    if (noStart.contains(word[at].toLower()))
        return false;
    const QStringView before = QStringView(word).left(at);
    const QStringView after = QStringView(word).mid(at);
    if (std::none_of(before.begin(), before.end(), isVowel)
        || std::none_of(after.begin(), after.end(), isVowel))
        return false;
    return isVowel(word[at - 1]) || !isVowel(word[at]);
}

// How many letters of a word too wide for the line go on it, with a hyphen after them; 0 when
// not even one letter and the hyphen fit.
qsizetype breakPoint(const QString &word, const QFontMetrics &metrics, int width)
{
    qsizetype fitting = 0;
    qsizetype good = 0;
    for (qsizetype at = 1; at < word.size(); ++at) {
        if (metrics.horizontalAdvance(word.left(at) + u'-') > width)
            break;
        fitting = at;
        if (isGoodBreak(word, at))
            good = at;
    }
    return good > 0 ? good : fitting;
}

} // namespace

QStringList wrapGridTitle(const QString &text, const QFontMetrics &metrics, int width)
{
    // The pieces a line may end after: words, and the parts of a word up to its own hyphens.
    struct Piece
    {
        QString text;
        bool spaceBefore;
    };
    QList<Piece> pieces;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        qsizetype from = 0;
        for (qsizetype i = 1; i + 1 < word.size(); ++i) {
            if (word[i] == u'-') {
                pieces.append({word.mid(from, i + 1 - from), from == 0});
                from = i + 1;
            }
        }
        pieces.append({word.mid(from), from == 0});
    }

    const auto fits = [&](const QString &line) { return metrics.horizontalAdvance(line) <= width; };
    QStringList lines;
    QString line;
    for (const Piece &piece : std::as_const(pieces)) {
        const QString joined = line.isEmpty()
            ? piece.text
            : line + (piece.spaceBefore ? QStringLiteral(" ") : QString()) + piece.text;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = piece.text;
        while (!fits(line)) {
            const qsizetype at = breakPoint(line, metrics, width);
            if (at == 0)
                break;
            lines << line.left(at) + u'-';
            line = line.mid(at);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

MultiTitleHeader::MultiTitleHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    // A shared cell starts left of the resized column and is centred over all of its columns.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        viewport()->update();
        // A narrower column may wrap its title onto more lines.
        if (sizeHint().height() != height())
            Q_EMIT geometriesChanged();
    });
}

void MultiTitleHeader::setTitles(const QList<DataGridColumn> &columns)
{
    m_titles.clear();
    m_titles.reserve(columns.size());
    for (const DataGridColumn &column : columns)
        m_titles.append({column.title, column.verticalTitle, column.sortMarker});
    titlesChanged();
}

void MultiTitleHeader::setSortMarker(int column, SortMarker marker)
{
    if (column < 0 || column >= m_titles.size() || m_titles[column].marker == marker)
        return;
    m_titles[column].marker = marker;
    viewport()->update();
    // The marker takes room from the title, which may then wrap onto another line.
    if (sizeHint().height() != height())
        Q_EMIT geometriesChanged();
}

void MultiTitleHeader::titlesChanged()
{
    updateGeometry();
    // The table view lays out its headers again on this signal.
    Q_EMIT geometriesChanged();
    viewport()->update();
}

void MultiTitleHeader::setFixedColumn(int column)
{
    m_fixedColumn = column;
    viewport()->update();
}

bool MultiTitleHeader::fixedColumnHeld() const
{
    if (m_fixedColumn < 0 || m_fixedColumn >= count() || isSectionHidden(m_fixedColumn)
        || offset() <= 0)
        return false;
    for (int visual = 0; visual < count(); ++visual) {
        const int column = logicalIndex(visual);
        if (!isSectionHidden(column))
            return column == m_fixedColumn;
    }
    return false;
}

bool MultiTitleHeader::isOverFixedColumn(const QPoint &pos) const
{
    if (!fixedColumnHeld())
        return false;
    const int left = sectionPosition(m_fixedColumn);
    return pos.x() >= left && pos.x() < left + sectionSize(m_fixedColumn);
}

bool MultiTitleHeader::isFixedCell(const GridTitleCell &cell) const
{
    return cell.firstColumn == m_fixedColumn && fixedColumnHeld();
}

const MultiTitleHeader::Title *MultiTitleHeader::titleOf(int column) const
{
    return column >= 0 && column < m_titles.size() ? &m_titles[column] : nullptr;
}

GridTitleLayout MultiTitleHeader::currentLayout() const
{
    const int sections = count();
    QStringList titles;
    QList<bool> visible;
    QList<int> widths;
    titles.reserve(sections);
    visible.reserve(sections);
    widths.reserve(sections);
    for (int i = 0; i < sections; ++i) {
        const Title *title = titleOf(i);
        titles.append(title ? title->text : QString());
        visible.append(!isSectionHidden(i));
        widths.append(sectionSize(i));
    }
    return layoutGridTitles(titles, visible, widths);
}

int MultiTitleHeader::levelHeight() const
{
    return fontMetrics().height() + 5;
}

QSize MultiTitleHeader::sizeHint() const
{
    const GridTitleLayout layout = currentLayout();
    const int rowHeight = levelHeight();
    int height = std::max(layout.levelCount, 1) * rowHeight;
    // A column's own part may need more room than the rows left to it: a vertical title the
    // length of its text, a wrapped title up to three lines.
    for (const GridTitleCell &cell : layout.cells) {
        const Title *title = titleOf(cell.ownColumn);
        if (!title || cell.width <= 0)
            continue;
        const int top = cell.level * rowHeight;
        const QRect area = textArea(cell, QRect(0, top, cell.width, 1000));
        const int needed = title->vertical
            ? fontMetrics().horizontalAdvance(cell.text) + 10
            : int(std::min<qsizetype>(lines(cell, area).size(), 3)) * fontMetrics().lineSpacing()
                + TextPadding;
        height = std::max(height, top + needed);
    }
    return {length(), height};
}

bool MultiTitleHeader::isOnHandle(int x) const
{
    // The same grip the header uses to start a resize: near either edge of a section, except
    // the left edge of the first visible one.
    const int visual = visualIndexAt(x);
    if (visual < 0 || sectionResizeMode(logicalIndex(visual)) != QHeaderView::Interactive)
        return false;
    const int logical = logicalIndex(visual);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(logical);
    if (x > left + sectionSize(logical) - grip)
        return true;
    if (x < left + grip) {
        for (int v = visual - 1; v >= 0; --v) {
            if (!isSectionHidden(logicalIndex(v)))
                return true;
        }
    }
    return false;
}

void MultiTitleHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (isOverFixedColumn(pos)) {
        // The section under the held column is another one; the header must not press or
        // resize it. The held column is not resized there.
        if (event->button() == Qt::LeftButton) {
            m_fixedPressed = true;
            m_pressedColumn = m_fixedColumn;
            viewport()->update();
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !isOnHandle(pos.x())) {
        m_pressedColumn = logicalIndexAt(pos.x());
        viewport()->update();
    }
    QHeaderView::mousePressEvent(event);
}

void MultiTitleHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_fixedPressed) {
        m_fixedPressed = false;
        m_pressedColumn = -1;
        viewport()->update();
        event->accept();
        if (event->button() == Qt::LeftButton && isOverFixedColumn(event->position().toPoint()))
            Q_EMIT sectionClicked(m_fixedColumn);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
    if (m_pressedColumn >= 0) {
        m_pressedColumn = -1;
        viewport()->update();
    }
}

void MultiTitleHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_fixedPressed
        || (event->buttons() == Qt::NoButton && isOverFixedColumn(event->position().toPoint()))) {
        // No resize cursor for the edges of the sections under the held column.
        unsetCursor();
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void MultiTitleHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isOverFixedColumn(event->position().toPoint())) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

QRect MultiTitleHeader::cellRect(const GridTitleCell &cell) const
{
    // Upper parts keep their row height; a column's own part takes what is left, which also
    // absorbs the room a vertical title asked for.
    const int top = cell.level * levelHeight();
    const int height
        = cell.ownColumn >= 0 ? viewport()->height() - top : cell.levelSpan * levelHeight();
    // The held column's cells stay at the left edge, a shared part cut to that column.
    if (isFixedCell(cell))
        return {cell.x, top, std::min(cell.width, sectionSize(m_fixedColumn)), height};
    return {cell.x - offset(), top, cell.width, height};
}

QRect MultiTitleHeader::textArea(const GridTitleCell &cell, const QRect &rect) const
{
    QRect area = rect.adjusted(2, 1, -3, 1 - TextPadding);
    const Title *title = titleOf(cell.ownColumn);
    if (title && title->marker != SortMarker::None)
        area.setRight(rect.right() - MarkerRoom);
    // A vertical title is laid out as if the cell were turned on its side.
    if (title && title->vertical)
        area = QRect(0, 0, area.height(), area.width());
    return area;
}

QSize MultiTitleHeader::textSize(const GridTitleCell &cell, const QRect &area) const
{
    return fontMetrics().boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, cell.text).size();
}

QStringList MultiTitleHeader::lines(const GridTitleCell &cell, const QRect &area) const
{
    // Measured once per text and width: the view asks for the header's size on every change of
    // its rows.
    const QString key = QString::number(area.width()) + u'|' + cell.text;
    if (const auto found = m_wrapped.constFind(key); found != m_wrapped.cend())
        return *found;
    if (m_wrapped.size() > 1000)
        m_wrapped.clear();
    return *m_wrapped.insert(key, wrapGridTitle(cell.text, fontMetrics(), area.width()));
}

void MultiTitleHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_wrapped.clear();
    QHeaderView::changeEvent(event);
}

bool MultiTitleHeader::isCutOff(const GridTitleCell &cell, const QRect &rect) const
{
    const QRect area = textArea(cell, rect);
    const Title *title = titleOf(cell.ownColumn);
    if (title && title->vertical) {
        const QSize needed = textSize(cell, area);
        return needed.width() > area.width() || needed.height() > area.height();
    }
    const QStringList wrapped = lines(cell, area);
    const QFontMetrics metrics = fontMetrics();
    return wrapped.size() * metrics.lineSpacing() > area.height()
        || std::any_of(wrapped.begin(), wrapped.end(), [&](const QString &line) {
               return metrics.horizontalAdvance(line) > area.width();
           });
}

void MultiTitleHeader::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const GridTitleLayout layout = currentLayout();
    int right = 0;
    // The held column's cells go over the others.
    for (const bool fixed : {false, true}) {
        for (const GridTitleCell &cell : std::as_const(layout.cells)) {
            if (isFixedCell(cell) != fixed)
                continue;
            const QRect rect = cellRect(cell);
            right = std::max(right, rect.x() + rect.width());
            if (rect.width() > 0 && rect.intersects(event->rect()))
                paintCell(painter, cell, rect);
        }
    }
    if (right < viewport()->width()) {
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        option.rect = QRect(right, 0, viewport()->width() - right, viewport()->height());
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, this);
    }
}

bool MultiTitleHeader::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    // A title that its cell cuts off shows whole in a tool tip.
    const auto *help = static_cast<QHelpEvent *>(event);
    const GridTitleLayout layout = currentLayout();
    // The cell under the pointer; the held column's cells lie over the others.
    const GridTitleCell *under = nullptr;
    for (const bool fixed : {true, false}) {
        for (const GridTitleCell &cell : layout.cells) {
            if (!under && isFixedCell(cell) == fixed && cellRect(cell).contains(help->pos()))
                under = &cell;
        }
    }
    if (under && isCutOff(*under, cellRect(*under))) {
        QToolTip::showText(help->globalPos(), under->text, viewport(), cellRect(*under));
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void MultiTitleHeader::paintCell(QPainter &painter, const GridTitleCell &cell,
                                 const QRect &rect) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = cell.firstColumn;
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Raised;
    if (cell.ownColumn >= 0 && cell.ownColumn == m_pressedColumn) {
        option.state &= ~QStyle::State_Raised;
        option.state |= QStyle::State_Sunken;
    }
    style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);

    // The style draws no separators (the skin turns them off); every cell has clear edges, in
    // whole device pixels as the grid's lines.
    const PixelLines edges(painter);
    const QColor edge = palette().color(QPalette::Mid);
    edges.vertical(rect.x() + rect.width(), rect.top(), rect.y() + rect.height(), edge);
    edges.horizontal(rect.y() + rect.height(), rect.left(), rect.x() + rect.width(), edge);

    const Title *title = titleOf(cell.ownColumn);
    const SortMarker marker = title ? title->marker : SortMarker::None;
    const QRect area = textArea(cell, rect);

    painter.save();
    painter.setClipRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::ButtonText));
    if (title && title->vertical) {
        const QRect unturned = rect.adjusted(2, 1, -3, 1 - TextPadding);
        painter.translate(unturned.left(), unturned.bottom() + 1);
        painter.rotate(-90);
        // A word wider than its cell shows its beginning rather than its middle.
        const int flags = Qt::TextWordWrap
            | (textSize(cell, area).width() > area.width() ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : Qt::AlignCenter);
        painter.drawText(area, flags, cell.text);
    } else {
        paintLinesOfText(painter, lines(cell, area), area);
    }
    painter.restore();

    if (marker != SortMarker::None) {
        const QRect markerRect(rect.right() - MarkerRoom + 1, rect.top(), MarkerRoom - 2,
                               rect.height());
        paintSortMarker(painter, markerRect, marker, palette().color(QPalette::ButtonText));
    }
}

void MultiTitleHeader::paintLinesOfText(QPainter &painter, QStringList lines, const QRect &area)
{
    // Centred, as many lines as the cell holds; the last of them says with "…" that more
    // follows (the tool tip has it all).
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.lineSpacing();
    const auto room = std::max<qsizetype>(1, area.height() / std::max(lineHeight, 1));
    if (lines.size() > room) {
        const QString rest = QStringList(lines.mid(room - 1)).join(u' ');
        lines = lines.mid(0, room - 1);
        lines << metrics.elidedText(rest + u'…', Qt::ElideRight, area.width());
    }
    int y = area.top() + (area.height() - int(lines.size()) * lineHeight) / 2;
    for (const QString &line : std::as_const(lines)) {
        const QRect lineRect(area.left(), y, area.width(), lineHeight);
        if (metrics.horizontalAdvance(line) > area.width())
            painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(line, Qt::ElideRight, area.width()));
        else
            painter.drawText(lineRect, Qt::AlignCenter, line);
        y += lineHeight;
    }
}

void MultiTitleHeader::paintSortMarker(QPainter &painter, const QRect &rect, SortMarker marker,
                                       const QColor &color)
{
    // A small solid triangle, 7 pixels wide and 4 high, pointing down or up.
    const QPoint centre = rect.center();
    const int base = marker == SortMarker::Down ? centre.y() - 1 : centre.y() + 2;
    const int tip = marker == SortMarker::Down ? centre.y() + 2 : centre.y() - 1;
    const QPolygon triangle(
        {QPoint(centre.x() - 3, base), QPoint(centre.x() + 3, base), QPoint(centre.x(), tip)});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The outline too, so that both directions cover the same pixels.
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
    painter.restore();
}
