#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class MemTable;

enum class FieldType {
    Integer, // 32-bit signed
    Text, // at most size() characters
    Date, // a day number (DayNumber)
    Boolean,
    CalculatedText, // no stored value: the text comes from the field's get-text handler
};

// One field of a MemTable. Reads and writes go to the table's active record: the current
// row, the new row while appending, the row under test while filtering, or the row that an
// ActiveRecord scope names. Empty values read as 0, the empty string and day 0.
class MemField final : public QObject
{
    Q_OBJECT

public:
    // Builds the text of a calculated field for the active record. The handler sets text;
    // displayText tells whether it is asked for display (the card index does not distinguish).
    using GetTextHandler
        = std::function<void(const MemField &sender, QString &text, bool displayText)>;

    QString fieldName() const { return m_fieldName; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; }
    int displayWidth() const { return m_displayWidth; }
    int index() const { return m_index; }
    bool isCalculated() const { return m_type == FieldType::CalculatedText; }
    Qt::Alignment alignment() const;
    MemTable *dataSet() const;

    bool isNull() const;
    int asInteger() const;
    int asDate() const;
    bool asBoolean() const;
    QString asString() const;
    // The stored text without a copy; valid until the table next changes.
    QStringView asStringView() const;
    // The stored text folded to lower case (TextRules::folded), cached by the table. The fold
    // cache grows as later rows are folded, so the view is valid only until the next read of a
    // folded text (or the next change of the table): use it at once, do not keep it.
    QStringView asFoldedView() const;
    // The text a grid cell or a report shows: dates as dd.MM.yyyy, empty values as "".
    QString displayText() const;

    // Writing is allowed only to the row being appended.
    void setAsInteger(int value);
    void setAsDate(int day);
    void setAsBoolean(bool value);
    void setAsString(QStringView value); // cut to size(); converted for non-text fields
    void clear();

    // Setting a handler forgets what the table has cached of the field's texts (sort ranks).
    void setOnGetText(GetTextHandler handler);

private:
    friend class MemTable;
    MemField(MemTable *table, int index, const QString &fieldName, FieldType type, int size,
             int displayWidth);

    MemTable *const m_table;
    const int m_index;
    const QString m_fieldName;
    const FieldType m_type;
    const int m_size;
    const int m_displayWidth;
    GetTextHandler m_onGetText;
};

// The program's in-memory data set: typed columns, rows appended one at a time, a filter hook,
// a stable sort by field name and a cursor over the visible rows. Row numbers in this interface
// count the visible rows in their current order.
class MemTable final : public QObject
{
    Q_OBJECT

    // Where a text lives in its column's character store.
    struct TextRef
    {
        quint32 offset = 0;
        quint32 length = 0;
    };
    static constexpr quint32 InTextStore = 0x80000000u;

public:
    // Decides whether the active record is visible; accept starts true and must be written.
    using FilterRecordHandler = std::function<void(MemTable &dataSet, bool &accept)>;
    // The rows of a pass, by physical record (see RecordFilter below).
    using Record = quint32;

    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;

    // Fields are defined before the first row is appended. A display width of 0 takes the
    // type's default: the size for text, 10 otherwise.
    MemField *addField(const QString &fieldName, FieldType type, int size = 0,
                       int displayWidth = 0);
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    MemField *field(int index) const { return m_fields[static_cast<size_t>(index)]; }
    // nullptr when the table has no field of that name.
    MemField *findField(QStringView fieldName) const;
    MemField *fieldByName(QStringView fieldName) const { return findField(fieldName); }

    // Appending: append() starts a new row (posting a pending one first), the fields are
    // assigned, post() adds it at the end. While filtering, post() runs the filter for it.
    void append();
    void post();
    void cancel();
    bool isAppending() const { return m_appendRow >= 0; }

    // Removes the current row; the filter does not run. The following row becomes current,
    // or the preceding one when the last row was removed.
    void deleteCurrent();

