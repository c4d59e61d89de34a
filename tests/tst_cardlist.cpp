/*
 * GUI tests for the card list window: opening it from the main window, filtering by name, birth
 * date and citizenship, switching column sets, sorting, deleting, keyboard use, closing and the
 * print menu. Before each test, init shows a fresh main window, hooks a counter to the card
 * table's filterPassStarting signal and opens the list. Cleanup then destroys the main window and
 * checks that the list went with it. The helpers read IDs straight from the shared MemTable
 * through ActiveRecord positioning, so checks go by data rather than by grid text. Many expected
 * counts assume the table starts with 10001 cards and the row order it opens in.
 */
#include "carddata/MemTable.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "controls/DataGridModel.h"
#include "controls/DateEdit.h"
#include "controls/DropDownList.h"
#include "controls/IndicatorHeader.h"
#include "controls/MultiTitleHeader.h"
#include "mainwindow/MdiChild.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/MainWindowFixture.h"
#include "tests/ModalAnswer.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Sends each character as its own key click carrying only text (Qt::Key_unknown), so the widget
// sees one input event per character as if typed, and per-key reactions such as restarting a delay
// happen once per character.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

// Each private slot is a Qt Test function. The _data slots feed table rows to the function of the
// same name, which runs once per row between init and cleanup.
class TestCardList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the first test function, while init and cleanup run
    // around every test function and every data row.
    void initTestCase() { quietOffscreenPlatform(); }
    void init();
    void cleanup();
    void openingTheList();
    void openingAgainBringsTheSameWindowForward();
    void typingAtOnceAndDownToTheGrid();
    void typingFiltersOnceAfterThePause();
    void filterFlags_data();
    void filterFlags();
    void clearButtonsFilterAtOnce();
    void tabCloseButtonClearsItsFilterAndKeepsTheTab();
    void citizenshipAppliesHoweverChosen_data();
    void citizenshipAppliesHoweverChosen();
    void columnSets();
    void sortingByTitles();
    void deletion_data();
    void deletion();
    void openingAndSortingByKeyboard();
    void confirmedCardIsTheCardDeleted_data();
    void confirmedCardIsTheCardDeleted();
    void closingShowsAllRowsAgainAndANewWindowStartsClean();
    void printButtonMenu();

private:
    // Opens the list through the main window's action and returns the window, or null if none
    // appeared.
    TfrmViewPersonsList *openList();
    // Rows the grid lists now, that is after any filter in force.
    int rows() const { return m_list->DBGridEh1->model()->rowCount(); }
    // IDs of the first count listed rows, in the table's current order; asking for more than are
    // listed returns fewer.
    QList<int> ids(int count) const;
    // IDs of every card in the table, filtered out or not, as a set so that order plays no part.
    QSet<int> allIds() const;
    // Clicks a column title as a user would, which sorts by that column.
    void clickTitle(int column);

    // Owns the main window; resetting it in cleanup destroys every window under it.
    std::unique_ptr<TfrmMain> m_main;
    // Not owned: the list window belongs to the main window's MDI area.
    TfrmViewPersonsList *m_list = nullptr;
    // Filtering passes the table has started since init.
    int m_passes = 0;
};

// Shows the main window, starts counting filter passes and then opens the list, in that order, so
// a pass run by opening would be counted (openingTheList expects none).
void TestCardList::init()
{
    QVERIFY(showMainWindow(m_main));
    m_passes = 0;
    // The connection lives only as long as the table, which goes with m_main at cleanup, so no
    // test sees an earlier test's counter.
    connect(m_main->TblCardList, &MemTable::filterPassStarting, this, [this] { ++m_passes; });
    m_list = openList();
}

void TestCardList::cleanup()
{
    // frmViewPersonsList is a guarded pointer that reads null once the window is destroyed, which
    // is how the check below knows the list was destroyed along with the main window.
    m_main.reset();
    QVERIFY(!frmViewPersonsList); // the window went with the main window
}

TfrmViewPersonsList *TestCardList::openList()
{
    // Action2 opens the list, or brings an open one forward (see
    // openingAgainBringsTheSameWindowForward).
    m_main->Action2->trigger();
    TfrmViewPersonsList *list = frmViewPersonsList;
    // Focus goes to the grid, so keys a test sends start there rather than in the name filter the
    // window focuses on its own.
    if (list)
        list->DBGridEh1->setFocus();
    return list;
}

QList<int> TestCardList::ids(int count) const
{
    // Reading a field depends on the table's active row, so each row is selected through an
    // ActiveRecord that lives for one loop turn.
    const MemTable &table = *m_main->TblCardList;
    QList<int> result;
    // Stops at the listed row count, so ids(20) on a 7-row filter yields 7 IDs.
    for (int row = 0; row < std::min(count, table.rowCount()); ++row) {
        MemTable::ActiveRecord record(table, row);
        result << table.fieldByName(u"ID")->asInteger();
    }
    return result;
}

QSet<int> TestCardList::allIds() const
{
    const MemTable &table = *m_main->TblCardList;
    QSet<int> result;
    // totalRowCount with Rows::All covers cards the filter hides, unlike rowCount in ids().
    for (int row = 0; row < table.totalRowCount(); ++row) {
        MemTable::ActiveRecord record(table, row, MemTable::Rows::All);
        result << table.fieldByName(u"ID")->asInteger();
    }
    return result;
}

