// What a screen reader meets in every window: a name for every control, grid titles read as
// phrases, the filter tabs' state, and the tool bar and print button by their Russian names; the
// grid's own table (its cells named by card and shown column, a bounded number of them, stale and
// odd requests answered with nothing) and the focus as a screen reader hears it.
#include "carddata/CardTable.h"
#include "carddata/DataSource.h"
#include "carddata/MemTable.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "controls/DataGridAccessible.h"
#include "controls/DataGridModel.h"
#include "controls/DateEdit.h"
#include "controls/GridFindDialog.h"
#include "controls/PageControl.h"
#include "mainwindow/UFormAbout.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/MainWindowFixture.h"
#include "tests/ModalAnswer.h"
#include "tests/ScreenReader.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <climits>
#include <functional>
#include <memory>

#include <qpa/qwindowsysteminterface.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The roles of what a person can operate or that holds such things; each must have a name.
bool needsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::ToolBar:
    case QAccessible::MenuBar:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::ColumnHeader:
    case QAccessible::Dialog:
    case QAccessible::Window:
        return true;
    default:
        return false;
    }
}

QString describe(const QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    return u"%1 %2 \"%3\""_s.arg(int(iface->role()), 0, 16)
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) + u' '
                     + object->objectName()
                    : u"(item)"_s,
             iface->text(QAccessible::Name));
}

// Every control under `root` without a name, as "path: role class name". A table's cells are
// its data; only its column titles are walked.
void collectUnnamed(QAccessibleInterface *iface, const QString &path, QStringList &unnamed,
                    int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 40)
        return;
    const QString here = path + u" / "_s + describe(iface);
    if (needsName(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << here;
    if (QAccessibleTableInterface *table = iface->tableInterface()) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface *cell = table->cellAt(0, column);
            const QString title = table->columnDescription(column);
            if (cell && title.trimmed().isEmpty())
                unnamed << here + u" / column %1"_s.arg(column);
        }
        return;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), here, unnamed, depth + 1);
}

QStringList unnamedIn(QObject *window)
{
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), window->objectName(), unnamed);
    return unnamed;
}

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A small table in a grid: a number, a name, a hidden column, a two-level title and a yes/no
// column; row i holds N = i and the name "Имя i".
struct SmallGrid
{
    enum Column { ColN, ColName, ColHidden, ColSeries, ColPrint, ColumnCount };
    static constexpr int Shown = 4;

    explicit SmallGrid(int rows = 6)
        : grid(std::make_unique<DataGrid>())
    {
        table.addField(u"N"_s, FieldType::Integer);
        table.addField(u"T"_s, FieldType::Text, 40);
        table.addField(u"X"_s, FieldType::Text, 10);
        table.addField(u"S"_s, FieldType::Text, 10);
        table.addField(u"B"_s, FieldType::Boolean);
        for (int i = 0; i < rows; ++i) {
            table.append();
            table.fieldByName(u"N")->setAsInteger(i);
            table.fieldByName(u"T")->setAsString(u"Имя %1"_s.arg(i));
            table.fieldByName(u"X")->setAsString(u"скрыто"_s);
            table.fieldByName(u"S")->setAsString(u"С-%1"_s.arg(i));
            table.fieldByName(u"B")->setAsBoolean(i % 2 == 0);
            table.post();
        }
        table.first();
        source.setDataSet(&table);
        const std::pair<QString, QString> definitions[ColumnCount] = {
            {u"N"_s, u"Номер"_s},         {u"T"_s, u"Имя"_s},      {u"X"_s, u"Скрыто"_s},
            {u"S"_s, u"Паспорт|серия"_s}, {u"B"_s, u"Печатать"_s},
        };
        QList<DataGridColumn> columns(ColumnCount);
        for (int i = 0; i < ColumnCount; ++i) {
            columns[i].fieldName = definitions[i].first;
            columns[i].title = definitions[i].second;
        }
        columns[ColHidden].visible = false;
        grid->setColumns(columns);
        grid->setDataSource(&source);
        grid->setAccessibleName(u"Таблица"_s);
        grid->resize(500, 200);
        grid->show();
    }

    QAccessibleInterface *iface() const
    {
        return QAccessible::queryAccessibleInterface(grid.get());
    }
    QAccessibleTableInterface *cells() const { return iface()->tableInterface(); }
    DataGridAccessible *own() const { return dynamic_cast<DataGridAccessible *>(iface()); }
    // Keeps the rows whose N passes the test.
    void filter(std::function<bool(int)> keep)
    {
        table.setFiltered(false);
        table.setOnFilterRecord([keep](MemTable &dataSet, bool &accept) {
            accept = keep(dataSet.fieldByName(u"N")->asInteger());
        });
        table.setFiltered(true);
    }
    void deleteRow(int row)
    {
        table.setCurrentRow(row);
        table.deleteCurrent();
    }

    MemTable table;
    DataSource source;
    std::unique_ptr<DataGrid> grid;
};

QAccessible::Id idOf(QAccessibleInterface *iface)
{
    return iface ? QAccessible::uniqueId(iface) : 0;
}

QString cellName(QAccessibleTableInterface *table, int row, int column)
{
    QAccessibleInterface *cell = table->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : u"(none)"_s;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlInEveryWindowHasAName();
    void gridTitlesAreReadAsPhrases();
    void filterTabsSayWhenTheirFilterIsInForce();
    void namesAndToolTipsSayWhatButtonsDo();
    void stripAndPanelsSayWhatTheyAre();
    void gridTableHasOnlyTheShownColumns();
    void requestsOutsideTheListAnswerNothing_data();
    void requestsOutsideTheListAnswerNothing();
    void aCellFollowsItsCard();
    void childrenAreTheTitlesAndTheCellsInView();
    void theHeldNameColumnStaysInView();
    void cellObjectsStayBounded_data();
    void cellObjectsStayBounded();
    void randomRequestsAndChangesKeepTheTableSound();
    void documentPrintCellsAreNamedCheckBoxes();
    void noFocusEventForTheGridBehindTheCaret();
    void enteringTheGridNamesTheCurrentCard_data();
    void enteringTheGridNamesTheCurrentCard();
    void aDeleteMovesTheFocusToTheNewCurrentCard();
    void aFastWalkEndsOnTheCurrentRow();
    void editsReadTheirLabelAndWholeText_data();
    void editsReadTheirLabelAndWholeText();
    void anEditReachedByTabIsToldBeforeItsCaret();
    void aTabWrapEndsOnTheControl();
    void aMenuOpenedFromTheKeyboardSaysSo();
    void aMenuOpenedByAltAndItsLetterStaysOpenWhileAReaderHoldsTheKeys();

private:
    std::unique_ptr<TfrmMain> m_main;
};

