// The card data's hot paths at the demo size and at a million rows, beside peers that hold the same
// rows: an in-memory SQLite database, a plain vector of structs with hand loops (and precomputed
// collation keys for sorting), and a QStandardItemModel behind a QSortFilterProxyModel. Every peer
// is checked to give the same rows in the same order as the card table, and reports how many
// times slower than ours it is ("ours_faster"), both timed in turn in the same run.
#include "carddata/CardFilter.h"
#include "carddata/CardTable.h"
#include "carddata/DayNumber.h"
#include "carddata/MemTable.h"
#include "carddata/TextRules.h"
#include "cardlist/CardIndexReport.h"
#include "cardlist/UFormCardList.h"
#include "controls/DataGrid.h"
#include "controls/ReportPageView.h"
#include "controls/ReportPreview.h"
#include "mainwindow/Application.h"
#include "mainwindow/frmMainForm.h"
#include "tests/CardTableFixture.h"
#include "tests/HarmlessQtMessages.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

// Building a million-row table takes a while: each size is built once and shared.
CardTableFixture &rig(int rows)
{
    static std::map<int, std::unique_ptr<CardTableFixture>> rigs;
    auto &slot = rigs[rows];
    if (!slot)
        slot = std::make_unique<CardTableFixture>(rows);
    return *slot;
}

enum class Filter { Name, Date, Citizenship, All };

CardFilterInputs inputsFor(Filter which)
{
    CardFilterInputs in;
    if (which == Filter::Name || which == Filter::All) {
        in.byName = true;
        in.searchText = QStringLiteral("иван");
    }
    if (which == Filter::Date || which == Filter::All) {
        in.byBirthDate = true;
        in.fromDate = DayNumber::fromDate(QDate(1960, 6, 1));
        in.toDate = DayNumber::fromDate(QDate(1975, 5, 31));
    }
    if (which == Filter::Citizenship || which == Filter::All) {
        in.byCitizenship = true;
        in.citizenship = QStringLiteral("Украина");
    }
    return in;
}

