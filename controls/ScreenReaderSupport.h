#pragma once

// What the program adds to Qt's accessibility so that a screen reader hears it right, installed
// once per program (the main window does so before it makes anything):
//  - plain panels (QFrame) report the role of a panel, not the role of a window's frame, which a
//    screen reader takes for an unnamed window;
//  - line edits read their label and their whole text (LineEditAccessible);
//  - a line edit that the focus reaches by Tab moves its caret or selects all after Qt has told
//    of the focus, not before: a screen reader that hears of the caret first takes that for
//    the focus moving and reads neither the edit's name nor its text;
//  - a menu opened from the keyboard starts on its first item, whose focus is what tells a
//    screen reader that a menu opened (the menu bar's menus already do so);
//  - a menu that Alt and its letter opened stays open when the screen reader hands the Alt
//    press on late (Qt's bridge holds every key until the reader has seen it);
//  - when the focus passes through a child window on its way to one of its controls (Tab from
//    the last control to the first), the control is told last, not the window;
//  - it notes when a request of Qt's AT-SPI bridge is being answered (answeringScreenReader()).
void installScreenReaderSupport();

// True while the program answers a screen reader's request through Qt's AT-SPI bridge.
bool answeringScreenReader();
