#pragma once

#include <QAbstractButton>
#include <QScrollBar>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

// Names for the parts that Qt's own widgets make without one, so that a screen reader has
// something to say for each.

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
    toolBar->setWindowTitle(name);
    for (QToolButton *button : toolBar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->defaultAction() && button->accessibleName().isEmpty())
            button->setAccessibleName(QStringLiteral("Другие кнопки"));
    }
}
