/*
 * Writes the trailer's lines to the diagnostics log and, in a shot's plan run, to standard output,
 * flushed after each line. A warning goes to standard error first and then through log, so a plan
 * run shows it on both streams.
 */
#include "ui/trailer/log.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "runtime/diag.h"
#include "ui/core/trailer.h"

namespace ui::trailer {

void log(std::string_view text) {
    diag::log("trailer: " + std::string(text));
    const auto& config = CONFIG::get();
    if (config && config->mode == Mode::Plan && config->kind == Kind::Shot) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void warn(std::string_view text) {
    std::string line = "trailer warning: " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    log("warning: " + std::string(text));
}

double wall_seconds() {
    static const auto START = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - START).count();
}

}  // namespace ui::trailer