// The median of a few timed runs, in seconds: for the ratios between ours and a peer, each timed
// in turn within one benchmark so that the machine's load falls on both alike.
double medianSeconds(const std::function<void()> &work, int runs,
                     const std::function<void()> &setUp = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (setUp)
            setUp();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The IDs of the rows the card table shows, in their order.
std::vector<int> shownIds(const MemTable &table)
{
    std::vector<int> ids;
    ids.reserve(size_t(table.rowCount()));
    const MemField *id = table.fieldByName(u"ID");
    for (int row = 0; row < table.rowCount(); ++row) {
        MemTable::ActiveRecord record(table, row);
        ids.push_back(id->asInteger());
    }
    return ids;
}

std::vector<int> oursFiltered(int rows, Filter which)
{
    CardTableFixture &r = rig(rows);
    r.applyFilters(inputsFor(which));
    std::vector<int> ids = shownIds(r.table);
    r.applyFilters({});
    return ids;
}

std::vector<int> oursSortedByFio(int rows)
{
    CardTableFixture &r = rig(rows);
    r.table.sortByField(u"FIO");
    std::vector<int> ids = shownIds(r.table);
    r.table.sortByField(u"ID");
    return ids;
}

// A bare loop over one integer column: the floor of a filtering pass over dates.
struct BareDates
{
    explicit BareDates(const MemTable &table)
    {
        const MemField *born = table.fieldByName(u"DATA_BORN");
        for (int row = 0; row < table.totalRowCount(); ++row) {
            MemTable::ActiveRecord record(table, row, MemTable::Rows::All);
            dates.push_back(born->asDate());
        }
        shown.resize(dates.size());
    }
    size_t run(int from, int to)
    {
        size_t count = 0;
        for (size_t i = 0; i < dates.size(); ++i) {
            shown[count] = quint32(i);
            count += dates[i] >= from && dates[i] <= to ? 1 : 0;
        }
        return count;
    }
    std::vector<int> dates;
    std::vector<quint32> shown;
};

// Bare loops over the card table's own text columns, through its column views: the floor of the
// name and citizenship passes over the storage as it is.
size_t bareTextLoop(const MemTable &table, const CardFilterInputs &in, std::vector<quint32> &shown)
{
    const CardFields f(table);
    const auto records = quint32(table.totalRowCount());
    shown.resize(records);
    size_t count = 0;
    if (in.byName) {
        const QString needle = TextRules::folded(in.searchText);
        const MemTable::TextColumn family = table.foldedColumn(f.family);
        const MemTable::TextColumn name = table.foldedColumn(f.name);
        const MemTable::TextColumn secName = table.foldedColumn(f.secName);
        for (quint32 r = 0; r < records; ++r) {
            shown[count] = r;
            count += TextRules::contains(family(r), needle) || TextRules::contains(name(r), needle)
                    || TextRules::contains(secName(r), needle)
                ? 1
                : 0;
        }
    } else {
        const MemTable::TextColumn citizenship = table.textColumn(f.citizenship);
        for (quint32 r = 0; r < records; ++r) {
            shown[count] = r;
            count += citizenship(r) == in.citizenship ? 1 : 0;
        }
    }
    return count;
}

void runFilter(benchmark::State &state, Filter which)
{
    CardTableFixture &r = rig(static_cast<int>(state.range(0)));
    const CardFilterInputs inputs = inputsFor(which);
    r.applyFilters(inputs); // folds the name columns once, as the first real pass would
    int shown = 0;
    for (auto _ : state) {
        shown = r.applyFilters(inputs);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows_shown"] = shown;
    state.counters["bytes_per_row"] = double(r.table.memoryUsage()) / double(state.range(0));
    if (which == Filter::Date) {
        // How far the pass is from the floor.
        BareDates bare(r.table);
        const double ours = medianSeconds([&] { r.applyFilters(inputs); }, 15);
        const double floor = medianSeconds(
            [&] { benchmark::DoNotOptimize(bare.run(inputs.fromDate, inputs.toDate)); }, 15);
        state.counters["x_bare_loop"] = ours / floor;
    } else if (which == Filter::Name || which == Filter::Citizenship) {
        std::vector<quint32> bareShown;
        const double ours = medianSeconds([&] { r.applyFilters(inputs); }, 15);
        const double floor = medianSeconds(
            [&] { benchmark::DoNotOptimize(bareTextLoop(r.table, inputs, bareShown)); }, 15);
        state.counters["x_bare_loop"] = ours / floor;
    }
    r.applyFilters({});
}

void BM_Populate(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        MemTable table;
        CardTable::defineFields(table);
        CardTable::populate(table, rows);
        bytes = table.memoryUsage();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_per_row"] = double(bytes) / rows;
}

void BM_FilterName(benchmark::State &state)
{
    runFilter(state, Filter::Name);
}
void BM_FilterDate(benchmark::State &state)
{
    runFilter(state, Filter::Date);
}
void BM_FilterCitizenship(benchmark::State &state)
{
    runFilter(state, Filter::Citizenship);
}
void BM_FilterAll(benchmark::State &state)
{
    runFilter(state, Filter::All);
}

void runSort(benchmark::State &state, QStringView fieldName)
{
    CardTableFixture &r = rig(static_cast<int>(state.range(0)));
    r.table.sortByField(fieldName); // a repeated sort: what the table keeps from the first counts
    for (auto _ : state) {
        state.PauseTiming();
        r.table.sortByField(u"ID"); // the same starting order each time
        state.ResumeTiming();
        r.table.sortByField(fieldName);
    }
    r.table.sortByField(u"ID");
}

void BM_SortFIO(benchmark::State &state)
{
    runSort(state, u"FIO");
    // The memory figure that counts: after a name search and a sort.
    CardTableFixture &r = rig(static_cast<int>(state.range(0)));
    r.applyFilters(inputsFor(Filter::Name));
    r.applyFilters({});
    r.table.sortByField(u"FIO");
    state.counters["bytes_per_row"] = double(r.table.memoryUsage()) / double(state.range(0));
    r.table.sortByField(u"ID");
}
// The first sort of a table: nothing cached from an earlier one.
void BM_SortFIOFirst(benchmark::State &state)
{
    CardTableFixture &r = rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        r.table.sortByField(u"ID");
        r.table.releaseCaches();
        state.ResumeTiming();
        r.table.sortByField(u"FIO");
    }
    r.table.sortByField(u"ID");
}
void BM_SortDataBorn(benchmark::State &state)
{
    runSort(state, u"DATA_BORN");
}
void BM_SortCitizenship(benchmark::State &state)
{
    runSort(state, u"GRAGDANSTVO");
}

// The peers. Both hold the rows that our card table holds, read from it.
struct VectorPerson
{
    int id;
    QString family;
    QString name;
    QString secName;
    int dataBorn;
    int sex;
    QString citizenship;
};

struct VectorPeer
{
    explicit VectorPeer(int rows)
    {
        const size_t heapBefore = heapInUse();
        const MemTable &t = rig(rows).table;
        const CardFields f(t);
        const MemField *id = t.fieldByName(u"ID");
        const MemField *sex = t.fieldByName(u"SEX");
        const MemField *fio = t.fieldByName(u"FIO");
        persons.reserve(size_t(t.totalRowCount()));
        for (int row = 0; row < t.totalRowCount(); ++row) {
            MemTable::ActiveRecord record(t, row, MemTable::Rows::All);
            persons.push_back({id->asInteger(), f.family->asString(), f.name->asString(),
                               f.secName->asString(), f.dataBorn->asDate(), sex->asInteger(),
                               f.citizenship->asString()});
            fullNames.push_back(fio->asString());
        }
        bytesPerRow = double(heapInUse() - heapBefore) / rows;
        // The precomputed keys for sorting by full name, kept beside the rows.
        QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
        collator.setNumericMode(true);
        fullNameKeys.reserve(persons.size());
        for (const QString &fullName : fullNames)
            fullNameKeys.push_back(collator.sortKey(fullName));
        fullNames.clear();
        fullNames.shrink_to_fit();
    }

    // A hand loop over the structs, collecting the shown rows' indexes.
    void filter(const CardFilterInputs &in, std::vector<quint32> &shown) const
    {
        shown.clear();
        for (size_t i = 0; i < persons.size(); ++i) {
            const VectorPerson &p = persons[i];
            if (in.byName
                && !(p.family.contains(in.searchText, Qt::CaseInsensitive)
                     || p.name.contains(in.searchText, Qt::CaseInsensitive)
                     || p.secName.contains(in.searchText, Qt::CaseInsensitive)))
                continue;
            if (in.byBirthDate && (p.dataBorn < in.fromDate || p.dataBorn > in.toDate))
                continue;
            if (in.byCitizenship && p.citizenship != in.citizenship)
                continue;
            shown.push_back(quint32(i));
        }
    }

    void sortByFullName(std::vector<quint32> &order) const
    {
        std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
            return fullNameKeys[a].compare(fullNameKeys[b]) < 0;
        });
    }

    std::vector<int> ids(const std::vector<quint32> &indexes) const
    {
        std::vector<int> result;
        result.reserve(indexes.size());
        for (const quint32 i : indexes)
            result.push_back(persons[i].id);
        return result;
    }

    std::vector<VectorPerson> persons;
    std::vector<QString> fullNames;
    std::vector<QCollatorSortKey> fullNameKeys;
    double bytesPerRow = 0;
};

