#pragma once

#include <QList>
#include <QMdiArea>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMdiSubWindow;

// How the window area lays out its windows, as arithmetic on rectangles. Positions and sizes are
// in the area's viewport coordinates; a cascade position k is k steps right and down from the
// area's top left, one step being the height of a window's title bar.
namespace WindowLayout {

// Where a new window of this size opens: at the first cascade position where it lies whole inside
// the area and that no open window already holds (its top left within half a step); where it
// fits nowhere, at the top left.
QPoint newWindowPosition(QSize size, const QRect &area, int step, const QList<QPoint> &taken);

// The cascade of windows with these sizes, the first at the top left: each keeps its size,
// shrunk only as far as it must be to end inside the area and never below its minimum. A window
// whose minimum reaches past the area at its position starts the cascade again at the top left.
QList<QRect> cascade(const QList<QSize> &sizes, const QList<QSize> &minimums, const QRect &area,
                     int step);

// The lengths of windows laid end to end along `length`: as equal as can be, none below its
// minimum. When the minimums need more than the length, each gets its minimum or an equal share,
// whichever is more, and together they reach past it.
QList<int> share(int length, const QList<int> &minimums);

} // namespace WindowLayout

// The main window's area for child windows. Unlike QMdiArea by itself it
// - opens every window whole inside the area where it fits (WindowLayout::newWindowPosition),
//   when the window is first shown, so at the size its contents gave it;
// - shows scroll bars when a window reaches past its edge;
// - cascades and tiles keeping the windows' sizes where it can, and never below the least size
//   their contents need;
// - keeps the row of minimised windows along its bottom free when it arranges the others.
class WindowArea final : public QMdiArea
{
    Q_OBJECT

public:
    explicit WindowArea(QWidget *parent = nullptr);

    // Activates the window as its tab or a window key does: a minimised window first comes back
    // as it was before, at its former size (or maximised, if it was).
    void bringForward(QMdiSubWindow *window);

    // Cascades the open windows that are not minimised, the active one last and in front.
    void cascade();
    // Tiles them side by side (Qt::Horizontal) or one above the other (Qt::Vertical), the active
    // one first.
    void tile(Qt::Orientation orientation);

    // The part of the viewport the windows are arranged in: all of it but the row of minimised
    // windows along its bottom.
    QRect arrangeRect() const;

    // The least size a child window can be given: its minimum size where one is set, else what
    // its contents need.
    static QSize leastSize(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeNewWindow(QMdiSubWindow *window);
    // The windows that take part in an arrangement, in the order of their activation, the
    // active one last; a maximised one is restored first.
    QList<QMdiSubWindow *> arrangedWindows() const;
    int cascadeStep(const QMdiSubWindow *window) const;
    void scrollToOrigin();
};
