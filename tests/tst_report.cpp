#include "carddata/CardFilter.h"
#include "carddata/CardTable.h"
#include "carddata/DataSource.h"
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "cardlist/CardIndexReport.h"
#include "controls/ReportPageView.h"
#include "controls/ReportPreview.h"
#include "tests/CardTableFixture.h"
#include "tests/GuiTestMain.h"
#include "tests/ModalAnswer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int day(int year, int month, int dayOfMonth)
{
    return DayNumber::fromDate(QDate(year, month, dayOfMonth));
}

// The card table with a way to add people of the test's own.
struct ReportCards : CardTableFixture
{
    using CardTableFixture::CardTableFixture;

    // A person appended after the demo ones; a sex of std::nullopt stays empty.
    void addPerson(const QString &family, std::optional<int> sex,
                   const QString &citizenship = QStringLiteral("Россия"))
    {
        table.append();
        table.fieldByName(u"ID")->setAsInteger(table.totalRowCount() + 1);
        table.fieldByName(u"FAMILY")->setAsString(family);
        table.fieldByName(u"NAME")->setAsString(u"Тест");
        table.fieldByName(u"SEC_NAME")->setAsString(u"Тестович");
        table.fieldByName(u"DATA_BORN")->setAsDate(day(1970, 3, 8));
        if (sex)
            table.fieldByName(u"SEX")->setAsInteger(*sex);
        table.fieldByName(u"GRAGDANSTVO")->setAsString(citizenship);
        table.post();
    }
};

QAction *tool(ReportPreview &preview, const char *name)
{
    return preview.findChild<QAction *>(QLatin1String(name));
}

int pdfPageCount(const QString &fileName)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {fileName});
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
        return -1;
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// A field of the PDF's information, as pdfinfo prints it ("Title", "Creator").
QString pdfInfo(const QString &fileName, const QString &field)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {fileName});
    if (!pdfinfo.waitForFinished(30000))
        return {};
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