void TestCardList::clickTitle(int column)
{
    MultiTitleHeader *header = m_list->DBGridEh1->titleHeader();
    // Aims at the middle of the section horizontally and 4 px above the header's bottom, so the
    // click lands on the column's own title even when the header stacks taller titles.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() - 4);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void TestCardList::openingTheList()
{
    QVERIFY(m_list);
    // The tester watches the grid model for the rest of this test and turns any model
    // inconsistency into a Qt Test failure.
    QAbstractItemModelTester tester(m_list->DBGridEh1->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_list->windowTitle(), u"Картотека"_s);
    // The size of the content widget inside the MDI frame, not of the frame itself.
    QCOMPARE(m_list->widget()->size(), QSize(647, 473));
    QCOMPARE(m_list->Tag, 0);
    QCOMPARE(m_main->MdiArea->activeSubWindow(), m_list);

    PageTabBar *strip = m_main->pnlWindows;
    // The main window's strip holds one page per open child; the page's tag 0 matches the list's
    // Tag 0, and the list's page has no close button.
    QCOMPARE(strip->pageCount(), 1);
    QCOMPARE(strip->caption(0), u"Картотека"_s);
    QCOMPARE(strip->imageIndex(0), 1);
    QCOMPARE(strip->tag(0), 0);
    QVERIFY(!strip->useCloseBtn(0));
    // The widths take the new tab into account at once.
    QCOMPARE(strip->tabWidth(), std::min((strip->width() - 100) / 1, 200));

    // The start state: all rows, the name tab chosen, no filter in force, personal columns.
    QCOMPARE(rows(), 10001);
    // The name tab comes first and none of the three filter tabs is flagged.
    QCOMPARE(m_list->sPageControl1->currentWidget(), m_list->tsByName);
    for (auto tab : {TfrmViewPersonsList::ByName, TfrmViewPersonsList::ByBorn,
                     TfrmViewPersonsList::ByGragdanstvo})
        QVERIFY(!m_list->filterActive(tab));
    // An empty date edit shows only its mask, two dots and spaces.
    QCOMPARE(m_list->edtDateBorn->displayText(), u"  .  .    "_s);
    QCOMPARE(m_list->cmbGragdanstvo->currentText(), u"Любое"_s);
    QVERIFY(m_list->rbPersonal->isChecked());
    // Nothing is filtered on opening, even though the table ends up filtered later with every flag
    // off (see filterFlags).
    QCOMPARE(m_passes, 0); // opening does not filter
    // Row 0 is a woman and row 1 a man. sortingByTitles and deletion build on this starting order.
    QCOMPARE(m_list->DBGridEh1->model()->index(0, 0).data().toString(), u"Иванова № 0"_s);
    QCOMPARE(m_list->DBGridEh1->model()->index(1, 2).data().toString(), u"муж"_s);
    QCOMPARE(m_list->DBGridEh1->model()->index(0, 2).data().toString(), u"жен"_s);
    QCOMPARE(m_list->DBGridEh1->model()->index(0, 1).data().toString(), u"01.01.1960"_s);
    // Column 12 is empty for the first card.
    QCOMPARE(m_list->DBGridEh1->model()->index(0, 12).data().toString(), QString());
}

void TestCardList::openingAgainBringsTheSameWindowForward()
{
    // Another child in front, with its tab selected.
    auto *other = new MdiChild(m_main->MdiArea);
    // The strip and the MDI area pair a child with its page through equal tags, 42 here.
    other->Tag = 42;
    other->setWidget(new QWidget);
    other->show();
    const int otherTab = m_main->pnlWindows->addPage(u"другое"_s, 0, 42);
    m_main->pnlWindows->setActivePageIndex(otherTab);
    m_main->MdiArea->setActiveSubWindow(other);

    // A second trigger must not make a second list window: there are still two children, the tab
    // strip moves back to page 0 and the list is active again.
    m_main->Action2->trigger();
    QCOMPARE(m_main->MdiArea->subWindowList().size(), 2);
    QCOMPARE(frmViewPersonsList.data(), m_list);
    QCOMPARE(m_main->pnlWindows->activePageIndex(), 0);
    QCOMPARE(m_main->MdiArea->activeSubWindow(), m_list);
}

// The list opens with the name filter focused: what the user types goes there, and Down goes on
// to the grid without moving the card.
void TestCardList::typingAtOnceAndDownToTheGrid()
{
    // Closing and reopening through Action2 itself, not openList(), shows where focus lands by
    // default, since openList() would move it to the grid.
    m_list->close();
    QTRY_VERIFY(!frmViewPersonsList);
    // The main window must be the active window, or the focus the new list gives its name edit
    // would not count as application focus.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    m_main->Action2->trigger();
    m_list = frmViewPersonsList;
    QVERIFY(m_list);
    // Focus arrives through queued events, hence the retrying comparison.
    QTRY_COMPARE(QApplication::focusWidget(), m_list->edtFamily);

    // Typing into whatever holds focus proves that keys reach the name filter without a click.
    typeText(QApplication::focusWidget(), u"иван"_s);
    QCOMPARE(m_list->edtFamily->text(), u"иван"_s);
    // "иван" leaves 500 cards once the delayed pass has run, which can take up to 2000 ms here.
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 500, 2000);
    const int current = m_main->TblCardList->currentRow();
    // The current row is taken before Down, so the check below shows that the key only moved
    // focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), m_list->DBGridEh1);
    QCOMPARE(m_main->TblCardList->currentRow(), current);
    QCOMPARE(m_list->edtFamily->text(), u"иван"_s);
}

