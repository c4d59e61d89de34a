#pragma once

#include <QPageLayout>
#include <QString>

class QPainter;

// A paged document the preview can show, print and save: a page layout, a page count and a way
// to paint any one page.
class ReportDocument
{
public:
    virtual ~ReportDocument();

    // What the document is called: a PDF's title, a print job's name.
    virtual QString title() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // After a page set-up: the document paginates anew for the new paper.
    virtual void setPageLayout(const QPageLayout &layout) = 0;
    // At least 1, and known at once: the preview shows it before any page is painted.
    virtual int pageCount() const = 0;
    // Paints a page (from 0) with the painter active on its device and the origin at the top left
    // of the printable area, in the device's own pixels (its logical resolution), whatever the
    // painter's transformation makes of them.
    virtual void paintPage(int page, QPainter &painter) const = 0;
};
