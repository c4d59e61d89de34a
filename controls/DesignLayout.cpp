#include "controls/DesignLayout.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace {

// The most room kept between a control (or caption) and the container's edge when the design
// left more; a design that left less keeps what it had.
constexpr int EdgeMargin = 4;
// Between a caption and the control to its left, and between a caption and the container's left
// edge (clear of a frame line).
constexpr int CaptionSpacing = 4;
constexpr int CaptionEdgeMargin = 2;
// The most room kept between two controls a growing text pushes together.
constexpr int ControlSpacing = 6;

// What a control's text needs: a label's or a button's size hint. Controls without text keep
// their designed size.
QSize textNeeds(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().isEmpty() ? QSize() : label->sizeHint();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().isEmpty() ? QSize() : button->sizeHint();
    return {};
}

QSize leastSize(const QLayoutItem *item, QSize designed)
{
    const QWidget *widget = item->widget();
    if (!widget)
        return designed;
    return designed.expandedTo(textNeeds(widget)).expandedTo(widget->minimumSize());
}

} // namespace

DesignLayout::DesignLayout(QWidget *container, QSize designedSize)
    : QLayout(container)
    , m_designedSize(designedSize)
{
    setContentsMargins(0, 0, 0, 0);
}

DesignLayout::~DesignLayout()
{
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.item;
}

void DesignLayout::addControl(QWidget *control, QRect designed, Anchor anchor)
{
    addChildWidget(control);
    Entry entry;
    entry.item = new QWidgetItem(control);
    entry.designed = designed;
    entry.anchor = anchor;
    m_entries.append(entry);
    invalidate();
}

void DesignLayout::addCaption(QLabel *caption, QWidget *control, int gap)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [control](const Entry &e) {
        return e.item->widget() == control;
    });
    Q_ASSERT(found != m_entries.end());
    if (found == m_entries.end())
        return;
    addChildWidget(caption);
    Entry entry;
    entry.item = new QWidgetItem(caption);
    entry.captionOf = int(found - m_entries.begin());
    entry.gap = gap;
    found->caption = int(m_entries.size());
    found->gap = gap;
    m_entries.append(entry);
    invalidate();
}

void DesignLayout::addItem(QLayoutItem *item)
{
    // A control added the plain way stays where it is now.
    Entry entry;
    entry.item = item;
    entry.designed = item->widget() ? item->widget()->geometry() : item->geometry();
    m_entries.append(entry);
    invalidate();
}

int DesignLayout::count() const
{
    return int(m_entries.size());
}

QLayoutItem *DesignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *DesignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.at(index).item;
    m_entries.removeAt(index);
    // The links between controls and captions are indexes: renumber them, and a control whose
    // caption went (or a caption whose control went) stands alone.
    for (Entry &entry : m_entries) {
        for (int *link : {&entry.caption, &entry.captionOf}) {
            if (*link == index)
                *link = -1;
            else if (*link > index)
                --*link;
        }
    }
    invalidate();
    return item;
}

QSize DesignLayout::sizeHint() const
{
    const QMargins outer = contentsMargins() + parentWidget()->contentsMargins();
    return fullMinimum().expandedTo(m_designedSize).shrunkBy(outer);
}

QSize DesignLayout::minimumSize() const
{
    const QMargins outer = contentsMargins() + parentWidget()->contentsMargins();
    return fullMinimum().shrunkBy(outer);
}

void DesignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // The designed places count from the container's own corner, outside its contents margins.
    const QRect full = rect.marginsAdded(contentsMargins() + parentWidget()->contentsMargins());
    const Placement placement = arrange(full.width());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QRect place = placement.rects.at(i).translated(full.topLeft());
        // Straight onto the widget: a style's layout item margins must not move it off its
        // designed place.
        if (QWidget *widget = m_entries.at(i).item->widget())
            widget->setGeometry(place);
        else
            m_entries.at(i).item->setGeometry(place);
    }
}

QSize DesignLayout::fullMinimum() const
{
    // Arranged for no width at all, every widening control has its least width and every control
    // anchored to the right edge stands just clear of its neighbours: the room that needs.
    return arrange(0).needed;
}