// The text of one page (from 1) as a reader of the PDF gets it.
QString pdfPageText(const QString &fileName, int page)
{
    QProcess pdftotext;
    const QString number = QString::number(page);
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                     QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// A page painted on a white image of the printable area at the given resolution.
QImage paintedPage(const CardIndexReport &report, int page, int dpi)
{
    const QSize size = report.pageLayout().paintRectPixels(dpi).size();
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    report.paintPage(page, painter);
    return image;
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The first and last pixel rows with ink in column x, or -1 where there is none.
std::pair<int, int> inkSpan(const QImage &image, int x)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (isInk(image.pixel(x, y))) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

constexpr double UnitsPerMm = 96.0 / 25.4;

// The names of the files in a folder, hidden ones too: what a save left behind.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray fileContents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A dialog's push button by its text.
QPushButton *buttonWithText(QWidget &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text().remove(u'&') == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void templateMirrorsTheCardIndex();
    void paginate_data();
    void paginate();
    void pageSetUpRepaginates();
    void reportHoldsTheListedRowsInTheirOrder();
    void sexTexts();
    void preparingLeavesTheCurrentRowAlone();
    void paintsInReportUnitsAtAnyResolution_data();
    void paintsInReportUnitsAtAnyResolution();
    void longTextStaysInsideItsCell();
    void previewOpensWithAllPages();
    void previewPaintsOnlyThePagesInView();
    void previewLaysPagesOut_data();
    void previewLaysPagesOut();
    void everyToolIsWithinReach_data();
    void everyToolIsWithinReach();
    void secondShowingReflectsADeletion();
    void reportOutlivesItsTable();
    void saveToPdfFromThePreview();
    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void stoppingLeavesNoFile_data();
    void stoppingLeavesNoFile();
    void unwritableFileIsReported_data();
    void unwritableFileIsReported();
    void pageSetUpIsQuiet();
    void saveDialogShowsItsColumnsWhole();
};

void TestReport::initTestCase()
{
    quietOffscreenPlatform();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestReport::templateMirrorsTheCardIndex()
{
    const ReportTemplate &t = cardIndexTemplate();
    QCOMPARE(t.pageLayout.pageSize().id(), QPageSize::A4);
    QCOMPARE(t.pageLayout.orientation(), QPageLayout::Portrait);
    QCOMPARE(t.pageLayout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    QCOMPARE(t.header.name, u"Header1"_s);
    QCOMPARE(t.masterData.name, u"MasterData1"_s);

    // The four columns fill the 190 mm of printable width without gap or overlap, in the header
    // and the data band alike, and the header cells end where the header band ends.
    for (const ReportBand *band : {&t.header, &t.masterData}) {
        QCOMPARE(band->memos.size(), std::size_t(4));
        double left = 0;
        for (const ReportMemo &m : band->memos) {
            QVERIFY2(qAbs(m.left - left) < 1e-4, qPrintable(m.name));
            left += m.width;
            QVERIFY(qAbs(m.top + m.height - band->height) < 1e-4);
        }
        QVERIFY(qAbs(left - 190 * UnitsPerMm) < 1e-3);
        QVERIFY(qAbs(left - band->width) < 1e-3);
    }
    QStringList titles;
    for (const ReportMemo &m : t.header.memos)
        titles << m.text;
    QCOMPARE(titles, QStringList({u"ФИО"_s, u"Дата рождения"_s, u"Пол"_s, u"Гражданство"_s}));
}

void TestReport::paginate_data()
{
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<qsizetype>("pages");
    QTest::addColumn<qsizetype>("firstPageRows");
    QTest::addColumn<qsizetype>("lastPageRows");

    // 277 mm of printable height: the first page holds the 6 mm header and 54 rows of 5 mm,
    // every later page 55 rows.
    QTest::newRow("no rows: one blank page")
        << qsizetype(0) << qsizetype(1) << qsizetype(0) << qsizetype(0);
    QTest::newRow("one row") << qsizetype(1) << qsizetype(1) << qsizetype(1) << qsizetype(1);
    QTest::newRow("first page just full")
        << qsizetype(54) << qsizetype(1) << qsizetype(54) << qsizetype(54);
    QTest::newRow("first page overflows")
        << qsizetype(55) << qsizetype(2) << qsizetype(54) << qsizetype(1);
    QTest::newRow("second page just full")
        << qsizetype(109) << qsizetype(2) << qsizetype(54) << qsizetype(55);
    QTest::newRow("second page overflows")
        << qsizetype(110) << qsizetype(3) << qsizetype(54) << qsizetype(1);
    QTest::newRow("the demo persons")
        << qsizetype(10001) << qsizetype(182) << qsizetype(54) << qsizetype(47);
    QTest::newRow("a million") << qsizetype(1000000) << qsizetype(18182) << qsizetype(54)
                               << qsizetype(46);
}

void TestReport::paginate()
{
    QFETCH(qsizetype, rows);
    QFETCH(qsizetype, pages);
    QFETCH(qsizetype, firstPageRows);
    QFETCH(qsizetype, lastPageRows);

    const std::vector<ReportPage> result = ::paginate(rows);

    QCOMPARE(qsizetype(result.size()), pages);
    QCOMPARE(result.front().rowCount, firstPageRows);
    QCOMPARE(result.back().rowCount, lastPageRows);
    // Only the first page carries the titles, and only when there is a row to stand above.
    QCOMPARE(result.front().hasHeader, rows > 0);
    // Every row exactly once, in order, and no page but the last one short.
    qsizetype next = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const ReportPage &page = result[i];
        QCOMPARE(page.firstRow, next);
        if (i > 0) {
            QVERIFY(!page.hasHeader);
            QVERIFY(page.rowCount >= 1);
            if (i + 1 < result.size())
                QCOMPARE(page.rowCount, qsizetype(55));
        }
        next += page.rowCount;
    }
    QCOMPARE(next, rows);

    CardIndexReport report;
    QCOMPARE(qsizetype(report.pagination().pageCount(rows)), pages);
}

void TestReport::pageSetUpRepaginates()
{
    ReportCards cards(200);
    CardIndexReport report;
    report.prepare(cards.table);
    QCOMPARE(report.pageCount(), 4); // 54 + 55 + 55 + 36

    // Landscape A4 leaves 190 mm: 36 rows under the header, 38 on later pages.
    QPageLayout landscape = report.pageLayout();
    landscape.setOrientation(QPageLayout::Landscape);
    report.setPageLayout(landscape);
    QCOMPARE(report.pagination().firstPageRows, qsizetype(36));
    QCOMPARE(report.pagination().laterPageRows, qsizetype(38));
    QCOMPARE(report.pageCount(), 6); // 36 + 4 * 38 + 12

    // Paper too short for even one row still makes progress, one row a page.
    const ReportPagination cramped(10, 22.67718, 18.89765);
    QCOMPARE(cramped.pageCount(3), qsizetype(3));
}

void TestReport::reportHoldsTheListedRowsInTheirOrder()
{
    ReportCards cards(600);
    CardFilterInputs inputs;
    inputs.byBirthDate = true;
    inputs.fromDate = day(1960, 1, 11); // indexes 10 to 19
    inputs.toDate = day(1960, 1, 20);
    cards.applyFilters(inputs);
    QVERIFY(cards.table.sortByField(u"GRAGDANSTVO"));

    CardIndexReport report;
    report.prepare(cards.table);
    const auto row = [](const char *fio, const char *born, const char *sex, const char *country) {
        return CardIndexReport::Row{QString::fromUtf8(fio), QString::fromUtf8(born),
                                    QString::fromUtf8(sex), QString::fromUtf8(country)};
    };
    const std::vector<CardIndexReport::Row> expected{
        row("Иванов № 11", "12.01.1960", "муж", "Молдова"),
        row("Иванов № 15", "16.01.1960", "муж", "Молдова"),
        row("Иванов № 19", "20.01.1960", "муж", "Молдова"),
        row("Иванова № 12", "13.01.1960", "жен", "Россия"),
        row("Иванова № 16", "17.01.1960", "жен", "Россия"),
        row("Иванова № 10", "11.01.1960", "жен", "Узбекистан"),
        row("Иванова № 14", "15.01.1960", "жен", "Узбекистан"),
        row("Иванова № 18", "19.01.1960", "жен", "Узбекистан"),
        row("Иванов № 13", "14.01.1960", "муж", "Украина"),
        row("Иванов № 17", "18.01.1960", "муж", "Украина"),
    };
    QCOMPARE(report.rowCount(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CardIndexReport::Row actual = report.row(qsizetype(i));
        QCOMPARE(QStringList(actual.begin(), actual.end()),
                 QStringList(expected[i].begin(), expected[i].end()));
    }

    // A filter that leaves nothing gives one blank page: no titles without a row.
    inputs.toDate = day(1959, 12, 31);
    cards.applyFilters(inputs);
    report.prepare(cards.table);
    QCOMPARE(report.rowCount(), 0);
    QCOMPARE(report.pageCount(), 1);
    const QImage blank = paintedPage(report, 0, 96);
    QCOMPARE(inkSpan(blank, blank.width() / 2).first, -1);
}

void TestReport::sexTexts()
{
    ReportCards cards(0);
    cards.addPerson(QStringLiteral("Ноль"), 0);
    cards.addPerson(QStringLiteral("Один"), 1);
    cards.addPerson(QStringLiteral("Два"), 2);
    cards.addPerson(QStringLiteral("Минус"), -1);
    cards.addPerson(QStringLiteral("Пусто"), std::nullopt);

    CardIndexReport report;
    report.prepare(cards.table);
    QStringList texts;
    for (qsizetype row = 0; row < report.rowCount(); ++row)
        texts << report.row(row)[2];
    // 1 or more is "муж"; anything else, an empty value (read as 0) included, "жен".
    QCOMPARE(texts, QStringList({u"жен"_s, u"муж"_s, u"муж"_s, u"жен"_s, u"жен"_s}));
}

void TestReport::preparingLeavesTheCurrentRowAlone()
{
    ReportCards cards(300);
    CardFilterInputs inputs;
    inputs.byCitizenship = true;
    inputs.citizenship = QStringLiteral("Украина");
    cards.applyFilters(inputs);
    cards.table.setCurrentRow(7);
    const QString currentName = cards.table.fieldByName(u"FIO")->displayText();
    QSignalSpy moves(&cards.table, &MemTable::currentRowChanged);

    CardIndexReport report;
    report.prepare(cards.table);
    QCOMPARE(report.rowCount(), 75);
    for (qsizetype row = 0; row < report.rowCount(); ++row)
        QCOMPARE(report.row(row)[3], u"Украина"_s);
    QCOMPARE(cards.table.currentRow(), 7);
    QCOMPARE(cards.table.fieldByName(u"FIO")->displayText(), currentName);

    // The whole way from the menu item: prepare, show, close.
    ModalAnswer<ReportPreview> preview(
        [](ReportPreview &shown) { QCOMPARE(shown.pageCount(), 2); });
    showCardIndexReport(nullptr, cards.source);
    QVERIFY(preview.answered());
    QCOMPARE(cards.table.currentRow(), 7);
    QCOMPARE(moves.count(), 0);
}

void TestReport::paintsInReportUnitsAtAnyResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("150 dpi") << 150;
    QTest::newRow("300 dpi") << 300;
}

void TestReport::paintsInReportUnitsAtAnyResolution()
{
    QFETCH(int, dpi);
    ReportCards cards(120);
    CardIndexReport report;
    report.prepare(cards.table);
    const double pxPerMm = dpi / 25.4;
    const int tolerance = qMax(2, dpi / 48);
    const int x = qRound(40 * pxPerMm); // inside the name column, clear of its text

    // Page 1: the header's frame starts 1 mm down, the last of 54 rows ends at 6 + 270 mm.
    const QImage first = paintedPage(report, 0, dpi);
    const auto [firstTop, firstBottom] = inkSpan(first, x);
    QVERIFY2(qAbs(firstTop - qRound(1 * pxPerMm)) <= tolerance,
             qPrintable(QString::number(firstTop)));
    QVERIFY2(qAbs(firstBottom - qRound(276 * pxPerMm)) <= tolerance,
             qPrintable(QString::number(firstBottom)));
    // The header's title stands on page 1 only: ink in the middle of the name column's title.
    const int titleY = qRound(3.5 * pxPerMm);
    bool titleInk = false;
    for (int tx = qRound(38 * pxPerMm); tx < qRound(45 * pxPerMm); ++tx)
        titleInk = titleInk || isInk(first.pixel(tx, titleY));
    QVERIFY(titleInk);

    // Page 2: rows from the very top, 55 of them, 275 mm.
    const QImage second = paintedPage(report, 1, dpi);
    const auto [secondTop, secondBottom] = inkSpan(second, x);
    QVERIFY(secondTop <= tolerance);
    QVERIFY2(qAbs(secondBottom - qRound(275 * pxPerMm)) <= tolerance,
             qPrintable(QString::number(secondBottom)));
    bool secondTitleInk = false;
    for (int tx = qRound(38 * pxPerMm); tx < qRound(45 * pxPerMm); ++tx)
        secondTitleInk = secondTitleInk || isInk(second.pixel(tx, titleY));
    QVERIFY(!secondTitleInk);

    // Page 3: the 11 rows left.
    const QImage third = paintedPage(report, 2, dpi);
    QVERIFY(qAbs(inkSpan(third, x).second - qRound(55 * pxPerMm)) <= tolerance);
}

void TestReport::longTextStaysInsideItsCell()
{
    ReportCards cards(0);
    cards.addPerson(QString(u"Очень-длинная-фамилия "_s).repeated(12), 1,
                    QStringLiteral("Соединённые Штаты Америки и ещё много слов"));
    CardIndexReport report;
    report.prepare(cards.table);
    const QImage page = paintedPage(report, 0, 150);
    const double pxPerMm = 150 / 25.4;
    // The only row ends 11 mm down; a band that grew or text that spilled would leave ink below.
    const int rowBottom = qRound(11 * pxPerMm);
    int inkInside = 0;
    for (int y = qRound(6 * pxPerMm) + 3; y < rowBottom - 2; ++y) {
        for (int x = 5; x < qRound(82 * pxPerMm); ++x)
            inkInside += isInk(page.pixel(x, y)) ? 1 : 0;
    }
    QVERIFY(inkInside > 0);
    for (int y = rowBottom + 3; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (isInk(page.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }
}

void TestReport::previewOpensWithAllPages()
{
    ReportCards cards;
    ModalAnswer<ReportPreview> answer([&](ReportPreview &preview) {
        ReportPageView *view = preview.previewWidget();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The busy cursor of the opening goes once the first page is on the screen.
        QTRY_VERIFY(!QApplication::overrideCursor());
        // What a person first sees: the white paper of the first page with the report on it.
        const QImage shown = view->viewport()->grab().toImage();
        QRect paper;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (qGray(shown.pixel(x, y)) >= 250)
                    paper |= QRect(x, y, 1, 1);
            }
        }
        // Inside the paper's edge, away from its frame and shadow, only the report draws.
        const QRect inside = paper.adjusted(8, 8, -8, -8);
        QVERIFY2(inside.width() > 100 && inside.height() > 100,
                 qPrintable(QString::number(paper.width())));
        int ink = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                ink += isInk(shown.pixel(x, y)) ? 1 : 0;
        }
        QVERIFY(ink > 100);
        QCOMPARE(preview.windowTitle(), u"Предварительный просмотр"_s);
        QVERIFY(preview.isModal());
        QVERIFY(preview.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(preview.pageCount(), 182);
        QCOMPARE(view->property("pageCount").toInt(), 182);
        QCOMPARE(view->zoomFactor(), 1.0);
        auto *pageNumber = preview.findChild<QSpinBox *>(u"pageNumber"_s);
        auto *pageCount = preview.findChild<QLabel *>(u"pageCountLabel"_s);
        QVERIFY(pageNumber && pageCount);
        QCOMPARE(pageNumber->value(), 1);
        QCOMPARE(pageCount->text(), u"из 182"_s);
        for (const QToolButton *button : preview.findChildren<QToolButton *>()) {
            if (button->defaultAction())
                QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        }

        QVERIFY(!tool(preview, "pbFirstPage")->isEnabled());
        tool(preview, "pbLastPage")->trigger();
        QCOMPARE(preview.currentPage(), 182);
        QCOMPARE(pageNumber->value(), 182);
        QVERIFY(!tool(preview, "pbNextPage")->isEnabled());
        tool(preview, "pbPriorPage")->trigger();
        QCOMPARE(preview.currentPage(), 181);
        pageNumber->setValue(91);
        QCOMPARE(preview.currentPage(), 91);
        tool(preview, "pbFirstPage")->trigger();
        QCOMPARE(preview.currentPage(), 1);
        tool(preview, "pbNextPage")->trigger();
        QCOMPARE(preview.currentPage(), 2);

        const qreal zoom = view->zoomFactor();
        tool(preview, "pbZoomIn")->trigger();
        QVERIFY(view->zoomFactor() > zoom);
        QCOMPARE(view->zoomMode(), ReportPageView::CustomZoom);
        tool(preview, "pbFitPage")->trigger();
        QCOMPARE(view->zoomMode(), ReportPageView::FitInView);
        QVERIFY(view->viewport()->rect().contains(view->pageRect(preview.currentPage())));
        tool(preview, "pbFitWidth")->trigger();
        QCOMPARE(view->zoomMode(), ReportPageView::FitToWidth);
        QCOMPARE(preview.currentPage(), 2);

        // The keys, with the focus where the window put it, and what a screen reader hears: the
        // view tells its page as its name, and says so at each change.
        preview.activateWindow();
        QTRY_VERIFY(view->hasFocus());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), u"Страница 2 из 182"_s);
        // The name at each change of page: a new name is what Qt tells the screen reader.
        QStringList heard;
        connect(view, &ReportPageView::currentPageChanged, view,
                [&] { heard << face->text(QAccessible::Name); });
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(preview.currentPage(), 3);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(preview.currentPage(), 182);
        QTest::keyClick(view, Qt::Key_PageUp);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(heard,
                 QStringList({u"Страница 3 из 182"_s, u"Страница 182 из 182"_s,
                              u"Страница 181 из 182"_s, u"Страница 1 из 182"_s}));
        // Scrolling by hand makes the page that fills the view the current one, and says so.
        view->verticalScrollBar()->setValue(view->pageRect(40).top()
                                            + view->verticalScrollBar()->value());
        QCOMPARE(preview.currentPage(), 40);
        QCOMPARE(face->text(QAccessible::Name), u"Страница 40 из 182"_s);
        QCOMPARE(pageNumber->value(), 40);
    });
    showCardIndexReport(nullptr, cards.source);
    QVERIFY(answer.answered());
    QVERIFY(!QApplication::overrideCursor());
}

void TestReport::previewPaintsOnlyThePagesInView()
{
    // A million cards: the pages are counted at once, and only the pages in view are painted,
    // with a few ahead; paging through keeps the painted pages within the cache's bound.
    ReportCards cards(0);
    CardTable::populate(cards.table, 1000000);
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    preview.resize(1000, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    ReportPageView *view = preview.previewWidget();
    QCOMPARE(view->pageCount(), 18182);
    view->viewport()->repaint();
    const qint64 first = view->pagesPainted();
    QVERIFY2(first >= 1 && first <= 2, qPrintable(QString::number(first)));
    // Then the pages ahead when idle, and no more.
    QTRY_VERIFY(view->pagesPainted() > first);
    QTest::qWait(0);
    QVERIFY2(view->pagesPainted() <= 5, qPrintable(QString::number(view->pagesPainted())));

    // Paging on: each page once, from the cache after that; never more bytes than the bound.
    for (int page = 2; page <= 40; ++page) {
        view->setCurrentPage(page);
        view->viewport()->repaint();
        QVERIFY(view->cachedBytes() <= ReportPageView::CacheBytes);
    }
    QTRY_VERIFY(view->pagesPainted() >= 42);
    const qint64 painted = view->pagesPainted();
    QVERIFY2(painted <= 44, qPrintable(QString::number(painted)));
    view->setCurrentPage(39); // painted a moment ago: still kept
    view->viewport()->repaint();
    QCOMPARE(view->pagesPainted(), painted);
    view->setCurrentPage(18182);
    view->viewport()->repaint();
    QCOMPARE(preview.currentPage(), 18182);
    QVERIFY(view->pagesPainted() <= painted + 2);
}

void TestReport::previewLaysPagesOut_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zoomMode");
    QTest::newRow("one page, fit width")
        << int(ReportPageView::SinglePageView) << int(ReportPageView::FitToWidth);
    QTest::newRow("one page, whole page")
        << int(ReportPageView::SinglePageView) << int(ReportPageView::FitInView);
    QTest::newRow("facing pages, whole pages")
        << int(ReportPageView::FacingPagesView) << int(ReportPageView::FitInView);
    QTest::newRow("facing pages, fit width")
        << int(ReportPageView::FacingPagesView) << int(ReportPageView::FitToWidth);
    QTest::newRow("all pages") << int(ReportPageView::AllPagesView)
                               << int(ReportPageView::FitInView);
}

void TestReport::previewLaysPagesOut()
{
    QFETCH(int, mode);
    QFETCH(int, zoomMode);
    ReportCards cards(1200); // 22 pages
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    preview.resize(1100, 750);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    ReportPageView *view = preview.previewWidget();
    const auto viewMode = ReportPageView::ViewMode(mode);
    const QString modeAction[]{u"pbSinglePage"_s, u"pbFacingPages"_s, u"pbAllPages"_s};
    preview.findChild<QAction *>(modeAction[mode])->trigger();
    QCOMPARE(view->viewMode(), viewMode);
    if (viewMode != ReportPageView::AllPagesView)
        tool(preview, zoomMode == ReportPageView::FitToWidth ? "pbFitWidth" : "pbFitPage")
            ->trigger();
    QCOMPARE(int(view->zoomMode()), zoomMode);
    QCOMPARE(view->pageCount(), 22);
    const QRect area = view->viewport()->rect();
    const QRect first = view->pageRect(1);
    const QRect second = view->pageRect(2);
    const QRect third = view->pageRect(3);
    // Pages keep the paper's proportions.
    QVERIFY(qAbs(first.height() * 210 - first.width() * 297) <= 297);

    switch (viewMode) {
    case ReportPageView::SinglePageView:
        QCOMPARE(second.left(), first.left());
        QVERIFY(second.top() > first.bottom());
        if (zoomMode == ReportPageView::FitToWidth) {
            QVERIFY(first.left() > 0 && first.right() < area.right());
            QVERIFY2(first.width() > area.width() * 9 / 10,
                     qPrintable(QString::number(first.width())));
        } else {
            QVERIFY(area.contains(first));
            QVERIFY(first.height() > area.height() * 9 / 10);
        }
        break;
    case ReportPageView::FacingPagesView:
        // The first page alone on the right, then two by two.
        QVERIFY(first.left() >= area.center().x());
        QCOMPARE(third.top(), second.top());
        QVERIFY(second.right() < third.left());
        QVERIFY(second.top() > first.bottom());
        if (zoomMode == ReportPageView::FitInView) {
            QVERIFY(area.contains(first));
            tool(preview, "pbNextPage")->trigger(); // pages 2 and 3 together in view
            QVERIFY(area.contains(view->pageRect(2)) && area.contains(view->pageRect(3)));
        } else {
            QVERIFY(second.left() > 0 && third.right() < area.right());
        }
        break;
    case ReportPageView::AllPagesView:
        // Everything in view at once.
        for (int page = 1; page <= 22; ++page)
            QVERIFY2(area.contains(view->pageRect(page)), qPrintable(QString::number(page)));
        QCOMPARE(second.top(), first.top());
        tool(preview, "pbLastPage")->trigger();
        QCOMPARE(preview.currentPage(), 22);
        break;
    }
    // Whatever the layout, every page shows on the screen as it is printed: the pages in view are
    // painted, with their rows.
    QTRY_VERIFY(view->pagesPainted() >= (viewMode == ReportPageView::AllPagesView ? 22 : 1));
}

void TestReport::everyToolIsWithinReach_data()
{
    QTest::addColumn<QSize>("screen"); // in the screen's own pixels
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1280x800") << QSize(1280, 800) << 1.0;
    QTest::newRow("1280x800 at 1.25") << QSize(1280, 800) << 1.25;
    QTest::newRow("1280x800 at 1.5") << QSize(1280, 800) << 1.5;
    QTest::newRow("1280x800 at 2") << QSize(1280, 800) << 2.0;
}

void TestReport::everyToolIsWithinReach()
{
    // The window on a screen of that size and scale: the tools wrap onto more rows rather than
    // run past the window's edge, so each is there to click, and the pages keep most of the
    // height.
    QFETCH(QSize, screen);
    QFETCH(qreal, scale);
    ReportCards cards;
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    const QSize logical(qRound(screen.width() / scale), qRound(screen.height() / scale));
    // Fonts and icons grow with the scale; the window's logical size shrinks by it.
    QFont font = preview.font();
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * scale));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    preview.setFont(font);
    for (QToolBar *toolBar : preview.findChildren<QToolBar *>())
        toolBar->setIconSize(QSize(24, 24) * scale);
    const QSize window = QSize(qRound(logical.width() * scale), qRound(logical.height() * scale));
    preview.resize(window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_COMPARE(preview.size(), window);
    const QRect inside = preview.rect();
    QStringList unreachable;
    for (QWidget *control : preview.findChildren<QWidget *>()) {
        const bool tool = qobject_cast<QToolButton *>(control)
            || control->objectName() == u"pageNumber" || control->objectName() == u"zoomLabel";
        if (!tool || !control->isVisibleTo(&preview) || control->objectName().isEmpty())
            continue;
        const QRect where(control->mapTo(&preview, QPoint(0, 0)), control->size());
        if (!inside.contains(where))
            unreachable << control->objectName();
    }
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u", ")));
    QVERIFY(preview.previewWidget()->height() > preview.height() / 2);
}

