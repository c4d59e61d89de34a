// Mouse events go through the window system as a real click does, so an open drop-down sees
// clicks outside it.
#define QTEST_QPA_MOUSE_HANDLING

#include "controls/DateEdit.h"

#include "carddata/DayNumber.h"
#include "tests/FailOnWarnings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The blank edit as displayText() shows it: a space in each of the eight digit places, with both
// dots kept, ten characters in all. startsBlank expects text() of the same edit to be just "..".
const QString Blank = QStringLiteral("  .  .    ");

// Day number of a calendar date as DayNumber counts it. The valueRule rows make 30.12.1899 day 0,
// so 01.01.1900 is day 2 and 29.12.1899 is day -1.
int dayOf(int year, int month, int day)
{
    return DayNumber::fromDate(QDate(year, month, day));
}

// An edit shown in a window of its own, placed where the test wants it.
std::unique_ptr<DateEdit> shownEdit(QPoint at = QPoint(40, 40))
{
    // The edit is a top-level window here, so `at` is a screen position. Returning nullptr when
    // the window is never exposed lets each caller stop at QVERIFY(edit) instead of sending clicks
    // to a window that is not on screen.
    auto edit = std::make_unique<DateEdit>();
    // 86 x 21 is the size of the filter panel's edit, which textFitsBesideTheButton measures
    // against.
    edit->setGeometry(QRect(at, QSize(86, 21)));
    edit->show();
    edit->activateWindow();
    if (!QTest::qWaitForWindowExposed(edit.get()))
        return nullptr;
    return edit;
}

// A date edit with a second edit after it in one window, so the user can leave it with Tab.
struct EditInAWindow
{
    // After focusedEdit puts edit and next into its layout, the window owns both as children and
    // deletes them with itself. The struct never deletes the raw pointers.
    QWidget window;
    DateEdit *edit = new DateEdit;
    QLineEdit *next = new QLineEdit;
};

// The start text is set before the window is shown, and focus goes to the date edit. The fixture
// comes back only if the window is active and the edit really has focus, because typedAndPasted
// sends its keys and its Tab to whatever has focus.
std::unique_ptr<EditInAWindow> focusedEdit(const QString &text)
{
    auto fixture = std::make_unique<EditInAWindow>();
    auto *layout = new QHBoxLayout(&fixture->window);
    layout->addWidget(fixture->edit);
    layout->addWidget(fixture->next);
    fixture->edit->setText(text);
    fixture->window.show();
    fixture->window.activateWindow();
    fixture->edit->setFocus();
    if (!QTest::qWaitForWindowActive(&fixture->window) || !fixture->edit->hasFocus())
        return nullptr;
    return fixture;
}

QToolButton *calendarButton(DateEdit &edit)
{
    // Looked up by object name. Returns null when the edit has no tool button of that name, which
    // startsBlank rules out.
    return edit.findChild<QToolButton *>(QStringLiteral("calendarButton"));
}

// Opens the drop-down with a click on the button, as the user does.
QCalendarWidget *openCalendar(DateEdit &edit)
{
    QToolButton *button = calendarButton(edit);
    if (!button)
        return nullptr;
    // Because QTEST_QPA_MOUSE_HANDLING is defined, this click passes through the window system
    // like a real one.
    QTest::mouseClick(button, Qt::LeftButton);
    // The drop-down is found by object name only after the click. Null means it is absent or not
    // visible, so a non-null result proves the click opened it. calendarStartsAtTheDate also
    // expects the same widget to come back on a second opening.
    auto *calendar = edit.findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    if (!calendar || !calendar->isVisible())
        return nullptr;
    return calendar;
}

QAbstractItemView *dayTable(QCalendarWidget *calendar)
{
    // The first item view under the calendar, taken to be its table of days.
    return calendar->findChild<QAbstractItemView *>();
}

// The cell of the month shown that displays this day of the month.
QModelIndex cellOfDay(QAbstractItemView *table, int dayOfMonth)
{
    // Scans in reading order and returns the first cell whose display text is that number. Cells
    // of the neighbouring months also carry numbers, so a number shown twice yields its first
    // cell. The weekday header row never matches a number.
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (index.data().toString() == QString::number(dayOfMonth))
                return index;
        }
    }
    // An invalid index when no cell shows the number; callers check isValid before clicking.
    return {};
}

} // namespace

// QTEST_MAIN runs the slots in declaration order. Each slot with a _data partner runs once per row
// of that table.
class TestDateEdit final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void valueRule_data();
    void valueRule();
    void anyTextIsSafe();

    void startsBlank();
    void setDate_data();
    void setDate();
    void setTextAndClear();

    void typing_data();
    void typing();
    void clickIntoADateKeepsThePlace();
    void blankingDigits_data();
    void blankingDigits();

    void calendarStartsAtTheDate_data();
    void calendarStartsAtTheDate();
    void calendarStaysOnScreen_data();
    void calendarStaysOnScreen();
    void pickByClick();
    void pickByKeyboard();
    void escapeLeavesTheDate();
    void clickElsewhereLeavesTheDate();
    void readOnlyEditDoesNotDropDown();

    void textFitsBesideTheButton_data();
    void textFitsBesideTheButton();

    void typedAndPasted_data();
    void typedAndPasted();
    void everyWayOfPasting_data();
    void everyWayOfPasting();
};

