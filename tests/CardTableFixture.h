#pragma once

#include "carddata/CardFilter.h"
#include "carddata/CardTable.h"
#include "carddata/CardTableHandlers.h"
#include "carddata/DataSource.h"
#include "carddata/MemTable.h"

// The card table as the program sets it up, for the tests and the benchmark: its fields, the
// program's own handlers (the full-name text and the card filter), the demo persons, and the
// filter's inputs settable in place of the card list window's controls.
struct CardTableFixture
{
    explicit CardTableFixture(int persons = CardTable::DemoPersonCount)
    {
        table.setObjectName(QStringLiteral("TblCardList"));
        CardTable::defineFields(table);
        handlers = new CardTableHandlers(table, [this] { return inputs; });
        CardTable::populate(table, persons);
        source.setDataSet(&table);
    }

    // What the card list window's ApplyFilters does: filtering off and on again.
    int applyFilters(const CardFilterInputs &newInputs)
    {
        inputs = newInputs;
        table.setFiltered(false);
        table.setFiltered(true);
        return table.rowCount();
    }

    // The display text of a field in a shown row.
    QString text(int row, QStringView fieldName) const
    {
        MemTable::ActiveRecord active(table, row);
        return table.fieldByName(fieldName)->displayText();
    }

    MemTable table;
    DataSource source;
    CardTableHandlers *handlers = nullptr; // a child of the table
    CardFilterInputs inputs;
    // How many full-name texts the handler has built; assigning 0 starts the count again.
    struct TextCount
    {
        const CardTableFixture &fixture;
        TextCount &operator=(int) // NOLINT: a counter's reset, not a copy
        {
            fixture.handlers->resetCounts();
            return *this;
        }
        operator int() const { return int(fixture.handlers->fullNameTexts()); }
    } fullNameTexts{*this};
};