void TestReport::secondShowingReflectsADeletion()
{
    ReportCards cards(60);
    int pagesSeen = 0;
    const auto countPages = [&](ReportPreview &preview) { pagesSeen = preview.pageCount(); };
    {
        ModalAnswer<ReportPreview> answer(countPages);
        showCardIndexReport(nullptr, cards.source);
        QVERIFY(answer.answered());
    }
    QCOMPARE(pagesSeen, 2);

    cards.table.setCurrentRow(0);
    for (int i = 0; i < 6; ++i)
        cards.table.deleteCurrent();
    QCOMPARE(cards.table.rowCount(), 54);
    {
        ModalAnswer<ReportPreview> answer(countPages);
        showCardIndexReport(nullptr, cards.source);
        QVERIFY(answer.answered());
    }
    QCOMPARE(pagesSeen, 1);

    // A prepared report keeps the rows of its moment: a card deleted or added after it changes
    // nothing in it. Preparing again keeps nothing of the earlier rows.
    CardIndexReport report;
    report.prepare(cards.table);
    cards.table.setCurrentRow(0);
    cards.table.deleteCurrent();
    cards.addPerson(u"Новый"_s, 1);
    QCOMPARE(report.rowCount(), 54);
    QCOMPARE(report.row(0)[0], u"Иванова № 6"_s);
    QCOMPARE(report.row(53)[0], u"Иванов № 59"_s);
    report.prepare(cards.table);
    QCOMPARE(report.rowCount(), 54);
    QCOMPARE(report.row(0)[0], u"Иванов № 7"_s);
    QCOMPARE(report.row(53)[0], u"Новый Тест Тестович"_s);
}

