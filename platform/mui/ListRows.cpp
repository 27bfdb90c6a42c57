// The block store behind List.mui's rows.

#include "platform/mui/ListRows.h"

#include <algorithm>
#include <utility>

namespace {

// Blocks split when they reach twice this and merge when a neighbour has room.
constexpr size_t kBlockRows = 512;

}  // namespace

// Rows lie in blocks, so a change shifts the rows of a block or two and renumbers the starts after
// it, not the whole list. starts_[b] is the list index of the first row in blocks_[b]. There is at
// least one block, even in an empty store, and count_ and marked_ follow each change.
ListRows::ListRows() : blocks_(1), starts_(1, 0) {}

size_t ListRows::block_of(LONG i) const
{
    // The last block whose start is at or before i.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    // With starts 0, 512 and 900, row 600 finds the third start, and one back is block 1.
    size_t b = static_cast<size_t>(it - starts_.begin());
    return b == 0 ? 0 : b - 1;
}

// Each start builds on the one before, so fromBlock must be no later than the first wrong start.
// Block 0 is left to the caller.
void ListRows::renumber(size_t fromBlock)
{
    for (size_t b = std::max<size_t>(fromBlock, 1); b < blocks_.size(); ++b)
        starts_[b] = starts_[b - 1] + static_cast<LONG>(blocks_[b - 1].size());
}

// i must be a row of the list; the index is not checked.
const ListRow &ListRows::at(LONG i) const
{
    size_t b = block_of(i);
    return blocks_[b][static_cast<size_t>(i - starts_[b])];
}

void ListRows::set_marked(LONG i, bool on)
{
    size_t b = block_of(i);
    ListRow &row = blocks_[b][static_cast<size_t>(i - starts_[b])];
    // Setting a mark that is already there must not count twice in marked_.
    if (row.marked != on) {
        row.marked = on;
        marked_ += on ? 1 : -1;
    }
}

LONG ListRows::set_all_marked(bool on)
{
    LONG changed = 0;
    for (auto &block : blocks_)
        for (ListRow &row : block)
            if (row.marked != on) {
                row.marked = on;
                ++changed;
            }
    marked_ = on ? count_ : 0;
    return changed;
}

void ListRows::insert(LONG i, ListRow row)
{
    // At the very end the row goes into the last block, elsewhere into the
    // block holding row i.
    size_t b = i >= count_ ? blocks_.size() - 1 : block_of(i);
    auto &block = blocks_[b];
    block.insert(block.begin() + (i - starts_[b]), row);
    ++count_;
    if (row.marked)
        ++marked_;
    // At 1024 rows the first 512 stay and the rest become a new block behind. Inserting that block
    // may move the others, so the reference block is not used after it.
    if (block.size() >= 2 * kBlockRows) {
        std::vector<ListRow> tail(block.begin() + kBlockRows, block.end());
        block.resize(kBlockRows);
        blocks_.insert(blocks_.begin() + static_cast<long>(b) + 1, std::move(tail));
        // The 0 only holds the place; renumber fills in the start.
        starts_.insert(starts_.begin() + static_cast<long>(b) + 1, 0);
    }
    renumber(b + 1);
}

ListRow ListRows::erase(LONG i)
{
    size_t b = block_of(i);
    auto &block = blocks_[b];
    auto it = block.begin() + (i - starts_[b]);
    ListRow row = *it;
    block.erase(it);
    --count_;
    if (row.marked)
        --marked_;
    if (block.empty() && blocks_.size() > 1) {
        blocks_.erase(blocks_.begin() + static_cast<long>(b));
        // Merges at half the size that splits, so a merged block does not split again at the next
        // insert.
        starts_.erase(starts_.begin() + static_cast<long>(b));
    } else if (b + 1 < blocks_.size() && block.size() + blocks_[b + 1].size() <= kBlockRows) {
        block.insert(block.end(), blocks_[b + 1].begin(), blocks_[b + 1].end());
        blocks_.erase(blocks_.begin() + static_cast<long>(b) + 1);
        starts_.erase(starts_.begin() + static_cast<long>(b) + 1);
    }
    // When the first block was removed, the next one moves up with its old start, which renumber
    // would not correct.
    starts_[0] = 0;
    renumber(b);
    return row;
}

void ListRows::clear()
{
    blocks_.assign(1, {});
    starts_.assign(1, 0);
    count_ = 0;
    marked_ = 0;
}

// Hands the rows over in list order and leaves the store empty.
std::vector<ListRow> ListRows::take_all()
{
    std::vector<ListRow> all;
    all.reserve(static_cast<size_t>(count_));
    for (auto &block : blocks_)
        all.insert(all.end(), block.begin(), block.end());
    clear();
    return all;
}

void ListRows::assign(std::vector<ListRow> rows)
{
    clear();
    blocks_.clear();
    starts_.clear();
    // 1100 rows make blocks of 512, 512 and 76 with starts 0, 512 and 1024.
    for (size_t at = 0; at < rows.size(); at += kBlockRows) {
        size_t end = std::min(rows.size(), at + kBlockRows);
        starts_.push_back(static_cast<LONG>(at));
        blocks_.emplace_back(rows.begin() + static_cast<long>(at), rows.begin() + static_cast<long>(end));
    }
    if (blocks_.empty()) {
        blocks_.emplace_back();
        starts_.push_back(0);
    }
    count_ = static_cast<LONG>(rows.size());
    // The rows bring their own marks, so these are counted afresh.
    marked_ = static_cast<LONG>(std::count_if(rows.begin(), rows.end(), [](const ListRow &r) { return r.marked; }));
}
