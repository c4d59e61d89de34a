#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// Accessibility switched on as an attached screen reader switches it: through the platform's
// accessibility, which makes QAccessible::isActive() true, so that Qt's widgets send their events
// and keep their accessible objects up to date. QAccessible::setActive() alone only tells the
// observers and leaves isActive() false. (Qt's private GUI headers: qt6-base-private-dev.)
inline bool setScreenReaderActive(bool active)
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *platform = integration ? integration->accessibility() : nullptr;
    if (!platform)
        return false;
    platform->setActive(active);
    return QAccessible::isActive() == active;
}

// The accessibility events as a client receives them, each resolved to its object when it
// arrives, as the AT-SPI bridge resolves it. While one log lives it takes the events instead of
// the platform.
class AccessibleEventLog final
{
public:
    struct Event
    {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object; // the event's object (for a cell, none)
        QAccessible::Id id = 0; // the object it names
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        int row = -1; // a cell's row and column in its table
        int column = -1;
    };

    AccessibleEventLog()
    {
        s_log = this;
        m_previous = QAccessible::installUpdateHandler(&AccessibleEventLog::record);
    }
    ~AccessibleEventLog()
    {
        QAccessible::installUpdateHandler(m_previous);
        s_log = nullptr;
    }
    AccessibleEventLog(const AccessibleEventLog &) = delete;
    AccessibleEventLog &operator=(const AccessibleEventLog &) = delete;

    QList<Event> events;

    QList<Event> ofType(QAccessible::Event type) const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.type == type)
                found.append(event);
        }
        return found;
    }
    // The last focus event; a default one when there was none.
    Event lastFocus() const
    {
        const QList<Event> focus = ofType(QAccessible::Focus);
        return focus.isEmpty() ? Event() : focus.last();
    }
    void clear() { events.clear(); }

private:
    static void record(QAccessibleEvent *event)
    {
        if (!s_log)
            return;
        Event entry;
        entry.type = event->type();
        entry.object = event->object();
        // Only what a screen reader presents is resolved: resolving every event would make
        // interfaces for widgets that are still being built.
        if (entry.type == QAccessible::Focus || entry.type == QAccessible::ObjectDestroyed) {
            if (QAccessibleInterface *iface = event->accessibleInterface()) {
                entry.id = QAccessible::uniqueId(iface);
                entry.role = iface->role();
                entry.name = iface->text(QAccessible::Name);
                if (QAccessibleTableCellInterface *cell = iface->tableCellInterface()) {
                    entry.row = cell->rowIndex();
                    entry.column = cell->columnIndex();
                }
            }
        }
        s_log->events.append(entry);
    }

    inline static AccessibleEventLog *s_log = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
};
