#include "controls/PageControl.h"
#include "controls/Skin.h"
#include "tests/FailOnWarnings.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPalette>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QStringList IconNames = {u"person"_s, u"group"_s,   u"door"_s,     u"plus"_s,   u"scanner"_s,
                               u"cross"_s,  u"printer"_s, u"calendar"_s, u"kelvora"_s};

// The share of a picture's pixels that are mostly opaque.
double opaqueShare(const QImage &image)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return double(opaque) / (image.width() * image.height());
}

enum class Tint { Red, Green };

bool hasTint(const QColor &c, Tint tint)
{
    switch (tint) {
    case Tint::Red:
        return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
    case Tint::Green:
        return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
    }
    return false;
}

// The share of the mostly opaque pixels that have the tint.
double tintShare(const QImage &image, Tint tint)
{
    int opaque = 0;
    int tinted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() <= 128)
                continue;
            ++opaque;
            tinted += hasTint(colour, tint) ? 1 : 0;
        }
    }
    return opaque == 0 ? 0.0 : double(tinted) / opaque;
}

// Contrast of two colours as WCAG 2 counts it, from 1 (none) to 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool tahomaAvailable()
{
    return QFile::exists(u"/usr/share/wine/fonts/tahoma.ttf"_s);
}

} // namespace

Q_DECLARE_METATYPE(Tint)

class TestSkin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void svgPluginsAreInstalled();
    void iconsPaintAtEverySize_data();
    void iconsPaintAtEverySize();
    void iconColours_data();
    void iconColours();
    void unknownIconIsNull();
    void opusSetsStylePaletteAndFont();
    void styleSheetParsesAndPaintsTheMdiArea();
    void barsUseTheirColourAndHeights();
    void everyControlShowsItsFocus_data();
    void everyControlShowsItsFocus();
    void tabCloseButtonStandsOutInEveryState_data();
    void tabCloseButtonStandsOutInEveryState();
};

void TestSkin::initTestCase()
{
    failOnWarnings();
    Skin::applyOpus(*qApp);
}

void TestSkin::init()
{
    // A broken rule in the sheet shows up only as a warning when a widget is polished.
    QTest::failOnWarning(
        QRegularExpression(u"style ?sheet"_s, QRegularExpression::CaseInsensitiveOption));
}

// The program draws every icon from SVG. Without Qt's SVG plugins (a package of their own on some
// releases) its icons would come from the fallback renderer or not at all: the install script and
// the package must bring them, and this fails when they did not.
void TestSkin::svgPluginsAreInstalled()
{
    QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
             "Qt's SVG image format plugin is missing");
    const QIcon icon(u":/icons/kelvora.svg"_s);
    QVERIFY2(!icon.isNull(), "Qt's SVG icon engine is missing");
    // Only the icon engine renders at any size; a plain image loader gives the file's own size.
    QCOMPARE(icon.actualSize(QSize(64, 64)), QSize(64, 64));
    QCOMPARE(icon.pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
}

void TestSkin::iconsPaintAtEverySize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<int>("side");
    for (const QString &name : IconNames) {
        for (const int side : {16, 24, 32}) {
            QTest::addRow("%s %d", qPrintable(name), side) << name << false << side;
            QTest::addRow("%s %d without the icon engine", qPrintable(name), side)
                << name << true << side;
        }
    }
}

void TestSkin::iconsPaintAtEverySize()
{
    QFETCH(QString, name);
    QFETCH(bool, fallback);
    QFETCH(int, side);

    const QIcon icon
        = fallback ? Skin::iconFromSvg(QString(u":/icons/" + name + u".svg")) : Skin::icon(name);
    QVERIFY(!icon.isNull());
    // Full size, not a small bitmap scaled up, and a picture rather than an empty square.
    const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
    QCOMPARE(image.size(), QSize(side, side));
    const double covered = opaqueShare(image);
    QVERIFY2(covered > 0.1, qPrintable(QString::number(covered)));
    QVERIFY2(covered < 0.95, qPrintable(QString::number(covered)));
}

void TestSkin::iconColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addColumn<Tint>("tint");
    for (const int side : {16, 24, 32}) {
        QTest::addRow("red cross %d", side) << u"cross"_s << side << Tint::Red;
        QTest::addRow("green plus %d", side) << u"plus"_s << side << Tint::Green;
    }
}

