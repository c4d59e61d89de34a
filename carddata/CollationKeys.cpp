#include "carddata/CollationKeys.h"

#include <QRunnable>
#include <QScopeGuard>
#include <QThreadPool>

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <latch>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The collation of sorted texts, made with ICU directly so that the keys are plain bytes: the
// same collator that QCollator makes for Russian in numeric mode (the locale ru_RU, canonical
// equivalents equal, tertiary strength, punctuation not ignored, digit runs as numbers).
struct CollatorCloser
{
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using CollatorHandle = std::unique_ptr<UCollator, CollatorCloser>;

// Without normalizing, the collator gives the same keys for texts whose characters never start
// with a combining mark, decomposed or not: the collator then skips that work. That is what
// plainText() checks, for the characters that names are made of.
CollatorHandle openRussianCollator(bool normalizing)
{
    UErrorCode status = U_ZERO_ERROR;
    CollatorHandle collator(ucol_open("ru_RU", &status));
    if (U_FAILURE(status) || !collator)
        qFatal("CollationKeys: no Russian collator: %s", u_errorName(status));
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, normalizing ? UCOL_ON : UCOL_OFF,
                      &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status))
        qFatal("CollationKeys: the Russian collator refuses its settings: %s", u_errorName(status));
    return collator;
}

// Whether every character is one whose canonical decomposition, if any, starts with a base
// character: below the combining marks (U+0300), Cyrillic but for its combining marks, and №.
bool plainText(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x300 && !(c >= 0x400 && c < 0x483) && !(c >= 0x48A && c < 0x530) && c != u'№')
            return false;
    }
    return true;
}

} // namespace