    // Switching to a new value rebuilds the visible rows in row order and makes the first one
    // current; switching on runs the filter once per row. Setting the same value does nothing.
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }
    void setOnFilterRecord(FilterRecordHandler handler);
    // The same hook in the form that a pass can inline. makeRowFilter() runs once per pass, right
    // after filterPassStarting, and returns the callable bool(Record) that is then asked for each
    // row under test, by its physical record, which is also the active record during the call;
    // its answer decides, as accept does. The row filter usually reads its fields through the
    // column views below, taken when the pass starts. Replaces any handler set with
    // setOnFilterRecord, and the other way round.
    template<typename MakeRowFilter>
    void setRecordFilter(MakeRowFilter makeRowFilter);
    bool hasFilterHook() const { return bool(m_filterPass); }
    // How many times the filter hook has been asked about a row, for checks of the work done.
    qint64 filterHookCalls() const { return m_filterHookCalls; }

    // Orders all rows, hidden ones too, ascending by the named field: empty values first, equal
    // values in their former order, text by Russian collation with digit runs compared as
    // numbers. Then rebuilds the visible rows; the current record stays current if still shown.
    // Returns false and does nothing when the name is empty or unknown, no row is visible or a
    // row is being appended.
    bool sortByField(QStringView fieldName);

    int rowCount() const { return static_cast<int>(m_visible.size()); }
    int totalRowCount() const { return static_cast<int>(m_order.size()); }
    bool isEmpty() const { return m_visible.empty(); }

    // The cursor: -1 when no row is visible.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // A bookmark names one record for as long as it exists, whatever filtering and sorting do to
    // its row number: the current record's, or -1 when no row is current.
    qint64 bookmark() const;
    // The bookmark of a shown row, without moving the cursor; -1 for a row that is not shown.
    qint64 bookmarkAt(int row) const
    {
        return row >= 0 && row < rowCount() ? qint64(m_visible[static_cast<size_t>(row)]) : -1;
    }
    // Makes the bookmarked record current; false, and the cursor stays, when it is not shown.
    bool gotoBookmark(qint64 bookmark);
    void first();
    void next();
    bool eof() const { return m_eof; }

    // Which rows a row number counts: the visible ones, or all rows in their order, hidden ones
    // included; or the number is a physical record, as visibleRecords() names it.
    enum class Rows { Visible, All, Physical };

    // The physical records of the visible rows, in their order, until the table next changes. A
    // posted row never changes and its record is never reused, also after a delete, so a reader
    // that keeps these records (the report) reads the rows as they were when it took them.
    std::span<const Record> visibleRecords() const { return m_visible; }

    // Makes a row the active record for the fields while it lives, without moving the cursor:
    // the grid and the report read rows this way.
    class ActiveRecord
    {
    public:
        ActiveRecord(const MemTable &table, int row, Rows rows = Rows::Visible);
        ~ActiveRecord();
        ActiveRecord(const ActiveRecord &) = delete;
        ActiveRecord &operator=(const ActiveRecord &) = delete;

    private:
        const MemTable &m_table;
        const qint64 m_previous;
    };

    // The one way past the fields into the storage, for a record filter: read-only views of a
    // column by physical record. A record beyond what the column holds reads as empty (0, or the
    // empty text). A view stays valid while no row is appended, posted or removed and the table
    // is not sorted; filterPassStarting comes after the last such change of a pass, so a filter
    // takes its views there.
    class NumberColumn
    {
    public:
        NumberColumn() = default;
        qint32 operator()(Record record) const
        {
            return record < m_values.size() ? m_values[record] : 0;
        }

    private:
        friend class MemTable;
        explicit NumberColumn(std::span<const qint32> values)
            : m_values(values)
        { }
        std::span<const qint32> m_values;
    };
    class TextColumn
    {
    public:
        TextColumn() = default;
        QStringView operator()(Record record) const
        {
            if (record >= m_refs.size())
                return {};
            const TextRef ref = m_refs[record];
            // The top bit of a folded reference's length picks the store it points into.
            return QStringView(m_stores[ref.length >> 31] + ref.offset,
                               qsizetype(ref.length & ~InTextStore));
        }
        // Where the record's text is kept: records with equal identities have equal texts (a
        // text repeated row after row is usually kept once).
        quint64 identity(Record record) const
        {
            if (record >= m_refs.size())
                return 0;
            const TextRef ref = m_refs[record];
            return quint64(ref.offset) << 32 | ref.length;
        }

    private:
        friend class MemTable;
        std::span<const TextRef> m_refs;
        std::array<const char16_t *, 2> m_stores{};
    };
    // Views of a Integer, Date or Boolean column, of a text column, and of a text column folded to
    // lower case (this folds whatever rows are not yet folded).
    NumberColumn numberColumn(const MemField *field) const;
    TextColumn textColumn(const MemField *field) const;
    TextColumn foldedColumn(const MemField *field) const;

    // Gives back the memory of the caches (folded texts, sort ranks); they are built again when
    // next needed.
    void releaseCaches();

    // Bytes held by the table's storage, for the benchmark's memory figure.
    size_t memoryUsage() const;
    // A bulk load: reserve() says how many rows will be there in all, squeeze() gives back what
    // was not used.
    void reserve(int rows);
    void squeeze();