DesignLayout::Placement DesignLayout::arrange(int width) const
{
    const qsizetype n = m_entries.size();
    const int growth = width - m_designedSize.width();
    Placement placement;
    placement.rects.resize(n);

    // The controls from left to right as designed; captions go with their controls.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < n; ++i) {
        if (m_entries.at(i).captionOf < 0)
            order.append(i);
    }
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return m_entries.at(a).designed.x() < m_entries.at(b).designed.x();
    });

    const auto captionSize = [this](const Entry &entry) {
        return entry.caption < 0 ? QSize() : leastSize(m_entries.at(entry.caption).item, QSize());
    };
    // The rows a control and its caption take in the design.
    const auto designedRows = [&](const Entry &entry) {
        const QSize caption = captionSize(entry);
        const int centre = entry.designed.y() + entry.designed.height() / 2;
        const int top = std::min(entry.designed.top(), centre - caption.height() / 2);
        const int bottom = std::max(entry.designed.bottom(), centre + caption.height() / 2);
        return std::pair(top, bottom);
    };

    // Controls designed in one column are moved as one, so the column stays straight.
    QHash<int, int> columnShift;
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        for (qsizetype k = 0; k < order.size(); ++k) {
            const Entry &entry = m_entries.at(order.at(k));
            const QSize least = leastSize(entry.item, entry.designed.size());
            const QSize caption = captionSize(entry);
            const auto [top, bottom] = designedRows(entry);

            int x = entry.designed.x();
            if (entry.anchor == Anchor::Right)
                x += growth;
            else
                x += columnShift.value(entry.designed.x());
            if (entry.caption >= 0)
                x = std::max(x, CaptionEdgeMargin + caption.width() + entry.gap);
            for (qsizetype j = 0; j < k; ++j) {
                const Entry &left = m_entries.at(order.at(j));
                const auto [leftTop, leftBottom] = designedRows(left);
                if (leftBottom < top || leftTop > bottom)
                    continue;
                const int leftEdge = placement.rects.at(order.at(j)).right() + 1;
                if (entry.caption >= 0) {
                    x = std::max(x, leftEdge + CaptionSpacing + caption.width() + entry.gap);
                } else {
                    const int designedGap = entry.designed.x() - (left.designed.right() + 1);
                    x = std::max(x, leftEdge + std::min(designedGap, ControlSpacing));
                }
            }

            int w = least.width();
            if (entry.anchor == Anchor::LeftAndRight)
                w = std::max(w, entry.designed.right() + 1 + growth - x);
            // A control that grew taller stays centred on its designed row.
            const int h = least.height();
            const int y = std::max(0, entry.designed.y() - (h - entry.designed.height()) / 2);
            const QRect rect(x, y, w, h);
            placement.rects[order.at(k)] = rect;
            if (entry.caption >= 0) {
                const int centre = y + h / 2;
                placement.rects[entry.caption]
                    = QRect(x - entry.gap - caption.width(), centre - caption.height() / 2,
                            caption.width(), caption.height());
            }

            if (entry.anchor != Anchor::Right) {
                const int shift = x - entry.designed.x();
                int &column = columnShift[entry.designed.x()];
                if (shift > column) {
                    column = shift;
                    moved = true;
                }
            }
        }
        if (!moved)
            break;
    }

    // The room needed: every control where it is now, each at its least width, with the margin
    // the design gave it to the container's edge (or EdgeMargin, when the design gave more).
    // Widening and right-anchored controls keep their designed distance to the right edge.
    QSize needed(0, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const Entry &entry = m_entries.at(i);
        const QRect &rect = placement.rects.at(i);
        const Entry &control = entry.captionOf >= 0 ? m_entries.at(entry.captionOf) : entry;
        const int rightMargin = m_designedSize.width() - (control.designed.right() + 1);
        const int bottomMargin = m_designedSize.height() - (control.designed.bottom() + 1);
        int right = rect.right() + 1;
        if (entry.captionOf < 0 && entry.anchor != Anchor::Left)
            right = rect.x() + leastSize(entry.item, entry.designed.size()).width()
                + std::max(0, rightMargin);
        else
            right += std::clamp(rightMargin, 0, EdgeMargin);
        needed.setWidth(std::max(needed.width(), right));
        needed.setHeight(
            std::max(needed.height(), rect.bottom() + 1 + std::clamp(bottomMargin, 0, EdgeMargin)));
    }
    placement.needed = needed;
    return placement;
}
