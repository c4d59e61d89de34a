#include "cardlist/UFormCardList.h"

#include "carddata/DataSource.h"
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "cardlist/CardGridColumns.h"
#include "cardlist/CardIndexReport.h"
#include "controls/DataGrid.h"
#include "controls/DateEdit.h"
#include "controls/DesignLayout.h"
#include "controls/DropDownList.h"
#include "controls/EditColours.h"
#include "controls/Skin.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template<typename Widget>
Widget *place(Widget *widget, QWidget *parent, const char *name, QRect geometry)
{
    widget->setParent(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// The filter controls stand where the window was designed to have them; a caption that needs
// more room than the design gave moves its control right.
DesignLayout *designedPage(QWidget *page, std::initializer_list<QWidget *> controls)
{
    // A filter page's size in the design: the panel's width less its frame, and what the tab row
    // leaves of its 80 pixels.
    auto *layout = new DesignLayout(page, QSize(641, 50));
    for (QWidget *control : controls)
        layout->addWidget(control); // at the place it was given
    return layout;
}

// A caption standing to the left of its control, 5 pixels away, centred on it.
void captionFor(QWidget *control, const QString &text)
{
    auto *label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    if (auto *date = qobject_cast<DateEdit *>(control))
        date->setCaption(text);
    static_cast<DesignLayout *>(control->parentWidget()->layout())->addCaption(label, control, 5);
}

// A clear button has only a picture: its name and tool tip say which control it clears.
QToolButton *clearButton(QWidget *parent, const char *name, QRect geometry, const QString &what)
{
    auto *button = place(new QToolButton, parent, name, geometry);
    button->setIcon(Skin::icon(u"cross"));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(what);
    button->setAccessibleName(what);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget *filterPage(const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

} // namespace

TfrmViewPersonsList::TfrmViewPersonsList(QMdiArea *area)
    : MdiChild(area)
    , sPanel1(new QFrame)
    , rbPersonal(place(new QRadioButton(QStringLiteral("Персональные данные")), sPanel1,
                       "rbPersonal", {16, 8, 141, 19}))
    , rbWork(place(new QRadioButton(QStringLiteral("Рабочие данные")), sPanel1, "rbWork",
                   {176, 8, 109, 19}))
    , sSpeedButton1(new QToolButton(sPanel1))
    , mnuPrint(new QMenu(this))
    , N1(mnuPrint->addAction(QStringLiteral("Печать картотеки")))
    , N2(mnuPrint->addAction(QStringLiteral("Печать по странам")))
    , sPageControl1(new PageControl)
    , tsByName(filterPage("tsByName"))
    , tsByBorn(filterPage("tsByBorn"))
    , tsByGragdanstvo(filterPage("tsByGragdanstvo"))
    , edtFamily(place(new QLineEdit, tsByName, "edtFamily", {72, 13, 297, 21}))
    , sSpeedButton5(
          clearButton(tsByName, "sSpeedButton5", {370, 13, 23, 21}, QStringLiteral("Очистить ФИО")))
    , edtDateBorn(place(new DateEdit, tsByBorn, "edtDateBorn", {120, 11, 86, 21}))
    , sSpeedButton4(clearButton(tsByBorn, "sSpeedButton4", {207, 11, 23, 21},
                                QStringLiteral("Очистить дату рождения")))
    , edtDateBornFrom(place(new DateEdit, tsByBorn, "edtDateBornFrom", {392, 0, 86, 21}))
    , sSpeedButton2(clearButton(tsByBorn, "sSpeedButton2", {477, 1, 23, 21},
                                QStringLiteral("Очистить начало периода")))
    , edtDateBornTo(place(new DateEdit, tsByBorn, "edtDateBornTo", {392, 25, 86, 21}))
    , sSpeedButton3(clearButton(tsByBorn, "sSpeedButton3", {477, 25, 23, 21},
                                QStringLiteral("Очистить конец периода")))
    , cmbGragdanstvo(place(new DropDownList, tsByGragdanstvo, "cmbGragdanstvo", {128, 16, 209, 21}))
    , sSpeedButton7(clearButton(tsByGragdanstvo, "sSpeedButton7", {339, 16, 23, 21},
                                QStringLiteral("Сбросить гражданство")))
    , DBGridEh1(new DataGrid)
    , TimerFind(new QTimer(this))
{
    setObjectName(QStringLiteral("frmViewPersonsList"));
    setWindowTitle(QStringLiteral("Картотека"));
    setWindowIcon(Skin::icon(u"group"));

    // The tool panel: the column sets on the left, the print button at the right end, the
    // panel's full height less its border. However long the radio buttons' texts are in the font
    // at hand, the button stands clear of them.
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    sPanel1->setFixedHeight(41);
    auto *tools = new DesignLayout(sPanel1, QSize(647, 41));
    tools->addWidget(rbPersonal);
    tools->addWidget(rbWork);
    tools->addControl(sSpeedButton1, QRect(647 - 1 - 174, 1, 174, 39), DesignLayout::Anchor::Right);
    rbPersonal->setChecked(true);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(QStringLiteral("  Печать  "));
    // The caption's padding is for the eye; a screen reader says the word alone.
    sSpeedButton1->setAccessibleName(QStringLiteral("Печать"));
    sSpeedButton1->setToolTip(QStringLiteral("Напечатать список"));
    sSpeedButton1->setIcon(Skin::icon(u"printer"));
    sSpeedButton1->setIconSize(QSize(24, 24));
    sSpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sSpeedButton1->setPopupMode(QToolButton::InstantPopup);
    sSpeedButton1->setMenu(mnuPrint);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N2->setVisible(false);

    // The filter panel.
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setFixedHeight(80);
    sPageControl1->addPage(tsByName, QStringLiteral("По ФИО"));
    sPageControl1->addPage(tsByBorn, QStringLiteral("Дата рождения"));
    sPageControl1->addPage(tsByGragdanstvo, QStringLiteral("Гражданство"));
    PageTabBar *tabs = sPageControl1->pageTabBar();
    tabs->setTabWidth(150);
    // A filter tab's button takes its filter away; the tab stays.
    tabs->setCloseBtnToolTip(QStringLiteral("Сбросить фильтр"));
    tabs->setShowCloseBtns(true);
    for (int i = 0; i < tabs->pageCount(); ++i)
        tabs->setUseCloseBtn(i, false); // no filter is in force at first
    tabs->setActivePageIndex(ByName);

    auto *period
        = place(new QLabel(QStringLiteral("Период")), tsByBorn, "sLabel1", {320, 16, 38, 13});
    designedPage(tsByName, {edtFamily, sSpeedButton5});
    designedPage(tsByBorn,
                 {edtDateBorn, sSpeedButton4, period, edtDateBornFrom, sSpeedButton2, edtDateBornTo,
                  sSpeedButton3});
    designedPage(tsByGragdanstvo, {cmbGragdanstvo, sSpeedButton7});
    captionFor(edtFamily, QStringLiteral("ФИО"));
    captionFor(edtDateBorn, QStringLiteral("Дата рождения"));
    captionFor(edtDateBornFrom, QStringLiteral("с"));
    captionFor(edtDateBornTo, QStringLiteral("по"));
    cmbGragdanstvo->addItems({QStringLiteral("Любое"), QStringLiteral("Россия"),
                              QStringLiteral("Украина"), QStringLiteral("Узбекистан"),
                              QStringLiteral("Молдова")});
    captionFor(cmbGragdanstvo, QStringLiteral("Гражданство"));
    useEditColours(edtFamily); // the date edits have them already
    useEditColours(cmbGragdanstvo);
    cmbGragdanstvo->view()->setAccessibleName(QStringLiteral("Гражданство"));

    // The card grid shows the main window's card table.
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setAccessibleName(QStringLiteral("Список граждан"));
    DBGridEh1->setOpenActionText(QStringLiteral("Открыть карточку"));
    DBGridEh1->setColumns(CardGridColumns::columns());
    // The name tells the rows apart: it stays in view while the other columns scroll, and the
    // delete box names the card by it.
    DBGridEh1->setNameColumn(CardGridColumns::FullName);
    DBGridEh1->setDataSource(frmMain->DataMemTbl);

    auto *client = new QWidget;
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sPanel1);
    layout->addWidget(sPageControl1);
    layout->addWidget(DBGridEh1, 1);
    setWidget(client);
    setClientSize(QSize(647, 473));
    // On a small screen the window opens no larger than the area it opens in, so its grid and
    // scroll bar can be seen whole; its controls keep the room they need.
    if (const QSize room = area->viewport()->size(); !room.isEmpty())
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    setTabOrder(edtDateBorn, edtDateBornFrom);
    setTabOrder(edtDateBornFrom, edtDateBornTo);

    TimerFind->setObjectName(QStringLiteral("TimerFind"));
    TimerFind->setInterval(500);
    // A coarse timer may fire early; the wait after the last keystroke is meant to be 500 ms.
    TimerFind->setTimerType(Qt::PreciseTimer);

    connect(rbPersonal, &QRadioButton::clicked, this, &TfrmViewPersonsList::rbPersonalClick);
    connect(rbWork, &QRadioButton::clicked, this, &TfrmViewPersonsList::rbPersonalClick);
    connect(N1, &QAction::triggered, this, &TfrmViewPersonsList::N1Click);
    connect(edtFamily, &QLineEdit::textChanged, this, &TfrmViewPersonsList::ChangeFilters);
    for (DateEdit *edit : {edtDateBorn, edtDateBornFrom, edtDateBornTo})
        connect(edit, &QLineEdit::textChanged, this, &TfrmViewPersonsList::ChangeFilters);
    connect(cmbGragdanstvo, &DropDownList::choiceMade, this, &TfrmViewPersonsList::ChangeFilters);
    connect(TimerFind, &QTimer::timeout, this, &TfrmViewPersonsList::TimerFindTimer);
    connect(tabs, &PageTabBar::closeBtnClick, this,
            &TfrmViewPersonsList::sPageControl1CloseBtnClick);
    connect(sSpeedButton5, &QToolButton::clicked, this, &TfrmViewPersonsList::sSpeedButton5Click);
    connect(sSpeedButton4, &QToolButton::clicked, this, &TfrmViewPersonsList::sSpeedButton4Click);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TfrmViewPersonsList::sSpeedButton2Click);
    connect(sSpeedButton3, &QToolButton::clicked, this, &TfrmViewPersonsList::sSpeedButton3Click);
    connect(sSpeedButton7, &QToolButton::clicked, this, &TfrmViewPersonsList::sSpeedButton7Click);
    connect(DBGridEh1, &DataGrid::titleBtnClick, this,
            &TfrmViewPersonsList::DBGridEh1TitleBtnClick);
    connect(DBGridEh1, &DataGrid::dblClick, this, &TfrmViewPersonsList::DBGridEh1DblClick);
    connect(DBGridEh1, &DataGrid::deleteConfirmation, this,
            &TfrmViewPersonsList::DBGridEh1DeleteConfirmation);

    // Typing narrows the list at once: the name filter has the focus from the start (the area
    // gives it back whenever the window is activated), and Down in it goes on to the grid.
    edtFamily->installEventFilter(this);
    edtFamily->setFocus();

    // The window shows itself as it is created.
    show();
}

TfrmViewPersonsList::~TfrmViewPersonsList() = default;

bool TfrmViewPersonsList::filterActive(FilterTab tab) const
{
    return sPageControl1->pageTabBar()->useCloseBtn(tab);
}

CardFilterInputs TfrmViewPersonsList::filterInputs() const
{
    CardFilterInputs in;
    in.byName = filterActive(ByName);
    in.byBirthDate = filterActive(ByBorn);
    in.byCitizenship = filterActive(ByGragdanstvo);
    in.searchText = edtFamily->text();
    in.exactDate = edtDateBorn->date();
    in.fromDate = edtDateBornFrom->date();
    in.toDate = edtDateBornTo->date();
    in.citizenship = cmbGragdanstvo->currentText();
    return in;
}

bool TfrmViewPersonsList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtFamily && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            DBGridEh1->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return MdiChild::eventFilter(watched, event);
}