void TestCardList::typingFiltersOnceAfterThePause()
{
    // TimerFind is the pause between the last change to a filter and the filtering pass.
    QTimer *pause = m_list->TimerFind;
    m_list->edtFamily->setFocus();
    typeText(m_list->edtFamily, u"и"_s);
    QVERIFY(pause->isActive());
    // Once part of the pause has gone by, the next keys start it again from the full length.
    QTRY_VERIFY(pause->remainingTime() <= pause->interval() - 100);
    QCOMPARE(m_passes, 0);
    const int left = pause->remainingTime();
    typeText(m_list->edtFamily, u"ван"_s);
    // On failure the message prints the time that was left before the second keys.
    QVERIFY2(pause->remainingTime() > left, qPrintable(QString::number(left)));
    QCOMPARE(m_list->edtFamily->text(), u"иван"_s);
    QCOMPARE(rows(), 10001);
    QCOMPARE(m_passes, 0); // still waiting for the pause to end

    // The spy is set up before the wait so that the timeout cannot slip by unseen.
    QSignalSpy ended(pause, &QTimer::timeout);
    QVERIFY(ended.wait());
    // One pass after the pause: 500 rows for "иван" and exactly one pass counted for four keys.
    QCOMPARE(rows(), 500);
    QCOMPARE(m_passes, 1);
    QVERIFY(m_list->filterActive(TfrmViewPersonsList::ByName));
    QVERIFY(!pause->isActive()); // nothing more to come
}

void TestCardList::filterFlags_data()
{
    // name goes to the name edit, exact to the single birth date, from and to to the date range,
    // and country is the citizenship list's index, 0 meaning any.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("country");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("byBorn");
    QTest::addColumn<bool>("byCountry");
    QTest::addColumn<int>("expectedRows");

    QTest::newRow("nothing") << QString() << QString() << QString() << QString() << 0 << false
                             << false << false << 10001;
    // A name of only spaces still counts as a name filter and matches no card.
    QTest::newRow("spaces turn the name filter on")
        << u"  "_s << QString() << QString() << QString() << 0 << true << false << false << 0;
    // Dates that do not parse, or fall before 01.01.1900, leave the birth filter off and all 10001
    // rows listed.
    QTest::newRow("31.12.1899 is no date") << QString() << u"31.12.1899"_s << QString() << QString()
                                           << 0 << false << false << false << 10001;
    // An upper bound of 01.01.1900 is valid but, with no card born that early, lists nothing.
    QTest::newRow("01.01.1900 is a date") << QString() << QString() << QString() << u"01.01.1900"_s
                                          << 0 << false << true << false << 0;
    QTest::newRow("a day alone is no date")
        << QString() << u"12"_s << QString() << QString() << 0 << false << false << false << 10001;
    QTest::newRow("31st of February is no date")
        << QString() << QString() << u"31.02.1970"_s << QString() << 0 << false << false << false
        << 10001;
    // A seven-day range from 01.01.1960, the first card's birth date, lists 7 cards.
    QTest::newRow("a period") << QString() << QString() << u"01.01.1960"_s << u"07.01.1960"_s << 0
                              << false << true << false << 7;
    QTest::newRow("a country") << QString() << QString() << QString() << QString() << 2 << false
                               << false << true << 2500;
    // All three filters at once combine: 125 cards match the name, the lower date bound and
    // country 1.
    QTest::newRow("all three") << u"иван"_s << QString() << u"01.01.1960"_s << QString() << 1
                               << true << true << true << 125;
}

void TestCardList::filterFlags()
{
    QFETCH(QString, name);
    QFETCH(QString, exact);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, country);
    QFETCH(bool, byName);
    QFETCH(bool, byBorn);
    QFETCH(bool, byCountry);
    QFETCH(int, expectedRows);

    // Every field is set before any pass can run; the changes all feed one pending pause, and the
    // single-pass check below proves that they do not each filter.
    m_list->edtFamily->setText(name);
    m_list->edtDateBorn->setText(exact);
    m_list->edtDateBornFrom->setText(from);
    m_list->edtDateBornTo->setText(to);
    m_list->cmbGragdanstvo->setCurrentIndex(country);
    // Opening and closing the citizenship list reports a choice (compare the Escape rows in
    // citizenshipAppliesHoweverChosen), so a pass follows even in the row where nothing is set.
    m_list->cmbGragdanstvo->showPopup();
    m_list->cmbGragdanstvo->hidePopup();
    // Exactly one pass, waited for up to 2000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(m_passes == 1, 2000);

    // The page tab bar belongs to the list's own page control, not to the main window's strip.
    const PageTabBar *tabs = m_list->sPageControl1->pageTabBar();
    const QList<std::pair<TfrmViewPersonsList::FilterTab, bool>> expected{
        {TfrmViewPersonsList::ByName, byName},
        {TfrmViewPersonsList::ByBorn, byBorn},
        {TfrmViewPersonsList::ByGragdanstvo, byCountry}};
    // Tab indexes are the FilterTab values, so the enum also addresses the tab bar.
    for (const auto &[tab, on] : expected) {
        QCOMPARE(m_list->filterActive(tab), on);
        // The flag shows as the tab's close button.
        QCOMPARE(tabs->tabButton(tab, QTabBar::RightSide) != nullptr, on);
    }
    QCOMPARE(rows(), expectedRows);
    QVERIFY(m_main->TblCardList->isFiltered()); // left on even with every flag off
}

