// Process entry.
#include <cstdio>

#include "base/thread.h"
#include "diag.h"

int main(int, char**) {
    base::set_main_thread();
    diag::init();
    diag::step("started");
    auto ran = base::run_root(
        [] { std::puts("Morvek: the game window is not built yet; the rules libraries are."); });
    diag::step("quitting");
    return ran ? 0 : 101;
}
