#pragma once

#include "mainwindow/Application.h"
#include "tests/FailOnWarnings.h"

#include <QApplication>
#include <QTest>

// The name the tests called this by before warnings failed them.
inline void quietOffscreenPlatform()
{
    failOnWarnings();
}

// The program's own set-up around a GUI test: locale, translations, fonts and skin, so the
// tests see what a user sees.
#define KELVORA_GUI_TEST_MAIN(TestClass) \
    int main(int argc, char *argv[]) \
    { \
        useRussianSystemLocale(); \
        QApplication app(argc, argv); \
        setUpApplication(app); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }
