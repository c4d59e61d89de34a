/*
 * Exercises the main window in a test session: its start-up layout, menus and tool bar, which
 * actions are enabled, tiling and cascading, the window tab strip, window keys, menu mnemonics and
 * the about box. The pure layout rules of WindowLayout are checked through data rows, with fixed
 * numbers for the area and step. init builds a fresh maximised main window and about box before
 * each test or data row and sets the globals frmMain and frmAbout. cleanup frees both, so no child
 * window, tab or size carries over. Most tests open plain children through openChild; those that
 * need the real list and cards use Action2 and OpenPersonalCard.
 */
#include "carddata/MemTable.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "mainwindow/MdiChild.h"
#include "mainwindow/UFormAbout.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/ModalAnswer.h"
#include "tests/WindowAreaChecks.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A child window as the real ones are: in the MDI area, with a tag and its window tab.
MdiChild *openChild(TfrmMain &main, int tag, bool withTab = true)
{
    auto *child = new MdiChild(main.MdiArea);
    // Tag links the child to its strip page, because addPage below gets the same number; tests
    // such as windowKeys and minimizeAllGoesFromLastToFirst read it back to tell the children
    // apart.
    child->Tag = tag;
    child->setWidget(new QWidget);
    child->setWindowTitle(QString::number(tag));
    // A fixed starting size, so sizes can be compared after tiling or minimising; tests that need
    // other sizes, such as cascadeKeepsSizes, resize afterwards.
    child->resize(200, 150);
    child->show();
    // withTab false leaves the child with no strip page, as windowPastTheEdgeCanBeScrolledTo wants
    // for a window that only has to exist in the area.
    if (withTab) {
        const int tab = main.pnlWindows->addPage(QString::number(tag), 0, tag);
        // Close buttons are turned off tab by tab, as windowTabsShowNoCloseButtons expects of the
        // tabs the real windows add.
        main.pnlWindows->setUseCloseBtn(tab, false);
    }
    return child;
}

// Flattens a menu to its item texts, with separators as "-", so a whole menu, separator places
// included, is checked with one QStringList comparison.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

} // namespace

// QtTest runs init and cleanup around every slot and around every data row of a data-driven slot,
// so each row also starts from a fresh main window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { quietOffscreenPlatform(); }
    void init();
    void cleanup();
    void startUpState();
    void menusAndToolBar();
    void plainActionsWithoutHandlerAreDisabled();
    void windowActionsFollowChildren();
    void tilingAndCascade();
    void newWindowPosition_data();
    void newWindowPosition();
    void cascadeLayout_data();
    void cascadeLayout();
    void shareLayout_data();
    void shareLayout();
    void realWindowsOpenWholeInsideTheArea();
    void windowPastTheEdgeCanBeScrolledTo();
    void cascadeKeepsSizes();
    void tilingKeepsWindowsAtTheirLeastSize();
    void minimisedWindowComesBack_data();
    void minimisedWindowComesBack();
    void minimizeAllGoesFromLastToFirst();
    void tabWidthRule_data();
    void tabWidthRule();
    void emptyStripKeepsItsTabWidth();
    void removingATabSelectsTheFollowingOneSilently_data();
    void removingATabSelectsTheFollowingOneSilently();
    void tabClickActivatesItsWindowEvenWhenSelected();
    void windowTabsShowNoCloseButtons();
    void windowKeys_data();
    void windowKeys();
    void altLetterOpensEachMenu_data();
    void altLetterOpensEachMenu();
    void aboutBox();

private:
    // The main window at a given size, not maximised.
    void resizeMainWindow(QSize size);

    // Owns the main window; the global frmMain points into it, so it is reset only in cleanup,
    // after the test has finished using that global.
    std::unique_ptr<TfrmMain> m_main;
};