void TestReport::reportOutlivesItsTable()
{
    // The report reads its rows from the table as their pages are painted; a table gone by then
    // leaves empty cells, never a dangling read.
    CardIndexReport report;
    {
        ReportCards cards(60);
        report.prepare(cards.table);
        QCOMPARE(report.row(0)[0], u"Иванова № 0"_s);
    }
    QCOMPARE(report.rowCount(), 60);
    QCOMPARE(report.pageCount(), 2);
    const CardIndexReport::Row row = report.row(0);
    QCOMPARE(row[0], QString());
    QCOMPARE(row[2], u"жен"_s); // an empty SEX reads as 0
    const QImage page = paintedPage(report, 1, 96);
    QCOMPARE(inkSpan(page, page.width() / 2).first, 0); // the frames of the rows still stand
}

void TestReport::saveToPdfFromThePreview()
{
    if (!havePoppler())
        QSKIP("pdfinfo and pdftotext are needed to read the PDF back");
    ReportCards cards(120);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name the dialog suggests, in another folder; the suffix is added.
    const QString fileName = dir.filePath(u"Картотека"_s);
    int previewPages = 0;
    QStringList chosen;
    ModalAnswer<ReportPreview> answer([&](ReportPreview &preview) {
        previewPages = preview.pageCount();
        ModalAnswer<QFileDialog> save([&](QFileDialog &dialog) {
            dialog.selectFile(fileName);
            static_cast<QDialog &>(dialog).accept(); // QFileDialog hides it
            QVERIFY2(dialog.isHidden(), qPrintable(dialog.selectedFiles().join(u", ")));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            chosen = dialog.selectedFiles();
        });
        auto *button = preview.findChild<QToolButton *>(u"pbExportButton"_s);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(save.answered());
    });
    showCardIndexReport(nullptr, cards.source);
    QVERIFY(answer.answered());

    const QString pdf = fileName + u".pdf"_s;
    QVERIFY2(QFile::exists(pdf),
             qPrintable(u"chosen: "_s + chosen.join(u", ") + u"; in the folder: "_s
                        + QDir(dir.path()).entryList(QDir::Files).join(u", ")));
    QCOMPARE(previewPages, 3);
    QCOMPARE(pdfPageCount(pdf), previewPages);
    const QString first = pdfPageText(pdf, 1);
    const QString second = pdfPageText(pdf, 2);
    const QString last = pdfPageText(pdf, 3);
    QVERIFY(first.contains(u"Дата рождения"_s));
    QVERIFY(first.contains(u"Иванова № 0"_s));
    QVERIFY(first.contains(u"Иванов № 53"_s));
    QVERIFY(!first.contains(u"Иванова № 54"_s));
    QVERIFY(!second.contains(u"Дата рождения"_s));
    QVERIFY(second.contains(u"Иванова № 54"_s));
    QVERIFY(last.contains(u"Иванов № 119"_s));
    QVERIFY(last.contains(u"29.04.1960"_s)); // the last person's birth date
    // A PDF viewer's window shows what the file is, and what made it.
    QCOMPARE(pdfInfo(pdf, u"Title"_s), u"Картотека"_s);
    QCOMPARE(pdfInfo(pdf, u"Creator"_s), u"Кельвора"_s);
}