void TestAccessibility::initTestCase()
{
    quietOffscreenPlatform();
    QVERIFY(setScreenReaderActive(true));
}

void TestAccessibility::init()
{
    QVERIFY(showMainWindow(m_main));
    m_main->Action2->trigger();
    QVERIFY(frmViewPersonsList);
}

void TestAccessibility::cleanup()
{
    m_main.reset();
}

void TestAccessibility::everyControlInEveryWindowHasAName()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    // A filter in force, so that its tab shows the button that clears it.
    list->edtFamily->setText(u"иван"_s);
    list->TimerFindTimer();
    list->DBGridEh1->setFocus();
    list->DBGridEh1DblClick();
    auto *card = m_main->MdiArea->findChild<TfrmPersonalCard *>();
    QVERIFY(card);

    QStringList unnamed = unnamedIn(m_main.get());
    // The pages that are not shown are walked too.
    card->sPageControl1->setCurrentIndex(1);
    unnamed << unnamedIn(card);
    for (int page = 1; page < list->sPageControl1->count(); ++page) {
        list->sPageControl1->setCurrentIndex(page);
        unnamed << unnamedIn(list);
    }

    // The dialogs and menus, each while it is shown.
    const auto walkShown = [&unnamed](QWidget *widget) {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        unnamed << unnamedIn(widget);
        widget->hide();
    };
    TfrmAbout about;
    frmAbout = &about;
    walkShown(&about);
    walkShown(list->DBGridEh1->findDialog());
    std::unique_ptr<QMenu> gridMenu(list->DBGridEh1->createContextMenu(nullptr));
    walkShown(gridMenu.get());
    walkShown(list->mnuPrint);
    for (QAction *menu : m_main->menuBar()->actions()) {
        if (menu->menu())
            walkShown(menu->menu());
    }
    list->sPageControl1->setCurrentIndex(TfrmViewPersonsList::ByBorn);
    list->edtDateBorn->showCalendar();
    QWidget *calendar = QApplication::activePopupWidget();
    QVERIFY(calendar);
    unnamed << unnamedIn(calendar);
    calendar->close();

    // The report preview is modal: it is walked while open, and closed whatever happens.
    ModalAnswer<QDialog> preview([&](QDialog &shown) { unnamed << unnamedIn(&shown); });
    list->N1->trigger();
    QVERIFY(preview.answered());

    // One line each: a failure message would cut a long list short.
    for (const QString &path : std::as_const(unnamed))
        qWarning("unnamed: %s", qPrintable(path));
    QCOMPARE(unnamed.size(), 0);
}

void TestAccessibility::gridTitlesAreReadAsPhrases()
{
    DataGrid *grid = frmViewPersonsList->DBGridEh1;
    QAccessibleTableInterface *table = accessible(grid)->tableInterface();
    QVERIFY(table);
    QCOMPARE(accessible(grid)->text(QAccessible::Name), u"Список граждан"_s);
    // The titles are the table's first children, after the corner, one per column. (Not through
    // a cell's columnHeaderCells(): Qt makes new objects there that nobody frees.)
    QStringList titles;
    for (int i = 0; i < accessible(grid)->childCount() && titles.size() < 8; ++i) {
        QAccessibleInterface *child = accessible(grid)->child(i);
        if (child && child->role() == QAccessible::ColumnHeader)
            titles << child->text(QAccessible::Name);
    }
    QCOMPARE(titles.value(4), u"Паспорт, серия"_s);
    QCOMPARE(table->columnDescription(4), u"Паспорт, серия"_s);
}

void TestAccessibility::filterTabsSayWhenTheirFilterIsInForce()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    PageTabBar *tabs = list->sPageControl1->pageTabBar();
    QAccessibleInterface *bar = accessible(tabs);
    const auto tabName = [&](int index) {
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface *child = bar->child(i);
            if (child && child->role() == QAccessible::PageTab && index-- == 0)
                return child->text(QAccessible::Name);
        }
        return QString();
    };
    QCOMPARE(tabName(TfrmViewPersonsList::ByName), u"По ФИО"_s);
    list->edtFamily->setText(u"иван"_s);
    list->TimerFindTimer();
    QCOMPARE(tabName(TfrmViewPersonsList::ByName), u"По ФИО, фильтр включён"_s);
    QCOMPARE(tabName(TfrmViewPersonsList::ByBorn), u"Дата рождения"_s);

    // The button that clears the filter is in the tree, named for what it does.
    QToolButton *clear = nullptr;
    for (int i = 0; i < bar->childCount(); ++i) {
        auto *button = qobject_cast<QToolButton *>(bar->child(i)->object());
        if (button && button == tabs->tabButton(TfrmViewPersonsList::ByName, QTabBar::RightSide))
            clear = button;
    }
    QVERIFY(clear);
    QCOMPARE(accessible(clear)->text(QAccessible::Name), u"Сбросить фильтр «По ФИО»"_s);
    QCOMPARE(clear->toolTip(), u"Сбросить фильтр"_s);
    accessible(clear)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(list->edtFamily->text(), QString());
    QCOMPARE(tabName(TfrmViewPersonsList::ByName), u"По ФИО"_s);
}

