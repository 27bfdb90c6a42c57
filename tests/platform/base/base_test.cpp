/*
 * Checks tag lists, hooks, linked lists, big-endian access and Latin-1 text calls with small
 * inputs whose results can be worked out by hand. The tests share no changing state, so they can
 * run in any order. List nodes are linked in place, not copied, which is why the tests compare
 * node addresses and why a node has to outlive its time in a list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/base/Hook.h"
#include "platform/base/Latin1.h"
#include "platform/base/List.h"
#include "platform/base/TagItem.h"

namespace {

constexpr Tag T1 = TAG_USER + 1, T2 = TAG_USER + 2, T3 = TAG_USER + 3;

TEST(TagItem, ControlItemsAreFollowed)
{
    TagItem tail[] = {{T3, 30}, {TAG_DONE, 0}};
    // TAG_IGNORE drops only itself, TAG_SKIP with 1 also passes over the next item, and TAG_MORE
    // continues in tail without coming back. That leaves T1, T2 and T3, hence the count of 3.
    TagItem list[] = {{T1, 10}, {TAG_IGNORE, 0}, {TAG_SKIP, 1}, {T2, 99}, {T2, 20}, {TAG_MORE, IPTR(tail)}};
    std::vector<IPTR> seen;
    const TagItem *state = list;
    while (TagItem *t = NextTagItem(&state))
        seen.push_back(t->ti_Data);
    EXPECT_EQ(seen, (std::vector<IPTR>{10, 20, 30}));
    EXPECT_EQ(GetTagData(T2, 0, list), 20u);  // the skipped 99 is not seen
    EXPECT_EQ(GetTagData(T3, 0, list), 30u);
    EXPECT_EQ(GetTagData(TAG_USER + 9, 7, list), 7u);
    EXPECT_EQ(FindTagItem(T1, nullptr), nullptr);
    EXPECT_EQ(CountTagItems(list), 3u);
}

TEST(Hook, CallsEntryWithContext)
{
    Hook h{[](Hook *hook, APTR obj, APTR msg) -> IPTR { return IPTR(hook->h_Data) + IPTR(obj) + IPTR(msg); },
           reinterpret_cast<APTR>(100)};
    EXPECT_EQ(CallHookPkt(&h, reinterpret_cast<APTR>(10), reinterpret_cast<APTR>(1)), 111u);
    // A hook without an entry function is allowed and yields 0.
    Hook empty{nullptr, nullptr};
    EXPECT_EQ(CallHookPkt(&empty, nullptr, nullptr), 0u);
}

std::vector<int> priorities(List *l)
{
    std::vector<int> v;
    for (Node *n = ListFirst(l); n; n = ListNext(n))
        v.push_back(n->ln_Pri);
    return v;
}

TEST(List, OperationsKeepOrder)
{
    List l;
    NewList(&l);
    EXPECT_TRUE(IsListEmpty(&l));
    EXPECT_EQ(RemHead(&l), nullptr);
    EXPECT_EQ(RemTail(&l), nullptr);

    Node n[5] = {};
    char name[] = "three";
    for (int i = 0; i < 5; ++i)
        n[i].ln_Pri = BYTE(i);
    n[3].ln_Name = name;
    AddTail(&l, &n[1]);
    AddHead(&l, &n[0]);
    AddTail(&l, &n[3]);
    // Insert places the node after the one given last, so 0, 1, 3 becomes 0, 1, 2, 3.
    Insert(&l, &n[2], &n[1]);
    EXPECT_EQ(priorities(&l), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(FindName(&l, "three"), &n[3]);
    EXPECT_EQ(FindName(&l, "four"), nullptr);
    Remove(&n[2]);
    EXPECT_EQ(RemTail(&l), &n[3]);
    EXPECT_EQ(RemHead(&l), &n[0]);
    EXPECT_EQ(priorities(&l), (std::vector<int>{1}));
    Remove(&n[1]);
    EXPECT_TRUE(IsListEmpty(&l));
}

TEST(List, EnqueueByPriorityFifoAmongEquals)
{
    List l;
    NewList(&l);
    Node n[5] = {};
    const int pri[5] = {0, 5, 0, -3, 5};
    for (int i = 0; i < 5; ++i) {
        n[i].ln_Pri = BYTE(pri[i]);
        Enqueue(&l, &n[i]);
    }
    std::vector<Node *> order;
    for (Node *x = ListFirst(&l); x; x = ListNext(x))
        order.push_back(x);
    // By priority this reads 5, 5, 0, 0, -3. Equal priorities keep their order of arrival, so n[1]
    // stays ahead of n[4].
    EXPECT_EQ(order, (std::vector<Node *>{&n[1], &n[4], &n[0], &n[2], &n[3]}));
}

TEST(MinList, HeadAndTail)
{
    MinList l;
    NewMinList(&l);
    MinNode a, b;
    AddTailMinList(&l, &a);
    AddHeadMinList(&l, &b);
    EXPECT_EQ(MinListFirst(&l), &b);
    EXPECT_EQ(MinListNext(&b), &a);
    EXPECT_EQ(MinListNext(&a), nullptr);
    EXPECT_EQ(RemHeadMinList(&l), &b);
    EXPECT_EQ(RemHeadMinList(&l), &a);
    EXPECT_TRUE(IsMinListEmpty(&l));
}

TEST(BigEndian, RoundTrip)
{
    unsigned char buf[8];
    BE_Write32(buf, 0x01020304u);
    // The most significant byte comes first, whatever the byte order of the host.
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
    EXPECT_EQ(BE_Read32(buf), 0x01020304u);
    BE_Write16(buf, 0xBEEF);
    EXPECT_EQ(BE_Read16(buf), 0xBEEF);
    BE_Write64(buf, 0x8877665544332211ull);
    EXPECT_EQ(buf[0], 0x88);
    EXPECT_EQ(BE_Read64(buf), 0x8877665544332211ull);
}

TEST(Latin1, CaseRules)
{
    // Most Latin-1 letter pairs lie 0x20 apart, and so do 0xD7 and 0xF7, and 0xDF and 0xFF. Those
    // four are not case pairs and must come back unchanged.
    struct {
        unsigned in, lower, upper;
    } cases[] = {
        {'A', 'a', 'A'}, {'z', 'z', 'Z'}, {'1', '1', '1'},
        {0xC4, 0xE4, 0xC4},  // A umlaut
        {0xD7, 0xD7, 0xD7},  // multiplication sign
        {0xF7, 0xF7, 0xF7},  // division sign
        {0xDF, 0xDF, 0xDF},  // sharp s
        {0xFF, 0xFF, 0xFF},  // y diaeresis
    };
    for (auto &c : cases) {
        EXPECT_EQ(ToLower(c.in), c.lower) << c.in;
        EXPECT_EQ(ToUpper(c.in), c.upper) << c.in;
    }
}

TEST(Latin1, Compare)
{
    EXPECT_EQ(Stricmp("Content-Type", "content-type"), 0);
    EXPECT_EQ(Stricmp("\xC4rger", "\xE4RGER"), 0);
    EXPECT_LT(Stricmp("abc", "abd"), 0);
    EXPECT_GT(Stricmp("abcd", "ABC"), 0);
    // Seven characters cover "HTTP/1." and match; the eighth compares '1' with '0'.
    EXPECT_EQ(Strnicmp("HTTP/1.1", "http/1.0", 7), 0);
    EXPECT_NE(Strnicmp("HTTP/1.1", "http/1.0", 8), 0);
    // A null string sorts before a real one and equals another null.
    EXPECT_LT(Stricmp(nullptr, "a"), 0);
    EXPECT_EQ(Stricmp(nullptr, nullptr), 0);
}

}  // namespace