void TestReport::printsTheChosenPages_data()
{
    QTest::addColumn<int>("range"); // QPrinter::PrintRange
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<int>("printedPages");
    QTest::addColumn<QString>("firstPrintedRow");

    QTest::newRow("all pages") << int(QPrinter::AllPages) << 0 << 0 << 3 << u"Иванова № 0"_s;
    QTest::newRow("pages 2 to 3") << int(QPrinter::PageRange) << 2 << 3 << 2 << u"Иванова № 54"_s;
    QTest::newRow("beyond the end") << int(QPrinter::PageRange) << 3 << 9 << 1 << u"Иванов № 109"_s;
    QTest::newRow("current page") << int(QPrinter::CurrentPage) << 0 << 0 << 1 << u"Иванова № 54"_s;
}

void TestReport::printsTheChosenPages()
{
    QFETCH(int, range);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(int, printedPages);
    QFETCH(QString, firstPrintedRow);
    if (!havePoppler())
        QSKIP("pdfinfo and pdftotext are needed to read the printout back");

    // Printing to a file stands in for a printer; the print dialog is answered as it comes.
    ReportCards cards(120);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"printout.pdf"_s);
    ModalAnswer<ReportPreview> answer([&](ReportPreview &preview) {
        QPrinter *printer = preview.printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(fileName);
        printer->setPrintRange(QPrinter::PrintRange(range));
        if (fromPage > 0)
            printer->setFromTo(fromPage, toPage);
        tool(preview, "pbNextPage")->trigger(); // the current page is page 2
        ModalAnswer<QPrintDialog> print([](QPrintDialog &dialog) { dialog.accept(); });
        tool(preview, "pbPrint")->trigger();
        QVERIFY(print.answered());
        // What the preview shows stays whole.
        QCOMPARE(preview.pageCount(), 3);
    });
    showCardIndexReport(nullptr, cards.source);
    QVERIFY(answer.answered());

    QVERIFY(QFile::exists(fileName));
    QCOMPARE(pdfPageCount(fileName), printedPages);
    const QString firstPage = pdfPageText(fileName, 1);
    QVERIFY2(firstPage.contains(firstPrintedRow), qPrintable(firstPage.left(300)));
    QCOMPARE(firstPage.contains(u"Дата рождения"_s), firstPrintedRow == u"Иванова № 0"_s);
}

