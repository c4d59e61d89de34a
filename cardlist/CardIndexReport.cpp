/*
 * Builds the card index template, splits its rows into pages and paints any page on a QPainter
 * device. CardIndexReport::prepare copies the visible record handles of a card table; row() later
 * reads one record's field texts by handle; pagination() derives rows per page from the page
 * layout and the band heights; paintPage() stacks the header and data bands for one page through
 * BandPainter. ReportPagination depends only on heights and a row count, so paginate() can compute
 * pages with no table at all. showCardIndexReport ties a fresh report to the preview dialog.
 */
#include "cardlist/CardIndexReport.h"

#include "carddata/DataSource.h"
#include "carddata/MemTable.h"
#include "controls/ReportPreview.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace {

// Sizes in the template are millimetres written in report units with five decimals; a row that
// fits to within this much still fits.
constexpr double FitTolerance = 1e-3;

// Gives every memo the template's common look: a height of 18.89765 units (5 mm at 3.77953 units
// per mm), Arial with a 13-pixel character height, a 1-unit frame, and insets of 2 units across
// and 1 down.
ReportMemo memo(const QString &name, double left, double top, double width, const QString &text,
                MemoContent content, const QString &dataField, Qt::Alignment alignment)
{
    ReportMemo m;
    m.name = name;
    m.left = left;
    m.top = top;
    m.width = width;
    m.height = 18.89765;
    m.text = text;
    m.content = content;
    m.dataField = dataField;
    m.alignment = alignment;
    m.fontFamily = QStringLiteral("Arial");
    m.fontHeight = -13;
    m.frameWidth = 1;
    m.insetX = 2;
    m.insetY = 1;
    return m;
}

// The four columns abut: 0 + 313.70099 = 313.70099, + 120.94496 = 434.64595, + 94.48825 =
// 529.1342, + 188.9765 = 718.1107, the band's full width. The order of masterData's memos is the
// order of a Row and of m_fields, so reordering them reorders the printed columns.
ReportTemplate makeCardIndexTemplate()
{
    ReportTemplate t;
    t.dataSetName = QStringLiteral("Картотека");
    t.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                               QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    t.header.name = QStringLiteral("Header1");
    t.header.kind = BandKind::Header;
    t.header.top = 18.89765;
    t.header.height = 22.67718;
    t.header.width = 718.1107;
    const auto fixed = MemoContent::FixedText;
    t.header.memos = {
        memo(QStringLiteral("Memo5"), 0, 3.77953, 313.70099, QStringLiteral("ФИО"), fixed, {},
             Qt::AlignHCenter),
        memo(QStringLiteral("Memo6"), 313.70099, 3.77953, 120.94496,
             QStringLiteral("Дата рождения"), fixed, {}, Qt::AlignHCenter),
        memo(QStringLiteral("Memo7"), 434.64595, 3.77953, 94.48825, QStringLiteral("Пол"), fixed,
             {}, Qt::AlignHCenter),
        memo(QStringLiteral("Memo8"), 529.1342, 3.77953, 188.9765, QStringLiteral("Гражданство"),
             fixed, {}, Qt::AlignHCenter),
    };

    t.masterData.name = QStringLiteral("MasterData1");
    t.masterData.kind = BandKind::MasterData;
    t.masterData.top = 64.25201;
    t.masterData.height = 18.89765;
    t.masterData.width = 718.1107;
    const auto field = MemoContent::FieldText;
    t.masterData.memos = {
        memo(QStringLiteral("Memo1"), 0, 0, 313.70099, QStringLiteral("[Картотека.\"FIO\"]"), field,
             QStringLiteral("FIO"), Qt::AlignLeft),
        memo(QStringLiteral("Memo2"), 313.70099, 0, 120.94496,
             QStringLiteral("[Картотека.\"DATA_BORN\"]"), field, QStringLiteral("DATA_BORN"),
             Qt::AlignHCenter),
        memo(QStringLiteral("Memo3"), 434.64595, 0, 94.48825,
             QStringLiteral("[IIF(<Картотека.\"SEX\">=1,'муж','жен')]"), MemoContent::SexText,
             QStringLiteral("SEX"), Qt::AlignHCenter),
        memo(QStringLiteral("Memo4"), 529.1342, 0, 188.9765,
             QStringLiteral("[Картотека.\"GRAGDANSTVO\"]"), field, QStringLiteral("GRAGDANSTVO"),
             Qt::AlignHCenter),
    };
    return t;
}

