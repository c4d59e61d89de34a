#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

// Draws the grid's lines in whole device pixels: one device pixel thick for each whole step of
// the scale (one at 1×, 1.25× and 1.5×, two at 2×), each along the inside of a cell's right or
// bottom edge. A one-pixel pen at a fractional scale would cover one device pixel here and two
// there, so a grid drawn with it comes out unevenly thick.
class PixelLines final
{
public:
    explicit PixelLines(QPainter &painter)
        : m_painter(painter)
        , m_device(painter.deviceTransform())
        , m_toLogical(m_device.inverted())
    {
        // The grid's painters only translate and scale.
        const qreal scale = std::min(std::abs(m_device.m11()), std::abs(m_device.m22()));
        m_thickness = std::max(1, int(std::floor(scale + 0.01)));
    }

    // Device pixels a line is thick.
    int thickness() const { return m_thickness; }

    // A line along the inside of the right edge at x, from top to bottom (logical coordinates).
    void vertical(qreal x, qreal top, qreal bottom, const QColor &colour) const
    {
        const qreal right = deviceX(x);
        fill(QRectF(QPointF(right - m_thickness, deviceY(top)), QPointF(right, deviceY(bottom))),
             colour);
    }

    // A line along the inside of the bottom edge at y, from left to right (logical coordinates).
    void horizontal(qreal y, qreal left, qreal right, const QColor &colour) const
    {
        const qreal bottom = deviceY(y);
        fill(QRectF(QPointF(deviceX(left), bottom - m_thickness), QPointF(deviceX(right), bottom)),
             colour);
    }

private:
    qreal deviceX(qreal x) const { return std::round(m_device.map(QPointF(x, 0)).x()); }
    qreal deviceY(qreal y) const { return std::round(m_device.map(QPointF(0, y)).y()); }

    void fill(const QRectF &deviceRect, const QColor &colour) const
    {
        if (deviceRect.width() <= 0 || deviceRect.height() <= 0)
            return;
        // Whole device pixels map back to a logical rectangle that the painter fills exactly.
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.fillRect(m_toLogical.mapRect(deviceRect), colour);
        m_painter.restore();
    }

    QPainter &m_painter;
    const QTransform m_device;
    const QTransform m_toLogical;
    int m_thickness = 1;
};
