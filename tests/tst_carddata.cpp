/*
 * Tests the in-memory card table and its filter and sort: how fields read, how the full name is
 * built, how many demo rows each filter keeps, in what order sorts leave rows, and how deletion
 * and the cursor behave. Most tests build a CardTableFixture, either with the demo rows or with
 * none, or a SmallTable of three fields. They append and post rows, then read them back one row at
 * a time through MemTable::ActiveRecord, which makes a row current so that fieldByName reads it.
 * Filtering goes through setOnFilterRecord with setFiltered, or through the fixture's
 * applyFilters. Sort results are checked against std::stable_sort under a Russian QCollator in
 * numeric mode, and the randomized tests use fixed seeds so every run sees the same rows.
 */
#include "carddata/CardFilter.h"
#include "carddata/CardTable.h"
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "carddata/TextRules.h"
#include "tests/CardTableFixture.h"
#include "tests/FailOnWarnings.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Turns a calendar date into the day number that date fields and the filter inputs take, so test
// rows can name their dates plainly.
int day(int year, int month, int dayOfMonth)
{
    return DayNumber::fromDate(QDate(year, month, dayOfMonth));
}

// A small table of names and dates, filled row by row.
struct SmallTable
{
    // Three fields: N an integer, T a text of size 20, and D a date.
    SmallTable()
    {
        table.addField(QStringLiteral("N"), FieldType::Integer);
        table.addField(QStringLiteral("T"), FieldType::Text, 20);
        table.addField(QStringLiteral("D"), FieldType::Date);
    }

    // A row whose text or date is std::nullopt stays empty there.
    void add(int n, std::optional<QString> text, std::optional<int> date = std::nullopt)
    {
        // append opens a new row and post commits it. A field left unwritten reads as null and
        // empty afterwards, as emptyValuesRead checks.
        table.append();
        table.fieldByName(u"N")->setAsInteger(n);
        if (text)
            table.fieldByName(u"T")->setAsString(*text);
        if (date)
            table.fieldByName(u"D")->setAsDate(*date);
        table.post();
    }

    // Lists the N of every visible row, in row order. rowCount counts only the rows the filter
    // shows, so hidden rows do not appear here.
    QList<int> numbers() const
    {
        QList<int> result;
        for (int row = 0; row < table.rowCount(); ++row) {
            // The record keeps the row current while it lives, so the field read on the next line
            // takes that row's value.
            MemTable::ActiveRecord record(table, row);
            result << table.fieldByName(u"N")->asInteger();
        }
        return result;
    }

    // Every test writes its rows into this table and reads them back from it.
    MemTable table;
};

} // namespace

class TestCardData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With failOnWarnings, any Qt warning fails the test. A test that expects a warning must
    // announce it with QTest::ignoreMessage first.
    void initTestCase() { failOnWarnings(); }
    void demoPersons_data();
    void demoPersons();
    void demoTableAsAWhole();
    void fullName_data();
    void fullName();
    void filterCountsOnDemoData_data();
    void filterCountsOnDemoData();
    void filterMatchesNaiveReference();
    void textIsCutAtFieldSize();
    void emptyValuesRead();
    void sort_data();
    void sort();
    void sortReachesHiddenRowsAndKeepsCurrentRecord();
    void sortDoesNothingWithoutVisibleRows();
    void sortByCalculatedFieldUsesCollation();
    void sortKeepsUpWithNewRowsAndANewHandler();
    void sortOfManyRowsMatchesAPlainModel();
    void sortMatchesTheCollatorOnVariedTexts_data();
    void sortMatchesTheCollatorOnVariedTexts();
    void sortInterruptedByAHandler_data();
    void sortInterruptedByAHandler();
    void filterPassReadsColumnsAsTheFieldsDo();
    void filterHookRunsOnlyWhenTheContractSays();
    void deleteCurrent_data();
    void deleteCurrent();
    void cursorWalksVisibleRows();
    void calculatedTextKeepsWholeCharacters();
};

// The chosen rows follow the demo pattern. ID is the index plus one and SEC_NAME is the index as
// text. Even indexes are women (sex 0). Citizenship cycles every four indexes: Россия, Украина,
// Узбекистан, Молдова. The date is 1.1.1960 plus the index in days, so index 499 falls 133 days
// into 1961, on 14 May. The first 500 indexes are Иванов or Иванова, and the later ones are Петров
// or Петрова.
void TestCardData::demoPersons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("secName");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("citizenship");

    QTest::newRow("first") << 0 << 1 << u"Иванова"_s << u"0"_s << QDate(1960, 1, 1) << 0
                           << u"Россия"_s;
    QTest::newRow("last Иванов") << 499 << 500 << u"Иванов"_s << u"499"_s << QDate(1961, 5, 14) << 1
                                 << u"Молдова"_s;
    QTest::newRow("first Петрова")
        << 500 << 501 << u"Петрова"_s << u"500"_s << QDate(1961, 5, 15) << 0 << u"Россия"_s;
    QTest::newRow("an Украина man")
        << 501 << 502 << u"Петров"_s << u"501"_s << QDate(1961, 5, 16) << 1 << u"Украина"_s;
    QTest::newRow("an Узбекистан woman")
        << 502 << 503 << u"Петрова"_s << u"502"_s << QDate(1961, 5, 17) << 0 << u"Узбекистан"_s;
    QTest::newRow("last") << 10000 << 10001 << u"Петрова"_s << u"10000"_s << QDate(1987, 5, 19) << 0
                          << u"Россия"_s;
}

void TestCardData::demoPersons()
{
    QFETCH(int, index);
    QFETCH(int, id);
    QFETCH(QString, family);
    QFETCH(QString, secName);
    QFETCH(QDate, born);
    QFETCH(int, sex);
    QFETCH(QString, citizenship);

    // The fixture is static, so the demo table is built once and shared by every data row.
    static const CardTableFixture f;
    MemTable::ActiveRecord record(f.table, index);
    const MemTable &t = f.table;
    QCOMPARE(t.fieldByName(u"ID")->asInteger(), id);
    QCOMPARE(t.fieldByName(u"FAMILY")->asString(), family);
    QCOMPARE(t.fieldByName(u"NAME")->asString(), u"№"_s);
    QCOMPARE(t.fieldByName(u"SEC_NAME")->asString(), secName);
    // A date field stores a day number, and DayNumber::toDate turns it back into a QDate for the
    // comparison.
    QCOMPARE(DayNumber::toDate(t.fieldByName(u"DATA_BORN")->asDate()), born);
    // The display text of a date is day.month.year with leading zeros.
    QCOMPARE(t.fieldByName(u"DATA_BORN")->displayText(), born.toString(u"dd.MM.yyyy"));
    QCOMPARE(t.fieldByName(u"SEX")->asInteger(), sex);
    QCOMPARE(t.fieldByName(u"GRAGDANSTVO")->asString(), citizenship);
    // FIO is calculated from FAMILY, NAME and SEC_NAME joined by single spaces. With NAME always
    // "№", row 0 reads "Иванова № 0".
    QCOMPARE(t.fieldByName(u"FIO")->displayText(), family + u" № "_s + secName);
}

