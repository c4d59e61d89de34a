#include "controls/ReportPageView.h"

#include "controls/ReportDocument.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The grey around the pages, as the print preview has always shown it.
const QColor ViewBackground(128, 128, 128);
const QColor PageShadow(80, 80, 80);
const QColor PaperEdge(96, 96, 96);
constexpr int ShadowOffset = 3;
// Thumbnails of all pages are no narrower than this: more pages than fit then scroll.
constexpr int SmallestThumbnail = 64;
// Painting while the user waits: at most this long in one paint event (the first shows every
// page in view, up to a longer limit), and in one step of painting ahead when idle.
constexpr qint64 PaintBudgetMs = 25;
constexpr qint64 FirstPaintBudgetMs = 200;
constexpr qint64 IdleStepMs = 20;
// A wait the user sees the busy cursor for.
constexpr int BusyAfterMs = 100;

} // namespace

ReportPageView::ReportPageView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_paintTimer(new QTimer(this))
    , m_busyTimer(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    m_cache.setMaxCost(CacheBytes);
    m_paintTimer->setSingleShot(true);
    m_paintTimer->setInterval(0);
    connect(m_paintTimer, &QTimer::timeout, this, &ReportPageView::paintPending);
    m_busyTimer->setSingleShot(true);
    m_busyTimer->setInterval(BusyAfterMs);
    connect(m_busyTimer, &QTimer::timeout, this, [this] { showBusy(true); });
    setAccessibleDescription(QStringLiteral("Страницы отчёта"));
    announce();
}

ReportPageView::~ReportPageView() = default;

void ReportPageView::setDocument(const ReportDocument *document)
{
    m_document = document;
    m_pagesPainted = 0;
    m_shown = false;
    m_currentPage = 1;
    updatePreview();
}

void ReportPageView::setResolution(int dpi)
{
    if (dpi <= 0 || dpi == m_resolution)
        return;
    m_resolution = dpi;
    updatePreview();
}

void ReportPageView::updatePreview()
{
    m_cache.clear();
    m_pending.clear();
    m_currentPage = std::clamp(m_currentPage, 1, std::max(1, pageCount()));
    relayout(m_currentPage);
    viewport()->update();
    announce();
    Q_EMIT previewChanged();
}

int ReportPageView::pageCount() const
{
    return m_document ? std::max(1, m_document->pageCount()) : 0;
}

// ---------------------------------------------------------------------------------------------
// Laying the pages out

ReportPageView::Layout ReportPageView::layoutFor(qreal zoom, int viewportWidth, int columns) const
{
    Layout l;
    const int pages = pageCount();
    if (!m_document || pages == 0)
        return l;
    const QSizeF points = m_document->pageLayout().fullRectPoints().size();
    l.paper = QSizeF(points.width() / 72.0 * logicalDpiX(), points.height() / 72.0 * logicalDpiY());
    l.pageWidth = std::max(1, qRound(l.paper.width() * zoom));
    l.pageHeight = std::max(1, qRound(l.paper.height() * zoom));
    l.gap = m_viewMode == AllPagesView ? 8 : 16;
    switch (m_viewMode) {
    case SinglePageView:
        l.columns = 1;
        l.cells = pages;
        break;
    case FacingPagesView:
        // The first page stands alone on the right, as a book opens.
        l.columns = 2;
        l.cells = pages + 1;
        break;
    case AllPagesView:
        l.columns = std::clamp(
            columns > 0 ? columns : (viewportWidth - l.gap) / (l.pageWidth + l.gap), 1, pages);
        l.cells = pages;
        break;
    }
    l.rows = (l.cells + l.columns - 1) / l.columns;
    l.width = l.columns * (l.pageWidth + l.gap) + l.gap;
    // Tall documents at high zoom are kept within what a scroll bar can count.
    const qint64 height = qint64(l.rows) * (l.pageHeight + l.gap) + l.gap;
    l.height = int(std::min<qint64>(height, std::numeric_limits<int>::max() / 2));
    return l;
}

