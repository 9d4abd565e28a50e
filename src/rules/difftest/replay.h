// A harness run: an action list played through the runner with the random
// draws logged, optionally kept in step with a reference's generator states,
// and the lines the run writes.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "record/value.h"
#include "rules/battle/av.h"
#include "rules/difftest/actions.h"
#include "rules/difftest/state.h"
#include "rules/difftest/trace.h"
#include "rules/world/rng.h"

namespace ka::install {
struct KaInstall;
}

namespace difftest {

// What a run gathers, per action unless said otherwise.
struct Replay {
    std::vector<State> states;       // one per action after which a game is held
    std::vector<std::string> notes;  // the whole run's, each "step {j}: {note}"
    std::vector<std::vector<rules::rng::trace::Draw>> draws;
    std::vector<record::Value> raws;
    std::vector<record::Value> looks;
    std::vector<std::vector<av::AvEvent>> av;
};

// Plays the actions on a fresh runner holding the install (if any) with this
// thread's draw log on. Before action j ≥ 1 a game's generator takes trace
// entry j − 1 when there is one. A failing action ends the run with
// "action {j}: {error}" and nothing of it.
base::Result<Replay, std::string> replay_traced(const ka::install::KaInstall* install,
                                                const std::vector<Action>& actions,
                                                const std::optional<Trace>& trace);

// The draw's call site as "file:line", the file from its source folder on.
std::string draw_site(const std::source_location& at);

// One state line per state, with the look of the same step when `look`.
std::string state_lines(const Replay& run, bool look);
// One run line per action: its cues, draws, battle figures, notes and step.
std::string run_lines(const Replay& run);

}  // namespace difftest