void TestDateEdit::initTestCase()
{
    failOnWarnings();
    // Set before any edit is built. calendarStartsAtTheDate checks this locale on the calendar
    // (Russian language, Monday first), and the tool-tip texts in typedAndPasted are Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestDateEdit::valueRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("shownAsIs"); // the edit can hold exactly this text

    // `none` is an invalid QDate, and every text that is no date gives day 0. A real 30.12.1899 is
    // also day 0 (see the rows below), so only dateFromText tells the two apart.
    const QDate none;
    QTest::newRow("complete date")
        << u"01.01.1960"_s << QDate(1960, 1, 1) << dayOf(1960, 1, 1) << true;
    QTest::newRow("blank, as shown") << Blank << none << 0 << true;
    // ".." is what text() returns for a blank edit. The edit cannot display it as is, so the
    // widget half of the test skips this row.
    QTest::newRow("blank, as text()") << u".."_s << none << 0 << false;
    QTest::newRow("day only") << u"15.  .    "_s << none << 0 << true;
    QTest::newRow("day and month") << u"15.06.    "_s << none << 0 << true;
    QTest::newRow("two year digits") << u"15.06.19  "_s << none << 0 << true;
    QTest::newRow("three year digits") << u"15.06.196 "_s << none << 0 << true;
    QTest::newRow("blank inside year") << u"15.06.19 0"_s << none << 0 << true;
    QTest::newRow("one day digit") << u"5 .06.1960"_s << none << 0 << true;
    QTest::newRow("one month digit") << u"15. 6.1960"_s << none << 0 << true;
    // Without zero padding the digits do not sit in the edit's fixed places. setText would reshape
    // the text, so displayText could not match it.
    QTest::newRow("partial, as text()") << u"15.6.1960"_s << none << 0 << false;
    // The shape is complete and the edit holds it verbatim, but no such day exists, so the value
    // is none. The same holds for the other impossible dates below.
    QTest::newRow("31 February") << u"31.02.1960"_s << none << 0 << true;
    QTest::newRow("29 February, leap year")
        << u"29.02.1960"_s << QDate(1960, 2, 29) << dayOf(1960, 2, 29) << true;
    QTest::newRow("29 February, 2000")
        << u"29.02.2000"_s << QDate(2000, 2, 29) << dayOf(2000, 2, 29) << true;
    QTest::newRow("29 February, common year") << u"29.02.1961"_s << none << 0 << true;
    // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
    // and does.
    QTest::newRow("29 February, 1900") << u"29.02.1900"_s << none << 0 << true;
    QTest::newRow("31 April") << u"31.04.1960"_s << none << 0 << true;
    QTest::newRow("day 00") << u"00.06.1960"_s << none << 0 << true;
    QTest::newRow("month 00") << u"15.00.1960"_s << none << 0 << true;
    QTest::newRow("month 13") << u"15.13.1960"_s << none << 0 << true;
    QTest::newRow("day 32") << u"32.01.1960"_s << none << 0 << true;
    // QDate has no year 0, so 0000 is refused, while 0001 is the first accepted year.
    QTest::newRow("year 0000") << u"01.01.0000"_s << none << 0 << true;
    QTest::newRow("year 0001") << u"01.01.0001"_s << QDate(1, 1, 1) << dayOf(1, 1, 1) << true;
    QTest::newRow("last date") << u"31.12.9999"_s << QDate(9999, 12, 31) << dayOf(9999, 12, 31)
                               << true;
    QTest::newRow("30.12.1899 is day 0") << u"30.12.1899"_s << QDate(1899, 12, 30) << 0 << true;
    QTest::newRow("31.12.1899 is day 1") << u"31.12.1899"_s << QDate(1899, 12, 31) << 1 << true;
    QTest::newRow("01.01.1900 is day 2") << u"01.01.1900"_s << QDate(1900, 1, 1) << 2 << true;
    QTest::newRow("29.12.1899 is day -1") << u"29.12.1899"_s << QDate(1899, 12, 29) << -1 << true;
    // The rows from here on are wrong in length, separators, characters or signs. They are checked
    // only through the static functions, since the edit would not hold them as written.
    QTest::newRow("empty string") << QString() << none << 0 << false;
    QTest::newRow("other separators") << u"01/01/1960"_s << none << 0 << false;
    QTest::newRow("letters") << u"ab.cd.efgh"_s << none << 0 << false;
    QTest::newRow("sign in the day") << u"+1.01.1960"_s << none << 0 << false;
    QTest::newRow("non-ASCII digits") << u"٠١.٠١.١٩٦٠"_s << none << 0 << false;
    QTest::newRow("leading space") << u" 01.01.1960"_s << none << 0 << false;
    QTest::newRow("trailing character") << u"01.01.19601"_s << none << 0 << false;
    QTest::newRow("cut short") << u"01.01.196"_s << none << 0 << false;
    // 5000 digits: the parsers must refuse an overlong text outright rather than read numbers out
    // of it.
    QTest::newRow("long junk") << QString(5000, u'9') << none << 0 << false;
}

