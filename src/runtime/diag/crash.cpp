// The panic hook, the native crash filter and the fatal message box.
#include <execinfo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/panic.h"
#include "base/thread.h"
#include "runtime/diag.h"
#include "runtime/diag/format.h"
#include "runtime/diag/state.h"
#include "runtime/telemetry/crash.h"
#include "runtime/telemetry/native.h"
#include "runtime/telemetry/state.h"

extern char** environ;

namespace diag {
namespace {

// Panics raised in the sound output's own code, off the main thread, are the
// sound device going away: they get a one-line report.
constexpr std::string_view AUDIO_OUTPUT_PATH = "ui/audio/output";

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::string backtrace_text() {
    void* frames[64];
    int n = ::backtrace(frames, 64);
    std::string out;
    std::unique_ptr<char*, decltype(&std::free)> names(::backtrace_symbols(frames, n), &std::free);
    // Frame 0 is this function.
    for (int i = 1; i < n; ++i) {
        if (!out.empty()) out += '\n';
        out += names ? names.get()[i] : "?";
    }
    return out;
}

void claim_record(std::string_view text) {
    namespace native = telemetry::native;
    if (native::HOOK_MSG_CLAIMED.exchange(true)) return;
    std::size_t n = std::min(text.size(), native::HOOK_MSG_CAP);
    for (std::size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        native::HOOK_MSG_BUF[i] = c >= 32 && c <= 126 ? static_cast<char>(c) : ' ';
    }
    native::HOOK_MSG_LEN.store(n, std::memory_order_release);
}

void panic_hook(const base::PanicInfo& info) {
    const std::string& message = info.message;
    std::string where = format::location(info.file, info.line);
    telemetry::native::HOOK_ENTRIES.fetch_add(1);
    claim_record(message + where);

    const auto& name = base::thread_name();
    std::string thread = name ? *name : "unnamed";
    auto quiet = QUIET.try_with([](std::uint32_t& depth) { return depth; });
    if (quiet && *quiet > 0) {
        log(format::short_report(thread, where, message));
        return;
    }
    bool main = base::is_main_thread();
    if (!main && info.file.find(AUDIO_OUTPUT_PATH) != std::string::npos) {
        log(format::audio_report(where, message));
        return;
    }
    std::string trace = backtrace_text();
    log(format::full_report(thread, where, message, trace));
    telemetry::crash::note_panic(format::crash_note(message, where, trace));
    if (!main) return;
    log(format::EXIT_LINE);
    if (format::no_gl(message)) {
        std::string_view advice = format::no_gl_advice();
        log(advice);
        fatal(std::string(advice) + "\n\n(" + message + ")");
    } else {
        fatal(message + where);
    }
}

// --- native faults -------------------------------------------------------

std::atomic<bool> IN_CRASH{false};

std::uintptr_t instruction_address(const siginfo_t* si, const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (uc) return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (uc) return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#endif
    (void)uc;
    return reinterpret_cast<std::uintptr_t>(si->si_addr);
}

// A fault close to the stack pointer is the stack running into its guard.
bool stack_overflow(int sig, const siginfo_t* si, const void* context) {
    if (sig != SIGSEGV || !context) return false;
    const auto* uc = static_cast<const ucontext_t*>(context);
    std::uintptr_t sp = 0;
#if defined(__x86_64__)
    sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
    return false;
#endif
    auto addr = reinterpret_cast<std::uintptr_t>(si->si_addr);
    constexpr std::uintptr_t NEAR = 64 * 1024;
    return addr + NEAR >= sp && addr <= sp + NEAR;
}

void write_fault_report(int fd, const char* head, std::size_t head_len, void* const* frames,
                        int frame_count, std::int64_t nanos) {
    char prefix[48];
    std::size_t prefix_len = format::stamp(prefix, sizeof prefix, nanos);
    detail::write_all(fd, prefix, prefix_len);
    detail::write_all(fd, head, head_len);
    detail::write_all(fd, "\n", 1);
    detail::write_all(fd, prefix, prefix_len);
    detail::write_all(fd, "backtrace:\n", 11);
    for (int i = 0; i < frame_count; ++i) {
        detail::write_all(fd, prefix, prefix_len);
        ::backtrace_symbols_fd(&frames[i], 1, fd);
    }
}

// Async-signal-safe throughout: no lock, no allocation, no box. The report
// goes straight to the open log and to standard error; then the signal is
// raised again under its default action, which ends the process.
void on_crash(int sig, siginfo_t* si, void* context) {
    if (!IN_CRASH.exchange(true)) {
        int saved_errno = errno;
        std::uint32_t code = format::code_for_signal(sig, stack_overflow(sig, si, context));
        // The pending crash record first, then the log's report.
        telemetry::native::on_fault(code,
                                    reinterpret_cast<std::uintptr_t>(si ? si->si_addr : nullptr));
        char head[160];
        std::size_t head_len =
            format::fault_head(head, sizeof head, code, instruction_address(si, context));
        void* frames[64];
        int n = ::backtrace(frames, 64);
        std::int64_t nanos = detail::now_nanos() - detail::start_nanos();
        int fd = detail::LOG_FD.load();
        if (fd >= 0) write_fault_report(fd, head, head_len, frames, n, nanos);
        write_fault_report(STDERR_FILENO, head, head_len, frames, n, nanos);
        errno = saved_errno;
    } else {
        // Another thread is writing its report: give it time to finish
        // before this fault ends the process.
        timespec wait{2, 0};
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

// A signal stack for the calling thread unless it has one, so that a stack
// overflow can still be reported. It lives as long as the process.
void ensure_signal_stack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
    void* mem = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = size;
    if (::sigaltstack(&ss, nullptr) != 0) ::munmap(mem, size);
}

void install_crash_filter() {
    // The first backtrace loads the unwinder, which allocates: do it now,
    // not inside the filter.
    void* warm[1];
    (void)::backtrace(warm, 1);
    ensure_signal_stack();
    struct sigaction sa {};
    sa.sa_sigaction = &on_crash;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : FATAL_SIGNALS) ::sigaction(sig, &sa, nullptr);
}

// A write to a page that may not be touched: a real access violation.
void access_violation() {
    long page = ::sysconf(_SC_PAGESIZE);
    void* p = ::mmap(nullptr, static_cast<std::size_t>(page > 0 ? page : 4096), PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) ::raise(SIGSEGV);
    *static_cast<volatile char*>(p) = 1;
    ::raise(SIGSEGV);  // not reached
}

// The run was marked unattended from within.
std::atomic<bool> UNATTENDED{false};

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Runs a program (looked up on PATH) with the argument vector and waits for
// it; false when it could not be started.
bool run_and_wait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

namespace detail {

void install_crash_reports() {
    base::set_panic_hook(&panic_hook);
    install_crash_filter();
}

void crash_test(std::string_view what) {
    if (what == "panic") base::panic("MORVEK_CRASH_TEST=panic");
    if (what == "crash") {
        // The test fault comes before telemetry starts: arm the capture as
        // its start would, so the fault leaves its record.
        if (telemetry::active()) {
            if (const auto folder = telemetry::state::telemetry_dir()) {
                std::error_code ignored;
                std::filesystem::create_directories(*folder, ignored);
                (void)telemetry::native::arm((*folder / telemetry::crash::PENDING_FILE).string());
            }
        }
        access_violation();
    }
}

}  // namespace detail

void fatal(std::string_view error) {
    std::string text = format::box_text(error, log_path());
    if (format::box_allowed(UNATTENDED.load(), &env_set))
        platform::message_box(format::BOX_TITLE, text);
}

void set_unattended() {
    UNATTENDED.store(true);
}

namespace platform {

void message_box(std::string_view title, std::string_view text) {
    std::string t(title);
    std::string body(text);
    if (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY")) {
        if (run_and_wait({"zenity", "--error", "--no-markup", "--title=" + t, "--text=" + body}))
            return;
    }
    if (env_set("DISPLAY")) {
        // xmessage would read a leading "-" as an option.
        if (body.starts_with('-')) body = std::string(" ") + body;
        (void)run_and_wait({"xmessage", "-center", "-title", t, "-buttons", "OK", body});
    }
}

}  // namespace platform
}  // namespace diag