void TestCardList::clearButtonsFilterAtOnce()
{
    // "ивано" lists the same 500 cards as "иван".
    m_list->edtFamily->setText(u"ивано"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 500, 2000);
    QCOMPARE(m_passes, 1);

    // A change starts the delay; the clear button filters at once and nothing follows.
    m_list->edtFamily->setText(u"иванова"_s);
    QTest::mouseClick(m_list->sSpeedButton5, Qt::LeftButton);
    QCOMPARE(m_passes, 2);
    QCOMPARE(m_list->edtFamily->text(), QString());
    QCOMPARE(rows(), 10001);
    QVERIFY(!m_list->filterActive(TfrmViewPersonsList::ByName));
    QVERIFY(!m_list->TimerFind->isActive()); // no delayed pass left to come
    QCOMPARE(m_passes, 2);

    // Clearing what is empty already still filters again.
    QTest::mouseClick(m_list->sSpeedButton5, Qt::LeftButton);
    QCOMPARE(m_passes, 3);

    // The birth tab's clear button empties the lower date bound and lists every card again.
    m_list->sPageControl1->setCurrentWidget(m_list->tsByBorn);
    m_list->edtDateBornFrom->setText(u"01.01.1987"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 139, 2000); // 1 January to 19 May 1987
    QTest::mouseClick(m_list->sSpeedButton2, Qt::LeftButton);
    QCOMPARE(m_list->edtDateBornFrom->displayText(), u"  .  .    "_s);
    QCOMPARE(rows(), 10001);

    m_list->sPageControl1->setCurrentWidget(m_list->tsByGragdanstvo);
    m_list->cmbGragdanstvo->setCurrentIndex(4);
    // The count is read after the index change, so only the clear button's own pass is measured
    // whatever the change itself scheduled.
    const int before = m_passes;
    // The citizenship clear button sets the list back to index 0 (any) and filters once, at once.
    QTest::mouseClick(m_list->sSpeedButton7, Qt::LeftButton);
    QCOMPARE(m_list->cmbGragdanstvo->currentIndex(), 0);
    QCOMPARE(m_passes, before + 1);
    QVERIFY(!m_list->TimerFind->isActive());
}

void TestCardList::tabCloseButtonClearsItsFilterAndKeepsTheTab()
{
    m_list->sPageControl1->setCurrentWidget(m_list->tsByBorn);
    // The exact date and the range together leave one card: the first card, born 01.01.1960,
    // inside 1950 to 1990.
    m_list->edtDateBorn->setText(u"01.01.1960"_s);
    m_list->edtDateBornFrom->setText(u"01.01.1950"_s);
    m_list->edtDateBornTo->setText(u"01.01.1990"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 2000);
    PageTabBar *tabs = m_list->sPageControl1->pageTabBar();
    // The birth tab shows a close button only while its filter is on; a null here would fail the
    // check below.
    auto *close = qobject_cast<QToolButton *>(
        tabs->tabButton(TfrmViewPersonsList::ByBorn, QTabBar::RightSide));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);

    // Closing the tab clears its filter; the tab stays, with its caption, among three pages.
    QCOMPARE(tabs->pageCount(), 3);
    QCOMPARE(tabs->caption(TfrmViewPersonsList::ByBorn), u"Дата рождения"_s);
    for (DateEdit *edit : {m_list->edtDateBorn, m_list->edtDateBornFrom, m_list->edtDateBornTo})
        QCOMPARE(edit->date(), 0);
    QVERIFY(!m_list->filterActive(TfrmViewPersonsList::ByBorn));
    QCOMPARE(tabs->tabButton(TfrmViewPersonsList::ByBorn, QTabBar::RightSide), nullptr);
    QCOMPARE(rows(), 10001);
    QVERIFY(!m_list->TimerFind->isActive()); // no delayed pass left to come
}

// The ways a person chooses a country, each a list of steps on the citizenship list.
enum class ListStep {
    Open,
    OpenByF4,
    OpenByAltDown,
    Down,
    // Clicks the list's model row 2 in the open popup.
    ClickItem2,
    Enter,
    Escape,
    F4,
    AltUp,
    ClickElsewhere
};

void TestCardList::citizenshipAppliesHoweverChosen_data()
{
    using S = ListStep;
    // The steps to replay, then the text the list must show at the end; a null text means it is
    // not checked.
    QTest::addColumn<QList<ListStep>>("steps");
    QTest::addColumn<QString>("shown");
    // What the list shows each time it reports a choice; "=" stands for what it shows at the end
    // (where the highlighted country of a list closed by F4 or Alt+Up is Qt's own business).
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("click on an item")
        << QList{S::Open, S::ClickItem2} << u"Украина"_s << QStringList{u"Украина"_s};
    QTest::newRow("Enter") << QList{S::OpenByAltDown, S::Down, S::Down, S::Enter} << u"Украина"_s
                           << QStringList{u"Украина"_s};
    // Escape on an open list keeps the country it had when opened, even after Down inside the
    // popup, and still reports once.
    QTest::newRow("Escape, unchanged")
        << QList{S::Open, S::Down, S::Escape} << u"Любое"_s << QStringList{u"Любое"_s};
    // Down on the closed list already chooses Россия and reports it; opening and escaping reports
    // it a second time.
    QTest::newRow("Escape after arrows") << QList{S::Down, S::Open, S::Escape} << u"Россия"_s
                                         << QStringList{u"Россия"_s, u"Россия"_s};
    QTest::newRow("Alt+Up") << QList{S::OpenByF4, S::Down, S::AltUp} << QString()
                            << QStringList{u"="_s};
    QTest::newRow("F4") << QList{S::OpenByF4, S::Down, S::F4} << QString() << QStringList{u"="_s};
    QTest::newRow("a click elsewhere")
        << QList{S::Down, S::Down, S::Open, S::ClickElsewhere} << u"Украина"_s
        << QStringList{u"Россия"_s, u"Украина"_s, u"Украина"_s};
    QTest::newRow("arrows on the closed list")
        << QList{S::Down, S::Down, S::Down} << u"Узбекистан"_s
        << QStringList{u"Россия"_s, u"Украина"_s, u"Узбекистан"_s};
}

