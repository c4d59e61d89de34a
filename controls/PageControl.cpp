#include "controls/PageControl.h"

#include "controls/Skin.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <limits>

// Suppresses change() for changes of the active tab that the program makes itself.
class PageTabBar::Silently
{
public:
    explicit Silently(PageTabBar *bar)
        : m_bar(bar)
    {
        ++m_bar->m_silent;
    }
    ~Silently() { --m_bar->m_silent; }
    Silently(const Silently &) = delete;
    Silently &operator=(const Silently &) = delete;

private:
    PageTabBar *const m_bar;
};

using namespace Qt::StringLiterals;

namespace {

// One tab as assistive technology sees it: a page tab named by its caption (or its accessible
// tab name), selected while current, pressed to choose it.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleTab(QTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    { }

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = m_bar->accessibleTabName(m_index);
            return name.isEmpty() ? QString(m_bar->tabText(m_index)).remove(u'&') : name;
        }
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = m_index == m_bar->currentIndex();
        state.focused = state.selected && m_bar->hasFocus();
        state.disabled = !m_bar->isTabEnabled(m_index);
        state.invisible = !m_bar->isTabVisible(m_index) || !m_bar->isVisible();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionName == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    const QPointer<QTabBar> m_bar;
    const int m_index;
};

// The tab bar as assistive technology sees it: its tabs, then the buttons on the tabs (the
// close buttons), then its other buttons. Qt's own tab bar interface leaves out the buttons
// on the tabs, so a screen reader could not reach a close button at all.
class AccessibleTabBar final : public QAccessibleWidget
{
public:
    explicit AccessibleTabBar(PageTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    { }
    ~AccessibleTabBar() override
    {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count() + int(buttons().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const int tabs = bar()->count();
        if (index < 0)
            return nullptr;
        if (index < tabs) {
            if (const QAccessible::Id id = m_tabs.value(index))
                return QAccessible::accessibleInterface(id);
            auto *tab = new AccessibleTab(bar(), index);
            QAccessible::registerAccessibleInterface(tab);
            m_tabs.insert(index, QAccessible::uniqueId(tab));
            return tab;
        }
        const QList<QWidget *> others = buttons();
        return index - tabs < others.size()
            ? QAccessible::queryAccessibleInterface(others.at(index - tabs))
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->role() == QAccessible::PageTab && !child->object()) {
            for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
                if (QAccessible::accessibleInterface(it.value()) == child)
                    return it.key();
            }
            return -1;
        }
        const qsizetype at = buttons().indexOf(qobject_cast<QWidget *>(child->object()));
        return at < 0 ? -1 : bar()->count() + int(at);
    }
    QString text(QAccessible::Text t) const override
    {
        // The bar is named by its chosen tab, as Qt's own does.
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !own.isEmpty() || bar()->currentIndex() < 0)
            return own;
        return QString(bar()->tabText(bar()->currentIndex())).remove(u'&');
    }

private:
    PageTabBar *bar() const { return static_cast<PageTabBar *>(widget()); }
    QList<QWidget *> buttons() const
    {
        QList<QWidget *> onTabs;
        for (int i = 0; i < bar()->count(); ++i) {
            for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
                if (QWidget *button = bar()->tabButton(i, side))
                    onTabs << button;
            }
        }
        QList<QWidget *> all = onTabs;
        for (QWidget *other : bar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!onTabs.contains(other) && !other->isWindow())
                all << other;
        }
        return all;
    }

    mutable QHash<int, QAccessible::Id> m_tabs;
};

// A tab's close button: a dark × on the tab, white on an accent square while the pointer is over
// it or it is pressed; either way at least 4:1 against what lies behind it, at any scale. Its
// height is the tab's least contents height while the tab bar shows close buttons.
class TabCloseButton final : public QToolButton
{
public:
    static constexpr int Side = 16;

