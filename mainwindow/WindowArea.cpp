#include "mainwindow/WindowArea.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace WindowLayout {

QPoint newWindowPosition(QSize size, const QRect &area, int step, const QList<QPoint> &taken)
{
    step = std::max(step, 1);
    const auto isTaken = [&](QPoint position) {
        return std::any_of(taken.begin(), taken.end(), [&](QPoint other) {
            return 2 * std::abs(other.x() - position.x()) < step
                && 2 * std::abs(other.y() - position.y()) < step;
        });
    };
    // Each position lies further right and down than the one before, so once the window reaches
    // past the area at one, it does at every later one.
    for (QPoint position = area.topLeft(); area.contains(QRect(position, size));
         position += QPoint(step, step)) {
        if (!isTaken(position))
            return position;
    }
    return area.topLeft();
}

QList<QRect> cascade(const QList<QSize> &sizes, const QList<QSize> &minimums, const QRect &area,
                     int step)
{
    QList<QRect> rects;
    int k = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i, ++k) {
        QPoint position = area.topLeft() + QPoint(k * step, k * step);
        const QSize least = minimums.value(i);
        if (k > 0
            && (position.x() + least.width() > area.right() + 1
                || position.y() + least.height() > area.bottom() + 1)) {
            k = 0;
            position = area.topLeft();
        }
        const QSize room(area.right() + 1 - position.x(), area.bottom() + 1 - position.y());
        rects << QRect(position, sizes[i].boundedTo(room).expandedTo(least));
    }
    return rects;
}

QList<int> share(int length, const QList<int> &minimums)
{
    const qsizetype n = minimums.size();
    if (n == 0)
        return {};
    // The windows reach past the end whatever their share: none need give up its equal part.
    if (std::accumulate(minimums.begin(), minimums.end(), qint64(0)) > length) {
        QList<int> lengths;
        for (const int minimum : minimums)
            lengths << std::max(minimum, length / int(n));
        return lengths;
    }
    QList<int> lengths(n, 0);
    QList<bool> atMinimum(n, false);
    int left = length;
    qsizetype open = n;
    // A window whose minimum exceeds an equal share of what is left gets its minimum; the others
    // share the rest, until no minimum exceeds the share.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const int each = left / int(open);
        for (qsizetype i = 0; i < n; ++i) {
            if (!atMinimum[i] && minimums[i] > each) {
                atMinimum[i] = true;
                lengths[i] = minimums[i];
                left -= minimums[i];
                --open;
                changed = true;
            }
        }
    }
    // The rest is cut at whole pixels so that the pieces add up to it exactly.
    int j = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (atMinimum[i])
            continue;
        lengths[i] = left * (j + 1) / int(open) - left * j / int(open);
        ++j;
    }
    return lengths;
}

} // namespace WindowLayout

namespace {

// Marks a window the area has placed, so that it is placed once, when it is first shown.
constexpr char PlacedProperty[] = "windowAreaPlaced";
// Marks a minimised window that was maximised before: QMdiSubWindow forgets that as it minimises.
constexpr char MaximizedProperty[] = "windowAreaMaximizedBeforeMinimized";

} // namespace

