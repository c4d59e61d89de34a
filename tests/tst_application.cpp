// What the program sets up for all its windows: Qt's system locale in Russian whatever the
// session says, and keys with Alt that never type into an edit.
#include "cardlist/UFormCardList.h"
#include "controls/DateEdit.h"
#include "mainwindow/frmMainForm.h"
#include "tests/GuiTestMain.h"
#include "tests/MainWindowFixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { failOnWarnings(); }

    void qtsOwnFormatsAreRussian();
    void altWithALetterNeverTypes_data();
    void altWithALetterNeverTypes();
    void altInTheNameFilter();
};

// The file dialog lists files through QFileSystemModel, which formats sizes and dates by the
// system locale. The session here says C (ctest sets LC_ALL=C.UTF-8), whose formats are
// "1.95 KiB" and English month names.
void TestApplication::qtsOwnFormatsAreRussian()
{
    QCOMPARE(QLocale::system().language(), QLocale::Russian);
    // The session's variable is back as it was, for the C library and any child process.
    QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"отчёт.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'x'));
    QVERIFY(file.flush()); // before the time is set, or writing sets it anew
    const QDateTime modified(QDate(2021, 3, 4), QTime(10, 0));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(dir.path());
    QTRY_VERIFY(!loaded.isEmpty() && model.rowCount(root) == 1);
    const QModelIndex row = model.index(0, 0, root);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QCOMPARE(model.index(row.row(), 1, root).data().toString(), russian.formattedDataSize(2000));
    QVERIFY(model.index(row.row(), 1, root).data().toString().contains(u','));
    QCOMPARE(model.index(row.row(), 3, root).data().toString(), u"04.03.2021 10:00"_s);
}

void TestApplication::altWithALetterNeverTypes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("types");

    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    for (const QString &control : {u"line edit"_s, u"date edit"_s, u"spin box"_s, u"text edit"_s}) {
        const QByteArray utf8 = control.toUtf8();
        const char *name = utf8.constData();
        // The key of "К" with the Latin layout active: it opens no menu, and types nothing.
        QTest::addRow("%s: Alt+R", name) << control << int(Qt::Key_R) << u"r"_s << alt << false;
        QTest::addRow("%s: Alt+Shift+R", name)
            << control << int(Qt::Key_R) << u"R"_s << (alt | shift) << false;
        QTest::addRow("%s: Alt+1", name) << control << int(Qt::Key_1) << u"1"_s << alt << false;
        // The same key with the Russian layout, if no menu has it.
        QTest::addRow("%s: Alt+Д", name) << control << int(Qt::Key_L) << u"д"_s << alt << false;
        // Without Alt the key types as ever; Ctrl+Alt is AltGr on some systems.
        QTest::addRow("%s: 1", name) << control << int(Qt::Key_1) << u"1"_s << 0 << true;
        QTest::addRow("%s: Ctrl+Alt+1", name)
            << control << int(Qt::Key_1) << u"1"_s << (alt | ctrl) << true;
    }
}

void TestApplication::altWithALetterNeverTypes()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(bool, types);

    std::unique_ptr<QWidget> widget;
    std::function<QString()> contents;
    if (control == u"line edit") {
        auto *edit = new QLineEdit;
        widget.reset(edit);
        contents = [edit] { return edit->text(); };
    } else if (control == u"date edit") {
        auto *edit = new DateEdit;
        widget.reset(edit);
        contents = [edit] { return edit->text(); };
    } else if (control == u"spin box") {
        auto *spin = new QSpinBox;
        spin->setRange(0, 99);
        spin->setValue(0);
        widget.reset(spin);
        contents = [spin] { return spin->text(); };
    } else {
        auto *edit = new QPlainTextEdit;
        widget.reset(edit);
        contents = [edit] { return edit->toPlainText(); };
    }
    widget->show();
    widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    const QString before = contents();

    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : widget.get();
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(contents() != before, types);
}

// The case met in the list: Alt+R with the Latin layout typed "r" into the name filter and
// filtered the list.
void TestApplication::altInTheNameFilter()
{
    std::unique_ptr<TfrmMain> main;
    QVERIFY(showMainWindow(main));
    main->Action2Execute();
    TfrmViewPersonsList *list = frmViewPersonsList;
    QVERIFY(list);
    main->activateWindow();
    list->edtFamily->setFocus();
    QTRY_VERIFY(list->edtFamily->hasFocus());

    QTest::sendKeyEvent(QTest::Click, list->edtFamily, Qt::Key_R, u"r"_s, Qt::AltModifier);
    QCOMPARE(list->edtFamily->text(), QString());
    QVERIFY(!list->TimerFind->isActive());
    QVERIFY(!list->filterActive(TfrmViewPersonsList::ByName));

    // Typing itself still reaches the filter.
    QTest::sendKeyEvent(QTest::Click, list->edtFamily, Qt::Key_unknown, u"и"_s, Qt::NoModifier);
    QCOMPARE(list->edtFamily->text(), u"и"_s);
    QVERIFY(list->TimerFind->isActive());
}

KELVORA_GUI_TEST_MAIN(TestApplication)
#include "tst_application.moc"