// However the choice is made, the list reports it once, with the chosen country already current;
// one filtering pass follows 500 ms after it, and the grid then shows what the list shows: never a
// country on screen with another filter (or none) in force.
void TestCardList::citizenshipAppliesHoweverChosen()
{
    QFETCH(QList<ListStep>, steps);
    QFETCH(QString, shown);
    QFETCH(QStringList, reports);

    DropDownList *list = m_list->cmbGragdanstvo;
    // The citizenship tab is brought forward first so that the list is visible and can take focus.
    m_list->sPageControl1->setCurrentWidget(m_list->tsByGragdanstvo);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QAbstractItemView *view = list->view();
    QStringList reported;
    // Records the text current at each report, which shows the choice is already applied when the
    // signal arrives.
    const QMetaObject::Connection recording
        = connect(list, &DropDownList::choiceMade, this,
                  [&reported, list] { reported << list->currentText(); });
    // The handler captures the local list by reference, so the guard disconnects it on every way
    // out of the function, failed checks included.
    const auto stopRecording = qScopeGuard([&recording] { disconnect(recording); });

    for (const ListStep step : steps) {
        switch (step) {
        case ListStep::Open:
            list->showPopup();
            break;
        case ListStep::OpenByF4:
            QTest::keyClick(list, Qt::Key_F4);
            break;
        case ListStep::OpenByAltDown:
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            break;
        case ListStep::Down:
            // Down goes to the popup while it is open and to the closed list otherwise, where it
            // changes the choice directly.
            QTest::keyClick(list->isListShown() ? static_cast<QWidget *>(view) : list,
                            Qt::Key_Down);
            break;
        case ListStep::ClickItem2:
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(list->model()->index(2, 0)).center());
            break;
        case ListStep::Enter:
            QTest::keyClick(view, Qt::Key_Return);
            break;
        case ListStep::Escape:
            QTest::keyClick(view, Qt::Key_Escape);
            break;
        case ListStep::F4:
            QTest::keyClick(view, Qt::Key_F4);
            break;
        case ListStep::AltUp:
            QTest::keyClick(view, Qt::Key_Up, Qt::AltModifier);
            break;
        case ListStep::ClickElsewhere:
            // An open list takes every click; one outside its frame closes it.
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(-20, -20));
            break;
        }
        // After an opening step, waits until the popup is visible so that the next keys reach it.
        if (step == ListStep::Open || step == ListStep::OpenByF4 || step == ListStep::OpenByAltDown)
            QTRY_VERIFY(list->isListShown() && view->isVisible());
    }
    // Every row ends with the popup closed.
    QTRY_VERIFY(!view->isVisible());
    QVERIFY(!list->isListShown());
    if (!shown.isNull())
        QCOMPARE(list->currentText(), shown);
    // "=" becomes the final text, so the F4 and Alt+Up rows check that one report was made with
    // whatever ended up current.
    reports.replaceInStrings(u"="_s, list->currentText());
    QTRY_COMPARE(reported.size(), reports.size());

    // Right after the choice no pass has run: the 500 ms pause comes first, and then one pass.
    QCOMPARE(m_passes, 0); // the pause first
    QTRY_COMPARE_WITH_TIMEOUT(m_passes, 1, 2000);
    // Compared only after the pass, so any report made during filtering would fail the check.
    QCOMPARE(reported, reports); // and nothing more
    QVERIFY(!m_list->TimerFind->isActive()); // and no second pass is pending

    const QString country = list->currentText();
    // Index 0 is any country, which turns the citizenship flag and its tab button off.
    const bool any = list->currentIndex() == 0;
    QCOMPARE(m_list->filterActive(TfrmViewPersonsList::ByGragdanstvo), !any);
    QCOMPARE(m_list->sPageControl1->pageTabBar()->tabButton(TfrmViewPersonsList::ByGragdanstvo,
                                                            QTabBar::RightSide)
                 != nullptr,
             !any);
    // The expected count comes from the table itself, counting cards whose GRAGDANSTVO equals the
    // shown text across every row, or every card when the choice is any.
    int expected = 0;
    const MemTable &table = *m_main->TblCardList;
    for (int row = 0; row < table.totalRowCount(); ++row) {
        MemTable::ActiveRecord record(table, row, MemTable::Rows::All);
        if (any || table.fieldByName(u"GRAGDANSTVO")->asString() == country)
            ++expected;
    }
    QCOMPARE(rows(), expected);
    // Each outcome here covers at least 2500 cards, so a grid that lists nothing, or lists the
    // wrong country, cannot pass by accident.
    QVERIFY(expected >= 2500);
}