void TestMainWindow::init()
{
    // frmMain and frmAbout are globals the program's code reads, so both are set before the window
    // is shown.
    m_main = std::make_unique<TfrmMain>();
    frmMain = m_main.get();
    frmAbout = new TfrmAbout;
    // Maximised, as the program starts; startUpState checks this.
    m_main->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestMainWindow::cleanup()
{
    // The about box is freed first, then the main window together with the children it holds.
    delete frmAbout;
    m_main.reset();
}

void TestMainWindow::startUpState()
{
    TfrmMain &main = *m_main;
    QCOMPARE(main.windowTitle(), u"Кельвора"_s);
    QVERIFY(main.isMaximized());
    // The card list table is already filled when the main window is first shown.
    QCOMPARE(main.TblCardList->rowCount(), 10001);
    QCOMPARE(main.pnlWindows->pageCount(), 0);
    // The strip is exactly one tab high, even with no pages in it.
    QCOMPARE(main.pnlWindows->height(), 20);
    QCOMPARE(main.pnlWindows->tabHeight(), 20);
    QVERIFY(main.MdiArea->subWindowList().isEmpty());

    // The strip stands between the MDI area and the status bar.
    const QPoint stripTop = main.pnlWindows->mapTo(&main, QPoint(0, 0));
    // In main-window coordinates, the strip's top is the MDI area's bottom, with no gap and no
    // overlap.
    QCOMPARE(stripTop.y(), main.MdiArea->mapTo(&main, QPoint(0, 0)).y() + main.MdiArea->height());
    // Its bottom meets the status bar's top, so area, strip and status bar stack with nothing
    // between them.
    QCOMPARE(stripTop.y() + main.pnlWindows->height(), main.sStatusBar1->y());

    QCOMPARE(main.sStatusBar1->height(), 15);
    // The status bar holds two labels with fixed widths of 350 and 50, both empty at start.
    const QList<QLabel *> panels = main.sStatusBar1->findChildren<QLabel *>();
    QCOMPARE(panels.size(), 2);
    QCOMPARE(panels[0]->width(), 350);
    QCOMPARE(panels[1]->width(), 50);
    for (const QLabel *panel : panels)
        QVERIFY(panel->text().isEmpty());

    // At start no modal dialog is open and the about box is hidden.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(frmAbout->isHidden());
}

void TestMainWindow::menusAndToolBar()
{
    // The titles keep their "&", so the mnemonics are part of the comparison.
    const QList<QAction *> top = m_main->menuBar()->actions();
    QStringList titles;
    for (const QAction *a : top)
        titles << a->text();
    // Each title has its Alt+letter.
    QCOMPARE(titles, QStringList({u"&Файл"_s, u"&Картотека"_s, u"&Окна"_s, u"&Справка"_s}));
    QCOMPARE(menuTexts(top[0]->menu()),
             QStringList({u"Синхронизация с сервером"_s, u"-"_s, u"Выход"_s}));
    QCOMPARE(menuTexts(top[1]->menu()),
             QStringList({u"Список граждан"_s, u"Список организаций"_s, u"Платежные документы"_s,
                          u"Территории действия"_s, u"Адресный клиссификатор"_s}));
    QCOMPARE(menuTexts(top[2]->menu()),
             QStringList({u"Открытые карточки"_s, u"-"_s, u"Закрыть окно"_s, u"Каскадом"_s,
                          u"Выстроить вертикально"_s, u"Выстроить горизонтально"_s,
                          u"Минимизировать все"_s}));
    QCOMPARE(menuTexts(top[3]->menu()), QStringList({u"О программе ..."_s}));
    // Action8 exists but is not shown.
    QVERIFY(!m_main->Action8->isVisible());
    // The shortcut is set even though plainActionsWithoutHandlerAreDisabled finds this action
    // disabled.
    QCOMPARE(m_main->Action1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    QVERIFY(!m_main->Action2->icon().isNull());
    QVERIFY(!m_main->Action1->icon().isNull());

    // The tool bar is found by object name and its actions are compared as pointers, so both order
    // and identity count.
    auto *tools = m_main->findChild<QToolBar *>(u"ActionToolBar1"_s);
    QVERIFY(tools);
    QCOMPARE(tools->actions(),
             QList<QAction *>({m_main->Action2, m_main->Action7, m_main->Action3, m_main->Action4,
                               m_main->Action5}));
    QCOMPARE(tools->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

void TestMainWindow::plainActionsWithoutHandlerAreDisabled()
{
    TfrmMain &main = *m_main;
    // At start only Action2 (the list) and Action6 (the about box) are enabled; the window actions
    // wait for a child.
    for (QAction *action : {main.Action1, main.Action3, main.Action4, main.Action5, main.Action7,
                            main.Action8, main.Action9})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(main.Action2->isEnabled());
    QVERIFY(main.Action6->isEnabled());
    for (QAction *action : {main.WindowClose1, main.WindowCascade1, main.WindowTileVertical1,
                            main.WindowTileHorizontal1, main.WindowMinimizeAll1})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));

    // Alt+X is Action1's shortcut, but a disabled action neither fires nor closes the window.
    QSignalSpy exit(main.Action1, &QAction::triggered);
    QTest::keyClick(&main, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(exit.count(), 0);
    QVERIFY(main.isVisible());
}

void TestMainWindow::windowActionsFollowChildren()
{
    TfrmMain &main = *m_main;
    const QList<QAction *> anyChild{main.WindowCascade1, main.WindowTileVertical1,
                                    main.WindowTileHorizontal1, main.WindowMinimizeAll1};
    MdiChild *first = openChild(main, 1);
    MdiChild *second = openChild(main, 2);
    // QTRY, because enabling follows the area's activation, which can settle after show returns.
    QTRY_VERIFY(main.WindowClose1->isEnabled());
    for (QAction *action : anyChild)
        QVERIFY(action->isEnabled());

    // Closing the active child goes through its own close handling and frees it.
    QPointer<MdiChild> active = qobject_cast<MdiChild *>(main.MdiArea->activeSubWindow());
    // The child opened last is the active one.
    QVERIFY(active == second);
    // WindowClose1 works on the active child; the QPointer going null shows the child was deleted,
    // not merely hidden.
    main.WindowClose1->trigger();
    QTRY_VERIFY(active.isNull());
    QTRY_COMPARE(main.MdiArea->subWindowList().size(), 1);

    // With the last child minimised there is no active child, but a child still.
    first->showMinimized();
    // Clearing the activation leaves no active child while one child still exists: Close needs an
    // active child, while the arranging actions need only some child.
    main.MdiArea->setActiveSubWindow(nullptr);
    QTRY_VERIFY(!main.WindowClose1->isEnabled());
    QVERIFY(main.WindowCascade1->isEnabled());

    first->close();
    // Once the last child is gone, every window action is disabled again.
    QTRY_VERIFY(main.MdiArea->subWindowList().isEmpty());
    QTRY_VERIFY(!main.WindowCascade1->isEnabled());
    for (QAction *action : anyChild)
        QVERIFY(!action->isEnabled());
}

void TestMainWindow::tilingAndCascade()
{
    TfrmMain &main = *m_main;
    MdiChild *a = openChild(main, 1);
    MdiChild *b = openChild(main, 2);
    MdiChild *c = openChild(main, 3);
    // b is made active so that tiling starts with it rather than with c, which was opened last.
    main.MdiArea->setActiveSubWindow(b);
    // The viewport is the space tiling divides; area.width() / 3 is cut to whole pixels.
    const QSize area = main.MdiArea->viewport()->size();

    // Side by side, in the order b, c, a. With a viewport 900 wide: b takes 0..299, c 300..599 and
    // a 600..899, ending at width − 1.
    main.WindowTileVertical1->trigger();
    // Side by side, the active window first, together covering the area without overlap.
    QCOMPARE(b->geometry(), QRect(0, 0, area.width() / 3, area.height()));
    QCOMPARE(c->geometry().left(), b->geometry().right() + 1);
    QCOMPARE(a->geometry().left(), c->geometry().right() + 1);
    QCOMPARE(a->geometry().right(), area.width() - 1);
    for (MdiChild *w : {a, b, c})
        QCOMPARE(w->height(), area.height());

    main.WindowTileHorizontal1->trigger();
    // One above another, b takes the top third, and a ends on the viewport's last row.
    QCOMPARE(b->geometry(), QRect(0, 0, area.width(), area.height() / 3));
    QCOMPARE(c->geometry().top(), b->geometry().bottom() + 1);
    QCOMPARE(a->geometry().bottom(), area.height() - 1);
    for (MdiChild *w : {a, b, c})
        QCOMPARE(w->width(), area.width());

    // A minimised window keeps out of the tiling.
    c->showMinimized();
    // With c minimised, only a and b share the width, and c stays minimised.
    main.WindowTileVertical1->trigger();
    QVERIFY(c->isMinimized());
    QCOMPARE(a->width() + b->width(), area.width());

    // ...and the row of minimised windows along the bottom stays free.
    QCOMPARE(a->height(), c->y());

    c->showNormal();
    // c is restored first so that all three take part in the cascade.
    main.WindowCascade1->trigger();
    // Each shows the title of the one behind it, the active window in front.
    const QList<QMdiSubWindow *> windows = main.MdiArea->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder runs from back to front, so each window must lie right of and below the one
    // behind it.
    for (qsizetype i = 1; i < windows.size(); ++i) {
        QVERIFY(windows[i]->x() > windows[i - 1]->x());
        QVERIFY(windows[i]->y() > windows[i - 1]->y());
    }
    // The active window is last in stacking order, which puts it in front.
    QCOMPARE(windows.last(), main.MdiArea->activeSubWindow());
}

void TestMainWindow::resizeMainWindow(QSize size)
{
    // Leaves the maximised state first, so the size set next is the window's own; QTRY waits until
    // the window system has applied it.
    m_main->setWindowState(Qt::WindowNoState);
    m_main->resize(size);
    QTRY_COMPARE(m_main->size(), size);
}

void TestMainWindow::newWindowPosition_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("taken");
    QTest::addColumn<QPoint>("expected");

    // An area of 800 x 600 at 0,0, a step of 20.
    QTest::newRow("empty area: the top left") << QSize(300, 200) << QList<QPoint>{} << QPoint(0, 0);
    // Positions lie on the diagonal 0,0, 20,20, 40,40 and so on; the first one not taken wins,
    // here 40,40.
    QTest::newRow("the next free position")
        << QSize(300, 200) << QList<QPoint>{{0, 0}, {20, 20}} << QPoint(40, 40);
    // The scan starts again at 0,0, so a free 0,0 ahead of the taken 20,20 is chosen.
    QTest::newRow("a gap is filled") << QSize(300, 200) << QList<QPoint>{{20, 20}} << QPoint(0, 0);
    // 4,9 is less than half a step (10) from 0,0 on both axes, so 0,0 counts as taken and 20,20
    // comes next.
    QTest::newRow("a window nearly there takes the position")
        << QSize(300, 200) << QList<QPoint>{{4, 9}} << QPoint(20, 20);
    // 10,0 is exactly half a step off in x, and that leaves 0,0 free.
    QTest::newRow("a window half a step away does not")
        << QSize(300, 200) << QList<QPoint>{{10, 0}} << QPoint(0, 0);
    // 780×580 placed at 20,20 ends at 800,600, exactly on the area's edge, so that position still
    // fits.
    QTest::newRow("fits exactly at the last position")
        << QSize(780, 580) << QList<QPoint>{{0, 0}} << QPoint(20, 20);
    // With 0,0 and 20,20 taken, 40,40 would end at 820,620, past the area, so the window falls
    // back to the top left even though that position is taken.
    QTest::newRow("fits at no free position: the top left")
        << QSize(780, 580) << QList<QPoint>{{0, 0}, {20, 20}} << QPoint(0, 0);
    // 900 is wider than 800, so no position fits.
    QTest::newRow("bigger than the area: the top left")
        << QSize(900, 200) << QList<QPoint>{} << QPoint(0, 0);
}

void TestMainWindow::newWindowPosition()
{
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, taken);
    QFETCH(QPoint, expected);
    // Area and step are fixed here; each row supplies only the size, the taken positions and the
    // answer.
    QCOMPARE(WindowLayout::newWindowPosition(size, QRect(0, 0, 800, 600), 20, taken), expected);
}

void TestMainWindow::cascadeLayout_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<QSize>>("minimums");
    QTest::addColumn<QList<QRect>>("expected");

    // An area of 800 x 600 at 0,0, a step of 20.
    QTest::newRow("sizes kept where they fit")
        << QList<QSize>{{300, 200}, {650, 500}, {100, 100}}
        << QList<QSize>{{50, 50}, {50, 50}, {50, 50}}
        << QList<QRect>{{0, 0, 300, 200}, {20, 20, 650, 500}, {40, 40, 100, 100}};
    // The second window, 790 wide at 20,20, would end at 810, so it is cut to 780. The third, 590
    // high at 40,40, is cut to 560. The first already fits and stays as it is.
    QTest::newRow("shrunk only as far as the area ends")
        << QList<QSize>{{300, 200}, {790, 400}, {300, 590}}
        << QList<QSize>{{50, 50}, {50, 50}, {50, 50}}
        << QList<QRect>{{0, 0, 300, 200}, {20, 20, 780, 400}, {40, 40, 300, 560}};
    // The second window's minimum width of 785 does not fit the 780 left at 20,20, so it starts
    // again at 0,0, where its own 790×400 fits whole.
    QTest::newRow("never below the minimum")
        << QList<QSize>{{300, 200}, {790, 400}} << QList<QSize>{{50, 50}, {785, 50}}
        << QList<QRect>{{0, 0, 300, 200}, {0, 0, 790, 400}};
    // At 40,40 the third window has 560 of height left, less than its minimum of 570, so it goes
    // back to 0,0, where 580 fits.
    QTest::newRow("a minimum that does not fit starts again at the top left")
        << QList<QSize>{{300, 200}, {300, 200}, {300, 580}}
        << QList<QSize>{{50, 50}, {50, 50}, {50, 570}}
        << QList<QRect>{{0, 0, 300, 200}, {20, 20, 300, 200}, {0, 0, 300, 580}};
    // Even at the top left the minimum of 850×650 is over 800×600, so the size is cut to the room
    // and then raised back to the minimum, reaching past the area.
    QTest::newRow("bigger than the area at the top left: reaches past it")
        << QList<QSize>{{900, 700}} << QList<QSize>{{850, 650}} << QList<QRect>{{0, 0, 850, 650}};
}

