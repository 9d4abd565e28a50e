/*
 * Holds the process's single trailer configuration and answers from it which trailer work runs.
 */
#include "ui/core/trailer.h"

#include <mutex>

namespace ui::trailer {

std::string_view to_string(Mode mode) {
    switch (mode) {
        case Mode::Render:
            return "Render";
        case Mode::Plan:
            return "Plan";
        case Mode::Preview:
            return "Preview";
        case Mode::Fly:
            return "Fly";
    }
    return "Render";
}

namespace {
std::once_flag ONCE;
std::optional<Config> CELL;
}  // namespace

namespace CONFIG {

bool set(Config config) {
    bool stored = false;
    // The lambda runs for the first call alone, so a later config is dropped and stored stays
    // false.
    std::call_once(ONCE, [&] {
        CELL = std::move(config);
        stored = true;
    });
    return stored;
}

// Reads without the once flag, so set must have finished before another thread calls this.
const std::optional<Config>& get() {
    return CELL;
}

}  // namespace CONFIG

bool working() {
    const auto& c = CONFIG::get();
    return c && c->kind != Kind::Off;
}

bool shot_run() {
    const auto& c = CONFIG::get();
    return c && c->kind == Kind::Shot && c->mode != Mode::Fly && c->shot;
}

}  // namespace ui::trailer
