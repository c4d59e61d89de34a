/*
 * Qt Test cases for the DataGrid widget shown over an in-memory MemTable through a DataSource:
 * cell texts and alignment, read-only check boxes, how the table's cursor and the view's current
 * row follow each other, column widths, multi-level title layout and wrapping, mouse and keyboard
 * handling, a name column held at the left, line thickness at several scales, tool tips, the
 * context menu, the find dialog and the cost of very large tables. Each test builds its own
 * GridFixture or CardGrid, so no state carries from one test to the next. Each `_data` function
 * fills the rows that its test reads back with QFETCH. initTestCase runs first and sets the
 * Russian locale, which decides the date texts the cases expect.
 */
#include "carddata/CardTable.h"
#include "carddata/DataSource.h"
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "cardlist/CardGridColumns.h"
#include "controls/DataGrid.h"
#include "controls/DataGridModel.h"
#include "controls/GridFindDialog.h"
#include "controls/IndicatorHeader.h"
#include "controls/MultiTitleHeader.h"
#include "tests/CardTableFixture.h"
#include "tests/GuiTestMain.h"
#include "tests/ModalAnswer.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Turns a calendar date into the integer day number that a Date field stores, so rows can be
// written with readable dates.
int day(int year, int month, int dayOfMonth)
{
    return DayNumber::fromDate(QDate(year, month, dayOfMonth));
}

// One row of the small table; std::nullopt leaves a field empty.
struct Row
{
    // Each member is written only when set: n goes to N, t always goes to T (empty text included),
    // d goes to D as a day number, and b goes to B.
    std::optional<int> n;
    QString t;
    std::optional<int> d;
    std::optional<bool> b;
    // Goes to S, which the Sex column shows through its key list: 1 and 0 have entries there,
    // while 7 and an empty value show no text.
    std::optional<int> s;
};

// Indices of the grid columns in the order columns() builds them. ColumnCount equals the number of
// columns (six); it sizes the list and bounds loops, so a new column goes before it.
enum Column { ColN, ColT, ColD, ColB, ColSex, ColFree, ColumnCount };

// A small table with a field of each kind, shown in a grid with one column per field, a key-list
// column and an unbound one.
struct GridFixture
{
    // sourceFirst decides whether the data source is attached before or after the columns are set,
    // so defaultWidths can check that both orders give the same widths. The fields must exist
    // before add() looks them up by name. table.first() puts the cursor on row 0 before the grid
    // sees the table, and viewMovesTableCursor relies on that.
    explicit GridFixture(const QList<Row> &rows = defaultRows(), bool sourceFirst = false)
    {
        table.addField(u"N"_s, FieldType::Integer);
        table.addField(u"T"_s, FieldType::Text, 60);
        table.addField(u"D"_s, FieldType::Date);
        table.addField(u"B"_s, FieldType::Boolean);
        table.addField(u"S"_s, FieldType::Integer);
        for (const Row &row : rows)
            add(row);
        table.first();
        source.setDataSet(&table);
        if (sourceFirst)
            grid.setDataSource(&source);
        grid.setColumns(columns());
        if (!sourceFirst)
            grid.setDataSource(&source);
        // Default size; tests that need more or less room resize again after construction.
        grid.resize(640, 300);
    }

    // Four rows chosen for the cases. Row 0 "Бета" and row 3 "бета-версия" contain "бета" in
    // different cases, for filter and find. Row 2 has no N, an S value missing from the key list,
    // and a T text too long for the 120-pixel column, for the tool tip tests. Rows 1 and 3 leave
    // some fields empty.
    static QList<Row> defaultRows()
    {
        return {
            {3, u"Бета"_s, day(1960, 1, 2), true, 1},
            {1, u"альфа"_s, {}, {}, 0},
            {{}, u"Гамма: текст длиннее любой узкой колонки"_s, day(1970, 5, 5), false, 7},
            {2, u"бета-версия"_s, day(2000, 1, 1), {}, {}},
        };
    }

    // A '|' in a title splits it into levels, so D and B share an upper cell "Даты" above their
    // own "дата" and "флаг". ColFree has three levels and no field name, which makes it unbound.
    // Only T gives its own width; the others take the grid's default rule.
    static QList<DataGridColumn> columns()
    {
        QList<DataGridColumn> list(ColumnCount);
        list[ColN].fieldName = u"N"_s;
        list[ColN].title = u"Номер"_s;
        list[ColT].fieldName = u"T"_s;
        list[ColT].title = u"Текст"_s;
        list[ColT].width = 120;
        list[ColD].fieldName = u"D"_s;
        list[ColD].title = u"Даты|дата"_s;
        list[ColB].fieldName = u"B"_s;
        list[ColB].title = u"Даты|флаг"_s;
        list[ColSex].fieldName = u"S"_s;
        list[ColSex].title = u"Пол"_s;
        list[ColSex].alignment = Qt::AlignCenter;
        // Maps the stored value's text to the shown text, "1" to "муж" and "0" to "жен". cellTexts
        // checks that an unlisted value (7) or an empty one shows nothing.
        list[ColSex].keyList = {{u"1"_s, u"муж"_s}, {u"0"_s, u"жен"_s}};
        list[ColFree].title = u"Без поля|а|б"_s;
        return list;
    }

    // Appends a record, sets only the fields the row holds and posts it. An unset optional leaves
    // its field empty, which the "empty" cases of cellTexts and yesNo rely on. After post, the
    // grid's row count grows by one, as rowCountFollowsTable checks.
    void add(const Row &row)
    {
        table.append();
        if (row.n)
            table.fieldByName(u"N")->setAsInteger(*row.n);
        table.fieldByName(u"T")->setAsString(row.t);
        if (row.d)
            table.fieldByName(u"D")->setAsDate(*row.d);
        if (row.b)
            table.fieldByName(u"B")->setAsBoolean(*row.b);
        if (row.s)
            table.fieldByName(u"S")->setAsInteger(*row.s);
        table.post();
    }

    // Reads the display text through the grid's model, not through the table, so what is checked
    // is what the grid would show.
    QString text(int row, int column) const
    {
        return grid.model()->index(row, column).data().toString();
    }

    // Gives the centre in viewport coordinates, where mouse events are sent. visualRect depends on
    // the current scroll, so call this after any scroll or resize.
    QPoint cellCentre(int row, int column) const
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }

    // The callback captures the T field pointer and reads it for whichever record the filter pass
    // is testing. Turning filtering off and then on forces a fresh pass even when filtering is
    // already on, so a new filter takes effect at once.
    void filterTo(std::function<bool(const QString &)> accept)
    {
        MemField *t = table.fieldByName(u"T");
        table.setOnFilterRecord([t, accept](MemTable &, bool &ok) { ok = accept(t->asString()); });
        table.setFiltered(false);
        table.setFiltered(true);
    }

    MemTable table;
    DataSource source;
    DataGrid grid;
    // Declared after the grid because members are built in declaration order and the tester needs
    // grid.model() when it is constructed. It checks the model's consistency on every change it
    // sees and reports failures as QtTest failures.
    QAbstractItemModelTester tester{grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Sends each character as a key click with Key_unknown and the character as its text, so Cyrillic
// letters reach the widget without needing a key code.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Formats a title cell as "text level+levelSpan first-last/columnSpan x:width". For example,
// "Паспорт 0+1 4-7/4 428:400" is Паспорт on level 0 spanning one level, over columns 4 to 7 (four
// columns), starting at x 428 and 400 wide.
QString describe(const GridTitleCell &cell)
{
    return QStringLiteral("%1 %2+%3 %4-%5/%6 %7:%8")
        .arg(cell.text)
        .arg(cell.level)
        .arg(cell.levelSpan)
        .arg(cell.firstColumn)
        .arg(cell.lastColumn)
        .arg(cell.columnSpan)
        .arg(cell.x)
        .arg(cell.width);
}

// The card list's 26 column titles and their widths (64 standing for the default).
QStringList cardTitles()
{
    QStringList titles;
    for (const DataGridColumn &column : CardGridColumns::columns())
        titles << column.title;
    return titles;
}

// A negative column width means the default, which these expectations take as 64, the width an
// unbound column gets in defaultWidths.
QList<int> cardWidths()
{
    QList<int> widths;
    for (const DataGridColumn &column : CardGridColumns::columns())
        widths << (column.width < 0 ? 64 : column.width);
    return widths;
}

// Column 0 is always visible. The personal set also shows columns 1 to 7, and the work set shows
// columns 8 to 25. The count 26 is fixed to match the card list's titles.
QList<bool> cardVisibility(bool personal)
{
    QList<bool> visible(26);
    for (int i = 0; i < 26; ++i)
        visible[i] = i == 0 || (personal ? i <= 7 : i >= 8);
    return visible;
}

// The card list's grid and its columns over the card table, which counts the full-name texts it
// is asked for. The test sets the data source when it wants the model reset.
struct CardGrid : CardTableFixture
{
    // Moves the table's cursor to the first record and gives the grid the card columns with the
    // personal set visible, but no data source.
    explicit CardGrid(int persons)
        : CardTableFixture(persons)
    {
        table.first();
        QList<DataGridColumn> columns = CardGridColumns::columns();
        const QList<bool> visible = cardVisibility(true);
        for (int i = 0; i < columns.size(); ++i)
            columns[i].visible = visible[i];
        grid.setColumns(columns);
        grid.resize(900, 400);
    }

    DataGrid grid;
};

} // namespace