void TestDateEdit::valueRule()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(int, day);
    QFETCH(bool, shownAsIs);

    // The static parsers are checked first, with no widget involved.
    QCOMPARE(DateEdit::dateFromText(text), date);
    QCOMPARE(DateEdit::dayFromText(text), day);

    // The same text in the edit gives the same value.
    if (shownAsIs) {
        // Only rows the edit can hold character for character. For these, the widget's date() and
        // qdate() must agree with the static parsers on exactly the same text.
        DateEdit edit;
        edit.setText(text);
        QCOMPARE(edit.displayText(), text);
        QCOMPARE(edit.date(), day);
        QCOMPARE(edit.qdate(), date);
    }
}

// Random texts of every length and of characters near the expected ones: nothing crashes, and
// whatever is taken as a date is exactly that date written out.
void TestDateEdit::anyTextIsSafe()
{
    // A fixed seed, so every run produces the same 200000 texts and a failure can be repeated.
    QRandomGenerator random(20240229);
    // Besides digits, dot, spaces, slash and minus, the alphabet has a Cyrillic letter, a Latin
    // letter, a NUL and a character outside the BMP. Because at() picks a single UTF-16 unit, a
    // text can contain a lone half of that surrogate pair.
    const QString alphabet = u"0123456789.  9/-аZ\u0000\U0001F600"_s;
    int datesSeen = 0;
    for (int round = 0; round < 200000; ++round) {
        // Every fourth round gets a random length of 0 to 23 (the upper bound is exclusive); the
        // other rounds use exactly 10, the length of a whole date.
        const int length = round % 4 == 0 ? random.bounded(0, 24) : 10;
        QString text;
        for (int i = 0; i < length; ++i) {
            // Mostly digits and dots at the separator places, so real dates come up.
            const bool separatorPlace = i == 2 || i == 5;
            // A length-10 text has the full date shape when its eight other places draw digits and
            // both separator places draw dots: about 0.9^8 × (7/8)^2 ≈ 0.33 of those rounds. Only
            // some of those also carry a valid day and month.
            if (separatorPlace && random.bounded(8) != 0)
                text += u'.';
            else if (random.bounded(10) != 0)
                text += QChar(u'0' + random.bounded(10));
            else
                text += alphabet.at(random.bounded(alphabet.size()));
        }
        const QDate date = DateEdit::dateFromText(text);
        const int day = DateEdit::dayFromText(text);
        // dayFromText must equal converting dateFromText's result. So for any text that is no
        // date, the invalid QDate must come out as the same 0 through DayNumber::fromDate.
        QCOMPARE(day, DayNumber::fromDate(date));
        if (date.isValid()) {
            ++datesSeen;
            // The accepted text must be exactly the date written back as dd.MM.yyyy. Any stray,
            // missing or different character in a text taken as a date would fail here.
            QCOMPARE(DayNumber::toText(day), text);
        }
    }
    // The generator must have produced real dates too, or the check above proved nothing.
    QVERIFY2(datesSeen > 1000, qPrintable(QString::number(datesSeen)));
}

void TestDateEdit::startsBlank()
{
    DateEdit edit;
    QCOMPARE(edit.displayText(), Blank);
    QCOMPARE(edit.text(), u".."_s);
    // Ten places: two day digits, a dot, two month digits, a dot, four year digits.
    QCOMPARE(edit.maxLength(), 10);
    QCOMPARE(edit.date(), 0);
    QVERIFY(!edit.qdate().isValid());
    // The normal text colour. typedAndPasted treats any other colour as the error mark.
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(65, 65, 65));
    QCOMPARE(edit.palette().color(QPalette::Base), QColor(Qt::white));
    QVERIFY(calendarButton(edit));
}

void TestDateEdit::setDate_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");

    QTest::newRow("a birth date") << dayOf(1960, 1, 1) << u"01.01.1960"_s << dayOf(1960, 1, 1);
    QTest::newRow("day 0 blanks") << 0 << Blank << 0;
    QTest::newRow("day 1") << 1 << u"31.12.1899"_s << 1;
    QTest::newRow("day 2") << 2 << u"01.01.1900"_s << 2;
    QTest::newRow("before day 0") << -1 << u"29.12.1899"_s << -1;
    QTest::newRow("year 0001") << dayOf(1, 1, 1) << u"01.01.0001"_s << dayOf(1, 1, 1);
    QTest::newRow("year 9999") << dayOf(9999, 12, 31) << u"31.12.9999"_s << dayOf(9999, 12, 31);
    // Day numbers past 31.12.9999 or before 01.01.0001 blank the edit and read back 0, instead of
    // showing a wrapped or clipped date.
    QTest::newRow("year 10000 blanks") << dayOf(10000, 1, 1) << Blank << 0;
    QTest::newRow("year 0 blanks") << dayOf(0, 12, 31) << Blank << 0;
    // INT_MAX and INT_MIN check that converting an extreme day number neither overflows nor shows
    // a date.
    QTest::newRow("largest int blanks") << INT_MAX << Blank << 0;
    QTest::newRow("smallest int blanks") << INT_MIN << Blank << 0;
}

