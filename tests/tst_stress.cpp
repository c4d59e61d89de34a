// Thousands of random steps through the real windows, with the program's invariants checked after
// every one. KELVORA_STRESS_STEPS and KELVORA_STRESS_SEED choose the length and the sequence;
// `make stress` runs a long one.
#include "carddata/CardTable.h"
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "cardlist/CardIndexReport.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "controls/DateEdit.h"
#include "controls/DropDownList.h"
#include "controls/GridFindDialog.h"
#include "controls/MultiTitleHeader.h"
#include "mainwindow/UFormAbout.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/MainWindowFixture.h"
#include "tests/ModalAnswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads an integer from the environment. qEnvironmentVariableIntValue clears ok when the variable
// is unset or not a whole number, so KELVORA_STRESS_STEPS=abc gives the fallback, 2500.
int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// A person as the reference filter sees it: the names folded once, as they never change.
struct Person
{
    // Folded once at start-up so each filter check compares lower-case text with the lower-cased
    // search. Citizenship is left as it is and compared exactly.
    QString family, name, secName; // folded with QString::toLower
    // The birth date as the integer that DATA_BORN's asDate gives. It is compared directly with
    // the date edits' values.
    int born = 0;
    QString citizenship;
};

// What the card filter reads from the list window, as it was when a filtering pass began: the
// flags change only when filters are applied, the controls' texts whenever the user types, so a
// pending change is not yet in force.
struct FilterInputs
{
    // The three flags say which filter groups take part. They come from filterActive, not from
    // whether a control holds text.
    bool byName = false, byBorn = false, byCountry = false;
    QString search;
    int exact = 0, from = 0, to = 0;
    QString country;

    // Takes a snapshot, not a live view. The search text is lower-cased to match Person's folded
    // names. The country is kept as the combo shows it.
    static FilterInputs of(const TfrmViewPersonsList &list)
    {
        return {list.filterActive(TfrmViewPersonsList::ByName),
                list.filterActive(TfrmViewPersonsList::ByBorn),
                list.filterActive(TfrmViewPersonsList::ByGragdanstvo),
                list.edtFamily->text().toLower(),
                list.edtDateBorn->date(),
                list.edtDateBornFrom->date(),
                list.edtDateBornTo->date(),
                list.cmbGragdanstvo->currentText()};
    }
};

// The card filter's rules written out plainly, for the rows the list must show.
bool referenceAccepts(const FilterInputs &in, const Person &person)
{
    // With the name filter on, an empty search accepts nobody, because has() returns false for
    // every name. The search "ов" accepts a family folded to "петров".
    if (in.byName) {
        auto has
            = [&](const QString &text) { return !in.search.isEmpty() && text.contains(in.search); };
        if (!has(person.family) && !has(person.name) && !has(person.secName))
            return false;
    }
    // A bound of 1 or less counts as unset. With exact 0, from 10000 and to 0, only people born on
    // day 10000 or later pass.
    if (in.byBorn) {
        const int born = person.born;
        if ((in.exact > 1 && born != in.exact) || (in.from > 1 && born < in.from)
            || (in.to > 1 && born > in.to))
            return false;
    }
    // The country must equal the combo's text exactly, case included.
    return !in.byCountry || person.citizenship == in.country;
}

} // namespace

// Runs weighted random steps on the real main window. After each step, checkInvariants compares
// the windows and the table with the model kept here: m_people, m_cards and m_lastPass.
class TestStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { quietOffscreenPlatform(); }
    void randomStepsKeepEveryInvariant();