    explicit TabCloseButton(QWidget *parent)
        : QToolButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(Side, Side);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovered = true;
        update();
        QToolButton::enterEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        update();
        QToolButton::leaveEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor cross = palette().color(QPalette::ButtonText);
        if (isDown() || m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? Skin::Accent.darker(125) : Skin::Accent);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            cross = Qt::white;
        }
        const QPointF centre = QRectF(rect()).center();
        const qreal arm = 3.5;
        painter.setPen(QPen(cross, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(arm, -arm), centre + QPointF(-arm, arm));
    }

private:
    bool m_hovered = false;
};

QAccessibleInterface *accessibleTabBarFactory(const QString &className, QObject *object)
{
    if (className == u"PageTabBar"_s) {
        if (auto *bar = qobject_cast<PageTabBar *>(object))
            return new AccessibleTabBar(bar);
    }
    return nullptr;
}

} // namespace

PageTabBar::PageTabBar(QWidget *parent)
    : QTabBar(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleTabBarFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    setMovable(false);
    setIconSize(QSize(16, 16));
    connect(this, &QTabBar::currentChanged, this, [this] {
        if (!m_silent)
            Q_EMIT change();
    });
    // A click on the tab that is already chosen changes nothing for QTabBar, but the user has
    // still chosen it.
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == currentIndex() && !m_silent)
            Q_EMIT change();
    });
}

int PageTabBar::addPage(const QString &caption, int imageIndex, int tag)
{
    Silently silently(this);
    const int index = addTab(caption);
    setImageIndex(index, imageIndex);
    setTag(index, tag);
    return index;
}

void PageTabBar::removePage(int index)
{
    if (index < 0 || index >= count())
        return;
    Silently silently(this);
    if (m_pageControl)
        m_pageControl->freePage(index);
    else
        removeTab(index);
    if (count() > 0)
        setCurrentIndex(index < count() ? index : 0);
}

int PageTabBar::imageIndex(int index) const
{
    return index >= 0 && index < count() ? m_pages[size_t(index)].imageIndex : -1;
}

void PageTabBar::setImageIndex(int index, int imageIndex)
{
    if (index < 0 || index >= count())
        return;
    m_pages[size_t(index)].imageIndex = imageIndex;
    setTabIcon(index,
               imageIndex >= 0 && imageIndex < m_images.size() ? m_images[imageIndex] : QIcon());
}

int PageTabBar::tag(int index) const
{
    return index >= 0 && index < count() ? m_pages[size_t(index)].tag : 0;
}

void PageTabBar::setTag(int index, int tag)
{
    if (index >= 0 && index < count())
        m_pages[size_t(index)].tag = tag;
}

bool PageTabBar::useCloseBtn(int index) const
{
    return index >= 0 && index < count() && m_pages[size_t(index)].useCloseBtn;
}

void PageTabBar::setUseCloseBtn(int index, bool use)
{
    if (index < 0 || index >= count())
        return;
    m_pages[size_t(index)].useCloseBtn = use;
    updateCloseButton(index);
}

void PageTabBar::setShowCloseBtns(bool show)
{
    m_showCloseBtns = show;
    for (int i = 0; i < count(); ++i)
        updateCloseButton(i);
    // The tabs' heights depend on the switch; QTabBar lays its tabs out anew on this.
    setIconSize(iconSize());
}

void PageTabBar::setImages(const QList<QIcon> &images)
{
    m_images = images;
    for (int i = 0; i < count(); ++i)
        setImageIndex(i, imageIndex(i));
}

void PageTabBar::setActivePageIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    Silently silently(this);
    setCurrentIndex(index);
}

void PageTabBar::setTabWidth(int width)
{
    m_tabWidth = std::clamp(width, 0, int(std::numeric_limits<qint16>::max()));
    updateGeometry();
    // QTabBar caches its tab layout; setting the icon size again is the public way to have it
    // laid out anew.
    setIconSize(iconSize());
    update();
}

void PageTabBar::setTabHeight(int height)
{
    m_tabHeight = std::clamp(height, 0, int(std::numeric_limits<qint16>::max()));
    updateGeometry();
    setIconSize(iconSize());
    update();
}

