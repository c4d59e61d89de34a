#pragma once

#include <QString>
#include <QStringView>

// Qt's own messages that say nothing about the program. They are dropped, so they neither fail a
// test, use up the test log's warning budget nor bury the benchmark's table.
inline bool harmlessQtMessage(const QString &message)
{
    static const char16_t *const harmless[] = {
        // The offscreen platform has no window manager to hand a window's size hints to, to
        // raise a window or to grab the keyboard for a popup. It says so each time.
        u"This plugin does not support propagateSizeHints()",
        u"This plugin does not support raise()",
        u"This plugin does not support grabbing the keyboard",
    };
    for (const char16_t *text : harmless) {
        if (message.contains(QStringView(text)))
            return true;
    }
    return false;
}