VectorPeer &vectorPeer(int rows)
{
    static std::map<int, std::unique_ptr<VectorPeer>> peers;
    auto &slot = peers[rows];
    if (!slot)
        slot = std::make_unique<VectorPeer>(rows);
    return *slot;
}

// What a typical Qt program does: items in a QStandardItemModel, the filter and the sort in a
// QSortFilterProxyModel subclass. The sort compares precomputed collation keys, the faster of the
// two ways such a program sorts (the other compares the texts with a collator each time).
enum ProxyColumn { PId, PFamily, PName, PSecName, PBorn, PCitizenship, PFullName, PColumns };

class CardProxy final : public QSortFilterProxyModel
{
public:
    void setInputs(const CardFilterInputs &in)
    {
        m_in = in;
        m_from = DayNumber::toDate(in.fromDate);
        m_to = DayNumber::toDate(in.toDate);
        // Not invalidateFilter(): it removes the rows that go one interval at a time, which takes
        // minutes for a filter that hides every fourth of a million rows. Starting the mapping
        // afresh is what such a program learns to do.
        invalidate();
    }
    const std::vector<QCollatorSortKey> *keys = nullptr;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QAbstractItemModel *m = sourceModel();
        auto text = [&](int column) { return m->index(row, column, parent).data().toString(); };
        if (m_in.byName
            && !(text(PFamily).contains(m_in.searchText, Qt::CaseInsensitive)
                 || text(PName).contains(m_in.searchText, Qt::CaseInsensitive)
                 || text(PSecName).contains(m_in.searchText, Qt::CaseInsensitive)))
            return false;
        if (m_in.byBirthDate) {
            const QDate born = m->index(row, PBorn, parent).data().toDate();
            if (born < m_from || born > m_to)
                return false;
        }
        if (m_in.byCitizenship && text(PCitizenship) != m_in.citizenship)
            return false;
        return true;
    }
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        return (*keys)[size_t(left.row())].compare((*keys)[size_t(right.row())]) < 0;
    }

private:
    CardFilterInputs m_in;
    QDate m_from;
    QDate m_to;
};

