#include "controls/DateEdit.h"

#include "carddata/DayNumber.h"
#include "controls/EditColours.h"
#include "controls/Skin.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The height of the calendar's month bar. QCalendarWidget offers no public access to it, so this
// is the one place that uses Qt's internal object name for it; should a Qt release rename the
// bar, the estimate from the font keeps the calendar usable.
int calendarMonthBarHeight(const QCalendarWidget &calendar)
{
    const auto *bar = calendar.findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    return bar ? bar->sizeHint().height() : calendar.fontMetrics().height() + 10;
}

// '0' is Qt's optional digit: a blank may stand anywhere and typing a space blanks a digit, so
// every character keeps its place and setText(displayText()) gives back the same edit.
const QString Mask = QStringLiteral("00.00.0000; ");
constexpr int TextLength = 10;
// The icon at its drawn size, so it stays crisp; the button is still narrow enough for
// "00.00.0000" to fit an 86-pixel edit in Tahoma 8 pt, and even in the wider fallback face.
constexpr int CalendarButtonWidth = 16;
constexpr int CalendarIconSize = 16;

// Digits at text[from, from + count) as a number; -1 if any of them is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A whole text of minDigits to maxDigits ASCII digits as a number; -1 for anything else.
int number(QStringView text, qsizetype minDigits, qsizetype maxDigits)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return -1;
    return digitsAt(text, 0, text.size());
}

// Whether `value` can stand in `places`, digits and blanks: every digit given matches.
bool fits(QStringView places, int value)
{
    for (qsizetype i = places.size() - 1; i >= 0; --i, value /= 10) {
        if (places[i] != u' ' && places[i].unicode() - u'0' != value % 10)
            return false;
    }
    return true;
}

// Whether the blanks of a displayed text (its places hold digits or blanks) can be filled to
// give a date the edit holds: a real calendar day in the years 0001 to 9999.
bool canBecomeDate(QStringView text)
{
    constexpr int longestMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const QStringView days = text.sliced(0, 2);
    const QStringView months = text.sliced(3, 2);
    const QStringView years = text.sliced(6, 4);
    if (years == u"0000")
        return false; // every other year pattern has a year from 0001 on
    for (int month = 1; month <= 12; ++month) {
        if (!fits(months, month))
            continue;
        for (int day = 1; day <= longestMonth[month - 1]; ++day) {
            if (!fits(days, day))
                continue;
            if (month != 2 || day != 29)
                return true;
            for (int year = 4; year <= 9999; year += 4) {
                if (QDate::isLeapYear(year) && fits(years, year))
                    return true;
            }
        }
    }
    return false;
}

// The drop-down frame. As any popup it closes on Escape or on a press outside it; a press on
// the button that opened it must not then be handed on to the button, or the calendar would
// open again at once.
class CalendarPopup final : public QFrame
{
public:
    CalendarPopup(QWidget *button, QWidget *parent)
        : QFrame(parent, Qt::Popup)
        , m_button(button)
    { }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        const QRect buttonRect(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
        setAttribute(Qt::WA_NoMouseReplay, buttonRect.contains(global));
        QFrame::mousePressEvent(event);
    }

private:
    QWidget *const m_button;
};

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_calendarButton(new QToolButton(this))
{
    setInputMask(Mask);
    setMaxLength(TextLength);

    useEditColours(this);

    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    m_calendarButton->setAutoRaise(true);
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    m_calendarButton->setCursor(Qt::ArrowCursor);
    m_calendarButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_calendarButton->setToolTip(QStringLiteral("Выбрать дату в календаре (Alt+Вниз, F4)"));
    m_calendarButton->setAccessibleName(QStringLiteral("Календарь"));
    m_calendarButton->setIconSize(QSize(CalendarIconSize, CalendarIconSize));
    m_calendarButton->setIcon(Skin::icon(u"calendar"));
    connect(m_calendarButton, &QToolButton::clicked, this, &DateEdit::showCalendar);

    setTextMargins(0, 0, CalendarButtonWidth, 0);
    placeCalendarButton();

    connect(this, &QLineEdit::textChanged, this, &DateEdit::updateErrorMark);
}

