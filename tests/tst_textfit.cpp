// Every label, button, tab and group title shows its text whole, in the font at hand and at the
// scale at hand. ctest runs this program with a font set of DejaVu alone (dejavu-only.conf) at
// the scales 1, 1.25, 1.5 and 2, and once with the Tahoma work-alike the windows were designed
// for; KELVORA_TEXTFIT_FAMILY names the face each run expects.
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "controls/DateEdit.h"
#include "controls/DropDownList.h"
#include "controls/GridFindDialog.h"
#include "controls/PageControl.h"
#include "mainwindow/UFormAbout.h"
#include "mainwindow/frmMainForm.h"
#include "personalcard/UFormPersonalCard.h"
#include "tests/GuiTestMain.h"
#include "tests/MainWindowFixture.h"
#include "tests/ModalAnswer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a look over a window found: the texts shown cut, and every text looked at.
struct TextFit
{
    QStringList cut;
    QStringList seen;
};

// The room a text needs in a font, rounded up to whole pixels.
QSize textSize(const QFont &font, const QString &text, bool mnemonic)
{
    const QSizeF size = QFontMetricsF(font).size(mnemonic ? Qt::TextShowMnemonic : 0, text);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// The control, by the names of the widgets it lies in, and its text.
QString nameOf(const QWidget *widget, const QString &text)
{
    QStringList path;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"))
            path.prepend(w->objectName());
        if (w->isWindow())
            break;
    }
    if (widget->objectName().isEmpty())
        path.append(QString::fromLatin1(widget->metaObject()->className()));
    return path.join(u" / ") + u" «"_s + text + u'»';
}

class Looker
{
public:
    TextFit fit;

    // `room`: where the control draws its text, aligned so; `needed`: the text's size there.
    void expect(const QWidget *widget, const QString &text, QRect room, QSize needed,
                Qt::Alignment alignment = Qt::AlignCenter)
    {
        const QString name = nameOf(widget, text);
        fit.seen << name;
        if (needed.width() > room.width() || needed.height() > room.height()) {
            fit.cut << u"%1 needs %2x%3 pixels, has %4x%5"_s.arg(name)
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height());
            return;
        }
        // The text itself, where the control draws it, must be in view: not cut off by a
        // parent, nor covered by a neighbour.
        const QRect shown = QStyle::alignedRect(widget->layoutDirection(), alignment, needed, room);
        if (!(QRegion(shown) - widget->visibleRegion()).isEmpty()) {
            fit.cut << u"%1 is cut off by the widget it lies in"_s.arg(name);
            return;
        }
        const QWidget *parent = widget->parentWidget();
        if (!parent)
            return;
        // Siblings later in the list are stacked above it.
        const QRect inParent = shown.translated(widget->pos());
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
            if (sibling && sibling->isVisible() && !sibling->isWindow()
                && sibling->geometry().intersects(inParent)) {
                fit.cut << u"%1 is covered by %2"_s.arg(name, nameOf(sibling, QString()));
            }
        }
    }

    void label(const QLabel *label)
    {
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            return;
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        expect(label, label->text(), room,
               textSize(label->font(), label->text(), label->buddy() != nullptr),
               label->alignment());
    }

    void button(const QAbstractButton *button)
    {
        if (button->text().isEmpty())
            return;
        QSize needed = textSize(button->font(), button->text(), true);
        const bool withIcon = !button->icon().isNull();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QRect room;
        Qt::Alignment alignment = Qt::AlignCenter;
        if (qobject_cast<const QRadioButton *>(button)) {
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (qobject_cast<const QCheckBox *>(button)) {
            room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (const auto *push = qobject_cast<const QPushButton *>(button)) {
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (withIcon)
                needed.rwidth() += button->iconSize().width() + 4;
        } else if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            // A tool button lays out its icon, text and menu arrow itself: its size hint is
            // what they take.
            room = button->rect();
            needed = tool->sizeHint();
        } else {
            room = button->rect();
        }
        expect(button, button->text(), room, needed, alignment);
    }

    void tabs(const QTabBar *bar)
    {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            // What QTabBar does before it elides a caption: the text's room in the tab.
            QStyleOptionTab option;
            option.initFrom(bar);
            option.rect = bar->tabRect(i);
            option.text = bar->tabText(i);
            option.icon = bar->tabIcon(i);
            option.iconSize = bar->iconSize();
            option.shape = bar->shape();
            option.documentMode = bar->documentMode();
            if (i == bar->currentIndex())
                option.state |= QStyle::State_Selected;
            option.position = bar->count() == 1 ? QStyleOptionTab::OnlyOneTab
                : i == 0                        ? QStyleOptionTab::Beginning
                : i == bar->count() - 1         ? QStyleOptionTab::End
                                                : QStyleOptionTab::Middle;
            for (const auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
                const QWidget *onTab = bar->tabButton(i, side);
                if (onTab && onTab->isVisible())
                    (side == QTabBar::LeftSide ? option.leftButtonSize : option.rightButtonSize)
                        = onTab->size();
            }
            const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            expect(bar, bar->tabText(i), room, textSize(bar->font(), bar->tabText(i), true));
        }
    }

    void groupTitle(const QGroupBox *box)
    {
        if (box->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        const QString name = nameOf(box, box->title());
        fit.seen << name;
        // The style makes the title's room from the text; what can cut it is a box narrower
        // than that room.
        if (!box->rect().contains(title)) {
            fit.cut << u"%1: the title needs %2 pixels, the box is %3 wide"_s.arg(name)
                           .arg(title.width())
                           .arg(box->width());
            return;
        }
        for (const QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow() && child->geometry().intersects(title))
                fit.cut << u"%1: the title is covered by %2"_s.arg(name, nameOf(child, QString()));
        }
    }
};

