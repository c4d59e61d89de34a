#include "carddata/CardTableHandlers.h"

#include "carddata/CardTable.h"

CardTableHandlers::CardTableHandlers(MemTable &cardTable, InputsSource inputs)
    : QObject(&cardTable)
    , m_table(cardTable)
    , m_fields(cardTable)
    , m_record(m_fields)
    , m_inputs(std::move(inputs))
{
    cardTable.fieldByName(u"FIO")->setOnGetText(
        [this](const MemField &, QString &text, bool) { text = fullNameText(); });
    // The decision per row reads the columns taken when the pass started; the call is inlined
    // into the table's loop.
    cardTable.setRecordFilter([this] {
        return [filter = m_filter, columns = m_columns](MemTable::Record record) {
            return filter.accepts(columns.row(record));
        };
    });
    // The filter's inputs cannot change during a pass, so they are read once per pass.
    connect(&cardTable, &MemTable::filterPassStarting, this, &CardTableHandlers::startPass);
}

QString CardTableHandlers::fullNameText() const
{
    ++m_fullNameTexts;
    return CardTable::fullName(m_fields.family->asStringView(), m_fields.name->asStringView(),
                               m_fields.secName->asStringView());
}

bool CardTableHandlers::acceptsActiveRecord() const
{
    return m_filter.accepts(m_record);
}

void CardTableHandlers::startPass()
{
    m_passInputs = m_inputs ? m_inputs() : CardFilterInputs();
    m_filter = CardFilter(m_passInputs);
    m_columns = CardColumns(m_table, m_fields, m_filter);
}