void TestSkin::iconColours()
{
    QFETCH(QString, name);
    QFETCH(int, side);
    QFETCH(Tint, tint);

    const QImage image = Skin::icon(name).pixmap(QSize(side, side), 1.0).toImage();
    const double share = tintShare(image, tint);
    QVERIFY2(share > 0.8, qPrintable(QString::number(share)));
}

void TestSkin::unknownIconIsNull()
{
    QVERIFY(Skin::icon(u"no-such-picture").isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no-such-picture"_s));
    QVERIFY(Skin::iconFromSvg(u":/icons/no-such-picture.svg"_s).isNull());
}

void TestSkin::opusSetsStylePaletteAndFont()
{
    // Under a style sheet the application's style wraps, and owns, the style it was given, which
    // wraps Fusion.
    QStringList styles{QApplication::style()->name()};
    for (const QStyle *inner : QApplication::style()->findChildren<QStyle *>())
        styles << inner->name();
    QVERIFY2(styles.contains(u"fusion"_s), qPrintable(styles.join(u',')));

    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Text), QColor(65, 65, 65));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Window), Skin::WindowFace);
    QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), Skin::Accent);
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), Skin::Accent);
    // Disabled text must stay readable yet differ from enabled text.
    QVERIFY(palette.color(QPalette::Disabled, QPalette::Text)
            != palette.color(QPalette::Active, QPalette::Text));

    const QFont font = QApplication::font();
    QCOMPARE(font.pixelSize(), 11);
    if (tahomaAvailable())
        QCOMPARE(QFontInfo(font).family(), u"Tahoma"_s);

    // A second call keeps everything as it was.
    Skin::applyOpus(*qApp);
    QCOMPARE(QApplication::palette(), palette);
    QCOMPARE(QApplication::font(), font);
}

void TestSkin::styleSheetParsesAndPaintsTheMdiArea()
{
    QVERIFY(!qApp->styleSheet().isEmpty());

    QMdiArea area;
    area.resize(200, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The sheet gives the MDI area a colour of its own, darker than the windows it holds.
    const QColor background = area.background().color();
    QVERIFY(background.lightness() < Skin::WindowFace.lightness());
}

void TestSkin::barsUseTheirColourAndHeights()
{
    QWidget window;
    window.resize(500, 80);
    auto *menuBar = new QMenuBar(&window);
    menuBar->addMenu(u"Файл"_s);
    menuBar->setGeometry(0, 0, 500, menuBar->sizeHint().height());
    auto *toolBar = new QToolBar(&window);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(Skin::icon(u"group"), u"Список граждан"_s);
    toolBar->setGeometry(0, 30, 500, toolBar->sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The empty part of both bars, right of their items, is the bars' own colour.
    const QImage menuImage = menuBar->grab().toImage();
    QCOMPARE(menuImage.pixelColor(menuImage.width() - 20, menuImage.height() / 2),
             Skin::BarHighlight);
    const QImage toolImage = toolBar->grab().toImage();
    QCOMPARE(toolImage.pixelColor(toolImage.width() - 20, toolImage.height() / 2),
             Skin::BarHighlight);

    // The forms were laid out for a 24-pixel menu bar and a 26-pixel tool bar.
    if (!tahomaAvailable())
        QSKIP("The bar heights follow Tahoma's metrics");
    QCOMPARE(menuBar->sizeHint().height(), 24);
    QCOMPARE(toolBar->sizeHint().height(), 26);
}

void TestSkin::everyControlShowsItsFocus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("drop-down list") << u"list"_s;
    QTest::newRow("radio button") << u"radio"_s;
    QTest::newRow("button") << u"button"_s;
    QTest::newRow("tab") << u"tab"_s;
    QTest::newRow("edit") << u"edit"_s;
}

// A control with the focus shows it clearly, however the focus got there (a click too): many
// more pixels in or near the accent colour than without the focus.
void TestSkin::everyControlShowsItsFocus()
{
    QFETCH(QString, kind);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(elsewhere);
    QWidget *control = nullptr;
    QWidget *placed = nullptr; // what goes into the window: the control, or the tabs' widget
    if (kind == u"list"_s) {
        auto *list = new QComboBox(&window);
        list->addItems({u"Любое"_s, u"Россия"_s});
        control = list;
    } else if (kind == u"radio"_s) {
        control = new QRadioButton(u"Персональные данные"_s, &window);
    } else if (kind == u"button"_s) {
        auto *button = new QToolButton(&window);
        button->setText(u"Печать"_s);
        button->setFocusPolicy(Qt::StrongFocus);
        control = button;
    } else if (kind == u"tab"_s) {
        auto *pages = new PageControl(&window);
        pages->setObjectName(u"sPageControl1"_s);
        pages->addPage(new QWidget, u"По ФИО"_s);
        pages->addPage(new QWidget, u"Гражданство"_s);
        placed = pages;
        control = pages->pageTabBar();
    } else {
        control = new QLineEdit(&window);
    }
    layout->addWidget(placed ? placed : control);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const auto accentPixels = [control] {
        const QImage image = control->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The accent's hue, about as strong as the accent or darker.
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.hsvHue() - Skin::Accent.hsvHue()) <= 15
                        && c.hsvSaturation() >= Skin::Accent.hsvSaturation() * 3 / 4
                        && c.value() <= Skin::Accent.value() + 20
                    ? 1
                    : 0;
            }
        }
        return count;
    };
    elsewhere->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    const int without = accentPixels();
    control->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(control->hasFocus());
    const int with = accentPixels();
    // A frame round a text at least: a few dozen pixels.
    QVERIFY2(with >= without + 40, qPrintable(u"%1 → %2"_s.arg(without).arg(with)));
}