void TestAccessibility::namesAndToolTipsSayWhatButtonsDo()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    auto *tools = m_main->findChild<QToolBar *>(u"ActionToolBar1"_s);
    QVERIFY(tools);
    QCOMPARE(accessible(tools)->text(QAccessible::Name), u"Панель инструментов"_s);
    QCOMPARE(accessible(list->sSpeedButton1)->text(QAccessible::Name), u"Печать"_s);
    QCOMPARE(list->sSpeedButton1->text(), u"  Печать  "_s); // the caption keeps its padding
    QCOMPARE(accessible(list->sSpeedButton5)->text(QAccessible::Name), u"Очистить ФИО"_s);
    auto *calendarButton = list->edtDateBornFrom->findChild<QToolButton *>(u"calendarButton"_s);
    QVERIFY(calendarButton);
    QCOMPARE(accessible(calendarButton)->text(QAccessible::Name), u"Календарь: с"_s);
}

void TestAccessibility::stripAndPanelsSayWhatTheyAre()
{
    // With no window open the window strip has no tab to be named by.
    frmViewPersonsList->close();
    QTRY_VERIFY(!frmViewPersonsList);
    QCOMPARE(accessible(m_main->pnlWindows)->text(QAccessible::Name), u"Открытые окна"_s);

    // Plain panels are panels to a screen reader: the role Qt gives them is a window's.
    m_main->Action2->trigger();
    frmViewPersonsList->DBGridEh1DblClick();
    auto *card = m_main->MdiArea->findChild<TfrmPersonalCard *>();
    QVERIFY(card);
    QCOMPARE(accessible(frmViewPersonsList->sPanel1)->role(), QAccessible::Pane);
    QStringList frames;
    const std::function<void(QAccessibleInterface *, int)> walk
        = [&](QAccessibleInterface *iface, int depth) {
              if (!iface || depth > 40 || iface->tableInterface())
                  return;
              if (iface->role() == QAccessible::Border)
                  frames << describe(iface);
              for (int i = 0; i < iface->childCount(); ++i)
                  walk(iface->child(i), depth + 1);
          };
    walk(accessible(m_main.get()), 0);
    card->sPageControl1->setCurrentIndex(1);
    walk(accessible(card), 0);
    QCOMPARE(frames, QStringList());
}

void TestAccessibility::gridTableHasOnlyTheShownColumns()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QAccessibleTableInterface *table = accessible(list->DBGridEh1)->tableInterface();
    QCOMPARE(table->rowCount(), m_main->TblCardList->rowCount());
    // The personal set: the name and seven more.
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->columnDescription(0), u"ФИО"_s);
    QCOMPARE(table->columnDescription(7), u"Паспорт, кем выдан"_s);
    QCOMPARE(table->columnDescription(8), QString());
    list->rbWork->click();
    QCOMPARE(table->columnCount(), 19);
    QCOMPARE(table->columnDescription(1), u"Пересечение границы"_s);
    QCOMPARE(table->columnDescription(15), u"Регистрация на работу, Срок действия до"_s);
    // The cells are those of the shown columns too: the name, then the work set's empty cells.
    QCOMPARE(cellName(table, 0, 0), list->DBGridEh1->gridModel()->cellText(0, 0));
    QCOMPARE(cellName(table, 0, 1), QString());
    // Every title a client reads is of a shown column, and says it is shown.
    QAccessibleInterface *grid = accessible(list->DBGridEh1);
    int titles = 0;
    for (int i = 0; i < grid->childCount(); ++i) {
        QAccessibleInterface *child = grid->child(i);
        if (child->role() != QAccessible::ColumnHeader)
            continue;
        QCOMPARE(child->text(QAccessible::Name), table->columnDescription(titles));
        QCOMPARE(grid->indexOfChild(child), titles);
        ++titles;
    }
    QCOMPARE(titles, 19);
}

void TestAccessibility::requestsOutsideTheListAnswerNothing_data()
{
    // A request: a cell at (row, column), a child at row, or a cell held before a change, read
    // through its id afterwards.
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("change");
    QTest::newRow("cell above the first row") << u"cell"_s << -1 << 0 << QString();
    QTest::newRow("cell below the last row") << u"cell"_s << 6 << 0 << QString();
    QTest::newRow("cell at a huge row") << u"cell"_s << INT_MAX << 1 << QString();
    QTest::newRow("cell at the least row and column")
        << u"cell"_s << INT_MIN << INT_MIN << QString();
    QTest::newRow("cell left of the first column") << u"cell"_s << 0 << -1 << QString();
    // The hidden column is not counted: four columns are shown.
    QTest::newRow("cell right of the last shown column") << u"cell"_s << 0 << 4 << QString();
    QTest::newRow("cell at a huge column") << u"cell"_s << 2 << INT_MAX << QString();
    QTest::newRow("child before the first") << u"child"_s << -1 << 0 << QString();
    QTest::newRow("child past the last") << u"child"_s << -2 << 0 << QString();
    QTest::newRow("child at a huge index") << u"child"_s << INT_MAX << 0 << QString();
    QTest::newRow("cell of a deleted card") << u"held"_s << 2 << 1 << u"delete"_s;
    QTest::newRow("cell of a card filtered out") << u"held"_s << 1 << 1 << u"filter"_s;
    QTest::newRow("cell of a column hidden") << u"held"_s << 0 << 2 << u"hide"_s;
    QTest::newRow("title of a column hidden") << u"title"_s << 0 << 2 << u"hide"_s;
    QTest::newRow("cell of a table emptied") << u"held"_s << 3 << 0 << u"empty"_s;
    QTest::newRow("cell of a grid closed") << u"held"_s << 0 << 0 << u"close"_s;
}

