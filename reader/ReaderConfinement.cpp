// Two layers, since each covers what the other cannot. Seccomp (through libseccomp) sees
// system calls and their flags but no path: it stops writing, creating, starting programs
// and networking whatever the path, and once the granule is open, every open. Landlock
// sees paths: while the libraries still open the granule, it lets them open that file and
// no other, which seccomp cannot tell apart. Landlock may be missing from the kernel, so it
// is taken where there; seccomp is required, and without it the reader refuses to run.
//
// Calls that can only serve an attacker (a program, a socket, another process's memory)
// end the reader; the others fail with an errno, which the libraries take as a read error.
// Sanitizer builds start their symbolizer with exec, so exec, clone and ptrace fail there
// rather than end the process mid-report; their leak check cannot run confined, and is
// made before the confinement.
#include "ReaderConfinement.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PARDOVEX_READER_SANITIZED 1
#include <sanitizer/lsan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARDOVEX_READER_SANITIZED 1
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace {

#ifdef PARDOVEX_READER_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Filters are built with seccomp_syscall_resolve_name so that a name this system's
// libseccomp does not know is skipped rather than failing the whole filter.
bool AddRule(scmp_filter_ctx filter, std::uint32_t action, const char* name, unsigned count = 0,
             const scmp_arg_cmp* comparisons = nullptr)
{
    const int number = seccomp_syscall_resolve_name(name);
    if (number == __NR_SCMP_ERROR)
        return true;
    return seccomp_rule_add_array(filter, action, number, count, comparisons) == 0;
}

bool AddRules(scmp_filter_ctx filter, std::uint32_t action, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!AddRule(filter, action, name))
            return false;
    return true;
}

// An open that could write or create, by its flags argument.
bool RefuseWritingOpens(scmp_filter_ctx filter, const char* name, unsigned flagsArgument)
{
    const std::uint32_t refused = SCMP_ACT_ERRNO(EACCES);
    for (scmp_datum_t flag : {scmp_datum_t{O_WRONLY}, scmp_datum_t{O_RDWR}, scmp_datum_t{O_CREAT},
                              scmp_datum_t{O_TRUNC}, scmp_datum_t{O_APPEND}, scmp_datum_t{O_TMPFILE}}) {
        scmp_arg_cmp comparison{flagsArgument, SCMP_CMP_MASKED_EQ, flag, flag};
        if (!AddRule(filter, refused, name, 1, &comparison))
            return false;
    }
    return true;
}

bool Load(scmp_filter_ctx filter, bool built)
{
    const bool loaded = built && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded;
}

// What may not happen at any time: a deny list, since the libraries' opening of the granule
// calls on much of the C library (stat, locks, buffered files).
bool LoadFirstFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    const std::uint32_t kill = SCMP_ACT_KILL_PROCESS;
    const std::uint32_t startingKill = kSanitized ? SCMP_ACT_ERRNO(EPERM) : kill;
    const std::uint32_t refused = SCMP_ACT_ERRNO(EACCES);
    const scmp_datum_t self = static_cast<scmp_datum_t>(getpid());
    const scmp_arg_cmp notSelf{0, SCMP_CMP_NE, self, 0};
    const scmp_arg_cmp notTheStandardOnes{0, SCMP_CMP_GT, STDERR_FILENO, 0};
    const scmp_arg_cmp executable{2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC};
    bool built =
        AddRules(filter, startingKill, {"execve", "execveat", "fork", "vfork", "clone", "clone3", "ptrace"}) &&
        AddRules(filter, kill,
                 {"socket",
                  "socketpair",
                  "connect",
                  "bind",
                  "listen",
                  "accept",
                  "accept4",
                  "process_vm_readv",
                  "process_vm_writev",
                  "io_uring_setup",
                  "io_uring_enter",
                  "io_uring_register",
                  "mount",
                  "umount2",
                  "unshare",
                  "setns",
                  "pivot_root",
                  "chroot",
                  "bpf",
                  "init_module",
                  "finit_module",
                  "delete_module",
                  "kexec_load",
                  "kexec_file_load",
                  "reboot",
                  "pidfd_open",
                  "pidfd_getfd",
                  "pidfd_send_signal"}) &&
        AddRules(filter, SCMP_ACT_ERRNO(EPERM),
                 {"keyctl", "add_key", "request_key", "perf_event_open", "userfaultfd", "memfd_create", "personality",
                  "setuid", "setgid", "setreuid", "setregid", "setresuid", "setresgid", "setgroups"}) &&
        AddRules(filter, refused,
                 {"creat",
                  "link",
                  "linkat",
                  "unlink",
                  "unlinkat",
                  "rename",
                  "renameat",
                  "renameat2",
                  "mkdir",
                  "mkdirat",
                  "rmdir",
                  "symlink",
                  "symlinkat",
                  "mknod",
                  "mknodat",
                  "chmod",
                  "fchmod",
                  "fchmodat",
                  "fchmodat2",
                  "chown",
                  "fchown",
                  "lchown",
                  "fchownat",
                  "truncate",
                  "ftruncate",
                  "fallocate",
                  "utime",
                  "utimes",
                  "utimensat",
                  "futimesat",
                  "setxattr",
                  "lsetxattr",
                  "fsetxattr",
                  "removexattr",
                  "lremovexattr",
                  "fremovexattr",
                  "pwrite64",
                  "pwritev",
                  "pwritev2",
                  "copy_file_range",
                  "sendfile",
                  "splice",
                  "tee",
                  "vmsplice",
                  "open_by_handle_at",
                  "name_to_handle_at"}) &&
        AddRule(filter, SCMP_ACT_ERRNO(ENOSYS), "openat2") && RefuseWritingOpens(filter, "open", 1) &&
        RefuseWritingOpens(filter, "openat", 2) &&
        // Its pipe and the error output are all the reader writes to.
        AddRule(filter, SCMP_ACT_ERRNO(EBADF), "write", 1, &notTheStandardOnes) &&
        AddRule(filter, SCMP_ACT_ERRNO(EBADF), "writev", 1, &notTheStandardOnes) &&
        // No code of its own making: memory is never made executable.
        AddRule(filter, refused, "mmap", 1, &executable) && AddRule(filter, refused, "mprotect", 1, &executable) &&
        AddRule(filter, refused, "pkey_mprotect", 1, &executable) &&
        // Signals to itself only, as abort() sends.
        AddRule(filter, SCMP_ACT_ERRNO(EPERM), "kill", 1, &notSelf) &&
        AddRule(filter, SCMP_ACT_ERRNO(EPERM), "tgkill", 1, &notSelf) &&
        AddRule(filter, SCMP_ACT_ERRNO(EPERM), "tkill", 1, &notSelf);
    return Load(filter, built);
}

