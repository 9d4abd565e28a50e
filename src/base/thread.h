// Named threads whose root catches panics: a panic ends only its own thread,
// and the joiner sees that it failed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.h"

namespace base {

// The calling thread's name: the one given to `spawn`, "main" for the thread
// that called `set_main_thread`, or nullopt for any other thread.
const std::optional<std::string>& thread_name();

// Marks the calling thread as the program's main thread (named "main").
void set_main_thread();
bool is_main_thread();

// Runs `body` as a thread root: a `Panic` (already reported) or a foreign
// exception (reported here) is caught and its message returned as the error.
Result<void, std::string> run_root(const std::function<void()>& body);

class Thread {
  public:
    Thread() = default;
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) noexcept;
    ~Thread();  // joins

    bool joinable() const { return thread_.joinable(); }
    // Waits for the thread; the error holds the panic message if it panicked.
    Result<void, std::string> join();
    // Lets the thread run on by itself; it is then never joined.
    void detach() {
        if (thread_.joinable()) thread_.detach();
    }

  private:
    friend Result<Thread, std::string> try_spawn(std::string, std::function<void()>);
    struct Shared;
    std::thread thread_;
    std::shared_ptr<Shared> shared_;
};

// Starts a named thread; the error is the system's reason when it refuses.
Result<Thread, std::string> try_spawn(std::string name, std::function<void()> body);
// As try_spawn, but a refusal is a panic.
Thread spawn(std::string name, std::function<void()> body);

}  // namespace base
