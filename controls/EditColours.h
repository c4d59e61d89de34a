#pragma once

#include "controls/Skin.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

// The card index's edits have their own colours, used where the skin sets no others: the skin's
// edit text on white.
inline void useEditColours(QWidget *edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, Skin::EditText);
    palette.setColor(QPalette::Base, Qt::white);
    edit->setPalette(palette);
}