void TestAccessibility::requestsOutsideTheListAnswerNothing()
{
    QFETCH(QString, request);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, change);
    SmallGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    QAccessibleTableInterface *table = f.cells();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), SmallGrid::Shown);
    if (request == u"cell") {
        QVERIFY(!table->cellAt(row, column));
        if (column < 0 || column >= SmallGrid::Shown)
            QCOMPARE(table->columnDescription(column), QString());
        return;
    }
    if (request == u"child") {
        const int index = row == -2 ? f.iface()->childCount() : row;
        QVERIFY(!f.iface()->child(index));
        return;
    }

    QAccessibleInterface *held
        = request == u"title" ? f.iface()->child(column) : table->cellAt(row, column);
    QVERIFY(held);
    QVERIFY(held->isValid());
    const QAccessible::Id id = idOf(held);
    if (change == u"delete")
        f.deleteRow(row);
    else if (change == u"filter")
        f.filter([](int n) { return n % 2 == 0; }); // row 1 holds N = 1
    else if (change == u"hide")
        f.grid->setColumnVisible(SmallGrid::ColSeries, false);
    else if (change == u"empty")
        f.filter([](int) { return false; });
    else if (change == u"close")
        f.grid.reset();
    QVERIFY(!QAccessible::accessibleInterface(id));
    if (!f.grid)
        return;
    // Nothing made afterwards answers in its place.
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY(idOf(table->cellAt(r, c)) != id);
    }
    for (int i = 0; i < f.iface()->childCount(); ++i)
        QVERIFY(idOf(f.iface()->child(i)) != id);
    QVERIFY(!QAccessible::accessibleInterface(id));
}

void TestAccessibility::aCellFollowsItsCard()
{
    SmallGrid f;
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    QAccessibleTableInterface *table = f.cells();
    QAccessibleInterface *cell = table->cellAt(4, 1);
    const QAccessible::Id id = idOf(cell);
    QCOMPARE(cell->text(QAccessible::Name), u"Имя 4"_s);

    // The rows above it go: the same object, one row up.
    f.deleteRow(0);
    QCOMPARE(QAccessible::accessibleInterface(id), cell);
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 3);
    QCOMPARE(table->cellAt(3, 1), cell);
    // A filter keeps its card: still the same object, at the card's new row.
    f.filter([](int n) { return n % 2 == 0; });
    QCOMPARE(QAccessible::accessibleInterface(id), cell);
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 1);
    QCOMPARE(cell->text(QAccessible::Name), u"Имя 4"_s);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 1);
    // Hiding a column before it moves it left.
    f.grid->setColumnVisible(SmallGrid::ColN, false);
    QCOMPARE(QAccessible::accessibleInterface(id), cell);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 0);
    QCOMPARE(table->cellAt(1, 0), cell);
    QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
             u"Имя"_s);

    // The yes/no cells say their column and their state.
    QAccessibleInterface *print = table->cellAt(1, 2);
    QCOMPARE(print->text(QAccessible::Name), u"Печатать"_s);
    QCOMPARE(print->role(), QAccessible::CheckBox);
    QVERIFY(print->state().checkable);
    QVERIFY(print->state().checked); // N = 4
    QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), u"С-4"_s);
}

void TestAccessibility::childrenAreTheTitlesAndTheCellsInView()
{
    SmallGrid f(2000);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    QAccessibleInterface *grid = f.iface();
    QAccessibleTableInterface *table = f.cells();
    // The counts are the whole list's; the children are a screenful.
    QCOMPARE(table->rowCount(), 2000);
    const int inView = f.grid->rowAt(f.grid->viewport()->height() - 1) - f.grid->rowAt(0) + 1;
    QVERIFY(inView > 2);
    QVERIFY(inView < 50);
    QCOMPARE(grid->childCount(), SmallGrid::Shown + inView * SmallGrid::Shown);
    const auto checkChildren = [&](int firstRow) {
        for (int i = 0; i < SmallGrid::Shown + inView * SmallGrid::Shown; ++i) {
            QAccessibleInterface *child = grid->child(i);
            QVERIFY2(child, qPrintable(QString::number(i)));
            QCOMPARE(grid->indexOfChild(child), i);
            QCOMPARE(child->parent(), grid);
            if (i < SmallGrid::Shown) {
                QCOMPARE(child->role(), QAccessible::ColumnHeader);
                continue;
            }
            // The yes/no column, the last shown, says it holds check boxes.
            const bool box = (i - SmallGrid::Shown) % SmallGrid::Shown == SmallGrid::Shown - 1;
            QCOMPARE(child->role(), box ? QAccessible::CheckBox : QAccessible::Cell);
            const int row = firstRow + (i - SmallGrid::Shown) / SmallGrid::Shown;
            QCOMPARE(child->tableCellInterface()->rowIndex(), row);
            QVERIFY(grid->rect().intersects(child->rect()));
            // The point in a child's middle names that child (the last row may be cut off).
            const QPoint middle = child->rect().center();
            if (grid->rect().contains(middle))
                QCOMPARE(grid->childAt(middle.x(), middle.y()), child);
        }
    };
    checkChildren(0);
    f.grid->verticalScrollBar()->setValue(1500);
    const int first = f.grid->rowAt(0);
    QVERIFY(first > 1000);
    checkChildren(first);
    // The current cell, scrolled out of view, is the last child.
    QCOMPARE(f.table.currentRow(), 0);
    QAccessibleInterface *last = grid->child(grid->childCount() - 1);
    QCOMPARE(last->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(grid->childCount(), SmallGrid::Shown + inView * SmallGrid::Shown + 1);
    // A point on the frame names the nearest cell: the one at the grid's bottom edge is in the
    // last row in view.
    const QRect area = grid->rect();
    QAccessibleInterface *bottom = grid->childAt(area.left() + 1, area.bottom() - 1);
    QVERIFY(bottom);
    QCOMPARE(bottom->tableCellInterface()->rowIndex(),
             f.grid->rowAt(f.grid->viewport()->height() - 1));
    QVERIFY(!grid->childAt(area.right() + 5, area.bottom() + 5));
}

void TestAccessibility::theHeldNameColumnStaysInView()
{
    // Scrolled right, the grid keeps its name column at the left edge: a reader's review of the
    // rows in view must still say whose each row is, and a point there names the name cell.
    SmallGrid f(50);
    f.grid->setNameColumn(SmallGrid::ColN);
    f.grid->resize(160, 200);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    QScrollBar *sideways = f.grid->horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    sideways->setValue(sideways->maximum());
    QVERIFY(f.grid->fixedColumnWidth() > 0);

    QAccessibleInterface *grid = f.iface();
    const int rows = f.grid->rowAt(f.grid->viewport()->height() - 1) - f.grid->rowAt(0) + 1;
    const int perRow = (grid->childCount() - SmallGrid::Shown) / rows;
    QVERIFY(perRow >= 2);
    QVERIFY(perRow < SmallGrid::Shown);
    const QRect area
        = f.grid->viewport()->rect().translated(f.grid->viewport()->mapToGlobal(QPoint(0, 0)));
    for (int row = 0; row < rows; ++row) {
        QAccessibleInterface *first = grid->child(SmallGrid::Shown + row * perRow);
        QVERIFY(first);
        QCOMPARE(first->tableCellInterface()->columnIndex(), int(SmallGrid::ColN));
        QCOMPARE(first->rect().left(), area.left());
        for (int i = 0; i < perRow; ++i) {
            QAccessibleInterface *cell = grid->child(SmallGrid::Shown + row * perRow + i);
            QVERIFY(area.intersects(cell->rect()));
        }
    }
    QAccessibleInterface *atLeft = grid->childAt(area.left() + 2, area.top() + 2);
    QVERIFY(atLeft);
    QCOMPARE(atLeft->tableCellInterface()->columnIndex(), int(SmallGrid::ColN));
    QAccessibleInterface *title = grid->child(0);
    QCOMPARE(title->rect().left(), area.left());
    QCOMPARE(grid->childAt(area.left() + 2, area.top() - 2), title);
}

void TestAccessibility::cellObjectsStayBounded_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("cells");
    for (const int cells : {5000, 50000}) {
        for (const QString &way : {u"names"_s, u"states"_s, u"children"_s})
            QTest::addRow("%s, %d", qPrintable(way), cells) << way << cells;
    }
}