qreal ReportPageView::fittedZoom(ZoomMode mode, int *columnsUsed) const
{
    if (columnsUsed)
        *columnsUsed = 0;
    if (!m_document || pageCount() == 0)
        return m_zoom;
    const QSize area = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const Layout one = layoutFor(1.0, area.width(), 0);
    const QSizeF paper = one.paper;
    const int gap = one.gap;
    const int pages = pageCount();
    auto clampZoom = [](qreal zoom) { return std::clamp(zoom, MinimumZoom, MaximumZoom); };

    if (m_viewMode == AllPagesView) {
        // As many columns as give the pages the most room with all of them in view; where even
        // that makes them too small to tell apart, thumbnails of a least size that scroll.
        qreal best = 0;
        int bestColumns = 1;
        for (int columns = 1; columns <= pages; ++columns) {
            const int rows = (pages + columns - 1) / columns;
            // Whole pixels: a page rounded up must still fit.
            const qreal zoom = std::min(
                (std::floor(qreal(area.width() - (columns + 1) * gap) / columns) - 1)
                    / paper.width(),
                (std::floor(qreal(area.height() - (rows + 1) * gap) / rows) - 1) / paper.height());
            if (zoom > best) {
                best = zoom;
                bestColumns = columns;
            }
            if (rows == 1)
                break;
        }
        if (best * paper.width() < SmallestThumbnail)
            return clampZoom(SmallestThumbnail / paper.width()); // columns as the width allows
        if (columnsUsed)
            *columnsUsed = bestColumns;
        return clampZoom(best);
    }

    const int columns = m_viewMode == FacingPagesView ? 2 : 1;
    auto fit = [&](int width) {
        qreal zoom = (width - (columns + 1) * gap) / (columns * paper.width());
        if (mode == FitInView)
            zoom = std::min(zoom, (area.height() - 2 * gap) / paper.height());
        return clampZoom(zoom);
    };
    qreal zoom = fit(area.width());
    // When the pages will be taller than the view, its vertical scroll bar takes some width.
    if (layoutFor(zoom, area.width(), 0).height > area.height())
        zoom = fit(area.width() - bar);
    return zoom;
}

void ReportPageView::relayout(int keepPage)
{
    // Where the view stands on the page it keeps, so that it stands there after.
    qreal alongPage = 0;
    if (m_layout.pageHeight > 0 && keepPage >= 1) {
        const QRect page = contentRect(keepPage - 1);
        alongPage = qreal(verticalScrollBar()->value() - (page.top() - m_layout.gap))
            / (page.height() + m_layout.gap);
    }
    // Showing or hiding a scroll bar resizes the viewport, which may change the layout again; a
    // few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        int columns = 0;
        if (m_zoomMode != CustomZoom)
            m_zoom = fittedZoom(m_zoomMode, &columns);
        const Layout layout = layoutFor(m_zoom, viewport()->width(), columns);
        if (layout.pageWidth != m_layout.pageWidth || layout.pageHeight != m_layout.pageHeight) {
            m_cache.clear();
            m_pending.clear();
        }
        m_layout = layout;
        const QSize view = viewport()->size();
        horizontalScrollBar()->setRange(0, std::max(0, m_layout.width - view.width()));
        horizontalScrollBar()->setPageStep(view.width());
        verticalScrollBar()->setRange(0, std::max(0, m_layout.height - view.height()));
        verticalScrollBar()->setPageStep(view.height());
        if (viewport()->size() == view)
            break;
    }
    if (keepPage >= 1 && m_layout.rows > 0) {
        const QScopedValueRollback<bool> setting(m_scrollingToPage, true);
        const QRect page = contentRect(keepPage - 1);
        verticalScrollBar()->setValue(page.top() - m_layout.gap
                                      + qRound(alongPage * (page.height() + m_layout.gap)));
    }
    viewport()->update();
}

QRect ReportPageView::contentRect(int pageIndex) const
{
    const int cell = pageIndex + (m_viewMode == FacingPagesView ? 1 : 0);
    const int row = cell / m_layout.columns;
    const int column = cell % m_layout.columns;
    return QRect(m_layout.gap + column * (m_layout.pageWidth + m_layout.gap),
                 m_layout.gap + row * (m_layout.pageHeight + m_layout.gap), m_layout.pageWidth,
                 m_layout.pageHeight);
}

QRect ReportPageView::pageRect(int page) const
{
    if (page < 1 || page > pageCount() || m_layout.rows == 0)
        return {};
    // Pages narrower or lower than the view stand in its middle.
    const QSize view = viewport()->size();
    const QPoint origin(
        std::max(0, (view.width() - m_layout.width) / 2) - horizontalScrollBar()->value(),
        std::max(0, (view.height() - m_layout.height) / 2) - verticalScrollBar()->value());
    return contentRect(page - 1).translated(origin);
}

QList<int> ReportPageView::pagesIn(const QRect &viewportRect) const
{
    QList<int> pages;
    if (m_layout.rows == 0)
        return pages;
    const QPoint origin = pageRect(1).topLeft() - contentRect(0).topLeft();
    const QRect area = viewportRect.translated(-origin);
    const int step = m_layout.pageHeight + m_layout.gap;
    const int firstRow = std::clamp((area.top() - m_layout.gap) / step, 0, m_layout.rows - 1);
    const int lastRow = std::clamp(area.bottom() / step, 0, m_layout.rows - 1);
    const int shift = m_viewMode == FacingPagesView ? 1 : 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < m_layout.columns; ++column) {
            const int index = row * m_layout.columns + column - shift;
            if (index >= 0 && index < pageCount() && contentRect(index).intersects(area))
                pages.append(index);
        }
    }
    return pages;
}

