#include "platform/exec/Task.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/exec/ExecInternal.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/Signal.h"

namespace {

// The task registry. It is made once and never destroyed, so threads that
// outlive main's static destructors can still reach it.
struct Registry {
    std::mutex lock;
    std::vector<Process *> live;  // what FindTask searches, in creation order
    std::vector<Process *> spare; // released blocks, kept for reuse
    Process *main = nullptr;
};

Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

pid_t own_tid() { return static_cast<pid_t>(gettid()); }

// The calling thread's block. An adopted thread gives its block back when it
// ends; the main task's block is kept for the whole run, since other threads
// may still signal it while the program exits.
struct Binding {
    Process *process = nullptr;
    ~Binding()
    {
        if (process && process->pr_Task.tc_Internal->adopted && process != registry().main) {
            execint::release_block(process);
        }
    }
};

thread_local Binding t_binding;

void set_name(TaskInternal *in, const char *name)
{
    std::snprintf(in->name, sizeof in->name, "%s", name ? name : "");
}

void reset_block(Process *p, const char *name, UBYTE type, LONG priority)
{
    Task &t = p->pr_Task;
    TaskInternal *in = t.tc_Internal;
    set_name(in, name);
    t.tc_Node.ln_Succ = nullptr;
    t.tc_Node.ln_Pred = nullptr;
    t.tc_Node.ln_Type = type;
    t.tc_Node.ln_Pri = static_cast<BYTE>(std::clamp<LONG>(priority, -128, 127));
    t.tc_Node.ln_Name = in->name;
    t.tc_SigRecvd.store(0);
    t.tc_SigWait.store(0);
    t.tc_SigAlloc.store(SIGBREAKF_ALL);
    t.tc_UserData = nullptr;
    p->pr_MsgPort = nullptr;
    p->pr_WindowPtr = nullptr;
    p->pr_Result2 = 0;
    p->pr_CurrentDir = 0;
    p->pr_HomeDir = 0;
    in->generation.fetch_add(1);
    in->tid.store(0);
    in->adopted = false;
    in->joinable = false;
    in->entry = nullptr;
    in->ended.store(false);
    in->result.store(0);
    in->waitFds.clear();
    in->sharedHolds.clear();
    // A late write from before the block's last release must not wake the
    // new task's first wait.
    uint64_t stale;
    while (read(t.tc_WakeFd, &stale, sizeof stale) > 0) {
    }
}

Process *new_block()
{
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return nullptr;
    auto *p = new (std::nothrow) Process{};
    auto *in = new (std::nothrow) TaskInternal;
    if (!p || !in) {
        delete p;
        delete in;
        close(fd);
        return nullptr;
    }
    p->pr_Task.tc_WakeFd = fd;
    p->pr_Task.tc_Internal = in;
    in->process = p;
    return p;
}

// Adopts the calling thread: the main thread takes the main task's block
// (which another thread may have made already), any other a new one.
Process *adopt_current()
{
    Registry &r = registry();
    const bool is_main = own_tid() == getpid();
    Process *p = nullptr;
    if (is_main) {
        p = static_cast<Process *>(static_cast<void *>(Exec_MainTask()));
    } else {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        p = execint::acquire_block(name, NT_PROCESS, 0);
        if (!p) {
            // Without a block the thread cannot use exec at all.
            std::fputs("exec: no control block for a thread, out of memory\n", stderr);
            std::abort();
        }
        std::lock_guard<std::mutex> guard(r.lock);
        p->pr_Task.tc_Internal->adopted = true;
    }
    p->pr_Task.tc_Internal->tid.store(own_tid());
    t_binding.process = p;
    return p;
}

// Exec priorities run from -128 to 127, higher first; nice values from -20
// to 19, lower first. One step a step, cut at nice's ends.
int nice_for(LONG priority) { return static_cast<int>(std::clamp<LONG>(-priority, -20, 19)); }

}  // namespace

namespace execint {

Process *current()
{
    Process *p = t_binding.process;
    return p ? p : adopt_current();
}

Process *acquire_block(const char *name, UBYTE type, LONG priority)
{
    Registry &r = registry();
    Process *p = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.spare.empty()) {
            p = r.spare.back();
            r.spare.pop_back();
        }
    }
    if (!p) p = new_block();
    if (!p) return nullptr;
    reset_block(p, name, type, priority);
    p->pr_MsgPort = create_port(&p->pr_Task);
    if (!p->pr_MsgPort) {
        std::lock_guard<std::mutex> guard(r.lock);
        r.spare.push_back(p);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(r.lock);
    p->pr_Task.tc_Internal->live = true;
    r.live.push_back(p);
    return p;
}

void unlist_block(Process *p)
{
    Registry &r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        TaskInternal *in = p->pr_Task.tc_Internal;
        if (in->live) {
            in->live = false;
            r.live.erase(std::find(r.live.begin(), r.live.end(), p));
        }
    }
    MsgPort *port = p->pr_MsgPort;
    p->pr_MsgPort = nullptr;
    DeleteMsgPort(port);
}

void release_block(Process *p)
{
    unlist_block(p);
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.spare.push_back(p);
}

void bind_current(Process *p)
{
    t_binding.process = p;
    p->pr_Task.tc_Internal->tid.store(own_tid());
}

void unbind_current() { t_binding.process = nullptr; }

void apply_priority(Task *task)
{
    pid_t tid = task->tc_Internal->tid.load();
    if (tid == 0) return;  // the thread applies it when it starts
    LONG priority;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        priority = task->tc_Node.ln_Pri;
    }
    // Raising needs privilege; a refusal leaves the thread as it is.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_for(priority));
}

}  // namespace execint

Task *FindTask(CONST_STRPTR name)
{
    if (!name) return &execint::current()->pr_Task;
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (Process *p : r.live) {
        if (std::strcmp(p->pr_Task.tc_Internal->name, name) == 0) return &p->pr_Task;
    }
    return nullptr;
}

BYTE SetTaskPri(Task *task, LONG priority)
{
    if (!task) task = &execint::current()->pr_Task;
    BYTE old;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        old = task->tc_Node.ln_Pri;
        task->tc_Node.ln_Pri = static_cast<BYTE>(std::clamp<LONG>(priority, -128, 127));
    }
    execint::apply_priority(task);
    return old;
}

Task *Exec_Init(CONST_STRPTR name)
{
    Task *main = Exec_MainTask();
    if (name) {
        std::lock_guard<std::mutex> guard(registry().lock);
        set_name(main->tc_Internal, name);
    }
    if (own_tid() == getpid()) (void)execint::current();
    return main;
}

Task *Exec_MainTask()
{
    Registry &r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.main) return &r.main->pr_Task;
    }
    // One maker at a time, so two threads asking at once get the same block.
    static std::mutex *making = new std::mutex;
    std::lock_guard<std::mutex> making_guard(*making);
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.main) return &r.main->pr_Task;
    }
    Process *p = execint::acquire_block("Trevane", NT_PROCESS, 0);
    if (!p) {
        std::fputs("exec: no control block for the main task, out of memory\n", stderr);
        std::abort();
    }
    std::lock_guard<std::mutex> guard(r.lock);
    p->pr_Task.tc_Internal->adopted = true;
    p->pr_Task.tc_Internal->tid.store(getpid());
    r.main = p;
    return &p->pr_Task;
}

int Task_WakeFd(Task *task)
{
    if (!task) task = &execint::current()->pr_Task;
    return task->tc_WakeFd;
}