void TestAccessibility::cellObjectsStayBounded()
{
    QFETCH(QString, way);
    QFETCH(int, cells);
    SmallGrid f(20000);
    f.grid->activateWindow();
    f.grid->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.grid.get()));
    f.table.setCurrentRow(3);
    QAccessibleInterface *grid = f.iface();
    QAccessibleTableInterface *table = f.cells();
    QAccessibleInterface *focused = grid->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->tableCellInterface()->rowIndex(), 3);
    const QAccessible::Id focusedId = idOf(focused);
    const QAccessible::Id firstId = idOf(table->cellAt(0, 0));

    int asked = 0;
    int row = 0;
    while (asked < cells) {
        if (way == u"children") {
            // A listing of the children, then a screenful further on.
            for (int i = 0; i < grid->childCount() && asked < cells; ++i, ++asked)
                grid->child(i)->state();
            f.grid->verticalScrollBar()->setValue(f.grid->verticalScrollBar()->value()
                                                  + f.grid->verticalScrollBar()->pageStep());
            continue;
        }
        for (int column = 0; column < table->columnCount() && asked < cells; ++column, ++asked) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            if (way == u"names")
                cell->text(QAccessible::Name);
            else
                cell->state();
        }
        row = (row + 1) % table->rowCount();
    }
    QVERIFY2(f.own()->liveCellCount() <= DataGridAccessible::MostCells,
             qPrintable(QString::number(f.own()->liveCellCount())));
    // The focused cell outlived the reading; the first cell read did not.
    QCOMPARE(QAccessible::accessibleInterface(focusedId), grid->focusChild());
    QCOMPARE(focused->text(QAccessible::Name), u"3"_s);
    QVERIFY(!QAccessible::accessibleInterface(firstId));
    QCOMPARE(cellName(table, 0, 1), u"Имя 0"_s);
}

void TestAccessibility::randomRequestsAndChangesKeepTheTableSound()
{
    // Random requests, right and wrong, between random changes of the table; after each step
    // the objects a client holds either answer nothing or say the truth about their card.
    SmallGrid f(400);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    QAccessibleInterface *grid = f.iface();
    QAccessibleTableInterface *table = f.cells();
    DataGridModel *model = f.grid->gridModel();
    QRandomGenerator random(20240611);
    QList<QAccessible::Id> held;
    int deleted = 0;
    for (int step = 0; step < 4000; ++step) {
        const int rows = table->rowCount();
        const int columns = table->columnCount();
        switch (random.bounded(12)) {
        case 0:
            if (rows > 0 && deleted < 200) {
                f.deleteRow(int(random.bounded(rows)));
                ++deleted;
            }
            break;
        case 1: {
            const int modulus = int(random.bounded(1, 5));
            f.filter([modulus](int n) { return n % modulus == 0; });
            break;
        }
        case 2:
            f.table.sortByField(random.bounded(2) ? u"T" : u"S");
            break;
        case 3: {
            const int column = int(random.bounded(int(SmallGrid::ColumnCount)));
            f.grid->setColumnVisible(column, !f.grid->isColumnVisible(column) || random.bounded(2));
            break;
        }
        case 4:
            if (rows > 0)
                f.table.setCurrentRow(int(random.bounded(rows)));
            break;
        case 5:
            f.grid->verticalScrollBar()->setValue(
                int(random.bounded(f.grid->verticalScrollBar()->maximum() + 1)));
            break;
        case 6:
        case 7: {
            const int index = int(random.bounded(-2, grid->childCount() + 3));
            QAccessibleInterface *child = grid->child(index);
            QCOMPARE(bool(child), index >= 0 && index < grid->childCount());
            if (child) {
                QCOMPARE(grid->indexOfChild(child), index);
                held.append(idOf(child));
            }
            break;
        }
        default: {
            const int row = int(random.bounded(-2, rows + 3));
            const int column = int(random.bounded(-2, columns + 3));
            QAccessibleInterface *cell = table->cellAt(row, column);
            QCOMPARE(bool(cell), row >= 0 && row < rows && column >= 0 && column < columns);
            if (cell) {
                cell->state();
                held.append(idOf(cell));
            }
            break;
        }
        }
        while (held.size() > 64)
            held.removeFirst();
        QVERIFY(f.own()->liveCellCount() <= DataGridAccessible::MostCells);
        for (const QAccessible::Id id : std::as_const(held)) {
            QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
            if (!iface)
                continue;
            QVERIFY(iface->isValid());
            QAccessibleTableCellInterface *cell = iface->tableCellInterface();
            if (!cell) {
                QCOMPARE(iface->role(), QAccessible::ColumnHeader);
                QVERIFY(grid->indexOfChild(iface) >= 0);
                continue;
            }
            const int row = cell->rowIndex();
            const int column = cell->columnIndex();
            QVERIFY(row >= 0 && row < table->rowCount());
            QVERIFY(column >= 0 && column < table->columnCount());
            QCOMPARE(table->cellAt(row, column), iface);
            if (!iface->state().checkable) {
                int gridColumn = -1;
                for (int c = 0, shown = -1; c < SmallGrid::ColumnCount; ++c) {
                    if (f.grid->isColumnVisible(c) && ++shown == column)
                        gridColumn = c;
                }
                QCOMPARE(iface->text(QAccessible::Name), model->cellText(row, gridColumn));
            }
        }
    }
}

