#include "controls/ScreenReaderSupport.h"

#include "controls/DataGrid.h"
#include "controls/LineEditAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

QAccessibleInterface *screenReaderFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Kinds of frame that Qt knows better (labels, scroll areas, splitters) are asked for by
    // their own class names first and stay Qt's.
    if (className == QLatin1StringView("QFrame"))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    if (className == QLatin1StringView("QLineEdit"))
        return new LineEditAccessible(static_cast<QLineEdit *>(widget));
    return nullptr;
}

// Tells a screen reader of the focus on the deepest object that has it (a grid's current cell,
// say), as if it had just moved there.
void tellFocus(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    for (QAccessibleInterface *child = iface ? iface->focusChild() : nullptr;
         child && child != iface; child = iface->focusChild()) {
        iface = child;
    }
    if (!iface)
        return;
    QAccessibleEvent event(iface, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// How deep the program is in answering requests of Qt's AT-SPI bridge.
int bridgeRequests = 0;

class FocusForScreenReaders final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MetaCall:
            // Qt's bridge gets each request of a screen reader as a call queued to its adaptor;
            // the request is answered while that call is delivered.
            if (watched->inherits("AtSpiAdaptor")) {
                ++bridgeRequests;
                watched->event(event);
                --bridgeRequests;
                return true;
            }
            break;
        case QEvent::ShortcutOverride:
            // The window system's own, as the key goes down (Qt sends more as it delivers the
            // press).
            if (event->spontaneous() && isAltKey(event))
                m_altWentDown = ++m_moments;
            break;
        case QEvent::KeyPress:
            m_keyboard = true;
            // With a screen reader listening, Qt's bridge holds every key press until the reader
            // has seen it, then delivers it again; the shortcut of Alt and a letter has acted by
            // then. A menu that the letter opened would take the late Alt as the user's Alt and
            // close at once. An Alt that went down before the menu showed is not for the menu.
            if (isAltKey(event)) {
                const auto *menu = qobject_cast<QMenu *>(watched);
                if (menu && menu->property(ShownAt).toULongLong() > m_altWentDown)
                    return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_keyboard = false;
            break;
        case QEvent::Show:
            if (auto *menu = qobject_cast<QMenu *>(watched)) {
                menu->setProperty(ShownAt, ++m_moments);
                if (m_keyboard)
                    startOnFirstItem(menu);
            }
            break;
        case QEvent::FocusIn:
            if (QAccessible::isActive())
                return focusIn(watched, static_cast<QFocusEvent *>(event)->reason());
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr const char *ShownAt = "kelvoraShownAt";

    static bool isAltKey(const QEvent *event)
    {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key == Qt::Key_Alt || key == Qt::Key_Meta;
    }

    static void startOnFirstItem(QMenu *menu)
    {
        if (menu->activeAction())
            return;
        for (QAction *action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                return;
            }
        }
    }

    // True when the event is for the edit later.
    bool focusIn(QObject *watched, Qt::FocusReason reason)
    {
        // A line edit moves its caret or selects all as it handles the focus coming by Tab,
        // and Qt tells of the focus only after that. The edit handles it once the focus has
        // been told, if it still has the focus then.
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && !m_handingOn
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::ShortcutFocusReason)) {
            QMetaObject::invokeMethod(
                this,
                [this, edit = QPointer<QLineEdit>(edit), reason] {
                    if (!edit || !edit->hasFocus())
                        return;
                    m_handingOn = true;
                    QFocusEvent focus(QEvent::FocusIn, reason);
                    QCoreApplication::sendEvent(edit, &focus);
                    m_handingOn = false;
                },
                Qt::QueuedConnection);
            return true;
        }
        // A child window takes the focus and hands it on to a control of its own; Qt tells of
        // the window after the control. The control is told again once that is done. (A grid
        // tells of its current cell itself.)
        if (qobject_cast<QMdiSubWindow *>(watched)) {
            QMetaObject::invokeMethod(
                qApp,
                [window = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                    QWidget *focus = QApplication::focusWidget();
                    if (window && focus && focus != window && window->isAncestorOf(focus)
                        && !qobject_cast<DataGrid *>(focus)) {
                        tellFocus(focus);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    bool m_keyboard = false;
    bool m_handingOn = false;
    // Events in order: when Alt last went down, and (on each menu) when it showed.
    qulonglong m_moments = 0;
    qulonglong m_altWentDown = 0;
};

} // namespace

void installScreenReaderSupport()
{
    static const bool installed = [] {
        QAccessible::installFactory(screenReaderFactory);
        qApp->installEventFilter(new FocusForScreenReaders(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

bool answeringScreenReader()
{
    return bridgeRequests > 0;
}