void TestCardData::demoTableAsAWhole()
{
    const CardTableFixture f;
    // The demo holds 10001 cards, none of them hidden.
    QCOMPARE(f.table.rowCount(), 10001);
    QCOMPARE(f.table.totalRowCount(), 10001);
    QVERIFY(!f.table.isFiltered());
    QCOMPARE(f.table.currentRow(), 10000); // the last posted row

    // These fields are never written by the demo, so on every row they must read as null, as an
    // empty text and as zero.
    static const QStringList emptyFields{
        u"PASSPORT_SER"_s,  u"PASSPORT_NUMBER"_s,  u"PASSPORD_WHEN"_s,     u"PASSPORT_WHERE"_s,
        u"BOUNDARY_WHEN"_s, u"PRIMARY_REG_WHEN"_s, u"PRIMARY_REG_IN_OUT"_s};
    for (int row = 0; row < f.table.rowCount(); ++row) {
        MemTable::ActiveRecord record(f.table, row);
        QCOMPARE(f.table.fieldByName(u"ID")->asInteger(), row + 1);
        for (const QString &name : emptyFields) {
            const MemField *field = f.table.fieldByName(name);
            QVERIFY2(field->isNull() && field->asString().isEmpty() && field->asInteger() == 0,
                     qPrintable(name));
        }
    }

    // The field objects are named after the table, the passport date under its old name.
    QVERIFY(f.table.findChild<MemField *>(u"TblCardListPASSWORD_WHEN"_s));
    // findChild looks up the field object by its object name, which differs here from the field
    // name it reports.
    QCOMPARE(f.table.findChild<MemField *>(u"TblCardListPASSWORD_WHEN"_s)->fieldName(),
             u"PASSPORD_WHEN"_s);
    QStringList names;
    for (int i = 0; i < f.table.fieldCount(); ++i)
        names << f.table.field(i)->fieldName();
    // Fields come back in the order they were added, with the calculated FIO between
    // PASSPORT_WHERE and BOUNDARY_WHEN.
    QCOMPARE(names,
             QStringList({u"ID"_s, u"FAMILY"_s, u"NAME"_s, u"SEC_NAME"_s, u"DATA_BORN"_s, u"SEX"_s,
                          u"GRAGDANSTVO"_s, u"PASSPORT_SER"_s, u"PASSPORT_NUMBER"_s,
                          u"PASSPORD_WHEN"_s, u"PASSPORT_WHERE"_s, u"FIO"_s, u"BOUNDARY_WHEN"_s,
                          u"PRIMARY_REG_WHEN"_s, u"PRIMARY_REG_IN_OUT"_s}));
}

// These rows pin down the full-name rule. Each part loses characters with codes 0 to 32 at its two
// ends, but keeps them inside. A no-break space is above 32, so it stays. The parts are joined by
// one space each, even when a part is empty: "all empty" trims the name "   " to nothing and
// leaves just the two joining spaces.
void TestCardData::fullName_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("secName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"Иванова"_s << u"№"_s << u"0"_s << u"Иванова № 0"_s;
    QTest::newRow("spaces and tabs")
        << u"  Петров\t"_s << u"\tИван "_s << u" Ильич"_s << u"Петров Иван Ильич"_s;
    QTest::newRow("codes 0 to 32")
        << QString(u"\u0001\u001fА\u0000"_s) << u"Б"_s << u"В"_s << u"А Б В"_s;
    QTest::newRow("inside untouched")
        << u"Салтыков  Щедрин"_s << u""_s << u""_s << u"Салтыков  Щедрин  "_s;
    QTest::newRow("no-break space kept")
        << u"\u00a0Ли"_s << u"Бо"_s << u"\u00a0"_s << u"\u00a0Ли Бо \u00a0"_s;
    QTest::newRow("empty name") << u"Петров"_s << u""_s << u"Ильич"_s << u"Петров  Ильич"_s;
    QTest::newRow("all empty") << u""_s << u"   "_s << u""_s << u"  "_s;
}

void TestCardData::fullName()
{
    QFETCH(QString, family);
    QFETCH(QString, name);
    QFETCH(QString, secName);
    QFETCH(QString, expected);

    // With 0 the fixture starts with no rows, so the single append below becomes row 0.
    CardTableFixture f(0);
    f.table.append();
    f.table.fieldByName(u"FAMILY")->setAsString(family);
    f.table.fieldByName(u"NAME")->setAsString(name);
    f.table.fieldByName(u"SEC_NAME")->setAsString(secName);
    f.table.post();
    // f.text reads a field's text at the given row.
    QCOMPARE(f.text(0, u"FIO"), expected);
    // The stored parts themselves are kept as given.
    QCOMPARE(f.text(0, u"FAMILY"), family);
}

