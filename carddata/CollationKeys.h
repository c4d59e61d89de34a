#pragma once

#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

// The collation keys of a text sort: the one place that knows ICU and the threads that make the
// keys. Texts are ordered by the Russian collation with digit runs compared as numbers, the same
// order that QCollator gives for Russian in numeric mode.

// Texts are made and given collation keys in blocks of rows.
inline constexpr std::size_t TextBlock = 256;
constexpr std::size_t textBlocks(std::size_t texts)
{
    return (texts + TextBlock - 1) / TextBlock;
}

// The collation keys of a list of texts: each key is a string of non-zero bytes ended by a zero
// byte, and keys compare as byte strings. They live in one arena per thread that made them.
class CollationKeys
{
public:
    // The texts come a block at a time (see textBlocks): the first readyBlocks are there, and
    // makeTexts(block) fills in a later one, on the calling thread. Keys are made meanwhile.
    using MakeTexts = std::function<void(std::size_t block)>;
    explicit CollationKeys(const std::vector<QStringView> &texts, const MakeTexts &makeTexts = {},
                           std::size_t readyBlocks = std::numeric_limits<std::size_t>::max());

    // The indexes of the texts in collation order, equal texts (empty ones first) in index
    // order; with each a flag, whether its text collates equal to the one before.
    struct Sorted
    {
        std::vector<quint32> order;
        std::vector<bool> tie;
    };
    Sorted sorted() const;

private:
    // A text's index, with a chunk of its key: the bytes from some depth on, most significant
    // first, zero after the key's end. Comparing chunks as numbers orders keys by those bytes.
    static constexpr unsigned ChunkBytes = 8;
    struct Entry
    {
        quint64 chunk;
        quint32 index;
        quint32 tie; // whether the key equals the one before, once sorted
    };
    // The chunk from depth on; the key must not end before depth.
    void setChunk(Entry &entry, std::size_t depth) const;
    void sortGroup(Entry *entries, std::size_t count, std::size_t depth, Entry *scratch) const;

    std::vector<const char *> m_keys;
    std::vector<std::vector<char>> m_arenas;
};
