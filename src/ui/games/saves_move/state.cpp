/*
 * Drives the saves move as a state machine held in one shared cell, STATE. An offer is put there
 * by open_from_settings or offer_if_due, and tick then replaces the state with whatever polled
 * makes of it. A finished worker leads to Done with a summary, or back to an Offer that carries
 * the reason. SHOWN limits the automatic offer to one, and FINISHED records a successful import.
 */
#include "ui/games/saves_move/state.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/utf8.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"

namespace ui::saves_move {

namespace {

std::optional<std::string> scene_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !base::unicode::is_valid(value)) return std::nullopt;
    return std::string(value);
}

// The platform's progress line; this program has none, so it reads empty.
std::string progress_line() {
    return {};
}

// The whole text must be digits: from_chars takes no sign or leading space for an unsigned value,
// "12a" fails the end check, and a number beyond 64 bits gives an error code.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

State polled(State state) {
    if (auto* picking = std::get_if<Picking>(&state)) {
        // An empty progress line has no slash and so gives no counts, which leaves a Picking state
        // as it is.
        if (auto counts = read_progress_line(progress_line())) {
            return Moving{picking->automatic, counts};
        }
        return state;
    }
    if (auto* moving = std::get_if<Moving>(&state)) {
        // A line that does not read keeps the last counts instead of clearing them.
        if (auto counts = read_progress_line(progress_line())) moving->progress = counts;
        return state;
    }
    if (auto* running = std::get_if<Running>(&state)) {
        if (!running->worker.valid()) return state;
        // A zero wait only asks for the status, so the frame is never held up by the import.
        if (running->worker.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return state;
        }
        const bool automatic = running->automatic;
        std::optional<Outcome> outcome;
        try {
            // get() rethrows what the worker threw and uses up the future, so it can be called
            // only once. Each path below therefore leaves Running.
            outcome = running->worker.get();
        } catch (...) {
            outcome.reset();
        }
        if (!outcome) {
            diag::log("saves move: the import ended without a result");
            return Offer{automatic, std::string(i18n::tr("The folder cannot be read."))};
        }
        if (const auto* report = std::get_if<Report>(&*outcome)) {
            FINISHED.slot() = true;
            return Done{summary(*report)};
        }
        return Offer{automatic, std::get<std::string>(std::move(*outcome))};
    }
    return state;
}

}  // namespace

void open_from_settings() {
    State& s = STATE.slot();
    // A state other than Closed is kept, so a running import is not replaced by a new offer.
    if (std::holds_alternative<Closed>(s)) s = Offer{false, std::nullopt};
}

void offer_if_due(bool install_loaded) {
    if (SHOWN.slot() || open() || !std::getenv("MORVEK_SNAPSHOT")) return;
    const auto scene = scene_text("MORVEK_SCENE_SAVES_MOVE");
    if (!scene) return;
    // A scene text that stages a progress window brings no offer. While the install is not loaded
    // SHOWN stays false, so a later frame can still make the offer.
    if (!copy_fake(*scene) && install_loaded) {
        SHOWN.slot() = true;
        STATE.slot() = Offer{true, std::nullopt};
    }
}

void tick() {
    // The state is moved out and the cell reads Closed while polled runs; the result then
    // overwrites whatever the cell holds.
    State taken = std::exchange(STATE.slot(), State{Closed{}});
    STATE.slot() = polled(std::move(taken));
}

std::optional<Progress> copy_fake(std::string_view text) {
    // The outer optional tells that a progress is staged, the inner one whether it has counts.
    // This result is staged without counts.
    if (text == "copying") return Progress{};
    constexpr std::string_view PREFIX = "copying:";
    if (!text.starts_with(PREFIX)) return std::nullopt;
    std::string_view digits = text.substr(PREFIX.size());
    // One leading plus is allowed, so "copying:+40" gives 40 of 100. "copying:250" is capped at
    // 100, and "copying:" stages nothing.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    const auto n = whole_number(digits);
    if (!n) return std::nullopt;
    return Progress{Counts{100, std::min<std::uint64_t>(*n, 100)}};
}

std::optional<Progress> staged() {
    if (!std::getenv("MORVEK_SNAPSHOT")) return std::nullopt;
    const auto scene = scene_text("MORVEK_SCENE_SAVES_MOVE");
    if (!scene) return std::nullopt;
    return copy_fake(*scene);
}

std::optional<Counts> read_progress_line(std::string_view line) {
    const std::string_view t = base::unicode::trim(line);
    const std::size_t slash = t.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // Only the outer ends are trimmed: " 3/10 " reads as 3 done of 10, while "3 / 10" and "1/2/3"
    // are refused. Counts takes the total first.
    const auto done = whole_number(t.substr(0, slash));
    const auto total = whole_number(t.substr(slash + 1));
    if (!done || !total) return std::nullopt;
    return Counts{*total, *done};
}

std::string summary(const Report& r) {
    std::vector<std::string> lines;
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    if (r.moved > 0)
        lines.push_back(i18n::fill(i18n::tr("Saves moved: {n}."), {{"n", n(r.moved)}}));
    if (r.present > 0) {
        lines.push_back(
            i18n::fill(i18n::tr("Saves already in this game: {n}."), {{"n", n(r.present)}}));
    }
    if (r.other > 0) {
        lines.push_back(i18n::fill(
            i18n::tr("Saves of other maps and mods, they show when their game is played: {n}."),
            {{"n", n(r.other)}}));
    }
    // Tested before the maps and settings lines are added, so those two do not suppress it. With
    // only two maps or mods the result is this sentence followed by "Maps and mods: 2."
    if (lines.empty()) {
        lines.emplace_back(i18n::tr("No saves of this game were found in the folder."));
    }
    if (r.maps_mods) {
        lines.push_back(i18n::fill(i18n::tr("Maps and mods: {n}."), {{"n", n(*r.maps_mods)}}));
    }
    if (r.settings_kept) {
        lines.emplace_back(i18n::tr("Settings were not replaced: they are already there."));
    }
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += ' ';
        out += line;
    }
    return out;
}

void reset_for_tests() {
    STATE.slot() = Closed{};
    SHOWN.slot() = false;
    FINISHED.slot() = false;
}

}  // namespace ui::saves_move
