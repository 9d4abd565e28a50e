#include "base/thread.h"

#include <pthread.h>

#include <system_error>

#include "base/panic.h"

namespace base {
namespace {

thread_local std::optional<std::string> NAME;
thread_local bool MAIN = false;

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
                NAME = name;
                // The kernel keeps at most 15 bytes of a thread's name.
                std::string shortname = name.substr(0, 15);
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