void TestMainWindow::cascadeLayout()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QSize>, minimums);
    QFETCH(QList<QRect>, expected);
    QCOMPARE(WindowLayout::cascade(sizes, minimums, QRect(0, 0, 800, 600), 20), expected);
}

void TestMainWindow::shareLayout_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("minimums");
    QTest::addColumn<QList<int>>("expected");

    // 100 / 3 is 33 with 1 over; the last window takes the remainder and gets 34.
    QTest::newRow("equal, cut at whole pixels")
        << 100 << QList<int>{0, 0, 0} << QList<int>{33, 33, 34};
    // The minimum of 600 is over the plain share of 333, so that window gets 600 and the other two
    // split the 400 left.
    QTest::newRow("a big minimum, the others share the rest")
        << 1000 << QList<int>{0, 600, 0} << QList<int>{200, 600, 200};
    // The share of 333 is under 340, so both of those windows keep their minimum, and the third
    // gets 1000 − 680 = 320.
    QTest::newRow("a minimum just over the share pulls in another")
        << 1000 << QList<int>{340, 340, 0} << QList<int>{340, 340, 320};
    // The minimums add up to 1330, more than 1000. Each 400 stays at its minimum, and the 130 gets
    // the larger of 130 and 1000 / 4 = 250, so the total runs past the length.
    QTest::newRow("together more than the length: minimum or share")
        << 1000 << QList<int>{130, 400, 400, 400} << QList<int>{250, 400, 400, 400};
    // No windows give an empty list.
    QTest::newRow("no windows") << 1000 << QList<int>{} << QList<int>{};
}

