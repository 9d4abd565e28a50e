/*
 * Keeps one process-wide hook in an atomic pointer, which a panic calls before it throws.
 */
#include "base/panic.h"

#include <atomic>
#include <cstdio>

namespace base {
namespace {

void default_hook(const PanicInfo& info) {
    std::fprintf(stderr, "panic at %s:%u: %s\n", info.file.c_str(), info.line,
                 info.message.c_str());
}

std::atomic<PanicHook> HOOK{&default_hook};

}  // namespace

PanicHook set_panic_hook(PanicHook hook) {
    // A null hook puts the default back, so the pointer is never null when report_panic calls
    // through it.
    return HOOK.exchange(hook ? hook : &default_hook);
}

void report_panic(const PanicInfo& info) {
    HOOK.load()(info);
}

void panic(std::string_view message, std::source_location where) {
    PanicInfo info{std::string(message), where.file_name(), static_cast<unsigned>(where.line())};
    report_panic(info);
    throw Panic(std::move(info));
}

}  // namespace base
