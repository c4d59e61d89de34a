// MemTable operation sequences, checked after every step against a plain model of the same table:
// a list of rows in order, the visible rows, the cursor.
//
// The input is text, one command a letter:
//   a             append (the harness writes the next serial number into ID)
//   p  c          post, cancel
//   d             delete the current row
//   r<int>        set the current row
//   f  n          first, next
//   s<f>          sort by a field: I N T D B C; _ the empty name, n a name in the wrong case,
//                 anything else an unknown name
//   y  z          filtering on, off
//   h<k>[<ch>]    the filter hook: 0 none, 1 all rows, 2 no row, 3 even NUM, 4 folded TXT holds
//                 the character ch, 5 DAY after day 10, 6 FLAG set, 7 CALC of odd length
//   S<f><text>;   setAsString      I<f><int>   setAsInteger     D<f><int>   setAsDate
//   B<f><0|1>     setAsBoolean     X<f>        clear
// where <f> names NUM (N), TXT (T), DAY (D), FLAG (B) or CALC (C).
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "fuzz/FuzzInput.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The order matters: each value indexes m_fields and the names array, and FieldCount doubles as
// the array size and as "no such field" in Model::sort.
enum Field { Id, Num, Txt, Day, Flag, Calc, FieldCount };

// TXT keeps at most six UTF-16 units; the model cuts its text at this size to match.
constexpr int TextSize = 6;
// CALC's size; calculated() cuts the combined NUM and TXT text to it.
constexpr int CalcSize = 7;
// Caps the command letters read per input, unknown letters included, since the loop's increment
// also runs on continue.
constexpr int MaxSteps = 500;

// The same names go to addField and to sortByField, and Model::sort matches them exactly, so "num"
// in lower case names no field.
QString fieldName(int field)
{
    static const std::array<QString, FieldCount> names{
        QStringLiteral("ID"),  QStringLiteral("NUM"),  QStringLiteral("TXT"),
        QStringLiteral("DAY"), QStringLiteral("FLAG"), QStringLiteral("CALC")};
    return names[static_cast<size_t>(field)];
}

// The order follows the input digits: setHook turns '3' into EvenNum by subtracting '0'.
enum class Hook { None, All, Nothing, EvenNum, TextHas, DayAfter, FlagSet, CalcOdd };

// Writes the table refuses say so with a warning; the harness counts them.
int refusedWrites = 0;

// Only warnings that start with the table's refusal prefix are counted; every other message goes
// to stderr. write() compares the count before and after a single write.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(u"MemTable: field "))
        ++refusedWrites;
    else
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

// ---------------------------------------------------------------------------------------------
// The model

struct Row
{
    // An empty optional is a null field. Ids are set on append, so every posted row has one.
    std::optional<int> id;
    std::optional<int> num;
    QString text; // empty: no value
    std::optional<int> day;
    std::optional<int> flag;
};

// Example with size 6: "abcde" followed by a surrogate pair is cut to six units ending in the high
// surrogate, which is then chopped, leaving "abcde".
QString cut(QStringView text, int size)
{
    if (text.size() > size) {
        text = text.first(size);
        // A high surrogate at the end would be half a character.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toString();
}

// Mirrors the CALC getter, NUM's text followed by TXT: NUM 123 and TXT "abcdef" give "123abcdef",
// cut to "123abcd"; no NUM and no TXT give an empty, null text.
QString calculated(const Row &row)
{
    return cut(QString((row.num ? QString::number(*row.num) : QString()) + row.text), CalcSize);
}

// Numeric mode orders digit runs by value, so "a2" sorts before "a10". It is built once and reused
// by every comparison in sort().
const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator russian(QLocale(QLocale::Russian, QLocale::Russia));
        russian.setNumericMode(true);
        return russian;
    }();
    return c;
}

// What a field of a row reads as.
struct Reading
{
    // Null by default, so a default Reading, all zero and empty, is what a row with no values
    // reads as.
    bool null = true;
    int integer = 0;
    QString text;
    int date = 0;
    // Stays empty for every field but TXT; CALC, though textual, is expected to give empty views.
    QString stored; // asStringView, text fields only
    QString folded; // asFoldedView, text fields only
};