void TestCardList::columnSets()
{
    DataGrid *grid = m_list->DBGridEh1;
    // Indexes of the columns the grid shows now.
    auto shown = [grid] {
        QList<int> columns;
        for (int i = 0; i < grid->gridColumnCount(); ++i) {
            if (grid->isColumnVisible(i))
                columns << i;
        }
        return columns;
    };
    // Column 0 belongs to both sets: 0 to 7 in the personal set, 0 and 8 to 25 in the work set.
    QList<int> personal{0, 1, 2, 3, 4, 5, 6, 7};
    QList<int> work{0};
    for (int i = 8; i <= 25; ++i)
        work << i;
    QCOMPARE(grid->gridColumnCount(), 26);
    QCOMPARE(shown(), personal);
    const int passportWidth = grid->columnWidth(4);
    // The passport column, 4, opens 100 px wide.
    QCOMPARE(passportWidth, 100);

    QTest::mouseClick(m_list->rbWork, Qt::LeftButton);
    QVERIFY(!m_list->rbPersonal->isChecked());
    QCOMPARE(shown(), work);
    QTest::mouseClick(m_list->rbPersonal, Qt::LeftButton);
    QCOMPARE(shown(), personal);
    // A hidden column keeps its width while the other set is shown.
    QCOMPARE(grid->columnWidth(4), passportWidth); // hidden and shown again, width kept

    // The default widths: bound fields by their display width, unbound 64.
    const int digit = grid->fontMetrics().horizontalAdvance(u'0');
    QCOMPARE(grid->columnWidth(1), 10 * digit + 4);
    QTest::mouseClick(m_list->rbWork, Qt::LeftButton);
    // Column 8 is bound to no field, so it takes the 64 px default.
    QCOMPARE(grid->columnWidth(8), 64);
    QCOMPARE(grid->columnWidth(10), 79);

    // The current card stays in view across a switch, also from the bottom of the view, where
    // the work set's taller titles would push it out.
    QTest::mouseClick(m_list->rbPersonal, Qt::LeftButton);
    QScrollBar *rowsBar = grid->verticalScrollBar();
    // Scrolls down so that the current card is placed near the bottom of the view rather than at
    // the top.
    rowsBar->setValue(100);
    // The row under the last pixel may be cut off, so the one above it is the last whole row.
    const int lastWhole = grid->rowAt(grid->viewport()->height() - 1) - 1;
    m_main->TblCardList->setCurrentRow(lastWhole);
    const auto currentInView = [grid] {
        return grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()));
    };
    QVERIFY(currentInView());
    QTest::mouseClick(m_list->rbWork, Qt::LeftButton);
    // Switching to the work set must scroll so the current card is still fully inside the
    // viewport; the scroll may come later, hence the retry.
    QTRY_VERIFY(currentInView());
    QCOMPARE(m_main->TblCardList->currentRow(), lastWhole);
    // And sideways the name column is there to say whose row it is.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCOMPARE(grid->visualRect(grid->currentIndex()).left(), 0);
    QTest::mouseClick(m_list->rbPersonal, Qt::LeftButton);
    QTRY_VERIFY(currentInView());
}

void TestCardList::sortingByTitles()
{
    DataGrid *grid = m_list->DBGridEh1;
    // Collects the columns that show a down marker; any other marker adds -1, so a stray marker
    // fails the comparison.
    auto markers = [grid] {
        QList<int> down;
        for (int i = 0; i < grid->gridColumnCount(); ++i) {
            if (grid->sortMarker(i) != SortMarker::None) // only ever down
                down << (grid->sortMarker(i) == SortMarker::Down ? i : -1);
        }
        return down;
    };
    QCOMPARE(markers(), QList<int>());

    // By sex: the women (even indexes) first, each group in its former order.
    clickTitle(2);
    QCOMPARE(markers(), QList<int>({2}));
    QCOMPARE(ids(3), QList<int>({1, 3, 5}));
    clickTitle(1); // birth date, earliest first
    QCOMPARE(markers(), QList<int>({1}));
    QCOMPARE(ids(3), QList<int>({1, 2, 3}));
    // A second click on the same title keeps the down marker and the order: titles never reverse a
    // sort.
    clickTitle(1);
    QCOMPARE(markers(), QList<int>({1}));
    QCOMPARE(ids(3), QList<int>({1, 2, 3}));

    // The full name by Russian collation, numbers by value: Иванов № 1 before Иванов № 3.
    clickTitle(0);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), u"Иванов № 1"_s);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), u"Иванов № 3"_s);

    // A hidden sorted column keeps its marker; the rows keep their order.
    clickTitle(4);
    QCOMPARE(markers(), QList<int>({4}));
    const QList<int> order = ids(20);
    QTest::mouseClick(m_list->rbWork, Qt::LeftButton);
    QCOMPARE(markers(), QList<int>({4}));
    QCOMPARE(ids(20), order);
    // A column bound to no field takes the marker and leaves the order.
    clickTitle(8);
    QCOMPARE(markers(), QList<int>({8}));
    QCOMPARE(ids(20), order);
    QTest::mouseClick(m_list->rbPersonal, Qt::LeftButton);
    QCOMPARE(markers(), QList<int>({8}));
}

void TestCardList::deletion_data()
{
    // row is the grid row made current, ok the button pressed and expectedCurrentId the card
    // current afterwards.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expectedCurrentId");

    // In the starting order a row holds ID row + 1: deleting row 4 (ID 5) leaves ID 6 current, the
    // last row (ID 10001) leaves ID 10000, and Cancel keeps ID 5.
    QTest::newRow("OK: the next row follows") << 4 << true << 6;
    QTest::newRow("OK on the last row: the one before") << 10000 << true << 10000;
    QTest::newRow("Cancel") << 4 << false << 5;
}