// Draws bands in the device's own pixels: report units scale by the device's resolution, so
// the same page comes out alike on the screen, a printer and a PDF.
class BandPainter
{
public:
    // At 96 dpi both scales are 1; on a 600 dpi printer they are 6.25.
    explicit BandPainter(QPainter &painter)
        : m_painter(painter)
        , m_scaleX(painter.device()->logicalDpiX() / 96.0)
        , m_scaleY(painter.device()->logicalDpiY() / 96.0)
    { }

    // Memo i takes entry i of the row unless it is fixed text. With a null row, as for the header,
    // every memo prints its own text.
    void paint(const ReportBand &band, double top, const CardIndexReport::Row *row)
    {
        for (std::size_t i = 0; i < band.memos.size(); ++i) {
            const ReportMemo &m = band.memos[i];
            // A row shorter than the band's memos falls back to the memo text for the memos past
            // its end.
            const bool fromRow = m.content != MemoContent::FixedText && row && i < row->size();
            paintMemo(m, top, fromRow ? (*row)[i] : m.text);
        }
    }

private:
    QRectF toDevice(double left, double top, double width, double height) const
    {
        return QRectF(left * m_scaleX, top * m_scaleY, width * m_scaleX, height * m_scaleY);
    }

    void useFont(const ReportMemo &m)
    {
        // Fonts are rebuilt only when family or height change; m_metrics stays empty until the
        // first call, so the first text always sets a font.
        if (m_metrics && m.fontFamily == m_fontFamily && m.fontHeight == m_fontHeight)
            return;
        m_fontFamily = m.fontFamily;
        m_fontHeight = m.fontHeight;
        QFont font(m.fontFamily);
        font.setStyleHint(QFont::SansSerif);
        // The height is the character height in pixels at 96 dpi; points follow any device.
        font.setPointSizeF(std::abs(m.fontHeight) * 72.0 / 96.0);
        m_painter.setFont(font);
        m_metrics.emplace(m_painter.font(), m_painter.device());
    }

    void usePen(double width)
    {
        // An empty m_penWidth never equals a width, so the first call always sets a pen.
        if (m_penWidth == width)
            return;
        m_penWidth = width;
        m_painter.setPen(width > 0
                             ? QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                             : QPen(Qt::black));
    }

    void paintMemo(const ReportMemo &m, double bandTop, const QString &text)
    {
        const QRectF frame = toDevice(m.left, bandTop + m.top, m.width, m.height);
        // The pen and the brush change only when they must: a preview records every change with
        // each page, and the text needs nothing but a black pen, of any width.
        if (m.frameWidth > 0) {
            usePen(m.frameWidth * m_scaleY);
            if (!m_noBrush) {
                m_painter.setBrush(Qt::NoBrush);
                m_noBrush = true;
            }
            m_painter.drawRect(frame);
        }
        if (text.isEmpty())
            return;
        useFont(m);
        // No pen has been set yet (the first memos had no frame), so the plain black pen is set;
        // any earlier pen is already black and serves for text.
        if (!m_penWidth)
            usePen(0);
        const QRectF box = frame.adjusted(m.insetX * m_scaleX, m.insetY * m_scaleY,
                                          -m.insetX * m_scaleX, -m.insetY * m_scaleY);
        const qreal advance = m_metrics->horizontalAdvance(text);
        // The width test uses the inset box, while the height test uses the whole frame, so a line
        // that is taller than the box but no taller than the frame still takes the quick path.
        if (advance <= box.width() && m_metrics->height() <= frame.height()) {
            // One line that fits: the quick way, as most cells are.
            qreal x = box.left();
            if (m.alignment & Qt::AlignHCenter)
                x += (box.width() - advance) / 2;
            else if (m.alignment & Qt::AlignRight)
                x = box.right() - advance;
            // drawText with a point places the baseline, so the ascent is added to put the top of
            // the text at the box's top edge.
            m_painter.drawText(QPointF(x, box.top() + m_metrics->ascent()), text);
            return;
        }
        // Longer text wraps inside the cell and is cut at its frame; the band does not grow.
        m_painter.save();
        m_painter.setClipRect(frame, Qt::IntersectClip);
        m_painter.drawText(
            box, int(m.alignment | Qt::AlignTop) | Qt::TextWordWrap | Qt::TextDontClip, text);
        m_painter.restore();
    }

