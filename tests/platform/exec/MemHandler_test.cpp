/*
 * Installs low-memory handlers that give scripted answers, makes allocations fail on purpose and
 * checks which handlers ran, in what order and whether the allocation then succeeded. Handler
 * objects log their calls in a shared Recorder, and Installed links them in and takes them out
 * again. Some tests call Exec_RunMemHandlers directly, the others reach it through AllocVec or
 * AllocPooled. The number of forced failures decides how many retries are needed.
 */
#include "platform/exec/MemHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/exec/ExecInternal.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Pool.h"

namespace {

// Shared by the handlers of one test: calls gains one letter per call and so shows the order,
// while the last* fields keep only the latest request.
struct Recorder {
    std::string calls;
    std::vector<LONG> answers;  // what the handler answers, call by call (then MEM_DID_NOTHING)
    size_t next = 0;
    IPTR lastSize = 0;
    ULONG lastFlags = 0;
    ULONG lastHandlerFlags = 0;
    Interrupt *removeOnCall = nullptr;
};

// The interrupt points back to this object and is linked into the handler list by address, so a
// Handler must not be moved or copied once built.
struct Handler {
    Interrupt interrupt{};
    Recorder *recorder;
    char name;
    std::vector<LONG> answers;
    size_t next = 0;

    Handler(Recorder *r, char n, BYTE priority, std::vector<LONG> a) : recorder(r), name(n), answers(std::move(a))
    {
        interrupt.is_Node.ln_Pri = priority;
        interrupt.is_Data = this;
        interrupt.is_Code = &Handler::code;
    }
    // Static because is_Code is a plain function pointer; the object comes back through is_Data as
    // self.
    static LONG code(MemHandlerData *data, APTR self)
    {
        auto *h = static_cast<Handler *>(self);
        h->recorder->calls += h->name;
        h->recorder->lastSize = data->memh_RequestSize;
        h->recorder->lastFlags = data->memh_RequestFlags;
        h->recorder->lastHandlerFlags = data->memh_Flags;
        // Removes a handler while the list is being walked, possibly the one now running.
        if (h->recorder->removeOnCall) RemMemHandler(h->recorder->removeOnCall);
        // Answers are given one per call; when they run out the handler reports that it did
        // nothing.
        return h->next < h->answers.size() ? h->answers[h->next++] : MEM_DID_NOTHING;
    }
};

// Adds the handlers for one test and removes them whatever happens.
struct Installed {
    // Declare it after its handlers: it is then destroyed first and unlinks them while they still
    // exist.
    std::vector<Handler *> handlers;
    explicit Installed(std::vector<Handler *> h) : handlers(std::move(h))
    {
        for (Handler *x : handlers) AddMemHandler(&x->interrupt);
    }
    ~Installed()
    {
        // A handler may already have been removed during the test, so RemMemHandler is also called
        // for ones no longer in the list.
        for (Handler *x : handlers) RemMemHandler(&x->interrupt);
        // Drops forced failures that were not used up, which would otherwise hit the next test's
        // allocations.
        execint::fail_next_allocations(0);
    }
};

TEST(MemHandlers, RunInPriorityOrderAndCountWhatTheyDid)
{
    Recorder r;
    Handler low(&r, 'l', -5, {MEM_ALL_DONE});
    Handler high(&r, 'h', 30, {MEM_DID_NOTHING});
    Handler mid(&r, 'm', 15, {MEM_TRY_AGAIN});
    Handler mid2(&r, 'n', 15, {MEM_ALL_DONE});
    Installed installed({&low, &high, &mid, &mid2});
    // The result counts handlers that did something: m, n and l, but not h. In a direct run m is
    // called once even though it answers MEM_TRY_AGAIN.
    EXPECT_EQ(Exec_RunMemHandlers(4096, MEMF_CLEAR), 3);
    EXPECT_EQ(r.calls, "hmnl") << "highest first, equal priorities in the order added";
    EXPECT_EQ(r.lastSize, 4096u);
    EXPECT_EQ(r.lastFlags, MEMF_CLEAR);
    EXPECT_EQ(low.interrupt.is_Node.ln_Type, NT_INTERRUPT);
}

TEST(MemHandlers, FailedAllocVecRetriesAfterAHandlerFreedSomething)
{
    Recorder r;
    Handler first(&r, 'a', 20, {MEM_DID_NOTHING});
    Handler second(&r, 'b', 10, {MEM_ALL_DONE});
    Handler third(&r, 'c', 0, {MEM_ALL_DONE});
    Installed installed({&first, &second, &third});
    // Just one failure: a retry after a, which did nothing, would already succeed and leave "a" as
    // the record. "ab" thus shows that a retry follows only a handler that helped.
    execint::fail_next_allocations(1);
    APTR p = AllocVec(100, MEMF_ANY);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(r.calls, "ab") << "the retry after b succeeded, c is not needed";
    EXPECT_EQ(r.lastSize, 100u);
    FreeVec(p);
}

TEST(MemHandlers, TryAgainCallsTheSameHandlerOnceMoreWithRecycle)
{
    Recorder r;
    // The first answer leads to a retry that fails, so a is called again, now with MEMHF_RECYCLE;
    // the retry after that call succeeds.
    Handler only(&r, 'a', 0, {MEM_TRY_AGAIN, MEM_TRY_AGAIN});
    Installed installed({&only});
    execint::fail_next_allocations(2);  // the first try and the first retry fail
    APTR p = AllocVec(64, MEMF_CLEAR);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(r.calls, "aa");
    EXPECT_EQ(r.lastHandlerFlags & MEMHF_RECYCLE, MEMHF_RECYCLE);
    // Memory won by a retry must be cleared too; the last byte stands for the block.
    EXPECT_EQ(static_cast<unsigned char *>(p)[63], 0);
    FreeVec(p);
}

TEST(MemHandlers, AllocationFailsWhenNoHandlerHelps)
{
    Recorder r;
    Handler a(&r, 'a', 5, {MEM_ALL_DONE});
    Handler b(&r, 'b', 0, {});
    Installed installed({&a, &b});
    // More failures than there can be retries. After MEM_ALL_DONE a is not asked again, b does
    // nothing, and the allocation gives up.
    execint::fail_next_allocations(10);
    EXPECT_EQ(AllocVec(32, MEMF_ANY), nullptr);
    EXPECT_EQ(r.calls, "ab");
}

TEST(MemHandlers, FailedPoolAllocationRunsThemToo)
{
    Recorder r;
    Handler a(&r, 'a', 0, {MEM_ALL_DONE});
    Installed installed({&a});
    // Created before failures are forced, so that the failure hits AllocPooled and not the pool
    // itself.
    APTR pool = CreatePool(MEMF_ANY, 1024, 512);
    execint::fail_next_allocations(1);
    APTR small = AllocPooled(pool, 40);  // needs the first puddle
    EXPECT_NE(small, nullptr);
    // Handlers are told the 40 bytes asked for, not the size of the 1024-byte puddle.
    EXPECT_EQ(r.lastSize, 40u);
    execint::fail_next_allocations(2);
    // The only answer was used up by the small allocation, so the script is set up again from its
    // start.
    a.answers = {MEM_ALL_DONE};
    a.next = 0;
    EXPECT_EQ(AllocPooled(pool, 5000), nullptr) << "both tries of a large block fail";
    EXPECT_EQ(r.calls, "aa");
    DeletePool(pool);
}

TEST(MemHandlers, RemovedHandlersAreNotCalledAndMayRemoveThemselves)
{
    Recorder r;
    Handler a(&r, 'a', 10, {MEM_ALL_DONE, MEM_ALL_DONE});
    Handler b(&r, 'b', 5, {MEM_ALL_DONE, MEM_ALL_DONE});
    Installed installed({&a, &b});
    // b must not be called in this run, although it was still listed when the run began.
    r.removeOnCall = &b.interrupt;  // a takes b out during the run
    EXPECT_EQ(Exec_RunMemHandlers(1, 0), 1);
    EXPECT_EQ(r.calls, "a");
    r.removeOnCall = &a.interrupt;  // a removes itself
    EXPECT_EQ(Exec_RunMemHandlers(1, 0), 1);
    // Both handlers are gone by now, so nothing runs and the count is 0.
    EXPECT_EQ(Exec_RunMemHandlers(1, 0), 0);
    EXPECT_EQ(r.calls, "aa");
    // Null must be accepted by both calls and do nothing.
    RemMemHandler(nullptr);
    AddMemHandler(nullptr);
}

TEST(MemHandlers, AllocationInsideAHandlerDoesNotRunThemAgain)
{
    struct Nested {
        static LONG code(MemHandlerData *, APTR data)
        {
            auto *calls = static_cast<int *>(data);
            ++*calls;
            // Forces the inner allocation to fail, the case that would normally run the handlers;
            // recursion would raise calls above 1.
            execint::fail_next_allocations(1);
            APTR p = AllocVec(8, 0);  // fails, must not recurse into the handlers
            FreeVec(p);
            return MEM_DID_NOTHING;
        }
    };
    int calls = 0;
    Interrupt nested{};
    nested.is_Data = &calls;
    nested.is_Code = &Nested::code;
    AddMemHandler(&nested);
    EXPECT_EQ(Exec_RunMemHandlers(8, 0), 0);
    EXPECT_EQ(calls, 1);
    RemMemHandler(&nested);
    // Clears a failure left over if the inner allocation did not use it up.
    execint::fail_next_allocations(0);
}

}  // namespace