void TestSkin::tabCloseButtonStandsOutInEveryState_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("state");
    for (const bool selected : {false, true}) {
        for (const QString &state : {u"normal"_s, u"hover"_s, u"pressed"_s}) {
            QTest::addRow("%s tab, %s", selected ? "selected" : "other", qPrintable(state))
                << selected << state;
        }
    }
}

// The × on a filter tab reaches 3:1 against what lies behind it, in every state and on a tab
// chosen or not: the pixels of its strokes, against the tab's face or the button's own.
void TestSkin::tabCloseButtonStandsOutInEveryState()
{
    QFETCH(bool, selected);
    QFETCH(QString, state);

    PageControl pages;
    pages.setObjectName(u"sPageControl1"_s); // the filter tabs' look
    pages.addPage(new QWidget, u"По ФИО"_s);
    pages.addPage(new QWidget, u"Гражданство"_s);
    PageTabBar *bar = pages.pageTabBar();
    bar->setTabWidth(150);
    bar->setShowCloseBtns(true);
    bar->setActivePageIndex(selected ? 1 : 0);
    pages.resize(400, 100);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    auto *close = qobject_cast<QToolButton *>(bar->tabButton(1, QTabBar::RightSide));
    QVERIFY(close);
    if (state == u"hover"_s) {
        const QPointF inside(8, 8);
        QEnterEvent enter(inside, inside, close->mapToGlobal(inside));
        QApplication::sendEvent(close, &enter);
    } else if (state == u"pressed"_s) {
        close->setDown(true);
    }

    const QImage image = bar->grab().toImage();
    // In the picture's own pixels, at whatever scale the test runs.
    const qreal scale = image.devicePixelRatio();
    const QRect button = close->geometry();
    const QRect area
        = QRectF(QPointF(button.topLeft()) * scale, QSizeF(button.size()) * scale).toRect();
    const auto pixel
        = [&](int x, int y) { return image.pixelColor(QPointF(x * scale, y * scale).toPoint()); };
    // Behind the ×: the tab's face right beside the button (a focus frame may run further left), or
    // the button's own face where it has one.
    const QColor tabFace = pixel(button.left() - 1, button.center().y());
    const QColor buttonFace = pixel(button.left() + 1, button.center().y());
    const QColor behind = state == u"normal"_s ? tabFace : buttonFace;
    int strong = 0;
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double c = contrast(image.pixelColor(x, y), behind);
            best = std::max(best, c);
            strong += c >= 3 ? 1 : 0;
        }
    }
    // The strokes, not a stray pixel: a dozen pixels at least.
    QVERIFY2(strong >= 12,
             qPrintable(u"%1 pixels at 3:1, the best %2:1 against %3"_s.arg(strong)
                            .arg(best, 0, 'f', 1)
                            .arg(behind.name())));
    // The button's own face, where it has one, stands out from the tab too.
    if (state != u"normal"_s)
        QVERIFY(contrast(buttonFace, tabFace) >= 3);
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