void TestDateEdit::setDate()
{
    QFETCH(int, day);
    QFETCH(QString, shown);
    QFETCH(int, value);

    DateEdit edit;
    // A non-blank date first, so every row that expects Blank proves setDate actually cleared the
    // old date.
    edit.setText(u"05.05.1955"_s); // a previous date must not survive
    edit.setDate(day);
    QCOMPARE(edit.displayText(), shown);
    QCOMPARE(edit.date(), value);
}

void TestDateEdit::setTextAndClear()
{
    DateEdit edit;
    QSignalSpy changed(&edit, &QLineEdit::textChanged);

    edit.setText(u"01.01.1960"_s);
    QCOMPARE(edit.date(), dayOf(1960, 1, 1));
    QCOMPARE(edit.text(), u"01.01.1960"_s);
    // One textChanged per change that is made, carrying the new text.
    QCOMPARE(changed.count(), 1);

    edit.clear();
    QCOMPARE(edit.displayText(), Blank);
    QCOMPARE(edit.date(), 0);
    QCOMPARE(changed.count(), 2);

    edit.setText(u"19.05.1987"_s);
    // setText with an empty QString blanks the edit just as clear() does. These two changes raise
    // the count from 2 to 4.
    edit.setText(QString());
    QCOMPARE(edit.displayText(), Blank);
    QCOMPARE(changed.count(), 4);

    // Blanking a blank edit changes nothing, so nothing is signalled.
    edit.setText(QString());
    QCOMPARE(changed.count(), 4);

    // A partly blank text comes back character for character.
    edit.setText(u"01. 2.19  "_s);
    QCOMPARE(edit.displayText(), u"01. 2.19  "_s);
    const QString shown = edit.displayText();
    edit.setText(shown);
    QCOMPARE(edit.displayText(), shown);
    QCOMPARE(edit.date(), 0);
}

void TestDateEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("day");

    // Digits fill the places in order and the dots are stepped over. A typed dot lands on the dot
    // already there, so both rows end alike.
    QTest::newRow("digits only") << u"01021960"_s << u"01.02.1960"_s << dayOf(1960, 2, 1);
    QTest::newRow("with the dots") << u"01.02.1960"_s << u"01.02.1960"_s << dayOf(1960, 2, 1);
    QTest::newRow("day and month") << u"0102"_s << u"01.02.    "_s << 0;
    QTest::newRow("year half typed") << u"010219"_s << u"01.02.19  "_s << 0;
    // Typed text is kept even when it is no date; only the value is 0.
    QTest::newRow("31 February") << u"31021960"_s << u"31.02.1960"_s << 0;
    QTest::newRow("day 1") << u"31121899"_s << u"31.12.1899"_s << 1;
    // Letters leave the text as it was, so the digits around them still fill the places in order.
    QTest::newRow("letters refused") << u"0x1y02z1960"_s << u"01.02.1960"_s << dayOf(1960, 2, 1);
    // Once all ten places are filled, extra digits change nothing.
    QTest::newRow("extra digits dropped")
        << u"0102196077"_s << u"01.02.1960"_s << dayOf(1960, 2, 1);
}

void TestDateEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, day);

    const auto edit = shownEdit();
    QVERIFY(edit);
    QSignalSpy changed(edit.get(), &QLineEdit::textChanged);

    // A click into the middle of the blank edit still starts at the first digit.
    QTest::mouseClick(edit.get(), Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(edit->cursorPosition(), 0);
    for (QChar key : keys) {
        const QString before = edit->displayText();
        const auto signalled = changed.count();
        // toLatin1 picks the char overload of keyClick. Every key in the rows is ASCII.
        QTest::keyClick(edit.get(), key.toLatin1());
        // Every change is signalled at once: the filter panel restarts its timer on it.
        if (edit->displayText() != before) {
            QVERIFY(changed.count() > signalled);
            // The signal carries the edit's current text() and not an earlier text.
            QCOMPARE(changed.last().at(0).toString(), edit->text());
        }
    }

    QCOMPARE(edit->displayText(), shown);
    QCOMPARE(edit->date(), day);
}

void TestDateEdit::clickIntoADateKeepsThePlace()
{
    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setText(u"01.02.1960"_s);
    // Between "19" and "60": from the caret at the end, back by the width of "60".
    QCOMPARE(edit->cursorPosition(), 10);
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // From position 10, going back by the width of "60" lands on the boundary after "19", which is
    // position 8.
    const int x = caret.center().x() - edit->fontMetrics().horizontalAdvance(u"60"_s);
    QTest::mouseClick(edit.get(), Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    QCOMPARE(edit->cursorPosition(), 8);
    // The two digits overwrite "60" instead of being inserted, so the text stays ten characters
    // long and reads 1975.
    QTest::keyClicks(edit.get(), u"75"_s);
    QCOMPARE(edit->displayText(), u"01.02.1975"_s);
}

void TestDateEdit::blankingDigits_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shown");

    // The key codes are kept as int to fit the QList<int> column and cast back to Qt::Key when
    // sent.
    const int bs = Qt::Key_Backspace;
    const int del = Qt::Key_Delete;
    // From 10, four Backspaces blank places 9 to 6 and leave the caret at 6.
    QTest::newRow("backspace the year") << 10 << QList<int>{bs, bs, bs, bs} << u"01.02.    "_s;
    // The fifth Backspace steps over the dot at 5 and blanks place 4, the second month digit:
    // "01.0 .    ".
    QTest::newRow("backspace across a dot")
        << 10 << QList<int>{bs, bs, bs, bs, bs} << u"01.0 .    "_s;
    QTest::newRow("backspace everything") << 10 << QList<int>(10, bs) << Blank;
    // Delete blanks the character after the caret in place; it does not shift the rest left.
    QTest::newRow("delete the day") << 0 << QList<int>{del} << u" 1.02.1960"_s;
    QTest::newRow("delete in the month") << 4 << QList<int>{del} << u"01.0 .1960"_s;
}

