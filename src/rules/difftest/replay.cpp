/*
 * Plays a list of actions through one Runner and turns what it gathers into text. replay_traced()
 * applies the actions in turn and empties the draw log, notes and events after each, so every
 * record belongs to one step. state_lines() then writes the states, and run_lines() the events,
 * draws, battle figures and notes. The two sides share the step number and the "step N: " prefix
 * of the notes, by which the records are put together again.
 */
#include "rules/difftest/replay.h"

#include <fmt/format.h>

#include <map>
#include <utility>

#include "record/record.h"
#include "rules/difftest/runner.h"

namespace difftest {

namespace {

// The draw log of this thread, on for the object's lifetime.
class DrawLog {
  public:
    // Logging stops in the destructor, so it also ends when a replay returns early with an error.
    // Copying is ruled out because a second object would stop the log too soon.
    DrawLog() { rules::rng::trace::start(); }
    ~DrawLog() { rules::rng::trace::stop(); }
    DrawLog(const DrawLog&) = delete;
    DrawLog& operator=(const DrawLog&) = delete;
};

// The call sites' texts, made once each: a run draws from few places.
class Sites {
  public:
    const std::string& of(const std::source_location& at) {
        // The key holds the file name's pointer, not its text, which makes the lookup cheap. One
        // file known by two pointers would just get two equal entries.
        const Key k{at.file_name(), at.line()};
        auto it = texts_.find(k);
        if (it == texts_.end()) it = texts_.emplace(k, draw_site(at)).first;
        // The reference stays good while more sites are added, as a map does not move its
        // elements.
        return it->second;
    }

  private:
    using Key = std::pair<const char*, std::uint_least32_t>;
    std::map<Key, std::string> texts_;
};

// One draw is an array of three: n, the state and the call site.
void write_draw(record::Writer& out, const rules::rng::trace::Draw& d, Sites& sites) {
    out.begin_array();
    out.write_i64(d.n);
    out.write_u64(d.state);
    out.write_string(sites.of(d.at));
    out.end_array();
}

// The room for `count` lines like the first one, of `first` bytes, and a
// quarter more; at most 256 MiB, past which the text grows as it goes.
std::size_t foretold(std::size_t first, std::size_t count) {
    constexpr std::size_t LIMIT = std::size_t{256} << 20;
    const std::size_t lines = count + count / 4 + 1;
    // A first line of 200 bytes and a count of 100 give 126 lines, so 25200 bytes. The limit is
    // divided by first instead of multiplying first by lines, so the check cannot overflow; a
    // first of 0 gives 0.
    return first != 0 && lines > LIMIT / first ? LIMIT : first * lines;
}

}  // namespace

base::Result<Replay, std::string> replay_traced(const ka::install::KaInstall* install,
                                                const std::vector<Action>& actions,
                                                const std::optional<Trace>& trace) {
    const DrawLog log;
    Runner runner(install);
    Replay run;
    run.draws.reserve(actions.size());
    run.raws.reserve(actions.size());
    run.looks.reserve(actions.size());
    run.av.reserve(actions.size());
    run.states.reserve(actions.size());
    for (std::size_t j = 0; j < actions.size(); ++j) {
        // Entry j - 1 of the trace is the state that action j starts from, so action 3 gets entry
        // 2 and action 0 none. Once the trace runs out, the generator carries on from its own
        // state.
        if (j >= 1 && trace && j - 1 < trace->size() && runner.game) {
            runner.game->rng.state = (*trace)[j - 1];
        }
        auto played = runner.apply(actions[j]);
        // Taken after every action, so the next one starts with an empty log.
        run.draws.push_back(rules::rng::trace::take());
        if (!played) return base::unexpected(fmt::format("action {}: {}", j, played.error()));
        for (std::string& note : runner.notes) {
            run.notes.push_back(fmt::format("step {}: {}", j, note));
        }
        runner.notes.clear();
        // An action may leave no state, so states can be shorter than the other lists; each state
        // carries its step for that reason.
        if (auto s = runner.state(j)) run.states.push_back(std::move(*s));
        run.raws.push_back(runner.raw());
        run.looks.push_back(runner.look());
        // Hands over the events and leaves an empty list for the next action.
        run.av.push_back(std::exchange(runner.av.events, {}));
    }
    return run;
}

std::string draw_site(const std::source_location& at) {
    std::string_view file = at.file_name();
    if (file.starts_with("src/")) {
        file.remove_prefix(4);
    } else if (const std::size_t src = file.rfind("/src/"); src != std::string_view::npos) {
        file.remove_prefix(src + 5);
    }
    return fmt::format("{}:{}", file, at.line());
}

std::string state_lines(const Replay& run, bool look) {
    std::string out;
    for (const State& s : run.states) {
        const record::Value* view = nullptr;
        // Looked up by step and not by position, since the states may have gaps.
        if (look && s.step < run.looks.size()) view = &run.looks[static_cast<std::size_t>(s.step)];
        append_state_line(out, s, view);
        // After the first line its length is known, and room for the rest is reserved once.
        if (&s == &run.states.front()) out.reserve(foretold(out.size(), run.states.size()));
    }
    return out;
}

std::string run_lines(const Replay& run) {
    std::string out;
    std::string line;  // each line apart: see append_state_line
    Sites sites;
    // Notes are in run order, so those of step i follow those of the steps
    // before it.
    std::size_t note = 0;
    for (std::size_t i = 0; i < run.draws.size(); ++i) {
        // The colon and space are part of the match; without them "step 1" would also take the
        // notes of step 10.
        const std::string prefix = fmt::format("step {}: ", i);
        line.clear();
        {
            // The writer has a block of its own, so it is gone before the finished line is
            // appended.
            record::Writer w(line);
            w.begin_object();
            w.key("av");
            w.begin_array();
            if (i < run.av.size()) {
                for (const av::AvEvent& e : run.av[i]) av::to_json(w, e);
            }
            w.end_array();
            w.key("draw");
            w.begin_array();
            for (const auto& d : run.draws[i]) write_draw(w, d, sites);
            w.end_array();
            w.key("meta");
            if (i < run.raws.size()) {
                record::write_value(w, run.raws[i]);
            } else {
                w.write_null();
            }
            w.key("note");
            w.begin_array();
            // The position runs on from step to step, so the notes are passed through once in all;
            // a step without notes leaves it where it is.
            while (note < run.notes.size() && run.notes[note].starts_with(prefix)) {
                w.write_string(run.notes[note++]);
            }
            w.end_array();
            w.key("step");
            w.write_u64(i);
            w.end_object();
        }
        // The added 1 stands for the line break that follows each line.
        if (i == 0) out.reserve(foretold(line.size() + 1, run.draws.size()));
        out += line;
        out.push_back('\n');
    }
    return out;
}

}  // namespace difftest
