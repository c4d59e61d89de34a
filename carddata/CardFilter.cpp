/*
 * Builds the card filter's fixed state from the window's inputs, and takes the column views a
 * filtering pass reads. The exact date and bounds become one inclusive range, kept as a lowest day
 * and span, so a row costs one unsigned comparison. CardColumns takes a built filter because it
 * folds the name columns only when names are searched.
 */
#include "carddata/CardFilter.h"

#include <limits>

namespace {
int dateOrNothing(int day)
{
    // Zero stands for no date, so the loops below skip it with a plain truth test.
    return DayNumber::holdsDate(day) ? day : 0;
}
} // namespace

CardFilter::CardFilter(const CardFilterInputs &inputs)
    : m_byName(inputs.byName)
    , m_byBirthDate(inputs.byBirthDate)
    , m_byCitizenship(inputs.byCitizenship)
    , m_searchFolded(TextRules::folded(inputs.searchText))
    , m_citizenship(inputs.citizenship)
{
    const int exact = dateOrNothing(inputs.exactDate);
    const int from = dateOrNothing(inputs.fromDate);
    const int to = dateOrNothing(inputs.toDate);
    m_byDateRange = m_byBirthDate && (exact || from || to);
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
    // Each date given narrows the range: from 100 and to 200 with no exact date give low 100, high
    // 200 and span 100.
    for (const int day : {exact, from})
        if (day)
            low = std::max(low, day);
    for (const int day : {exact, to})
        if (day)
            high = std::min(high, day);
    m_lowDate = low;
    // A day below the lowest wraps, as an unsigned difference, above any span.
    m_dateSpan = low <= high ? quint32(qint64(high) - qint64(low)) : 0;
    // An exact date of 300 with a to date of 200 leaves low above high, and the filter then
    // refuses every row.
    m_emptyDateRange = low > high;
}

CardFields::CardFields(const MemTable &cardTable)
    : family(cardTable.fieldByName(u"FAMILY"))
    , name(cardTable.fieldByName(u"NAME"))
    , secName(cardTable.fieldByName(u"SEC_NAME"))
    , dataBorn(cardTable.fieldByName(u"DATA_BORN"))
    , citizenship(cardTable.fieldByName(u"GRAGDANSTVO"))
{
    Q_ASSERT(family && name && secName && dataBorn && citizenship);
}

CardColumns::CardColumns(const MemTable &cardTable, const CardFields &fields,
                         const CardFilter &filter)
{
    if (filter.searchesNames()) {
        m_familyFolded = cardTable.foldedColumn(fields.family);
        m_nameFolded = cardTable.foldedColumn(fields.name);
        m_secNameFolded = cardTable.foldedColumn(fields.secName);
    }
    m_dataBorn = cardTable.numberColumn(fields.dataBorn);
    m_citizenship = cardTable.textColumn(fields.citizenship);
}