// Looks at every label, button, tab and group title shown in a window.
TextFit lookAt(QWidget *window)
{
    Looker looker;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (const QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            looker.label(label);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            looker.button(button);
        else if (const auto *bar = qobject_cast<const QTabBar *>(widget))
            looker.tabs(bar);
        if (const auto *box = qobject_cast<const QGroupBox *>(widget))
            looker.groupTitle(box);
    }
    return looker.fit;
}

// Every text of the window shown whole, and the named controls among those looked at.
#define EXPECT_TEXTS_WHOLE(window, ...) \
    do { \
        const TextFit fit = lookAt(window); \
        QVERIFY2(fit.cut.isEmpty(), qPrintable(fit.cut.join(u'\n'))); \
        for (const QString &control : QStringList{__VA_ARGS__}) { \
            QVERIFY2(!fit.seen.filter(control).isEmpty(), \
                     qPrintable(u"not looked at: "_s + control)); \
        } \
    } while (false)

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void theLookSeesCutTexts_data();
    void theLookSeesCutTexts();

    void mainWindow();
    void cardList();
    void personalCard();
    void aboutBox();
    void findDialog();
    void preview();
    void narrowestList();
    void narrowCard();
    void listOnASmallScreen();

private:
    std::unique_ptr<TfrmMain> m_main;
    QPointer<TfrmPersonalCard> m_card;
};

void TestTextFit::initTestCase()
{
    failOnWarnings();

    // The face this run is meant to show: the Tahoma work-alike the program loads itself, or
    // what the font set gives without it.
    const QString family = qEnvironmentVariable("KELVORA_TEXTFIT_FAMILY", u"Tahoma"_s);
    if (family != u"Tahoma") {
        QFontDatabase::removeAllApplicationFonts();
        QApplication::setFont(QApplication::font());
    }
    const QString shown = QFontInfo(QApplication::font()).family();
    if (family == u"Tahoma" && shown != family)
        QSKIP("the Tahoma work-alike (fonts-wine) is not installed");
    QVERIFY2(shown == family,
             qPrintable(u"the windows show %1, not %2: FONTCONFIG_FILE=%3"_s.arg(
                 shown, family, qEnvironmentVariable("FONTCONFIG_FILE"))));
    // The scale is the one asked for, or the run proves nothing about it.
    bool scaled = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
    if (scaled)
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale);

    QVERIFY(showMainWindow(m_main));
    m_main->resize(1280, 900);
    frmAbout = new TfrmAbout;
}

void TestTextFit::cleanupTestCase()
{
    delete frmAbout;
    m_main.reset();
}

void TestTextFit::theLookSeesCutTexts_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reported");
    QTest::newRow("narrow label") << u"narrow label"_s << u"«Персональные данные» needs"_s;
    QTest::newRow("label left of its parent") << u"label left of its parent"_s << u"cut off"_s;
    QTest::newRow("narrow radio button") << u"narrow radio button"_s << u"needs"_s;
    QTest::newRow("narrow push button") << u"narrow push button"_s << u"needs"_s;
    QTest::newRow("label under a neighbour") << u"label under a neighbour"_s << u"covered by"_s;
    QTest::newRow("narrow tab") << u"narrow tab"_s << u"needs"_s;
    QTest::newRow("group narrower than its title")
        << u"group narrower than its title"_s << u"the title needs"_s;
}