void TfrmViewPersonsList::showEvent(QShowEvent *event)
{
    MdiChild::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmViewPersonsList::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    MdiChild::closeEvent(event);
}

void TfrmViewPersonsList::FormShow()
{
    rbPersonalClick();
    PageTabBar *strip = frmMain->pnlWindows;
    const int tab = strip->addPage(QStringLiteral("Картотека"), int(WindowKind::CardList));
    strip->setUseCloseBtn(tab, false);
}

void TfrmViewPersonsList::FormCloseQuery(bool &canClose)
{
    canClose = true;
}

void TfrmViewPersonsList::FormClose()
{
    // The window frees itself once closed (WA_DeleteOnClose).
    if (const int tab = frmMain->findWindowTab(WindowKind::CardList); tab >= 0)
        frmMain->pnlWindows->removePage(tab);
    // Without this window there is nothing to filter by: the card table shows every row again,
    // in the order it has, and a list window opened later matches its empty filter controls.
    TimerFind->stop();
    frmMain->TblCardList->setFiltered(false);
}

void TfrmViewPersonsList::ChangeFilters()
{
    TimerFind->start();
}

void TfrmViewPersonsList::TimerFindTimer()
{
    TimerFind->stop();
    // While the grid asks whether to delete a card, the list stays as the user saw it when
    // asked: the pass waits for the box to close, so that the card confirmed is the card deleted
    // and the rows do not move behind the box.
    if (DBGridEh1->isConfirmingDelete()) {
        m_passAfterDelete = true;
        return;
    }
    ApplyFilters();
}