// QtTest runs the private slots in declaration order. Each X_data slot supplies the rows for the X
// that follows it.
class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellTexts_data();
    void cellTexts();
    void alignment_data();
    void alignment();
    void yesNoFieldIsAReadOnlyCheckBox();
    void rowCountFollowsTable();
    void viewMovesTableCursor();
    void tableCursorMovesView();
    void defaultWidths_data();
    void defaultWidths();
    void hidingKeepsWidthAndMarker();
    void titleLayout_data();
    void titleLayout();
    void titleHeightFollowsVisibleLevels();
    void titleClick_data();
    void titleClick();
    void titleDragResizesWithoutClick();
    void ctrlDelete_data();
    void ctrlDelete();
    void ctrlDeleteOnEmptyGrid();
    void doubleClick_data();
    void doubleClick();
    void keyboard();
    void homeEndMoveRowsAndLeftRightScroll_data();
    void homeEndMoveRowsAndLeftRightScroll();
    void nameColumnStaysWhileColumnsScroll();
    void linesAreEvenAtEveryScale_data();
    void linesAreEvenAtEveryScale();
    void titleWrapping_data();
    void titleWrapping();
    void titlesShowWholeOrInAToolTip();
    void contextMenuSortsOpensAndDeletes();
    void showsWhenItHasTheFocus();
    void paintsColumnLinesBelowRowsAndIndicator();
    void toolTipOnlyForCutOffText_data();
    void toolTipOnlyForCutOffText();
    void find_data();
    void find();
    void findDialogStaysAndIsReused();
    void gridKeysWinOverWindowShortcuts();
    void millionRows();
    void filterAndRefreshAtDemoSize();
};

void TestDataGrid::initTestCase()
{
    quietOffscreenPlatform();
    // With this default locale a date shows as "02.01.1960", the form the date cases in cellTexts
    // and find expect.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// The yes/no column has no text because the grid shows it as a check state. Row 2's S of 7 and row
// 3's empty S both fall outside the key list and show nothing.
void TestDataGrid::cellTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << 0 << int(ColN) << u"3"_s;
    QTest::newRow("empty integer") << 2 << int(ColN) << QString();
    QTest::newRow("text") << 1 << int(ColT) << u"альфа"_s;
    QTest::newRow("date") << 0 << int(ColD) << u"02.01.1960"_s;
    QTest::newRow("empty date") << 1 << int(ColD) << QString();
    QTest::newRow("yes/no has no text") << 0 << int(ColB) << QString();
    QTest::newRow("key 1") << 0 << int(ColSex) << u"муж"_s;
    QTest::newRow("key 0") << 1 << int(ColSex) << u"жен"_s;
    QTest::newRow("value without key") << 2 << int(ColSex) << QString();
    QTest::newRow("empty value in key list") << 3 << int(ColSex) << QString();
    QTest::newRow("unbound") << 0 << int(ColFree) << QString();
}

void TestDataGrid::cellTexts()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);

    GridFixture f;
    // Makes a row current that differs from most of the rows read, so the check below can catch a
    // read that moves the cursor.
    f.table.setCurrentRow(3);
    QCOMPARE(f.text(row, column), expected);
    // Reading a cell never moves the table's cursor.
    QCOMPARE(f.table.currentRow(), 3);
}

void TestDataGrid::alignment_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    // Without its own alignment a column aligns by field type: integer right, text left, and
    // unbound left. Each is combined with AlignVCenter. A column's own alignment replaces the
    // whole value.
    QTest::newRow("integer field: right") << int(ColN) << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("text field: left") << int(ColT) << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("column's own: centre") << int(ColSex) << int(Qt::AlignCenter);
    QTest::newRow("unbound: left") << int(ColFree) << int(Qt::AlignLeft | Qt::AlignVCenter);
}

void TestDataGrid::alignment()
{
    QFETCH(int, column);
    QFETCH(int, expected);

    GridFixture f;
    QCOMPARE(f.grid.model()->index(0, column).data(Qt::TextAlignmentRole).toInt(), expected);
}

void TestDataGrid::yesNoFieldIsAReadOnlyCheckBox()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Row 1's B is empty and reads as Unchecked, the same as false in row 2. A column whose field
    // is not boolean gives no check state at all, as the next check shows.
    const auto state = [&f](int row) {
        return f.grid.model()->index(row, ColB).data(Qt::CheckStateRole).value<Qt::CheckState>();
    };
    QCOMPARE(state(0), Qt::Checked);
    QCOMPARE(state(1), Qt::Unchecked); // empty
    QCOMPARE(state(2), Qt::Unchecked);
    QVERIFY(!f.grid.model()->index(1, ColN).data(Qt::CheckStateRole).isValid());

    // Clicking the box changes nothing.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cellCentre(0, ColB));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cellCentre(0, ColB));
    QCOMPARE(state(0), Qt::Checked);
    // The model withholds ItemIsUserCheckable and ItemIsEditable, which is what keeps the box and
    // the texts read-only.
    QVERIFY(!(f.grid.model()->flags(f.grid.model()->index(0, ColB)) & Qt::ItemIsUserCheckable));
    QVERIFY(!(f.grid.model()->flags(f.grid.model()->index(0, ColT)) & Qt::ItemIsEditable));
}

void TestDataGrid::rowCountFollowsTable()
{
    GridFixture f;
    QAbstractItemModel *model = f.grid.model();
    QCOMPARE(model->rowCount(), 4);

    // The filter keeps the rows whose T contains "ета": row 0 "Бета" and row 3 "бета-версия". That
    // leaves 2 rows, with "бета-версия" second.
    f.filterTo([](const QString &t) { return t.contains(u"ета"); });
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(f.text(1, ColT), u"бета-версия"_s);

    // Sorting reaches the hidden rows too; the grid still shows only the accepted ones.
    QVERIFY(f.table.sortByField(u"N"));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(f.text(0, ColN), u"2"_s);
    QCOMPARE(f.text(1, ColN), u"3"_s);

    // Row 0 is now N 2 ("бета-версия"). Deleting it leaves "Бета" as the only accepted row.
    f.table.setCurrentRow(0);
    f.table.deleteCurrent();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(f.text(0, ColT), u"Бета"_s);

    // With the filter off, the three remaining records show. The appended record then shows last,
    // even though the table was sorted before.
    f.table.setFiltered(false);
    QCOMPARE(model->rowCount(), 3);
    f.add({9, u"новая"_s, {}, {}, {}});
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(f.text(3, ColT), u"новая"_s);
}

// Each way of picking a row in the view (a cell click, Down, Ctrl+Home, an indicator click,
// Ctrl+click) must move the table's cursor to the same row.
void TestDataGrid::viewMovesTableCursor()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QCOMPARE(f.table.currentRow(), 0);

    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cellCentre(2, ColD));
    QCOMPARE(f.table.currentRow(), 2);
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.table.currentRow(), 3);
    QTest::keyClick(&f.grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(f.table.currentRow(), 0);

    // A click on the indicator picks that row too.
    IndicatorHeader *indicator = f.grid.indicatorHeader();
    // The x position is the middle of the indicator. The y position is the middle of row 1's
    // section, taken from its viewport position plus half the row height.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(indicator->width() / 2,
                             indicator->sectionViewportPosition(1) + f.grid.rowHeight(1) / 2));
    QCOMPARE(f.table.currentRow(), 1);

    // Ctrl+click on the current row keeps it highlighted.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      f.cellCentre(1, ColT));
    QVERIFY(f.grid.selectionModel()->isRowSelected(1, QModelIndex()));
    QCOMPARE(f.table.currentRow(), 1);
}