QSize PageTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    if (m_tabWidth > 0)
        size.setWidth(m_tabWidthIsLeast ? std::max(m_tabWidth, size.width()) : m_tabWidth);
    if (m_tabHeight > 0)
        size.setHeight(m_tabHeight);
    else if (m_showCloseBtns && !tabButton(index, QTabBar::RightSide))
        size.rheight() += closeButtonRoom(index);
    return size;
}

int PageTabBar::closeButtonRoom(int index) const
{
    // The row keeps its height as close buttons come and go: a tab without one is as tall as it
    // would be with one. Its contents are as tall as its text or its icon, or the button.
    const int contents
        = std::max(fontMetrics().height(), tabIcon(index).isNull() ? 0 : iconSize().height());
    return std::max(0, TabCloseButton::Side - contents);
}

QSize PageTabBar::minimumTabSizeHint(int index) const
{
    return m_tabWidth > 0 ? tabSizeHint(index) : QTabBar::minimumTabSizeHint(index);
}

void PageTabBar::tabInserted(int index)
{
    m_pages.insert(m_pages.begin() + index, Page{m_nextId++, -1, 0, true});
    updateCloseButton(index);
    QTabBar::tabInserted(index);
}

void PageTabBar::tabRemoved(int index)
{
    m_pages.erase(m_pages.begin() + index);
    QTabBar::tabRemoved(index);
}

void PageTabBar::resizeEvent(QResizeEvent *event)
{
    QTabBar::resizeEvent(event);
    Q_EMIT resized();
}

int PageTabBar::indexOfPage(quint64 id) const
{
    const auto found = std::find_if(m_pages.begin(), m_pages.end(),
                                    [id](const Page &page) { return page.id == id; });
    return found == m_pages.end() ? -1 : int(found - m_pages.begin());
}

void PageTabBar::updateCloseButton(int index)
{
    const bool wanted = m_showCloseBtns && m_pages[size_t(index)].useCloseBtn;
    QWidget *current = tabButton(index, QTabBar::RightSide);
    if (wanted == (current != nullptr))
        return;
    if (!wanted) {
        setTabButton(index, QTabBar::RightSide, nullptr);
        delete current;
        return;
    }
    auto *button = new TabCloseButton(this);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setToolTip(m_closeBtnToolTip);
    // Said with the tab's caption, since the button stands apart from its tab in the tree.
    button->setAccessibleName(u"%1 «%2»"_s.arg(m_closeBtnToolTip, tabText(index).remove(u'&')));
    const quint64 id = m_pages[size_t(index)].id;
    connect(button, &QToolButton::clicked, this, [this, id] { requestClose(id); });
    setTabButton(index, QTabBar::RightSide, button);
}

void PageTabBar::requestClose(quint64 id)
{
    const int index = indexOfPage(id);
    if (index < 0)
        return;
    bool canClose = true;
    TabCloseAction action = TabCloseAction::Free;
    Q_EMIT closeBtnClick(index, &canClose, &action);
    // The handler may have removed the page itself; then no other page is taken in its place.
    const int now = indexOfPage(id);
    if (!canClose || now < 0)
        return;
    if (action == TabCloseAction::Free) {
        removePage(now);
    } else {
        Silently silently(this);
        setTabVisible(now, false);
    }
}

PageControl::PageControl(QWidget *parent)
    : QTabWidget(parent)
    , m_tabBar(new PageTabBar(this))
{
    m_tabBar->m_pageControl = this;
    // The pages' captions are shown whole, whatever the font.
    m_tabBar->m_tabWidthIsLeast = true;
    setTabBar(m_tabBar);
}

int PageControl::addPage(QWidget *page, const QString &caption)
{
    PageTabBar::Silently silently(m_tabBar);
    return addTab(page, caption);
}

void PageControl::freePage(int index)
{
    QWidget *page = widget(index);
    removeTab(index);
    delete page;
}