// Builds the expected result of each accessor from a model row. A reading not set for a field
// stays 0 or empty, e.g. date is 0 for every field but DAY.
Reading expectedReading(int field, const Row &row)
{
    Reading r;
    auto number = [&](const std::optional<int> &value) {
        r.null = !value;
        r.integer = value.value_or(0);
        r.text = value ? QString::number(*value) : QString();
    };
    switch (field) {
    case Id:
        number(row.id);
        break;
    case Num:
        number(row.num);
        break;
    case Txt:
        // An empty text counts as null, so writing "" and clearing cannot be told apart.
        r.null = row.text.isEmpty();
        // toInt gives 0 for text that is not a whole number, so "12ab" reads as integer 0 and
        // boolean false.
        r.integer = row.text.toInt();
        r.text = r.stored = row.text;
        r.folded = FuzzInput::lowered(row.text);
        break;
    case Day:
        number(row.day);
        r.date = r.integer;
        // DAY reads as its day number for integer and date, and as DayNumber's text for strings.
        r.text = row.day ? DayNumber::toText(*row.day) : QString();
        break;
    case Flag:
        number(row.flag);
        r.text
            = row.flag ? (*row.flag ? QStringLiteral("True") : QStringLiteral("False")) : QString();
        break;
    case Calc:
        r.text = calculated(row);
        // CALC is null exactly when its combined text is empty.
        r.null = r.text.isEmpty();
        r.integer = r.text.toInt();
        break;
    }
    return r;
}

struct Model
{
    // Every stored row, hidden ones too, in the table's storage order; sorting reorders this list.
    std::vector<Row> rows; // the live rows in row order
    // Ids of the rows that pass the filter, in the order of rows; current indexes this list.
    std::vector<int> visible; // their ids
    int current = -1;
    bool eof = true;
    bool filtered = false;
    Hook hook = Hook::None;
    QChar hookChar;
    // The row between append and post or cancel; it is not yet in rows.
    std::optional<Row> appending;

