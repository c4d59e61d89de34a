#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;
class QToolButton;

// A masked date edit for day, month and year in the Russian short form "dd.MM.yyyy".
//
// The text always has ten characters: the two separators stay in place and every digit not
// typed yet is a space. Qt reports the text two ways:
//   displayText()  keeps the blanks: an empty edit reads "  .  .    ", a half-typed one
//                  "01.02.19  ";
//   text()         drops the blanks (as QLineEdit does for every input mask): "..", "01.02.19".
// A complete date reads the same both ways. setText("01.01.1960") sets that date;
// setText(QString()) and clear() blank the edit.
//
// The value is a day number (day 0 is 30 December 1899). The edit holds a date only when all
// eight digits are typed and form a real calendar date with a year from 0001 on; a half-typed
// year, a day without a month, the 31st of February, month 13 or day 00 give day 0, so the
// card filter never filters on a date the user is still typing. Earlier dates give day 1,
// 0 (30 December 1899 itself) or below; whether a day counts as a date is the caller's
// threshold (DayNumber::holdsDate), not the edit's.
//
// A button at the right end drops down a calendar (also Alt+Down or F4); picking a day writes
// it into the edit as typing would, Escape or a click elsewhere leaves the edit as it was.
//
// The edit says when its text is no date: in the error colours, with a tool tip saying why. A
// text that can become no date however its blanks are filled (the 31st of February, month 13)
// is marked at once; a date not typed in full is marked once the user has left the edit. The
// mark goes as soon as the text is a date, or blank, again. The value stays day 0 either way.
//
// Pasting (keys, context menu, middle click, a drop) takes a date written dd.mm.yyyy, d.m.yyyy
// or yyyy-mm-dd, with white space around it, as that date. Anything else is refused whole: the
// edit keeps what it had, and a tool tip says what it takes.
class DateEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The day number of the date shown, 0 when the edit holds no date.
    int date() const;
    // The date shown; a null QDate when the edit holds no date.
    QDate qdate() const;

    // Shows the date of that day number; day 0, or a day whose year does not fit four digits,
    // blanks the edit.
    void setDate(int day);

    // The rules above for any text at all: the edit's display text or text, or anything else
    // (wrong length, other characters) which then gives day 0 or a null date.
    static int dayFromText(QStringView text);
    static QDate dateFromText(QStringView text);

    // What a displayed text (blanks as spaces) holds, as the error mark reads it.
    enum class TextState {
        Blank, // no digit typed
        Date, // a date the edit holds
        Incomplete, // blanks left, and some way of filling them gives a date
        NoDate, // no way of filling the blanks gives a date
    };
    static TextState textState(QStringView displayText);
    // Whether the edit shows its error mark now.
    bool showsError() const { return m_errorShown; }

    // The date a pasted text gives: dd.mm.yyyy, d.m.yyyy or yyyy-mm-dd, white space around it
    // allowed, a year from 0001 to 9999. A null date for anything else.
    static QDate dateFromPastedText(QStringView text);

    // The caption the edit's label gives it, for the calendar button's accessible name.
    void setCaption(const QString &caption);

public:
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateErrorMark();
    // Takes a pasted or dropped text as a date, or refuses it whole; true when taken.
    bool pasteText(const QString &text);
    void placeCalendarButton();
    void createCalendar();
    void nameCalendarParts();
    void pickDate(QDate date);

    QToolButton *const m_calendarButton;
    // The drop-down is made on first use: most edits of a window are never dropped down.
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    // Between the user's entering the edit and leaving it: a half-typed date is not marked yet.
    bool m_editing = false;
    bool m_errorShown = false;
};