void TestDateEdit::blankingDigits()
{
    QFETCH(int, cursor);
    QFETCH(QList<int>, keys);
    QFETCH(QString, shown);

    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setText(u"01.02.1960"_s);
    edit->setCursorPosition(cursor);
    QSignalSpy changed(edit.get(), &QLineEdit::textChanged);
    for (int key : keys)
        QTest::keyClick(edit.get(), Qt::Key(key));

    QCOMPARE(edit->displayText(), shown);
    // Any blank digit leaves the edit with no date.
    QCOMPARE(edit->date(), 0);
    QVERIFY(!changed.isEmpty());

    // Selecting all and deleting blanks the whole edit.
    edit->selectAll();
    QTest::keyClick(edit.get(), Qt::Key_Delete);
    QCOMPARE(edit->displayText(), Blank);
}

void TestDateEdit::calendarStartsAtTheDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("selected");

    QTest::newRow("the edit's date") << u"15.06.1960"_s << QDate(1960, 6, 15);
    // A blank or half-typed text has no date, so the calendar opens on today.
    QTest::newRow("blank: today") << QString() << QDate::currentDate();
    QTest::newRow("half typed: today") << u"15.06.19"_s << QDate::currentDate();
    // Dates before 1900 have negative day numbers and must still select correctly.
    QTest::newRow("before 1900") << u"01.03.1850"_s << QDate(1850, 3, 1);
}

void TestDateEdit::calendarStartsAtTheDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, selected);

    const auto edit = shownEdit();
    QVERIFY(edit);
    // Dropped down before at another date: that date must not linger.
    edit->setText(u"05.05.1955"_s);
    QCalendarWidget *calendar = openCalendar(*edit);
    QVERIFY(calendar);
    // While the calendar is open it holds the focus (checked below), so the focus widget receives
    // the Escape.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());

    edit->setText(text);
    // The same calendar widget comes back on the second opening.
    QCOMPARE(openCalendar(*edit), calendar);
    QCOMPARE(calendar->selectedDate(), selected);
    QCOMPARE(calendar->monthShown(), selected.month());
    QCOMPARE(calendar->yearShown(), selected.year());
    // Monday first and Russian both come from the default locale set in initTestCase.
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(calendar->locale().language(), QLocale::Russian);
    // The keys go to the calendar at once.
    QVERIFY(calendar->isAncestorOf(QApplication::focusWidget()));
    // Closing the popup's window, so it does not outlive the edit.
    calendar->window()->close();
}

void TestDateEdit::calendarStaysOnScreen_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("top left") << u"top left"_s;
    QTest::newRow("bottom right") << u"bottom right"_s;
}

