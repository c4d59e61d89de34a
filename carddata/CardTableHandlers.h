#pragma once

#include "carddata/CardFilter.h"
#include "carddata/MemTable.h"

#include <QObject>
#include <QString>

#include <functional>

// The card table's handlers, wired in this one place for the program and for everything that
// checks it (tests, fuzzers, the benchmark): the full-name text of FIO, and the card filter
// behind the table's filter hook. The filter's inputs are asked for once per filtering pass, from
// whoever owns the filter controls; without a source every row passes.
class CardTableHandlers final : public QObject
{
    Q_OBJECT

public:
    using InputsSource = std::function<CardFilterInputs()>;

    // Installs the handlers on the card table, whose child this becomes.
    explicit CardTableHandlers(MemTable &cardTable, InputsSource inputs = {});

    void setInputsSource(InputsSource inputs) { m_inputs = std::move(inputs); }

    // The full name of the active record.
    QString fullNameText() const;
    // The card filter's decision for the active record, with the inputs of the current pass.
    bool acceptsActiveRecord() const;
    // The inputs of the current (or last) pass.
    const CardFilterInputs &passInputs() const { return m_passInputs; }

    // How many full-names texts were built, for checks of the work done (the table counts the
    // filter's calls: MemTable::filterHookCalls).
    qint64 fullNameTexts() const { return m_fullNameTexts; }
    void resetCounts() { m_fullNameTexts = 0; }

private:
    void startPass();

    MemTable &m_table;
    const CardFields m_fields;
    const CardRecord m_record;
    InputsSource m_inputs;
    CardFilterInputs m_passInputs;
    CardFilter m_filter;
    CardColumns m_columns;
    mutable qint64 m_fullNameTexts = 0;
};