void TestMainWindow::shareLayout()
{
    QFETCH(int, length);
    QFETCH(QList<int>, minimums);
    QFETCH(QList<int>, expected);
    QCOMPARE(WindowLayout::share(length, minimums), expected);
}

void TestMainWindow::realWindowsOpenWholeInsideTheArea()
{
    // Large enough for the list and three cards, each a step further down and right.
    resizeMainWindow(QSize(1400, 1000));
    TfrmMain &main = *m_main;
    // Action2 opens the persons list, sets the global frmViewPersonsList, and puts the list at the
    // top left.
    main.Action2->trigger();
    QVERIFY(frmViewPersonsList);
    QCOMPARE(frmViewPersonsList->pos(), QPoint(0, 0));
    QList<QMdiSubWindow *> cards;
    for (int row = 0; row < 3; ++row) {
        // OpenPersonalCard opens the card of the card list's current row, and the new card becomes
        // the active window.
        main.TblCardList->setCurrentRow(row);
        OpenPersonalCard();
        cards << main.MdiArea->activeSubWindow();
        QVERIFY(qobject_cast<TfrmPersonalCard *>(cards.last()));
    }
    const QRect viewport = main.MdiArea->viewport()->rect();
    // The step is read from the card frame's top margin instead of being fixed, and it must be
    // positive for the positions below to differ.
    const int step = cards[0]->contentsMargins().top();
    QVERIFY(step > 0);
    for (int k = 0; k < 3; ++k) {
        // The list holds 0,0, so card k sits k + 1 steps down the diagonal; with a step of 25 the
        // cards are at 25,25, 50,50 and 75,75.
        QCOMPARE(cards[k]->pos(), QPoint((k + 1) * step, (k + 1) * step));
        QVERIFY(viewport.contains(cards[k]->geometry()));
    }

    // Closing the first card frees its position for the next.
    const QPoint freed = cards[0]->pos();
    // Closing the first card frees its place on the diagonal.
    cards[0]->close();
    main.TblCardList->setCurrentRow(5);
    OpenPersonalCard();
    // Positions are picked from the top left, so the new card takes the freed place rather than
    // the next one after the last card.
    QCOMPARE(main.MdiArea->activeSubWindow()->pos(), freed);
}