void TestDateEdit::calendarStaysOnScreen()
{
    QFETCH(QString, where);

    // The available geometry leaves out the areas the system reserves, which is where a popup has
    // to fit.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const bool bottomRight = where == u"bottom right";
    // At the bottom right the 21-pixel edit starts 40 pixels above the bottom, leaving about 20
    // pixels below it: no room there, so the calendar must open above. At the top left there is
    // nothing above, so it must open below.
    const QPoint at = bottomRight ? area.bottomRight() - QPoint(90, 40) : area.topLeft();
    const auto edit = shownEdit(at);
    QVERIFY(edit);
    QCalendarWidget *calendar = openCalendar(*edit);
    QVERIFY(calendar);

    const QRect popup = calendar->window()->geometry();
    // The edit is its own window, so its origin mapped to global coordinates is its place on
    // screen.
    const QRect editRect(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    QVERIFY2(area.contains(popup), qPrintable(where));
    // Below the edit when there is room, else above it; never over it.
    if (bottomRight)
        QCOMPARE(popup.bottom(), editRect.top() - 1);
    else
        QCOMPARE(popup.top(), editRect.bottom() + 1);
    QVERIFY(!popup.intersects(editRect));
    calendar->window()->close();
}

void TestDateEdit::pickByClick()
{
    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setText(u"05.05.1955"_s);
    QSignalSpy changed(edit.get(), &QLineEdit::textChanged);
    QCalendarWidget *calendar = openCalendar(*edit);
    QVERIFY(calendar);

    QAbstractItemView *table = dayTable(calendar);
    QVERIFY(table);
    const QModelIndex cell = cellOfDay(table, 20);
    QVERIFY(cell.isValid());
    // The click goes to the viewport in viewport coordinates, at the centre of the cell showing
    // 20.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());

    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(edit->displayText(), u"20.05.1955"_s);
    QCOMPARE(edit->date(), dayOf(1955, 5, 20));
    // Picking sets the text exactly once, with the picked date as text.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"20.05.1955"_s);
}

void TestDateEdit::pickByKeyboard()
{
    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setText(u"31.12.1999"_s);
    QSignalSpy changed(edit.get(), &QLineEdit::textChanged);
    QCalendarWidget *calendar = openCalendar(*edit);
    QVERIFY(calendar);

    // The next day lies in the next month and year.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Return accepts the selected day and closes the calendar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(edit->displayText(), u"01.01.2000"_s);
    QCOMPARE(changed.count(), 1);

    // The picked date is an edit like any other: undo brings the old date back.
    QTest::keyClick(edit.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->displayText(), u"31.12.1999"_s);

    // Alt+Down drops the calendar down from the keyboard as well.
    QTest::keyClick(edit.get(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(1999, 12, 31));
    calendar->window()->close();
}

void TestDateEdit::escapeLeavesTheDate()
{
    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setText(u"05.05.1955"_s);
    QSignalSpy changed(edit.get(), &QLineEdit::textChanged);
    QCalendarWidget *calendar = openCalendar(*edit);
    QVERIFY(calendar);

    // Right changes only the calendar's selection. Escape throws it away, so the text is untouched
    // and nothing is signalled.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(edit->displayText(), u"05.05.1955"_s);
    QCOMPARE(changed.count(), 0);
}

void TestDateEdit::clickElsewhereLeavesTheDate()
{
    const auto edit = shownEdit();
    QVERIFY(edit);
    QWidget elsewhere;
    // A separate window away from the edit at (40, 40) and from the calendar under it. The click
    // there goes through the window system, so the open popup sees a click outside itself.
    elsewhere.setGeometry(500, 300, 100, 100);
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

    edit->setText(u"05.05.1955"_s);
    QSignalSpy changed(edit.get(), &QLineEdit::textChanged);
    QCalendarWidget *calendar = openCalendar(*edit);
    QVERIFY(calendar);

    QTest::mouseClick(&elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(edit->displayText(), u"05.05.1955"_s);
    QCOMPARE(changed.count(), 0);

    // A second click on the button closes the calendar and leaves it closed.
    QVERIFY(openCalendar(*edit));
    // The press lands outside the popup and closes it. Press and release are sent apart, with
    // events processed in between, so the release's click on the button cannot reopen a calendar
    // that is already shut.
    QTest::mousePress(calendarButton(*edit), Qt::LeftButton);
    QTRY_VERIFY(!calendar->isVisible());
    QCoreApplication::processEvents();
    QTest::mouseRelease(calendarButton(*edit), Qt::LeftButton);
    QCoreApplication::processEvents(); // whatever the release left queued
    QVERIFY(!calendar->isVisible());
    QCOMPARE(changed.count(), 0);
}

void TestDateEdit::readOnlyEditDoesNotDropDown()
{
    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setText(u"05.05.1955"_s);
    // A read-only edit keeps its button. Clicking it may never create the calendar (null) or may
    // leave it hidden; either passes.
    edit->setReadOnly(true);
    QTest::mouseClick(calendarButton(*edit), Qt::LeftButton);
    const auto *calendar = edit->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
    QVERIFY(!calendar || !calendar->isVisible());
}

void TestDateEdit::textFitsBesideTheButton_data()
{
    QTest::addColumn<QString>("fontFile");
    QTest::addColumn<bool>("withBearings");

    // The Tahoma work-alike the windows are laid out for: the date sits in the edit as in any
    // roomy QLineEdit, with the room QLineEdit keeps for overhanging glyphs. In the face
    // fontconfig falls back to, whose bearings ask for 19 more pixels than an 86-pixel edit
    // has even without the button, every digit must still be in view.
    QTest::newRow("Tahoma") << u"/usr/share/wine/fonts/tahoma.ttf"_s << true;
    // The first row's font is the one the windows are laid out for; the second is the fallback
    // face. A row whose font file is not installed is skipped.
    QTest::newRow("DejaVu Sans") << u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s << false;
}

void TestDateEdit::textFitsBesideTheButton()
{
    QFETCH(QString, fontFile);
    QFETCH(bool, withBearings);
    if (!QFile::exists(fontFile))
        QSKIP("font not installed");
    // The font is registered for this process only; a negative id means the file could not be
    // loaded.
    const int id = QFontDatabase::addApplicationFont(fontFile);
    QVERIFY(id >= 0);
    // The first family the file registered. value(0) gives an empty name if there is none, and
    // QFont then falls back to the default family.
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(11); // Tahoma 8 pt, height -11

    // The filter panel's edit: 86 x 21.
    const auto edit = shownEdit();
    QVERIFY(edit);
    edit->setFont(font);
    edit->setText(u"28.08.2008"_s);

    QStyleOptionFrame option;
    option.initFrom(edit.get());
    // The frame width is filled in as QLineEdit does for its own style option, so subElementRect
    // yields the same contents rect the edit paints into.
    option.lineWidth
        = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit.get());
    // Removing textMargins as QLineEdit does means any margin the edit keeps for its button
    // narrows the room measured here.
    const QRect textArea = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit.get())
                               .marginsRemoved(edit->textMargins());
    // QLineEdit keeps a pixel free at either side of the text and one for the caret.
    const QFontMetrics metrics = edit->fontMetrics();
    // Advance width of the shown text, plus one pixel for the caret.
    int needed = metrics.horizontalAdvance(edit->displayText()) + 1;
    if (withBearings)
        needed += std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    QVERIFY2(needed <= textArea.width() - 2,
             qPrintable(u"text %1 px, room %2 px"_s.arg(needed).arg(textArea.width() - 2)));

    const QRect button = calendarButton(*edit)->geometry();
    // left > right means the button and the text share no pixel column.
    QVERIFY(button.left() > textArea.right());
    // The button lies wholly inside the edit's own rectangle.
    QVERIFY(edit->rect().contains(button));
    QVERIFY(button.width() >= 16 && button.height() >= 16); // room for the 16-pixel icon
}

void TestDateEdit::typedAndPasted_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("pasted"); // else typed from the first place on
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("markedInside"); // while the edit has the focus
    QTest::addColumn<QString>("markedAfter"); // the tool tip once the user has left it

    // The two tool tips: "no such date" for a text that can never be a date, and "date not fully
    // entered" for one left half typed.
    const QString noDate = u"Нет такой даты"_s;
    const QString halfTyped = u"Дата введена не полностью"_s;
    const QString before = u"15.06.1960"_s;

    // Typed rows start blank with the caret at 0. They check the mark while still in the edit and
    // again after leaving it.
    QTest::newRow("typed date") << QString() << false << u"01041981"_s << u"01.04.1981"_s << false
                                << QString();
    QTest::newRow("typed 31 February")
        << QString() << false << u"31021981"_s << u"31.02.1981"_s << true << noDate;
    QTest::newRow("typed 31 April")
        << QString() << false << u"31041981"_s << u"31.04.1981"_s << true << noDate;
    QTest::newRow("typed zeros") << QString() << false << u"00000000"_s << u"00.00.0000"_s << true
                                 << noDate;
    QTest::newRow("typed 29 February 1900")
        << QString() << false << u"29021900"_s << u"29.02.1900"_s << true << noDate;
    QTest::newRow("typed 29 February 1904")
        << QString() << false << u"29021904"_s << u"29.02.1904"_s << false << QString();
    // No month or year can make day 32 a date, so the mark appears after two digits.
    QTest::newRow("day 32 is marked at once")
        << QString() << false << u"32"_s << u"32.  .    "_s << true << noDate;
    QTest::newRow("month 13 is marked at once")
        << QString() << false << u"0113"_s << u"01.13.    "_s << true << noDate;
    // 31 February fails in every year, so it is marked before the year is typed.
    QTest::newRow("31 February before its year")
        << QString() << false << u"3102"_s << u"31.02.    "_s << true << noDate;
    // 29 February might be a date in a leap year, so it is not marked while typing. Left with
    // blank year places, it gets the half-typed tip.
    QTest::newRow("29 February waits for its year")
        << QString() << false << u"2902"_s << u"29.02.    "_s << false << halfTyped;
    QTest::newRow("half-typed year")
        << QString() << false << u"010419"_s << u"01.04.19  "_s << false << halfTyped;
    // Typing at place 0 overwrites the day of 31.02.1981. 28.02.1981 is a date, so the mark goes.
    QTest::newRow("mending the day clears the mark")
        << u"31.02.1981"_s << false << u"28"_s << u"28.02.1981"_s << false << QString();

    // A paste replaces the whole text when it is a date. yyyy-MM-dd, d.M.yyyy and surrounding
    // whitespace are accepted and shown as dd.MM.yyyy.
    QTest::newRow("pasted yyyy-mm-dd")
        << before << true << u"1981-04-01"_s << u"01.04.1981"_s << false << QString();
    QTest::newRow("pasted with spaces around")
        << before << true << u" 01.04.1981 "_s << u"01.04.1981"_s << false << QString();
    QTest::newRow("pasted with a tab and a line end")
        << before << true << u"\t01.04.1981\n"_s << u"01.04.1981"_s << false << QString();
    QTest::newRow("pasted d.m.yyyy")
        << QString() << true << u"1.4.1981"_s << u"01.04.1981"_s << false << QString();
    QTest::newRow("pasted year 0001")
        << QString() << true << u"0001-01-01"_s << u"01.01.0001"_s << false << QString();
    QTest::newRow("pasted over a marked text")
        << u"31.02.1981"_s << true << u"1981-04-01"_s << u"01.04.1981"_s << false << QString();
    // Each of these pastes is refused: two-digit year, impossible days, other separators, unpadded
    // ISO parts, trailing words, two dates, words, year 0000, a sign, and an empty clipboard. The
    // previous date stays, unmarked.
    for (const QString &refused :
         {u"01.04.81"_s, u"31.02.1981"_s, u"1981-02-30"_s, u"1981/04/01"_s, u"1981-4-1"_s,
          u"01.04.1981 г."_s, u"01.04.1981 02.04.1981"_s, u"первое апреля"_s, u"0000-01-01"_s,
          u"+1.04.1981"_s, QString()}) {
        // The refused text goes into the row name so each row has its own name.
        QTest::addRow("refused: \"%s\"", qPrintable(refused))
            << before << true << refused << before << false << QString();
    }
    // A refused paste leaves a marked text as it is, mark included.
    QTest::newRow("refused over a marked text")
        << u"31.02.1981"_s << true << u"вчера"_s << u"31.02.1981"_s << true << noDate;
    // A half-typed start is shown padded with blanks. A refused paste keeps it, unmarked inside
    // and with the half-typed tip after leaving.
    QTest::newRow("refused over a half-typed text")
        << u"01.04.19"_s << true << u"вчера"_s << u"01.04.19  "_s << false << halfTyped;
}

