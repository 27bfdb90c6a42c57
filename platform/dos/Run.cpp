/*
 * Starts other programs with posix_spawn and collects their exit status. start checks the words,
 * lets prepare turn the options into spawn actions and signal settings, and returns a DosChild
 * that the caller owns. Dos_ChildDone polls it and keeps it, while Dos_WaitChild and
 * Dos_DetachChild delete it, so one of these two must come last. SystemTagList and Execute split a
 * command text into words and go the same way, without a shell in between.
 */
#include "platform/dos/Run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Path.h"

extern char **environ;

using namespace dos_internal;

// done means that the child has been reaped or can't be waited for. After that pid must not go to
// waitpid again, as the system may reuse the number.
struct DosChild {
    pid_t pid = -1;
    bool done = false;
    LONG status = 0;
};

namespace {

// Folds a wait status into one number: exit 3 gives 3, and death by signal 9 gives 137, as shells
// report it.
LONG status_code(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Owns the two spawn objects so that each early return destroys them. Copying is off because two
// copies would destroy the same objects.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

int handle_fd(BPTR handle)
{
    if (!handle)
        return -1;
    Flush(handle);  // buffered bytes first, and the position where the child starts
    return Dos_FileDescriptor(handle);
}

// Fills setup from the options; false with no child started when a path or handle can't be used.
// The actions run in the child in the order they are added, so that order matters here.
bool prepare(SpawnSetup &setup, const DosRunOptions &options, std::string &dir, std::string &in,
             std::string &out)
{
    if (options.currentDir) {
        if (!Dos_ResolvePath(options.currentDir, dir))
            return false;
    } else {
        dir = current_dir_path();
    }
    posix_spawn_file_actions_addchdir_np(&setup.actions_, dir.c_str());

    // The first choice that is set wins: null input, then a path, then a handle. With none of them
    // the child shares this program's standard input.
    if (options.nullInput) {
        posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
    } else if (options.inputPath) {
        if (!Dos_ResolvePath(options.inputPath, in))
            return false;
        posix_spawn_file_actions_addopen(&setup.actions_, 0, in.c_str(), O_RDONLY, 0);
    } else if (options.input) {
        int fd = handle_fd(options.input);
        if (fd < 0) {
            SetIoErr(ERROR_INVALID_LOCK);
            return false;
        }
        posix_spawn_file_actions_adddup2(&setup.actions_, fd, 0);
    }

    if (options.nullOutput) {
        posix_spawn_file_actions_addopen(&setup.actions_, 1, "/dev/null", O_WRONLY, 0);
        // Descriptor 2 is copied from 1 only after 1 has been redirected; the other way round,
        // errors would go to the old output. The same holds for errorToOutput below.
        posix_spawn_file_actions_adddup2(&setup.actions_, 1, 2);
    } else {
        if (options.outputPath) {
            if (!Dos_ResolvePath(options.outputPath, out))
                return false;
            int flags = O_WRONLY | O_CREAT | (options.appendOutput ? O_APPEND : O_TRUNC);
            posix_spawn_file_actions_addopen(&setup.actions_, 1, out.c_str(), flags, 0666);
        } else if (options.output) {
            int fd = handle_fd(options.output);
            if (fd < 0) {
                SetIoErr(ERROR_INVALID_LOCK);
                return false;
            }
            posix_spawn_file_actions_adddup2(&setup.actions_, fd, 1);
        }
        if (options.errorToOutput)
            posix_spawn_file_actions_adddup2(&setup.actions_, 1, 2);
    }

    // The child starts with no blocked signals and default break handling,
    // whatever the program's threads have set up for themselves.
    sigset_t empty, defaults;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&setup.attributes_, &empty);
    posix_spawnattr_setsigdefault(&setup.attributes_, &defaults);
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    posix_spawnattr_setflags(&setup.attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    return true;
}

DosChild *start(const std::vector<std::string> &argv, const DosRunOptions &options)
{
    if (argv.empty() || argv[0].empty()) {
        SetIoErr(ERROR_REQUIRED_ARG_MISSING);
        return nullptr;
    }
    SpawnSetup setup;
    std::string dir, in, out;
    if (!prepare(setup, options, dir, in, out))
        return nullptr;
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    // The pointers lead into the caller's strings, which have to stay unchanged until the spawn
    // call returns.
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    const std::string &program = argv[0];
    // A name with a slash or an assign is resolved as a dos path; a plain name is searched for in
    // PATH. The child sees argv[0] as it was given in both cases.
    bool by_path = program.find('/') != std::string::npos || Dos_HasAssign(program.c_str());
    std::string path;
    pid_t pid;
    int error;
    if (by_path) {
        if (!Dos_ResolvePath(program.c_str(), path))
            return nullptr;
        error = posix_spawn(&pid, path.c_str(), &setup.actions_, &setup.attributes_, args.data(), environ);
    } else {
        error = posix_spawnp(&pid, program.c_str(), &setup.actions_, &setup.attributes_, args.data(), environ);
    }
    if (error != 0) {
        // posix_spawn returns the error number instead of setting errno. A file that exists but
        // can't be run is reported as not being an object file.
        SetIoErr(error == EACCES || error == ENOEXEC || error == EISDIR ? ERROR_FILE_NOT_OBJECT
                                                                         : Dos_ErrorFromErrno(error));
        return nullptr;
    }
    auto *child = new (std::nothrow) DosChild;
    if (!child) {
        // The child already runs but there is no record to return, so it is waited for here;
        // otherwise it would stay a zombie.
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        SetIoErr(ERROR_NO_FREE_STORE);
        return nullptr;
    }
    child->pid = pid;
    return child;
}

}  // namespace

DosChild *Dos_StartArgv(const std::vector<std::string> &argv, const DosRunOptions &options)
{
    return start(argv, options);
}

LONG Dos_RunArgv(const std::vector<std::string> &argv, const DosRunOptions &options)
{
    DosChild *child = start(argv, options);
    // Exit statuses are 0 to 255, so -1 can't be mistaken for one.
    if (!child)
        return -1;
    return Dos_WaitChild(child);
}

LONG Dos_RunArgv(const char *const argv[], const DosRunOptions &options)
{
    std::vector<std::string> words;
    // A null argv gives an empty list, which start refuses with ERROR_REQUIRED_ARG_MISSING.
    for (size_t i = 0; argv && argv[i]; ++i)
        words.emplace_back(argv[i]);
    return Dos_RunArgv(words, options);
}

BOOL Dos_ChildDone(DosChild *child, LONG *status)
{
    if (!child)
        return TRUE;
    if (!child->done) {
        int raw;
        // WNOHANG returns 0 while the child still runs, which leaves done false. An error other
        // than an interrupted call ends the polling with status -1, since repeating it would not
        // help.
        pid_t result = waitpid(child->pid, &raw, WNOHANG);
        if (result == child->pid) {
            child->done = true;
            child->status = status_code(raw);
        } else if (result < 0 && errno != EINTR) {
            child->done = true;
            child->status = -1;
        }
    }
    if (child->done && status)
        *status = child->status;
    return child->done ? TRUE : FALSE;
}

LONG Dos_WaitChild(DosChild *child)
{
    if (!child)
        return -1;
    // Skipped when Dos_ChildDone has already reaped the child; its stored status is returned then.
    while (!child->done) {
        int raw;
        pid_t result = waitpid(child->pid, &raw, 0);
        if (result == child->pid) {
            child->done = true;
            child->status = status_code(raw);
        } else if (result < 0 && errno != EINTR) {
            child->done = true;
            child->status = -1;
        }
    }
    LONG status = child->status;
    delete child;
    return status;
}

void Dos_DetachChild(DosChild *child)
{
    if (!child)
        return;
    if (!child->done) {
        // The pid is copied because the record is deleted below while the thread may still be
        // waiting.
        pid_t pid = child->pid;
        // One small thread per detached child reaps it, so no zombie stays.
        try {
            std::thread([pid] {
                int raw;
                while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (...) {
            // No thread to be had: the child stays a zombie until exit.
        }
    }
    delete child;
}

int Dos_ChildPid(const DosChild *child)
{
    return child ? static_cast<int>(child->pid) : -1;
}

// Splits the first line of the text into words. A quote is special only at the start of a word,
// and "" gives an empty word. On an open quote the list is emptied, so no half-read command is
// left to run.
bool Dos_SplitCommandLine(CONST_STRPTR line, std::vector<std::string> &words)
{
    words.clear();
    if (!line)
        return true;
    const char *p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p || *p == '\n' || *p == '\r')
            return true;
        std::string word;
        if (*p == '"') {
            ++p;
            bool closed = false;
            while (*p && *p != '\n') {
                char c = *p++;
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A star takes the next character with it, so *" does not close the word; "a*"b"
                // gives a"b.
                if (c == '*' && *p && *p != '\n') {
                    char e = *p++;
                    word += e == 'n' || e == 'N' ? '\n' : e == 'e' || e == 'E' ? '\x1b' : e;
                    continue;
                }
                word += c;
            }
            if (!closed) {
                SetIoErr(ERROR_UNMATCHED_QUOTES);
                words.clear();
                return false;
            }
        } else {
            while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
                word += *p++;
        }
        words.push_back(std::move(word));
    }
}

LONG SystemTagList(CONST_STRPTR command, const TagItem *tags)
{
    std::vector<std::string> words;
    if (!Dos_SplitCommandLine(command, words))
        return -1;
    if (words.empty()) {
        SetIoErr(ERROR_REQUIRED_ARG_MISSING);
        return -1;
    }
    DosRunOptions options;
    options.input = static_cast<BPTR>(GetTagData(SYS_Input, 0, tags));
    options.output = static_cast<BPTR>(GetTagData(SYS_Output, 0, tags));
    options.currentDir = reinterpret_cast<CONST_STRPTR>(GetTagData(SYS_CurrentDir, 0, tags));
    // The null flags win over SYS_Input and SYS_Output, because prepare looks at them first.
    if (GetTagData(SYS_NullIO, 0, tags))
        options.nullInput = options.nullOutput = true;
    if (GetTagData(SYS_Asynch, 0, tags)) {
        DosChild *child = start(words, options);
        if (!child)
            return -1;
        Dos_DetachChild(child);
        // Here 0 only says that the child was started; its exit status is dropped.
        return 0;
    }
    return Dos_RunArgv(words, options);
}

BOOL Execute(CONST_STRPTR command, BPTR input, BPTR output)
{
    TagItem tags[] = {{SYS_Input, static_cast<IPTR>(input)}, {SYS_Output, static_cast<IPTR>(output)}, {TAG_DONE, 0}};
    // A command that can't start and one that ends with a non-zero status both give FALSE.
    return SystemTagList(command, tags) == 0 ? TRUE : FALSE;
}
