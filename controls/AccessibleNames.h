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
    // The title shows in the tool bar's context menu; Qt 6.4 reads it as the accessible name too,
    // Qt 6.8 no longer does, so the name is set as well.
    toolBar->setWindowTitle(name);
    toolBar->setAccessibleName(name);
    for (QToolButton *button : toolBar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->defaultAction() && button->accessibleName().isEmpty())
            button->setAccessibleName(QStringLiteral("Другие кнопки"));
    }
}
