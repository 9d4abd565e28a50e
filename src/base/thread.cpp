/*
 * Runs each spawned body inside a catch-all, so that an exception becomes an error value for the
 * joiner instead of ending the process. try_spawn makes one Shared block owned by both the Thread
 * handle and the new thread's closure; the thread stores its outcome there as its last step, and
 * join reads it only after the thread has ended, so no lock is needed. The name and the
 * main-thread mark are thread-local: each thread sees only what was set on itself.
 */
#include "base/thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <system_error>

#include "base/panic.h"

namespace base {
namespace {

thread_local std::optional<std::string> NAME;
thread_local bool MAIN = false;

// A signal stack for the thread's life, so that a fault handler can still
// run (and report) when the thread overflows its own stack. A thread that
// already has one (a sanitizer's) keeps it.
class SignalStack {
  public:
    SignalStack() {
        stack_t current{};
        // Returning here leaves mem_ null, which tells the destructor that the stack in place is
        // not its own to disable or unmap.
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
        size_ = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
        void* mem =
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mem == MAP_FAILED) return;
        stack_t ss{};
        ss.ss_sp = mem;
        ss.ss_size = size_;
        if (sigaltstack(&ss, nullptr) != 0) {
            munmap(mem, size_);
            return;
        }
        mem_ = mem;
    }
    ~SignalStack() {
        if (!mem_) return;
        stack_t off{};
        // Disabled before the unmapping, or the kernel would still hold the address of memory that
        // is gone.
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(mem_, size_);
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

  private:
    void* mem_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

const std::optional<std::string>& thread_name() {
    return NAME;
}

void set_main_thread() {
    MAIN = true;
    NAME = "main";
}

bool is_main_thread() {
    return MAIN;
}

Result<void, std::string> run_root(const std::function<void()>& body) {
    try {
        body();
        return {};
    } catch (const Panic& p) {
        return err(p.info().message);
    } catch (const std::exception& e) {
        // File and line name this handler, not the place of the throw, which a caught exception
        // does not carry.
        PanicInfo info{e.what(), __FILE__, static_cast<unsigned>(__LINE__)};
        report_panic(info);
        return err(info.message);
    } catch (...) {
        PanicInfo info{"(no message)", __FILE__, static_cast<unsigned>(__LINE__)};
        report_panic(info);
        return err(info.message);
    }
}

struct Thread::Shared {
    Result<void, std::string> outcome;
};

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // Assigning over a joinable std::thread would call std::terminate, so the old thread is
        // waited for first; the assignment blocks until it ends.
        if (thread_.joinable()) thread_.join();
        thread_ = std::move(other.thread_);
        shared_ = std::move(other.shared_);
    }
    return *this;
}

Thread::~Thread() {
    if (thread_.joinable()) thread_.join();
}

Result<void, std::string> Thread::join() {
    // Also the answer to a second join, and to a join after detach or after the handle was moved
    // from.
    if (!thread_.joinable()) return err(std::string("thread was not running"));
    thread_.join();
    return shared_->outcome;
}

Result<Thread, std::string> try_spawn(std::string name, std::function<void()> body) {
    Thread t;
    t.shared_ = std::make_shared<Thread::Shared>();
    try {
        t.thread_ = std::thread(
            [shared = t.shared_, name = std::move(name), body = std::move(body)]() mutable {
                SignalStack signal_stack;
                NAME = name;
                // The kernel keeps at most 15 bytes of a thread's name.
                std::string shortname = name.substr(0, 15);
                // A longer name would be refused whole, not cut: "background-uploader" is set as
                // "background-uplo", while NAME keeps it all.
                pthread_setname_np(pthread_self(), shortname.c_str());
                shared->outcome = run_root(body);
            });
    } catch (const std::system_error& e) {
        return err(std::string(e.what()));
    }
    return t;
}

Thread spawn(std::string name, std::function<void()> body) {
    auto t = try_spawn(std::move(name), std::move(body));
    if (!t) panic("cannot start a thread: " + t.error());
    return std::move(*t);
}

}  // namespace base