void TestCardData::filterCountsOnDemoData_data()
{
    QTest::addColumn<CardFilterInputs>("inputs");
    QTest::addColumn<int>("expected");

    // Each helper sets one filter flag together with the inputs that flag reads, leaving the other
    // flags off.
    auto byName = [](const QString &text) {
        CardFilterInputs in;
        in.byName = true;
        in.searchText = text;
        return in;
    };
    auto byDates = [](int exact, int from, int to) {
        CardFilterInputs in;
        in.byBirthDate = true;
        in.exactDate = exact;
        in.fromDate = from;
        in.toDate = to;
        return in;
    };
    auto byCountry = [](const QString &country) {
        CardFilterInputs in;
        in.byCitizenship = true;
        in.citizenship = country;
        return in;
    };

    // Every value is filled in but no flag is set, so the filter does not apply and all 10001 rows
    // stay.
    CardFilterInputs noFlags = byName(u"нет такого"_s);
    noFlags.byName = false;
    noFlags.exactDate = day(1970, 1, 1);
    noFlags.citizenship = u"Молдова"_s;
    QTest::newRow("no flags, whatever the controls hold") << noFlags << 10001;

    // Matching folds case and looks inside each part. Every "Иванов" and "Иванова" holds "иван",
    // and only the first 500 demo rows bear those names.
    QTest::newRow("иван folds case") << byName(u"иван"_s) << 500;
    QTest::newRow("ИВАНОВА in capitals") << byName(u"ИВАНОВА"_s) << 250;
    QTest::newRow("№ through NAME") << byName(u"№"_s) << 10001;
    // "Иванов" contains "а", so all 500 of the first rows match. Among the later rows, only
    // Петрова matches: the even indexes from 500 to 10000, 4751 of them. 500 + 4751 = 5251.
    QTest::newRow("feminine а") << byName(u"а"_s) << 5251;
    QTest::newRow("digits of the patronymic")
        << byName(u"999"_s) << 19; // 999, 1999, ..., 8999 and 9990 to 9999
    // Each part is searched on its own, so a text that spans FAMILY and NAME finds nothing.
    QTest::newRow("spanning two parts") << byName(u"Иванова №"_s) << 0;
    // Setting the name flag with an empty or blank text shows no rows at all, not every row.
    QTest::newRow("empty text with the flag") << byName(QString()) << 0;
    QTest::newRow("spaces only") << byName(u" "_s) << 0;

    // The exact date and the two bounds are inclusive. A date value of 1 or less counts as no
    // date, and that bound is then ignored.
    QTest::newRow("exact 1.1.1960") << byDates(day(1960, 1, 1), 0, 0) << 1;
    QTest::newRow("from the last day") << byDates(0, day(1987, 5, 19), 0) << 1;
    QTest::newRow("from after the last day") << byDates(0, day(1987, 5, 20), 0) << 0;
    QTest::newRow("to the first day") << byDates(0, 0, day(1960, 1, 1)) << 1;
    QTest::newRow("a week, bounds inclusive") << byDates(0, day(1960, 1, 1), day(1960, 1, 7)) << 7;
    // A lower bound after the upper one leaves no day between them.
    QTest::newRow("from after to") << byDates(0, day(1970, 1, 2), day(1970, 1, 1)) << 0;
    QTest::newRow("exact outside the bounds")
        << byDates(day(1980, 1, 1), day(1960, 1, 1), day(1961, 1, 1)) << 0;
    QTest::newRow("exact inside the bounds")
        << byDates(day(1960, 6, 1), day(1960, 1, 1), day(1961, 1, 1)) << 1;
    QTest::newRow("31.12.1899 is no date") << byDates(1, 1, 1) << 10001;
    QTest::newRow("earlier dates are no date") << byDates(-5000, -1, 0) << 10001;
    // An upper bound that is a real date but lies before every birth date shows nothing.
    QTest::newRow("1.1.1900 is a date") << byDates(0, 0, day(1900, 1, 1)) << 0;
    // The flag with all three dates at zero sets no bound, so every row stays.
    QTest::newRow("flag with no dates") << byDates(0, 0, 0) << 10001;

    // Indexes 0, 4, ..., 10000 hold Россия, which gives 2501. Each other country has 2500.
    QTest::newRow("Россия") << byCountry(u"Россия"_s) << 2501;
    QTest::newRow("Украина") << byCountry(u"Украина"_s) << 2500;
    QTest::newRow("Узбекистан") << byCountry(u"Узбекистан"_s) << 2500;
    QTest::newRow("Молдова") << byCountry(u"Молдова"_s) << 2500;
    // Citizenship must match exactly: case and trailing spaces both count.
    QTest::newRow("case matters") << byCountry(u"россия"_s) << 0;
    QTest::newRow("nothing trimmed") << byCountry(u"Россия "_s) << 0;

    CardFilterInputs combined = byName(u"иван"_s);
    combined.byCitizenship = true;
    combined.citizenship = u"Россия"_s;
    // Among indexes 0 to 499, those divisible by four are Россия: 125 rows.
    QTest::newRow("Россия and иван") << combined << 125;
    combined.byBirthDate = true;
    combined.fromDate = day(1960, 1, 1);
    combined.toDate = day(1960, 12, 31);
    // 1960 has 366 days, so its births are indexes 0 to 365. Of these, the multiples of four up to
    // 364 give 92.
    QTest::newRow("all three") << combined << 92; // indexes 0, 4, ..., 364
}

void TestCardData::filterCountsOnDemoData()
{
    QFETCH(CardFilterInputs, inputs);
    QFETCH(int, expected);

    // One fixture serves all data rows. applyFilters returns the number of visible rows after the
    // pass.
    static CardTableFixture f;
    QCOMPARE(f.applyFilters(inputs), expected);
    // After a pass the current row is the first visible one, or -1 when nothing is shown.
    QCOMPARE(f.table.currentRow(), expected > 0 ? 0 : -1);
}

void TestCardData::filterMatchesNaiveReference()
{
    // Random rows and random filter inputs, checked against the rules written out plainly.
    static const QStringList pieces{u"Иван"_s, u"ИВАН"_s, u"иВаН"_s, u"ёЁж"_s, u"Ёж"_s, u"№"_s,
                                    u" "_s,    u"\t"_s,   u"a"_s,    u"A"_s,   u"İ"_s,  u"i"_s,
                                    u"ß"_s,    u"𐐀"_s,    u"𐐨"_s,    u"12"_s,  u"1"_s,  u""_s};
    // The lower-case and empty countries test that citizenship is compared exactly.
    static const QStringList countries{u"Россия"_s, u"Украина"_s, u"россия"_s, u""_s};
    // A fixed seed makes every run draw the same rows and inputs, so a failure can be repeated.
    QRandomGenerator random(20261211);
    // Joins between 0 and the given number of random pieces, so the result can be empty.
    auto randomText = [&](int parts) {
        QString text;
        for (int i = random.bounded(parts + 1); i > 0; --i)
            text += pieces[random.bounded(pieces.size())];
        return text;
    };
    struct Row
    {
        QString family, name, secName, citizenship;
        std::optional<int> born;
    };

    CardTableFixture f(0);
    QList<Row> rows;
    for (int i = 0; i < 300; ++i) {
        Row row{randomText(3), randomText(2), randomText(2),
                countries[random.bounded(countries.size())], std::nullopt};
        // One row in five gets no date, and it reads as day 0. The other dates run from -3 to 39,
        // straddling the threshold of 1.
        if (random.bounded(5) != 0)
            row.born = random.bounded(-3, 40);
        f.table.append();
        f.table.fieldByName(u"ID")->setAsInteger(i);
        f.table.fieldByName(u"FAMILY")->setAsString(row.family);
        f.table.fieldByName(u"NAME")->setAsString(row.name);
        f.table.fieldByName(u"SEC_NAME")->setAsString(row.secName);
        f.table.fieldByName(u"GRAGDANSTVO")->setAsString(row.citizenship);
        if (row.born)
            f.table.fieldByName(u"DATA_BORN")->setAsDate(*row.born);
        f.table.post();
        rows << row;
    }

    // The filter rules written out plainly. No flag shows the row. Both sides are case-folded with
    // toLower. An empty search text matches nothing. A missing date counts as 0. A bound counts
    // only above 1. Citizenship must be equal.
    auto reference = [](const CardFilterInputs &in, const Row &row) {
        if (!in.byName && !in.byBirthDate && !in.byCitizenship)
            return true;
        auto has = [&](const QString &text) {
            return !in.searchText.isEmpty() && text.toLower().contains(in.searchText.toLower());
        };
        if (in.byName && !(has(row.family) || has(row.name) || has(row.secName)))
            return false;
        const int born = row.born.value_or(0);
        if (in.byBirthDate) {
            if (in.exactDate > 1 && born != in.exactDate)
                return false;
            if (in.fromDate > 1 && in.fromDate > born)
                return false;
            if (in.toDate > 1 && born > in.toDate)
                return false;
        }
        return !in.byCitizenship || row.citizenship == in.citizenship;
    };

    // Flags, texts and dates are all drawn at random, including date values at or below 1 that
    // must be ignored.
    for (int round = 0; round < 400; ++round) {
        CardFilterInputs in;
        in.byName = random.bounded(2);
        in.byBirthDate = random.bounded(2);
        in.byCitizenship = random.bounded(2);
        in.searchText = randomText(2);
        // An exact date is set in one round of four, and each bound in one round of three.
        in.exactDate = random.bounded(4) == 0 ? random.bounded(-2, 40) : 0;
        in.fromDate = random.bounded(3) == 0 ? random.bounded(-2, 40) : 0;
        in.toDate = random.bounded(3) == 0 ? random.bounded(-2, 40) : 0;
        in.citizenship = countries[random.bounded(countries.size())];

        f.applyFilters(in);
        QList<int> expected;
        for (int i = 0; i < rows.size(); ++i) {
            if (reference(in, rows[i]))
                expected << i;
        }
        QList<int> shown;
        for (int row = 0; row < f.table.rowCount(); ++row) {
            MemTable::ActiveRecord record(f.table, row);
            shown << f.table.fieldByName(u"ID")->asInteger();
        }
        // The shown IDs must equal the reference in row order, which also checks that filtering
        // keeps the rows' order.
        QCOMPARE(shown, expected);
    }
}