void TestCardList::deletion()
{
    QFETCH(int, row);
    QFETCH(bool, ok);
    QFETCH(int, expectedCurrentId);

    DataGrid *grid = m_list->DBGridEh1;
    MemTable *table = m_main->TblCardList;
    // Setting the grid's current index moves the table's current row too, as the next check shows.
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QCOMPARE(table->currentRow(), row);
    QString asked;
    // The handler runs while the confirmation box is open: it keeps the question and presses the
    // chosen button.
    ModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
        asked = box.text();
        box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(answer.answered());
    QCOMPARE(asked, u"Delete record?"_s);
    QCOMPARE(table->totalRowCount(), ok ? 10000 : 10001);
    // After a deletion the grid model and the table still agree on the row count and the current
    // row.
    QCOMPARE(rows(), table->rowCount());
    QCOMPARE(table->fieldByName(u"ID")->asInteger(), expectedCurrentId);
    QCOMPARE(grid->currentIndex().row(), table->currentRow());
}

void TestCardList::openingAndSortingByKeyboard()
{
    DataGrid *grid = m_list->DBGridEh1;
    MemTable *table = m_main->TblCardList;
    // Tags of the open personal card windows, which equal the card IDs, as the comparison with
    // idAt shows.
    const auto openCardTags = [this] {
        QList<int> tags;
        for (const auto *card : m_main->MdiArea->findChildren<TfrmPersonalCard *>())
            tags << card->Tag;
        return tags;
    };
    // The ID at a listed row, read through a temporary ActiveRecord.
    const auto idAt = [table](int row) {
        MemTable::ActiveRecord record(*table, row);
        return table->fieldByName(u"ID")->asInteger();
    };

    // Enter opens the current card.
    grid->setFocus();
    // Moving the table's current row also moves the grid's, so Return opens the card of row 5.
    table->setCurrentRow(5);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(openCardTags(), QList<int>({idAt(5)}));

    // A double click on the indicator opens that row's card.
    const int y = grid->visualRect(grid->model()->index(2, 0)).center().y();
    QTest::mouseDClick(grid->indicatorHeader()->viewport(), Qt::LeftButton, {}, QPoint(4, y));
    QCOMPARE(table->currentRow(), 2);
    QCOMPARE(openCardTags().size(), 2);
    QVERIFY(openCardTags().contains(idAt(2)));

    // The grid's menu sorts by a shown column as its title does: marker and order.
    std::unique_ptr<QMenu> menu(grid->createContextMenu(nullptr));
    QMenu *sort = menu->findChild<QMenu *>(u"gridSort"_s);
    QVERIFY(sort);
    // The sort submenu's third entry is the sex column, index 2.
    QCOMPARE(sort->actions().at(2)->text(), u"Пол"_s);
    sort->actions().at(2)->trigger();
    QCOMPARE(grid->sortMarker(2), SortMarker::Down);
    int previous = -1;
    // Samples every 97th row (0, 97, … 9991) and checks that the sex values never go down.
    for (int row = 0; row < table->rowCount(); row += 97) {
        MemTable::ActiveRecord record(*table, row);
        const int sex = table->fieldByName(u"SEX")->asInteger();
        QVERIFY(sex >= previous);
        previous = sex;
    }
    // The last sample is 1 while the first could be anything from 0 up, so both values were met in
    // rising order.
    QCOMPARE(previous, 1); // both kinds were met, "жен" first
}

