/*
 * Qt Test cases for PageControl and its PageTabBar. They cover page order and per-page data, close
 * buttons that need both a per-page and a bar-wide switch, and the close request through the grant
 * and action out-parameters of closeBtnClick. They also cover clamping of the tab width, a tab row
 * that keeps its height as close buttons toggle, and emitting change only on user choices. Most
 * cases build the ThreePages fixture, and data-driven cases pair a _data method with QFETCH.
 * initTestCase calls failOnWarnings before any case runs.
 */
#include "controls/PageControl.h"
#include "tests/FailOnWarnings.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A page control with three named pages whose close buttons are all on.
struct ThreePages
{
    ThreePages()
    {
        control.resize(500, 200);
        for (const QString &name : {u"first"_s, u"second"_s, u"third"_s}) {
            auto *page = new QWidget;
            page->setObjectName(name);
            control.addPage(page, name);
        }
        // New pages start with their own close switch on but the bar-wide switch off, so this line
        // is what makes the buttons appear.
        bar()->setShowCloseBtns(true);
        // Showing the control gives tabs real geometry for tabRect checks and mouse clicks.
        control.show();
    }

    PageTabBar *bar() const { return control.pageTabBar(); }

    // Yields null when no button sits on that tab, and the tests read null as a hidden button.
    QToolButton *closeButton(int index) const
    {
        return qobject_cast<QToolButton *>(bar()->tabButton(index, QTabBar::RightSide));
    }

    QStringList captions() const
    {
        QStringList result;
        for (int i = 0; i < bar()->pageCount(); ++i)
            result << bar()->caption(i);
        return result;
    }

    PageControl control;
};

} // namespace

class TestPageControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { failOnWarnings(); }
    void newPagesGoLastWithCloseButtonOn();
    void closeButtonNeedsBothSwitches();
    void closeRequest_data();
    void closeRequest();
    void handlerThatRemovesThePageItself();
    void tabSizes_data();
    void tabSizes();
    void rowKeepsItsHeightAsCloseButtonsComeAndGo();
    void changeMeansTheUserChose();
};

void TestPageControl::newPagesGoLastWithCloseButtonOn()
{
    PageTabBar bar;
    // addPage returns the new index, so pages append in order; the extra arguments are read back
    // below as image index and tag.
    QCOMPARE(bar.addPage(u"a"_s, 1, 10), 0);
    QCOMPARE(bar.addPage(u"b"_s, 0, 20), 1);
    QCOMPARE(bar.caption(1), u"b"_s);
    QCOMPARE(bar.imageIndex(0), 1);
    QCOMPARE(bar.tag(1), 20);
    QVERIFY(bar.useCloseBtn(0));
    QVERIFY(!bar.showCloseBtns());
    // Out of range reads as nothing rather than failing.
    QCOMPARE(bar.tag(5), 0);
    QCOMPARE(bar.imageIndex(-1), -1);
}

void TestPageControl::closeButtonNeedsBothSwitches()
{
    ThreePages p;
    QVERIFY(p.closeButton(0));
    // The per-page switch alone removes the button. Turning the bar switch back on restores only
    // tabs whose own switch is still on.
    p.bar()->setUseCloseBtn(0, false);
    QVERIFY(!p.closeButton(0));
    QVERIFY(p.closeButton(1));
    p.bar()->setShowCloseBtns(false);
    QVERIFY(!p.closeButton(1));
    p.bar()->setShowCloseBtns(true);
    QVERIFY(p.closeButton(1));
    QVERIFY(!p.closeButton(0));
}

void TestPageControl::closeRequest_data()
{
    QTest::addColumn<bool>("canClose");
    QTest::addColumn<TabCloseAction>("action");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("pageAlive");
    QTest::addColumn<bool>("tabVisible");

    // free drops the page, so "second" leaves the captions and its widget is destroyed. hide keeps
    // both but hides the tab. refused changes nothing.
    QTest::newRow("free") << true << TabCloseAction::Free << QStringList({u"first"_s, u"third"_s})
                          << false << false;
    QTest::newRow("hide") << true << TabCloseAction::Hide
                          << QStringList({u"first"_s, u"second"_s, u"third"_s}) << true << false;
    QTest::newRow("refused") << false << TabCloseAction::Free
                             << QStringList({u"first"_s, u"second"_s, u"third"_s}) << true << true;
}

void TestPageControl::closeRequest()
{
    QFETCH(bool, canClose);
    QFETCH(TabCloseAction, action);
    QFETCH(QStringList, captions);
    QFETCH(bool, pageAlive);
    QFETCH(bool, tabVisible);

    ThreePages p;
    // QPointer becomes null when the widget is deleted, so pageAlive can be checked without
    // touching freed memory.
    QPointer<QWidget> second = p.control.findChild<QWidget *>(u"second"_s);
    QList<int> requested;
    connect(p.bar(), &PageTabBar::closeBtnClick, this,
            [&](int index, bool *grant, TabCloseAction *chosen) {
                requested << index;
                // The request starts granted, freeing the page.
                QVERIFY(*grant);
                QCOMPARE(*chosen, TabCloseAction::Free);
                *grant = canClose;
                *chosen = action;
            });
    QSignalSpy changes(p.bar(), &PageTabBar::change);
    QTest::mouseClick(p.closeButton(1), Qt::LeftButton);
    QCOMPARE(requested, QList<int>({1}));
    QCOMPARE(p.captions(), captions);
    QCOMPARE(!second.isNull(), pageAlive);
    if (pageAlive)
        QCOMPARE(p.bar()->isTabVisible(1), tabVisible);
    // A close request, granted or not, never emits change.
    QCOMPARE(changes.count(), 0);
}