void TestAccessibility::documentPrintCellsAreNamedCheckBoxes()
{
    frmViewPersonsList->DBGridEh1DblClick();
    auto *card = m_main->MdiArea->findChild<TfrmPersonalCard *>();
    QVERIFY(card);
    card->sPageControl1->setCurrentIndex(1);
    QAccessibleTableInterface *documents = accessible(card->DBGridEh1)->tableInterface();
    QCOMPARE(documents->rowCount(), 3);
    QCOMPARE(documents->columnDescription(1), u"Печатать"_s);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface *print = documents->cellAt(row, 1);
        QCOMPARE(print->text(QAccessible::Name), u"Печатать"_s);
        QCOMPARE(print->role(), QAccessible::CheckBox);
        QVERIFY(print->state().checkable);
        QVERIFY(!print->state().checked);
    }
    QCOMPARE(documents->cellAt(2, 0)->text(QAccessible::Name), u"Паспорт стр 3"_s);
}

namespace {

// The main window active, so that focus and its events are as on a desktop.
bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

void TestAccessibility::noFocusEventForTheGridBehindTheCaret()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(activate(m_main.get()));
    list->edtFamily->setFocus();
    QTRY_VERIFY(list->edtFamily->hasFocus());
    AccessibleEventLog log;
    // A filter pass, a sort and a delete, all while the caret is in the name.
    QTest::sendKeyEvent(QTest::Click, list->edtFamily, Qt::Key_unknown, u"и"_s, Qt::NoModifier);
    list->TimerFindTimer();
    QVERIFY(list->DBGridEh1->model()->rowCount() < CardTable::DemoPersonCount);
    list->DBGridEh1TitleBtnClick(1);
    m_main->TblCardList->setCurrentRow(3);
    m_main->TblCardList->deleteCurrent();
    list->edtFamily->clear();
    list->TimerFindTimer();
    QVERIFY(list->edtFamily->hasFocus());
    for (const AccessibleEventLog::Event &event : log.ofType(QAccessible::Focus)) {
        QVERIFY2(event.object != list->DBGridEh1 && event.role != QAccessible::Cell,
                 qPrintable(event.name));
    }
}

void TestAccessibility::enteringTheGridNamesTheCurrentCard_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Tab") << u"tab"_s;
    QTest::newRow("a click") << u"click"_s;
    QTest::newRow("a card closed") << u"card"_s;
    QTest::newRow("the delete box cancelled") << u"box"_s;
}