Q_SIGNALS:
    // Before the filter runs over all rows, or over one posted row: the place to take a
    // snapshot of whatever the filter reads.
    void filterPassStarting();
    void rowsAboutToBeReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentRowChanged(int row);

private:
    friend class MemField;
    // Column storage. A column stays empty until its first value is written, so the many fields
    // that no row fills cost nothing; a row beyond the column's end reads as empty.
    struct Column
    {
        // Integer, Date and Boolean values, with a flag for the rows that hold one.
        std::vector<qint32> numbers;
        std::vector<bool> present;
        // Text values live in one character store per column; an empty text is an empty
        // reference.
        std::vector<TextRef> texts;
        std::vector<char16_t> chars;
        // Folded copies for case-insensitive searching, a cache built on first use, also by the
        // const reads. A reference with InTextStore in its length points into chars: most texts
        // fold to themselves.
        mutable std::vector<TextRef> folded;
        mutable std::vector<char16_t> foldedChars;
        // The sort cache of a text or calculated column: each record's rank in collation order
        // (equal texts share one), for the first rankedRecords records. Rows never change once
        // posted, so the ranks hold until a row is added or the calculated text's handler
        // changes; removed rows only leave gaps.
        mutable std::vector<quint32> sortRanks;
        mutable quint32 rankedRecords = 0;
        // Texts stored last, so that a value repeated row after row (a country, a surname) is
        // kept once; and the row that wrote the end of chars itself, which may take it back.
        std::array<TextRef, 4> recent{};
        unsigned recentNext = 0;
        qint64 tailOwner = -1;
    };
    // Record lists are filled by index right after they are sized: no zero-filling first.
    template<typename T>
    struct UninitialisedAllocator : std::allocator<T>
    {
        template<typename U>
        struct rebind
        {
            using other = UninitialisedAllocator<U>;
        };
        UninitialisedAllocator() = default;
        template<typename U>
        UninitialisedAllocator(const UninitialisedAllocator<U> &)
        { }
        template<typename U>
        void construct(U *p)
        {
            ::new (static_cast<void *>(p)) U;
        }
        template<typename U, typename... Args>
        void construct(U *p, Args &&...args)
        {
            std::allocator_traits<std::allocator<T>>::construct(*this, p,
                                                                std::forward<Args>(args)...);
        }
    };
    using RecordList = std::vector<Record, UninitialisedAllocator<Record>>;
    // Runs the filter hook over records, writes the accepted ones to accepted (room for all) in
    // order and returns how many.
    using FilterPass = std::function<size_t(std::span<const Record> records, Record *accepted)>;

    // Puts the active record back as it was when the scope ends, also when a handler that ran
    // meanwhile threw.
    class KeepActiveRecord
    {
    public:
        explicit KeepActiveRecord(const MemTable &table)
            : m_table(table)
            , m_previous(table.m_activeOverride)
        { }
        ~KeepActiveRecord() { m_table.m_activeOverride = m_previous; }
        KeepActiveRecord(const KeepActiveRecord &) = delete;
        KeepActiveRecord &operator=(const KeepActiveRecord &) = delete;

    private:
        const MemTable &m_table;
        const qint64 m_previous;
    };

    // Physical rows are never reused; m_order lists the live ones in row order.
    qint64 activeRecord() const;
    bool isWritable(const MemField *field) const;
    bool isNull(qint64 record, const MemField *field) const;
    qint32 number(qint64 record, const MemField *field) const;
    QStringView text(qint64 record, const MemField *field) const;
    QStringView foldedText(qint64 record, const MemField *field) const;
    void foldUpTo(const Column &column, size_t record) const;
    void reserveColumn(Column &column, bool text) const;
    QString calculatedText(qint64 record, const MemField *field) const;
    void setNumber(const MemField *field, qint32 value);
    void setText(const MemField *field, QStringView value);
    void setNull(const MemField *field);

    // formerOrder, from a sort: the order before it, taken back with the former visible rows
    // when the filter throws.
    void rebuildVisible(qint64 keepRecord, RecordList *formerOrder = nullptr);
    void setCurrent(int row);
    const std::vector<quint32> &textRanks(const MemField *field) const;
    std::vector<quint32> textSortOrder(const MemField *field) const;
    std::vector<quint32> numberSortOrder(const MemField *field) const;
    void forgetRanks(const MemField *field);

    std::vector<MemField *> m_fields;
    std::vector<Column> m_columns;
    quint32 m_physicalRows = 0;
    size_t m_reservedRows = 0;
    RecordList m_order;
    RecordList m_visible;
    int m_current = -1;
    bool m_eof = true;
    bool m_filtered = false;
    qint64 m_appendRow = -1;
    mutable qint64 m_activeOverride = -1;
    FilterPass m_filterPass;
    qint64 m_filterHookCalls = 0;
};