void TestMainWindow::windowPastTheEdgeCanBeScrolledTo()
{
    // An area lower than a card: the card opens at the top left and the area scrolls to its
    // bottom edge.
    resizeMainWindow(QSize(900, 450));
    TfrmMain &main = *m_main;
    main.TblCardList->setCurrentRow(0);
    OpenPersonalCard();
    QMdiSubWindow *card = main.MdiArea->activeSubWindow();
    QVERIFY(card);
    // A card higher than the area fits at no position, so it opens at the top left.
    QCOMPARE(card->pos(), QPoint(0, 0));
    QVERIFY(card->height() > main.MdiArea->viewport()->height());
    // The scroll bars appear after the area has laid itself out, hence QTRY.
    QTRY_VERIFY(main.MdiArea->verticalScrollBar()->isVisible());
    QVERIFY(reachableRect(*main.MdiArea).contains(card->geometry()));

    // A window dragged past the right edge can be reached too, and the bars go once nothing
    // reaches past.
    MdiChild *other = openChild(main, 7, false);
    // Moved so that only 50 pixels stay inside the viewport and the rest lies past the right edge.
    other->move(main.MdiArea->viewport()->width() - 50, 10);
    QTRY_VERIFY(main.MdiArea->horizontalScrollBar()->isVisible());
    QVERIFY(reachableRect(*main.MdiArea).contains(other->geometry()));
    card->close();
    // With the card closed and the other window back at 0,0, nothing reaches past the viewport, so
    // both bars have to go.
    other->move(0, 0);
    QTRY_VERIFY(!main.MdiArea->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(!main.MdiArea->verticalScrollBar()->isVisible());
}

void TestMainWindow::cascadeKeepsSizes()
{
    TfrmMain &main = *m_main;
    main.Action2->trigger();
    main.TblCardList->setCurrentRow(0);
    OpenPersonalCard();
    MdiChild *small = openChild(main, 5);
    small->resize(250, 180);
    QHash<QMdiSubWindow *, QSize> before;
    for (QMdiSubWindow *window : main.MdiArea->subWindowList())
        before[window] = window->size();

    // Twice: a cascade does not shrink what the one before left.
    for (int round = 0; round < 2; ++round) {
        // Run twice, since the second cascade starts from the first one's result; the expected
        // size is still worked out from the sizes taken before either.
        main.WindowCascade1->trigger();
        const QRect area = main.MdiArea->arrangeRect();
        for (QMdiSubWindow *window : main.MdiArea->subWindowList()) {
            // room runs from the window's position to the area's right and bottom edges; a window
            // at 40,40 in an area ending at 799,599 has 760×560.
            const QSize room(area.right() + 1 - window->x(), area.bottom() + 1 - window->y());
            // boundedTo cuts the earlier size to the room, then expandedTo raises it back to the
            // window's least size.
            QCOMPARE(window->size(),
                     before[window].boundedTo(room).expandedTo(WindowArea::leastSize(window)));
        }
    }
    // 250×180 fits wherever it is cascaded, so it comes through both rounds untouched.
    QCOMPARE(small->size(), QSize(250, 180));

    // A maximised window takes part at its restored size.
    small->showMaximized();
    main.WindowCascade1->trigger();
    // Cascading brings a maximised window back to normal and uses the size it had before it was
    // maximised.
    QVERIFY(!small->isMaximized());
    QCOMPARE(small->size(), QSize(250, 180));
}

void TestMainWindow::tilingKeepsWindowsAtTheirLeastSize()
{
    TfrmMain &main = *m_main;
    QList<MdiChild *> children;
    for (int tag = 1; tag <= 3; ++tag) {
        children << openChild(main, tag);
        children.last()->setMinimumSize(400, 300);
    }
    const QRect area = main.MdiArea->arrangeRect();
    // Three minimums of 400×300 add up to more than the area in both directions, so tiling cannot
    // share the area without going below them.
    QVERIFY(3 * 400 > area.width());
    QVERIFY(3 * 300 > area.height());
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        // Both orientations in turn, on the same three children.
        main.MdiArea->tile(orientation);
        // They reach past the area, and the scroll bars reach them.
        QTRY_VERIFY(reachableRect(*main.MdiArea).contains(children.first()->geometry()));
        for (const MdiChild *child : children) {
            // No child is shrunk below its minimum, and each one stays reachable.
            QVERIFY(child->width() >= 400 && child->height() >= 300);
            QVERIFY(reachableRect(*main.MdiArea).contains(child->geometry()));
        }
    }
}