int DateEdit::date() const
{
    return dayFromText(displayText());
}

QDate DateEdit::qdate() const
{
    return dateFromText(displayText());
}

void DateEdit::setDate(int day)
{
    const QDate shown = day == 0 ? QDate() : DayNumber::toDate(day);
    if (shown.isValid() && shown.year() >= 1 && shown.year() <= 9999)
        setText(DayNumber::toText(day));
    else
        setText(QString());
}

QDate DateEdit::dateFromText(QStringView text)
{
    if (text.size() != TextLength || text[2] != u'.' || text[5] != u'.')
        return {};
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    const int year = digitsAt(text, 6, 4);
    // Year 0000 would be 1 BC to QDate; the edit has no such year.
    if (day < 0 || month < 0 || year < 1)
        return {};
    // QDate refuses day 00, month 00 or 13, and days past the end of the month.
    return QDate(year, month, day);
}

int DateEdit::dayFromText(QStringView text)
{
    return DayNumber::fromDate(dateFromText(text));
}

DateEdit::TextState DateEdit::textState(QStringView text)
{
    if (dateFromText(text).isValid())
        return TextState::Date;
    if (text.size() != TextLength || text[2] != u'.' || text[5] != u'.')
        return TextState::NoDate;
    bool typed = false;
    for (const qsizetype place : {0, 1, 3, 4, 6, 7, 8, 9}) {
        const QChar c = text[place];
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return TextState::NoDate;
        typed = true;
    }
    if (!typed)
        return TextState::Blank;
    return canBecomeDate(text) ? TextState::Incomplete : TextState::NoDate;
}

QDate DateEdit::dateFromPastedText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    int day = -1;
    int month = -1;
    int year = -1;
    if (const QList<QStringView> parts = trimmed.split(u'.'); parts.size() == 3) {
        day = number(parts[0], 1, 2);
        month = number(parts[1], 1, 2);
        year = number(parts[2], 4, 4);
    } else if (const QList<QStringView> iso = trimmed.split(u'-'); iso.size() == 3) {
        year = number(iso[0], 4, 4);
        month = number(iso[1], 2, 2);
        day = number(iso[2], 2, 2);
    }
    if (day < 0 || month < 0 || year < 1)
        return {};
    return QDate(year, month, day); // null past the end of the month, month 13 and the like
}

void DateEdit::setCaption(const QString &caption)
{
    // The button is heard apart from its edit: it says which date it picks.
    m_calendarButton->setAccessibleName(
        caption.isEmpty() ? QStringLiteral("Календарь") : QStringLiteral("Календарь: ") + caption);
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    if (!m_popup)
        createCalendar();

    const QDate shown = qdate();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    // Seven rows (the day names and six weeks) of a comfortable height below the month bar;
    // the calendar's own hint leaves the last week half cut once the skin frames the table.
    const QFontMetrics metrics(m_calendar->font());
    const int monthBarHeight = calendarMonthBarHeight(*m_calendar);
    const QSize cell(metrics.horizontalAdvance(QStringLiteral("00")) + 14, metrics.height() + 6);
    m_calendar->setMinimumSize(7 * cell.width() + 4, monthBarHeight + 7 * cell.height() + 4);
    m_popup->adjustSize();

    // Below the edit if there is room, else above it; never off the screen.
    const QSize size = m_popup->size();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = QGuiApplication::screenAt(below);
    if (!screen)
        screen = this->screen();
    const QRect area = screen->availableGeometry();
    const int x = std::max(area.left(), std::min(below.x(), area.right() + 1 - size.width()));
    int y = below.y();
    if (y + size.height() > area.bottom() + 1) {
        const int above = mapToGlobal(QPoint(0, 0)).y() - size.height();
        y = above >= area.top() ? above : std::max(area.top(), area.bottom() + 1 - size.height());
    }
    // The client rectangle, not move(): a popup has no frame, whatever the platform reports.
    m_popup->setGeometry(QRect(QPoint(x, y), size));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::createCalendar()
{
    m_popup = new CalendarPopup(m_calendarButton, this);
    // A popup is a window of its own: let it take the edit's font and colours all the same.
    m_popup->setAttribute(Qt::WA_WindowPropagation);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);

    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(locale());
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    // Every date the edit can show can be picked, and no other.
    m_calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    layout->addWidget(m_calendar);
    nameCalendarParts();

    // A single click picks the day; Enter and double click arrive as activated.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pickDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pickDate);
}