void TestCardList::confirmedCardIsTheCardDeleted_data()
{
    // listedBy is the name filter when the card is picked, typedWhileAsked the text typed just
    // before Ctrl+Delete, which only the pending pass would apply.
    QTest::addColumn<QString>("listedBy");
    QTest::addColumn<QString>("typedWhileAsked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("deleted");

    // The user picks the fourth listed card, changes the name filter and presses Ctrl+Delete
    // before the pause is over: the pause ends while the box is open.
    QTest::newRow("still listed: that card goes") << u"иван"_s << u""_s << true << true;
    QTest::newRow("hidden by the pending pass: that card still goes")
        << u""_s << u"петров"_s << true << true;
    QTest::newRow("Cancel: nothing goes") << u"иван"_s << u""_s << false << false;
}

// The box names the card, and the list holds still while it is open: a filtering pass that falls
// due then waits for the box to close, so the card confirmed is the card deleted. The pass follows
// at once.
void TestCardList::confirmedCardIsTheCardDeleted()
{
    // The box and the delayed pass overlap here: the pause is running when the box opens and ends
    // while it is still open.
    QFETCH(QString, listedBy);
    QFETCH(QString, typedWhileAsked);
    QFETCH(bool, ok);
    QFETCH(bool, deleted);

    DataGrid *grid = m_list->DBGridEh1;
    MemTable *table = m_main->TblCardList;
    QLineEdit *name = m_list->edtFamily;
    name->setText(listedBy);
    // Calls the pause's handler directly, so listedBy is applied at once without waiting.
    m_list->TimerFindTimer();
    // A mouse click on the fourth listed row selects that card.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 0)).center());
    QCOMPARE(table->currentRow(), 3);
    const int confirmedId = table->fieldByName(u"ID")->asInteger();
    const QString confirmedName = grid->model()->index(3, 0).data().toString();
    // The typed text must not match the chosen card, so in the second row the pending pass would
    // hide the card being confirmed.
    QVERIFY(typedWhileAsked.isEmpty() || !confirmedName.toLower().contains(typedWhileAsked));
    const QSet<int> before = allIds();

    // The text changes before the box opens, starting the pause that will run out while the box is
    // open.
    name->setText(typedWhileAsked); // the pass is now pending
    const int passes = m_passes;
    QSignalSpy due(m_list->TimerFind, &QTimer::timeout);
    QString named;
    bool dueWhileAsked = false;
    int passesWhileAsked = -1;
    int currentWhileAsked = -1;
    ModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
        named = box.informativeText();
        // Waiting up to 5000 ms inside the box's handler runs an event loop, so the pause can end;
        // the list must not filter or move its current row meanwhile.
        dueWhileAsked = due.wait(5000);
        passesWhileAsked = m_passes;
        currentWhileAsked = table->currentRow();
        box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // The pass counted here is the held one running after the box closes, not one during the wait.
    QVERIFY(answer.answered());
    QCOMPARE(named, confirmedName);
    QVERIFY(dueWhileAsked);
    QCOMPARE(passesWhileAsked, passes);
    QCOMPARE(currentWhileAsked, 3);

    // Exactly the confirmed card went, or nothing did; then the held pass ran.
    QSet<int> expected = before;
    // Only the confirmed ID leaves the set, whether or not the card was still listed when the box
    // closed.
    if (deleted)
        expected.remove(confirmedId);
    QCOMPARE(allIds(), expected);
    QCOMPARE(m_passes, passes + 1);
    QVERIFY(!m_list->TimerFind->isActive());
    QCOMPARE(m_list->filterActive(TfrmViewPersonsList::ByName), !typedWhileAsked.isEmpty());
    // The first 50 listed names all contain the typed text in lower case; empty text is contained
    // in every string, so an empty filter always passes.
    for (int row = 0; row < std::min(rows(), 50); ++row)
        QVERIFY(grid->model()->index(row, 0).data().toString().toLower().contains(typedWhileAsked));
    QCOMPARE(rows(), table->rowCount());
    QCOMPARE(grid->currentIndex().row(), table->currentRow());
}

void TestCardList::closingShowsAllRowsAgainAndANewWindowStartsClean()
{
    // Upper-case text still matches, here 4751 cards.
    m_list->edtFamily->setText(u"ПЕТРОВА"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 4751, 2000);
    // Sorts by column 3, citizenship, so that the order after closing can be checked.
    clickTitle(3); // by citizenship: Молдова first
    // A card tab stays when the list closes.
    m_main->pnlWindows->addPage(u"карточка"_s, 0, 7);

    // The window may be deleted after close() returns, so a guarded pointer and a retry wait for
    // it.
    QPointer<TfrmViewPersonsList> closing = m_list;
    m_list->close();
    QTRY_VERIFY(closing.isNull());
    QVERIFY(frmViewPersonsList.isNull());
    QCOMPARE(m_main->pnlWindows->pageCount(), 1);
    QCOMPARE(m_main->pnlWindows->tag(0), 7);
    // Every row again, in the order of the last sort.
    MemTable *table = m_main->TblCardList;
    // Closing clears the filter on the table itself but leaves the last sort in force: the first
    // IDs become 4, 8, 12.
    QVERIFY(!table->isFiltered());
    QCOMPARE(table->rowCount(), 10001);
    QCOMPARE(ids(3), QList<int>({4, 8, 12}));

    // A new list starts with an empty name filter and no sort markers, although the table keeps
    // its sorted order.
    m_list = openList();
    QVERIFY(m_list);
    QCOMPARE(rows(), 10001);
    QCOMPARE(m_list->edtFamily->text(), QString());
    for (int i = 0; i < m_list->DBGridEh1->gridColumnCount(); ++i)
        QCOMPARE(m_list->DBGridEh1->sortMarker(i), SortMarker::None);
    // The new list's page is added after the card page, at index 1, with the list's image index 1.
    QCOMPARE(m_main->pnlWindows->imageIndex(1), 1); // the list tab went to the end
    m_list->edtFamily->setText(u"№ 99"_s);
    // Both counts come after the delayed pass, each waited for up to 2000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 0, 2000);
    m_list->edtFamily->setText(u"99"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rows(), 280, 2000);
}

void TestCardList::printButtonMenu()
{
    QToolButton *button = m_list->sSpeedButton1;
    QCOMPARE(button->text(), u"  Печать  "_s);
    QCOMPARE(button->width(), 174);
    // The button sits 2 px in from the right edge of its panel.
    QCOMPARE(button->geometry().right(), m_list->sPanel1->width() - 2);
    // InstantPopup makes a press anywhere on the button open the menu, with no separate arrow
    // part.
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(button->menu(), m_list->mnuPrint);
    QStringList shown;
    // Hidden actions are skipped, so the one visible entry is the only text listed.
    for (const QAction *action : m_list->mnuPrint->actions()) {
        if (action->isVisible())
            shown << action->text();
    }
    QCOMPARE(shown, QStringList({u"Печать картотеки"_s}));
    // N2 exists with its text, but it is not among the visible entries.
    QCOMPARE(m_list->N2->text(), u"Печать по странам"_s);

    // A press anywhere on the button drops the menu just below it, at its left edge.
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // The handler runs while the menu is shown and checks that it is the print menu, placed at the
    // button's bottom-left corner in global coordinates.
    ModalAnswer<QMenu> menu([below, expected = m_list->mnuPrint](QMenu &shown) {
        QCOMPARE(&shown, expected);
        QCOMPARE(shown.pos(), below);
    });
    // The click lands well inside the button, away from any edge.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(menu.answered());
    // Once the click returns, the menu is closed again.
    QVERIFY(!m_list->mnuPrint->isVisible());
}

KELVORA_GUI_TEST_MAIN(TestCardList)

#include "tst_cardlist.moc"
