#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QObject>
#include <QScrollBar>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

// Names for the parts that Qt's own widgets make without one, so that a screen reader has
// something to say for each; and the right role for plain panels.

// Every scroll bar below `root` by its direction.
inline void nameScrollBars(QWidget *root)
{
    for (QScrollBar *bar : root->findChildren<QScrollBar *>()) {
        if (bar->accessibleName().isEmpty()) {
            bar->setAccessibleName(bar->orientation() == Qt::Horizontal
                                       ? QStringLiteral("Прокрутка по горизонтали")
                                       : QStringLiteral("Прокрутка по вертикали"));
        }
    }
}

// A tool bar and the button that shows the tools it has no room for (the only one of its buttons
// that stands for no action).
inline void nameToolBar(QToolBar *toolBar, const QString &name)
{
    // The title shows in the tool bar's context menu; Qt 6.4 reads it as the accessible name too,
    // Qt 6.8 no longer does, so the name is set as well.
    toolBar->setWindowTitle(name);
    toolBar->setAccessibleName(name);
    for (QToolButton *button : toolBar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->defaultAction() && button->accessibleName().isEmpty())
            button->setAccessibleName(QStringLiteral("Другие кнопки"));
    }
}

// Plain panels (QFrame) are panels to assistive technology. Qt gives them the role it gives a
// window's frame, so a screen reader counts each as a window and asks for its name. Once per
// program; kinds of frame that Qt knows better (labels, scroll areas, splitters) stay Qt's.
inline void givePanelsThePanelRole()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString &className, QObject *object) -> QAccessibleInterface * {
                if (className != QLatin1StringView("QFrame") || !object || !object->isWidgetType())
                    return nullptr;
                return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Pane);
            });
        return true;
    }();
    Q_UNUSED(installed);
}

// A menu that opens from the keyboard starts on its first item, as the menu bar's menus do: that
// item's focus is what tells a screen reader that a menu opened (a tool button's menu, opened
// with Space, otherwise says nothing). Menus opened with the mouse start on nothing, as before.
// Once per program.
class KeyboardMenuStart final : public QObject
{
public:
    using QObject::QObject;

    static void install()
    {
        static KeyboardMenuStart *const filter = [] {
            auto *created = new KeyboardMenuStart(qApp);
            qApp->installEventFilter(created);
            return created;
        }();
        Q_UNUSED(filter);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_keyboard = false;
            break;
        case QEvent::Show:
            if (auto *menu = qobject_cast<QMenu *>(watched);
                menu && m_keyboard && !menu->activeAction()) {
                for (QAction *action : menu->actions()) {
                    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                        menu->setActiveAction(action);
                        break;
                    }
                }
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_keyboard = false;
};
