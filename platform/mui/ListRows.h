#pragma once
// The rows of a list: entries with their selection mark, kept in blocks of
// a few hundred so that inserting or removing anywhere, and finding row n,
// cost about the block size plus the number of blocks, not the list's
// length. A list of 100 000 rows filled one row at a time in any order
// stays far from quadratic. Main task only (it belongs to one list).

#include <vector>

#include "platform/base/Types.h"

struct ListRow {
    APTR entry;
    bool marked;
};

class ListRows {
public:
    ListRows();

    LONG size() const { return count_; }
    LONG marked() const { return marked_; }

    // Row i (0 <= i < size()).
    const ListRow &at(LONG i) const;
    APTR entry(LONG i) const { return at(i).entry; }
    bool is_marked(LONG i) const { return at(i).marked; }
    void set_marked(LONG i, bool on);
    // Marks or clears every row; answers how many changed.
    LONG set_all_marked(bool on);

    // Puts a row before row i (i == size(): at the end).
    void insert(LONG i, ListRow row);
    // Takes row i out and answers it.
    ListRow erase(LONG i);
    void clear();

    // The first place whose row comes after key by before(key, row) being
    // false, so equal rows keep their insertion order: the place for a
    // sorted insert. before(a, b) answers whether a goes before b.
    template <typename Before>
    LONG upper_bound(APTR key, Before before) const
    {
        LONG low = 0, high = count_;
        while (low < high) {
            LONG mid = low + (high - low) / 2;
            if (before(key, entry(mid)))
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }

    // All rows in order, and back (for sorting in one go).
    std::vector<ListRow> take_all();
    void assign(std::vector<ListRow> rows);

    // Calls fn(index, row) for rows [from, to) in order.
    template <typename Fn>
    void each(LONG from, LONG to, Fn fn) const
    {
        if (from >= to)
            return;
        size_t b = block_of(from);
        LONG i = from;
        size_t offset = static_cast<size_t>(from - starts_[b]);
        for (; b < blocks_.size() && i < to; ++b, offset = 0)
            for (size_t k = offset; k < blocks_[b].size() && i < to; ++k, ++i)
                fn(i, blocks_[b][k]);
    }

private:
    size_t block_of(LONG i) const;
    void renumber(size_t fromBlock);

    std::vector<std::vector<ListRow>> blocks_;
    std::vector<LONG> starts_;  // index of each block's first row
    LONG count_ = 0;
    LONG marked_ = 0;
};