void TestCardData::textIsCutAtFieldSize()
{
    CardTableFixture f(0);
    f.table.append();
    // FAMILY keeps 150 characters, so one of the 151 is dropped.
    f.table.fieldByName(u"FAMILY")->setAsString(QString(151, u'Ж'));
    f.table.fieldByName(u"NAME")->setAsString(
        QString(QString(149, u'a') + u"𐐀"_s)); // pair at 150..151
    f.table.fieldByName(u"GRAGDANSTVO")->setAsString(QString(100, u'x'));
    f.table.post();
    QCOMPARE(f.text(0, u"FAMILY"), QString(150, u'Ж'));
    QCOMPARE(f.text(0, u"NAME"), QString(149, u'a')); // half a pair is never kept
    // A citizenship of 100 characters fits whole.
    QCOMPARE(f.text(0, u"GRAGDANSTVO").size(), 100);

    // Assigning twice while appending keeps only the second value.
    f.table.append();
    f.table.fieldByName(u"FAMILY")->setAsString(u"Длинная фамилия"_s);
    f.table.fieldByName(u"FAMILY")->setAsString(u"Ли"_s);
    f.table.post();
    QCOMPARE(f.text(1, u"FAMILY"), u"Ли"_s);
}

// A row appended and posted with nothing written: every reader must return its empty value.
void TestCardData::emptyValuesRead()
{
    SmallTable t;
    t.table.append();
    t.table.post();
    MemTable::ActiveRecord record(t.table, 0);
    for (const char16_t *name : {u"N", u"T", u"D"}) {
        const MemField *field = t.table.fieldByName(name);
        QVERIFY(field->isNull());
        QCOMPARE(field->asInteger(), 0);
        QCOMPARE(field->asString(), QString());
        QCOMPARE(field->displayText(), QString());
        QCOMPARE(field->asDate(), 0);
    }
    // An unknown name gives a null pointer rather than a field.
    QVERIFY(!t.table.fieldByName(u"nonexistent"));
}

// The rows as (N, T, D): 3 ёжик 10, 1 Ярослав 20, 2 "Петров № 10" with no date, 6 with no text and
// 10, 4 with an empty text and 30, 5 "Петров № 2" with no date. By date, the two without a date
// come first in row order (2, 5), then the 10s (3, 6), then 1 and 4.
void TestCardData::sort_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("expected");

    // The rows of sort(), in the order they are added.
    QTest::newRow("dates, empty first, ties stable") << u"D"_s << QList<int>{2, 5, 3, 6, 1, 4};
    // A null text and an empty text both count as empty and keep their row order (6, 4). Numeric
    // mode then puts "№ 2" before "№ 10".
    QTest::newRow("text, collated, empty first") << u"T"_s << QList<int>{6, 4, 3, 5, 2, 1};
    QTest::newRow("numbers") << u"N"_s << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("empty name keeps the order") << QString() << QList<int>{3, 1, 2, 6, 4, 5};
    QTest::newRow("unknown name keeps the order") << u"X"_s << QList<int>{3, 1, 2, 6, 4, 5};
}

void TestCardData::sort()
{
    QFETCH(QString, field);
    QFETCH(QList<int>, expected);

    SmallTable s;
    s.add(3, u"ёжик"_s, 10);
    s.add(1, u"Ярослав"_s, 20);
    s.add(2, u"Петров № 10"_s);
    s.add(6, std::nullopt, 10);
    s.add(4, QString(), 30);
    s.add(5, u"Петров № 2"_s);
    QCOMPARE(s.numbers(), QList<int>({3, 1, 2, 6, 4, 5}));
    // sortByField reports false for an empty or unknown name, and the order stays as it was.
    QCOMPARE(s.table.sortByField(field), !field.isEmpty() && field != u"X"_s);
    QCOMPARE(s.numbers(), expected);
}

void TestCardData::sortReachesHiddenRowsAndKeepsCurrentRecord()
{
    SmallTable t;
    // Odd N get the text "1". The sort by N must reverse rows that were added as 5 down to 1.
    for (int n : {5, 4, 3, 2, 1})
        t.add(n, QString::number(n % 2), 100 - n);
    // Show the odd numbers only.
    int calls = 0;
    MemField *text = t.table.fieldByName(u"T");
    t.table.setOnFilterRecord([&](MemTable &, bool &accept) {
        ++calls;
        accept = text->asStringView() == u"1";
    });
    t.table.setFiltered(true);
    QCOMPARE(t.numbers(), QList<int>({5, 3, 1}));
    t.table.setCurrentRow(1); // 3
    calls = 0;
    QVERIFY(t.table.sortByField(u"N"));
    // The sort runs the filter again over all five rows, the hidden ones included.
    QCOMPARE(calls, 5); // the filter runs again for every row
    QCOMPARE(t.numbers(), QList<int>({1, 3, 5}));
    // The current record follows its card: 3 stays current after the sort.
    QCOMPARE(t.table.currentRow(), 1); // still 3
    QList<int> all; // the hidden rows were sorted too
    for (int row = 0; row < t.table.totalRowCount(); ++row) {
        // Rows::All reads over every row, the hidden ones included, to show that they were sorted
        // too.
        MemTable::ActiveRecord record(t.table, row, MemTable::Rows::All);
        all << t.table.fieldByName(u"N")->asInteger();
    }
    QCOMPARE(all, QList<int>({1, 2, 3, 4, 5}));
    t.table.setFiltered(false);
    QCOMPARE(t.numbers(), all);
}