void TestMainWindow::minimisedWindowComesBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("list"); // the list comes back, else the first card
    QTest::addColumn<bool>("maximised"); // it was maximised before it was minimised

    QTest::newRow("its tab") << u"tab"_s << false << false;
    QTest::newRow("the list's tab") << u"tab"_s << true << false;
    QTest::newRow("Ctrl+F6") << u"Ctrl+F6"_s << false << false;
    QTest::newRow("Ctrl+Tab") << u"Ctrl+Tab"_s << false << false;
    QTest::newRow("Ctrl+Shift+F6") << u"Ctrl+Shift+F6"_s << false << false;
    QTest::newRow("Ctrl+Shift+Tab") << u"Ctrl+Shift+Tab"_s << false << false;
    QTest::newRow("Список граждан") << u"Action2"_s << true << false;
    QTest::newRow("Enter on an open card") << u"Enter"_s << false << false;
    QTest::newRow("double click on an open card") << u"double click"_s << false << false;
    QTest::newRow("its tab, maximised before") << u"tab"_s << false << true;
}

void TestMainWindow::minimisedWindowComesBack()
{
    QFETCH(QString, way);
    QFETCH(bool, list);
    QFETCH(bool, maximised);

    // The list and two cards, of the first two persons; the strip: list, card 1, card 2.
    TfrmMain &main = *m_main;
    // The main window must be active for the key clicks sent to it to reach its shortcuts.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.Action2->trigger();
    QMdiSubWindow *listWindow = frmViewPersonsList;
    QList<QMdiSubWindow *> cards;
    for (int row = 0; row < 2; ++row) {
        main.TblCardList->setCurrentRow(row);
        OpenPersonalCard();
        cards << main.MdiArea->activeSubWindow();
    }
    QMdiSubWindow *window = list ? listWindow : cards[0];
    // Shrunk by 30×20, so a restore to the size the window opened at would be caught.
    window->resize(window->size() - QSize(30, 20));
    const QSize size = window->size();
    // When maximised is set, the window is maximised and then minimised; restoring should bring it
    // back maximised, and showNormal afterwards gives the saved size.
    if (maximised) {
        main.MdiArea->setActiveSubWindow(window);
        window->showMaximized();
    }
    // Minimised by its button, it stays the active window.
    window->showMinimized();
    QVERIFY(window->isMinimized());
    QCOMPARE(main.MdiArea->activeSubWindow(), window);
    // From the window beside it in the strip, one step of the keys reaches it. (Qt restores a
    // maximised window that loses the activation, so that one stays active.)
    if (!maximised)
        main.MdiArea->setActiveSubWindow(way.contains(u"Shift"_s) ? cards[1] : listWindow);
    // Activating another window must not restore the minimised one.
    QVERIFY(window->isMinimized());

    DataGrid *grid = frmViewPersonsList->DBGridEh1;
    const QModelIndex firstPerson = grid->model()->index(0, 0);
    if (way == u"tab"_s) {
        // Tab 0 is the list and tab 1 the first card, in the order they were opened.
        QTest::mouseClick(main.pnlWindows, Qt::LeftButton, {},
                          main.pnlWindows->tabRect(list ? 0 : 1).center());
    } else if (way.startsWith(u"Ctrl"_s)) {
        // QKeySequence parses the row's way string, and only its first key combination is sent.
        const QKeySequence key(way);
        QTest::keyClick(&main, key[0].key(), key[0].keyboardModifiers());
    } else if (way == u"Action2"_s) {
        main.Action2->trigger();
    } else if (way == u"Enter"_s) {
        // Row 0 of the card list is the first person, whose card is already open and minimised.
        main.TblCardList->setCurrentRow(0);
        QTest::keyClick(grid, Qt::Key_Return);
    } else {
        // The first person's cell in the list's grid, double clicked.
        grid->setCurrentIndex(firstPerson);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(firstPerson).center());
    }

    // Whichever way was used, the window is restored and active.
    QVERIFY(!window->isMinimized());
    QCOMPARE(main.MdiArea->activeSubWindow(), window);
    if (maximised) {
        QVERIFY(window->isMaximized());
        window->showNormal();
    }
    // The window is back at its size from before minimising.
    QCOMPARE(window->size(), size);
    // Nothing new was opened: still the list and two cards.
    QCOMPARE(main.MdiArea->subWindowList().size(), 3);
}

void TestMainWindow::minimizeAllGoesFromLastToFirst()
{
    TfrmMain &main = *m_main;
    QList<MdiChild *> children{openChild(main, 1), openChild(main, 2), openChild(main, 3)};
    QList<int> order;
    QObject listening; // the connections end with this test
    for (MdiChild *child : children) {
        // Records each child's tag when its state gains WindowMinimized, so the order of
        // minimising can be seen.
        connect(child, &QMdiSubWindow::windowStateChanged, &listening,
                [&order, child](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowMinimized) && (now & Qt::WindowMinimized))
                        order << child->Tag;
                });
    }
    QTRY_VERIFY(main.WindowMinimizeAll1->isEnabled());
    main.WindowMinimizeAll1->trigger();
    // Minimised from the window opened last to the first.
    QCOMPARE(order, QList<int>({3, 2, 1}));
    for (MdiChild *child : children)
        QVERIFY(child->isMinimized());
}

void TestMainWindow::tabWidthRule_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("expected");

    // Every row agrees with (stripWidth − 100) / tabs cut to an integer, at most 200 and at least
    // 0: 1280 with 1 tab gives 1180, capped to 200.
    QTest::newRow("1280, 1: capped") << 1280 << 1 << 200;
    QTest::newRow("1280, 10") << 1280 << 10 << 118;
    // 600 with 3 tabs gives 500 / 3 = 166.7, which is cut to 166.
    QTest::newRow("600, 3") << 600 << 3 << 166; // 166.7 cut, not rounded
    QTest::newRow("1000, 6") << 1000 << 6 << 150;
    // 100 with 4 tabs gives 0 / 4 = 0.
    QTest::newRow("100") << 100 << 4 << 0;
    // Truncating and flooring differ only below zero, where the width is taken as 0 either way.
    QTest::newRow("negative becomes 0") << 60 << 3 << 0;
}

