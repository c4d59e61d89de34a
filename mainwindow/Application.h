#pragma once

class QApplication;

// Makes Qt's system locale Russian for the whole run, whatever the session's locale says. Qt's own
// dialogs format some values by the system locale rather than by the program's default locale
// (the file dialog's sizes and dates, for one). Call it first thing in main(), before the
// application object exists: Qt reads the system locale once, at its first use.
void useRussianSystemLocale();

// What the program sets up before its first window: the Russian locale and Qt's own Russian
// texts, fonts, the skin, and keys that never type into an edit with Alt held. Tests call it too,
// so they see what a user sees.
void setUpApplication(QApplication &app);