    // Precondition: id belongs to a row in rows. Callers pass ids taken from visible.
    const Row &row(int id) const
    {
        return *std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.id == id; });
    }

    // Mirrors the table hook set in setHook: a null NUM fails EvenNum, and a null DAY or FLAG
    // reads as 0.
    bool accepts(const Row &row) const
    {
        switch (hook) {
        case Hook::None:
        case Hook::All:
            return true;
        case Hook::Nothing:
            return false;
        case Hook::EvenNum:
            return row.num && *row.num % 2 == 0;
        case Hook::TextHas:
            return FuzzInput::lowered(row.text).contains(hookChar);
        case Hook::DayAfter:
            return row.day.value_or(0) > 10;
        case Hook::FlagSet:
            return row.flag.value_or(0) != 0;
        case Hook::CalcOdd:
            return calculated(row).size() % 2 == 1;
        }
        return true;
    }
    // The hook is asked only while filtering is on and a hook is set; filtering on with no hook
    // shows every row and runs nothing.
    bool filtering() const { return filtered && hook != Hook::None; }

    void setCurrent(int row)
    {
        // The cursor sets eof: -1 gives eof, any row clears it.
        eof = row < 0;
        current = row;
    }

    // Returns how often the hook runs.
    int rebuild(std::optional<int> keepId)
    {
        // Refilters all rows. Example: five stored rows with filtering on give five hook calls,
        // hidden rows included; with filtering off, none.
        visible.clear();
        for (const Row &r : rows) {
            if (!filtering() || accepts(r))
                visible.push_back(*r.id);
        }
        int row = visible.empty() ? -1 : 0;
        // The cursor follows keepId if that row is still visible, otherwise it goes to the first
        // visible row, or -1 when none is left.
        if (keepId) {
            const auto found = std::find(visible.begin(), visible.end(), *keepId);
            if (found != visible.end())
                row = static_cast<int>(found - visible.begin());
        }
        setCurrent(row);
        return filtering() ? static_cast<int>(rows.size()) : 0;
    }

    // Posting without an append does nothing. A new row always goes to the end of rows; when it
    // fails the hook it stays hidden and the cursor does not move, but the hook still ran once.
    int post()
    {
        if (!appending)
            return 0;
        const Row row = *appending;
        appending.reset();
        rows.push_back(row);
        if (filtering() && !accepts(row))
            return 1;
        visible.push_back(*row.id);
        setCurrent(static_cast<int>(visible.size()) - 1);
        return filtering() ? 1 : 0;
    }

    // Appending while already appending posts the pending row first, so the hook calls returned
    // are that post's.
    int append(int id)
    {
        const int calls = post();
        appending = Row{};
        appending->id = id;
        return calls;
    }

    // Does nothing while appending or with no current row. The cursor keeps its index, clamped to
    // the new last row: deleting row 2 of 3 leaves row 1 current, and deleting the only row gives
    // -1 and eof.
    void deleteCurrent()
    {
        if (current < 0 || appending)
            return;
        const int row = current;
        const int id = visible[static_cast<size_t>(row)];
        visible.erase(visible.begin() + row);
        rows.erase(
            std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.id == id; }));
        setCurrent(std::min(row, static_cast<int>(visible.size()) - 1));
    }

    // Switching to the state already in force rebuilds nothing and runs no hook. A real switch
    // moves the cursor to the first visible row.
    int setFiltered(bool on)
    {
        if (on == filtered)
            return 0;
        filtered = on;
        return rebuild(std::nullopt);
    }

    // Returns whether it sorted and how often the hook ran.
    std::pair<bool, int> sort(const QString &name)
    {
        // Exact, case-sensitive match; an empty or unknown name leaves FieldCount and nothing is
        // sorted.
        int field = FieldCount;
        for (int f = 0; f < FieldCount; ++f) {
            if (fieldName(f) == name)
                field = f;
        }
        if (field == FieldCount || visible.empty() || appending)
            return {false, 0};
        // Relies on the cursor being a valid index into visible whenever a row is visible; the
        // checks above have already ruled out an empty list.
        const int keep = visible[static_cast<size_t>(current)];
        // Text fields: empty (null) texts first, the rest by the Russian collator. The stable sort
        // keeps equal keys in their earlier order, and it sorts all stored rows, not just the
        // visible ones.
        if (field == Txt || field == Calc) {
            std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
                const QString x = field == Txt ? a.text : calculated(a);
                const QString y = field == Txt ? b.text : calculated(b);
                if (x.isEmpty() || y.isEmpty())
                    return x.isEmpty() && !y.isEmpty();
                return collator().compare(x, y) < 0;
            });
        } else {
            // Integer fields: nulls first, then ascending, so a FLAG sorts null, then 0, then 1.
            auto value = [&](const Row &r) {
                return field == Id ? r.id : field == Num ? r.num : field == Day ? r.day : r.flag;
            };
            std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
                const std::optional<int> x = value(a);
                const std::optional<int> y = value(b);
                if (!x || !y)
                    return !x && y;
                return *x < *y;
            });
        }
        // The filter is unchanged, so the same rows stay visible; the cursor follows the row it
        // was on to its new index.
        return {true, rebuild(keep)};
    }

    // An out-of-range row leaves both the cursor and eof unchanged.
    void setCurrentRow(int row)
    {
        if (row >= 0 && row < static_cast<int>(visible.size()))
            setCurrent(row);
    }

    void first() { setCurrent(visible.empty() ? -1 : 0); }

    // At the last row, or with no rows, the cursor stays where it is and only eof is set.
    void next()
    {
        if (current >= 0 && current + 1 < static_cast<int>(visible.size()))
            setCurrent(current + 1);
        else
            eof = true;
    }

    // The writes, to the row being appended; false when the table refuses with a warning.
    enum class Write { String, Integer, Date, Boolean, Clear };
    // Returns whether the table should take the write without a warning. With no row being
    // appended every write is refused, except setAsString on CALC, which is ignored without a
    // warning. On CALC only setAsString passes and changes nothing.
    bool write(int field, Write how, const QString &text, int number)
    {
        if (!appending)
            return how == Write::String && field == Calc; // silently ignored
        if (field == Calc)
            return how == Write::String;
        Row &row = *appending;
        switch (how) {
        case Write::Clear:
            if (field == Txt)
                row.text.clear();
            else
                (field == Num ? row.num : field == Day ? row.day : row.flag).reset();
            return true;
        // A boolean is written as the integer 0 or 1, so on TXT it becomes "0" or "1".
        case Write::Boolean:
            return write(field, Write::Integer, text, number != 0 ? 1 : 0);
        case Write::Integer:
        case Write::Date:
            // On TXT a number becomes its text cut to six units: integer -1234567 stores "-12345".
            // A date stores DayNumber's text, also cut.
            if (field == Txt) {
                row.text = cut(how == Write::Integer ? QString::number(number)
                                                     : DayNumber::toText(number),
                               TextSize);
            } else if (field == Flag) {
                // Any non-zero number sets the flag to 1.
                row.flag = number != 0 ? 1 : 0;
            } else {
                (field == Num ? row.num : row.day) = number;
            }
            return true;
        case Write::String:
            if (field == Txt) {
                row.text = cut(text, TextSize);
                return true;
            }
            if (field == Day) {
                // DAY takes only trimmed dd.MM.yyyy text. Anything else clears the field, which is
                // accepted, not refused.
                const QDate date = QDate::fromString(text.trimmed(), u"dd.MM.yyyy");
                return date.isValid() ? write(field, Write::Date, text, DayNumber::fromDate(date))
                                      : write(field, Write::Clear, text, 0);
            }
            bool ok = false;
            // NUM and FLAG parse trimmed integer text, so " 42 " gives 42. Text that does not
            // parse clears the field; on FLAG, "5" sets it.
            const int value = text.trimmed().toInt(&ok);
            return ok ? write(field, Write::Integer, text, value)
                      : write(field, Write::Clear, text, 0);
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// The run

class MemTableRun
{
public:
    // Fields are added in Field order, so m_fields matches the enum. CALC has no storage and is
    // computed on each read from NUM's display text and TXT's string, which the model's
    // calculated() copies.
    MemTableRun()
    {
        m_fields[Id] = m_table.addField(fieldName(Id), FieldType::Integer);
        m_fields[Num] = m_table.addField(fieldName(Num), FieldType::Integer);
        m_fields[Txt] = m_table.addField(fieldName(Txt), FieldType::Text, TextSize);
        m_fields[Day] = m_table.addField(fieldName(Day), FieldType::Date);
        m_fields[Flag] = m_table.addField(fieldName(Flag), FieldType::Boolean);
        m_fields[Calc] = m_table.addField(fieldName(Calc), FieldType::CalculatedText, CalcSize);
        m_fields[Calc]->setOnGetText([this](const MemField &, QString &text, bool) {
            text = QString(m_fields[Num]->displayText() + m_fields[Txt]->asString());
        });

        // A view's bookkeeping: the row signals must add up to the row count.
        QObject::connect(&m_table, &MemTable::rowsReset, &m_table,
                         [this] { m_viewRows = m_table.rowCount(); });
        // Rows are inserted only at the end: the announced row must equal the row count, and the
        // count must not yet include it.
        QObject::connect(&m_table, &MemTable::rowAboutToBeInserted, &m_table, [this](int row) {
            FUZZ_CHECK(row == m_viewRows && m_table.rowCount() == m_viewRows,
                       QStringLiteral("row %1 about to be inserted into %2 rows")
                           .arg(row)
                           .arg(m_viewRows));
        });
        QObject::connect(&m_table, &MemTable::rowInserted, &m_table, [this](int row) {
            FUZZ_CHECK(row == m_viewRows && m_table.rowCount() == m_viewRows + 1,
                       QStringLiteral("row %1 inserted into %2 rows").arg(row).arg(m_viewRows));
            ++m_viewRows;
        });
        // The removed row must exist, and the count must still be the old one when the removal is
        // announced.
        QObject::connect(&m_table, &MemTable::rowAboutToBeRemoved, &m_table, [this](int row) {
            FUZZ_CHECK(
                row >= 0 && row < m_viewRows && m_table.rowCount() == m_viewRows,
                QStringLiteral("row %1 about to be removed from %2 rows").arg(row).arg(m_viewRows));
        });
        QObject::connect(&m_table, &MemTable::rowRemoved, &m_table, [this](int row) {
            FUZZ_CHECK(row >= 0 && row < m_viewRows && m_table.rowCount() == m_viewRows - 1,
                       QStringLiteral("row %1 removed from %2 rows").arg(row).arg(m_viewRows));
            --m_viewRows;
        });
    }

    // pos is shared with readNumber and write, which move it past the command's arguments.
    // nextChar returns 0 past the end, which matches no command letter, field letter or hook
    // digit.
    void run(QStringView input)
    {
        qsizetype pos = 0;
        auto nextChar
            = [&]() -> char16_t { return pos < input.size() ? input[pos++].unicode() : 0; };
        for (int step = 0; step < MaxSteps && pos < input.size(); ++step) {
            const char16_t op = nextChar();
            m_step = QString(QChar(op));
            int hookCalls = 0;
            switch (op) {
            case u'a':
                // The model appends first so it counts the hook calls of the implicit post. ID is
                // written after append, so it goes to the new row.
                hookCalls = m_model.append(m_nextId);
                m_table.append();
                m_fields[Id]->setAsInteger(m_nextId++);
                break;
            case u'p':
                hookCalls = m_model.post();
                m_table.post();
                break;
            case u'c':
                // Cancel drops the pending row; stored rows and the cursor stay as they were.
                m_model.appending.reset();
                m_table.cancel();
                break;
            case u'd':
                m_model.deleteCurrent();
                m_table.deleteCurrent();
                break;
            case u'r': {
                // A missing or unreadable number counts as row 0.
                const int row = FuzzInput::readNumber(input, pos).value_or(0);
                m_step += QString::number(row);
                m_model.setCurrentRow(row);
                m_table.setCurrentRow(row);
                break;
            }
            case u'f':
                m_model.first();
                m_table.first();
                break;
            case u'n':
                m_model.next();
                m_table.next();
                break;
            case u's': {
                const char16_t which = nextChar();
                const QString name = which == u'I' ? fieldName(Id)
                    : which == u'N'                ? fieldName(Num)
                    : which == u'T'                ? fieldName(Txt)
                    : which == u'D'                ? fieldName(Day)
                    : which == u'B'                ? fieldName(Flag)
                    : which == u'C'                ? fieldName(Calc)
                    : which == u'_'                ? QString()
                    : which == u'n'                ? QStringLiteral("num")
                                                   : QStringLiteral("NOPE");
                m_step += u' ' + name;
                const auto [sorted, calls] = m_model.sort(name);
                hookCalls = calls;
                // The table must agree on whether a sort took place, not just end in the same
                // state.
                const bool done = m_table.sortByField(name);
                FUZZ_CHECK(done == sorted, QStringLiteral("sortByField returned %1").arg(done));
                break;
            }
            case u'y':
            case u'z':
                hookCalls = m_model.setFiltered(op == u'y');
                m_table.setFiltered(op == u'y');
                break;
            // A new hook does not refilter: the expected hook calls stay 0 and the visible rows
            // stay as they are until a later rebuild, post or sort.
            case u'h': {
                const char16_t kind = nextChar();
                setHook(kind, nextChar());
                break;
            }
            case u'S':
            case u'I':
            case u'D':
            case u'B':
            case u'X':
                write(op, nextChar(), input, pos);
                break;
            default:
                // The letter is skipped with no check and no history entry, but it still counts
                // against MaxSteps.
                continue; // not a command: no step
            }
            // Each step must run the hook exactly as often as the model says; the counter is
            // cleared before the next step.
            FUZZ_CHECK(m_hookCalls == hookCalls,
                       QString(m_step
                               + QStringLiteral(": the filter hook ran %1 times, expected %2")
                                     .arg(m_hookCalls)
                                     .arg(hookCalls)));
            m_hookCalls = 0;
            m_history << m_step;
            check();
        }
    }

private:
    void setHook(char16_t kind, char16_t ch)
    {
        // A digit outside 0 to 7 removes the hook from both model and table.
        const Hook hook = kind >= u'0' && kind <= u'7' ? Hook(kind - u'0') : Hook::None;
        m_model.hook = hook;
        m_model.hookChar = QChar(ch);
        m_step += QString(QChar(kind));
        if (hook == Hook::None) {
            m_table.setOnFilterRecord(nullptr);
            return;
        }
        const QChar c(ch);
        // The lambda captures the hook and character by value, so later setHook calls do not
        // change a hook already installed. The fields read the record being filtered.
        m_table.setOnFilterRecord([this, hook, c](MemTable &, bool &accept) {
            ++m_hookCalls;
            switch (hook) {
            case Hook::None:
            case Hook::All:
                accept = true;
                break;
            case Hook::Nothing:
                accept = false;
                break;
            case Hook::EvenNum:
                // C++ remainder: -4 is accepted and -3, with remainder -1, is not; the model's
                // test agrees.
                accept = !m_fields[Num]->isNull() && m_fields[Num]->asInteger() % 2 == 0;
                break;
            case Hook::TextHas:
                accept = m_fields[Txt]->asFoldedView().contains(c);
                break;
            case Hook::DayAfter:
                // A null DAY is expected to read as date 0, so it is rejected, like value_or(0) in
                // the model.
                accept = m_fields[Day]->asDate() > 10;
                break;
            case Hook::FlagSet:
                accept = m_fields[Flag]->asBoolean();
                break;
            case Hook::CalcOdd:
                accept = m_fields[Calc]->asString().size() % 2 == 1;
                break;
            }
        });
    }

    void write(char16_t op, char16_t which, QStringView input, qsizetype &pos)
    {
        // 'I' is not a field letter here, so ID cannot be written by a command. An unknown letter
        // returns before reading the argument, so for S its text is then read as commands.
        const int field = which == u'N' ? Num
            : which == u'T'             ? Txt
            : which == u'D'             ? Day
            : which == u'B'             ? Flag
            : which == u'C'             ? Calc
                                        : -1;
        if (field < 0)
            return;
        MemField *target = m_fields[static_cast<size_t>(field)];
        m_step += QChar(which);
        // Every write must produce exactly the refusals the model expects: none when accepted, one
        // warning otherwise.
        const int refused = refusedWrites;
        bool accepted = true;
        if (op == u'S') {
            // The text runs to the next ';' or to the end, and the ';' is consumed: "STab;p"
            // writes "ab" to TXT, then posts.
            const qsizetype end = input.indexOf(u';', pos);
            const QString text = input.sliced(pos, (end < 0 ? input.size() : end) - pos).toString();
            pos = end < 0 ? input.size() : end + 1;
            m_step += FuzzInput::shown(text);
            accepted = m_model.write(field, Model::Write::String, text, 0);
            target->setAsString(text);
        } else if (op == u'X') {
            accepted = m_model.write(field, Model::Write::Clear, QString(), 0);
            target->clear();
        } else {
            const int number = FuzzInput::readNumber(input, pos).value_or(0);
            m_step += QString::number(number);
            if (op == u'I') {
                accepted = m_model.write(field, Model::Write::Integer, QString(), number);
                target->setAsInteger(number);
            } else if (op == u'D') {
                accepted = m_model.write(field, Model::Write::Date, QString(), number);
                target->setAsDate(number);
            } else {
                accepted = m_model.write(field, Model::Write::Boolean, QString(), number);
                target->setAsBoolean(number != 0);
            }
        }
        FUZZ_CHECK(accepted == (refusedWrites == refused),
                   QString(m_step
                           + QStringLiteral(": %1 refusal warnings, expected %2")
                                 .arg(refusedWrites - refused)
                                 .arg(accepted ? 0 : 1)));
    }

    // Adds every step so far, so a failure message shows how the state arose.
    QString where(const QString &what) const
    {
        return QString(u"after " + m_history.join(u' ') + u"\n" + what);
    }

    // The fields of the table's active record against a model row.
    void checkFields(const Row &want, const QString &which) const
    {
        // Compares every accessor of every field. Boolean is expected to be integer != 0, so TXT
        // "abc" reads false, and displayText must equal asString.
        for (int f = 0; f < FieldCount; ++f) {
            const MemField *field = m_fields[static_cast<size_t>(f)];
            const Reading r = expectedReading(f, want);
            // Built only for a failure message.
            auto context = [&] {
                return where(QString(which + u" field " + fieldName(f) + u": reads "
                                     + FuzzInput::shown(field->asString()) + u", expected "
                                     + FuzzInput::shown(r.text) + u", folded "
                                     + FuzzInput::shown(field->asFoldedView())));
            };
            FUZZ_CHECK(field->isNull() == r.null, context());
            FUZZ_CHECK(field->asInteger() == r.integer, context());
            FUZZ_CHECK(field->asBoolean() == (r.integer != 0), context());
            FUZZ_CHECK(field->asString() == r.text, context());
            FUZZ_CHECK(field->displayText() == r.text, context());
            FUZZ_CHECK(field->asDate() == r.date, context());
            FUZZ_CHECK(field->asStringView() == r.stored, context());
            FUZZ_CHECK(field->asFoldedView() == r.folded, context());
        }
    }

    // First the counts, cursor and flags, then each visible row, each stored row in storage order,
    // and last the fields with no scope.
    void check() const
    {
        const Model &m = m_model;
        auto state = [&] {
            return where(
                QStringLiteral(
                    "table: %1 of %2 rows, current %3, eof %4; model: %5 of %6, current %7, eof %8")
                    .arg(m_table.rowCount())
                    .arg(m_table.totalRowCount())
                    .arg(m_table.currentRow())
                    .arg(m_table.eof())
                    .arg(m.visible.size())
                    .arg(m.rows.size())
                    .arg(m.current)
                    .arg(m.eof));
        };
        FUZZ_CHECK(m_table.rowCount() == static_cast<int>(m.visible.size()), state());
        FUZZ_CHECK(m_table.totalRowCount() == static_cast<int>(m.rows.size()), state());
        FUZZ_CHECK(m_table.isEmpty() == m.visible.empty(), state());
        FUZZ_CHECK(m_table.currentRow() == m.current, state());
        FUZZ_CHECK(m_table.eof() == m.eof, state());
        FUZZ_CHECK(m_table.isAppending() == m.appending.has_value(), state());
        FUZZ_CHECK(m_table.isFiltered() == m.filtered, state());
        FUZZ_CHECK(m_viewRows == m_table.rowCount(),
                   where(QStringLiteral("the row signals add up to %1 rows").arg(m_viewRows)));

        // Visible index n maps to the model row with id visible[n], not to rows[n].
        for (int row = 0; row < static_cast<int>(m.visible.size()); ++row) {
            const MemTable::ActiveRecord active(m_table, row);
            checkFields(m.row(m.visible[static_cast<size_t>(row)]),
                        QStringLiteral("visible row %1").arg(row));
        }
        for (int row = 0; row < static_cast<int>(m.rows.size()); ++row) {
            // With Rows::All the index counts stored rows, hidden ones too, in storage order, the
            // order of m.rows.
            const MemTable::ActiveRecord active(m_table, row, MemTable::Rows::All);
            checkFields(m.rows[static_cast<size_t>(row)], QStringLiteral("row %1").arg(row));
        }
        // Without a scope the fields read the row being appended, else the current row.
        if (m.appending)
            checkFields(*m.appending, QStringLiteral("the appended row"));
        else if (m.current >= 0)
            checkFields(m.row(m.visible[static_cast<size_t>(m.current)]),
                        QStringLiteral("the current row"));
        else
            checkFields(Row{}, QStringLiteral("no row"));
    }

    MemTable m_table;
    std::array<MemField *, FieldCount> m_fields{};
    Model m_model;
    int m_nextId = 1;
    // Rows a view would hold, kept from the row signals; after every step it must equal rowCount.
    int m_viewRows = 0;
    // Hook runs during the current step, cleared after each check.
    int m_hookCalls = 0;
    QString m_step;
    QStringList m_history;
};

} // namespace

// The message handler stays for the whole process. refusedWrites is never reset, which is fine
// because only differences within one write are compared.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(messageHandler);
    collator(); // made once, outside the timed runs
    return 0;
}

// Each input starts from a new empty table and model.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemTableRun run;
    run.run(FuzzInput::decode(data, size));
    return 0;
}