void TestMainWindow::tabWidthRule()
{
    QFETCH(int, stripWidth);
    QFETCH(int, tabs);
    QFETCH(int, expected);

    TfrmMain &main = *m_main;
    // The width before the rule first runs; this check comes before any resize.
    QCOMPARE(main.pnlWindows->tabWidth(), 150); // until first computed
    for (int i = 0; i < tabs; ++i)
        main.pnlWindows->addPage(QString::number(i), 0, i + 1);
    main.pnlWindows->resize(stripWidth, 20); // the strip's resize runs the rule
    QCOMPARE(main.pnlWindows->tabWidth(), expected);
}

void TestMainWindow::emptyStripKeepsItsTabWidth()
{
    TfrmMain &main = *m_main;
    main.pnlWindows->addPage(u"x"_s, 0, 1);
    main.pnlWindows->resize(600, 20);
    // One tab in a strip 600 wide gets the capped 200.
    QCOMPARE(main.pnlWindows->tabWidth(), 200);
    main.pnlWindows->removePage(0);
    // With no tabs left, neither a resize nor a direct call to pnlWindowsResize changes the width,
    // so the last one stays.
    main.pnlWindows->resize(300, 20);
    QCOMPARE(main.pnlWindows->tabWidth(), 200);
    main.pnlWindowsResize();
    QCOMPARE(main.pnlWindows->tabWidth(), 200);
}

void TestMainWindow::removingATabSelectsTheFollowingOneSilently_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("expectedTag");

    // Tabs carry the tags 1, 2, 3, 4.
    QTest::newRow("the active one") << 1 << 1 << 3;
    // Tag 1 at index 0 is removed while index 3 is active; the selection still moves to the
    // removed tab's follower, tag 2, now at index 0.
    QTest::newRow("another one: its follower all the same") << 3 << 0 << 2;
    // Index 3, tag 4, has no follower, so the selection wraps to tag 1.
    QTest::newRow("the last one wraps to the first") << 1 << 3 << 1;
}

void TestMainWindow::removingATabSelectsTheFollowingOneSilently()
{
    QFETCH(int, active);
    QFETCH(int, removed);
    QFETCH(int, expectedTag);

    TfrmMain &main = *m_main;
    for (int tag = 1; tag <= 4; ++tag)
        openChild(main, tag);
    main.pnlWindows->setActivePageIndex(active);
    QMdiSubWindow *activeWindow = main.MdiArea->activeSubWindow();
    // The spy counts change signals; none may fire, and the active window stays as it was.
    QSignalSpy changes(main.pnlWindows, &PageTabBar::change);
    main.pnlWindows->removePage(removed);
    QCOMPARE(main.pnlWindows->tag(main.pnlWindows->activePageIndex()), expectedTag);
    QCOMPARE(changes.count(), 0);
    // The window of the newly selected tab is not activated.
    QCOMPARE(main.MdiArea->activeSubWindow(), activeWindow);
}

void TestMainWindow::tabClickActivatesItsWindowEvenWhenSelected()
{
    TfrmMain &main = *m_main;
    MdiChild *five = openChild(main, 5);
    MdiChild *seven = openChild(main, 7);
    // Gives the strip a width so the tabs are wider than 0 and their centres lie on them.
    main.pnlWindows->resize(600, 20);
    QCOMPARE(main.MdiArea->activeSubWindow(), seven);

    auto clickTab = [&](int index) {
        QTest::mouseClick(main.pnlWindows, Qt::LeftButton, {},
                          main.pnlWindows->tabRect(index).center());
    };
    clickTab(0);
    QCOMPARE(main.pnlWindows->activePageIndex(), 0);
    // Clicking tab 0 activates the window with tag 5.
    QCOMPARE(main.MdiArea->activeSubWindow(), five);

    // Another window comes forward by other means; the strip does not follow...
    main.MdiArea->setActiveSubWindow(seven);
    QCOMPARE(main.pnlWindows->activePageIndex(), 0);
    // ...and a click on the selected tab still brings its window back.
    clickTab(0);
    // A click on the tab that is already selected still activates its window, even though the
    // selection does not change.
    QCOMPARE(main.MdiArea->activeSubWindow(), five);

    clickTab(1);
    QCOMPARE(main.MdiArea->activeSubWindow(), seven);
}

void TestMainWindow::windowKeys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QList<int>>("tags"); // the active window's tag after each press

    // Three windows 5, 7, 9 in the strip's order; 9, opened last, is active.
    QTest::newRow("Ctrl+F6 forward, wrapping") << (Qt::CTRL | Qt::Key_F6) << QList<int>{5, 7, 9};
    // From 9, forward steps wrap to 5, then go on to 7 and back to 9.
    QTest::newRow("Ctrl+Tab forward") << (Qt::CTRL | Qt::Key_Tab) << QList<int>{5, 7, 9};
    // Backward from 9: 7, then 5, then round to 9.
    QTest::newRow("Ctrl+Shift+F6 back")
        << (Qt::CTRL | Qt::SHIFT | Qt::Key_F6) << QList<int>{7, 5, 9};
    // Qt delivers Shift+Tab as Key_Backtab, so that is the key sent.
    QTest::newRow("Ctrl+Shift+Tab back")
        << (Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) << QList<int>{7, 5, 9};
}

