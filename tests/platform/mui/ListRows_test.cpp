// The block store of list rows against a plain vector: inserts and
// removals anywhere across many block splits and merges, marks, the
// sorted-insert search, taking all rows out and back.

#include "platform/mui/ListRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Entries here are plain numbers in pointer form. The tests compare them and never read through
// them, so no memory stands behind them.
APTR as_entry(IPTR n) { return reinterpret_cast<APTR>(n); }

// Checks size, entries and marks against the model. The marks are counted afresh from the model
// and compared with the total the store reports. A failed ASSERT leaves only this function, and
// the calling test goes on.
void expect_same(const ListRows &rows, const std::vector<ListRow> &model)
{
    ASSERT_EQ(rows.size(), static_cast<LONG>(model.size()));
    LONG marked = 0;
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(rows.entry(static_cast<LONG>(i)), model[i].entry) << "row " << i;
        ASSERT_EQ(rows.is_marked(static_cast<LONG>(i)), model[i].marked) << "row " << i;
        marked += model[i].marked ? 1 : 0;
    }
    EXPECT_EQ(rows.marked(), marked);
    // The walk sees the same rows as the look-ups.
    LONG seen = 0;
    rows.each(0, rows.size(), [&](LONG i, const ListRow &row) {
        EXPECT_EQ(i, seen);
        EXPECT_EQ(row.entry, model[static_cast<size_t>(i)].entry);
        ++seen;
    });
    EXPECT_EQ(seen, rows.size());
}

TEST(ListRows, RandomEditsMatchAVector)
{
    // The fixed seed gives the same sequence of edits on each run, so a failure can be repeated.
    std::mt19937 random(7);
    ListRows rows;
    std::vector<ListRow> model;
    IPTR next = 1;
    // Grow past several block splits, shrink through merges, grow again.
    for (int phase = 0; phase < 3; ++phase) {
        int steps = phase == 1 ? 2600 : 3000;
        for (int step = 0; step < steps; ++step) {
            // Phases 0 and 2 insert about three times in four, phase 1 about once in four. The
            // store thus grows by some 1500 rows, loses about 1300 and grows again. An empty model
            // forces an insert, since the erase branch takes a remainder by the size.
            bool grow = phase != 1 ? random() % 4 != 0 : random() % 4 == 0;
            if (grow || model.empty()) {
                // The + 1 lets the place equal the size, which appends.
                LONG at = static_cast<LONG>(random() % (model.size() + 1));
                ListRow row{as_entry(next++), random() % 3 == 0};
                rows.insert(at, row);
                model.insert(model.begin() + at, row);
            } else {
                LONG at = static_cast<LONG>(random() % model.size());
                ListRow gone = rows.erase(at);
                EXPECT_EQ(gone.entry, model[static_cast<size_t>(at)].entry);
                model.erase(model.begin() + at);
            }
            if (step % 97 == 0 && !model.empty()) {
                LONG at = static_cast<LONG>(random() % model.size());
                bool on = random() % 2 == 0;
                rows.set_marked(at, on);
                model[static_cast<size_t>(at)].marked = on;
            }
        }
        expect_same(rows, model);
    }
    rows.each(10, 20, [&](LONG i, const ListRow &row) { EXPECT_EQ(row.entry, model[static_cast<size_t>(i)].entry); });
    // The call returns how many rows changed, so it must equal the count of unmarked rows in the
    // model. The model's marks are not updated and no longer match afterwards.
    EXPECT_EQ(rows.set_all_marked(true), static_cast<LONG>(std::count_if(model.begin(), model.end(),
                                                                         [](const ListRow &r) { return !r.marked; })));
    EXPECT_EQ(rows.marked(), rows.size());
}

TEST(ListRows, UpperBoundKeepsEqualRowsInOrder)
{
    ListRows rows;
    for (IPTR value : {1, 3, 3, 3, 5, 8})
        rows.insert(rows.size(), ListRow{as_entry(value), false});
    auto before = [](APTR a, APTR b) { return reinterpret_cast<IPTR>(a) < reinterpret_cast<IPTR>(b); };
    struct Case {
        IPTR key;
        LONG place;
    };
    // The place is the one after the last equal row. The 3s sit at 1 to 3, so key 3 gives 4, the
    // same as the absent key 4, and keys 8 and 9 both give the size, 6.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 4}, Case{4, 4}, Case{8, 6}, Case{9, 6}})
        EXPECT_EQ(rows.upper_bound(as_entry(c.key), before), c.place) << c.key;
}

TEST(ListRows, TakeAllAndAssignKeepMarks)
{
    ListRows rows;
    for (IPTR i = 0; i < 1500; ++i)
        rows.insert(rows.size(), ListRow{as_entry(i + 1), i % 5 == 0});
    std::vector<ListRow> all = rows.take_all();
    EXPECT_EQ(rows.size(), 0);
    EXPECT_EQ(rows.marked(), 0);
    ASSERT_EQ(all.size(), 1500u);
    std::reverse(all.begin(), all.end());
    // The copy has to be made before assign, because all is moved from there.
    std::vector<ListRow> model = all;
    rows.assign(std::move(all));
    expect_same(rows, model);
    rows.insert(700, ListRow{as_entry(9999), true});
    model.insert(model.begin() + 700, ListRow{as_entry(9999), true});
    expect_same(rows, model);
    // A cleared store must take rows again from place 0.
    rows.clear();
    rows.insert(0, ListRow{as_entry(1), false});
    EXPECT_EQ(rows.size(), 1);
}

}  // namespace
