#include "controls/DropDownList.h"

#include <QAbstractItemView>
#include <QKeyEvent>

DropDownList::DropDownList(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // QComboBox reports a change by the user (keys, wheel) as activated(); with the list open the
    // choice counts when the list closes instead.
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_listShown)
            Q_EMIT choiceMade();
    });
}

void DropDownList::showPopup()
{
    QComboBox::showPopup();
    // The list's popup frame is the view's top-level window. Every way of closing the list ends
    // in that window's hide event, including those that do not pass through hidePopup() (a click
    // outside the popup, the window losing activation), and on every Qt version.
    QWidget *container = view() ? view()->window() : nullptr;
    if (container && container != m_container && container != window()) {
        if (m_container)
            m_container->removeEventFilter(this);
        m_container = container;
        m_container->installEventFilter(this);
    }
    if (view() && view() != m_view) {
        if (m_view)
            m_view->removeEventFilter(this);
        m_view = view();
        m_view->installEventFilter(this);
    }
    m_listShown = m_container && m_container->isVisible();
}

void DropDownList::hidePopup()
{
    QComboBox::hidePopup();
    if (m_listShown && !(m_container && m_container->isVisible()))
        listHidden();
}

bool DropDownList::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+Up closes the open list as Alt+Down and F4 do (Qt's list handles only those two).
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up && key->modifiers().testFlag(Qt::AltModifier)) {
            hidePopup();
            return true;
        }
    }
    if (watched == m_container && event->type() == QEvent::Hide && m_listShown)
        listHidden();
    return QComboBox::eventFilter(watched, event);
}

void DropDownList::listHidden()
{
    m_listShown = false;
    Q_EMIT closeUp();
    Q_EMIT choiceMade();
}