struct ProxyPeer
{
    explicit ProxyPeer(int rows)
    {
        const size_t heapBefore = heapInUse();
        const VectorPeer &v = vectorPeer(rows);
        const MemTable &t = rig(rows).table;
        const MemField *fio = t.fieldByName(u"FIO");
        model.setColumnCount(PColumns);
        model.setRowCount(int(v.persons.size()));
        for (int row = 0; row < int(v.persons.size()); ++row) {
            const VectorPerson &p = v.persons[size_t(row)];
            MemTable::ActiveRecord record(t, row, MemTable::Rows::All);
            model.setItem(row, PId, new QStandardItem(QString::number(p.id)));
            model.setItem(row, PFamily, new QStandardItem(p.family));
            model.setItem(row, PName, new QStandardItem(p.name));
            model.setItem(row, PSecName, new QStandardItem(p.secName));
            auto *born = new QStandardItem;
            born->setData(DayNumber::toDate(p.dataBorn), Qt::DisplayRole);
            model.setItem(row, PBorn, born);
            model.setItem(row, PCitizenship, new QStandardItem(p.citizenship));
            model.setItem(row, PFullName, new QStandardItem(fio->asString()));
        }
        bytesPerRow = double(heapInUse() - heapBefore) / rows;
        proxy.keys = &v.fullNameKeys;
        proxy.setSourceModel(&model);
    }

    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (int row = 0; row < proxy.rowCount(); ++row)
            result.push_back(proxy.index(row, PId).data().toInt());
        return result;
    }

    QStandardItemModel model;
    CardProxy proxy;
    double bytesPerRow = 0;
};

ProxyPeer &proxyPeer(int rows)
{
    static std::map<int, std::unique_ptr<ProxyPeer>> peers;
    auto &slot = peers[rows];
    if (!slot)
        slot = std::make_unique<ProxyPeer>(rows);
    return *slot;
}

void runVectorFilter(benchmark::State &state, Filter which)
{
    const int rows = static_cast<int>(state.range(0));
    const VectorPeer &peer = vectorPeer(rows);
    const CardFilterInputs in = inputsFor(which);
    std::vector<quint32> shown;
    shown.reserve(peer.persons.size());
    for (auto _ : state) {
        peer.filter(in, shown);
        benchmark::DoNotOptimize(shown.data());
    }
    if (peer.ids(shown) != oursFiltered(rows, which))
        state.SkipWithError("the vector and the card filter disagree on the rows");
    CardTableFixture &ours = rig(rows);
    const double theirs = medianSeconds([&] { peer.filter(in, shown); }, 9);
    const double oursTime = medianSeconds([&] { ours.applyFilters(in); }, 9);
    ours.applyFilters({});
    state.counters["rows_shown"] = double(shown.size());
    state.counters["ours_faster"] = theirs / oursTime;
    state.counters["bytes_per_row"] = peer.bytesPerRow;
}

void BM_VectorFilterName(benchmark::State &state)
{
    runVectorFilter(state, Filter::Name);
}
void BM_VectorFilterDate(benchmark::State &state)
{
    runVectorFilter(state, Filter::Date);
}
void BM_VectorFilterCitizenship(benchmark::State &state)
{
    runVectorFilter(state, Filter::Citizenship);
}

void BM_VectorSortFIO(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    const VectorPeer &peer = vectorPeer(rows);
    std::vector<quint32> byId(peer.persons.size());
    for (size_t i = 0; i < byId.size(); ++i)
        byId[i] = quint32(i);
    std::vector<quint32> order;
    for (auto _ : state) {
        state.PauseTiming();
        order = byId;
        state.ResumeTiming();
        peer.sortByFullName(order);
    }
    if (peer.ids(order) != oursSortedByFio(rows))
        state.SkipWithError("the vector and the card table disagree on the order");
    CardTableFixture &ours = rig(rows);
    const int runs = rows > 100000 ? 3 : 9;
    const double theirs = medianSeconds(
        [&] {
            order = byId;
            peer.sortByFullName(order);
        },
        runs);
    auto oursSort = [&] { ours.table.sortByField(u"FIO"); };
    const double oursRepeated
        = medianSeconds(oursSort, runs, [&] { ours.table.sortByField(u"ID"); });
    const double oursFirst = medianSeconds(oursSort, runs, [&] {
        ours.table.sortByField(u"ID");
        ours.table.releaseCaches();
    });
    // The vector's own first sort makes its keys first.
    const double theirsFirst = medianSeconds(
        [&] {
            QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
            collator.setNumericMode(true);
            std::vector<QCollatorSortKey> keys;
            keys.reserve(peer.persons.size());
            for (const VectorPerson &p : peer.persons)
                keys.push_back(collator.sortKey(CardTable::fullName(p.family, p.name, p.secName)));
            order = byId;
            std::stable_sort(order.begin(), order.end(), [&keys](quint32 a, quint32 b) {
                return keys[a].compare(keys[b]) < 0;
            });
        },
        runs);
    ours.table.sortByField(u"ID");
    state.counters["ours_faster"] = theirs / oursRepeated;
    state.counters["ours_faster_first"] = theirs / oursFirst;
    state.counters["ours_faster_first_vs_its_first"] = theirsFirst / oursFirst;
}