void TestDataGrid::tableCursorMovesView()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // The view agrees with the table when the current index's row, the only selected row and the
    // indicator's row are all equal to row.
    const auto viewShows = [&f](int row) {
        const QModelIndex current = f.grid.currentIndex();
        return current.row() == row && f.grid.selectionModel()->isRowSelected(row, QModelIndex())
            && f.grid.selectionModel()->selectedRows().size() == 1
            && f.grid.indicatorHeader()->indicatorRow() == row;
    };

    f.table.setCurrentRow(2);
    QVERIFY(viewShows(2));

    // Sorting keeps the current record current, wherever it lands.
    QVERIFY(f.table.sortByField(u"T"));
    // The new position of "Гамма" is not computed; the check finds it through the table's current
    // row and compares the first five letters.
    QCOMPARE(f.text(f.table.currentRow(), ColT).left(5), u"Гамма"_s);
    QVERIFY(viewShows(f.table.currentRow()));

    // Filtering makes the first row current.
    f.filterTo([](const QString &t) { return !t.startsWith(u'а'); });
    QCOMPARE(f.table.currentRow(), 0);
    QVERIFY(viewShows(0));

    // Deleting the last row makes the one before it current.
    f.table.setCurrentRow(2);
    f.table.deleteCurrent();
    QCOMPARE(f.table.currentRow(), 1);
    QVERIFY(viewShows(1));

    // Nothing left to show: no current row anywhere.
    f.filterTo([](const QString &) { return false; });
    QCOMPARE(f.table.currentRow(), -1);
    QVERIFY(!f.grid.currentIndex().isValid());
    QCOMPARE(f.grid.indicatorHeader()->indicatorRow(), -1);

    // A row far down is scrolled into view.
    f.table.setFiltered(false);
    for (int i = 0; i < 500; ++i)
        f.add({i, QString::number(i), {}, {}, {}});
    f.table.setCurrentRow(400);
    QVERIFY(viewShows(400));
    const QRect rect = f.grid.visualRect(f.grid.model()->index(400, ColN));
    // The whole cell rectangle lies inside the viewport, not just part of it.
    QVERIFY(f.grid.viewport()->rect().contains(rect));
}

void TestDataGrid::defaultWidths_data()
{
    QTest::addColumn<bool>("sourceFirst");
    QTest::newRow("columns, then data source") << false;
    QTest::newRow("data source, then columns") << true;
}

void TestDataGrid::defaultWidths()
{
    QFETCH(bool, sourceFirst);

    GridFixture f(GridFixture::defaultRows(), sourceFirst);
    const int zero = f.grid.fontMetrics().horizontalAdvance(u'0');
    // Width rule: ten widths of the digit '0' plus 4. If '0' is 7 pixels wide, N is 74 pixels
    // wide.
    QCOMPARE(f.grid.columnWidth(ColN), 10 * zero + 4); // an integer field's display width is 10
    QCOMPARE(f.grid.columnWidth(ColT), 120); // the column's own width
    QCOMPARE(f.grid.columnWidth(ColD), 10 * zero + 4);
    QCOMPARE(f.grid.columnWidth(ColFree), 64);

    // The rule follows the font; a width the column gives stays.
    QFont font = f.grid.font();
    // QFontInfo gives the size the font actually resolved to. QFont's own point size can be -1
    // when the font was set in pixels, and doubling that would give a negative size.
    font.setPointSizeF(QFontInfo(font).pointSizeF() * 2);
    f.grid.setFont(font);
    const int widerZero = f.grid.fontMetrics().horizontalAdvance(u'0');
    QVERIFY(widerZero > zero);
    QCOMPARE(f.grid.columnWidth(ColN), 10 * widerZero + 4);
    QCOMPARE(f.grid.columnWidth(ColT), 120);
    // The row height follows the font too: the font's line height plus 4.
    QCOMPARE(f.grid.rowHeight(0), f.grid.fontMetrics().height() + 4);
}

void TestDataGrid::hidingKeepsWidthAndMarker()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Hiding must keep both the width the user set and the sort marker, in the widget and in the
    // stored column description.
    f.grid.setColumnWidth(ColD, 123);
    f.grid.setSortMarker(ColD, SortMarker::Down);

    f.grid.setColumnVisible(ColD, false);
    QVERIFY(!f.grid.isColumnVisible(ColD));
    QVERIFY(f.grid.isColumnHidden(ColD));
    QCOMPARE(f.grid.sortMarker(ColD), SortMarker::Down);
    QCOMPARE(f.grid.gridColumn(ColD).width, 123);

    f.grid.setColumnVisible(ColD, true);
    QVERIFY(f.grid.isColumnVisible(ColD));
    QCOMPARE(f.grid.columnWidth(ColD), 123);
    QCOMPARE(f.grid.sortMarker(ColD), SortMarker::Down);
    QCOMPARE(f.grid.gridColumn(ColD).sortMarker, SortMarker::Down);
}

// levels is the expected levelCount. cells lists every title cell in layout order, in describe()'s
// format. In the work set, a one-part title spans all three levels ("0+3"), and a last part under
// a two-level title spans the levels left ("1+2").
void TestDataGrid::titleLayout_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<bool>>("visible");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("cells");

    // The x positions accumulate the visible widths: ФИО is 150 wide, so Дата рождения starts at
    // 150, Пол at 214, and so on.
    QTest::newRow("card list, personal set")
        << cardTitles() << cardVisibility(true) << cardWidths() << 2
        << QStringList{u"ФИО 0+2 0-0/1 0:150"_s,        u"Дата рождения 0+2 1-1/1 150:64"_s,
                       u"Пол 0+2 2-2/1 214:64"_s,       u"Гражданство 0+2 3-3/1 278:150"_s,
                       u"Паспорт 0+1 4-7/4 428:400"_s,  u"серия 1+1 4-4/1 428:100"_s,
                       u"номер 1+1 5-5/1 528:100"_s,    u"дата выдачи 1+1 6-6/1 628:100"_s,
                       u"кем выдан 1+1 7-7/1 728:100"_s};

    QTest::newRow("card list, work set")
        << cardTitles() << cardVisibility(false) << cardWidths() << 3
        << QStringList{u"ФИО 0+3 0-0/1 0:150"_s,
                       u"Пересечение границы 0+3 8-8/1 150:64"_s,
                       u"Первичная регистрация 0+1 9-10/2 214:143"_s,
                       u"норма 1+2 9-9/1 214:64"_s,
                       u"вьезд-выезд 1+2 10-10/1 278:79"_s,
                       u"Пропуск 0+1 11-14/4 357:256"_s,
                       u"с 1+2 11-11/1 357:64"_s,
                       u"по 1+2 12-12/1 421:64"_s,
                       u"с 1+2 13-13/1 485:64"_s,
                       u"по 1+2 14-14/1 549:64"_s,
                       u"Регистрация 0+1 15-18/4 613:256"_s,
                       u"90 дней 1+1 15-16/2 613:128"_s,
                       u"c 2+1 15-15/1 613:64"_s,
                       u"по 2+1 16-16/1 677:64"_s,
                       u"год 1+1 17-18/2 741:128"_s,
                       u"с 2+1 17-17/1 741:64"_s,
                       u"по 2+1 18-18/1 805:64"_s,
                       u"Регистрация на работу 0+1 19-22/4 869:256"_s,
                       u"сдано 1+2 19-19/1 869:64"_s,
                       u"получено 1+2 20-20/1 933:64"_s,
                       u"№ 1+2 21-21/1 997:64"_s,
                       u"Срок действия до 1+2 22-22/1 1061:64"_s,
                       u"Уведомления 0+1 23-25/3 1125:192"_s,
                       u"УФМЗ 1+2 23-23/1 1125:64"_s,
                       u"ЦЗ 1+2 24-24/1 1189:64"_s,
                       u"ИФНС 1+2 25-25/1 1253:64"_s};

    // The hidden middle column does not split "П". Its span runs from column 0 to column 2 but
    // counts 2 visible columns, and its width is 10 + 20 = 30. The hidden column's three levels
    // add none.
    QTest::newRow("a hidden column neither separates nor adds levels")
        << QStringList{u"П|а"_s, u"Скрыт|x|y"_s, u"П|б"_s} << QList<bool>{true, false, true}
        << QList<int>{10, 99, 20} << 2
        << QStringList{u"П 0+1 0-2/2 0:30"_s, u"а 1+1 0-0/1 0:10"_s, u"б 1+1 2-2/1 10:20"_s};

    // Upper parts with equal text over neighbouring columns merge, but equal last parts stay two
    // cells.
    QTest::newRow("equal last parts stay apart")
        << QStringList{u"X|a"_s, u"X|a"_s} << QList<bool>{true, true} << QList<int>{10, 10} << 2
        << QStringList{u"X 0+1 0-1/2 0:20"_s, u"a 1+1 0-0/1 0:10"_s, u"a 1+1 1-1/1 10:10"_s};

    // Both columns have "m" on level 1, but it sits under different upper cells (A and B), so it
    // stays two cells.
    QTest::newRow("a lower part is shared only under a shared upper part")
        << QStringList{u"A|m|x"_s, u"B|m|y"_s} << QList<bool>{true, true} << QList<int>{10, 10} << 3
        << QStringList{u"A 0+1 0-0/1 0:10"_s,  u"m 1+1 0-0/1 0:10"_s,  u"x 2+1 0-0/1 0:10"_s,
                       u"B 0+1 1-1/1 10:10"_s, u"m 1+1 1-1/1 10:10"_s, u"y 2+1 1-1/1 10:10"_s};

    // In the first column "90" is the last part and spans levels 1 to 2. In the second column "90"
    // is an upper part with "c" under it, so the two do not merge.
    QTest::newRow("a last part does not join an upper part of the same text")
        << QStringList{u"R|90"_s, u"R|90|c"_s} << QList<bool>{true, true} << QList<int>{10, 10} << 3
        << QStringList{u"R 0+1 0-1/2 0:20"_s, u"90 1+2 0-0/1 0:10"_s, u"90 1+1 1-1/1 10:10"_s,
                       u"c 2+1 1-1/1 10:10"_s};

    QTest::newRow("nothing visible")
        << QStringList{u"A|b"_s} << QList<bool>{false} << QList<int>{10} << 0 << QStringList{};
}