void TestReport::stoppingLeavesNoFile_data()
{
    QTest::addColumn<bool>("printing"); // printing to a file, else saving as PDF
    QTest::newRow("saving as PDF") << false;
    QTest::newRow("printing to a file") << true;
}

void TestReport::stoppingLeavesNoFile()
{
    // 182 pages with their progress shown at once: "Отмена" stops the work, and neither a new
    // file nor a half-written one is left; a file of that name keeps what it held.
    QFETCH(bool, printing);
    ReportCards cards;
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    preview.setProgressDelay(0);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"Картотека.pdf"_s);
    {
        QFile earlier(fileName);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier file");
    }
    const QStringList before = folderEntries(dir.path());

    QString label;
    std::optional<Qt::CursorShape> cursor;
    // Armed once the progress shows: a message after it would be a failure told.
    std::optional<ModalAnswer<QMessageBox>> noMessage;
    auto cancel = [&](QProgressDialog &progress) {
        label = progress.labelText();
        if (const QCursor *shown = QApplication::overrideCursor())
            cursor = shown->shape();
        QPushButton *button = buttonWithText(progress, u"Отмена"_s);
        QVERIFY(button);
        noMessage.emplace([](QMessageBox &) {});
        button->click();
    };
    std::optional<ModalAnswer<QProgressDialog>> progress;
    if (printing) {
        preview.printer()->setOutputFormat(QPrinter::PdfFormat);
        preview.printer()->setOutputFileName(fileName);
        ModalAnswer<QPrintDialog> print([&](QPrintDialog &dialog) {
            progress.emplace(cancel);
            dialog.accept();
        });
        tool(preview, "pbPrint")->trigger();
        QVERIFY(print.answered());
    } else {
        progress.emplace(cancel);
        QVERIFY(!preview.saveToPdf(fileName));
    }
    QVERIFY(progress && progress->answered());
    QVERIFY2(QRegularExpression(u"^Страница \\d+ из 182$"_s).match(label).hasMatch(),
             qPrintable(label));
    QCOMPARE(cursor, Qt::BusyCursor);
    QVERIFY(noMessage && !noMessage->opened()); // stopping is no failure
    QCOMPARE(folderEntries(dir.path()), before);
    QCOMPARE(fileContents(fileName), QByteArray("the earlier file"));
    QVERIFY(!QApplication::overrideCursor());
}