// The look itself: a small window with one fault each, which it must name.
void TestTextFit::theLookSeesCutTexts()
{
    QFETCH(QString, fault);
    QFETCH(QString, reported);

    QWidget window;
    window.resize(400, 200);
    const QString text = u"Персональные данные"_s;
    if (fault == u"narrow label") {
        (new QLabel(text, &window))->setGeometry(10, 10, 60, 20);
    } else if (fault == u"label left of its parent") {
        auto *label = new QLabel(text, &window);
        label->adjustSize();
        label->move(-20, 10);
    } else if (fault == u"narrow radio button") {
        (new QRadioButton(text, &window))->setGeometry(10, 10, 80, 20);
    } else if (fault == u"narrow push button") {
        (new QPushButton(text, &window))->setGeometry(10, 10, 60, 25);
    } else if (fault == u"label under a neighbour") {
        auto *label = new QLabel(text, &window);
        label->adjustSize();
        label->move(10, 10);
        (new QPushButton(&window))->setGeometry(40, 5, 60, 25);
    } else if (fault == u"narrow tab") {
        auto *tabs = new PageTabBar(&window);
        tabs->addPage(text);
        tabs->setTabWidth(60);
        tabs->setGeometry(0, 0, 300, 30);
    } else {
        auto *box = new QGroupBox(text, &window);
        box->setGeometry(10, 10, 60, 60);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const TextFit fit = lookAt(&window);
    QVERIFY2(!fit.cut.filter(reported).isEmpty(), qPrintable(fit.cut.join(u'\n')));
}

void TestTextFit::mainWindow()
{
    EXPECT_TEXTS_WHOLE(m_main.get(), u"«Список граждан»"_s, u"«Платежные документы»"_s);
}

void TestTextFit::cardList()
{
    m_main->Action2Execute();
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    list->move(0, 0);
    EXPECT_TEXTS_WHOLE(m_main.get(), u"rbPersonal"_s, u"rbWork"_s, u"sSpeedButton1"_s, u"По ФИО"_s,
                       u"tsByName / QLabel «ФИО»"_s, u"«Картотека»"_s);

    QTest::mouseClick(list->rbWork, Qt::LeftButton);
    QVERIFY(list->rbWork->isChecked());
    EXPECT_TEXTS_WHOLE(list, u"rbWork"_s);

    // Each filter page, first as it opens, then with every filter in force: the tabs carry
    // their close buttons then.
    for (const bool filtered : {false, true}) {
        if (filtered) {
            list->edtFamily->setText(u"ов"_s);
            list->edtDateBornFrom->setText(u"01.01.1960"_s);
            list->cmbGragdanstvo->setCurrentIndex(2);
            list->cmbGragdanstvo->showPopup();
            list->cmbGragdanstvo->hidePopup();
            QTRY_VERIFY(list->filterActive(TfrmViewPersonsList::ByName)
                        && list->filterActive(TfrmViewPersonsList::ByBorn)
                        && list->filterActive(TfrmViewPersonsList::ByGragdanstvo));
        }
        for (QWidget *page : {list->tsByName, list->tsByBorn, list->tsByGragdanstvo}) {
            list->sPageControl1->setCurrentWidget(page);
            QTRY_VERIFY(page->isVisible());
            EXPECT_TEXTS_WHOLE(list, page->objectName());
        }
    }

    // Every filter off again, by the tabs' close buttons.
    PageTabBar *tabs = list->sPageControl1->pageTabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto *close = qobject_cast<QAbstractButton *>(tabs->tabButton(i, QTabBar::RightSide)))
            close->click();
    }
    QVERIFY(!list->filterActive(TfrmViewPersonsList::ByName));
    QTest::mouseClick(list->rbPersonal, Qt::LeftButton);
}

void TestTextFit::personalCard()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    list->DBGridEh1->setCurrentIndex(list->DBGridEh1->model()->index(0, 0));
    list->DBGridEh1DblClick();
    auto *card = qobject_cast<TfrmPersonalCard *>(m_main->MdiArea->activeSubWindow());
    QVERIFY(card);
    m_card = card;
    card->move(0, 0);
    EXPECT_TEXTS_WHOLE(card, u"«Персональные данные»"_s, u"sGroupBox3 / QLabel «кем выдан»"_s,
                       u"sGroupBox2 «Персональные данные»"_s);

    card->sPageControl1->setCurrentWidget(card->sTabSheet2);
    QTRY_VERIFY(card->sTabSheet2->isVisible());
    EXPECT_TEXTS_WHOLE(card, u"«Документы»"_s, u"sGroupBox1 «Доступные документы»"_s);
}

void TestTextFit::aboutBox()
{
    TextFit fit;
    ModalAnswer<TfrmAbout> box([&fit](TfrmAbout &about) { fit = lookAt(&about); });
    m_main->Action6Execute();
    QVERIFY(box.answered());
    QVERIFY2(fit.cut.isEmpty(), qPrintable(fit.cut.join(u'\n')));
    QVERIFY(!fit.seen.filter(u"Version"_s).isEmpty());
    QVERIFY(!fit.seen.filter(u"OKButton"_s).isEmpty());
}

