/*
 * Gathers the facts of a native fault and formats them by hand into a static buffer as the pending
 * crash record. arm has to run first: it stores the path and the load address, and on_fault
 * returns at once without it. on_fault copies the shared texts to its stack, fills a Report, and
 * sends it through format_report and write_record twice, the fuller text replacing the first in
 * the same file.
 */
#include "runtime/telemetry/native.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "base/atomic_file.h"

namespace telemetry::native {

std::atomic<bool> ARMED{false};
char PATH[PATH_CAP] = {};
std::atomic<std::uint64_t> MODULE_BASE{0};
std::atomic<bool> IN_HANDLER{false};
std::atomic<bool> PANICKED{false};
char SCREEN_BUF[SCREEN_CAP] = {};
std::atomic<std::uint64_t> SCREEN_LEN{0};
std::atomic<std::uint64_t> HOOK_ENTRIES{0};
std::atomic<bool> HOOK_MSG_CLAIMED{false};
char HOOK_MSG_BUF[HOOK_MSG_CAP] = {};
std::atomic<std::size_t> HOOK_MSG_LEN{0};
char REPORT[REPORT_CAP] = {};

namespace {

constexpr char DIGITS[] = "0123456789abcdef";

// The first object of the list is the program itself.
int first_object(dl_phdr_info* info, std::size_t, void* out) {
    *static_cast<std::uint64_t*>(out) = static_cast<std::uint64_t>(info->dlpi_addr);
    // A non-zero result ends the walk of dl_iterate_phdr, so later objects cannot overwrite the
    // address.
    return 1;
}

void write_record(std::size_t len) {
    // Zero is how format_report says that the text did not fit. Leaving before the open, which
    // truncates, keeps the frameless record on disk when the one with frames is too long.
    if (len == 0) return;
    const int fd = base::open_in_place(PATH, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so each turn goes on from where the last one ended.
    while (done < len) {
        const ssize_t n = ::write(fd, REPORT + done, len - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

void Out::dec(std::uint64_t v) {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits.
    char digits[20];
    int n = 0;
    // Digits come lowest first and are put out in reverse: 305 is gathered as 5, 0, 3. Testing at
    // the end lets 0 give one digit.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) put(digits[--n]);
}

void Out::addr(std::uint64_t v) {
    put('0');
    put('x');
    for (int shift = 60; shift >= 0; shift -= 4) put(DIGITS[(v >> shift) & 15]);
}

void Out::hex(std::uint64_t v) {
    // Skipping stops at shift 0, so zero still gives one digit. For 0x1a0 the shift falls from 60
    // to 8, and 1, a and 0 follow.
    int shift = 60;
    while (shift > 0 && ((v >> shift) & 15) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) put(DIGITS[(v >> shift) & 15]);
}

void Out::escaped(std::string_view s) {
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n') {
            text("\\n");
        } else if (b == '"') {
            text("\\\"");
        } else if (b == '\\') {
            text("\\\\");
        } else if (b < 32 || b == 127) {
            put(' ');
        } else {
            // Bytes from 128 up pass unchanged, which keeps UTF-8 text whole.
            put(c);
        }
    }
}

std::size_t format_report(char* buf, std::size_t cap, const Report& r) {
    Out out{buf, cap};
    // The keys are those of crash::Pending, in the same order, so both kinds of crash leave a
    // record of one shape.
    out.text("{\"at\":");
    out.dec(r.time);
    out.text(",\"screen\":\"");
    out.escaped(r.screen);
    out.text("\",\"panic_text\":\"native crash: Windows exception 0x");
    for (int shift = 28; shift >= 0; shift -= 4)
        out.put("0123456789ABCDEF"[(r.code >> shift) & 15]);
    out.text("\\nfault address: ");
    out.addr(r.fault_address);
    out.text("\\nmodule base: ");
    out.addr(r.module_base);
    out.text("\\nframes:");
    for (std::size_t i = 0; i < r.frame_count; ++i) {
        out.text("\\n");
        out.addr(r.frames[i]);
        // A frame below the base would wrap around in the subtraction, so it is printed as an
        // address alone. With base 0x400000, frame 0x401a2b gets the offset 1a2b.
        if (r.module_base != 0 && r.frames[i] >= r.module_base) {
            out.text(" morvek+0x");
            out.hex(r.frames[i] - r.module_base);
        }
    }
    out.text("\\npanic hook: entered ");
    out.dec(r.hook_entries);
    if (!r.panic_message.empty()) {
        out.text("\\npanic message: ");
        out.escaped(r.panic_message);
    }
    out.text("\"}");
    // A cut text would be broken JSON, so one dropped byte anywhere makes the whole result 0.
    return out.fits ? out.pos : 0;
}

bool arm(std::string_view path) {
    // A later call changes nothing, even with another path.
    if (ARMED.load()) return true;
    // The strict bound leaves room for the zero byte: a path of 1023 bytes ends at index 1022 and
    // the terminator takes 1023.
    if (path.empty() || path.size() >= PATH_CAP || path.find('\0') != std::string_view::npos) {
        return false;
    }
    for (std::size_t i = 0; i < path.size(); ++i) PATH[i] = path[i];
    PATH[path.size()] = '\0';
    std::uint64_t base = 0;
    dl_iterate_phdr(&first_object, &base);
    MODULE_BASE.store(base);
    // Set last, because on_fault reads the path and the base once it has seen this flag.
    ARMED.store(true);
    return true;
}

void on_fault(std::uint32_t code, std::uint64_t fault_address) noexcept {
    if (!ARMED.load()) return;
    // The exchange lets a single entry through: a fault raised by the handler itself, or by
    // another thread meanwhile, finds the flag set and returns.
    if (IN_HANDLER.exchange(true) || PANICKED.load()) return;
    char screen[SCREEN_CAP];
    // The minimum keeps the copy inside the buffer whatever length is read. Both reports then use
    // this one copy, even if the screen changes between them.
    const std::size_t screen_len =
        std::min<std::uint64_t>(SCREEN_LEN.load(std::memory_order_acquire), SCREEN_USED);
    for (std::size_t i = 0; i < screen_len; ++i) screen[i] = SCREEN_BUF[i];
    char message[HOOK_MSG_CAP];
    const std::size_t message_len =
        std::min<std::size_t>(HOOK_MSG_LEN.load(std::memory_order_acquire), HOOK_MSG_CAP);
    for (std::size_t i = 0; i < message_len; ++i) message[i] = HOOK_MSG_BUF[i];
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);

    Report report;
    report.code = code;
    report.fault_address = code == ACCESS_VIOLATION ? fault_address : 0;
    report.module_base = MODULE_BASE.load();
    report.time = now.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(now.tv_sec);
    report.hook_entries = HOOK_ENTRIES.load();
    report.screen = std::string_view(screen, screen_len);
    report.panic_message = std::string_view(message, message_len);
    // First without frames, so a record stays even when the walk fails.
    write_record(format_report(REPORT, REPORT_CAP, report));

    void* raw[MAX_FRAMES];
    const int n = ::backtrace(raw, static_cast<int>(MAX_FRAMES));
    std::uint64_t frames[MAX_FRAMES];
    // The innermost call comes first, so the list opens with the handler's own frame.
    for (int i = 0; i < n; ++i) frames[i] = reinterpret_cast<std::uintptr_t>(raw[i]);
    report.frames = frames;
    report.frame_count = n > 0 ? static_cast<std::size_t>(n) : 0;
    write_record(format_report(REPORT, REPORT_CAP, report));
}

}  // namespace telemetry::native

namespace telemetry {

bool active() {
    const char* telemetry = std::getenv("MORVEK_TELEMETRY");
    if (telemetry && std::string_view(telemetry) == "off") return false;
    // For these two variables being set is enough, even to an empty value.
    return !std::getenv("MORVEK_SNAPSHOT") && !std::getenv("MORVEK_SCENE");
}

}  // namespace telemetry