// What the user meets: the text the edit holds after typing or pasting, and whether it says
// the text is no date, while in the edit and after leaving it with Tab.
void TestDateEdit::typedAndPasted()
{
    QFETCH(QString, start);
    QFETCH(bool, pasted);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(bool, markedInside);
    QFETCH(QString, markedAfter);

    const auto fixture = focusedEdit(start);
    QVERIFY(fixture);
    DateEdit *edit = fixture->edit;
    if (pasted) {
        // The system clipboard is set, then pasted with Ctrl+V just as the user would.
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Typing starts at the first place and overwrites, matching what the "mending" row
        // expects.
        edit->setCursorPosition(0);
        for (const QChar key : input)
            QTest::keyClick(edit, key.toLatin1());
    }
    QCOMPARE(edit->displayText(), shown);
    QCOMPARE(edit->showsError(), markedInside);
    const QColor normalText(65, 65, 65);
    // Any colour other than the normal one counts as the mark, and it must agree with showsError.
    QCOMPARE(edit->palette().color(QPalette::Text) != normalText, markedInside);
    // Inside the edit only impossible dates are marked, always with the "no such date" tip.
    if (markedInside)
        QCOMPARE(edit->toolTip(), u"Нет такой даты"_s);

    // Tab moves the focus to the second widget; leaving the edit is what brings on the
    // after-state.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(fixture->next->hasFocus());
    QCOMPARE(edit->showsError(), !markedAfter.isEmpty());
    QCOMPARE(edit->toolTip(), markedAfter);
    QCOMPARE(edit->palette().color(QPalette::Text) != normalText, !markedAfter.isEmpty());
    // A marked text is still no date to whoever reads the edit's value.
    if (edit->showsError())
        QCOMPARE(edit->date(), 0);
    else if (!shown.trimmed().isEmpty())
        QVERIFY(edit->qdate().isValid());

    // Back in the edit, a half-typed date is being typed again and carries no mark.
    edit->setFocus();
    // QTRY because the focus change may arrive only after events are processed.
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->showsError(), markedInside);
}

