#include "mainwindow/MdiChild.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

MdiChild::MdiChild(QMdiArea *area)
{
    setAttribute(Qt::WA_DeleteOnClose);
    area->addSubWindow(this);
    // The main window's "Закрыть окно" answers Ctrl+F4 wherever the focus is. The same key on
    // the window's own menu would make it ambiguous, and an ambiguous key does nothing.
    if (QMenu *menu = systemMenu()) {
        for (QAction *action : menu->actions()) {
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                action->setShortcuts({});
        }
    }
}

void MdiChild::setClientSize(QSize size)
{
    // QMdiSubWindow keeps its frame and title bar in its contents margins once it is polished.
    ensurePolished();
    const QMargins frame = contentsMargins();
    resize(size.grownBy(frame));
}
