#include "controls/DropDownList.h"

#include <QAbstractItemView>
#include <QKeyEvent>

DropDownList::DropDownList(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // QComboBox reports a change by the user (keys, wheel, a pick from the list) as activated(),
    // once the new item is current. A pick from the open list closes the list first and is
    // reported then, as the closing; with the list open nothing is reported yet.
    connect(this, &QComboBox::activated, this, [this] {
        if (m_listShown)
            return;
        if (m_closePending)
            reportClosing();
        else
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
    // QComboBox hides the list before it makes the picked item current (a click on an item,
    // Enter), so the closing is not reported here: the pick that may follow in the same event
    // reports it with the new item current, and a closing without a pick (Escape, F4, Alt+Up, a
    // click elsewhere) is reported as soon as that event is over.
    m_closePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closePending)
                reportClosing();
        },
        Qt::QueuedConnection);
}

void DropDownList::reportClosing()
{
    m_closePending = false;
    Q_EMIT closeUp();
    Q_EMIT choiceMade();
}