void TestCardData::sortDoesNothingWithoutVisibleRows()
{
    SmallTable t;
    for (int n : {2, 1})
        t.add(n, QString());
    t.table.setOnFilterRecord([](MemTable &, bool &accept) { accept = false; });
    t.table.setFiltered(true);
    QCOMPARE(t.table.rowCount(), 0);
    // With no visible rows, the sort reports false and leaves even the hidden rows in their order.
    QVERIFY(!t.table.sortByField(u"N"));
    t.table.setFiltered(false);
    QCOMPARE(t.numbers(), QList<int>({2, 1}));
}

void TestCardData::sortByCalculatedFieldUsesCollation()
{
    CardTableFixture f(0);
    // FIO is built by the full-name rule, so "  Абрамов" loses its leading spaces and gains two
    // empty parts' separators.
    const QList<std::array<QString, 3>> people{
        {u"Петров"_s, u"№"_s, u"10"_s}, {u"  Абрамов"_s, u""_s, u""_s},
        {u"петров"_s, u"№"_s, u"2"_s},  {u"Ёлкин"_s, u"Ян"_s, u""_s},
        {u"Петров"_s, u"№"_s, u"2"_s},  {u"Ежов"_s, u"Ян"_s, u""_s}};
    for (const auto &p : people) {
        f.table.append();
        f.table.fieldByName(u"FAMILY")->setAsString(p[0]);
        f.table.fieldByName(u"NAME")->setAsString(p[1]);
        f.table.fieldByName(u"SEC_NAME")->setAsString(p[2]);
        f.table.post();
    }
    QVERIFY(f.table.sortByField(u"FIO"));
    QStringList names;
    for (int row = 0; row < f.table.rowCount(); ++row)
        names << f.text(row, u"FIO");
    // Trimmed before comparing, Ё beside Е, lower case before upper, numbers by value.
    QCOMPARE(names,
             QStringList({u"Абрамов  "_s, u"Ежов Ян "_s, u"Ёлкин Ян "_s, u"петров № 2"_s,
                          u"Петров № 2"_s, u"Петров № 10"_s}));
}

void TestCardData::sortKeepsUpWithNewRowsAndANewHandler()
{
    // What one sort learns of the texts' order is kept for the next: rows added since, and a
    // calculated text whose handler changed, must not sort by stale knowledge.
    SmallTable t;
    MemField *text = t.table.fieldByName(u"T");
    MemField *number = t.table.fieldByName(u"N");
    // C is a calculated text whose handler copies T, so sorting by C must give the same order as
    // sorting by T.
    MemField *calc = t.table.addField(u"C"_s, FieldType::CalculatedText, 20);
    calc->setOnGetText([&](const MemField &, QString &out, bool) { out = text->asString(); });
    t.add(1, u"в"_s);
    t.add(2, u"б 10"_s);
    t.add(3, u"б 9"_s);
    QVERIFY(t.table.sortByField(u"T"));
    QVERIFY(t.table.sortByField(u"C"));
    // Numeric mode puts "б 9" before "б 10", and "в" comes last.
    QCOMPARE(t.numbers(), QList<int>({3, 2, 1}));

    t.add(4, u"а"_s);
    t.add(5, u"б 9"_s); // equal to row 3: stays after it
    QVERIFY(t.table.sortByField(u"N"));
    QVERIFY(t.table.sortByField(u"T"));
    // Sorting by N first puts the equal texts of 3 and 5 into N order, and the sort by T keeps
    // them so.
    QCOMPARE(t.numbers(), QList<int>({4, 3, 5, 2, 1}));
    QVERIFY(t.table.sortByField(u"N"));
    QVERIFY(t.table.sortByField(u"C"));
    QCOMPARE(t.numbers(), QList<int>({4, 3, 5, 2, 1}));

    // A new handler: the order by number, backwards.
    calc->setOnGetText([&](const MemField &, QString &out, bool) {
        // 100 - N gives 99 down to 95 for N 1 to 5, so the sort by C puts the highest N first.
        out = QString::number(100 - number->asInteger());
    });
    QVERIFY(t.table.sortByField(u"C"));
    QCOMPARE(t.numbers(), QList<int>({5, 4, 3, 2, 1}));

    // Removed rows leave the order of the others as it was.
    t.table.setCurrentRow(1);
    // Current row 1 holds N 4, and deleting it leaves 3, 5, 2 and 1 in T order.
    t.table.deleteCurrent();
    QVERIFY(t.table.sortByField(u"N"));
    QVERIFY(t.table.sortByField(u"T"));
    QCOMPARE(t.numbers(), QList<int>({3, 5, 2, 1}));
}

void TestCardData::sortOfManyRowsMatchesAPlainModel()
{
    // Enough rows for the collation keys to be made on several threads; the names repeat, so
    // equal full names must keep their row order. Checked against a plain stable sort.
    CardTableFixture f(0);
    // A fixed seed, so the same 12000 rows come back every run.
    QRandomGenerator random(20261212);
    static const QStringList families{u"Петров"_s, u"петров"_s, u"Ёлкин"_s, u"Ежов"_s, u""_s};
    QList<std::pair<QString, int>> model;
    for (int id = 0; id < 12000; ++id) {
        const QString family = families[random.bounded(families.size())];
        const QString secName = QString::number(random.bounded(300));
        f.table.append();
        f.table.fieldByName(u"ID")->setAsInteger(id);
        f.table.fieldByName(u"FAMILY")->setAsString(family);
        f.table.fieldByName(u"SEC_NAME")->setAsString(secName);
        f.table.post();
        // The plain model builds its texts with the same CardTable::fullName the table uses.
        model.append({CardTable::fullName(family, QString(), secName), id});
    }
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setNumericMode(true);
    // stable_sort keeps equal full names in id order, which is what the table's sort must match.
    std::stable_sort(model.begin(), model.end(), [&](const auto &a, const auto &b) {
        return collator.compare(a.first, b.first) < 0;
    });
    QVERIFY(f.table.sortByField(u"FIO"));
    QList<int> expected;
    for (const auto &entry : std::as_const(model))
        expected << entry.second;
    QList<int> ids;
    for (int row = 0; row < f.table.rowCount(); ++row)
        ids << f.text(row, u"ID").toInt();
    QCOMPARE(ids, expected);
}

void TestCardData::sortMatchesTheCollatorOnVariedTexts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("repeated");
    // A few rows are compared one by one; many take the byte-wise passes, and the most are
    // also split between threads. Few distinct texts take the table of distinct values.
    QTest::newRow("few rows") << 200 << false;
    QTest::newRow("some thousands") << 6000 << false;
    // 6000 rows drawn from a pool of only 40 texts.
    QTest::newRow("few texts, repeated") << 6000 << true;
    QTest::newRow("a hundred thousand") << 100000 << false;
}

