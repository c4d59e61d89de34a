// The program's windows on a real X desktop: a virtual screen of a given size and scale with a
// window manager (tests/desktop/with-desktop). A day's work with the window actions, after each
// step of which every child window must lie inside the window area or within reach of its scroll
// bars, and no card may be smaller than its contents need. Keys and clicks go through the X server
// (xdotool), as a person's do. A picture of the screen after each step goes to KELVORA_SHOTS.

#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/WindowAreaChecks.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a busy machine; what is waited for happens in well under a second when idle.
constexpr int SettleMs = 20000;

QString describe(const QRect &r)
{
    return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString describe(QSize s)
{
    return u"%1×%2"_s.arg(s.width()).arg(s.height());
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowFillsTheScreen();
    void listAndThreeCardsOpenInsideTheArea();
    void cascadeKeepsSizes();
    void tileSideBySide();
    void tileOneAboveAnother();
    void minimisedWindowsComeBackByTheirTabs();
    void minimisedWindowsComeBackByCtrlF6();

private:
    // What is wrong with the windows now, or nothing.
    QStringList faults() const;
    // Waits until nothing is wrong, then keeps a picture of the screen under this name.
    void checkWindows(const QString &step);
    void minimiseAll();
    // A person's key press or click, through the X server.
    void xdotool(const QStringList &arguments);
    void clickTab(int index);
    QList<QMdiSubWindow *> windows() const;

    std::unique_ptr<TfrmMain> m_main;
    QString m_shots;
    int m_shot = 0;
};

void TestDesktop::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    m_shots = qEnvironmentVariable("KELVORA_SHOTS");
    if (!m_shots.isEmpty()) {
        QDir(m_shots).removeRecursively();
        QVERIFY(QDir().mkpath(m_shots));
    }
    // As the program starts: the main window maximised, with nothing open.
    m_main = std::make_unique<TfrmMain>();
    frmMain = m_main.get();
    m_main->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get(), SettleMs));
}

void TestDesktop::cleanupTestCase()
{
    m_main.reset();
}

QList<QMdiSubWindow *> TestDesktop::windows() const
{
    return m_main->MdiArea->subWindowList(QMdiArea::CreationOrder);
}

QStringList TestDesktop::faults() const
{
    QStringList faults;
    const QRect reachable = reachableRect(*m_main->MdiArea);
    for (const QMdiSubWindow *window : windows()) {
        if (window->isHidden())
            continue;
        if (!reachable.contains(window->geometry())) {
            faults << u"\"%1\" at %2, out of reach of %3"_s.arg(
                window->windowTitle(), describe(window->geometry()), describe(reachable));
        }
        if (qobject_cast<const TfrmPersonalCard *>(window) && !window->isMinimized()) {
            const QSize least = window->minimumSizeHint();
            if (window->width() < least.width() || window->height() < least.height()) {
                faults << u"\"%1\" is %2, smaller than its contents need (%3)"_s.arg(
                    window->windowTitle(), describe(window->size()), describe(least));
            }
        }
    }
    // The frame's size is known in device pixels; scaled down, it may round up by one.
    const QRect screen = m_main->screen()->geometry().adjusted(0, 0, 1, 1);
    if (!screen.contains(m_main->frameGeometry())) {
        faults << u"the main window at %1 reaches past the screen %2"_s.arg(
            describe(m_main->frameGeometry()), describe(screen));
    }
    return faults;
}

void TestDesktop::checkWindows(const QString &step)
{
    // The scroll bars come and go a moment after the windows move.
    QTRY_VERIFY2_WITH_TIMEOUT(faults().isEmpty(),
                              qPrintable(step + u": "_s + faults().join(u"; "_s)), SettleMs);
    if (m_shots.isEmpty())
        return;
    m_main->repaint();
    QGuiApplication::sync();
    const QPixmap shot = m_main->screen()->grabWindow(0);
    const QString file = u"%1/%2-%3.png"_s.arg(m_shots).arg(++m_shot, 2, 10, QChar(u'0')).arg(step);
    QVERIFY2(shot.save(file), qPrintable(file));
}

void TestDesktop::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    QVERIFY2(process.waitForFinished(-1), "xdotool did not run");
    QCOMPARE(process.exitCode(), 0);
}

void TestDesktop::clickTab(int index)
{
    PageTabBar *strip = m_main->pnlWindows;
    // The X server counts device pixels.
    const QPointF point
        = QPointF(strip->mapToGlobal(strip->tabRect(index).center())) * strip->devicePixelRatioF();
    xdotool({u"mousemove"_s, u"--sync"_s, QString::number(qRound(point.x())),
             QString::number(qRound(point.y())), u"click"_s, u"1"_s});
}