int ReportPageView::visiblePage() const
{
    // The page that takes the most of the view; of equal ones the first.
    int best = m_currentPage;
    qint64 bestArea = -1;
    for (const int index : pagesIn(viewport()->rect())) {
        const QRect seen = pageRect(index + 1) & viewport()->rect();
        const qint64 area = qint64(seen.width()) * seen.height();
        if (area > bestArea) {
            bestArea = area;
            best = index + 1;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// The current page, the zoom and the view mode

void ReportPageView::setCurrentPage(int page)
{
    const int count = pageCount();
    if (count == 0)
        return;
    page = std::clamp(page, 1, count);
    {
        const QScopedValueRollback<bool> setting(m_scrollingToPage, true);
        const QRect target = contentRect(page - 1);
        const QSize view = viewport()->size();
        QScrollBar *const vertical = verticalScrollBar();
        QScrollBar *const horizontal = horizontalScrollBar();
        if (m_viewMode == AllPagesView) {
            // Many pages in view: scroll only as far as the page needs to be seen whole.
            if (target.top() - m_layout.gap < vertical->value())
                vertical->setValue(target.top() - m_layout.gap);
            else if (target.bottom() + m_layout.gap > vertical->value() + view.height())
                vertical->setValue(target.bottom() + m_layout.gap - view.height() + 1);
        } else if (m_zoomMode == FitInView) {
            vertical->setValue(target.center().y() - view.height() / 2);
        } else {
            vertical->setValue(target.top() - m_layout.gap);
        }
        if (target.left() - m_layout.gap < horizontal->value()
            || target.right() + m_layout.gap > horizontal->value() + view.width())
            horizontal->setValue(target.left() - m_layout.gap);
    }
    setCurrent(page);
    viewport()->update();
}

void ReportPageView::setCurrent(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    announce();
    Q_EMIT currentPageChanged(page);
}

void ReportPageView::announce()
{
    // The accessible name is what a screen reader says of the view, and a change of it is told
    // to the screen reader at once: each new page is heard.
    setAccessibleName(pageCount() > 0
                          ? QStringLiteral("Страница %1 из %2").arg(m_currentPage).arg(pageCount())
                          : QStringLiteral("Страниц нет"));
}

void ReportPageView::setViewMode(ViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    // All pages at once fit the view; the other modes keep their zoom.
    if (mode == AllPagesView)
        m_zoomMode = FitInView;
    m_cache.clear();
    m_pending.clear();
    relayout(0);
    setCurrentPage(m_currentPage);
    Q_EMIT previewChanged();
}

void ReportPageView::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    relayout(m_currentPage);
    Q_EMIT previewChanged();
}

void ReportPageView::setZoomFactor(qreal zoom)
{
    m_zoomMode = CustomZoom;
    m_zoom = std::clamp(zoom, MinimumZoom, MaximumZoom);
    relayout(m_currentPage);
    Q_EMIT previewChanged();
}

void ReportPageView::zoomIn(qreal factor)
{
    setZoomFactor(m_zoom * factor);
}

void ReportPageView::zoomOut(qreal factor)
{
    setZoomFactor(m_zoom / factor);
}

// ---------------------------------------------------------------------------------------------
// Events

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int before = m_layout.columns;
    const qreal zoom = m_zoom;
    relayout(m_currentPage);
    if (m_layout.columns != before || m_zoom != zoom)
        Q_EMIT previewChanged();
}

void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    // Scrolled by the user: the page that fills the view most is the current one.
    if (!m_scrollingToPage)
        setCurrent(visiblePage());
}

void ReportPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps > 0)
            zoomIn(std::pow(1.25, steps));
        else if (steps < 0)
            zoomOut(std::pow(1.25, -steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPageView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ReportPageView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Painting

void ReportPageView::drawMarkFrame(QPainter &painter, const QRect &rect) const
{
    // The highlight colour, with a white line inside it that stands out from the grey around the
    // pages (3.9:1) however muted the highlight is.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRectF(rect).adjusted(2.5, 2.5, -2.5, -2.5));
    painter.restore();
}

qint64 ReportPageView::pageBytes() const
{
    const qreal ratio = viewport()->devicePixelRatio();
    return qint64(qRound(m_layout.pageWidth * ratio)) * qRound(m_layout.pageHeight * ratio) * 4;
}

bool ReportPageView::cacheable() const
{
    return pageBytes() <= LargestCachedPage;
}

QImage ReportPageView::paintedPage(int pageIndex)
{
    return paintPart(pageIndex, QRect(0, 0, m_layout.pageWidth, m_layout.pageHeight));
}

QImage ReportPageView::paintPart(int pageIndex, const QRect &part)
{
    // The page is painted as the printer paints it, in the printer's pixels, and scaled to the
    // screen: a text fits its cell on the screen exactly where it fits on paper.
    const qreal ratio = viewport()->devicePixelRatio();
    QImage image(QSize(qRound(part.width() * ratio), qRound(part.height() * ratio)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(m_resolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(-part.left() * ratio, -part.top() * ratio);
        const QPageLayout layout = m_document->pageLayout();
        const QRect paper = layout.fullRectPixels(m_resolution);
        painter.scale(m_layout.pageWidth * ratio / paper.width(),
                      m_layout.pageHeight * ratio / paper.height());
        painter.translate(layout.paintRectPixels(m_resolution).topLeft());
        m_document->paintPage(pageIndex, painter);
    }
    image.setDevicePixelRatio(ratio);
    ++m_pagesPainted;
    return image;
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), ViewBackground);
    if (!m_document || m_layout.rows == 0)
        return;
    const qreal ratio = viewport()->devicePixelRatio();
    if (ratio != m_cacheRatio) {
        m_cache.clear();
        m_cacheRatio = ratio;
    }
    const QList<int> pages = pagesIn(event->rect());
    const QList<int> inView = pagesIn(viewport()->rect());
    const qint64 bytes = pageBytes();
    // The pages in view and those ahead must fit the cache together, or they would push each
    // other out: pages too large for that are painted straight onto the screen instead.
    const bool cached = cacheable() && (inView.size() + 3) * bytes <= CacheBytes;
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = m_shown ? PaintBudgetMs : FirstPaintBudgetMs;
    for (const int index : pages) {
        const QRect page = pageRect(index + 1);
        painter.fillRect(page.translated(ShadowOffset, ShadowOffset), PageShadow);
        if (!cached) {
            const QRect part = page & event->rect();
            painter.drawImage(part.topLeft(), paintPart(index, part.translated(-page.topLeft())));
        } else {
            if (!m_cache.contains(index) && clock.elapsed() < budget)
                m_cache.insert(index, new QImage(paintedPage(index)), bytes);
            if (const QImage *image = m_cache.object(index))
                painter.drawImage(page.topLeft(), *image);
            else
                painter.fillRect(page, Qt::white);
        }
        painter.setPen(PaperEdge);
        painter.drawRect(page.adjusted(-1, -1, 0, 0));
        if (m_viewMode == AllPagesView && index + 1 == m_currentPage)
            drawMarkFrame(painter, page.adjusted(-5, -5, 4, 4));
    }
    // The view's own sign of the keyboard focus.
    if (hasFocus())
        drawMarkFrame(painter, viewport()->rect());
    if (!cached || inView.isEmpty()) {
        if (!m_shown) {
            m_shown = true;
            Q_EMIT pagesShown();
        }
        schedule({}, false);
        return;
    }
    // What is still to paint of the whole view, whatever part this paint was for; then the pages
    // next to the view, so that paging on finds them painted.
    QList<int> wanted;
    for (const int index : inView) {
        if (!m_cache.contains(index))
            wanted.append(index);
    }
    const bool waitedFor = !wanted.isEmpty();
    if (!m_shown && !waitedFor) {
        m_shown = true;
        Q_EMIT pagesShown();
    }
    for (const int index : {inView.back() + 1, inView.back() + 2, inView.front() - 1}) {
        if (index >= 0 && index < pageCount() && !m_cache.contains(index))
            wanted.append(index);
    }
    schedule(wanted, waitedFor);
}

void ReportPageView::schedule(const QList<int> &pages, bool waitedFor)
{
    m_pending = pages;
    if (!m_pending.isEmpty())
        m_paintTimer->start();
    if (!waitedFor)
        showBusy(false);
    else if (!m_busy && !m_busyTimer->isActive())
        m_busyTimer->start();
}

void ReportPageView::paintPending()
{
    if (!m_document)
        return;
    QElapsedTimer clock;
    clock.start();
    const qreal ratio = viewport()->devicePixelRatio();
    const qint64 bytes = pageBytes();
    while (!m_pending.isEmpty() && clock.elapsed() < IdleStepMs) {
        const int index = m_pending.takeFirst();
        if (index >= pageCount() || m_cache.contains(index) || ratio != m_cacheRatio)
            continue;
        m_cache.insert(index, new QImage(paintedPage(index)), bytes);
        const QRect page = pageRect(index + 1);
        if (page.intersects(viewport()->rect()))
            viewport()->update(page);
    }
    if (!m_pending.isEmpty())
        m_paintTimer->start();
    else
        showBusy(false);
}

void ReportPageView::showBusy(bool busy)
{
    if (!busy)
        m_busyTimer->stop();
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->unsetCursor();
}
