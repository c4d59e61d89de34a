/*
 * Presents a MemTable's rows as a read-only Qt table model, with one column per DataGridColumn
 * definition. setTable and setColumns both reset the model and bind each column's field by name
 * through resolveFields, so they may be called in either order. The table's row signals are passed
 * on as the matching begin and end model calls, with m_changingRows set between each pair. Cell
 * values are read through a scoped MemTable::ActiveRecord: cellText and textOf give a field's
 * display text, and data gives a Boolean field's check state.
 */
#include "controls/DataGridModel.h"

#include "carddata/MemTable.h"

using namespace Qt::StringLiterals;

// Splits on '|', trims each level and drops the empty ones, so " A |  | B " gives "A, B".
QString spokenTitle(const QString &title)
{
    QStringList levels = title.split(u'|');
    for (QString &level : levels)
        level = level.trimmed();
    levels.removeAll(QString());
    return levels.join(u", "_s);
}

DataGridModel::DataGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void DataGridModel::setTable(MemTable *table)
{
    // The same table again needs no reset, and its connections stay as they are.
    if (table == m_table)
        return;
    beginResetModel();
    // The old table's connections are cut before rebinding, so its later signals cannot open or
    // close change brackets on this model.
    for (const QMetaObject::Connection &connection : std::as_const(m_tableConnections))
        disconnect(connection);
    m_tableConnections.clear();
    m_table = table;
    // Fields are looked up on the new table while the reset is still open; with no table, every
    // column's field becomes null.
    resolveFields();
    if (table) {
        m_tableConnections = {
            connect(table, &MemTable::rowsAboutToBeReset, this,
                    [this] {
                        // Each begin call is paired with the end call in the matching "done"
                        // handler; the flag spans the time between them.
                        m_changingRows = true;
                        beginResetModel();
                    }),
            connect(table, &MemTable::rowsReset, this,
                    [this] {
                        endResetModel();
                        m_changingRows = false;
                    }),
            connect(table, &MemTable::rowAboutToBeInserted, this,
                    [this](int row) {
                        m_changingRows = true;
                        beginInsertRows(QModelIndex(), row, row);
                    }),
            connect(table, &MemTable::rowInserted, this,
                    [this] {
                        endInsertRows();
                        m_changingRows = false;
                    }),
            connect(table, &MemTable::rowAboutToBeRemoved, this,
                    [this](int row) {
                        m_changingRows = true;
                        beginRemoveRows(QModelIndex(), row, row);
                    }),
            connect(table, &MemTable::rowRemoved, this,
                    [this] {
                        endRemoveRows();
                        m_changingRows = false;
                    }),
            // The field objects die with their table: forget them before anything paints.
            connect(table, &QObject::destroyed, this,
                    [this] {
                        beginResetModel();
                        m_tableConnections.clear();
                        for (Column &column : m_columns)
                            column.field = nullptr;
                        endResetModel();
                    }),
        };
    }
    // The outer reset ends only after the new connections exist, so views ask for rowCount again
    // and see the new table.
    endResetModel();
}

void DataGridModel::setColumns(const QList<DataGridColumn> &columns)
{
    beginResetModel();
    m_columns.clear();
    m_columns.reserve(columns.size());
    for (const DataGridColumn &definition : columns)
        m_columns.append({definition, nullptr});
    resolveFields();
    endResetModel();
}

void DataGridModel::resolveFields()
{
    // A column whose fieldName the table lacks keeps a null field, and its cells show no text.
    for (Column &column : m_columns)
        column.field = m_table ? m_table->findField(column.definition.fieldName) : nullptr;
}

MemField *DataGridModel::columnField(int column) const
{
    // An out-of-range column gives nullptr rather than indexing the list.
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : nullptr;
}

QString DataGridModel::textOf(const Column &column) const
{
    // A Boolean field gives no text; data shows it through CheckStateRole instead.
    if (!column.field || column.field->type() == FieldType::Boolean)
        return {};
    if (column.definition.keyList.isEmpty())
        return column.field->displayText();
    const QString value = column.field->displayText();
    // With a keyList, an empty value shows nothing. Otherwise the value is shown through the list:
    // with {"1" → "Yes"}, "1" shows "Yes", and "2" matches no key, so it shows nothing.
    if (value.isEmpty())
        return {};
    for (const auto &[key, shown] : column.definition.keyList) {
        if (key == value)
            return shown;
    }
    return {};
}

QString DataGridModel::cellText(int row, int column) const
{
    // All bounds are checked again here because cellText is public and may be called with any row
    // and column.
    if (!m_table || row < 0 || row >= m_table->rowCount() || column < 0
        || column >= m_columns.size() || !m_columns[column].field)
        return {};
    // The record is held across the textOf call so that field reads see this row.
    const MemTable::ActiveRecord record(*m_table, row);
    return textOf(m_columns[column]);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no rows, and no table means no rows.
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // Refuses invalid indexes and those with a valid parent before m_columns is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Column &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // The column definition's alignment wins over the field's. Only the horizontal bits are
        // kept, and the text is always centred vertically.
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (column.definition.alignment)
            horizontal = *column.definition.alignment & Qt::AlignHorizontal_Mask;
        else if (column.field)
            horizontal = column.field->alignment() & Qt::AlignHorizontal_Mask;
        // An int, which is what the item delegates of this Qt read.
        return (horizontal | Qt::AlignVCenter).toInt();
    }
    case Qt::CheckStateRole: {
        // A yes/no field shows as a check box that cannot be clicked; an empty value as "no".
        if (!column.field || column.field->type() != FieldType::Boolean)
            return {};
        const MemTable::ActiveRecord record(*m_table, index.row());
        return column.field->asBoolean() ? Qt::Checked : Qt::Unchecked;
    }
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row header is the current-row indicator and shows no numbers.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    // The header paints the levels itself from the column definitions; what the model gives is
    // what a screen reader says, the levels as a phrase: "Паспорт, серия".
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return spokenTitle(m_columns[section].definition.title);
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Browsing only: nothing is editable and the check boxes cannot be toggled.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