void TestDesktop::mainWindowFillsTheScreen()
{
    // Maximised: the whole work area of the screen, whether a window manager did it or, in a bare
    // session, the window itself.
    // The frame's size is known in device pixels; scaled down, an edge may be one off.
    const QRect work = m_main->screen()->availableGeometry();
    const auto fills = [&] {
        const QRect frame = m_main->frameGeometry();
        return std::abs(frame.left() - work.left()) <= 1 && std::abs(frame.top() - work.top()) <= 1
            && std::abs(frame.right() - work.right()) <= 1
            && std::abs(frame.bottom() - work.bottom()) <= 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        fills(), qPrintable(describe(m_main->frameGeometry()) + u" in "_s + describe(work)),
        SettleMs);
    QVERIFY(m_main->isMaximized());
    checkWindows(u"start"_s);
}

void TestDesktop::listAndThreeCardsOpenInsideTheArea()
{
    m_main->Action2->trigger();
    QVERIFY(frmViewPersonsList);
    checkWindows(u"list"_s);
    DataGrid *grid = frmViewPersonsList->DBGridEh1;
    grid->setFocus();
    // The first three persons of the list.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int card = 1; card <= 3; ++card) {
        if (card > 1)
            QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE(windows().size(), card + 1);
        // A window that fits the area opens whole inside it.
        QMdiSubWindow *opened = windows().last();
        const QRect area = m_main->MdiArea->viewport()->rect();
        if (opened->width() <= area.width() && opened->height() <= area.height())
            QVERIFY2(area.contains(opened->geometry()), qPrintable(describe(opened->geometry())));
        checkWindows(u"card%1"_s.arg(card));
        grid->setFocus();
    }
}

void TestDesktop::cascadeKeepsSizes()
{
    QHash<const QMdiSubWindow *, QSize> before;
    for (const QMdiSubWindow *window : windows())
        before[window] = window->size();
    m_main->WindowCascade1->trigger();
    checkWindows(u"cascade"_s);
    // Each keeps its size but where the area ends it.
    const QRect area = m_main->MdiArea->arrangeRect();
    for (const QMdiSubWindow *window : windows()) {
        const QSize room(area.right() + 1 - window->x(), area.bottom() + 1 - window->y());
        const QSize kept = before[window].boundedTo(room).expandedTo(WindowArea::leastSize(window));
        QCOMPARE(window->size(), kept);
    }
}

void TestDesktop::tileSideBySide()
{
    m_main->WindowTileVertical1->trigger();
    checkWindows(u"tile-side-by-side"_s);
}

void TestDesktop::tileOneAboveAnother()
{
    m_main->WindowTileHorizontal1->trigger();
    checkWindows(u"tile-one-above-another"_s);
}

void TestDesktop::minimiseAll()
{
    m_main->WindowMinimizeAll1->trigger();
    for (const QMdiSubWindow *window : windows())
        QVERIFY(window->isMinimized());
}

void TestDesktop::minimisedWindowsComeBackByTheirTabs()
{
    QHash<const QMdiSubWindow *, QSize> sizes;
    for (const QMdiSubWindow *window : windows())
        sizes[window] = window->size();
    minimiseAll();
    checkWindows(u"minimised"_s);

    // The strip's tabs stand in the order the windows opened.
    const QList<QMdiSubWindow *> opened = windows();
    for (qsizetype tab = opened.size() - 1; tab >= 0; --tab) {
        QMdiSubWindow *window = opened[tab];
        clickTab(int(tab));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized(), SettleMs);
        QTRY_COMPARE(m_main->MdiArea->activeSubWindow(), window);
        QCOMPARE(window->size(), sizes[window]);
        checkWindows(u"tab%1"_s.arg(tab));
    }
}

void TestDesktop::minimisedWindowsComeBackByCtrlF6()
{
    QHash<const QMdiSubWindow *, QSize> sizes;
    for (const QMdiSubWindow *window : windows())
        sizes[window] = window->size();
    minimiseAll();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get(), SettleMs));

    // Each press brings the window of the next tab back, until all are.
    for (qsizetype press = 1; press <= sizes.size(); ++press) {
        xdotool({u"key"_s, u"--clearmodifiers"_s, u"ctrl+F6"_s});
        QTRY_COMPARE_WITH_TIMEOUT(
            std::count_if(sizes.keyBegin(), sizes.keyEnd(),
                          [](const QMdiSubWindow *window) { return !window->isMinimized(); }),
            press, SettleMs);
        QMdiSubWindow *active = m_main->MdiArea->activeSubWindow();
        QVERIFY(active);
        QVERIFY(!active->isMinimized());
        QCOMPARE(active->size(), sizes[active]);
        checkWindows(u"ctrl-f6-%1"_s.arg(press));
    }
}

KELVORA_GUI_TEST_MAIN(TestDesktop)

#include "tst_desktop.moc"