void TestAccessibility::enteringTheGridNamesTheCurrentCard()
{
    QFETCH(QString, way);
    TfrmViewPersonsList *list = frmViewPersonsList;
    DataGrid *grid = list->DBGridEh1;
    QVERIFY(activate(m_main.get()));
    m_main->TblCardList->setCurrentRow(4);
    AccessibleEventLog log;
    int expectedRow = 4;
    if (way == u"tab") {
        list->edtFamily->setFocus();
        QTRY_VERIFY(list->edtFamily->hasFocus());
        log.clear();
        for (int i = 0; i < 20 && !grid->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(grid->hasFocus());
    } else if (way == u"click") {
        list->edtFamily->setFocus();
        QTRY_VERIFY(list->edtFamily->hasFocus());
        log.clear();
        const QRect cell = grid->visualRect(grid->model()->index(2, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(grid->hasFocus());
        expectedRow = 2;
    } else if (way == u"card") {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        auto *card = m_main->MdiArea->findChild<TfrmPersonalCard *>();
        QVERIFY(card);
        QTRY_VERIFY(!grid->hasFocus());
        log.clear();
        card->close();
        QTRY_VERIFY(grid->hasFocus());
    } else {
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        ModalAnswer<QMessageBox> box([&](QMessageBox &shown) {
            log.clear();
            shown.button(QMessageBox::Cancel)->click();
        });
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(box.answered());
        // As the window manager does once the box is gone.
        QVERIFY(activate(m_main.get()));
        QTRY_VERIFY(grid->hasFocus());
    }
    const QString name = grid->gridModel()->cellText(expectedRow, 0);
    QTRY_COMPARE(log.lastFocus().name, name);
    const AccessibleEventLog::Event focus = log.lastFocus();
    QCOMPARE(focus.role, QAccessible::Cell);
    QCOMPARE(focus.row, expectedRow);
    QCOMPARE(focus.column, 0);
}

void TestAccessibility::aDeleteMovesTheFocusToTheNewCurrentCard()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    DataGrid *grid = list->DBGridEh1;
    QVERIFY(activate(m_main.get()));
    m_main->TblCardList->setCurrentRow(5);
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    QAccessibleTableInterface *table = accessible(grid)->tableInterface();
    const QString deleted = cellName(table, 5, 0);
    const QString following = cellName(table, 6, 0);
    const QAccessible::Id deletedCell = idOf(table->cellAt(5, 0));
    AccessibleEventLog log;
    ModalAnswer<QMessageBox> box(
        [](QMessageBox &shown) { shown.button(QMessageBox::Ok)->click(); });
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(box.answered());
    QVERIFY(activate(m_main.get()));
    QTRY_COMPARE(log.lastFocus().name, following);
    QCOMPARE(log.lastFocus().row, 5);
    // The deleted card's cell was said to go, and goes.
    bool told = false;
    for (const AccessibleEventLog::Event &event : log.ofType(QAccessible::ObjectDestroyed))
        told = told || (event.id == deletedCell && event.name == deleted);
    QVERIFY(told);
    QVERIFY(!QAccessible::accessibleInterface(deletedCell));
}

void TestAccessibility::aFastWalkEndsOnTheCurrentRow()
{
    DataGrid *grid = frmViewPersonsList->DBGridEh1;
    QVERIFY(activate(m_main.get()));
    m_main->TblCardList->first();
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    AccessibleEventLog log;
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(m_main->TblCardList->currentRow(), 50);
    // One focus event a row, the last on the row the grid is on; each names a live cell.
    const QList<AccessibleEventLog::Event> focus = log.ofType(QAccessible::Focus);
    QCOMPARE(focus.size(), 50);
    QCOMPARE(focus.last().row, 50);
    QCOMPARE(focus.last().name, grid->gridModel()->cellText(50, 0));
    QVERIFY(QAccessible::accessibleInterface(focus.last().id));
    QVERIFY(QAccessible::accessibleInterface(focus.first().id));
}

void TestAccessibility::editsReadTheirLabelAndWholeText_data()
{
    // A text and what a screen reader asks of it: the item of a kind at an offset (before it,
    // at it, after it) as text [start, end).
    QTest::addColumn<QString>("edit"); // "name": the card's surname edit, "date": its birth date
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ask"); // at, before, after
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const int word = QAccessible::WordBoundary;
    const int character = QAccessible::CharBoundary;
    const int line = QAccessible::LineBoundary;
    const QString name = u"Петрова Анна"_s;
    QTest::newRow("the line, from the caret at the end")
        << u"name"_s << name << u"at"_s << line << 12 << name << 0 << 12;
    QTest::newRow("the line, the caret's own offset")
        << u"name"_s << name << u"at"_s << line << -2 << name << 0 << 12;
    QTest::newRow("the word at the end is the last word")
        << u"name"_s << name << u"at"_s << word << 12 << u"Анна"_s << 8 << 12;
    QTest::newRow("the word at the text's length")
        << u"name"_s << name << u"at"_s << word << -1 << u"Анна"_s << 8 << 12;
    QTest::newRow("the word inside the first")
        << u"name"_s << name << u"at"_s << word << 3 << u"Петрова"_s << 0 << 7;
    QTest::newRow("the word before the last")
        << u"name"_s << name << u"before"_s << word << 9 << u" "_s << 7 << 8;
    QTest::newRow("the word after the first")
        << u"name"_s << name << u"after"_s << word << 2 << u" "_s << 7 << 8;
    QTest::newRow("nothing after the last word")
        << u"name"_s << name << u"after"_s << word << 12 << QString() << -1 << -1;
    QTest::newRow("no character past the end")
        << u"name"_s << name << u"at"_s << character << 12 << QString() << 12 << 12;
    QTest::newRow("the last character")
        << u"name"_s << name << u"at"_s << character << 11 << u"а"_s << 11 << 12;
    QTest::newRow("an offset past the end")
        << u"name"_s << name << u"at"_s << word << 13 << QString() << -1 << -1;
    QTest::newRow("an empty edit")
        << u"name"_s << QString() << u"at"_s << word << 0 << QString() << -1 << -1;
    QTest::newRow("the date, whole")
        << u"date"_s << u"19.05.1987"_s << u"at"_s << line << 10 << u"19.05.1987"_s << 0 << 10;
    // A blank date edit shows its blanks, and the caret counts them.
    QTest::newRow("a blank date shows its blanks")
        << u"date"_s << QString() << u"at"_s << line << 0 << u"  .  .    "_s << 0 << 10;
}

void TestAccessibility::editsReadTheirLabelAndWholeText()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, ask);
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(QString, item);
    QFETCH(int, start);
    QFETCH(int, end);
    frmViewPersonsList->DBGridEh1DblClick();
    auto *card = m_main->MdiArea->findChild<TfrmPersonalCard *>();
    QVERIFY(card);
    QLineEdit *lineEdit
        = edit == u"date" ? static_cast<QLineEdit *>(card->edtDateBorn) : card->edtFamily;
    lineEdit->setText(text);
    QAccessibleInterface *iface = accessible(lineEdit);
    QAccessibleTextInterface *textInterface = iface->textInterface();
    QVERIFY(textInterface);
    // Named by its label; its value the whole text it shows.
    QCOMPARE(iface->text(QAccessible::Name), edit == u"date" ? u"Дата рождения"_s : u"Фамилия"_s);
    QCOMPARE(iface->text(QAccessible::Value), lineEdit->displayText());
    QCOMPARE(textInterface->characterCount(), lineEdit->displayText().size());
    // One run of attributes over all of it, wherever it is asked.
    for (int at = 0; at < textInterface->characterCount(); ++at) {
        int runStart = -1;
        int runEnd = -1;
        textInterface->attributes(at, &runStart, &runEnd);
        QCOMPARE(runStart, 0);
        QCOMPARE(runEnd, textInterface->characterCount());
    }
    int gotStart = -2;
    int gotEnd = -2;
    const auto type = QAccessible::TextBoundaryType(boundary);
    const QString got = ask == u"before"
        ? textInterface->textBeforeOffset(offset, type, &gotStart, &gotEnd)
        : ask == u"after" ? textInterface->textAfterOffset(offset, type, &gotStart, &gotEnd)
                          : textInterface->textAtOffset(offset, type, &gotStart, &gotEnd);
    QCOMPARE(got, item);
    QCOMPARE(gotStart, start);
    QCOMPARE(gotEnd, end);
}

