/*
 * Starts a thread for a control block and settles who gives that block back when the entry
 * returns. CreateNewProc fills the block and then starts process_main, which binds it to the
 * thread and runs the entry. A detached process releases its own block; a joinable one only sets
 * ended, and WaitForProcess joins and releases.
 */
#include "platform/exec/Process.h"

#include <pthread.h>

#include <cstring>
#include <system_error>
#include <thread>

#include "platform/exec/ExecInternal.h"

namespace {

void process_main(Process *process)
{
    Task *task = &process->pr_Task;
    TaskInternal *in = task->tc_Internal;
    execint::bind_current(process);
    // The system keeps 15 characters of a thread's name.
    char short_name[16];
    std::strncpy(short_name, in->name, sizeof short_name - 1);
    // strncpy writes no terminator when the name has 15 characters or more.
    short_name[sizeof short_name - 1] = '\0';
    pthread_setname_np(pthread_self(), short_name);
    execint::apply_priority(task);

    LONG result = in->entry();

    in->result.store(result);
    // From here the block may be reused at once; the thread keeps no hold on it.
    execint::unbind_current();
    if (in->joinable) {
        // The block stays for WaitForProcess; FindTask no longer finds it.
        execint::unlist_block(process);
        // The thread's last use of the block. The result was stored earlier, so whoever sees ended
        // set also finds the result.
        in->ended.store(true);
    } else {
        execint::release_block(process);
    }
}

}  // namespace

Process *CreateNewProc(const TagItem *tags)
{
    auto entry = reinterpret_cast<ProcessEntry>(GetTagData(NP_Entry, 0, tags));
    if (!entry) return nullptr;
    auto name = reinterpret_cast<CONST_STRPTR>(GetTagData(NP_Name, 0, tags));
    LONG priority = static_cast<LONG>(GetTagData(NP_Priority, 0, tags));

    Process *process = execint::acquire_block(name ? name : "New Process", NT_PROCESS, priority);
    if (!process) return nullptr;
    // process_main reads these fields without a lock, so they must be set before the thread
    // starts.
    TaskInternal *in = process->pr_Task.tc_Internal;
    process->pr_Task.tc_UserData = reinterpret_cast<APTR>(GetTagData(NP_UserData, 0, tags));
    in->entry = entry;
    in->joinable = GetTagData(NP_Joinable, FALSE, tags) != 0;
    try {
        std::thread thread(process_main, process);
        if (in->joinable) {
            in->thread = std::move(thread);
        } else {
            thread.detach();
        }
    } catch (const std::system_error &) {
        // No thread was started, so nobody else will release the block.
        execint::release_block(process);
        return nullptr;
    }
    return process;
}

LONG WaitForProcess(Process *process)
{
    if (!process) return -1;
    TaskInternal *in = process->pr_Task.tc_Internal;
    if (!in->joinable || !in->thread.joinable()) return -1;
    // The join must come before the release, because the thread uses the block until it has set
    // ended.
    in->thread.join();
    LONG result = in->result.load();
    execint::release_block(process);
    return result;
}

BOOL Process_HasEnded(Process *process)
{
    if (!process) return FALSE;
    TaskInternal *in = process->pr_Task.tc_Internal;
    return in->joinable && in->ended.load() ? TRUE : FALSE;
}