void TestDateEdit::everyWayOfPasting_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Four ways times two texts make eight rows. A date must be taken every way; a non-date must
    // be refused every way.
    for (const QString &way : {u"Ctrl+V"_s, u"Shift+Insert"_s, u"context menu"_s, u"drop"_s}) {
        QTest::addRow("%s, a date", qPrintable(way)) << way << u"1981-04-01"_s << u"01.04.1981"_s;
        QTest::addRow("%s, no date", qPrintable(way)) << way << u"1981/04/01"_s << u"15.06.1960"_s;
    }
}

void TestDateEdit::everyWayOfPasting()
{
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    // Every row starts from 15.06.1960, which the "no date" rows expect to be left as it was.
    const auto fixture = focusedEdit(u"15.06.1960"_s);
    QVERIFY(fixture);
    DateEdit *edit = fixture->edit;
    QGuiApplication::clipboard()->setText(text);
    if (way == u"Ctrl+V") {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"Shift+Insert") {
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == u"context menu") {
        // A keyboard-reason context menu at (5, 5), in local and in global coordinates. The menu
        // is then looked up among the edit's children and must be visible.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &event);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = edit->findChild<QMenu *>()) && menu->isVisible());
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            // Matched by QLineEdit's translated "&Paste" with startsWith, since the menu text may
            // carry the shortcut after it.
            if (action->text().startsWith(QLineEdit::tr("&Paste")))
                paste = action;
        }
        QVERIFY(paste && paste->isEnabled());
        menu->close();
        // trigger runs the same action a click on the menu item would.
        paste->trigger();
    } else {
        QMimeData data;
        data.setText(text);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A drag enters the edit before it drops there.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        // The edit must accept the drag's entry for the drop to mean anything, even when the text
        // will be refused.
        QVERIFY(enter.isAccepted());
        QApplication::sendEvent(edit, &drop);
        // The drop is accepted only when it changes the text. A refused drop leaves 15.06.1960 and
        // is reported as not accepted.
        QCOMPARE(drop.isAccepted(), shown != u"15.06.1960");
    }
    // Whatever the way of pasting, the outcome is the same as for Ctrl+V.
    QCOMPARE(edit->displayText(), shown);
}

// QTEST_MAIN builds the application object the widgets need and runs every slot of TestDateEdit.
QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"

using namespace Qt::StringLiterals;