void TestCardData::sortMatchesTheCollatorOnVariedTexts()
{
    // The sort orders by collation keys of its own making; their collator must be the Russian
    // one with numbers by value, exactly: every pair of texts must come out as the Qt collator
    // compares it, with empty texts first and texts that compare equal in row order.
    QFETCH(int, rows);
    QFETCH(bool, repeated);
    static const QStringList parts{
        u"Петров"_s,
        u"петров"_s,
        u"ПЕТРОВ"_s,
        u"Петрова"_s,
        u"Ёлкин"_s,
        u"Елкин"_s,
        u"ёлкин"_s,
        u"Ежов"_s,
        u"Йод"_s,
        u"И\u0306од"_s /* the same, decomposed */,
        u"Іван"_s,
        u"Smith"_s,
        u"smith"_s,
        u"Zorro"_s,
        u"Øre"_s,
        u"é"_s,
        u"e\u0301"_s,
        u"a\u0301\u0328"_s,
        u"a\u0328\u0301"_s /* the same, in canonical order */,
        u"№"_s,
        u"№ 10"_s,
        u"Петров № 2"_s,
        u"2"_s,
        u"10"_s,
        u"010"_s,
        u"007"_s,
        u"7"_s,
        u"3.5"_s,
        u"123456789012345678901234"_s,
        u"-"_s,
        u"Д'Артаньян"_s,
        u"Мария-Луиза"_s,
        u" "_s,
        u"\u200B"_s /* ignorable */,
        u"Петрова-Водкина Анна Ивановна урождённая Семёнова-Тян-Шанская № "_s};
    static const QStringList separators{u" "_s, u""_s, u"-"_s, u", "_s};
    // The seed depends on the data row, so each data row sees its own texts while runs repeat. For
    // 200 rows without repeats it is 1400.
    QRandomGenerator random(quint32(rows) * 7 + (repeated ? 1 : 0));
    auto makeText = [&]() {
        // One text in 25 is empty. The rest join one to four parts with random separators, and one
        // in three gets a number below 100000 at its end.
        if (random.bounded(25) == 0)
            return QString();
        QString text;
        const int count = 1 + random.bounded(4);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += separators[random.bounded(separators.size())];
            text += parts[random.bounded(parts.size())];
        }
        if (random.bounded(3) == 0)
            text += u' ' + QString::number(random.bounded(100000));
        return text;
    };
    QStringList pool;
    for (int i = 0; i < (repeated ? 40 : rows); ++i)
        pool << makeText();

    MemTable table;
    MemField *number = table.addField(u"N"_s, FieldType::Integer);
    MemField *text = table.addField(u"T"_s, FieldType::Text, 250);
    MemField *calculated = table.addField(u"C"_s, FieldType::CalculatedText, 250);
    // C copies T through a handler, so the calculated field's sort is checked on the same texts.
    calculated->setOnGetText([&](const MemField &, QString &out, bool) { out = text->asString(); });
    QList<std::pair<QString, int>> model;
    for (int n = 0; n < rows; ++n) {
        // With repeats, rows draw from the pool at random. Otherwise row n takes text n.
        const QString value = pool[repeated ? random.bounded(pool.size()) : n];
        table.append();
        number->setAsInteger(n);
        text->setAsString(value);
        table.post();
        model.append({value, n});
    }
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setNumericMode(true);
    // The model puts empty texts first on its own, then orders by the collator. The stable sort
    // keeps equal texts in row order.
    std::stable_sort(model.begin(), model.end(), [&](const auto &a, const auto &b) {
        if (a.first.isEmpty() != b.first.isEmpty())
            return a.first.isEmpty();
        return collator.compare(a.first, b.first) < 0;
    });
    QList<int> expected;
    for (const auto &entry : std::as_const(model))
        expected << entry.second;

    for (const QString &field : {u"T"_s, u"C"_s}) {
        // Sorting by N first puts the rows back in row order, so each field's sort is checked from
        // that same start.
        QVERIFY(table.sortByField(u"N"));
        QVERIFY(table.sortByField(field));
        QList<int> order;
        for (int row = 0; row < table.rowCount(); ++row) {
            MemTable::ActiveRecord record(table, row);
            order << number->asInteger();
        }
        if (order != expected) {
            // Name the first pair out of place, for the report.
            const auto at = std::mismatch(order.begin(), order.end(), expected.begin());
            const qsizetype i = at.first - order.begin();
            QFAIL(qPrintable(
                u"%1: row %2 holds \"%3\" where \"%4\" belongs"_s.arg(field)
                    .arg(i)
                    .arg(model[std::find_if(model.begin(), model.end(),
                                            [&](const auto &e) { return e.second == *at.first; })
                               - model.begin()]
                             .first)
                    .arg(model[i].first)));
        }
    }
}

void TestCardData::sortInterruptedByAHandler_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("inFilter"); // the filter's handler throws, else the full name's
    QTest::addColumn<int>("throwAt"); // the handler's call that throws, from 1
    QTest::addColumn<int>("poolThreads"); // 1: the sort makes its keys alone

    // The full-name texts are made a block of 256 rows at a time while other threads make the
    // keys of the blocks already there: a throw in the first block comes before any helper
    // starts, later ones while helpers wait for texts or work on theirs. Below a few thousand
    // rows there are no helpers at all. The filter runs after the order is made, over all rows.
    QTest::newRow("3,000, first row") << 3000 << false << 1 << 4;
    QTest::newRow("3,000, last row") << 3000 << false << 3000 << 4;
    QTest::newRow("20,000, first row") << 20000 << false << 1 << 4;
    QTest::newRow("20,000, row 5,000") << 20000 << false << 5000 << 4;
    // A single pool thread leaves the sort to make all its keys alone.
    QTest::newRow("20,000, row 5,000, no helpers") << 20000 << false << 5000 << 1;
    QTest::newRow("20,000, last row") << 20000 << false << 20000 << 4;
    QTest::newRow("200,000, row 300") << 200000 << false << 300 << 4;
    QTest::newRow("200,000, row 150,001") << 200000 << false << 150001 << 4;
    QTest::newRow("200,000, row 150,001, no helpers") << 200000 << false << 150001 << 1;
    QTest::newRow("200,000, last row") << 200000 << false << 200000 << 4;
    // Here the filter's handler throws during the pass that follows the new order.
    QTest::newRow("3,000, filter at row 1,000") << 3000 << true << 1000 << 4;
    QTest::newRow("20,000, filter at row 12,345") << 20000 << true << 12345 << 4;
}