// Calls the layout function on plain lists, with no widget involved.
void TestDataGrid::titleLayout()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<bool>, visible);
    QFETCH(QList<int>, widths);
    QFETCH(int, levels);
    QFETCH(QStringList, cells);

    const GridTitleLayout layout = layoutGridTitles(titles, visible, widths);
    QCOMPARE(layout.levelCount, levels);
    QStringList described;
    for (const GridTitleCell &cell : layout.cells)
        described << describe(cell);
    QCOMPARE(described, cells);
}

// The header is as tall as its visible levels times the level height. The unbound column brings
// three levels and the "Даты|…" columns bring two. QTRY_COMPARE retries, so the height may follow
// a visibility change a little after the call.
void TestDataGrid::titleHeightFollowsVisibleLevels()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    MultiTitleHeader *header = f.grid.titleHeader();
    const int level = header->levelHeight();
    // The unbound column has three levels.
    QCOMPARE(header->height(), 3 * level);
    f.grid.setColumnVisible(ColFree, false);
    QTRY_COMPARE(header->height(), 2 * level);
    f.grid.setColumnVisible(ColD, false);
    f.grid.setColumnVisible(ColB, false);
    QTRY_COMPARE(header->height(), level);
    f.grid.setColumnVisible(ColFree, true);
    QTRY_COMPARE(header->height(), 3 * level);

    // A title written upwards makes room for its text.
    QList<DataGridColumn> columns = GridFixture::columns().mid(0, 3);
    columns[1].title = u"Печатать"_s;
    columns[1].verticalTitle = true;
    f.grid.setColumns(columns);
    QTRY_VERIFY(header->height() > header->fontMetrics().horizontalAdvance(u"Печатать"_s));
}

// topRow clicks 3 pixels below the header's top; otherwise the click lands 3 pixels above its
// bottom. A click on the shared "Даты" cell still reports the column under the cursor, and T's
// one-level title fills the full height, so its top is T too.
void TestDataGrid::titleClick_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("topRow");

    QTest::newRow("one-level title") << int(ColN) << false;
    QTest::newRow("own cell under a shared one") << int(ColB) << false;
    QTest::newRow("shared cell over the first column") << int(ColD) << true;
    QTest::newRow("shared cell over the second column") << int(ColB) << true;
    QTest::newRow("one-level title, near its top") << int(ColT) << true;
}

void TestDataGrid::titleClick()
{
    QFETCH(int, column);
    QFETCH(bool, topRow);

    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QSignalSpy clicks(&f.grid, &DataGrid::titleBtnClick);
    MultiTitleHeader *header = f.grid.titleHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    const int y = topRow ? 3 : header->height() - 3;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), column);
    // A title click neither sorts nor marks by itself.
    QCOMPARE(f.grid.sortMarker(column), SortMarker::None);
    // Row 0 still has N 3, so the click did not sort.
    QCOMPARE(f.text(0, ColN), u"3"_s);
}

void TestDataGrid::titleDragResizesWithoutClick()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QSignalSpy clicks(&f.grid, &DataGrid::titleBtnClick);
    MultiTitleHeader *header = f.grid.titleHeader();
    const int before = header->sectionSize(ColN);
    // Pressing on the last pixel of N's section puts the press on the section edge, where dragging
    // resizes rather than clicks.
    const QPoint edge(header->sectionViewportPosition(ColN) + before - 1, header->height() / 2);
    const QPoint moved = edge + QPoint(30, 0);
    // The events are built by hand so that the move carries the held left button and the release
    // carries none, and they are sent straight to the header's viewport.
    QMouseEvent press(QEvent::MouseButtonPress, edge, header->viewport()->mapToGlobal(edge),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, moved, header->viewport()->mapToGlobal(moved), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, moved, header->viewport()->mapToGlobal(moved),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &move);
    QApplication::sendEvent(header->viewport(), &release);
    // The 30-pixel drag changes the section and the column description by the same amount, and
    // emits no titleBtnClick.
    QCOMPARE(header->sectionSize(ColN), before + 30);
    QCOMPARE(f.grid.gridColumn(ColN).width, before + 30);
    QCOMPARE(clicks.size(), 0);
}

void TestDataGrid::ctrlDelete_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QString>("currentTextAfter");

    // Deleting row 1 ("альфа") moves "Гамма" up to row 1. Deleting row 3, the last row, makes row
    // 2 ("Гамма") current. Only the first five letters of the text are compared.
    QTest::newRow("OK: the following row becomes current") << 1 << true << 1 << u"Гамма"_s;
    QTest::newRow("OK on the last row: the one before") << 3 << true << 2 << u"Гамма"_s;
    QTest::newRow("Cancel changes nothing") << 1 << false << 1 << u"альфа"_s;
}

void TestDataGrid::ctrlDelete()
{
    QFETCH(int, row);
    QFETCH(bool, ok);
    QFETCH(int, currentAfter);
    QFETCH(QString, currentTextAfter);

    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.table.setCurrentRow(row);

    // The box names the card by the grid's name column, here the long texts.
    f.grid.setNameColumn(ColT);
    // Read before the delete; the box's informative text must be this name.
    const QString name = f.text(row, ColT);
    QSignalSpy moves(&f.table, &MemTable::currentRowChanged);
    QSignalSpy asking(&f.grid, &DataGrid::deleteConfirmation);
    QString title;
    QString text;
    QString informative;
    bool askingWhileOpen = false;
    // The callback gets the message box, records its texts and whether, at that moment, the grid
    // reports a confirmation in progress after a single deleteConfirmation(true). It then presses
    // Ok or Cancel as the row asks.
    ModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
        title = box.windowTitle();
        text = box.text();
        informative = box.informativeText();
        askingWhileOpen
            = f.grid.isConfirmingDelete() && asking.size() == 1 && asking.at(0).at(0).toBool();
        box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    QTest::keyClick(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(answer.answered());
    QCOMPARE(informative, name);
    // The window learns when the box opens and when it has closed, the row gone by then.
    QVERIFY(askingWhileOpen);
    // Two signals in all: true when the box opens and false after it closes.
    QCOMPARE(asking.size(), 2);
    QCOMPARE(asking.at(1).at(0).toBool(), false);
    QVERIFY(!f.grid.isConfirmingDelete());
    // The view's own cursor move during the removal does not reach the table: the table's
    // cursor goes straight to its new row.
    QCOMPARE(moves.size(), ok ? 1 : 0);
    if (ok)
        QCOMPARE(moves.at(0).at(0).toInt(), currentAfter);
    QCOMPARE(title, u"Подтверждение"_s);
    QCOMPARE(text, u"Delete record?"_s);

    // Ok removes one of the four records; Cancel keeps all four.
    QCOMPARE(f.table.rowCount(), ok ? 3 : 4);
    QCOMPARE(f.table.currentRow(), currentAfter);
    QCOMPARE(f.text(currentAfter, ColT).left(5), currentTextAfter.left(5));
    QCOMPARE(f.grid.currentIndex().row(), currentAfter);
}

void TestDataGrid::ctrlDeleteOnEmptyGrid()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // A filter that accepts nothing leaves the grid without rows, so Ctrl+Delete has nothing to
    // confirm and no box may open.
    f.filterTo([](const QString &) { return false; });

    ModalAnswer<QMessageBox> answer([](QMessageBox &box) { box.button(QMessageBox::Ok)->click(); });
    QTest::keyClick(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!answer.opened());
    f.table.setFiltered(false);
    // Turning the filter off shows all four records again, so nothing was deleted.
    QCOMPARE(f.table.rowCount(), 4);
}

