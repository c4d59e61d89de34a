#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>

class QTimer;
class ReportDocument;

// The pages of a report on the screen, for the print preview: one page under another, facing
// pages (the first one alone, on the right) or all pages side by side; at a zoom of the user's or
// fitted to the view's width or to whole pages. The page count is the document's, known at once.
// A page is painted only when it comes into view, and the next pages ahead of the view just
// after; the painted pages are kept in a cache bounded in bytes. The view's accessible name says
// which page is current ("Страница 1 из 182") and changes with it, so a screen reader hears it.
class ReportPageView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int pageCount READ pageCount NOTIFY previewChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(qreal zoomFactor READ zoomFactor WRITE setZoomFactor NOTIFY previewChanged)
    Q_PROPERTY(ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY previewChanged)
    Q_PROPERTY(ZoomMode zoomMode READ zoomMode WRITE setZoomMode NOTIFY previewChanged)

public:
    enum ViewMode { SinglePageView, FacingPagesView, AllPagesView };
    Q_ENUM(ViewMode)
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };
    Q_ENUM(ZoomMode)

    // Painted pages kept, in bytes of their images.
    static constexpr qsizetype CacheBytes = 64 * 1024 * 1024;
    // A page image larger than this is painted straight onto the screen, each time it shows.
    static constexpr qsizetype LargestCachedPage = CacheBytes / 4;
    static constexpr qreal MinimumZoom = 0.05;
    static constexpr qreal MaximumZoom = 8.0;

    explicit ReportPageView(QWidget *parent = nullptr);
    ~ReportPageView() override;

    // The document is not owned; it must outlive the view or be replaced first.
    void setDocument(const ReportDocument *document);
    // The resolution the document paints at, in dots per inch: the printer's, so that the screen
    // shows what the printer will print.
    void setResolution(int dpi);
    // The document has paginated anew (a new page layout): pages, sizes and painted pages.
    void updatePreview();

    int pageCount() const;
    int currentPage() const { return m_currentPage; } // from 1
    // Scrolls the page into view: its top to the top of the view.
    void setCurrentPage(int page);

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // 1 shows the paper at its size on the screen.
    qreal zoomFactor() const { return m_zoom; }
    void setZoomFactor(qreal zoom);
    void zoomIn(qreal factor = 1.25);
    void zoomOut(qreal factor = 1.25);
    void fitToWidth() { setZoomMode(FitToWidth); }
    void fitInView() { setZoomMode(FitInView); }

    // For checks of the work done: pages painted since the document was set, and the bytes of
    // the painted pages kept now.
    qint64 pagesPainted() const { return m_pagesPainted; }
    qsizetype cachedBytes() const { return m_cache.totalCost(); }
    // Where a page (from 1) lies on the viewport now, in its coordinates; empty when unknown.
    QRect pageRect(int page) const;

Q_SIGNALS:
    void currentPageChanged(int page);
    // The page count, the zoom or the way pages are laid out changed.
    void previewChanged();
    // The first paint with the pages in view painted, after the document was set.
    void pagesShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Layout
    {
        QSizeF paper; // one page at zoom 1, in the view's pixels
        int pageWidth = 0; // at the zoom
        int pageHeight = 0;
        int gap = 0; // around each page
        int columns = 1;
        int rows = 0;
        int cells = 0; // pages, and the empty place before the first of facing pages
        int width = 0; // of all pages laid out
        int height = 0;
    };
    // columns: for all pages, how many side by side; 0 for as many as the width holds.
    Layout layoutFor(qreal zoom, int viewportWidth, int columns) const;
    // The zoom that fits; for all pages also the columns it was found for.
    qreal fittedZoom(ZoomMode mode, int *columnsUsed = nullptr) const;
    void relayout(int keepPage);
    QRect contentRect(int pageIndex) const; // in the laid-out area, from 0
    QList<int> pagesIn(const QRect &viewportRect) const; // page indexes from 0
    int visiblePage() const;
    void setCurrent(int page);
    void announce();

    // The frame of the focus and of the current page among many.
    void drawMarkFrame(QPainter &painter, const QRect &rect) const;
    bool cacheable() const;
    qint64 pageBytes() const;
    QImage paintedPage(int pageIndex);
    // A part of a page, in the page's own pixels at the zoom, painted for the screen.
    QImage paintPart(int pageIndex, const QRect &part);
    // Pages to paint when idle, nearest first; waitedFor: some of them are in view, so the user
    // waits for them (and sees the busy cursor if it takes a while).
    void schedule(const QList<int> &pages, bool waitedFor);
    void paintPending();
    void showBusy(bool busy);

    const ReportDocument *m_document = nullptr;
    int m_resolution = 1200;
    ViewMode m_viewMode = SinglePageView;
    ZoomMode m_zoomMode = CustomZoom;
    qreal m_zoom = 1.0;
    Layout m_layout;
    int m_currentPage = 1;
    bool m_scrollingToPage = false; // the current page is set, not found from the scroll position
    bool m_shown = false;

    QCache<int, QImage> m_cache;
    qreal m_cacheRatio = 0; // the device pixel ratio the cached pages were painted for
    QList<int> m_pending; // pages to paint when the event loop is idle, nearest first
    QTimer *const m_paintTimer;
    QTimer *const m_busyTimer;
    bool m_busy = false;
    qint64 m_pagesPainted = 0;
};