void TestMainWindow::windowKeys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QList<int>, tags);

    TfrmMain &main = *m_main;
    for (const int tag : {5, 7, 9})
        openChild(main, tag)->widget()->setFocusPolicy(Qt::StrongFocus);
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // The child opened last, tag 9, is active once activation settles.
    QTRY_COMPARE(qobject_cast<MdiChild *>(main.MdiArea->activeSubWindow())->Tag, 9);
    for (const int tag : tags) {
        QTest::keyClick(&main, key.key(), key.keyboardModifiers());
        const auto *active = qobject_cast<MdiChild *>(main.MdiArea->activeSubWindow());
        QVERIFY(active);
        QCOMPARE(active->Tag, tag);
        // The strip follows: its selected tab is the active window's.
        QCOMPARE(main.pnlWindows->tag(main.pnlWindows->activePageIndex()), tag);
    }

    // Ctrl+F4 closes the active window.
    QPointer<QMdiSubWindow> closing = main.MdiArea->activeSubWindow();
    QTest::keyClick(&main, Qt::Key_F4, Qt::ControlModifier);
    // The QPointer goes null once the closed window is deleted.
    QTRY_VERIFY(!closing);
    // Two of the three windows remain.
    QCOMPARE(main.MdiArea->subWindowList().size(), 2);
}

void TestMainWindow::altLetterOpensEachMenu_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("menu");

    QTest::newRow("Alt+Ф: Файл") << u"ф"_s << 0;
    QTest::newRow("Alt+К: Картотека") << u"к"_s << 1;
    QTest::newRow("Alt+О: Окна") << u"о"_s << 2;
    QTest::newRow("Alt+С: Справка") << u"с"_s << 3;
}

void TestMainWindow::altLetterOpensEachMenu()
{
    QFETCH(QString, letter);
    QFETCH(int, menu);

    TfrmMain &main = *m_main;
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QMenu *expected = main.menuBar()->actions().at(menu)->menu();
    // The mnemonic is a shortcut of the menu bar: Alt and the letter's key.
    QVERIFY(!expected->isVisible());
    // Qt::Key for a letter is its upper-case code point, so "ф" becomes the key of "Ф", while the
    // event's text keeps the lower-case letter.
    const auto key = Qt::Key(letter.toUpper().at(0).unicode());
    QTest::sendKeyEvent(QTest::Click, &main, key, letter, Qt::AltModifier);
    QTRY_VERIFY(expected->isVisible());
    // The popup is closed before cleanup frees the main window.
    expected->close();
}

void TestMainWindow::windowTabsShowNoCloseButtons()
{
    // The tabs the real windows add for themselves: the list's, and a card's opened from it.
    TfrmMain &main = *m_main;
    main.Action2->trigger();
    QVERIFY(frmViewPersonsList);
    main.TblCardList->setCurrentRow(0);
    OpenPersonalCard();
    PageTabBar *strip = main.pnlWindows;
    QCOMPARE(strip->pageCount(), 2);
    QVERIFY(strip->showCloseBtns()); // the strip would show them; each tab says no
    for (int i = 0; i < strip->pageCount(); ++i) {
        QVERIFY(!strip->useCloseBtn(i));
        // Neither side of any tab carries a button widget.
        QCOMPARE(strip->tabButton(i, QTabBar::LeftSide), nullptr);
        QCOMPARE(strip->tabButton(i, QTabBar::RightSide), nullptr);
    }
}

void TestMainWindow::aboutBox()
{
    TfrmAbout &about = *frmAbout;
    QCOMPARE(about.windowTitle(), u"О программе ..."_s);
    QCOMPARE(about.size(), QSize(298, 213));
    QCOMPARE(about.ProductName->text(), u"Кельвора"_s);
    QCOMPARE(about.Version->text(), u"Версия 0.0 (Демо)"_s);
    QVERIFY(about.ProductName->isVisibleTo(&about));
    // The icon is hidden inside the box while the product name shows.
    QVERIFY(!about.ProgramIcon->isVisibleTo(&about));
    QVERIFY(about.OKButton->isDefault());

    // Each round opens the box through the menu action, tries keys and ends it one way.
    enum class End { Ok, Enter, CloseBox };
    for (const End end : {End::Ok, End::Enter, End::CloseBox}) {
        // The callback runs while the about box is open as a modal window.
        ModalAnswer<TfrmAbout> answer([&](TfrmAbout &modal) {
            QCOMPARE(&modal, &about);
            QTest::keyClick(&modal, Qt::Key_Escape);
            QVERIFY(about.isVisible()); // Escape does not dismiss it
            switch (end) {
            case End::Ok:
                QTest::mouseClick(about.OKButton, Qt::LeftButton);
                break;
            case End::Enter:
                QTest::keyClick(&modal, Qt::Key_Return);
                break;
            case End::CloseBox:
                modal.close();
                break;
            }
            // Each way ends the box by itself, before the helper would.
            QVERIFY(modal.isHidden());
        });
        // After the trigger, the callback must have run and the box must be hidden again.
        m_main->Action6->trigger();
        QVERIFY(answer.answered());
        QVERIFY(about.isHidden());
        QVERIFY(frmAbout); // reused, not freed
    }
}

// The class is declared in this .cpp, so its meta-object code comes from the .moc file included
// below.
KELVORA_GUI_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