void TestDataGrid::doubleClick_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("currentAfter");

    // Row 1 is current before each double click.
    QTest::newRow("on a row: that row, made current first") << u"row 2"_s << 2;
    QTest::newRow("below the last row: the current row") << u"below"_s << 1;
    QTest::newRow("on a row's indicator: that row") << u"indicator 3"_s << 3;
    QTest::newRow("on the indicator below the rows: the current row") << u"indicator below"_s << 1;
}

void TestDataGrid::doubleClick()
{
    QFETCH(QString, where);
    QFETCH(int, currentAfter);

    GridFixture f;
    f.grid.resize(640, 400);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.table.setCurrentRow(1);
    // Set inside the slot, so it records which row was current at the moment dblClick was emitted,
    // not afterwards.
    int currentAtSignal = -1;
    QSignalSpy spy(&f.grid, &DataGrid::dblClick);
    connect(&f.grid, &DataGrid::dblClick, this, [&] { currentAtSignal = f.table.currentRow(); });

    QWidget *target = f.grid.viewport();
    QPoint at;
    // Five pixels above the viewport's bottom; in a 400-pixel-high grid this lies below the four
    // rows, which the "below" case checks with indexAt.
    const int belowY = f.grid.viewport()->height() - 5;
    if (where == u"row 2"_s) {
        at = f.cellCentre(2, ColT);
    } else if (where == u"below"_s) {
        at = QPoint(f.cellCentre(3, ColT).x(), belowY);
        QVERIFY(!f.grid.indexAt(at).isValid());
    } else {
        target = f.grid.indicatorHeader()->viewport();
        // The indicator's sections line up with the rows, so row 3's cell centre gives the y
        // position of its indicator.
        at = QPoint(IndicatorHeader::IndicatorWidth / 2,
                    where == u"indicator 3"_s ? f.cellCentre(3, ColT).y() : belowY);
    }
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(currentAtSignal, currentAfter);
    QCOMPARE(f.table.currentRow(), currentAfter);
    // An editor would be a child widget of the viewport, so finding no child means none opened.
    QVERIFY(!f.grid.viewport()->findChild<QWidget *>()); // no editor opens
}

void TestDataGrid::keyboard()
{
    // The grid between two edits, as in a window.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    GridFixture f;
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(&f.grid);
    layout->addWidget(after);
    QWidget::setTabOrder(before, &f.grid);
    QWidget::setTabOrder(&f.grid, after);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy opened(&f.grid, &DataGrid::dblClick);
    f.grid.setFocus();
    f.table.setCurrentRow(0);

    // Enter and the keypad's Enter open the current row.
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.table.currentRow(), 1);
    // Return and keypad Enter each emit dblClick once, and the current row stays where it is.
    QTest::keyClick(&f.grid, Qt::Key_Return);
    QTest::keyClick(&f.grid, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(f.table.currentRow(), 1);

    // Tab and Shift+Tab leave the grid, also from the first and the last cell, and never move
    // the current row.
    f.table.setCurrentRow(0);
    QTest::keyClick(&f.grid, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(f.grid.hasFocus());
    // The grid receives Shift+Tab as Backtab, and focus goes to the edit before it.
    QTest::keyClick(&f.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(before->hasFocus());
    QCOMPARE(f.table.currentRow(), 0);
    f.grid.setFocus();
    // Row 3 is the last row, which covers Tab from the end of the grid.
    f.table.setCurrentRow(3);
    QTest::keyClick(&f.grid, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QCOMPARE(f.table.currentRow(), 3);
}

void TestDataGrid::homeEndMoveRowsAndLeftRightScroll_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("named"); // the first column is the name column, held at the left
    QTest::addColumn<int>("row"); // the current row afterwards; row 1 before
    // Where the columns are afterwards: 0 where they were, 1 the next column first in view,
    // -1 the previous one, 2 a page further right.
    QTest::addColumn<int>("columns");

    QTest::newRow("Home: the first row") << int(Qt::Key_Home) << false << false << 0 << 0;
    QTest::newRow("End: the last row") << int(Qt::Key_End) << false << false << 3 << 0;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << true << false << 0 << 0;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << true << false << 3 << 0;
    QTest::newRow("Ctrl+End, name held") << int(Qt::Key_End) << true << true << 3 << 0;
    QTest::newRow("Down keeps the columns") << int(Qt::Key_Down) << false << false << 2 << 0;
    QTest::newRow("Right: a column") << int(Qt::Key_Right) << false << false << 1 << 1;
    QTest::newRow("Right, name held") << int(Qt::Key_Right) << false << true << 1 << 1;
    QTest::newRow("Left: a column") << int(Qt::Key_Left) << false << false << 1 << -1;
    QTest::newRow("Left, name held") << int(Qt::Key_Left) << false << true << 1 << -1;
    QTest::newRow("Ctrl+Right: a page") << int(Qt::Key_Right) << true << false << 1 << 2;
}

// The grid has no cell cursor: Home and End move the current row, and Left and Right only scroll,
// one column at a time, so that a column always starts the scrolled part of the view.
void TestDataGrid::homeEndMoveRowsAndLeftRightScroll()
{
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, named);
    QFETCH(int, row);
    QFETCH(int, columns);

    GridFixture f;
    // With every column 100 pixels wide in a 300-pixel grid, scroll positions fall on multiples of
    // 100 and not all columns fit.
    for (int column = 0; column < ColumnCount; ++column)
        f.grid.setColumnWidth(column, 100);
    if (named)
        f.grid.setNameColumn(ColN);
    f.grid.resize(300, 300);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // The held width equals the name column's width, or 0 when no column is held.
    QCOMPARE(f.grid.fixedColumnWidth(), named ? 100 : 0);
    // The view starts with the third column first after the name column, or first of all.
    QScrollBar *bar = f.grid.horizontalScrollBar();
    const int held = named ? 100 : 0;
    // The scroll value at which a column starts the scrolled part of the view. The held column
    // sits outside that part, so its width is subtracted. For example, ColD is 200 unheld, or 100
    // with N held.
    const auto startingWith = [&](int column) { return column * 100 - held; };
    // There must be room to scroll one column further than ColD, so the Right cases can move.
    QVERIFY(bar->maximum() >= startingWith(ColB));
    bar->setValue(startingWith(ColD));
    // Setting the current row after placing the scroll bar, then checking the value again, shows
    // that picking a row does not scroll sideways.
    f.table.setCurrentRow(1);
    QCOMPARE(bar->value(), startingWith(ColD));

    QTest::keyClick(&f.grid, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(f.table.currentRow(), row);
    QCOMPARE(f.grid.currentIndex().row(), row);
    switch (columns) {
    case 0:
        QCOMPARE(bar->value(), startingWith(ColD));
        break;
    case 1:
        QCOMPARE(bar->value(), startingWith(ColB));
        break;
    case -1:
        QCOMPARE(bar->value(), startingWith(ColT));
        break;
    default:
        // Ctrl+Right moves by one page step, clamped at the scroll bar's maximum.
        QCOMPARE(bar->value(), std::min(startingWith(ColD) + bar->pageStep(), bar->maximum()));
    }
}

// The name column stays at the left edge while the other columns scroll under it: painted there,
// under the mouse there, with its title and tool tips there; scrolled back, it is where it was.
void TestDataGrid::nameColumnStaysWhileColumnsScroll()
{
    GridFixture f;
    f.grid.setColumnVisible(ColN, false); // the long texts come first
    f.grid.setNameColumn(ColT);
    f.grid.resize(240, 300);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QSignalSpy clicks(&f.grid, &DataGrid::titleBtnClick);
    QSignalSpy opened(&f.grid, &DataGrid::dblClick);
    MultiTitleHeader *header = f.grid.titleHeader();
    QWidget *cells = f.grid.viewport();
    // The held width must equal T's column width.
    const int width = f.grid.columnWidth(ColT);
    QCOMPARE(f.grid.fixedColumnWidth(), width);
    // The column's picture, less its right edge, which turns darker once others slide under it.
    const auto picture = [width](QWidget *widget) {
        return widget->grab(QRect(0, 0, width - 2, widget->height())).toImage();
    };
    // Taken before scrolling and compared after scrolling to the end. Equal images mean the name
    // column's cells and title are painted in the same place.
    const QImage cellsInPlace = picture(cells);
    const QImage titleInPlace = picture(header->viewport());

    QScrollBar *bar = f.grid.horizontalScrollBar();
    // The maximum must exceed the held width so that scrolling really slides other columns under
    // the name column.
    QVERIFY(bar->maximum() > width);
    bar->setValue(bar->maximum());
    QCOMPARE(picture(cells), cellsInPlace);
    QCOMPARE(picture(header->viewport()), titleInPlace);

    // The mouse meets the name column there: a click picks the row, a double click opens it.
    const QPoint onName(width / 2, f.cellCentre(1, ColT).y());
    // Even at full scroll, the point over the held column maps to T's cell.
    QCOMPARE(f.grid.indexAt(onName), f.grid.model()->index(1, ColT));
    QTest::mouseClick(cells, Qt::LeftButton, {}, onName);
    QCOMPARE(f.table.currentRow(), 1);
    QTest::mouseDClick(cells, Qt::LeftButton, {}, QPoint(width / 2, f.cellCentre(3, ColT).y()));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(f.table.currentRow(), 3);
    // A name the column cuts off shows whole in a tool tip there.
    QToolTip::hideText();
    // Row 2's text is the long one that T's width cuts off.
    const QPoint onLongName(width / 2, f.cellCentre(2, ColT).y());
    QHelpEvent help(QEvent::ToolTip, onLongName, cells->mapToGlobal(onLongName));
    QApplication::sendEvent(cells, &help);
    QCOMPARE(QToolTip::text(), u"Гамма: текст длиннее любой узкой колонки"_s);
    QToolTip::hideText();
    // A click on its title there is a click on the name column, not on what lies under it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(width / 2, 4));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), int(ColT));
    // A drag from the held title's right edge must change neither T's width nor the combined width
    // of D and B.
    const int sizes = header->sectionSize(ColD) + header->sectionSize(ColB);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(width - 1, 4));
    QTest::mouseMove(header->viewport(), QPoint(width + 30, 4));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(width + 30, 4));
    QCOMPARE(header->sectionSize(ColD) + header->sectionSize(ColB), sizes);
    QCOMPARE(header->sectionSize(ColT), width);

    // Scrolled back, the column is in its own place, and with the name column hidden nothing is
    // held.
    bar->setValue(0);
    // Scrolled back to 0, T's cell starts at the viewport's left edge.
    QCOMPARE(f.grid.visualRect(f.grid.model()->index(1, ColT)).left(), 0);
    f.grid.setColumnVisible(ColT, false);
    QCOMPARE(f.grid.fixedColumnWidth(), 0);
}