// Once the granule is open: an allow list of what reading and sending its rows takes.
// Anything else fails with EPERM, which the sanitizer's reports survive.
bool LoadSecondFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    bool built = AddRules(filter, SCMP_ACT_ALLOW, {"read",
                                                   "readv",
                                                   "pread64",
                                                   "preadv",
                                                   "write",
                                                   "writev",
                                                   "lseek",
                                                   "close",
                                                   "fstat",
                                                   "newfstatat",
                                                   "fcntl",
                                                   "brk",
                                                   "mmap",
                                                   "munmap",
                                                   "mremap",
                                                   "mprotect",
                                                   "madvise",
                                                   "futex",
                                                   "exit",
                                                   "exit_group",
                                                   "rt_sigreturn",
                                                   "rt_sigaction",
                                                   "rt_sigprocmask",
                                                   "sigaltstack",
                                                   "getpid",
                                                   "gettid",
                                                   "kill",
                                                   "tgkill",
                                                   "tkill",
                                                   "getrandom",
                                                   "clock_gettime",
                                                   "clock_nanosleep",
                                                   "nanosleep",
                                                   "sched_yield",
                                                   "getrlimit",
                                                   "prlimit64",
                                                   "restart_syscall",
                                                   "getppid"}) &&
                 AddRules(filter, SCMP_ACT_ERRNO(EACCES), {"open", "openat", "creat"});
    return Load(filter, built);
}

long LandlockAbi()
{
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
}

// Every file the reader opens from now on is the granule, read only.
bool RestrictFilesToGranule(const char* granulePath)
{
    const long abi = LandlockAbi();
    if (abi < 1)
        return true; // a kernel without Landlock: seccomp alone
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
        LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
        LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
        LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    const int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rules < 0)
        return false;
    bool ok = true;
    // A granule that cannot be opened now cannot be opened later either: no rule.
    const int granule = open(granulePath, O_PATH | O_CLOEXEC);
    if (granule >= 0) {
        landlock_path_beneath_attr readable{};
        readable.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
        readable.parent_fd = granule;
        // A directory named as the granule gets no rule: the libraries refuse it anyway.
        if (syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &readable, 0) != 0 && errno != EINVAL)
            ok = false;
        close(granule);
    }
    ok = ok && syscall(SYS_landlock_restrict_self, rules, 0) == 0;
    close(rules);
    return ok;
}

} // namespace

void LimitReaderResources()
{
    // A damaged file that crashes the libraries leaves no core file behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A file claiming a huge field would have the library allocate far beyond any real one.
    if (!kSanitized) {
        rlimit space{kReaderAddressSpace, kReaderAddressSpace};
        setrlimit(RLIMIT_AS, &space);
    }
    // SIGXCPU at the soft limit ends the reader; SIGKILL a second later if it is caught.
    rlimit processor{kReaderProcessorSeconds, kReaderProcessorSeconds + 1};
    setrlimit(RLIMIT_CPU, &processor);
    // A write to a file, were one open for writing, raises SIGXFSZ; the pipe is no file.
    // Sanitizer builds may report into an error output that is one.
    if (!kSanitized) {
        rlimit noFiles{0, 0};
        setrlimit(RLIMIT_FSIZE, &noFiles);
    }
}

bool DieWithParent(pid_t parent)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // The parent may have ended between starting this process and the call above.
    return getppid() == parent;
}

bool ConfineBeforeOpening(const char* granulePath)
{
#ifdef PARDOVEX_READER_SANITIZED
    // The leak checker's tracer needs what the confinement forbids (a thread it traces,
    // /proc): it checks now, and not at the end, where it would fail.
    __lsan_do_leak_check();
#endif
    // Required by both layers: nothing this process starts could gain rights.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && RestrictFilesToGranule(granulePath) && LoadFirstFilter();
}

bool ConfineAfterOpening()
{
    return LoadSecondFilter();
}
