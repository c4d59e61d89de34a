#include "controls/Skin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTabBar>

#include <algorithm>

namespace Skin {

namespace {

// A Tahoma work-alike that fontconfig does not index on Debian; the forms were laid out for
// Tahoma's metrics, so it is worth loading when the system has no Tahoma of its own.
constexpr auto TahomaWorkAlike = u"/usr/share/wine/fonts/tahoma.ttf";

void useTahoma()
{
    const QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(family) && QFile::exists(QString::fromUtf16(TahomaWorkAlike)))
        QFontDatabase::addApplicationFont(QString::fromUtf16(TahomaWorkAlike));
    // Without Tahoma, fontconfig's substitute serves; the size is what keeps the layout.
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/skin/opus.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Whether QIcon renders SVG files itself at any size. Without the SVG icon engine, QIcon either
// fails or loads the file once as a small bitmap and blurs it when scaled up.
bool svgIconEngineAvailable()
{
    static const bool available
        = QIcon(QStringLiteral(":/icons/kelvora.svg")).actualSize(QSize(64, 64)) == QSize(64, 64);
    return available;
}

// Fusion with focus signs that a person sees: Fusion draws the focus frame of buttons, radio
// buttons and tabs faintly and only after a key has moved the focus, and a drop-down list's
// focus only as a darker outline. Here a control with the focus always has a frame in the accent
// colour, which stands out from the window at about 4:1.
class OpusStyle final : public QProxyStyle
{
public:
    OpusStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Item views show their current item by its highlight; the grid has a frame of its own.
        if (element == PE_FrameFocusRect && !qobject_cast<const QAbstractItemView *>(widget)) {
            if (const auto *bar = qobject_cast<const QTabBar *>(widget))
                focusFrame(painter, tabFocusFrame(bar, option->rect));
            else // a little clear of the text it surrounds
                focusFrame(painter, option->rect.adjusted(-1, -1, 1, 1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // A list with the focus: a second line inside its outline.
        if (control == CC_ComboBox && (option->state & State_HasFocus)
            && (option->state & State_Enabled))
            focusFrame(painter, option->rect.adjusted(1, 1, -1, -1));
    }

private:
    // A tab's label fills its padding: the frame goes out into it, off the letters' tails, but
    // stops short of the buttons on the tab.
    static QRect tabFocusFrame(const QTabBar *bar, const QRect &label)
    {
        QRect frame = label.adjusted(-3, -2, 3, 2);
        const int current = bar->currentIndex();
        if (const QWidget *right = bar->tabButton(current, QTabBar::RightSide);
            right && right->isVisible())
            frame.setRight(std::min(frame.right(), right->geometry().left() - 3));
        if (const QWidget *left = bar->tabButton(current, QTabBar::LeftSide);
            left && left->isVisible())
            frame.setLeft(std::max(frame.left(), left->geometry().right() + 3));
        return frame;
    }

    static void focusFrame(QPainter *painter, const QRect &rect)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Accent, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

QPalette opusPalette()
{
    const QColor windowText(51, 51, 51);
    const QColor button(243, 241, 236);
    const QColor light(Qt::white);
    const QColor dark(158, 153, 143);
    const QColor mid(196, 191, 181);
    const QColor brightText(Qt::white);
    const QColor base(Qt::white);

    QPalette palette(windowText, button, light, dark, mid, EditText, brightText, base, WindowFace);
    palette.setColor(QPalette::Midlight, QColor(248, 247, 243));
    palette.setColor(QPalette::Shadow, QColor(110, 106, 99));
    palette.setColor(QPalette::AlternateBase, QColor(248, 247, 243));
    palette.setColor(QPalette::Highlight, Accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 253, 240));
    palette.setColor(QPalette::ToolTipText, EditText);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 147, 140));
    palette.setColor(QPalette::Link, QColor(62, 92, 126));
    palette.setColor(QPalette::LinkVisited, QColor(98, 82, 124));

    const QColor disabledText(163, 160, 153);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(246, 245, 241));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(176, 183, 191));
    return palette;
}

void applyOpus(QApplication &app)
{
    QApplication::setStyle(new OpusStyle);
    QApplication::setPalette(opusPalette());
    useTahoma();
    app.setStyleSheet(styleSheet());
}

QIcon iconFromSvg(const QString &fileName)
{
    QSvgRenderer renderer(fileName);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon icon(QStringView name)
{
    const QString fileName = QString(u":/icons/" + name + u".svg");
    if (!QFile::exists(fileName))
        return {};
    return svgIconEngineAvailable() ? QIcon(fileName) : iconFromSvg(fileName);
}

} // namespace Skin