void TestAccessibility::anEditReachedByTabIsToldBeforeItsCaret()
{
    frmViewPersonsList->DBGridEh1DblClick();
    auto *card = m_main->MdiArea->findChild<TfrmPersonalCard *>();
    QVERIFY(card);
    QVERIFY(activate(m_main.get()));
    // The birth date follows the surname; its caret goes to the first digit on the way in.
    card->edtFamily->setFocus();
    QTRY_VERIFY(card->edtFamily->hasFocus());
    AccessibleEventLog log;
    QTest::keyClick(card->edtFamily, Qt::Key_Tab);
    QVERIFY(card->edtDateBorn->hasFocus());
    const auto about = [&](QAccessible::Event type) {
        QList<int> at;
        for (int i = 0; i < log.events.size(); ++i) {
            if (log.events.at(i).object == card->edtDateBorn && log.events.at(i).type == type)
                at << i;
        }
        return at;
    };
    // The caret goes to the first digit on the way in, once the focus has been told; the focus
    // is told once (a second would be taken for the first's echo, and the first dropped).
    QTRY_VERIFY(!about(QAccessible::TextCaretMoved).isEmpty());
    QCOMPARE(card->edtDateBorn->cursorPosition(), 0);
    const QList<int> focus = about(QAccessible::Focus);
    QCOMPARE(focus.size(), 1);
    QVERIFY(focus.first() < about(QAccessible::TextCaretMoved).first());
    QCOMPARE(log.events.at(focus.first()).name, u"Дата рождения"_s);
    // The surname, back by Shift+Tab, is selected whole after its focus is told.
    log.clear();
    QTest::keyClick(card->edtDateBorn, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(card->edtFamily->hasFocus());
    QTRY_COMPARE(card->edtFamily->selectedText(), card->edtFamily->text());
}

void TestAccessibility::aTabWrapEndsOnTheControl()
{
    // From the grid, the list window's last control, Tab wraps to its first.
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(activate(m_main.get()));
    list->DBGridEh1->setFocus();
    QTRY_VERIFY(list->DBGridEh1->hasFocus());
    AccessibleEventLog log;
    QTest::keyClick(list->DBGridEh1, Qt::Key_Tab);
    QWidget *first = QApplication::focusWidget();
    QVERIFY(first && first != list->DBGridEh1 && list->isAncestorOf(first));
    QTRY_COMPARE(log.lastFocus().object.data(), first);
    // What a client hears last stays the control, once everything queued has run.
    QCoreApplication::processEvents();
    QCOMPARE(log.lastFocus().object.data(), first);
}

void TestAccessibility::aMenuOpenedFromTheKeyboardSaysSo()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(activate(m_main.get()));
    list->sSpeedButton1->setFocus();
    QTRY_VERIFY(list->sSpeedButton1->hasFocus());
    AccessibleEventLog log;
    ModalAnswer<QMenu> menu([&](QMenu &shown) {
        QCOMPARE(shown.activeAction(), list->N1);
        shown.close();
    });
    QTest::keyClick(list->sSpeedButton1, Qt::Key_Space);
    QVERIFY(menu.answered());
    // The menu's first item took the focus, so a screen reader said that a menu opened.
    bool told = false;
    for (const AccessibleEventLog::Event &event : log.ofType(QAccessible::Focus))
        told = told || (event.role == QAccessible::MenuItem && event.name == list->N1->text());
    QVERIFY(told);
}

// What Qt's AT-SPI bridge does with a screen reader listening: it takes every key press and
// release from the window system, asks the reader whether it wants it, and delivers a copy when
// the reader has answered, after the shortcuts (which Qt tries first) have acted.
class KeysHeldForAReader final : public QObject
{
public:
    KeysHeldForAReader() { qApp->installEventFilter(this); }
    ~KeysHeldForAReader() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->spontaneous()
            || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        QCoreApplication::postEvent(watched,
                                    new QKeyEvent(key->type(), key->key(), key->modifiers(),
                                                  key->nativeScanCode(), key->nativeVirtualKey(),
                                                  key->nativeModifiers(), key->text()));
        return true;
    }
};

// A key as the window system reports it to the window with the keyboard.
void windowSystemKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                     const QString &text = {})
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        QGuiApplication::focusWindow(), type, key, modifiers, text);
}

void TestAccessibility::aMenuOpenedByAltAndItsLetterStaysOpenWhileAReaderHoldsTheKeys()
{
    QVERIFY(activate(m_main.get()));
    QMenu *cards = m_main->Action2->associatedObjects().isEmpty()
        ? nullptr
        : qobject_cast<QMenu *>(m_main->Action2->associatedObjects().constFirst());
    QVERIFY(cards);
    KeysHeldForAReader reader;
    // Alt+К: the shortcut opens "Картотека"; the held Alt press arrives after it.
    windowSystemKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    windowSystemKey(QEvent::KeyPress, 0x041A, Qt::AltModifier, u"к"_s);
    QTRY_VERIFY(cards->isVisible());
    windowSystemKey(QEvent::KeyRelease, 0x041A, Qt::AltModifier, u"к"_s);
    windowSystemKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(cards->isVisible());
    // The user's own Alt, pressed while the menu is open, still closes it.
    QTRY_COMPARE(QGuiApplication::focusWindow(), cards->windowHandle());
    windowSystemKey(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    windowSystemKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QTRY_VERIFY(!cards->isVisible());
}

KELVORA_GUI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