void TestReport::unwritableFileIsReported_data()
{
    QTest::addColumn<QString>("where"); // how the file cannot be written
    QTest::addColumn<QString>("reason"); // what the message says of it
    QTest::newRow("a name that is a folder") << u"folder"_s << u"это папка"_s;
    QTest::newRow("a folder that is not there") << u"missing"_s << u"Папки"_s;
    QTest::newRow("a folder without write permission") << u"readonly"_s << u"Нет прав"_s;
    QTest::newRow("a write that fails halfway") << u"full"_s << u"Не удалось записать"_s;
}

void TestReport::unwritableFileIsReported()
{
    QFETCH(QString, where);
    QFETCH(QString, reason);
    ReportCards cards(4000); // 73 pages, some hundred kilobytes of PDF
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    // However slow the machine, the progress stays out of the way here: the message is the point.
    preview.setProgressDelay(std::numeric_limits<int>::max());
    QTemporaryDir dir;
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), readable | QFile::WriteOwner));
    QString fileName = dir.filePath(u"Картотека.pdf"_s);
    std::function<void()> undo = [] {};
    if (where == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(u"Картотека.pdf"_s));
    } else if (where == u"missing") {
        fileName = dir.filePath(u"нет-такой-папки/Картотека.pdf"_s);
    } else if (where == u"readonly") {
        const QString folder = dir.filePath(u"только-чтение"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"только-чтение"_s));
        QVERIFY(QFile::setPermissions(folder, readable));
        fileName = QDir(folder).filePath(u"Картотека.pdf"_s);
        // The superuser may write anywhere: the save runs as nobody then.
        if (geteuid() == 0) {
            if (seteuid(65534) != 0)
                QSKIP("the superuser cannot act as nobody here");
            undo = [] { QVERIFY(seteuid(0) == 0); };
        }
    } else if (where == u"full") {
        // The file may grow to 40 kB only, as on a disk that fills up while it is written; the
        // signal the system sends for that is left aside, so the write fails instead.
        QFile earlier(fileName);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier file");
        earlier.close();
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = limit;
        small.rlim_cur = 40 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        undo = [limit, handler] {
            QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
            std::signal(SIGXFSZ, handler);
        };
    }
    const QStringList before = folderEntries(dir.path());
    const QByteArray earlierContents = fileContents(fileName);

    QString message;
    ModalAnswer<QMessageBox> box([&](QMessageBox &shown) {
        message = shown.text();
        shown.accept();
    });
    const bool saved = preview.saveToPdf(fileName);
    undo();
    QVERIFY(!saved);
    QVERIFY(box.answered());
    QVERIFY2(message.contains(u"не сохранён"_s) && message.contains(reason), qPrintable(message));
    QVERIFY(message.contains(QDir::toNativeSeparators(fileName)));
    // Nothing else changed: no new file, no half of one, an earlier file as it was.
    QCOMPARE(folderEntries(dir.path()), before);
    if (QFileInfo(fileName).isFile())
        QCOMPARE(fileContents(fileName), earlierContents);
    else
        QVERIFY(!QFile::exists(fileName) || QFileInfo(fileName).isDir());
    QVERIFY(!QApplication::overrideCursor());

    // The same from writePdf alone, for what it says.
    QString error;
    if (where != u"readonly" && where != u"full") {
        QCOMPARE(writePdf(report, fileName, &error), PdfOutcome::Failed);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
}