void TestCardData::sortInterruptedByAHandler()
{
    // Any handler may throw (a std::bad_alloc in a large sort is the likely one): the exception
    // leaves through sortByField with nothing of the sort still running or referring to its
    // frame, and the table stays usable, in the order it had before. ASan watches for the rest.
    QFETCH(int, rows);
    QFETCH(bool, inFilter);
    QFETCH(int, throwAt);
    QFETCH(int, poolThreads);
    // A type of its own, so that only this handler's throw satisfies QVERIFY_THROWS_EXCEPTION.
    struct HandlerFailure
    {
    };

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The pool's limit decides whether helpers exist. The scope guard restores it even when a
    // check fails and returns early.
    pool->setMaxThreadCount(poolThreads);
    const auto restorePool = qScopeGuard([&] { pool->setMaxThreadCount(threads); });

    CardTableFixture f(rows);
    MemField *fio = f.table.fieldByName(u"FIO");
    MemField *id = f.table.fieldByName(u"ID");
    // A filter that hides every third card, so that the visible rows differ from all rows.
    f.table.setOnFilterRecord(
        [id](MemTable &, bool &accept) { accept = id->asInteger() % 3 != 0; });
    f.table.setFiltered(true);
    QVERIFY(f.table.sortByField(u"DATA_BORN")); // an order other than the rows' own
    // A current row in the middle, to see that it survives the failed sort.
    f.table.setCurrentRow(f.table.rowCount() / 2);
    const auto shownIds = [&] {
        QList<int> ids;
        ids.reserve(f.table.rowCount());
        for (int row = 0; row < f.table.rowCount(); ++row) {
            MemTable::ActiveRecord record(f.table, row);
            ids << id->asInteger();
        }
        return ids;
    };
    const QList<int> before = shownIds();
    const int currentRow = f.table.currentRow();
    const int currentId = id->asInteger();

    int calls = 0;
    // The fixture's own full-name text, so that the throwing handler below wraps the real one.
    const auto fullName = [handlers = f.handlers](const MemField &, QString &text, bool) {
        text = handlers->fullNameText();
    };
    if (inFilter) {
        // Counts each filter call and throws on the chosen one. Otherwise it hides every third
        // card as before.
        f.table.setOnFilterRecord([&, id](MemTable &, bool &accept) {
            if (++calls == throwAt)
                throw HandlerFailure();
            accept = id->asInteger() % 3 != 0;
        });
    } else {
        // Counts each full-name call and throws on the chosen one. Otherwise it gives the real
        // text.
        fio->setOnGetText([&](const MemField &field, QString &text, bool display) {
            if (++calls == throwAt)
                throw HandlerFailure();
            fullName(field, text, display);
        });
    }
    // Each reset start must be matched by a reset end, checked below.
    QSignalSpy resets(&f.table, &MemTable::rowsReset);
    QSignalSpy resetStarts(&f.table, &MemTable::rowsAboutToBeReset);
    QVERIFY_THROWS_EXCEPTION(HandlerFailure, f.table.sortByField(u"FIO"));
    // The count equals throwAt only if no handler call follows the throw.
    QCOMPARE(calls, throwAt);

    // Nothing of the sort goes on; the pool's threads have nothing left to do.
    QTRY_COMPARE(pool->activeThreadCount(), 0);
    // The former order, the same rows shown, the same current card, also as the fields read it.
    QCOMPARE(f.table.rowCount(), before.size());
    QCOMPARE(shownIds(), before);
    QCOMPARE(f.table.currentRow(), currentRow);
    QCOMPARE(id->asInteger(), currentId);
    // A view told that its rows go away is told that they are back.
    QCOMPARE(resets.count(), resetStarts.count());

    // And the table works on: a sort by the full name, with handlers that do not throw.
    fio->setOnGetText(fullName);
    f.table.setOnFilterRecord(
        [id](MemTable &, bool &accept) { accept = id->asInteger() % 3 != 0; });
    // The same sort with handlers that do not throw must now succeed on the same visible rows.
    QVERIFY(f.table.sortByField(u"FIO"));
    QCOMPARE(f.table.rowCount(), before.size());
    QCOMPARE(id->asInteger(), currentId);
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setNumericMode(true);
    QString previous;
    for (int row = 0; row < f.table.rowCount(); ++row) {
        const QString text = f.text(row, u"FIO");
        // Every adjacent pair must be in collator order. The first text is compared with an empty
        // string, which is never greater.
        if (collator.compare(previous, text) > 0)
            QFAIL(
                qPrintable(u"out of order at row %1: %2 after %3"_s.arg(row).arg(text, previous)));
        previous = text;
    }
}

void TestCardData::filterPassReadsColumnsAsTheFieldsDo()
{
    // The card filter reads its columns straight during a pass. Rows that never wrote a column
    // lie beyond its end there and must read as empty, as through the fields; and texts that
    // repeat, more of them than a pass remembers, must each get their own answer.
    CardTableFixture f(0);
    static const QStringList countries{u"Россия"_s,  u"Украина"_s, u"Молдова"_s, u"Грузия"_s,
                                       u"Армения"_s, u"Литва"_s,   u"Латвия"_s};
    // Rows 0 to 55 write their columns. The last 14 write nothing at all.
    for (int i = 0; i < 70; ++i) {
        f.table.append();
        f.table.fieldByName(u"ID")->setAsInteger(i);
        if (i < 56) {
            f.table.fieldByName(u"FAMILY")->setAsString(i % 3 ? u"Иванов"_s : u"Петров"_s);
            // Countries follow i % 7, so Молдова falls on i = 2, 9, ..., 51: eight rows.
            f.table.fieldByName(u"GRAGDANSTVO")->setAsString(countries[i % countries.size()]);
            f.table.fieldByName(u"DATA_BORN")->setAsDate(day(1970, 1, 1) + i);
        }
        f.table.post(); // the last rows write nothing: every column ends before them
    }
    CardFilterInputs in;
    in.byCitizenship = true;
    in.citizenship = u"Молдова"_s;
    QCOMPARE(f.applyFilters(in), 8);
    in.citizenship.clear();
    // An empty citizenship matches the 14 rows that never wrote one.
    QCOMPARE(f.applyFilters(in), 14);

    CardFilterInputs name;
    name.byName = true;
    name.searchText = u"ИВАН"_s;
    // The case-folded "иван" matches Иванов at every i below 56 not divisible by 3: 56 - 19 = 37.
    QCOMPARE(f.applyFilters(name), 37);
    name.byBirthDate = true;
    name.toDate = day(1970, 1, 10);
    // The bound is the date for i = 9, so the rows that remain are Иванов with i from 1 to 9.
    QCOMPARE(f.applyFilters(name), 6); // 1, 2, 4, 5, 7, 8

    // The same answers for the row the table posts while it filters.
    f.table.append();
    // "Иваненко" holds "иван" and its date equals the upper bound, so it is shown.
    f.table.fieldByName(u"FAMILY")->setAsString(u"Иваненко"_s);
    f.table.fieldByName(u"DATA_BORN")->setAsDate(day(1970, 1, 10));
    f.table.post();
    QCOMPARE(f.table.rowCount(), 7);
    f.table.append();
    f.table.fieldByName(u"FAMILY")->setAsString(u"Иваненко"_s);
    f.table.post(); // no date reads as day 0, which lies below the upper bound
    QCOMPARE(f.table.rowCount(), 8);
}