template<typename MakeRowFilter>
void MemTable::setRecordFilter(MakeRowFilter makeRowFilter)
{
    // One call through the std::function per pass; the per-row call is inlined into the loop,
    // and the row filter is a local of the pass, so that its state can stay in registers.
    m_filterPass = [this, makeRowFilter = std::move(makeRowFilter)](std::span<const Record> records,
                                                                    Record *accepted) -> size_t {
        auto filter = makeRowFilter();
        const KeepActiveRecord keep(*this);
        m_filterHookCalls += qint64(records.size());
        size_t count = 0;
        for (const Record record : records) {
            m_activeOverride = record;
            accepted[count] = record;
            count += filter(record) ? 1 : 0;
        }
        return count;
    };
}

// The reads that filtering and painting run for every row are inline.

inline qint64 MemTable::activeRecord() const
{
    if (m_activeOverride >= 0)
        return m_activeOverride;
    if (m_appendRow >= 0)
        return m_appendRow;
    return m_current >= 0 ? qint64(m_visible[static_cast<size_t>(m_current)]) : -1;
}

inline qint32 MemTable::number(qint64 record, const MemField *field) const
{
    const Column &column = m_columns[static_cast<size_t>(field->index())];
    const auto r = static_cast<size_t>(record);
    return record >= 0 && r < column.numbers.size() ? column.numbers[r] : 0;
}

inline QStringView MemTable::text(qint64 record, const MemField *field) const
{
    const Column &column = m_columns[static_cast<size_t>(field->index())];
    const auto r = static_cast<size_t>(record);
    if (record < 0 || r >= column.texts.size())
        return {};
    const TextRef ref = column.texts[r];
    return QStringView(column.chars.data() + ref.offset, ref.length);
}

inline QStringView MemTable::foldedText(qint64 record, const MemField *field) const
{
    const Column &column = m_columns[static_cast<size_t>(field->index())];
    const auto r = static_cast<size_t>(record);
    if (record < 0 || r >= column.texts.size())
        return {};
    if (r >= column.folded.size())
        foldUpTo(column, r);
    const TextRef ref = column.folded[r];
    if (ref.length & InTextStore)
        return QStringView(column.chars.data() + ref.offset, ref.length & ~InTextStore);
    return QStringView(column.foldedChars.data() + ref.offset, ref.length);
}

inline int MemField::asDate() const
{
    return m_type == FieldType::Date ? m_table->number(m_table->activeRecord(), this) : 0;
}

inline QStringView MemField::asStringView() const
{
    return m_type == FieldType::Text ? m_table->text(m_table->activeRecord(), this) : QStringView();
}

inline QStringView MemField::asFoldedView() const
{
    return m_type == FieldType::Text ? m_table->foldedText(m_table->activeRecord(), this)
                                     : QStringView();
}