private:
    using Step = std::function<void()>;
    // The weight is a step's relative chance of being picked. The name goes into any failure
    // message, so a report says which step broke an invariant.
    struct WeightedStep
    {
        const char *name;
        int weight;
        Step run;
    };

    void checkInvariants(const char *after);
    TfrmViewPersonsList *list() const { return frmViewPersonsList; }
    QList<TfrmPersonalCard *> cards() const;
    QMdiSubWindow *randomChild();
    void applyPendingFilter();
    // While a modal dialog is open: the pending filtering pass fires, if there is one, as the
    // timer would fire it behind the dialog.
    void firePendingFilter();
    bool isListed(int person) const;
    int currentPerson() const;
    QSet<int> allPersons() const;

    // Owned here and reset at the end of the run while frmAbout still points at a live dialog.
    std::unique_ptr<TfrmMain> m_main;
    QRandomGenerator m_random;
    // Holds the PDF the print step writes; the directory goes when the test object does.
    QTemporaryDir m_dir;
    // Keyed by ID and filled once. Deleted people stay in it, but only IDs still in the table are
    // ever looked up.
    QHash<int, Person> m_people;
    // Every card the table must hold: all but those the user confirmed for deletion.
    QSet<int> m_cards;
    // Written by the filterPassStarting handler. It holds the inputs of the last pass begun, which
    // can differ from what the controls show now.
    FilterInputs m_lastPass;
    int m_step = 0;
    // Set by the first failed check. It ends the step loop and keeps later checks from reporting a
    // second failure.
    bool m_failed = false;
};

// Only the MDI children that cast to TfrmPersonalCard count. The list window and any others are
// skipped.
QList<TfrmPersonalCard *> TestStress::cards() const
{
    QList<TfrmPersonalCard *> result;
    for (QMdiSubWindow *window : m_main->MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *card = qobject_cast<TfrmPersonalCard *>(window))
            result << card;
    }
    return result;
}

QMdiSubWindow *TestStress::randomChild()
{
    const QList<QMdiSubWindow *> children = m_main->MdiArea->subWindowList();
    // Null when no window is open. bounded(n) gives 0 to n-1, so every child can be chosen.
    return children.isEmpty() ? nullptr : children[m_random.bounded(int(children.size()))];
}

// Runs the filtering pass at once even when no change is pending, so the state checked afterwards
// is the one after a full pass.
void TestStress::applyPendingFilter()
{
    // What TimerFind does 500 ms after the last change, without the wait.
    if (list())
        list()->TimerFindTimer();
}

void TestStress::firePendingFilter()
{
    // Only when the timer is running. Without a pending change, a dialog step adds no pass of its
    // own.
    if (list() && list()->TimerFind->isActive())
        list()->TimerFindTimer();
}

// Scans only the rows the filter shows (rowCount), not all rows. The field reads whichever row the
// ActiveRecord in scope points at.
bool TestStress::isListed(int person) const
{
    const MemTable &table = *m_main->TblCardList;
    const MemField *id = table.fieldByName(u"ID");
    for (int row = 0; row < table.rowCount(); ++row) {
        MemTable::ActiveRecord record(table, row);
        if (id->asInteger() == person)
            return true;
    }
    return false;
}

int TestStress::currentPerson() const
{
    // A table with no current row gives -1, which no ID in the table is expected to match.
    const MemTable &table = *m_main->TblCardList;
    if (table.currentRow() < 0)
        return -1;
    MemTable::ActiveRecord record(table, table.currentRow());
    return table.fieldByName(u"ID")->asInteger();
}

QSet<int> TestStress::allPersons() const
{
    const MemTable &table = *m_main->TblCardList;
    const MemField *id = table.fieldByName(u"ID");
    QSet<int> persons;
    // totalRowCount with Rows::All includes the rows the filter hides, so filtering never looks
    // like deletion.
    for (int row = 0; row < table.totalRowCount(); ++row) {
        MemTable::ActiveRecord record(table, row, MemTable::Rows::All);
        persons << id->asInteger();
    }
    return persons;
}

