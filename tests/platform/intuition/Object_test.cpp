// The object system: a three-level class chain built the way program classes
// are written (each level calls its superclass, handles its own attributes).

#include "platform/intuition/Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a three-level class chain over the root class and checks creation, attributes, method
// calls, naming and disposal through it. One dispatcher template serves the three levels: it logs
// to g_trace, handles its own attribute and passes the rest to its superclass, so the trace order
// and the summed results show the path a call took. The Chain fixture makes classes from the top
// down and frees them from the bottom up. Further tests cover the dispose hook, object lists, a
// class with its own allocator and a class that sets its hook entry directly.
constexpr IPTR kAttrA = 0x90000001;  // level 1
constexpr IPTR kAttrB = 0x90000002;  // level 2
constexpr IPTR kAttrC = 0x90000003;  // level 3
constexpr IPTR kMethodTrace = 0x90000100;
constexpr IPTR kMethodOnlyB = 0x90000101;
constexpr IPTR kMethodUnknown = 0x90000fff;

// Shared by the dispatcher levels and by record_dispose. The fixture empties it before each test,
// and tests clear it again after NewObject when they want to compare only later calls.
std::vector<std::string> g_trace;

// The dispatcher stores only a. The tag stays as the root class left it, which lets the allocator
// test see that the memory was cleared.
struct DataA {
    IPTR a;
    char tag;
};
struct DataB {
    double b;  // needs its own alignment
};
// The array makes this the largest of the three blocks; its last word marks the far end of an
// object's memory.
struct DataC {
    IPTR c;
    IPTR words[3];
};

