// Process entry.
#include <cstdio>

#include "base/thread.h"
#include "diag.h"
#include "lab.h"

int main(int, char**) {
    base::set_main_thread();
    // A panic on the main thread has been reported (and shown) by the panic
    // hook when it reaches this root; the process then ends with a failure.
    auto ran = base::run_root([] {
        diag::init();
        lab::set(lab::Flags::from_env());
        diag::step("started");
        std::puts("Morvek: the game window is not built yet; the rules libraries are.");
        diag::step("quitting");
    });
    return ran ? 0 : 101;
}