void TestStress::checkInvariants(const char *after)
{
    // Each check below returns at its first mismatch, so later checks may assume the earlier ones
    // held.
    const QString where = u"step %1 (%2)"_s.arg(m_step).arg(QString::fromLatin1(after));
    const auto fail = [&](const QString &what) {
        if (!m_failed)
            QTest::qFail(qPrintable(where + u": "_s + what), __FILE__, __LINE__);
        m_failed = true;
    };

    // No card left the table but those the user confirmed.
    const QSet<int> persons = allPersons();
    if (persons != m_cards) {
        // gone holds the cards missing without confirmation. The second count holds the cards
        // confirmed for deletion that are still present.
        const QSet<int> gone = QSet<int>(m_cards).subtract(persons);
        return fail(
            u"%1 cards left the table unconfirmed, %2 stayed though confirmed"_s.arg(gone.size())
                .arg(QSet<int>(persons).subtract(m_cards).size()));
    }

    // One tab per open child; the list tab exactly while the list window exists.
    PageTabBar *strip = m_main->pnlWindows;
    const QList<QMdiSubWindow *> children = m_main->MdiArea->subWindowList();
    // The window strip must have exactly one tab per MDI child.
    if (strip->pageCount() != children.size())
        return fail(u"%1 tabs for %2 windows"_s.arg(strip->pageCount()).arg(children.size()));
    QList<int> tabTags;
    int listTabs = 0;
    // The list tab is told apart by its image index. Every other tab's tag is collected for
    // matching against the card windows.
    for (int i = 0; i < strip->pageCount(); ++i) {
        if (strip->imageIndex(i) == int(WindowKind::CardList))
            ++listTabs;
        else
            tabTags << strip->tag(i);
    }
    if (listTabs != (list() ? 1 : 0))
        return fail(u"%1 list tabs, list window %2"_s.arg(listTabs).arg(list() ? 1 : 0));
    // No window reached through a dead reference.
    if (list() && !children.contains(list()))
        return fail(u"the list reference names no open window"_s);

    // Each card tab's tag is its window's.
    QList<int> cardTags;
    for (const TfrmPersonalCard *card : cards())
        cardTags << card->Tag;
    // The strip's order and the creation order can differ, so both lists are sorted and compared
    // as multisets.
    std::sort(tabTags.begin(), tabTags.end());
    std::sort(cardTags.begin(), cardTags.end());
    if (tabTags != cardTags)
        return fail(u"card tabs and card windows differ"_s);
    // Once sorted, equal neighbours mean two card windows carry the same tag.
    if (std::adjacent_find(cardTags.begin(), cardTags.end()) != cardTags.end())
        return fail(u"two cards of one person"_s);

    // The rows shown are those the card filter accepts, in the table's order.
    const MemTable &table = *m_main->TblCardList;
    const MemField *id = table.fieldByName(u"ID");
    QList<int> expected;
    for (int row = 0; row < table.totalRowCount(); ++row) {
        MemTable::ActiveRecord record(table, row, MemTable::Rows::All);
        const int person = id->asInteger();
        // With no list window or no filter in force, every row is expected. Otherwise the
        // reference filter judges each row using the inputs of the pass that last began, not the
        // controls' current text.
        if (!list() || !table.isFiltered() || referenceAccepts(m_lastPass, m_people.value(person)))
            expected << person;
    }
    QList<int> shown;
    // The rows the table shows now, in order, to match against expected row by row.
    for (int row = 0; row < table.rowCount(); ++row) {
        MemTable::ActiveRecord record(table, row);
        shown << id->asInteger();
    }
    if (shown != expected)
        return fail(u"%1 rows shown, %2 expected"_s.arg(shown.size()).arg(expected.size()));
    if (list()) {
        // The grid must mirror the filtered table, in both its row count and its current row.
        DataGrid *grid = list()->DBGridEh1;
        if (grid->model()->rowCount() != table.rowCount())
            return fail(u"the grid shows %1 rows of %2"_s.arg(grid->model()->rowCount())
                            .arg(table.rowCount()));
        // An invalid grid index counts as -1, matching a table with no current row.
        const int gridRow = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
        if (gridRow != table.currentRow())
            return fail(u"grid row %1, table row %2"_s.arg(gridRow).arg(table.currentRow()));
    }
}