// One dispatcher body per level, parametrised by level number.
template <int Level, typename Data>
IPTR level_dispatch(IClass *cl, Object *obj, Msg msg)
{
    const IPTR myAttr = Level == 1 ? kAttrA : Level == 2 ? kAttrB : kAttrC;
    const std::string me = "L" + std::to_string(Level);
    switch (msg->MethodID) {
    case OM_NEW: {
        g_trace.push_back(me + ":new");
        // The superclass goes first because the object exists only once the root has made it, and
        // INST_DATA needs that object. The trace entry is pushed before this call, so the log
        // reads L3, L2, L1 although level 1 fills in its data first.
        Object *o = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!o)
            return 0;
        auto data = static_cast<Data *>(INST_DATA(cl, o));
        auto ops = reinterpret_cast<opSet *>(msg);
        // Without its tag a level falls back to its number times 100, so level 2 starts at 200.
        IPTR value = GetTagData(myAttr, Level * 100, ops->ops_AttrList);
        // A level-3 value of 0xdead refuses creation after the super made it.
        if (Level == 3 && value == 0xdead) {
            // Coercing to cl enters this same dispatcher at level 3, so all three levels see
            // OM_DISPOSE and the root frees the object. Returning 0 without this call would leak
            // it, since the caller never gets the pointer.
            CoerceMethod(cl, o, OM_DISPOSE);
            return 0;
        }
        if constexpr (Level == 1)
            data->a = value;
        else if constexpr (Level == 2)
            data->b = double(value);
        else
            data->c = value;
        return reinterpret_cast<IPTR>(o);
    }
    case OM_DISPOSE:
        g_trace.push_back(me + ":dispose");
        // This must be the last step: the root frees the object, so a level may not touch its
        // instance data afterwards.
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        auto ops = reinterpret_cast<opSet *>(msg);
        auto data = static_cast<Data *>(INST_DATA(cl, obj));
        // Looking for the item, rather than reading a value with a default, tells a missing tag
        // from a tag that is 0. A missing tag leaves the stored value alone.
        if (TagItem *item = FindTagItem(myAttr, ops->ops_AttrList)) {
            if constexpr (Level == 1)
                data->a = item->ti_Data;
            else if constexpr (Level == 2)
                data->b = double(item->ti_Data);
            else
                data->c = item->ti_Data;
        }
        // The one is added whether or not this level found its tag, so the sum counts levels
        // passed and not attributes changed.
        return DoSuperMethodA(cl, obj, msg) + 1;
    }
    case OM_GET: {
        auto opg = reinterpret_cast<opGet *>(msg);
        // A level answers for its own attribute and stops there. Other attributes climb the chain,
        // and one that no level knows ends at the root, which answers FALSE and leaves the storage
        // as it was.
        if (opg->opg_AttrID == myAttr) {
            auto data = static_cast<Data *>(INST_DATA(cl, obj));
            if constexpr (Level == 1)
                *opg->opg_Storage = data->a;
            else if constexpr (Level == 2)
                *opg->opg_Storage = IPTR(data->b);
            else
                *opg->opg_Storage = data->c;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case kMethodTrace:
        g_trace.push_back(me + ":trace");
        // The sum tells where a call entered the chain: from level 3 it is 3 + 2 + 1 = 6, from
        // level 2 it is 2 + 1 = 3.
        return DoSuperMethodA(cl, obj, msg) + IPTR(Level);
    case kMethodOnlyB:
        // Level 2 answers without calling its superclass. From level 3 the method climbs one step
        // to get here; below level 2 it would run on to the root.
        if (Level == 2)
            return 0xb0b;
        return DoSuperMethodA(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Holds the chain root class <- a <- b <- c for one test. A test has to dispose of its objects
// before it ends, otherwise TearDown's FreeClass is refused and the test fails.
struct Chain : ::testing::Test {
    IClass *a = nullptr, *b = nullptr, *c = nullptr;
    void SetUp() override
    {
        g_trace.clear();
        a = MakeClass("test.level1", ROOTCLASS, nullptr, sizeof(DataA), 0);
        ASSERT_NE(a, nullptr);
        SetClassDispatcher(a, level_dispatch<1, DataA>);
        // Has to come before b is made: the lookup by superclass name finds public classes only.
        ASSERT_TRUE(AddClass(a));
        // Level 2 finds its superclass by name, level 3 by pointer.
        b = MakeClass(nullptr, "test.level1", nullptr, sizeof(DataB), 0);
        ASSERT_NE(b, nullptr);
        SetClassDispatcher(b, level_dispatch<2, DataB>);
        c = MakeClass("test.level3", nullptr, b, sizeof(DataC), 0);
        ASSERT_NE(c, nullptr);
        SetClassDispatcher(c, level_dispatch<3, DataC>);
    }
    void TearDown() override
    {
        // Subclasses go first, because FreeClass refuses a class that still has one. Freeing a
        // also withdraws its public name, as the lookup below checks.
        EXPECT_TRUE(FreeClass(c));
        EXPECT_TRUE(FreeClass(b));
        EXPECT_TRUE(FreeClass(a));
        EXPECT_EQ(FindClass("test.level1"), nullptr);
        // Tests install hooks that live on their own stack and are gone by now. Without this reset
        // a disposal in a later test would call through a dangling pointer.
        Intuition_SetDisposeHook(nullptr);
    }
};

TEST_F(Chain, NewRunsEveryLevelAndTakesTags)
{
    // The tag for level 2 is left out on purpose, so that its default shows beside two values that
    // were given.
    Object *o = NewObject(c, nullptr, kAttrA, 7, kAttrC, 9, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"L3:new", "L2:new", "L1:new"}));
    EXPECT_EQ(OCLASS(o), c);
    IPTR v = 0;
    EXPECT_TRUE(GetAttr(kAttrA, o, &v));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(GetAttr(kAttrB, o, &v));
    EXPECT_EQ(v, 200u);  // default of level 2
    EXPECT_TRUE(GetAttr(kAttrC, o, &v));
    EXPECT_EQ(v, 9u);
    DisposeObject(o);
}

TEST_F(Chain, InstanceDataOfEachLevelLiesApartAndAligned)
{
    EXPECT_EQ(a->cl_InstOffset, 0u);
    // With an 8-byte IPTR, DataA takes 16 bytes and DataB 8. So b starts at 16 or later and c at
    // 24 or later, which the multiple-of-16 rule raises to at least 32.
    EXPECT_GE(b->cl_InstOffset, sizeof(DataA));
    EXPECT_GE(c->cl_InstOffset, b->cl_InstOffset + sizeof(DataB));
    for (IClass *cl : {a, b, c})
        EXPECT_EQ(cl->cl_InstOffset % 16, 0u);

    Object *o = NewObject(c, nullptr, TAG_DONE);
    ASSERT_NE(o, nullptr);
    auto pa = reinterpret_cast<uintptr_t>(INST_DATA(a, o));
    auto pb = reinterpret_cast<uintptr_t>(INST_DATA(b, o));
    auto pc = reinterpret_cast<uintptr_t>(INST_DATA(c, o));
    EXPECT_EQ(pa % 16, 0u);
    EXPECT_EQ(pb % alignof(DataB), 0u);
    EXPECT_GE(pb, pa + sizeof(DataA));
    EXPECT_GE(pc, pb + sizeof(DataB));
    // The memory is zeroed and every byte of the last level is usable
    // (AddressSanitizer catches an object allocated too small).
    auto dc = static_cast<DataC *>(INST_DATA(c, o));
    EXPECT_EQ(dc->words[2], 0u);
    // Writes the very last word of the object, the one a too small allocation would miss.
    dc->words[2] = 1;
    DisposeObject(o);
}

TEST_F(Chain, SetAndGetTravelThroughTheChain)
{
    Object *o = NewObject(c, nullptr, TAG_DONE);
    ASSERT_NE(o, nullptr);
    // Each level adds one to the answer: three levels and the root's 0.
    EXPECT_EQ(SetAttrs(o, kAttrA, 11, kAttrB, 22, kAttrC, 33, TAG_DONE), 3u);
    struct Case {
        IPTR attr;
        ULONG known;
        IPTR value;
    } cases[] = {{kAttrA, TRUE, 11}, {kAttrB, TRUE, 22}, {kAttrC, TRUE, 33}, {0x9000ffff, FALSE, 0x5a5a}};
    for (const Case &k : cases) {
        // The preset value shows up any write to the storage: for the unknown attribute the table
        // expects 0x5a5a to be still there.
        IPTR v = 0x5a5a;
        EXPECT_EQ(GetAttr(k.attr, o, &v), k.known) << std::hex << k.attr;
        EXPECT_EQ(v, k.value) << std::hex << k.attr;
    }
    DisposeObject(o);
}

TEST_F(Chain, SuperCallsAndUnknownMethodsReachTheRoot)
{
    Object *o = NewObject(c, nullptr, TAG_DONE);
    ASSERT_NE(o, nullptr);
    g_trace.clear();
    EXPECT_EQ(DoMethod(o, kMethodTrace), 1u + 2u + 3u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"L3:trace", "L2:trace", "L1:trace"}));
    // No level handles this ID, so it falls through three default branches to the root, which
    // answers 0; the extra arguments do no harm.
    EXPECT_EQ(DoMethod(o, kMethodUnknown, 1, 2, 3), 0u);
    EXPECT_EQ(DoMethod(o, kMethodOnlyB), 0xb0bu);
    // CoerceMethod starts at the given level; DoSuperMethod above it.
    g_trace.clear();
    EXPECT_EQ(CoerceMethod(b, o, kMethodTrace), 1u + 2u);
    EXPECT_EQ(DoSuperMethod(b, o, kMethodTrace), 1u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"L2:trace", "L1:trace", "L1:trace"}));
    // The root answers nothing for the container and notification methods.
    for (IPTR m : {OM_ADDMEMBER, OM_REMMEMBER, OM_NOTIFY, OM_UPDATE})
        EXPECT_EQ(DoMethod(o, m, 0, 0, 0), 0u);
    DisposeObject(o);
}

