// What a screen reader meets in every window: a name for every control, grid titles read as
// phrases, the filter tabs' state, and the tool bar and print button by their Russian names.
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "controls/DateEdit.h"
#include "controls/GridFindDialog.h"
#include "controls/PageControl.h"
#include "mainwindow/UFormAbout.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/MainWindowFixture.h"
#include "tests/ModalAnswer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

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

private:
    std::unique_ptr<TfrmMain> m_main;
};

void TestAccessibility::initTestCase()
{
    quietOffscreenPlatform();
    QAccessible::setActive(true);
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
    QCOMPARE(table->columnDescription(22), u"Регистрация на работу, Срок действия до"_s);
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

KELVORA_GUI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