    QPainter &m_painter;
    const double m_scaleX;
    const double m_scaleY;
    QString m_fontFamily;
    int m_fontHeight = 0;
    std::optional<QFontMetricsF> m_metrics;
    std::optional<double> m_penWidth; // the pen last set, all black
    bool m_noBrush = false;
};

} // namespace

const ReportTemplate &cardIndexTemplate()
{
    // Built once, on the first call, and shared by every report made with the default argument.
    static const ReportTemplate t = makeCardIndexTemplate();
    return t;
}

ReportPagination::ReportPagination(double printableHeight, double headerHeight, double rowHeight)
{
    // A non-positive row height keeps the defaults of one row per page.
    if (rowHeight <= 0)
        return;
    const auto fit = [rowHeight](double height) {
        // The tolerance lets a quotient such as 53.9995 count as 54 rows. For A4 with 10 mm
        // margins the printable height is about 1046.93 units: the first page holds floor((1046.93
        // − 22.67718) / 18.89765) = 54 rows, and later pages hold floor(1046.93 / 18.89765) = 55.
        return std::max<qsizetype>(1, qsizetype(std::floor(height / rowHeight + FitTolerance)));
    };
    firstPageRows = fit(printableHeight - headerHeight);
    laterPageRows = fit(printableHeight);
}

qsizetype ReportPagination::pageCount(qsizetype rows) const
{
    if (rows <= firstPageRows)
        return 1;
    // Rounds up over the later pages: with 120 rows this gives 1 + (66 + 54) / 55 = 3 pages (54,
    // 55 and 11 rows). Zero or negative rows give 1.
    return 1 + (rows - firstPageRows + laterPageRows - 1) / laterPageRows;
}

ReportPage ReportPagination::page(qsizetype rows, qsizetype index) const
{
    // Negative counts act as 0. An index past the last page clamps firstRow to rows, so rowCount
    // comes out 0.
    rows = std::max<qsizetype>(rows, 0);
    ReportPage p;
    if (index <= 0) {
        p.rowCount = std::min(rows, firstPageRows);
        // With no rows, page 0 is blank and carries no titles.
        p.hasHeader = rows > 0; // the titles go out only together with the first row
        return p;
    }
    p.firstRow = std::min(rows, firstPageRows + (index - 1) * laterPageRows);
    p.rowCount = std::min(laterPageRows, rows - p.firstRow);
    return p;
}

std::vector<ReportPage> ReportPagination::pages(qsizetype rows) const
{
    const qsizetype count = pageCount(rows);
    std::vector<ReportPage> result;
    result.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        result.push_back(page(rows, i));
    return result;
}

std::vector<ReportPage> paginate(qsizetype rows)
{
    // Uses the default template and its own page layout, not a layout chosen in the preview.
    CardIndexReport report;
    return report.pagination().pages(rows);
}

QString sexText(int sex)
{
    // Any value of 1 or more prints "муж"; 0 and negatives print "жен".
    return sex >= 1 ? QStringLiteral("муж") : QStringLiteral("жен");
}

CardIndexReport::CardIndexReport(const ReportTemplate &reportTemplate)
    : m_template(reportTemplate)
    , m_pageLayout(reportTemplate.pageLayout)
{ }