void runProxyFilter(benchmark::State &state, Filter which)
{
    const int rows = static_cast<int>(state.range(0));
    ProxyPeer &peer = proxyPeer(rows);
    const CardFilterInputs in = inputsFor(which);
    peer.proxy.sort(-1);
    // The proxy filters when it is next asked for its rows.
    auto apply = [&](const CardFilterInputs &inputs) {
        peer.proxy.setInputs(inputs);
        return peer.proxy.rowCount();
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(apply(in));
    if (peer.ids() != oursFiltered(rows, which))
        state.SkipWithError("the proxy model and the card filter disagree on the rows");
    state.counters["rows_shown"] = double(peer.proxy.rowCount());
    CardTableFixture &ours = rig(rows);
    const int runs = rows > 100000 ? 3 : 9;
    const double theirs = medianSeconds([&] { benchmark::DoNotOptimize(apply(in)); }, runs);
    const double oursTime = medianSeconds([&] { ours.applyFilters(in); }, runs);
    ours.applyFilters({});
    apply({});
    state.counters["ours_faster"] = theirs / oursTime;
    state.counters["bytes_per_row"] = peer.bytesPerRow;
}

void BM_ProxyFilterName(benchmark::State &state)
{
    runProxyFilter(state, Filter::Name);
}
void BM_ProxyFilterDate(benchmark::State &state)
{
    runProxyFilter(state, Filter::Date);
}
void BM_ProxyFilterCitizenship(benchmark::State &state)
{
    runProxyFilter(state, Filter::Citizenship);
}

void BM_ProxySortFIO(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    ProxyPeer &peer = proxyPeer(rows);
    // Asking for the rows makes the proxy build its mapping, so that sort() sorts at once.
    peer.proxy.setInputs({});
    auto unsort = [&] {
        peer.proxy.sort(-1);
        benchmark::DoNotOptimize(peer.proxy.rowCount());
    };
    auto sortByFullName = [&] {
        peer.proxy.sort(PFullName);
        benchmark::DoNotOptimize(peer.proxy.index(0, 0));
    };
    for (auto _ : state) {
        state.PauseTiming();
        unsort();
        state.ResumeTiming();
        sortByFullName();
    }
    if (peer.ids() != oursSortedByFio(rows))
        state.SkipWithError("the proxy model and the card table disagree on the order");
    CardTableFixture &ours = rig(rows);
    const double theirs = medianSeconds(sortByFullName, 1, unsort);
    const double oursTime = medianSeconds([&] { ours.table.sortByField(u"FIO"); }, 3,
                                          [&] { ours.table.sortByField(u"ID"); });
    ours.table.sortByField(u"ID");
    peer.proxy.sort(-1);
    state.counters["ours_faster"] = theirs / oursTime;
}

// The same rows in SQLite. Its lower() folds ASCII only, so the name columns are stored folded.
struct SqliteRig
{
    explicit SqliteRig(int rows)
    {
        sqlite3_open(":memory:", &db);
        exec("CREATE TABLE cards (id INTEGER PRIMARY KEY, family TEXT, name TEXT, sec_name TEXT, "
             "family_folded TEXT, name_folded TEXT, sec_name_folded TEXT, data_born INTEGER, "
             "sex INTEGER, gragdanstvo TEXT)");
        exec("BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                           nullptr);
        // Filled from our own card table, so both hold exactly the same rows.
        CardTableFixture &source = rig(rows);
        const MemTable &t = source.table;
        for (int row = 0; row < t.rowCount(); ++row) {
            MemTable::ActiveRecord record(t, row);
            const QByteArray family = t.fieldByName(u"FAMILY")->asString().toUtf8();
            const QByteArray name = t.fieldByName(u"NAME")->asString().toUtf8();
            const QByteArray secName = t.fieldByName(u"SEC_NAME")->asString().toUtf8();
            const QByteArray citizenship = t.fieldByName(u"GRAGDANSTVO")->asString().toUtf8();
            const QByteArray familyFolded = TextRules::folded(QString::fromUtf8(family)).toUtf8();
            const QByteArray nameFolded = TextRules::folded(QString::fromUtf8(name)).toUtf8();
            const QByteArray secNameFolded = TextRules::folded(QString::fromUtf8(secName)).toUtf8();
            sqlite3_bind_int(insert, 1, t.fieldByName(u"ID")->asInteger());
            sqlite3_bind_text(insert, 2, family.data(), int(family.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, name.data(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, secName.data(), int(secName.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, familyFolded.data(), int(familyFolded.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, nameFolded.data(), int(nameFolded.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, secNameFolded.data(), int(secNameFolded.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, t.fieldByName(u"DATA_BORN")->asDate());
            sqlite3_bind_int(insert, 9, t.fieldByName(u"SEX")->asInteger());
            sqlite3_bind_text(insert, 10, citizenship.data(), int(citizenship.size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }
    ~SqliteRig() { sqlite3_close(db); }

    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The ids of the rows a filter accepts, in row order, as our filtering pass builds them.
    std::vector<int> select(Filter which)
    {
        const CardFilterInputs in = inputsFor(which);
        QByteArray sql = "SELECT id FROM cards WHERE 1";
        if (in.byName)
            sql += " AND (instr(family_folded, ?1) > 0 OR instr(name_folded, ?1) > 0"
                   " OR instr(sec_name_folded, ?1) > 0)";
        if (in.byBirthDate)
            sql += " AND data_born >= ?2 AND data_born <= ?3";
        if (in.byCitizenship)
            sql += " AND gragdanstvo = ?4";
        sql += " ORDER BY id";
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        const QByteArray needle = TextRules::folded(in.searchText).toUtf8();
        const QByteArray country = in.citizenship.toUtf8();
        if (in.byName)
            sqlite3_bind_text(stmt, 1, needle.data(), int(needle.size()), SQLITE_TRANSIENT);
        if (in.byBirthDate) {
            sqlite3_bind_int(stmt, 2, in.fromDate);
            sqlite3_bind_int(stmt, 3, in.toDate);
        }
        if (in.byCitizenship)
            sqlite3_bind_text(stmt, 4, country.data(), int(country.size()), SQLITE_TRANSIENT);
        std::vector<int> ids;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        return ids;
    }

    sqlite3 *db = nullptr;
};

SqliteRig &sqliteRig(int rows)
{
    static std::map<int, std::unique_ptr<SqliteRig>> rigs;
    auto &slot = rigs[rows];
    if (!slot)
        slot = std::make_unique<SqliteRig>(rows);
    return *slot;
}

void runSqliteFilter(benchmark::State &state, Filter which)
{
    const int rows = static_cast<int>(state.range(0));
    SqliteRig &db = sqliteRig(rows);
    // Both must agree on the rows, or the comparison means nothing.
    CardTableFixture &ours = rig(rows);
    const int oursShown = ours.applyFilters(inputsFor(which));
    ours.applyFilters({});
    size_t shown = 0;
    for (auto _ : state) {
        shown = db.select(which).size();
        benchmark::DoNotOptimize(shown);
    }
    if (shown != size_t(oursShown))
        state.SkipWithError("SQLite and the card filter disagree on the row count");
    state.counters["rows_shown"] = double(shown);
}

void BM_SqliteFilterName(benchmark::State &state)
{
    runSqliteFilter(state, Filter::Name);
}
void BM_SqliteFilterDate(benchmark::State &state)
{
    runSqliteFilter(state, Filter::Date);
}
void BM_SqliteFilterCitizenship(benchmark::State &state)
{
    runSqliteFilter(state, Filter::Citizenship);
}
void BM_SqliteFilterAll(benchmark::State &state)
{
    runSqliteFilter(state, Filter::All);
}

} // namespace

#define KELVORA_SIZES Arg(CardTable::DemoPersonCount)->Arg(1000000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_Populate)->KELVORA_SIZES;
BENCHMARK(BM_FilterName)->KELVORA_SIZES;
BENCHMARK(BM_FilterDate)->KELVORA_SIZES;
BENCHMARK(BM_FilterCitizenship)->KELVORA_SIZES;
BENCHMARK(BM_FilterAll)->KELVORA_SIZES;
BENCHMARK(BM_SortFIO)->KELVORA_SIZES;
BENCHMARK(BM_SortFIOFirst)->KELVORA_SIZES;
BENCHMARK(BM_SortDataBorn)->KELVORA_SIZES;
BENCHMARK(BM_SortCitizenship)->KELVORA_SIZES;
BENCHMARK(BM_SqliteFilterName)->KELVORA_SIZES;
BENCHMARK(BM_SqliteFilterDate)->KELVORA_SIZES;
BENCHMARK(BM_SqliteFilterCitizenship)->KELVORA_SIZES;
BENCHMARK(BM_SqliteFilterAll)->KELVORA_SIZES;
BENCHMARK(BM_VectorFilterName)->KELVORA_SIZES;
BENCHMARK(BM_VectorFilterDate)->KELVORA_SIZES;
BENCHMARK(BM_VectorFilterCitizenship)->KELVORA_SIZES;
BENCHMARK(BM_VectorSortFIO)->KELVORA_SIZES;
// The proxy model at a million rows takes seconds per pass: few iterations.
BENCHMARK(BM_ProxyFilterName)->Arg(CardTable::DemoPersonCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyFilterName)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyFilterDate)->Arg(CardTable::DemoPersonCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyFilterDate)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyFilterCitizenship)
    ->Arg(CardTable::DemoPersonCount)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyFilterCitizenship)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxySortFIO)->Arg(CardTable::DemoPersonCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxySortFIO)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The card index report: pagination alone, and every page of the demo persons written to a PDF.
namespace {

void BM_ReportPaginate(benchmark::State &state)
{
    const qsizetype rows = state.range(0);
    std::size_t pages = 0;
    for (auto _ : state) {
        const std::vector<ReportPage> result = paginate(rows);
        pages = result.size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = double(pages);
}

void BM_ReportRender(benchmark::State &state)
{
    CardIndexReport report;
    report.prepare(rig(static_cast<int>(state.range(0))).table);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        if (writePdf(report, fileName) != PdfOutcome::Written) {
            state.SkipWithError("the PDF could not be written");
            break;
        }
    }
    state.counters["pages"] = report.pageCount();
    state.counters["pdf_bytes"] = double(QFileInfo(fileName).size());
}

// ApplyFilters through a real card list window, offscreen: the filtering pass, the grid's model
// reset and the repaint of what the grid shows.
void BM_ApplyFiltersWindow(benchmark::State &state)
{
    if (state.range(0) != CardTable::DemoPersonCount) {
        state.SkipWithError("the window always shows the demo persons");
        return;
    }
    auto main = std::make_unique<TfrmMain>();
    frmMain = main.get();
    main->resize(1280, 800);
    main->show();
    main->Action2->trigger();
    TfrmViewPersonsList *list = frmViewPersonsList;
    list->resize(1000, 700);
    QCoreApplication::processEvents();
    list->edtFamily->setText(QStringLiteral("иван"));
    bool narrow = true;
    for (auto _ : state) {
        // Alternate between two texts so that every pass changes what the grid shows.
        list->edtFamily->setText(narrow ? QStringLiteral("иван") : QStringLiteral("петров"));
        list->TimerFindTimer();
        list->DBGridEh1->viewport()->repaint();
        narrow = !narrow;
    }
    state.counters["rows_shown"] = list->DBGridEh1->model()->rowCount();
    main.reset();
}

// The report preview from the card list's menu command to its first page painted on the screen:
// reading the rows, making the printer and the window, laying the pages out and painting the ones
// in view. The preview paints only those, so its time holds at any number of cards: the million
// goes through the same window, its data source showing a million-card table for the report.
class PreviewWatch final : public QObject
{
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point shown;
    Clock::time_point firstPaint;
    bool painted = false;
    qint64 pagesPainted = 0;
    size_t heapAtFirstPaint = 0;
    // Before closing, page to the end and show all pages, for the memory they take.
    bool walk = false;
    size_t heapAfterWalk = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *preview = qobject_cast<ReportPreview *>(watched);
        if (!preview || event->type() != QEvent::Show || watched->property("watched").toBool())
            return false;
        preview->setProperty("watched", true);
        shown = Clock::now();
        connect(preview, &ReportPreview::pagesShown, this, [this, preview] {
            // Runs once the paint event that showed the pages has been handled.
            QTimer::singleShot(0, preview, [this, preview] {
                firstPaint = Clock::now();
                painted = true;
                pagesPainted = preview->previewWidget()->pagesPainted();
                heapAtFirstPaint = heapInUse();
                if (walk)
                    walkThrough(preview);
                preview->close();
            });
        });
        return false;
    }

private:
    void walkThrough(ReportPreview *preview)
    {
        ReportPageView *view = preview->previewWidget();
        auto settle = [view] {
            for (qint64 before = -1; before != view->pagesPainted();) {
                before = view->pagesPainted();
                view->viewport()->repaint();
                for (int i = 0; i < 20; ++i)
                    QCoreApplication::processEvents();
            }
        };
        preview->findChild<QAction *>(QStringLiteral("pbLastPage"))->trigger();
        settle();
        heapAfterWalk = std::max(heapAfterWalk, heapInUse());
        preview->findChild<QAction *>(QStringLiteral("pbAllPages"))->trigger();
        settle();
        heapAfterWalk = std::max(heapAfterWalk, heapInUse());
    }
};

// The card list window of the demo persons, for the preview benchmarks.
struct PreviewWindow
{
    PreviewWindow()
        : main(std::make_unique<TfrmMain>())
    {
        frmMain = main.get();
        main->resize(1280, 800);
        main->show();
        main->Action2->trigger();
        list = frmViewPersonsList;
        QCoreApplication::processEvents();
    }
    ~PreviewWindow() { main.reset(); }

    // The menu command with the report reading the given table (the window's own when null);
    // the seconds up to the first page on the screen.
    double open(PreviewWatch &watch, MemTable *table = nullptr)
    {
        MemTable *own = main->DataMemTbl->dataSet();
        if (table)
            main->DataMemTbl->setDataSet(table);
        qApp->installEventFilter(&watch);
        const auto start = PreviewWatch::Clock::now();
        list->N1->trigger(); // returns when the preview closes after its first paint
        qApp->removeEventFilter(&watch);
        main->DataMemTbl->setDataSet(own);
        return std::chrono::duration<double>(watch.firstPaint - start).count();
    }

    std::unique_ptr<TfrmMain> main;
    TfrmViewPersonsList *list = nullptr;
};

// The growth of the heap from before to after, in megabytes.
double megabytesGrown(size_t before, size_t after)
{
    return (double(after) - double(before)) / (1024.0 * 1024.0);
}

void BM_ReportPreviewOpen(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    MemTable *table = rows == CardTable::DemoPersonCount ? nullptr : &rig(rows).table;
    PreviewWindow window;
    using Seconds = std::chrono::duration<double>;
    double rest = 0;
    qint64 pages = 0;
    for (auto _ : state) {
        PreviewWatch watch;
        const double seconds = window.open(watch, table);
        if (!watch.painted) {
            state.SkipWithError("the preview never painted a page");
            return;
        }
        state.SetIterationTime(seconds);
        rest = Seconds(watch.firstPaint - watch.shown).count();
        pages = watch.pagesPainted;
    }
    // The parts before the window shows, each alone: reading the rows, making the window (and
    // its printer).
    const MemTable &shown = table ? *table : *window.main->TblCardList;
    CardIndexReport report;
    const double prepare = medianSeconds([&] { report.prepare(shown); }, 5);
    const double made = medianSeconds([&] { ReportPreview preview(report); }, 5);
    state.counters["ms_prepare"] = prepare * 1000;
    state.counters["ms_window"] = made * 1000;
    state.counters["ms_show_to_first_paint"] = rest * 1000;
    state.counters["pages_painted"] = double(pages);

    // The ratios, timed in turn: at the demo size against writing every page to a PDF, at a
    // million against the demo size through the same window.
    auto openOnce = [&window](MemTable *with) {
        PreviewWatch watch;
        return window.open(watch, with);
    };
    const double demo = medianSeconds([&] { openOnce(nullptr); }, 5);
    if (!table) {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("report.pdf"));
        report.prepare(shown);
        const double render = medianSeconds([&] { writePdf(report, fileName); }, 3);
        state.counters["of_render"] = demo / render;
    } else {
        const double many = medianSeconds([&] { openOnce(table); }, 5);
        state.counters["x_of_10001"] = many / demo;
        // The memory of the open preview: what the heap grew by from before the menu command to
        // the first page on the screen, and at most while paging to the end and showing all
        // pages, the painted-page cache full.
        const size_t before = heapInUse();
        PreviewWatch watch;
        watch.walk = true;
        window.open(watch, table);
        state.counters["mb_heap_first_page"] = megabytesGrown(before, watch.heapAtFirstPaint);
        state.counters["mb_heap_walked"] = megabytesGrown(before, watch.heapAfterWalk);
        state.counters["mb_cache_bound"] = megabytesGrown(0, ReportPageView::CacheBytes);
    }
}

} // namespace

BENCHMARK(BM_ReportPreviewOpen)
    ->Arg(CardTable::DemoPersonCount)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFiltersWindow)->Arg(CardTable::DemoPersonCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPaginate)
    ->Arg(CardTable::DemoPersonCount)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportRender)->Arg(CardTable::DemoPersonCount)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The report paints text and one benchmark drives a real window: a GUI application, but no
    // display is wanted for that.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QtMessageHandler qtDefault = nullptr;
    qtDefault = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!harmlessQtMessage(message))
                qtDefault(type, context, message);
        });
    QApplication app(argc, argv);
    setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