void TestDataGrid::linesAreEvenAtEveryScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("thickness"); // in device pixels

    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("1.25") << 1.25 << 1;
    QTest::newRow("1.5") << 1.5 << 1;
    QTest::newRow("2") << 2.0 << 2;
}

// At a fractional scale a line one pixel wide falls on one device pixel here and on two there; the
// grid's lines keep one thickness, in the cells, below the rows and in both headers.
void TestDataGrid::linesAreEvenAtEveryScale()
{
    QFETCH(double, scale);
    QFETCH(int, thickness);

    GridFixture f;
    f.grid.resize(640, 300);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.grid.selectionModel()->clearSelection(); // only lines and texts left
    // An image in device pixels, with the scale as its device pixel ratio, so render() paints as a
    // screen at that scale would.
    QImage image((QSizeF(f.grid.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    f.grid.render(&image);

    // The widths of the runs of line pixels along a stretch with nothing else on it.
    const auto runs = [&](QPoint from, QPoint to, const std::function<bool(QColor)> &isLine) {
        QList<int> widths;
        const QPoint step = from.x() == to.x() ? QPoint(0, 1) : QPoint(1, 0);
        int run = 0;
        for (QPoint at = from; at != to + step; at += step) {
            if (isLine(image.pixelColor(at))) {
                ++run;
            } else if (run > 0) {
                widths << run;
                run = 0;
            }
        }
        return widths;
    };
    // Logical to device pixels, rounded: at 1.25, (100, 40) becomes (125, 50).
    const auto device = [scale](QPoint logical) { return (QPointF(logical) * scale).toPoint(); };
    const QRect cells = f.grid.viewport()->geometry();
    const QColor base = f.grid.palette().color(QPalette::Base);
    const auto notBase = [base](QColor colour) { return colour != base; };
    // Column lines, across the empty area below the rows.
    const int below = cells.bottom() - 10;
    QList<int> columnLines = runs(device(QPoint(cells.left() + 4, below)),
                                  device(QPoint(cells.right() - 4, below)), notBase);
    // Row lines, down the unbound column's empty cells.
    const int free = cells.left() + f.grid.columnViewportPosition(ColFree) + 20;
    // One pixel below row 3, so the line under the last row is counted and its run is closed by a
    // base pixel.
    const int lastRow = cells.top() + f.grid.rowViewportPosition(3) + f.grid.rowHeight(3) + 1;
    QList<int> rowLines
        = runs(device(QPoint(free, cells.top() + 4)), device(QPoint(free, lastRow)), notBase);
    // One column line per column (six) and one row line per row (four), each of the expected
    // thickness.
    QCOMPARE(columnLines.size(), int(ColumnCount));
    QCOMPARE(rowLines.size(), 4);
    QCOMPARE(columnLines, QList<int>(columnLines.size(), thickness));
    QCOMPARE(rowLines, QList<int>(rowLines.size(), thickness));

    // The headers' edges: the indicator's between rows (beside its current-row mark), the title
    // cells' between columns (below the texts).
    const QColor edge = f.grid.palette().color(QPalette::Mid);
    const auto isEdge = [edge](QColor colour) { return colour == edge; };
    const QRect marks = f.grid.indicatorHeader()->geometry();
    // Three pixels right of the indicator's centre, clear of the current-row mark but crossing the
    // lines between rows.
    const int beside = marks.center().x() + 3;
    QCOMPARE(runs(device(QPoint(beside, cells.top() + 2)), device(QPoint(beside, lastRow)), isEdge),
             QList<int>(4, thickness));
    const QRect titles = f.grid.titleHeader()->geometry();
    // Two pixels above the title header's bottom, below the title texts, crossing only the lines
    // between columns.
    const int low = titles.bottom() - 2;
    QCOMPARE(
        runs(device(QPoint(titles.left() + 2, low)), device(QPoint(titles.right(), low)), isEdge),
        QList<int>(int(ColumnCount), thickness));
}

// Each cell is as wide as widthOf in the application font. An empty widthOf gives a width of 1,
// which no letter fits.
void TestDataGrid::titleWrapping_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("widthOf"); // the cell is as wide as this text
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("words to a line") << u"Регистрация на работу"_s << u"Регистрация на"_s
                                     << QStringList{u"Регистрация на"_s, u"работу"_s};
    QTest::newRow("after a word's own hyphen")
        << u"вьезд-выезд"_s << u"вьезд-выез"_s << QStringList{u"вьезд-"_s, u"выезд"_s};
    QTest::newRow("a long word broken after a vowel")
        << u"Пересечение"_s << u"Пересече-"_s << QStringList{u"Пересече-"_s, u"ние"_s};
    QTest::newRow("no vowel to break after: where it fits")
        << u"ИФНС"_s << u"ИФ-"_s << QStringList{u"ИФ-"_s, u"НС"_s};
    QTest::newRow("a whole title that fits") << u"Пол"_s << u"Пол"_s << QStringList{u"Пол"_s};
    QTest::newRow("not a letter fits: unbroken")
        << u"Пересечение границы"_s << QString() << QStringList{u"Пересечение"_s, u"границы"_s};
}

void TestDataGrid::titleWrapping()
{
    QFETCH(QString, title);
    QFETCH(QString, widthOf);
    QFETCH(QStringList, lines);

    const QFontMetrics metrics(QApplication::font());
    // A width of 1 still puts each word on its own line, unbroken.
    const int width = widthOf.isEmpty() ? 1 : metrics.horizontalAdvance(widthOf);
    QCOMPARE(wrapGridTitle(title, metrics, width), lines);
}

// Every title of the card grid shows whole at the columns' own widths, wrapped over the lines of
// the title area where it must; a title not even that can hold shows whole in a tool tip.
void TestDataGrid::titlesShowWholeOrInAToolTip()
{
    CardGrid g(10);
    // Shows ФИО and every work column, the set whose layout has three levels.
    for (int column = 0; column < CardGridColumns::Count; ++column)
        g.grid.setColumnVisible(column, column == 0 || column >= CardGridColumns::FirstWork);
    g.grid.resize(1500, 300);
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    MultiTitleHeader *header = g.grid.titleHeader();
    // Sends a tool tip request to the middle of the cell, 3 pixels below the top of its level. The
    // header's scroll offset is subtracted, because a cell's x is measured from the header's
    // unscrolled start. Returns the tip's text, or an empty string when no tip shows.
    const auto tipAt = [header](const GridTitleCell &cell) {
        QToolTip::hideText();
        const QPoint at(cell.x - header->offset() + cell.width / 2,
                        cell.level * header->levelHeight() + 3);
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    };
    const GridTitleLayout layout = header->currentLayout();
    QCOMPARE(layout.levelCount, 3);
    QStringList cut;
    for (const GridTitleCell &cell : layout.cells) {
        if (!tipAt(cell).isEmpty())
            cut << cell.text;
    }
    // At the columns' own widths no title needs a tip.
    QCOMPARE(cut, QStringList());

    // At 16 pixels, "Пересечение границы" cannot fit even when wrapped, so its own cell shows the
    // whole title as a tip.
    g.grid.setColumnWidth(CardGridColumns::FirstWork, 16);
    for (const GridTitleCell &cell : header->currentLayout().cells) {
        if (cell.ownColumn == CardGridColumns::FirstWork)
            QCOMPARE(tipAt(cell), u"Пересечение границы"_s);
    }
}

void TestDataGrid::contextMenuSortsOpensAndDeletes()
{
    GridFixture f;
    QSignalSpy sorted(&f.grid, &DataGrid::titleBtnClick);
    QSignalSpy opened(&f.grid, &DataGrid::dblClick);
    f.grid.setColumnVisible(ColD, false);
    f.grid.setSortMarker(ColSex, SortMarker::Down);

    // The menu is created without being shown, and the unique_ptr deletes it at the end of the
    // test.
    std::unique_ptr<QMenu> menu(f.grid.createContextMenu(nullptr));
    auto *sort = menu->findChild<QMenu *>(u"gridSort"_s);
    QVERIFY(sort);
    // One entry per shown column, titles read as phrases; the sorted column is checked.
    QStringList titles;
    for (QAction *action : sort->actions())
        titles << action->text() + (action->isChecked() ? u" *"_s : QString());
    QCOMPARE(
        titles,
        QStringList({u"Номер"_s, u"Текст"_s, u"Даты, флаг"_s, u"Пол *"_s, u"Без поля, а, б"_s}));
    sort->actions().at(2)->trigger();
    QCOMPARE(sorted.size(), 1);
    QCOMPARE(sorted.at(0).at(0).toInt(), int(ColB));

    auto *open = menu->findChild<QAction *>(u"gridOpen"_s);
    QVERIFY(open);
    open->trigger();
    QCOMPARE(opened.size(), 1);
    // Find and Delete are enabled while the grid has rows.
    QVERIFY(menu->findChild<QAction *>(u"gridFind"_s)->isEnabled());
    QVERIFY(menu->findChild<QAction *>(u"gridDelete"_s)->isEnabled());

    // Shift+F10, and the Menu key (which the window system turns into a context menu event),
    // open the menu on the grid.
    f.grid.show();
    f.grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.grid));
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_F10, Qt::ShiftModifier);
    // QTRY waits for the popup to appear, and the check after close() waits for it to go, so the
    // second check cannot see the first menu.
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // A Keyboard-reason event with no position, sent to the viewport as the window system would
    // send it for the Menu key.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(f.grid.viewport(), &menuKey);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
}

