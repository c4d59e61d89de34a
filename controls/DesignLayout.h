#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

class QLabel;

// Places a container's controls where the form was designed to have them, and gives text the
// room it needs in the font at hand: the designed sizes are the least a control gets.
//
// - A label or a button with text is at least as large as its size hint; other controls keep
//   their designed size (or grow with the container, as anchored).
// - A caption stands a given gap to the left of its control, vertically centred on it.
// - When a control or its caption grows, the controls to its right on the same rows move right
//   so that nothing covers its neighbour; controls designed in one column stay in one column.
// - The layout's minimum size is the room all of that needs, so a window built of such
//   containers reports an honest minimum.
//
// Designed positions are relative to the container's top left corner, its frame (and a group
// box's title) included. The layout is the container's own; it is not meant to be nested.
class DesignLayout final : public QLayout
{
public:
    // How a control follows its container's width.
    enum class Anchor {
        Left, // keeps its designed place and width
        LeftAndRight, // keeps its place and the designed distance to the right edge: it widens
        Right, // keeps the designed distance to the right edge
    };

    // designedSize: the container's size in the form's design.
    DesignLayout(QWidget *container, QSize designedSize);
    ~DesignLayout() override;

    void addControl(QWidget *control, QRect designed, Anchor anchor = Anchor::Left);
    // A caption `gap` pixels to the left of a control already added.
    void addCaption(QLabel *caption, QWidget *control, int gap);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    struct Entry
    {
        QLayoutItem *item = nullptr;
        QRect designed;
        Anchor anchor = Anchor::Left;
        int caption = -1; // the entry of this control's caption
        int captionOf = -1; // for a caption: its control's entry
        int gap = 0;
    };
    struct Placement
    {
        QList<QRect> rects; // per entry, in the container's coordinates
        QSize needed; // the least container size that holds them as designed
    };

    Placement arrange(int width) const;
    QSize fullMinimum() const;

    const QSize m_designedSize;
    QList<Entry> m_entries;
};
