#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QTest>
#include <QThread>

// Qt's own messages that say nothing about the program. They are dropped, so they neither fail a
// test nor use up the test log's warning budget.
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

// A quiet terminal: every other warning or critical message fails the test function (and data
// row) that caused it, naming the message. A warning the test announces with
// QTest::ignoreMessage is still taken as expected: the failure goes through QtTest's own
// failOnWarning, which looks at the ignored messages first. A critical message always fails.
//
// QtTest installs its message handler when a run starts, so this is called from initTestCase();
// it sits in front of QtTest's handler and hands every message on to it.
inline void failOnWarnings()
{
    static QtMessageHandler testLog = nullptr;
    testLog = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (harmlessQtMessage(message))
                return;
            // QtTest's list of failing messages is kept per test function and data row, and
            // belongs to the test's thread; a message of another thread is only shown.
            const bool inTest = QTest::currentTestFunction()
                && QThread::currentThread() == QCoreApplication::instance()->thread();
            if (inTest && type == QtWarningMsg) {
                static QByteArray row;
                static QSet<QString> registered;
                const QByteArray now = QByteArray(QTest::currentTestFunction()) + '/'
                    + QByteArray(QTest::currentDataTag());
                if (now != row) {
                    row = now;
                    registered.clear();
                }
                if (!registered.contains(message)) {
                    registered.insert(message);
                    QTest::failOnWarning(message.toUtf8().constData());
                }
            }
            testLog(type, context, message);
            if (inTest && type == QtCriticalMsg) {
                const QByteArray failure = "Received a critical message: " + message.toUtf8();
                // A release build's messages carry no place of their own.
                if (context.file)
                    QTest::qFail(failure.constData(), context.file, context.line);
                else
                    QTest::qFail(failure.constData(), __FILE__, __LINE__);
            }
        });
}