void TestDataGrid::showsWhenItHasTheFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    GridFixture f;
    layout->addWidget(edit);
    layout->addWidget(&f.grid);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QColor highlight = f.grid.palette().color(QPalette::Active, QPalette::Highlight);
    // A pixel at the viewport's edge beside the empty area below the rows.
    const auto edgePixel = [&] {
        const QImage image = f.grid.viewport()->grab().toImage();
        return image.pixelColor(1, image.height() - 2);
    };
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(edgePixel() != highlight);
    f.grid.setFocus();
    QTRY_VERIFY(f.grid.hasFocus());
    QTRY_COMPARE(edgePixel(), highlight);
}

void TestDataGrid::paintsColumnLinesBelowRowsAndIndicator()
{
    GridFixture f;
    f.grid.resize(640, 400);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.table.setCurrentRow(2);
    const QImage cells = f.grid.viewport()->grab().toImage();
    const QColor base = f.grid.palette().color(QPalette::Base);
    const int below = f.grid.viewport()->height() - 3;
    // The sample row must lie more than 10 pixels below row 3, in the empty area.
    QVERIFY(below > f.grid.visualRect(f.grid.model()->index(3, 0)).bottom() + 10);
    // The last pixel of T's column, where its column line runs. Three pixels to its left must be
    // plain base colour.
    const int lineX = f.grid.columnViewportPosition(ColT) + f.grid.columnWidth(ColT) - 1;
    QVERIFY(cells.pixelColor(lineX, below) != base);
    QCOMPARE(cells.pixelColor(lineX - 3, below), base);

    // The indicator marks the current row, and only that row.
    IndicatorHeader *indicator = f.grid.indicatorHeader();
    const QImage marks = indicator->viewport()->grab().toImage();
    // Counts the pixels with lightness below 80 in a row's indicator section. Row 2, which is
    // current, must have more than 5, and row 1 none.
    const auto darkPixels = [&](int row) {
        const int top = indicator->sectionViewportPosition(row);
        int count = 0;
        for (int y = top; y < top + indicator->sectionSize(row); ++y) {
            for (int x = 0; x < marks.width(); ++x)
                count += marks.pixelColor(x, y).lightness() < 80 ? 1 : 0;
        }
        return count;
    };
    QVERIFY(darkPixels(2) > 5);
    QCOMPARE(darkPixels(1), 0);
}

void TestDataGrid::toolTipOnlyForCutOffText_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tip");

    QTest::newRow("fits") << 1 << int(ColT) << QString();
    QTest::newRow("cut off") << 2 << int(ColT) << u"Гамма: текст длиннее любой узкой колонки"_s;
    QTest::newRow("empty cell") << 0 << int(ColFree) << QString();
}

void TestDataGrid::toolTipOnlyForCutOffText()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, tip);

    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Waiting until no tip is visible means a visible tip afterwards can only come from the help
    // event below.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    const QPoint pos = f.cellCentre(row, column);
    QHelpEvent help(QEvent::ToolTip, pos, f.grid.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(f.grid.viewport(), &help);
    QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
    if (!tip.isEmpty())
        QCOMPARE(QToolTip::text(), tip);

    // Widened enough, the same cell shows no tip.
    if (!tip.isEmpty()) {
        // At 600 pixels the whole text fits. The cell's centre moves with the width, so it is
        // computed again.
        f.grid.setColumnWidth(column, 600);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint widePos = f.cellCentre(row, column);
        QHelpEvent again(QEvent::ToolTip, widePos, f.grid.viewport()->mapToGlobal(widePos));
        QApplication::sendEvent(f.grid.viewport(), &again);
        QVERIFY(!QToolTip::isVisible());
    }
}

// options is "case" to tick chkMatchCase, or the object name of a radio button to click; empty
// keeps the defaults. The search starts from the row after the current one and wraps. With case
// matching, "бета" from row 3 skips "Бета", wraps, and comes back round to row 3 itself. "ета"
// starts no cell, so start of cell finds nothing.
void TestDataGrid::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("options"); // radio buttons to check, and "case"
    QTest::addColumn<int>("foundRow"); // -1: not found, the current row stays

    QTest::newRow("any part, from the row after") << u"бета"_s << 0 << 0 << QString() << 3;
    QTest::newRow("wraps at the end") << u"бета"_s << 3 << 0 << QString() << 0;
    QTest::newRow("match case") << u"бета"_s << 3 << 0 << u"case"_s << 3;
    QTest::newRow("whole cell") << u"БЕТА"_s << 0 << 0 << u"rbWholeCell"_s << 0;
    QTest::newRow("start of cell") << u"ета"_s << 0 << 0 << u"rbStartOfCell"_s << -1;
    QTest::newRow("dates are searched as shown") << u"1960"_s << 1 << 0 << QString() << 0;
    QTest::newRow("key-list text") << u"жен"_s << 0 << 0 << QString() << 1;
    QTest::newRow("current column only")
        << u"1960"_s << 1 << int(ColT) << u"rbCurrentColumn"_s << -1;
    QTest::newRow("current column holds it")
        << u"1960"_s << 1 << int(ColD) << u"rbCurrentColumn"_s << 0;
    QTest::newRow("up") << u"бета"_s << 3 << 0 << u"rbUp"_s << 0;
    QTest::newRow("up wraps at the top") << u"бета"_s << 0 << 0 << u"rbUp"_s << 3;
    QTest::newRow("nowhere") << u"омега"_s << 2 << 0 << QString() << -1;
}

void TestDataGrid::find()
{
    QFETCH(QString, text);
    QFETCH(int, startRow);
    QFETCH(int, startColumn);
    QFETCH(QString, options);
    QFETCH(int, foundRow);

    GridFixture f;
    f.grid.resize(300, 300); // narrow: some hits lie right of the view
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Setting the current index also picks the current column, which current-column search reads;
    // the table's cursor must follow it.
    f.grid.setCurrentIndex(f.grid.model()->index(startRow, startColumn));
    QCOMPARE(f.table.currentRow(), startRow);

    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
    // The dialog is a child of the grid with this object name, and it is not modal, so the grid
    // stays usable.
    auto *dialog = f.grid.findChild<GridFindDialog *>(QStringLiteral("GridFindDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), u"Поиск"_s);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtText"));
    typeText(edit, text);
    if (options == u"case")
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("chkMatchCase")),
                          Qt::LeftButton);
    else if (!options.isEmpty())
        dialog->findChild<QRadioButton *>(options)->click();

    auto *findNext = dialog->findChild<QPushButton *>(QStringLiteral("btnFindNext"));
    QCOMPARE(findNext->text(), u"Найти далее"_s);
    QTest::mouseClick(findNext, Qt::LeftButton);
    auto *status = dialog->findChild<QLabel *>(QStringLiteral("lblStatus"));
    if (foundRow < 0) {
        QCOMPARE(status->text(), u"Текст не найден."_s);
        QCOMPARE(f.table.currentRow(), startRow);
    } else {
        QCOMPARE(status->text(), QString());
        QCOMPARE(f.table.currentRow(), foundRow);
        QCOMPARE(f.grid.currentIndex().row(), foundRow);
        // The cell that holds the text is in view, sideways too.
        const QRect hit = f.grid.visualRect(f.grid.currentIndex());
        QVERIFY2(f.grid.viewport()->rect().contains(hit.center()),
                 qPrintable(u"column %1"_s.arg(f.grid.currentIndex().column())));
    }
}

void TestDataGrid::findDialogStaysAndIsReused()
{
    GridFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
    GridFindDialog *dialog = f.grid.findDialog();
    typeText(dialog->findChild<QLineEdit *>(QStringLiteral("edtText")), u"бета"_s);
    auto *findNext = dialog->findChild<QPushButton *>(QStringLiteral("btnFindNext"));
    // From row 0 the first Find Next lands on row 3; the second wraps back to row 0.
    QTest::mouseClick(findNext, Qt::LeftButton);
    QCOMPARE(f.table.currentRow(), 3);
    QTest::mouseClick(findNext, Qt::LeftButton);
    QCOMPARE(f.table.currentRow(), 0);
    QVERIFY(dialog->isVisible());

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // Ctrl+F after Close shows the same dialog object with the last text selected.
    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.grid.findDialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtText"))->selectedText(), u"бета"_s);
}

void TestDataGrid::gridKeysWinOverWindowShortcuts()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    GridFixture f;
    layout->addWidget(&f.grid);
    auto *action = new QAction(&window);
    // A window action on the same keys. With the grid focused, Ctrl+F must open the find dialog
    // and not trigger the action.
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    f.grid.setFocus();

    QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(triggered.size(), 0);
    QVERIFY(f.grid.findDialog()->isVisible());
}

void TestDataGrid::millionRows()
{
    // What a million rows cost in time is the benchmark's to measure; here, that the grid's work
    // follows the rows in view, not the rows in the table.
    CardGrid card(1000000);
    card.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card.grid));

    // Setting the source resets the model; the first paint asks only for the rows in view.
    card.fullNameTexts = 0;
    card.grid.setDataSource(&card.source);
    card.grid.viewport()->repaint();
    // Rows the viewport can show, plus two for partly visible rows at the top and bottom. If the
    // viewport were 360 pixels high with 20-pixel rows, that is 20, and the checks allow at most
    // 40 texts.
    const int rowsInView = card.grid.viewport()->height() / card.grid.rowHeight(0) + 2;
    QCOMPARE(card.grid.model()->rowCount(), 1000000);
    QVERIFY2(card.fullNameTexts <= 2 * rowsInView, qPrintable(QString::number(card.fullNameTexts)));

    card.fullNameTexts = 0;
    card.grid.scrollToBottom();
    card.grid.viewport()->repaint();
    QVERIFY2(card.fullNameTexts <= 2 * rowsInView, qPrintable(QString::number(card.fullNameTexts)));
    // A row number above 999900 at the viewport's bottom shows that the view really reached the
    // end.
    QVERIFY(card.grid.indexAt(QPoint(5, card.grid.viewport()->height() - 3)).row() > 999900);

    // Jumping the cursor to the last row, as Ctrl+End does.
    card.fullNameTexts = 0;
    QTest::keyClick(&card.grid, Qt::Key_End, Qt::ControlModifier);
    card.grid.viewport()->repaint();
    QCOMPARE(card.table.currentRow(), 999999);
    QVERIFY2(card.fullNameTexts <= 2 * rowsInView, qPrintable(QString::number(card.fullNameTexts)));

    // A filtering pass over all rows and the refresh that follows.
    MemField *secName = card.table.fieldByName(u"SEC_NAME");
    // The filter keeps records whose SEC_NAME ends in '7', and the test expects exactly 100000 of
    // the million to pass.
    card.table.setOnFilterRecord(
        [secName](MemTable &, bool &accept) { accept = secName->asStringView().endsWith(u'7'); });
    card.fullNameTexts = 0;
    card.table.setFiltered(true);
    card.grid.viewport()->repaint();
    QCOMPARE(card.grid.model()->rowCount(), 100000);
    QVERIFY2(card.fullNameTexts <= 2 * rowsInView, qPrintable(QString::number(card.fullNameTexts)));
}

void TestDataGrid::filterAndRefreshAtDemoSize()
{
    // Here the data source is set before the grid is shown, so the first paint already has rows.
    CardGrid card(CardTable::DemoPersonCount);
    card.grid.setDataSource(&card.source);
    card.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card.grid));
    MemField *secName = card.table.fieldByName(u"SEC_NAME");
    MemField *family = card.table.fieldByName(u"FAMILY");
    // The filter keeps records whose folded FAMILY contains "петрова" and whose SEC_NAME contains
    // '1'. The row count checks below expect at least one and at most 10000 to pass.
    card.table.setOnFilterRecord([=](MemTable &, bool &accept) {
        accept
            = family->asFoldedView().contains(u"петрова") && secName->asStringView().contains(u'1');
    });

    // Its time is the benchmark's (the list window's filtering with the repaint); here, that the
    // repaint after a pass builds texts only for the rows in view.
    const int rowsInView = card.grid.viewport()->height() / card.grid.rowHeight(0) + 2;
    card.fullNameTexts = 0;
    // Turning filtering off and then on forces a full filter pass, as the list window's filtering
    // would.
    card.table.setFiltered(false);
    card.table.setFiltered(true);
    card.grid.viewport()->repaint();
    QVERIFY(card.grid.model()->rowCount() > 0);
    QVERIFY(card.grid.model()->rowCount() < 10001);
    QVERIFY2(card.fullNameTexts <= 2 * rowsInView, qPrintable(QString::number(card.fullNameTexts)));
}

KELVORA_GUI_TEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
