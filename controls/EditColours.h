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

// The error colours of an edit whose text is not taken as typed: dark red on pale red, 6:1.
inline constexpr QColor EditErrorText{176, 0, 32};
inline constexpr QColor EditErrorBase{255, 232, 230};

// Shows an edit in the error colours, or in its own again.
inline void markEditError(QWidget *edit, bool error)
{
    if (!error) {
        useEditColours(edit);
        return;
    }
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, EditErrorText);
    palette.setColor(QPalette::Base, EditErrorBase);
    edit->setPalette(palette);
}