CollationKeys::CollationKeys(const std::vector<QStringView> &texts, const MakeTexts &makeTexts,
                             size_t readyBlocks)
    : m_keys(texts.size())
{
    // The texts are taken a block at a time by whichever thread is free, the caller's too, so
    // that no thread waits for another that the machine is slow to run. Below a few thousand
    // texts another thread costs more than it saves. The pool's threads live on between sorts,
    // and so do their collators.
    const size_t count = texts.size();
    constexpr size_t TextsPerThread = 2000;
    QThreadPool *pool = QThreadPool::globalInstance();
    const size_t threads = std::clamp<size_t>(count / TextsPerThread, 1,
                                              size_t(std::clamp(pool->maxThreadCount(), 1, 64)));
    const size_t blocks = textBlocks(count);
    std::atomic<size_t> nextBlock{0};
    std::atomic<size_t> ready{std::min(readyBlocks, blocks)};
    // Set when the sort is given up, by an exception on any thread: every thread leaves at its
    // next block, and a helper waiting for texts that will not come wakes up and leaves.
    std::atomic<bool> abandoned{false};
    std::vector<quint8> owner(blocks); // the thread, and so the arena, that made a block's keys
    std::vector<quint32> offsets(count); // where a key starts in its arena
    m_arenas.resize(threads);

    auto abandon = [&] {
        abandoned.store(true, std::memory_order_release);
        // No block is that far ahead: whoever waits for texts wakes up and sees the flag.
        ready.store(std::numeric_limits<size_t>::max(), std::memory_order_release);
        ready.notify_all();
    };
    auto work = [&](size_t thread) {
        // Opening a collator costs a few milliseconds: each thread keeps its own, as a collator
        // is not to be shared between threads.
        thread_local const CollatorHandle normalizing = openRussianCollator(true);
        thread_local const CollatorHandle plain = openRussianCollator(false);
        std::vector<char> &arena = m_arenas[thread];
        size_t used = 0;
        for (size_t block; (block = nextBlock.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
            // A helper may be ahead of the texts: it waits for them, unless the sort is given up.
            for (size_t known; (known = ready.load(std::memory_order_acquire)) <= block;) {
                if (abandoned.load(std::memory_order_acquire))
                    break;
                ready.wait(known, std::memory_order_acquire);
            }
            if (abandoned.load(std::memory_order_acquire))
                break;
            owner[block] = static_cast<quint8>(thread);
            for (size_t i = block * TextBlock; i < std::min(count, (block + 1) * TextBlock); ++i) {
                const QStringView text = texts[i];
                if (arena.size() - used < size_t(text.size()) * 4 + 64)
                    arena.resize(std::max(arena.size() * 2, used + size_t(text.size()) * 4 + 4096));
                offsets[i] = static_cast<quint32>(used);
                if (text.isEmpty()) {
                    arena[used++] = 0;
                    continue;
                }
                UCollator *collator = plainText(text) ? plain.get() : normalizing.get();
                for (;;) {
                    const size_t room = std::min<size_t>(arena.size() - used, 1u << 30);
                    const int32_t size = ucol_getSortKey(
                        collator, text.utf16(), static_cast<int32_t>(text.size()),
                        reinterpret_cast<uint8_t *>(arena.data() + used), int32_t(room));
                    if (size <= 0) {
                        // Not expected of a valid text: such a text sorts among the empty ones
                        // rather than stopping the program.
                        arena[used++] = 0;
                        break;
                    }
                    if (size_t(size) <= room) {
                        used += size_t(size);
                        break;
                    }
                    arena.resize(std::max(arena.size() * 2, used + size_t(size) + 4096));
                }
                if (used >= std::numeric_limits<quint32>::max() - 1024)
                    qFatal("CollationKeys: the collation keys of a sort take more than 4 GB");
            }
        }
        arena.resize(used);
    };

    // The helpers run on the pool. They live on this stack and the pool does not delete them.
    // A helper keeps what its work throws for the caller, and after counting down it touches
    // nothing of its own.
    struct Helper final : QRunnable
    {
        Helper(std::function<void()> job, std::latch &done)
            : job(std::move(job))
            , done(done)
        {
            setAutoDelete(false);
        }
        void run() override
        {
            // Pairs with the store before the helper is handed to the pool: the pool's lock
            // orders the two as well, but out of sight of ThreadSanitizer, which sees only this.
            static_cast<void>(handedOver.load(std::memory_order_acquire));
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            done.count_down();
        }
        std::function<void()> job;
        std::latch &done;
        std::atomic<bool> handedOver{false};
        std::exception_ptr failure;
    };
    std::latch done(std::ptrdiff_t(threads - 1));
    std::vector<std::unique_ptr<Helper>> helpers;
    helpers.reserve(threads - 1); // so that keeping a started helper cannot throw
    // However this frame is left, a normal return or an exception from makeTexts or from any
    // thread, nothing of the sort goes on after it: the helpers not yet started are taken back
    // from the pool and the others are waited for. Only then do the texts, the counters and the
    // helpers themselves go. On the way out of an exception the others are told to stop; on a
    // normal return a helper may still be on the block it took, and must finish it.
    bool finished = false;
    auto finish = [&](bool givingUp) {
        if (std::exchange(finished, true))
            return;
        if (givingUp)
            abandon();
        for (const auto &helper : helpers) {
            if (pool->tryTake(helper.get()))
                done.count_down();
        }
        done.count_down(std::ptrdiff_t(threads - 1 - helpers.size())); // never handed over
        done.wait();
    };
    const auto finishOnExit = qScopeGuard([&finish] { finish(true); });
    for (size_t t = 1; t < threads; ++t) {
        auto helper = std::make_unique<Helper>(
            [&work, &abandon, t] {
                try {
                    work(t);
                } catch (...) {
                    abandon();
                    throw;
                }
            },
            done);
        helper->handedOver.store(true, std::memory_order_release);
        pool->start(helper.get());
        helpers.push_back(std::move(helper));
    }
    for (size_t block = ready.load(std::memory_order_relaxed); block < blocks; ++block) {
        if (abandoned.load(std::memory_order_acquire))
            break; // a helper failed
        makeTexts(block);
        ready.store(block + 1, std::memory_order_release);
        ready.notify_all();
    }
    work(0);
    finish(false);
    for (const auto &helper : helpers) {
        if (helper->failure)
            std::rethrow_exception(helper->failure);
    }
    for (size_t i = 0; i < count; ++i)
        m_keys[i] = m_arenas[owner[i / TextBlock]].data() + offsets[i];
}

void CollationKeys::setChunk(Entry &entry, size_t depth) const
{
    const char *key = m_keys[entry.index] + depth;
    quint64 chunk = 0;
    for (unsigned b = 0; b < ChunkBytes && key[b] != 0; ++b)
        chunk |= quint64(static_cast<unsigned char>(key[b])) << (56 - 8 * b);
    entry.chunk = chunk;
}

CollationKeys::Sorted CollationKeys::sorted() const
{
    // Keys of texts alike share long beginnings (a surname, then a number), so the keys are
    // sorted a chunk at a time: the entries by their first chunk, then each run that shares it
    // by the next, and so on. Every step is stable, so equal keys keep index order.
    const size_t count = m_keys.size();
    std::vector<Entry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        entries[i].index = static_cast<quint32>(i);
        entries[i].tie = 0;
        setChunk(entries[i], 0);
    }
    std::vector<Entry> scratch(count);
    sortGroup(entries.data(), count, 0, scratch.data());
    Sorted result;
    result.order.resize(count);
    result.tie.resize(count);
    for (size_t i = 0; i < count; ++i) {
        result.order[i] = entries[i].index;
        result.tie[i] = entries[i].tie != 0;
    }
    return result;
}

