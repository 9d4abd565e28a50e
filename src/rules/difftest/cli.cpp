/*
 * Turns the command line into one replay: it reads the action list and the optional trace, loads
 * the install only if the list needs it, plays the actions and writes the results. The steps run
 * in that order because each depends on the one before, and the first error text ends the run.
 * cli() settles whether this is a replay at all and turns the outcome into an exit status, while
 * run() does the work between. Streams and install are reached through CliIo, so a caller can put
 * its own in their place.
 */
#include "rules/difftest/cli.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "base/atomic_file.h"
#include "base/panic.h"
#include "ka/install/dotenv.h"
#include "ka/install/locate.h"
#include "rules/difftest/replay.h"
#include "rules/difftest/runner.h"

namespace difftest {

namespace {

namespace fs = std::filesystem;

// Writes all the bytes or returns the system's error text; empty input succeeds without a call.
std::optional<std::string> write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal that arrives before anything was written is no failure; the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            return std::string(std::strerror(errno));
        }
        // write may take fewer bytes than it was given: if it takes 4 of 10, the next turn offers
        // the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

// The argument after the first one equal to `name`; none when there is no
// such argument or it is the last.
std::optional<std::string_view> value_of(const std::vector<std::string>& args,
                                         std::string_view name) {
    // The first match decides, even if the name comes again later. The returned view points into
    // args, which has to outlive it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether the list plays an install map: a new game on anything but the demo.
bool needs_install(const std::vector<Action>& actions) {
    for (const Action& a : actions) {
        if (const auto* n = std::get_if<NewGame>(&a); n && map_stem(n->map) != "demo") return true;
    }
    return false;
}

// The run after the command line's first check; a message ends it.
base::Result<void, std::string> run(const std::vector<std::string>& args, CliIo& io) {
    // Relies on cli() having found an argument after the first "--replay"; that is why list is
    // dereferenced below without a test.
    const bool look = std::find(args.begin(), args.end(), "--look") != args.end();
    const auto list = value_of(args, "--replay");
    const auto map = value_of(args, "--map");
    const auto hero = value_of(args, "--hero");
    const auto out = value_of(args, "--out");
    const auto rng_from = value_of(args, "--rng-from");

    auto actions = read_action_list(fs::path(std::string(*list)), map, hero);
    if (!actions) return base::unexpected(std::move(actions.error()));

    std::optional<Trace> trace;
    if (rng_from) {
        auto read = read_trace_file(std::string(*rng_from));
        if (!read) return base::unexpected(std::move(read.error()));
        trace = std::move(*read);
    }

    std::optional<ka::install::KaInstall> install;
    // A list that plays only the demo never asks for the install, so it runs on a machine that has
    // none. The check needs the parsed actions and so follows the reading.
    if (needs_install(*actions)) {
        auto loaded = io.install();
        if (!loaded) return base::unexpected(std::move(loaded.error()));
        install = std::move(*loaded);
    }

    // A null install tells the replay that none was loaded.
    auto result = replay_traced(install ? &*install : nullptr, *actions, trace);
    if (!result) return base::unexpected(std::move(result.error()));

    std::string notes;
    // Notes go to standard error, which keeps standard output to state lines that another program
    // can read.
    for (const std::string& note : result->notes) notes += fmt::format("note: {}\n", note);
    if (!notes.empty()) io.err(notes);

    const std::string states = state_lines(*result, look);
    // Without "--out" the run lines are not made at all; only the states are written.
    if (!out) {
        if (auto failed = io.out(states)) return base::unexpected(std::move(*failed));
        return {};
    }
    const fs::path folder{std::string(*out)};
    std::error_code ec;
    // Makes missing parents too, and a folder that already exists is not an error.
    fs::create_directories(folder, ec);
    if (ec) return base::unexpected(fmt::format("{}: {}", *out, ec.message()));
    const fs::path state_file = folder / "morvek.jsonl";
    if (auto written = base::write_atomically(state_file, states); !written) {
        return base::unexpected(fmt::format("{}: {}", state_file.string(), written.error().text));
    }
    const fs::path run_file = folder / "morvek-run.jsonl";
    if (auto written = base::write_atomically(run_file, run_lines(*result)); !written) {
        return base::unexpected(fmt::format("{}: {}", run_file.string(), written.error().text));
    }
    return {};
}

}  // namespace

std::optional<std::string> ProcessIo::out(std::string_view bytes) {
    return write_fd(STDOUT_FILENO, bytes);
}

// A failed write is dropped, as there is no further stream to report it on.
void ProcessIo::err(std::string_view bytes) {
    (void)write_fd(STDERR_FILENO, bytes);
}

base::Result<ka::install::KaInstall, std::string> ProcessIo::install() {
    // Comes before locate(), so that settings from the .env file are in place when the folder is
    // looked for.
    ka::install::load_dotenv();
    const auto folder = ka::install::locate();
    if (!folder)
        return base::unexpected(std::string("no Kovendar Ages install (set MORVEK_KA_DIR)"));
    auto loaded = ka::install::KaInstall::load(*folder);
    if (!loaded) {
        return base::unexpected(
            fmt::format("install {}: {}", folder->string(), loaded.error().message()));
    }
    return std::move(*loaded);
}

std::optional<int> cli(const std::vector<std::string>& args) {
    ProcessIo io;
    return cli(args, io);
}

std::optional<int> cli(const std::vector<std::string>& args, CliIo& io) {
    const auto at = std::find(args.begin(), args.end(), "--replay");
    if (at == args.end()) return std::nullopt;
    if (at + 1 == args.end()) {
        io.err("--replay needs an action list\n");
        return 2;
    }
    try {
        // A Panic thrown in here becomes status 101, beside the 0, 1 and 2 of the other outcomes;
        // other exceptions pass through to the caller.
        if (auto done = run(args, io); !done) {
            // A file past the reading bound is the command line's refusal.
            const bool too_large = done.error().ends_with(TOO_LARGE);
            // The prefix is chosen by the end of the message, so an error about size has to keep
            // TOO_LARGE as its last words. Such a message is headed "--replay: ", the others
            // "replay: ".
            io.err(fmt::format("{}: {}\n", too_large ? "--replay" : "replay", done.error()));
            return 1;
        }
    } catch (const base::Panic&) {
        // The panic hook has reported it; the status is the program's own.
        return 101;
    }
    return 0;
}

}  // namespace difftest