TEST_F(Chain, NullObjectsAndMissingClasses)
{
    // A null object has no class to dispatch to, so the call answers 0 and no level runs. GetAttr
    // likewise fails and leaves v at 3, and DisposeObject does nothing.
    EXPECT_EQ(DoMethod(nullptr, kMethodTrace), 0u);
    IPTR v = 3;
    EXPECT_FALSE(GetAttr(kAttrA, nullptr, &v));
    EXPECT_EQ(v, 3u);
    DisposeObject(nullptr);
    EXPECT_EQ(NewObject(nullptr, "no.such.class", TAG_DONE), nullptr);
    EXPECT_EQ(MakeClass("x", "no.such.class", nullptr, 0, 0), nullptr);
    // The failed creation and class lookup never got as far as a dispatcher.
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(Chain, PublicClassesByName)
{
    EXPECT_NE(FindClass(ROOTCLASS), nullptr);
    EXPECT_EQ(FindClass("test.level1"), a);
    EXPECT_EQ(FindClass("test.level3"), nullptr);  // named but not public
    EXPECT_FALSE(AddClass(b));                      // no name
    EXPECT_FALSE(AddClass(a));                      // already public
    // Making a second class with a taken name works; the name is checked only when AddClass tries
    // to publish it. Freeing the twin must not disturb the class that owns the name, so the
    // creation by name below still has to yield an object of a.
    IClass *twin = MakeClass("test.level1", ROOTCLASS, nullptr, 0, 0);
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(AddClass(twin));  // name taken
    EXPECT_TRUE(FreeClass(twin));
    Object *o = NewObject(nullptr, "test.level1", kAttrA, 5, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(OCLASS(o), a);
    DisposeObject(o);
    // This only withdraws the name. The class lives on, b keeps it as its superclass, and TearDown
    // still frees it.
    RemoveClass(a);
    EXPECT_EQ(FindClass("test.level1"), nullptr);
    EXPECT_EQ(NewObject(nullptr, "test.level1", TAG_DONE), nullptr);
}

// Filled by record_dispose through h_Data. The object pointers pile up, one for each call, while
// the trace is a snapshot that the latest call overwrites.
struct HookRecord {
    std::vector<Object *> seen;
    std::vector<std::string> traceAtCall;
};

IPTR record_dispose(Hook *hook, APTR obj, APTR msg)
{
    auto record = static_cast<HookRecord *>(hook->h_Data);
    record->seen.push_back(static_cast<Object *>(obj));
    // A copy taken inside the hook freezes the order: whatever is in it was logged before the hook
    // was called.
    record->traceAtCall = g_trace;
    EXPECT_EQ(msg, nullptr);
    // Still an intact object while the hook runs.
    IPTR v = 0;
    // The read goes through the object's dispatcher chain, so it works only for objects of a class
    // that knows kAttrC. It shows that the class pointer and instance data are still usable at
    // this point.
    EXPECT_TRUE(GetAttr(kAttrC, static_cast<Object *>(obj), &v));
    return 0;
}

TEST_F(Chain, DisposeHookRunsOnceBeforeTheMemoryGoes)
{
    HookRecord record;
    Hook hook{record_dispose, &record};
    EXPECT_EQ(Intuition_SetDisposeHook(&hook), nullptr);
    // Counts are compared with a starting value, so objects that already exist elsewhere do not
    // matter.
    ULONG before = Intuition_ObjectCount();
    Object *o = NewObject(c, nullptr, kAttrC, 4, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Intuition_ObjectCount(), before + 1);
    // Drops the three creation entries, so that the snapshot in the hook holds disposals only.
    g_trace.clear();
    DisposeObject(o);
    ASSERT_EQ(record.seen.size(), 1u);
    EXPECT_EQ(record.seen[0], o);
    // Every level's dispose ran before the root called the hook.
    EXPECT_EQ(record.traceAtCall, (std::vector<std::string>{"L3:dispose", "L2:dispose", "L1:dispose"}));
    EXPECT_EQ(Intuition_ObjectCount(), before);
}

TEST_F(Chain, RefusedCreationFreesTheObjectThroughTheHook)
{
    HookRecord record;
    Hook hook{record_dispose, &record};
    Intuition_SetDisposeHook(&hook);
    ULONG before = Intuition_ObjectCount();
    // Level 3 sees 0xdead after its superclass has built the object, disposes of it and returns 0.
    // The hook therefore runs once although the caller gets no object, and both the global count
    // and the class's own count are back where they were.
    EXPECT_EQ(NewObject(c, nullptr, kAttrC, 0xdead, TAG_DONE), nullptr);
    EXPECT_EQ(record.seen.size(), 1u);
    EXPECT_EQ(Intuition_ObjectCount(), before);
    EXPECT_EQ(c->cl_ObjectCount, 0u);
}

TEST_F(Chain, FreeClassRefusedWhileObjectsOrSubclassesLive)
{
    Object *o = NewObject(c, nullptr, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(c->cl_ObjectCount, 1u);
    EXPECT_FALSE(FreeClass(c));           // its object lives
    // The object belongs to c alone; b is held by its subclass c, and a by its subclass b.
    EXPECT_FALSE(FreeClass(b));           // has a subclass
    EXPECT_FALSE(FreeClass(a));
    EXPECT_EQ(FindClass("test.level1"), a);  // a refused FreeClass changed nothing
    // The root class cannot be freed at all.
    EXPECT_FALSE(FreeClass(FindClass(ROOTCLASS)));
    DisposeObject(o);
    EXPECT_EQ(c->cl_ObjectCount, 0u);
}

TEST_F(Chain, ObjectsKeepThemselvesInAListThroughTheirLink)
{
    List list;
    NewList(&list);
    Object *objs[3];
    // Iterating by reference to the pointer stores each new object in the array.
    for (Object *&o : objs) {
        o = NewObject(a, nullptr, TAG_DONE);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(DoMethod(o, OM_ADDTAIL, &list), 1u);
    }
    // OM_ADDTAIL answers 1 when it links the object and 0 when the object is linked already.
    // OM_REMOVE follows the same pattern, so both can be repeated without harming the list.
    EXPECT_EQ(DoMethod(objs[0], OM_ADDTAIL, &list), 0u);  // already in a list
    EXPECT_EQ(DoMethod(objs[1], OM_REMOVE), 1u);
    EXPECT_EQ(DoMethod(objs[1], OM_REMOVE), 0u);
    int n = 0;
    for (Node *node = ListFirst(&list); node; node = ListNext(node))
        ++n;
    EXPECT_EQ(n, 2);
    for (Object *o : objs) {
        // For objs[1], already taken out above, this is a call that changes nothing. The other two
        // must leave the list before disposal, since the link lies in the object's own memory and
        // the list would be left pointing at freed nodes.
        DoMethod(o, OM_REMOVE);
        DisposeObject(o);
    }
    EXPECT_TRUE(IsListEmpty(&list));
}

// A class's own allocator: what it is asked for and given back, and the
// short header of its objects (the class pointer where OCLASS reads it, no
// list link).
struct Blocks {
    // Pairs of block and size for each allocation and release. They are static because the
    // allocator consists of two plain functions that receive no context pointer.
    static inline std::vector<std::pair<void *, size_t>> given, taken;
    static void *alloc(size_t size)
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the request is
        // rounded up: 40 becomes 48, and 48 stays 48.
        void *memory = std::aligned_alloc(16, (size + 15) / 16 * 16);
        std::memset(memory, 0xab, size);  // the root class must clear it
        // Logs the size asked for, not the rounded one, so that it can be compared with the size
        // handed to release().
        given.emplace_back(memory, size);
        return memory;
    }
    static void release(void *memory, size_t size)
    {
        taken.emplace_back(memory, size);
        std::free(memory);
    }
};
const ClassAllocator kBlocks = {Blocks::alloc, Blocks::release};

TEST(ClassAllocator, ObjectsComeFromItWithAShortHeaderAndNoLink)
{
    // The lists are static and outlive a test run, so a repeated run would otherwise start with
    // old entries.
    Blocks::given.clear();
    Blocks::taken.clear();
    IClass *a = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(DataA), 0);
    ASSERT_NE(a, nullptr);
    SetClassDispatcher(a, level_dispatch<1, DataA>);
    EXPECT_FALSE(SetClassAllocator(FindClass(ROOTCLASS), &kBlocks));
    // This has to happen while the class has neither subclasses nor objects; the refusals further
    // down check both conditions. The root class does not accept an allocator.
    ASSERT_TRUE(SetClassAllocator(a, &kBlocks));
    IClass *b = MakeClass(nullptr, nullptr, a, sizeof(DataB), 0);  // inherits it
    ASSERT_NE(b, nullptr);
    SetClassDispatcher(b, level_dispatch<2, DataB>);
    EXPECT_FALSE(SetClassAllocator(a, nullptr));  // it has a subclass

    Object *o = NewObject(b, nullptr, kAttrA, 5, TAG_DONE);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(Blocks::given.size(), 1u);
    // With an 8-byte IPTR, DataA fills 16 bytes, so cl_InstOffset is 16 and the whole block comes
    // to 16 + 16 + 16 = 48.
    const size_t size = 16 + b->cl_InstOffset + 16;  // header, level 1, level 2 (8 rounded to 16)
    // The object pointer handed out lies 16 bytes behind the start of the block, just past the
    // header.
    EXPECT_EQ(Blocks::given[0], std::make_pair(static_cast<void *>(reinterpret_cast<char *>(o) - 16), size));
    EXPECT_EQ(OCLASS(o), b);
    IPTR v = 0;
    EXPECT_TRUE(GetAttr(kAttrA, o, &v));
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(static_cast<DataA *>(INST_DATA(a, o))->tag, 0);  // cleared
    EXPECT_EQ(OBJECT_WORD(o), 0u);                              // the classes' header word, cleared too
    // Sets every bit of the word and then reads the class pointer and an attribute again, to show
    // that the word overlaps neither.
    OBJECT_WORD(o) = ~IPTR(0);
    EXPECT_EQ(OCLASS(o), b);
    EXPECT_TRUE(GetAttr(kAttrA, o, &v));
    EXPECT_EQ(v, 5u);
    EXPECT_FALSE(SetClassAllocator(b, nullptr));                // its object lives

    List list;
    NewList(&list);
    // There is no link in the short header, so both list methods answer 0 and the list stays
    // empty.
    EXPECT_EQ(DoMethod(o, OM_ADDTAIL, &list), 0u);
    EXPECT_EQ(DoMethod(o, OM_REMOVE), 0u);
    EXPECT_TRUE(IsListEmpty(&list));

    // Classes without one keep the C library's memory and their link.
    IClass *plain = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(DataA), 0);
    ASSERT_NE(plain, nullptr);
    Object *p = NewObject(plain, nullptr, TAG_DONE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DoMethod(p, OM_ADDTAIL, &list), 1u);
    EXPECT_EQ(DoMethod(p, OM_REMOVE), 1u);
    DisposeObject(p);
    EXPECT_TRUE(FreeClass(plain));
    // Still the one block for o: the plain object did not come from Blocks.
    EXPECT_EQ(Blocks::given.size(), 1u);

    DisposeObject(o);
    // The same block came back with the same size that was asked for.
    EXPECT_EQ(Blocks::taken, Blocks::given);
    EXPECT_TRUE(FreeClass(b));
    EXPECT_TRUE(FreeClass(a));
}

TEST(ClassDispatcherHook, AClassMaySetItsOwnHookEntry)
{
    IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(IPTR), 0);
    ASSERT_NE(cl, nullptr);
    cl->cl_UserData = 42;
    // The lambda captures nothing, as it must to become a plain function pointer, so it finds its
    // class through the hook it is called with. This takes the place of SetClassDispatcher.
    cl->cl_Dispatcher.h_Entry = [](Hook *hook, APTR obj, APTR msg) -> IPTR {
        IClass *self = ClassOfHook(hook);
        if (static_cast<Msg>(msg)->MethodID == 0x90000200)
            return self->cl_UserData;
        // Everything else has to go up, OM_NEW and OM_DISPOSE above all: without this call no
        // object would be made or freed.
        return DoSuperMethodA(self, static_cast<Object *>(obj), static_cast<Msg>(msg));
    };
    Object *o = NewObject(cl, nullptr, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(DoMethod(o, 0x90000200), 42u);
    DisposeObject(o);
    EXPECT_TRUE(FreeClass(cl));
}

}  // namespace