void CollationKeys::sortGroup(Entry *entries, size_t count, size_t depth, Entry *scratch) const
{
    if (count < 2)
        return;
    // Equal chunks: both keys end within them, or both go on.
    auto endsHere = [](const Entry &e) { return (e.chunk & 0xFF) == 0; };
    if (count <= 256) {
        // Not worth a radix pass: a comparison sort by the whole rest of the keys, the index
        // breaking ties so that equal keys stay in index order.
        auto compare = [&](const Entry &a, const Entry &b) {
            if (a.chunk != b.chunk)
                return a.chunk < b.chunk ? -1 : 1;
            if (endsHere(a))
                return 0;
            return std::strcmp(m_keys[a.index] + depth + ChunkBytes,
                               m_keys[b.index] + depth + ChunkBytes);
        };
        std::sort(entries, entries + count, [&](const Entry &a, const Entry &b) {
            const int c = compare(a, b);
            return c != 0 ? c < 0 : a.index < b.index;
        });
        for (size_t i = 1; i < count; ++i)
            entries[i].tie = compare(entries[i - 1], entries[i]) == 0;
        return;
    }
    // A stable radix sort by the chunk, a byte at a time from the lowest, skipping the bytes
    // that all entries share.
    auto byteOf = [](const Entry &e, unsigned b) -> unsigned {
        return unsigned(e.chunk >> (8 * b)) & 0xFF;
    };
    std::array<std::array<size_t, 256>, ChunkBytes> counts;
    for (;;) {
        counts = {};
        for (size_t i = 0; i < count; ++i) {
            const quint64 chunk = entries[i].chunk;
            for (unsigned b = 0; b < ChunkBytes; ++b)
                ++counts[b][(chunk >> (8 * b)) & 0xFF];
        }
        bool allEqual = true;
        for (unsigned b = 0; b < ChunkBytes; ++b)
            allEqual = allEqual && counts[b][byteOf(entries[0], b)] == count;
        if (!allEqual)
            break;
        // The whole group shares the chunk (a long equal beginning): on to the next chunk, in
        // this loop rather than a level of recursion per chunk.
        if (endsHere(entries[0])) {
            for (size_t i = 1; i < count; ++i)
                entries[i].tie = 1;
            return;
        }
        depth += ChunkBytes;
        for (size_t i = 0; i < count; ++i)
            setChunk(entries[i], depth);
    }
    Entry *from = entries;
    Entry *to = scratch;
    for (unsigned b = 0; b < ChunkBytes; ++b) {
        std::array<size_t, 256> &start = counts[b];
        if (start[byteOf(from[0], b)] == count)
            continue;
        size_t sum = 0;
        for (size_t &s : start)
            sum += std::exchange(s, sum);
        for (size_t i = 0; i < count; ++i)
            to[start[byteOf(from[i], b)]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + count, entries);
    // Then each run of equal chunks by the bytes that follow, where its keys go on. The runs
    // are independent: when there are many keys, the second half of them is sorted on a
    // thread of its own.
    auto sortRuns = [&](size_t runsFrom, size_t runsTo) {
        for (size_t run = runsFrom; run < runsTo;) {
            const Entry &first = entries[run];
            size_t end = run + 1;
            while (end < runsTo && entries[end].chunk == first.chunk)
                ++end;
            if (end - run > 1 && endsHere(first)) {
                // The keys end here: they are equal.
                for (size_t i = run + 1; i < end; ++i)
                    entries[i].tie = 1;
            } else if (end - run > 1) {
                for (size_t i = run; i < end; ++i)
                    setChunk(entries[i], depth + ChunkBytes);
                sortGroup(entries + run, end - run, depth + ChunkBytes, scratch + run);
            }
            run = end;
        }
    };
    size_t split = count;
    if (depth == 0 && count >= 100000 && std::thread::hardware_concurrency() > 1) {
        // The boundary between runs nearest the middle.
        split = count / 2;
        while (split < count && entries[split].chunk == entries[split - 1].chunk)
            ++split;
    }
    if (split < count) {
        std::jthread worker([&] { sortRuns(split, count); });
        sortRuns(0, split);
    } else {
        sortRuns(0, count);
    }
}
