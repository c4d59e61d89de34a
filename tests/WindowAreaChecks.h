#pragma once

#include <QMdiArea>
#include <QRect>
#include <QScrollBar>
#include <QWidget>

#include <utility>

// What a person can bring into view in an MDI area, in its viewport's coordinates: the viewport,
// and past it as far as a shown scroll bar goes.
inline QRect reachableRect(const QMdiArea &area)
{
    const QSize viewport = area.viewport()->size();
    const auto reach = [](const QScrollBar *bar, int page) {
        return bar->isVisible()
            ? std::pair(bar->minimum() - bar->value(), bar->maximum() - bar->value() + page)
            : std::pair(0, page);
    };
    const auto [left, right] = reach(area.horizontalScrollBar(), viewport.width());
    const auto [top, bottom] = reach(area.verticalScrollBar(), viewport.height());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