void TestCardData::filterHookRunsOnlyWhenTheContractSays()
{
    SmallTable t;
    for (int n = 1; n <= 4; ++n)
        t.add(n, QString(), n);
    int calls = 0;
    MemField *number = t.table.fieldByName(u"N");
    t.table.setOnFilterRecord([&](MemTable &, bool &accept) {
        ++calls;
        accept = number->asInteger() % 2 == 0;
    });
    QSignalSpy passes(&t.table, &MemTable::filterPassStarting);

    // setFiltered with the value it already has runs no pass.
    t.table.setFiltered(false); // same value: nothing
    QCOMPARE(calls, 0);
    // One pass calls the hook once per row, emits filterPassStarting once, and moves the current
    // row to the first visible one.
    t.table.setFiltered(true);
    QCOMPARE(calls, 4);
    QCOMPARE(passes.count(), 1);
    QCOMPARE(t.table.currentRow(), 0);
    QCOMPARE(t.numbers(), QList<int>({2, 4}));
    // Setting true again when already true calls nothing.
    t.table.setFiltered(true);
    QCOMPARE(calls, 4);

    // Reading never filters: active records, display texts, walking the cursor.
    calls = 0;
    for (t.table.first(); !t.table.eof(); t.table.next())
        number->displayText();
    // Reading whole rows with ActiveRecord does not run the filter either.
    t.numbers();
    QCOMPARE(calls, 0);

    // Posting filters the one new row.
    t.add(6, QString());
    t.add(7, QString());
    // N 6 is accepted and N 7 rejected, one hook call each. The pass count rises by two, so each
    // post starts a pass of its own.
    QCOMPARE(calls, 2);
    QCOMPARE(passes.count(), 3);
    QCOMPARE(t.numbers(), QList<int>({2, 4, 6}));
    QCOMPARE(t.table.currentRow(), 2); // the last row that was shown when posted

    // Switching off shows every row, in row order, the first current.
    calls = 0;
    // Switching off shows every row without calling the hook.
    t.table.setFiltered(false);
    QCOMPARE(calls, 0);
    QCOMPARE(t.numbers(), QList<int>({1, 2, 3, 4, 6, 7}));
    QCOMPARE(t.table.currentRow(), 0);

    // Writing outside an append changes nothing.
    QTest::ignoreMessage(QtWarningMsg, "MemTable: field N written outside an append");
    number->setAsInteger(99);
    // The write is refused, and the current row 0 still reads N 1.
    QCOMPARE(number->asInteger(), 1);
}

void TestCardData::deleteCurrent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("newCurrent");

    // After a deletion the following row takes the deleted row's number.
    QTest::newRow("middle: the next row") << 3 << 1 << QList<int>{1, 3} << 1;
    QTest::newRow("first") << 3 << 0 << QList<int>{2, 3} << 0;
    // Deleting the last row makes the row before it current.
    QTest::newRow("last: the row before") << 3 << 2 << QList<int>{1, 2} << 1;
    QTest::newRow("only row") << 1 << 0 << QList<int>{} << -1;
    // On an empty table there is no current row, and deleting does nothing.
    QTest::newRow("empty table") << 0 << -1 << QList<int>{} << -1;
}

void TestCardData::deleteCurrent()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(QList<int>, left);
    QFETCH(int, newCurrent);

    SmallTable t;
    for (int n = 1; n <= rows; ++n)
        t.add(n, QString());
    int calls = 0;
    // A filter that accepts every row, installed only to count its calls. Deletion must not run
    // it.
    t.table.setOnFilterRecord([&](MemTable &, bool &accept) {
        ++calls;
        accept = true;
    });
    t.table.setFiltered(true);
    calls = 0;
    t.table.setCurrentRow(current);
    QSignalSpy removed(&t.table, &MemTable::rowRemoved);
    QSignalSpy currentChanged(&t.table, &MemTable::currentRowChanged);
    t.table.deleteCurrent();
    QCOMPARE(t.numbers(), left);
    QCOMPARE(t.table.currentRow(), newCurrent);
    // The current record changed, also where its row number did not (or none is left).
    QCOMPARE(currentChanged.count(), rows > 0 ? 1 : 0);
    if (rows > 0)
        QCOMPARE(currentChanged.at(0).at(0).toInt(), newCurrent);
    QCOMPARE(t.table.totalRowCount(), left.size());
    // One rowRemoved for the one deleted row, and none on an empty table.
    QCOMPARE(removed.count(), rows > 0 ? 1 : 0);
    QCOMPARE(calls, 0);
}

void TestCardData::cursorWalksVisibleRows()
{
    SmallTable t;
    for (int n = 1; n <= 5; ++n)
        t.add(n, QString());
    MemField *number = t.table.fieldByName(u"N");
    t.table.setOnFilterRecord([&](MemTable &, bool &accept) { accept = number->asInteger() > 2; });
    t.table.setFiltered(true);
    QList<int> walked;
    // first and next walk the visible rows only, and eof ends the loop after N 5.
    for (t.table.first(); !t.table.eof(); t.table.next())
        walked << number->asInteger();
    QCOMPARE(walked, QList<int>({3, 4, 5}));
    // After the walk, the current row is the last visible one.
    QCOMPARE(t.table.currentRow(), 2);

    t.table.setOnFilterRecord([](MemTable &, bool &accept) { accept = false; });
    // Switching off and then on makes a pass with the new hook. Setting true while already true
    // would not.
    t.table.setFiltered(false);
    t.table.setFiltered(true);
    t.table.first();
    QVERIFY(t.table.eof());
    QCOMPARE(number->asInteger(), 0); // no current row reads as empty
}

void TestCardData::calculatedTextKeepsWholeCharacters()
{
    // The full name is cut at its 250 characters like any stored text: a character outside the
    // BMP that straddles the cut goes as a whole, never leaving half a surrogate pair behind.
    CardTableFixture f(0);
    const QString family(150, u'Ж');
    const QString name(97, u'a');
    f.table.append();
    f.table.fieldByName(u"FAMILY")->setAsString(family);
    f.table.fieldByName(u"NAME")->setAsString(name);
    f.table.fieldByName(u"SEC_NAME")->setAsString(u"𐐀b"_s); // its pair at 249..250
    f.table.post();
    const QString expected = QString(family + u' ' + name + u' ');
    // 150 + 1 + 97 + 1 = 249, so the pair would take positions 250 and 251 of 250. It is dropped
    // whole, and "b" after it goes too.
    QCOMPARE(expected.size(), 249);
    QCOMPARE(f.text(0, u"FIO"), expected);
    {
        MemTable::ActiveRecord record(f.table, 0);
        QCOMPARE(f.table.fieldByName(u"FIO")->asString(), expected);
    }

    // A pair that fits whole is kept.
    f.table.append();
    f.table.fieldByName(u"FAMILY")->setAsString(family);
    f.table.fieldByName(u"NAME")->setAsString(QString(96, u'a'));
    f.table.fieldByName(u"SEC_NAME")->setAsString(u"𐐀b"_s);
    f.table.post();
    // One letter fewer makes the prefix 248 long, so the pair takes positions 249 and 250 and
    // fits, while "b" falls past the cut.
    QCOMPARE(f.text(1, u"FIO"), QString(family + u' ' + QString(96, u'a') + u" 𐐀"));
}

// Runs the tests under a QCoreApplication, since none of them shows a widget.
QTEST_GUILESS_MAIN(TestCardData)
#include "tst_carddata.moc"