void TestPageControl::handlerThatRemovesThePageItself()
{
    // A window that closes itself on the request takes its own tab away; the control must not
    // then take the page that moved into that place.
    ThreePages p;
    connect(p.bar(), &PageTabBar::closeBtnClick, this,
            [&](int index, bool *, TabCloseAction *) { p.bar()->removePage(index); });
    QTest::mouseClick(p.closeButton(0), Qt::LeftButton);
    QCOMPARE(p.captions(), QStringList({u"second"_s, u"third"_s}));
}

void TestPageControl::tabSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");

    QTest::newRow("fixed") << 150 << 150;
    // Widths are clamped to 0..32767. 0 sizes the tab to its caption.
    QTest::newRow("negative taken as 0") << -5 << 0;
    QTest::newRow("16-bit at most") << 100000 << 32767;
}

void TestPageControl::tabSizes()
{
    QFETCH(int, width);
    QFETCH(int, expected);

    PageTabBar bar;
    bar.addPage(u"Картотека"_s);
    bar.resize(1000, 20);
    bar.show();
    bar.setTabHeight(20);
    bar.setTabWidth(width);
    QCOMPARE(bar.tabWidth(), expected);
    // The clamped 32767 cannot fit a 1000-wide bar, so the rect is compared only for widths below
    // the bar width.
    if (expected > 0 && expected < 1000)
        QCOMPARE(bar.tabRect(0).size(), QSize(expected, 20));
    if (expected == 0) // sized to the caption
        QVERIFY(bar.tabRect(0).width() > bar.fontMetrics().horizontalAdvance(u"Картотека"_s));
}

// The filter tabs turn their close buttons on and off as filters come and go; the controls under
// the tab row must not jump.
void TestPageControl::rowKeepsItsHeightAsCloseButtonsComeAndGo()
{
    ThreePages p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.control));
    const auto heights = [&p] {
        QList<int> result{p.bar()->sizeHint().height()};
        for (int i = 0; i < p.bar()->pageCount(); ++i)
            result << p.bar()->tabRect(i).height();
        return result;
    };
    const QList<int> allOn = heights();
    // Element 0 is the bar's sizeHint height, so element 1 is the first tab, which must be tall
    // enough for its close button.
    QVERIFY(allOn.at(1) >= p.closeButton(0)->height());
    // Buttons go off on tabs 1, 0 and 2, then back on for tab 0. After each step, the sizeHint and
    // every tab height must equal the all-on baseline.
    for (const auto &[index, use] : {std::pair{1, false}, {0, false}, {2, false}, {0, true}}) {
        p.bar()->setUseCloseBtn(index, use);
        QCOMPARE(heights(), allOn);
    }
    // A bar that never shows close buttons is as tall as its captions need.
    PageTabBar plain;
    plain.addPage(u"first"_s);
    plain.setUseCloseBtn(0, false);
    p.bar()->setShowCloseBtns(false);
    // Only with the bar-wide switch off may tabs shrink to the height of a bar without buttons.
    QCOMPARE(p.bar()->tabRect(1).height(), plain.tabRect(0).height());
}

void TestPageControl::changeMeansTheUserChose()
{
    ThreePages p;
    QSignalSpy changes(p.bar(), &PageTabBar::change);
    // Choosing a page from code, adding a page and removing one do not count as user choices.
    p.bar()->setActivePageIndex(2);
    p.control.addPage(new QWidget, u"fourth"_s);
    p.bar()->removePage(0);
    QCOMPARE(changes.count(), 0);

    // Tab 0 is now "second", and the active page was not at 0, so the click moves the selection
    // and emits once.
    QTest::mouseClick(p.bar(), Qt::LeftButton, {}, p.bar()->tabRect(0).center());
    QCOMPARE(p.bar()->activePageIndex(), 0);
    QCOMPARE(changes.count(), 1);
    QTest::mouseClick(p.bar(), Qt::LeftButton, {}, p.bar()->tabRect(0).center());
    // Clicking the already active tab still emits.
    QCOMPARE(changes.count(), 2); // the chosen tab again
    p.bar()->setFocus();
    // The arrow key moves the selection to the next tab, which counts as a user choice.
    QTest::keyClick(p.bar(), Qt::Key_Right);
    QCOMPARE(p.bar()->activePageIndex(), 1);
    QCOMPARE(changes.count(), 3);
}

QTEST_MAIN(TestPageControl)
#include "tst_pagecontrol.moc"