WindowArea::WindowArea(QWidget *parent)
    : QMdiArea(parent)
{
    // A window that reaches past an edge can be scrolled to; windows may also be dragged there.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize WindowArea::leastSize(const QWidget *window)
{
    const QSize hint = window->minimumSizeHint().expandedTo(QSize(0, 0));
    const QSize set = window->minimumSize();
    return QSize(set.width() > 0 ? set.width() : hint.width(),
                 set.height() > 0 ? set.height() : hint.height())
        .boundedTo(window->maximumSize());
}

void WindowArea::bringForward(QMdiSubWindow *window)
{
    if (!window)
        return;
    if (window->isMinimized()) {
        // A window minimised from maximised comes back maximised.
        const bool wasMaximized = window->property(MaximizedProperty).toBool();
        window->showNormal();
        if (wasMaximized)
            window->showMaximized();
    }
    setActiveSubWindow(window);
}

QRect WindowArea::arrangeRect() const
{
    // The viewport as it is without scroll bars: an arrangement that fits needs none, and they
    // go once it is made.
    QRect rect(QPoint(0, 0), maximumViewportSize());
    int band = 0;
    const QList<QMdiSubWindow *> windows = subWindowList();
    for (const QMdiSubWindow *window : windows) {
        if (window->isVisible() && window->isMinimized())
            band = std::max(band, viewport()->height() - window->y());
    }
    // The minimised windows line up along the bottom, so their row is left free; a row that
    // would take more than half the area is not.
    if (band > 0 && band < rect.height() / 2)
        rect.setBottom(rect.bottom() - band);
    return rect;
}

QList<QMdiSubWindow *> WindowArea::arrangedWindows() const
{
    QList<QMdiSubWindow *> windows;
    const QList<QMdiSubWindow *> history = subWindowList(QMdiArea::ActivationHistoryOrder);
    for (QMdiSubWindow *window : history) {
        if (window->isHidden() || window->isMinimized())
            continue;
        if (window->isMaximized())
            window->showNormal();
        windows << window;
    }
    return windows;
}

int WindowArea::cascadeStep(const QMdiSubWindow *window) const
{
    // A window's top contents margin is its frame and title bar: each window of the cascade
    // shows the title of the one behind it.
    const int titleBar = window->contentsMargins().top();
    return titleBar > 0 ? titleBar
                        : style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

void WindowArea::scrollToOrigin()
{
    // An arrangement starts at the top left of all there is to scroll to, so that no scroll
    // range left over from before shifts it afterwards.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void WindowArea::cascade()
{
    const QList<QMdiSubWindow *> windows = arrangedWindows();
    if (windows.isEmpty())
        return;
    scrollToOrigin();
    QList<QSize> sizes;
    QList<QSize> minimums;
    for (const QMdiSubWindow *window : windows) {
        sizes << window->size();
        minimums << leastSize(window);
    }
    const QList<QRect> rects
        = WindowLayout::cascade(sizes, minimums, arrangeRect(), cascadeStep(windows.first()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(rects[i]);
        windows[i]->raise();
    }
}

void WindowArea::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows = arrangedWindows();
    if (windows.isEmpty())
        return;
    std::reverse(windows.begin(), windows.end()); // the active one first
    scrollToOrigin();
    const QRect area = arrangeRect();
    const bool sideBySide = orientation == Qt::Horizontal;
    QList<int> minimums;
    for (const QMdiSubWindow *window : windows) {
        const QSize least = leastSize(window);
        minimums << (sideBySide ? least.width() : least.height());
    }
    const int length = sideBySide ? area.width() : area.height();
    const QList<int> lengths = WindowLayout::share(length, minimums);
    // Windows that need more than the length reach past its end, and a scroll bar along the
    // other side takes its room: they leave it free, so that they need no second one.
    int across = sideBySide ? area.height() : area.width();
    if (std::accumulate(lengths.begin(), lengths.end(), 0) > length) {
        across -= sideBySide ? horizontalScrollBar()->sizeHint().height()
                             : verticalScrollBar()->sizeHint().width();
    }
    int from = sideBySide ? area.left() : area.top();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QSize least = leastSize(windows[i]);
        windows[i]->setGeometry(
            sideBySide ? QRect(from, area.top(), lengths[i], std::max(across, least.height()))
                       : QRect(area.left(), from, std::max(across, least.width()), lengths[i]));
        from += lengths[i];
    }
}

void WindowArea::placeNewWindow(QMdiSubWindow *window)
{
    QList<QPoint> taken;
    const QList<QMdiSubWindow *> windows = subWindowList();
    for (const QMdiSubWindow *other : windows) {
        if (other != window && other->isVisible() && !other->isMinimized())
            taken << other->pos();
    }
    // Where the user looks now: the viewport as it is, scroll bars and all.
    window->move(WindowLayout::newWindowPosition(window->size(), viewport()->rect(),
                                                 cascadeStep(window), taken));
}

bool WindowArea::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the window itself takes the new state in.
    if (event->type() == QEvent::WindowStateChange) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(watched)) {
            const Qt::WindowStates before
                = static_cast<QWindowStateChangeEvent *>(event)->oldState();
            if (window->isMinimized())
                window->setProperty(MaximizedProperty,
                                    bool(before & Qt::WindowMaximized)
                                        || window->property(MaximizedProperty).toBool());
            else
                window->setProperty(MaximizedProperty, QVariant());
        }
    }
    const bool filtered = QMdiArea::eventFilter(watched, event);
    // QMdiArea places a window when it is added, before its contents have given it its size; it
    // is placed again once it shows, at that size.
    if (event->type() == QEvent::Show) {
        auto *window = qobject_cast<QMdiSubWindow *>(watched);
        if (window && window->mdiArea() == this && !window->property(PlacedProperty).toBool()) {
            window->setProperty(PlacedProperty, true);
            if (!window->isMinimized() && !window->isMaximized())
                placeNewWindow(window);
        }
    }
    return filtered;
}