void CardIndexReport::prepare(const MemTable &table)
{
    const std::vector<ReportMemo> &memos = m_template.masterData.memos;
    const std::size_t columns = std::min(memos.size(), ColumnCount);
    // Reset first, so no pointer from an earlier table survives; fixed-text columns stay null.
    m_fields = {};
    for (std::size_t i = 0; i < columns; ++i) {
        if (memos[i].content != MemoContent::FixedText)
            m_fields[i] = table.fieldByName(memos[i].dataField);
    }
    m_table = &table;
    // The handles are copied, so rowCount() and the row order stay as they were at this call.
    const std::span<const MemTable::Record> records = table.visibleRecords();
    m_records.assign(records.begin(), records.end());
}

CardIndexReport::Row CardIndexReport::row(qsizetype index) const
{
    Row row;
    const std::vector<ReportMemo> &memos = m_template.masterData.memos;
    const std::size_t columns = std::min(memos.size(), ColumnCount);
    // An index out of range gives a Row of empty strings.
    if (index < 0 || index >= rowCount())
        return row;
    // m_table is a QPointer, so a deleted table reads as null here. Fixed texts still come from
    // the memos, field texts stay empty, and the sex column prints sexText(0).
    const bool readable = bool(m_table);
    // Reads the row where it is: the table's cursor, and with it the grid's, stays put.
    std::optional<MemTable::ActiveRecord> record;
    // The ActiveRecord lives until row() returns, so the record is selected only while the fields
    // are read.
    if (readable)
        record.emplace(*m_table, int(m_records[std::size_t(index)]), MemTable::Rows::Physical);
    for (std::size_t i = 0; i < columns; ++i) {
        const MemField *field = readable ? m_fields[i] : nullptr;
        switch (memos[i].content) {
        case MemoContent::FixedText:
            row[i] = memos[i].text;
            break;
        case MemoContent::FieldText:
            if (field)
                row[i] = field->displayText();
            break;
        case MemoContent::SexText:
            row[i] = sexText(field ? field->asInteger() : 0);
            break;
        }
    }
    return row;
}

ReportPagination CardIndexReport::pagination() const
{
    // paintRect in inches times 96 turns the printable height into report units, about 1046.93 for
    // A4 with 10 mm margins.
    const double printableHeight = m_pageLayout.paintRect(QPageLayout::Inch).height() * 96.0;
    return ReportPagination(printableHeight, m_template.header.height,
                            m_template.masterData.height);
}

void CardIndexReport::setPageLayout(const QPageLayout &layout)
{
    // An invalid layout is ignored, and the earlier one stays.
    if (layout.isValid())
        m_pageLayout = layout;
}

int CardIndexReport::pageCount() const
{
    return int(pagination().pageCount(rowCount()));
}

void CardIndexReport::paintPage(int page, QPainter &painter) const
{
    const ReportPagination pages = pagination();
    const qsizetype rows = rowCount();
    // An out-of-range page or an inactive painter draws nothing.
    if (page < 0 || page >= pages.pageCount(rows) || !painter.isActive())
        return;
    const ReportPage p = pages.page(rows, page);

    painter.save();
    BandPainter bands(painter);
    // Bands stack from the painter's origin, one after another; the design tops in the template
    // are not used here.
    double top = 0;
    if (p.hasHeader) {
        bands.paint(m_template.header, top, nullptr);
        top += m_template.header.height;
    }
    // Each row's texts are read only as its page is painted.
    for (qsizetype r = p.firstRow; r < p.firstRow + p.rowCount; ++r) {
        const Row texts = row(r);
        bands.paint(m_template.masterData, top, &texts);
        top += m_template.masterData.height;
    }
    painter.restore();
}

void showCardIndexReport(QWidget *parent, const DataSource &source)
{
    // From the menu command until the first page is on the screen the program is busy, however
    // short that is.
    BusyCursor busy;
    CardIndexReport report;
    // A source with no table leaves the report empty, and the preview then shows one blank page.
    if (const MemTable *table = source.dataSet())
        report.prepare(*table);
    ReportPreview preview(report, parent);
    // busy is captured by reference; it outlives the connection because the preview is destroyed
    // first, in this same scope.
    QObject::connect(&preview, &ReportPreview::pagesShown, &preview, [&busy] { busy.release(); });
    preview.exec();
}