void TestStress::randomStepsKeepEveryInvariant()
{
    const int steps = setting("KELVORA_STRESS_STEPS", 2500);
    const int seed = setting("KELVORA_STRESS_SEED", 20261211);
    // A fixed seed repeats the same sequence of steps. Rerunning with KELVORA_STRESS_SEED
    // reproduces a failure.
    m_random.seed(quint32(seed));
    qInfo("%d steps from seed %d", steps, seed);

    QVERIFY(showMainWindow(m_main));
    // The about box lives on this stack frame. The global frmAbout points at it until the end of
    // the run.
    TfrmAbout about;
    frmAbout = &about;
    const MemTable &table = *m_main->TblCardList;
    // Builds the reference people from every row, hidden ones included, before any step can filter
    // or delete them.
    for (int row = 0; row < table.totalRowCount(); ++row) {
        MemTable::ActiveRecord record(table, row, MemTable::Rows::All);
        m_people.insert(table.fieldByName(u"ID")->asInteger(),
                        {table.fieldByName(u"FAMILY")->asString().toLower(),
                         table.fieldByName(u"NAME")->asString().toLower(),
                         table.fieldByName(u"SEC_NAME")->asString().toLower(),
                         table.fieldByName(u"DATA_BORN")->asDate(),
                         table.fieldByName(u"GRAGDANSTVO")->asString()});
    }
    // At the start no deletion has been confirmed, so every card must stay.
    m_cards = allPersons();
    // Snapshots the filter inputs each time a pass starts, which is what the reference filter must
    // judge by.
    connect(m_main->TblCardList, &MemTable::filterPassStarting, this, [this] {
        if (list())
            m_lastPass = FilterInputs::of(*list());
    });

    static const QStringList names{u"иван"_s, u"ПЕТРОВА"_s, u"№"_s, u"а"_s, u"99"_s,
                                   u"  "_s,   u"\t"_s,      u"😀"_s, u"İ"_s, QString()};
    // An impossible day (31 February), a fragment ("12"), a year before 1900 and an empty text
    // exercise the date edits' handling of bad input.
    static const QStringList dates{u"01.01.1960"_s, u"19.05.1987"_s, u"31.12.1899"_s,
                                   u"31.02.1970"_s, u"12"_s,         u"15.06.1965"_s,
                                   u"01.01.1900"_s, QString()};

    // The weights add up to the total used below. A step whose window is missing does nothing, and
    // checkInvariants still runs after it.
    const QList<WeightedStep> plan{
        {"open the list", 6, [&] { m_main->Action2->trigger(); }},
        {"close the list", 2,
         [&] {
             if (list())
                 list()->close();
         }},
        {"open a card", 8,
         [&] {
             if (!list() || list()->DBGridEh1->model()->rowCount() == 0)
                 return;
             DataGrid *grid = list()->DBGridEh1;
             const int row = m_random.bounded(grid->model()->rowCount());
             grid->setCurrentIndex(grid->model()->index(row, 0));
             // Opens the card for the row just made current, as a double click would.
             list()->DBGridEh1DblClick();
         }},
        {"close a window", 6,
         [&] {
             if (QMdiSubWindow *child = randomChild())
                 child->close();
         }},
        {"close the active window", 3, [&] { m_main->WindowClose1->trigger(); }},
        {"type a name", 6,
         [&] {
             if (!list())
                 return;
             // Sets the text and then runs the pass straight away, so the check sees its result.
             list()->edtFamily->setText(names[m_random.bounded(int(names.size()))]);
             applyPendingFilter();
         }},
        {"type dates", 5,
         [&] {
             if (!list())
                 return;
             for (DateEdit *edit :
                  {list()->edtDateBorn, list()->edtDateBornFrom, list()->edtDateBornTo}) {
                 if (m_random.bounded(2))
                     edit->setText(dates[m_random.bounded(int(dates.size()))]);
             }
             applyPendingFilter();
         }},
        {"choose a country", 4,
         [&] {
             if (!list())
                 return;
             // Picks one of the first five entries. closeUp is emitted as it would be when a pick
             // ends, and then the pass runs.
             list()->cmbGragdanstvo->setCurrentIndex(m_random.bounded(5));
             Q_EMIT list()->cmbGragdanstvo->closeUp();
             applyPendingFilter();
         }},
        {"clear a filter", 4,
         [&] {
             if (!list())
                 return;
             QToolButton *buttons[]{list()->sSpeedButton5, list()->sSpeedButton4,
                                    list()->sSpeedButton2, list()->sSpeedButton3,
                                    list()->sSpeedButton7};
             // One of the five filter buttons is clicked, each with the same chance.
             buttons[m_random.bounded(5)]->click();
         }},
        {"close a filter tab", 2,
         [&] {
             if (!list())
                 return;
             PageTabBar *tabs = list()->sPageControl1->pageTabBar();
             // Picks one of the first three filter tabs. If the tab has no close button, the cast
             // gives null and nothing happens.
             const int tab = m_random.bounded(3);
             if (auto *close
                 = qobject_cast<QAbstractButton *>(tabs->tabButton(tab, QTabBar::RightSide)))
                 close->click();
         }},
        {"sort", 5,
         [&] {
             // Sorts by one of 26 column indexes, 0 to 25.
             if (list())
                 list()->DBGridEh1TitleBtnClick(m_random.bounded(26));
         }},
        {"switch column sets", 3,
         [&] {
             if (list())
                 (m_random.bounded(2) ? list()->rbWork : list()->rbPersonal)->click();
         }},
        {"type a name and leave it pending", 4,
         [&] {
             // The filtering pass waits for the timer: a dialog may open before it fires.
             if (list())
                 list()->edtFamily->setText(names[m_random.bounded(int(names.size()))]);
         }},
        {"delete the current row", 4,
         [&] {
             if (!list() || list()->DBGridEh1->model()->rowCount() == 0)
                 return;
             // OK is chosen three times in four. The current row is moved during the question one
             // time in three.
             const bool ok = m_random.bounded(4) != 0;
             const bool moveWhileAsked = m_random.bounded(3) == 0;
             // The person asked about is taken before the box opens. A pending pass or a row move
             // during the question may leave the grid's current row elsewhere.
             const int confirmed = currentPerson();
             bool listedAtAnswer = false;
             // The handler runs while the box is open. It fires the pending pass, may move the
             // current row, and records whether the confirmed person is still listed.
             ModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
                 firePendingFilter();
                 if (moveWhileAsked && frmMain->TblCardList->rowCount() > 1)
                     frmMain->TblCardList->setCurrentRow(
                         m_random.bounded(frmMain->TblCardList->rowCount()));
                 listedAtAnswer = isListed(confirmed);
                 box.button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
             });
             list()->DBGridEh1->setFocus();
             // Ctrl+Delete on the grid opens the confirmation box.
             QTest::keyClick(list()->DBGridEh1, Qt::Key_Delete, Qt::ControlModifier);
             QVERIFY(answer.answered());
             // Only the card confirmed goes, and only if it is still listed when OK is pressed.
             if (ok && listedAtAnswer)
                 m_cards.remove(confirmed);
         }},
        {"about box with a pass pending", 1,
         [&] {
             // Fires the pending pass behind the modal about box, then closes the box.
             ModalAnswer<QDialog> answer([&](QDialog &box) {
                 firePendingFilter();
                 box.accept();
             });
             m_main->Action6->trigger();
             QVERIFY(answer.answered());
         }},
        {"report preview with a pass pending", 1,
         [&] {
             if (!list())
                 return;
             ModalAnswer<QDialog> answer([&](QDialog &preview) {
                 firePendingFilter();
                 preview.reject();
             });
             // N1 opens the report preview. The handler fires the pending pass while the preview
             // is modal and then rejects it.
             list()->N1->trigger();
             QVERIFY(answer.answered());
         }},
        {"find with a pass pending", 2,
         [&] {
             if (!list() || list()->DBGridEh1->model()->rowCount() == 0)
                 return;
             DataGrid *grid = list()->DBGridEh1;
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
             // The pending pass fires between opening the find dialog and searching, so the search
             // runs over rows that changed under it.
             GridFindDialog *find = grid->findDialog();
             firePendingFilter();
             find->findChild<QLineEdit *>(u"edtText"_s)->setText(u"ов"_s);
             find->findChild<QAbstractButton *>(u"btnFindNext"_s)->click();
             find->close();
         }},
        {"click a window tab", 6,
         [&] {
             PageTabBar *strip = m_main->pnlWindows;
             if (strip->pageCount() == 0)
                 return;
             const int tab = m_random.bounded(strip->pageCount());
             // Clicks the middle of a tab's rectangle, as a user would.
             QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
         }},
        {"window action", 4,
         [&] {
             QAction *actions[]{m_main->WindowCascade1, m_main->WindowTileVertical1,
                                m_main->WindowTileHorizontal1, m_main->WindowMinimizeAll1};
             // Cascade, tile or minimise, each with the same chance.
             actions[m_random.bounded(4)]->trigger();
         }},
        {"move in the grid", 4,
         [&] {
             if (!list() || list()->DBGridEh1->model()->rowCount() == 0)
                 return;
             list()->DBGridEh1->setFocus();
             const Qt::Key keys[]{Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End,
                                  Qt::Key_Home};
             // A random navigation key, to move the grid's current row and test the grid-table
             // match.
             QTest::keyClick(list()->DBGridEh1, keys[m_random.bounded(5)]);
         }},
        {"print to PDF", 1,
         [&] {
             // The report of what the list shows, as the preview's export writes it; a long
             // list gives its first pages only, to keep the run short.
             CardIndexReport report;
             report.prepare(*m_main->TblCardList);
             QPdfWriter pdf(m_dir.filePath(u"stress.pdf"_s));
             pdf.setPageLayout(report.pageLayout());
             QPainter painter(&pdf);
             // At most three pages. A one-page report prints one page.
             const int pages = std::min(report.pageCount(), 3);
             for (int page = 0; page < pages; ++page) {
                 if (page > 0)
                     pdf.newPage();
                 report.paintPage(page, painter);
             }
         }},
    };
    int totalWeight = 0;
    for (const WeightedStep &step : plan)
        totalWeight += step.weight;

    QElapsedTimer clock;
    clock.start();
    for (m_step = 1; m_step <= steps && !m_failed; ++m_step) {
        // pick falls in [0, totalWeight) and walks the plan, subtracting each weight. With weights
        // 6, 2 and 8, pick 7 skips the first (7 ≥ 6), becomes 1 and lands on "close the list" (1 <
        // 2).
        int pick = m_random.bounded(totalWeight);
        // Holds only if no candidate breaks the loop, which positive weights rule out.
        const WeightedStep *step = &plan.front();
        for (const WeightedStep &candidate : plan) {
            if (pick < candidate.weight) {
                step = &candidate;
                break;
            }
            pick -= candidate.weight;
        }
        step->run();
        // Closed windows go, queued updates arrive: the state a user would see next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        checkInvariants(step->name);
    }
    // m_step has gone one past the last step run when the loop ends.
    qInfo("%d steps in %lld ms; %d rows left, %d windows open", m_step - 1, clock.elapsed(),
          m_main->TblCardList->totalRowCount(), int(m_main->MdiArea->subWindowList().size()));
    // The main window is destroyed while frmAbout still points at the about box on this frame.
    m_main.reset();
    frmAbout = nullptr;
}

KELVORA_GUI_TEST_MAIN(TestStress)

#include "tst_stress.moc"