void TestReport::pageSetUpIsQuiet()
{
    // The page set-up dialog, painted in the program's own font (sized in pixels), says nothing
    // on the terminal.
    ReportCards cards(60);
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    QVERIFY(QApplication::font().pixelSize() > 0);
    ModalAnswer<QPageSetupDialog> setUp([](QPageSetupDialog &dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab(); // every part of it painted, the paper's picture too
        dialog.accept();
    });
    tool(preview, "pbPageSetup")->trigger();
    QVERIFY(setUp.answered());
    QCOMPARE(preview.pageCount(), 2);
}

void TestReport::saveDialogShowsItsColumnsWhole()
{
    // Files of many sizes and long type names in the folder the dialog shows: once listed, the
    // size, type and date columns hold their texts whole, and the dialog stays on the screen.
    QTemporaryDir dir;
    for (const auto &[name, size] : {std::pair{u"маленький.pdf"_s, 12},
                                     {u"средний.pdf"_s, 46377},
                                     {u"большой.pdf"_s, 7654321}}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    QVERIFY(QDir(dir.path()).mkdir(u"Папка с документами"_s));
    ReportCards cards(60);
    CardIndexReport report;
    report.prepare(cards.table);
    ReportPreview preview(report);
    ModalAnswer<QFileDialog> save([&](QFileDialog &dialog) {
        QCOMPARE(dialog.windowTitle(), u"Сохранить в PDF"_s);
        dialog.setDirectory(dir.path());
        auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
        auto *model = dialog.findChild<QFileSystemModel *>();
        QVERIFY(view && model);
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 4);
        const auto cut = [&]() -> QString {
            QHeaderView *header = view->header();
            const QFontMetrics metrics = view->fontMetrics();
            for (int column = 1; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QString text
                        = model->index(row, column, view->rootIndex()).data().toString();
                    if (metrics.horizontalAdvance(text) + 8 > header->sectionSize(column))
                        return text;
                }
            }
            return {};
        };
        QTRY_COMPARE(cut(), QString());
        const QRect screen = dialog.screen()->availableGeometry();
        QVERIFY(dialog.width() <= screen.width());
        QVERIFY(view->header()->sectionSize(0) >= view->fontMetrics().averageCharWidth() * 20);
        dialog.reject();
    });
    tool(preview, "pbExport")->trigger();
    QVERIFY(save.answered());
}

KELVORA_GUI_TEST_MAIN(TestReport)
#include "tst_report.moc"
