#pragma once

#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "carddata/TextRules.h"

#include <QString>

#include <algorithm>
#include <array>

// What the card filter reads from the card list window: which filters are in force and the
// values in the filter controls, taken once per filtering pass.
struct CardFilterInputs
{
    bool byName = false;
    bool byBirthDate = false;
    bool byCitizenship = false;
    QString searchText;
    int exactDate = 0; // day numbers; a day of 1 or less means the edit holds no date
    int fromDate = 0;
    int toDate = 0;
    QString citizenship;
};

// The card filter's decision for one row. A row passes the name test when the search text,
// folded to lower case, occurs in the folded surname, name or patronymic (an empty search text
// occurs nowhere); the birth-date tests when its date equals the exact date and lies within the
// inclusive bounds, each test skipped when its edit holds no date; the citizenship test when the
// citizenship equals the chosen one exactly. Only the tests whose flag is set apply.
class CardFilter
{
public:
    explicit CardFilter(const CardFilterInputs &inputs = {});

    bool acceptsEverything() const { return !m_byName && !m_byBirthDate && !m_byCitizenship; }
    bool searchesNames() const { return m_byName; }

    // Row provides familyFolded(), nameFolded(), secNameFolded() (folded with
    // TextRules::folded), dataBorn() and citizenship(); each is read only when its test applies.
    template<typename Row>
    bool accepts(const Row &row) const
    {
        if (acceptsEverything())
            return true;
        if (m_byName && !namesContain(row))
            return false;
        // The exact date and the bounds make one inclusive range.
        if (m_byDateRange
            && (quint32(row.dataBorn()) - quint32(m_lowDate) > m_dateSpan || m_emptyDateRange))
            return false;
        if (m_byCitizenship) {
            if constexpr (requires { row.citizenshipIs(m_citizenship); }) {
                return row.citizenshipIs(m_citizenship);
            } else {
                const QStringView citizenship = row.citizenship();
                return citizenship.size() == m_citizenship.size()
                    && std::equal(citizenship.begin(), citizenship.end(), m_citizenship.begin());
            }
        }
        return true;
    }

private:
    template<typename Row>
    bool namesContain(const Row &row) const
    {
        // A row that can remember the answers for texts it has seen answers itself.
        if constexpr (requires { row.foldedNamesContain(m_searchFolded); })
            return row.foldedNamesContain(m_searchFolded);
        else
            return TextRules::contains(row.familyFolded(), m_searchFolded)
                || TextRules::contains(row.nameFolded(), m_searchFolded)
                || TextRules::contains(row.secNameFolded(), m_searchFolded);
    }

    bool m_byName;
    bool m_byBirthDate;
    bool m_byCitizenship;
    QString m_searchFolded;
    bool m_byDateRange; // a birth-date test with at least one date
    int m_lowDate;
    quint32 m_dateSpan; // the range's highest day minus its lowest, the way unsigned numbers wrap
    bool m_emptyDateRange; // the exact date lies outside the bounds, or the bounds are inverted
    QString m_citizenship;
};

// The card table's fields that the card filter and the full name read.
struct CardFields
{
    explicit CardFields(const MemTable &cardTable);

    const MemField *family;
    const MemField *name;
    const MemField *secName;
    const MemField *dataBorn;
    const MemField *citizenship;
};

// Reads a card filter's row from the card table's active record, which is the row under test
// while the table filters.
class CardRecord
{
public:
    explicit CardRecord(const MemTable &cardTable)
        : CardRecord(CardFields(cardTable))
    { }
    explicit CardRecord(const CardFields &fields)
        : m_fields(fields)
    { }

    QStringView familyFolded() const { return m_fields.family->asFoldedView(); }
    QStringView nameFolded() const { return m_fields.name->asFoldedView(); }
    QStringView secNameFolded() const { return m_fields.secName->asFoldedView(); }
    int dataBorn() const { return m_fields.dataBorn->asDate(); }
    QStringView citizenship() const { return m_fields.citizenship->asStringView(); }

private:
    const CardFields m_fields;
};

// The same row read straight from the card table's columns, by physical record, for a filtering
// pass: the column views are taken once, when the pass starts, and stay valid for the pass.
class CardColumns
{
public:
    CardColumns() = default;
    // The folded name columns are taken (and folded) only when the filter searches names.
    CardColumns(const MemTable &cardTable, const CardFields &fields, const CardFilter &filter);

    class Row
    {
    public:
        QStringView familyFolded() const { return m_columns.m_familyFolded(m_record); }
        QStringView nameFolded() const { return m_columns.m_nameFolded(m_record); }
        QStringView secNameFolded() const { return m_columns.m_secNameFolded(m_record); }
        int dataBorn() const { return m_columns.m_dataBorn(m_record); }
        QStringView citizenship() const { return m_columns.m_citizenship(m_record); }
        // The search within the three folded names, each answer kept for the next rows that
        // share the text: a surname repeats row after row.
        bool foldedNamesContain(QStringView needle) const
        {
            const auto search
                = [needle](QStringView text) { return TextRules::contains(text, needle); };
            return m_columns.m_familyHits.answer(m_columns.m_familyFolded, m_record, search)
                || m_columns.m_nameHits.answer(m_columns.m_nameFolded, m_record, search)
                || m_columns.m_secNameHits.answer(m_columns.m_secNameFolded, m_record, search);
        }
        // The citizenship test, each answer kept in the same way.
        bool citizenshipIs(QStringView country) const
        {
            return m_columns.m_citizenshipHits.answer(
                m_columns.m_citizenship, m_record,
                [country](QStringView text) { return text == country; });
        }

    private:
        friend class CardColumns;
        Row(const CardColumns &columns, MemTable::Record record)
            : m_columns(columns)
            , m_record(record)
        { }
        const CardColumns &m_columns;
        const MemTable::Record m_record;
    };
    Row row(MemTable::Record record) const { return Row(*this, record); }

private:
    // The answers for the last few texts of a column, by where the text is kept: a row filter
    // asks one question per column, and a surname or a country repeats row after row.
    class RecentAnswers
    {
    public:
        template<typename Decide>
        bool answer(const MemTable::TextColumn &column, MemTable::Record record, Decide decide)
        {
            const quint64 identity = column.identity(record);
            for (size_t i = 0; i < m_identity.size(); ++i) {
                if (m_identity[i] == identity)
                    return m_answer[i];
            }
            const bool answer = decide(column(record));
            m_identity[m_next] = identity;
            m_answer[m_next] = answer;
            m_next = (m_next + 1) % m_identity.size();
            return answer;
        }

    private:
        // No text is kept at offset ~0 (the empty text's identity is 0).
        std::array<quint64, 4> m_identity{~quint64(0), ~quint64(0), ~quint64(0), ~quint64(0)};
        std::array<bool, 4> m_answer{};
        size_t m_next = 0;
    };

    MemTable::TextColumn m_familyFolded;
    MemTable::TextColumn m_nameFolded;
    MemTable::TextColumn m_secNameFolded;
    MemTable::NumberColumn m_dataBorn;
    MemTable::TextColumn m_citizenship;
    mutable RecentAnswers m_familyHits;
    mutable RecentAnswers m_nameHits;
    mutable RecentAnswers m_secNameHits;
    mutable RecentAnswers m_citizenshipHits;
};
