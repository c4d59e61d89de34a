#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>

// Answers the next modal dialog (or popup menu) of kind W that the program opens while this
// object lives. Arm it, then do what opens the dialog: the answer runs inside the dialog's own
// event loop. Whatever the answer does, the dialog is closed after it, so a failed QVERIFY in the
// answer (which returns from it early) fails the test and never leaves the run hanging in exec().
// A modal of another kind is a failure too, and is closed.
//
//     ModalAnswer<QMessageBox> box([&](QMessageBox &b) { b.button(QMessageBox::Ok)->click(); });
//     QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
//     QVERIFY(box.answered());
//
// The dialog opens synchronously inside what the test did, so once that returns, answered()
// and opened() are final: "nothing was asked" is simply !opened(), with no wait.
template<typename W = QWidget>
class ModalAnswer final
{
    static_assert(std::is_base_of_v<QWidget, W>);

public:
    explicit ModalAnswer(std::function<void(W &)> answer)
        : m_answer(std::move(answer))
        , m_outer(current())
    {
        // The dialog is usually up at the first tick; polling covers code that spins the event
        // loop before it opens one. It stops with this object, so nothing is left armed.
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { look(); });
        m_poll.start();
    }
    ~ModalAnswer() { m_poll.stop(); }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // A dialog of kind W opened, so the answer ran.
    bool opened() const { return m_opened; }
    // The answer ran to its end with no failed check.
    bool answered() const { return m_answered; }

private:
    static QWidget *current()
    {
        if constexpr (std::is_base_of_v<QMenu, W>)
            return QApplication::activePopupWidget();
        else
            return QApplication::activeModalWidget();
    }

    static void dismiss(QWidget *widget)
    {
        if (!widget || !widget->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject(); // ends exec(), also where closing by the title bar is refused
        if (widget->isVisible())
            widget->close();
        if (widget->isVisible())
            widget->hide();
    }

    void look()
    {
        QWidget *widget = current();
        if (!widget || widget == m_outer)
            return;
        m_poll.stop();
        QPointer<QWidget> open = widget;
        auto *wanted = qobject_cast<W *>(widget);
        if (!wanted) {
            const QByteArray what = QByteArray("an unexpected modal window opened: ")
                + widget->metaObject()->className();
            QTest::qFail(what.constData(), __FILE__, __LINE__);
            dismiss(widget);
            return;
        }
        m_opened = true;
        m_answer(*wanted);
        m_answered = !QTest::currentTestFailed();
        dismiss(open);
    }

    std::function<void(W &)> m_answer;
    QPointer<QWidget> m_outer; // a dialog already open when armed is not the one to answer
    QTimer m_poll;
    bool m_opened = false;
    bool m_answered = false;
};