void TfrmViewPersonsList::DBGridEh1DeleteConfirmation(bool open)
{
    if (!open && m_passAfterDelete)
        ApplyFilters();
}

void TfrmViewPersonsList::ApplyFilters()
{
    TimerFind->stop();
    m_passAfterDelete = false;
    PageTabBar *tabs = sPageControl1->pageTabBar();
    tabs->setUseCloseBtn(ByName, !edtFamily->text().isEmpty());
    tabs->setUseCloseBtn(ByBorn,
                         DayNumber::holdsDate(edtDateBorn->date())
                             || DayNumber::holdsDate(edtDateBornFrom->date())
                             || DayNumber::holdsDate(edtDateBornTo->date()));
    tabs->setUseCloseBtn(ByGragdanstvo, cmbGragdanstvo->currentIndex() > 0);
    // A screen reader hears on the tab itself whether its filter is in force.
    for (const FilterTab tab : {ByName, ByBorn, ByGragdanstvo}) {
        tabs->setAccessibleTabName(tab,
                                   filterActive(tab)
                                       ? tabs->tabText(tab) + QStringLiteral(", фильтр включён")
                                       : QString());
    }
    MemTable *table = frmMain->TblCardList;
    table->setFiltered(false);
    table->setFiltered(true);
}

void TfrmViewPersonsList::sPageControl1CloseBtnClick(int tabIndex, bool *canClose, TabCloseAction *)
{
    *canClose = false; // the tab stays; only its filter goes
    switch (tabIndex) {
    case ByName:
        edtFamily->setText(QString());
        break;
    case ByBorn:
        edtDateBorn->setText(QString());
        edtDateBornFrom->setText(QString());
        edtDateBornTo->setText(QString());
        break;
    case ByGragdanstvo:
        cmbGragdanstvo->setCurrentIndex(0);
        break;
    default:
        break;
    }
    ApplyFilters();
}

void TfrmViewPersonsList::sSpeedButton5Click()
{
    edtFamily->setText(QString());
    ApplyFilters();
}

void TfrmViewPersonsList::sSpeedButton4Click()
{
    edtDateBorn->setText(QString());
    ApplyFilters();
}

void TfrmViewPersonsList::sSpeedButton2Click()
{
    edtDateBornFrom->setText(QString());
    ApplyFilters();
}

void TfrmViewPersonsList::sSpeedButton3Click()
{
    edtDateBornTo->setText(QString());
    ApplyFilters();
}

void TfrmViewPersonsList::sSpeedButton7Click()
{
    cmbGragdanstvo->setCurrentIndex(0);
    ApplyFilters();
}

void TfrmViewPersonsList::rbPersonalClick()
{
    // The card in view stays in view: the work set's titles take another row of the grid, which
    // would push a card at the bottom of the view out of it.
    const int row = DBGridEh1->currentIndex().row();
    const bool inView = row >= 0 && DBGridEh1->rowViewportPosition(row) >= 0
        && DBGridEh1->rowViewportPosition(row) + DBGridEh1->rowHeight(row)
            <= DBGridEh1->viewport()->height();
    DBGridEh1->setColumnVisible(0, true);
    for (int i = CardGridColumns::FirstPersonal; i <= CardGridColumns::LastPersonal; ++i)
        DBGridEh1->setColumnVisible(i, rbPersonal->isChecked());
    for (int i = CardGridColumns::FirstWork; i <= CardGridColumns::LastWork; ++i)
        DBGridEh1->setColumnVisible(i, rbWork->isChecked());
    if (inView)
        DBGridEh1->scrollTo(DBGridEh1->currentIndex());
}

void TfrmViewPersonsList::DBGridEh1TitleBtnClick(int column)
{
    for (int i = 0; i < DBGridEh1->gridColumnCount(); ++i)
        DBGridEh1->setSortMarker(i, SortMarker::None);
    DBGridEh1->setSortMarker(column, SortMarker::Down);
    // Columns bound to no field pass an empty name, which leaves the order as it is.
    frmMain->TblCardList->sortByField(DBGridEh1->gridColumn(column).fieldName);
}

void TfrmViewPersonsList::DBGridEh1DblClick()
{
    OpenPersonalCard();
}

void TfrmViewPersonsList::N1Click()
{
    showCardIndexReport(this, *frmMain->DataMemTbl);
}