void DateEdit::nameCalendarParts()
{
    // The calendar's own parts come without names: its month arrows have only a picture.
    m_calendar->setAccessibleName(QStringLiteral("Календарь"));
    QStringList arrows{QStringLiteral("Предыдущий месяц"), QStringLiteral("Следующий месяц")};
    for (QToolButton *button : m_calendar->findChildren<QToolButton *>()) {
        if (button->text().isEmpty() && !arrows.isEmpty())
            button->setAccessibleName(arrows.takeFirst()); // made in this order
    }
    for (QSpinBox *year : m_calendar->findChildren<QSpinBox *>())
        year->setAccessibleName(QStringLiteral("Год"));
    for (QAbstractItemView *days : m_calendar->findChildren<QAbstractItemView *>())
        days->setAccessibleName(QStringLiteral("Дни месяца"));
}

void DateEdit::pickDate(QDate date)
{
    m_popup->close();
    setFocus(Qt::PopupFocusReason);
    if (!date.isValid() || isReadOnly())
        return;
    // Inserted over the whole text like typed input, so Ctrl+Z takes the picked date back.
    selectAll();
    insert(DayNumber::toText(DayNumber::fromDate(date)));
}

void DateEdit::updateErrorMark()
{
    const TextState state = textState(displayText());
    const bool error = state == TextState::NoDate || (state == TextState::Incomplete && !m_editing);
    const QString why = state == TextState::NoDate ? QStringLiteral("Нет такой даты")
                                                   : QStringLiteral("Дата введена не полностью");
    if (error == m_errorShown && (!error || toolTip() == why))
        return;
    m_errorShown = error;
    markEditError(this, error);
    setToolTip(error ? why : QString());
}

bool DateEdit::pasteText(const QString &text)
{
    if (isReadOnly())
        return false;
    const QDate date = dateFromPastedText(text);
    if (!date.isValid()) {
        QToolTip::showText(mapToGlobal(QPoint(0, height())),
                           QStringLiteral("Не дата. Вставить можно дату в виде 01.04.1981, "
                                          "1.4.1981 или 1981-04-01"),
                           this);
        return false;
    }
    // Over the whole text like typed input, so Ctrl+Z takes the pasted date back.
    selectAll();
    insert(DayNumber::toText(DayNumber::fromDate(date)));
    return true;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // The mask would take a pasted text character by character, wherever each one fits.
    if (event->matches(QKeySequence::Paste)) {
        pasteText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    const bool dropDown = (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)
        || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier);
    if (dropDown) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // A click anywhere into a blank edit starts the date at its first digit.
    if (event->button() == Qt::LeftButton && text() == QStringLiteral("..") && !hasSelectedText())
        setCursorPosition(0);
}

void DateEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection, by the same rules.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (rect().contains(event->position().toPoint()))
            pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void DateEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's "Paste" pastes by the same rules. Newer Qt releases name the action; in older
    // ones its text tells it, translated as Qt's own menu translates it.
    for (QAction *action : menu->actions()) {
        if (action->objectName() != u"edit-paste"
            && !action->text().startsWith(QLineEdit::tr("&Paste")))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this,
                [this] { pasteText(QGuiApplication::clipboard()->text()); });
    }
    menu->popup(event->globalPos());
}

void DateEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasText() && pasteText(data->text()))
        event->acceptProposedAction();
    else
        event->ignore();
    // Ends the drag's caret as a drop into a plain line edit would.
    QDragLeaveEvent leave;
    QLineEdit::dragLeaveEvent(&leave);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_editing = true;
    updateErrorMark();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar or another window taking the keys leaves the user in the edit still.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        m_editing = false;
        updateErrorMark();
    }
}

void DateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeCalendarButton();
}

void DateEdit::placeCalendarButton()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    m_calendarButton->setGeometry(contents.right() + 1 - CalendarButtonWidth, contents.top(),
                                  CalendarButtonWidth, contents.height());
}