void TestTextFit::findDialog()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    m_main->MdiArea->setActiveSubWindow(list);
    list->DBGridEh1->setFocus();
    QTest::keyClick(list->DBGridEh1, Qt::Key_F, Qt::ControlModifier);
    GridFindDialog *dialog = list->DBGridEh1->findChild<GridFindDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    EXPECT_TEXTS_WHOLE(dialog, u"rbAllColumns"_s, u"btnFindNext"_s, u"«Совпадение»"_s);
    dialog->close();
}

void TestTextFit::preview()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    // The preview is found by what it is: a dialog with its own tool bar and labels.
    TextFit fit;
    ModalAnswer<QDialog> preview([&fit](QDialog &dialog) {
        QTRY_VERIFY(dialog.isVisible());
        fit = lookAt(&dialog);
    });
    list->N1->trigger();
    QVERIFY(preview.answered());
    QVERIFY2(fit.cut.isEmpty(), qPrintable(fit.cut.join(u'\n')));
    QVERIFY(!fit.seen.isEmpty());
}

// The list at its least size: the print button stands clear of the radio buttons, and nothing
// is cut on any filter page.
void TestTextFit::narrowestList()
{
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    m_main->MdiArea->setActiveSubWindow(list);
    list->resize(list->minimumSizeHint());
    QTRY_COMPARE(list->size(), list->minimumSizeHint());
    QVERIFY(list->sSpeedButton1->x() > list->rbWork->geometry().right());
    for (QWidget *page : {list->tsByName, list->tsByBorn, list->tsByGragdanstvo}) {
        list->sPageControl1->setCurrentWidget(page);
        QTRY_VERIFY(page->isVisible());
        EXPECT_TEXTS_WHOLE(list, u"rbPersonal"_s, u"rbWork"_s, u"sSpeedButton1"_s,
                           page->objectName());
    }
    list->sPageControl1->setCurrentWidget(list->tsByName);
}

// A card narrower than designed takes the width from its empty photo panel first; at its least
// size (which the document page may set) the groups still have their width, the edits their
// designed widths, and every text is whole.
void TestTextFit::narrowCard()
{
    QVERIFY(m_card);
    TfrmPersonalCard *card = m_card;
    m_main->MdiArea->setActiveSubWindow(card);
    card->sPageControl1->setCurrentWidget(card->sTabSheet1);
    QTRY_VERIFY(card->sTabSheet1->isVisible());
    const int photo = card->sPanel4->width();
    const int group = card->sGroupBox2->width();
    const int names = card->edtFamily->width();
    QVERIFY2(photo > 100, qPrintable(QString::number(photo)));

    card->resize(card->width() - 100, card->height());
    QTRY_COMPARE(card->sPanel4->width(), photo - 100);
    QCOMPARE(card->sGroupBox2->width(), group);
    QCOMPARE(card->edtFamily->width(), names);

    card->resize(card->minimumSizeHint());
    QTRY_COMPARE(card->size(), card->minimumSizeHint());
    QVERIFY(card->sPanel4->width() < photo - 100);
    for (QGroupBox *box : {card->sGroupBox2, card->sGroupBox3})
        QCOMPARE(box->width(), group);
    for (QLineEdit *edit : {card->edtFamily, card->edtName, card->edtSecName})
        QVERIFY(edit->width() >= 277);
    QVERIFY(card->edtPassportWho->width() >= 305);
    EXPECT_TEXTS_WHOLE(card, u"sGroupBox3 / QLabel «кем выдан»"_s);
}

// A list opened on a 1024x600 screen, into the area a maximised main window leaves below its
// bars, fits that area whole.
void TestTextFit::listOnASmallScreen()
{
    if (m_card)
        m_card->close();
    if (frmViewPersonsList)
        frmViewPersonsList->close();
    QTRY_VERIFY(!frmViewPersonsList);
    m_main->resize(1024, 600 - 22); // less a window manager's title bar
    QTRY_COMPARE(m_main->height(), 600 - 22);

    m_main->Action2Execute();
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    const QRect area = m_main->MdiArea->viewport()->rect();
    QVERIFY2(area.contains(list->geometry()),
             qPrintable(u"the list at %1,%2 %3x%4 in an area of %5x%6"_s.arg(list->x())
                            .arg(list->y())
                            .arg(list->width())
                            .arg(list->height())
                            .arg(area.width())
                            .arg(area.height())));
    EXPECT_TEXTS_WHOLE(list, u"rbPersonal"_s);
}

KELVORA_GUI_TEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
