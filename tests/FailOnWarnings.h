#pragma once

#include "tests/HarmlessQtMessages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QTest>
#include <QThread>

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
