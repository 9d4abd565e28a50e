// Harness runs: the trace reader, the traced run and the lines it writes.
#include "rules/difftest/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/record.h"
#include "rules/difftest/runner.h"
#include "rules/game/routes.h"
#include "rules/hook/hook.h"
#include "support/support.h"

namespace replay_test {

using difftest::Action;

// The tests lean on the positions in this list: action 2 is the Snapshot, action 3 the long wait
// that must draw numbers, and action 4 the key that leaves a note. Moving one means changing the
// step numbers below.
std::vector<Action> demo_list() {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    return {difftest::NewGame{"demo", 1, std::nullopt},
            difftest::Wait{1},
            difftest::Snapshot{},
            difftest::Wait{4},
            difftest::Key{"F9"},  // a key the runner does not apply: a note
            difftest::Wait{1}};
}

TEST(DifftestTrace, Reading) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> trace;
        // Empty means the text must be read. An ending of ": " means only the start is compared,
        // since the parser's own words follow; any other text must match in full.
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"\n \n\t\r\n", {}, ""},
        {"{\"step\":0,\"rng\":5}\n{\"rng\":4294967296,\"step\":1}", {5, 0}, ""},
        {"{\"step\":0,\"rng\":1,\"map\":\"demo\"}\r\n\r\n  \n{\"step\":1,\"rng\":4294967297}\r\n",
         {1, 1},
         ""},
        {"{\"step\":0,\"rng\":1}\n\n{\"step\":1,", {}, "t.jsonl: line 2: "},
        {"{\"rng\":1}", {}, "t.jsonl: line 1: no step"},
        {"{\"step\":-1,\"rng\":1}", {}, "t.jsonl: line 1: no step"},
        {"{\"step\":0.0,\"rng\":1}", {}, "t.jsonl: line 1: no step"},
        {"{\"step\":\"0\",\"rng\":1}", {}, "t.jsonl: line 1: no step"},
        {"[0,1]", {}, "t.jsonl: line 1: no step"},
        {"{\"step\":0,\"rng\":-1}", {}, "t.jsonl: line 1: no rng"},
        {"{\"step\":0,\"rng\":2.5}", {}, "t.jsonl: line 1: no rng"},
        {"{\"step\":0,\"rng\":null}", {}, "t.jsonl: line 1: no rng"},
        // The rng is checked before the order.
        {"{\"step\":3}", {}, "t.jsonl: line 1: no rng"},
        {"{\"step\":0,\"rng\":1}\n\n{\"step\":2,\"rng\":1}",
         {},
         "t.jsonl: line 2: step 2, expected 1"},
        {"{\"step\":1,\"rng\":1}", {}, "t.jsonl: line 1: step 1, expected 0"},
    };
    for (const auto& c : cases) {
        const auto r = difftest::read_trace(c.text, "t.jsonl");
        if (c.error.empty()) {
            // The error is read only if the assertion fails, which matters because a successful
            // result has none to read.
            ASSERT_TRUE(r) << c.text << ": " << r.error();
            EXPECT_EQ(*r, c.trace) << c.text;
        } else {
            ASSERT_FALSE(r) << c.text;
            if (c.error.ends_with(": ")) {
                EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
                EXPECT_GT(r.error().size(), c.error.size());
            } else {
                EXPECT_EQ(r.error(), c.error);
            }
        }
    }
}

TEST(DifftestTrace, Files) {
    testing_support::TempDir dir;
    const std::string path = (dir / "trace.jsonl").string();
    testing_support::write_file(path, "{\"step\":0,\"rng\":7}\n{\"step\":1,\"rng\":8}\n");
    EXPECT_EQ(difftest::read_trace_file(path).value(), (difftest::Trace{7, 8}));
    const std::string missing = (dir / "none.jsonl").string();
    // The message is the path followed by the system's text for the error. For the directory below
    // only the path is compared, so the reason may be worded in any way.
    EXPECT_EQ(difftest::read_trace_file(missing).error(), missing + ": No such file or directory");
    EXPECT_TRUE(difftest::read_trace_file(dir.path().string())
                    .error()
                    .starts_with(dir.path().string() + ": "));
}

TEST(DifftestReplay, OneRecordPerActionAndNotesByStep) {
    const auto list = demo_list();
    const auto run = difftest::replay_traced(nullptr, list, std::nullopt);
    ASSERT_TRUE(run) << run.error();
    // This has to stop the test on a mismatch, as the lines below index into the records by action
    // number.
    ASSERT_EQ(run->states.size(), list.size());
    for (std::size_t j = 0; j < list.size(); ++j) EXPECT_EQ(run->states[j].step, j);
    EXPECT_EQ(run->draws.size(), list.size());
    EXPECT_EQ(run->looks.size(), list.size());
    EXPECT_EQ(run->raws.size(), list.size());
    EXPECT_EQ(run->av.size(), list.size());
    EXPECT_EQ(run->notes, (std::vector<std::string>{"step 4: key F9: not applied"}));
    EXPECT_FALSE(run->av[0].empty());  // the new game's sounds
    EXPECT_EQ(run->av[0][0].name, "MainMenuSelect-1");
    // The waits draw numbers; each draw log holds only its own action's.
    EXPECT_FALSE(run->draws[3].empty());
    // A draw's state is the generator's before that draw. If the Snapshot draws at all, its first
    // entry must therefore start where action 1 ended.
    EXPECT_TRUE(run->draws[2].empty() || run->draws[2].front().state == run->states[1].rng);
    // The log is off again.
    EXPECT_FALSE(rules::rng::trace::DRAWS.slot().has_value());

    // The same list gives the same records.
    const auto again = difftest::replay_traced(nullptr, list, std::nullopt);
    ASSERT_TRUE(again);
    // The states are compared directly, and the draws, sounds and notes through the text of their
    // run lines.
    EXPECT_EQ(again->states, run->states);
    EXPECT_EQ(difftest::run_lines(*again), difftest::run_lines(*run));
}

TEST(DifftestReplay, FailureAtAnActionReturnsOnlyItsMessage) {
    auto list = demo_list();
    // Keeps actions 0 to 3, so the bad new game lands at index 4, the number the message must
    // name.
    list.resize(4);
    list.push_back(difftest::NewGame{"nowhere", 1, std::nullopt});
    const auto run = difftest::replay_traced(nullptr, list, std::nullopt);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), "action 4: map nowhere: no install, only the demo");
    // The draw log must be switched off on the failing path too, or later code on this slot would
    // go on logging.
    EXPECT_FALSE(rules::rng::trace::DRAWS.slot().has_value());

    // A list that doesn't begin with a new game fails at its first action, with a message and no
    // crash on the absent game.
    const auto no_game = difftest::replay_traced(nullptr, {difftest::Wait{1}}, std::nullopt);
    EXPECT_EQ(no_game.error(), "action 0: no game: the list must start with new_game");
}

TEST(DifftestReplay, TraceSetsTheGeneratorBeforeTheNextAction) {
    const auto list = demo_list();
    const auto plain = difftest::replay_traced(nullptr, list, std::nullopt).value();

    // Its own states as the trace: nothing changes.
    difftest::Trace own;
    // Entry k is the state after action k, which is just what the generator holds before action k
    // + 1. Setting it again must change nothing.
    for (const auto& s : plain.states) own.push_back(s.rng);
    const auto same = difftest::replay_traced(nullptr, list, own).value();
    EXPECT_EQ(same.states, plain.states);

    // Entry k is taken before action k + 1, never before action 0; past the
    // trace's end the run keeps its own state.
    const difftest::Trace shifted = {plain.states[0].rng, plain.states[1].rng,
                                     plain.states[2].rng + 1000};
    const auto moved = difftest::replay_traced(nullptr, list, shifted).value();
    // The first two entries repeat the run's own states, and the changed third is used only before
    // action 3. States 0 to 2 must therefore stay as they were.
    EXPECT_EQ(moved.states[0], plain.states[0]);
    EXPECT_EQ(moved.states[2], plain.states[2]);
    ASSERT_FALSE(moved.draws[3].empty());
    EXPECT_EQ(moved.draws[3].front().state, plain.states[2].rng + 1000);
    // The trace has three entries, so nothing is set before action 4. It must go on from here: its
    // first draw starts at this state, or with no draw the state is unchanged.
    const std::uint32_t after3 = moved.states[3].rng;
    if (moved.draws[4].empty()) {
        EXPECT_EQ(moved.states[4].rng, after3);
    } else {
        EXPECT_EQ(moved.draws[4].front().state, after3);
    }
}

TEST(DifftestReplay, StateAndRunLines) {
    auto list = demo_list();
    const auto run = difftest::replay_traced(nullptr, list, std::nullopt).value();

    // Both texts come from the same run, so the flag alone decides whether the looks are written.
    const std::string states = difftest::state_lines(run, false);
    const std::string looked = difftest::state_lines(run, true);
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < looked.size()) {
        const std::size_t end = looked.find('\n', at);
        // The last line must end in a newline as well; without it the search finds nothing and the
        // test stops here.
        ASSERT_NE(end, std::string::npos);
        const auto v = record::parse(std::string_view(looked).substr(at, end - at)).value();
        // The look is the one taken after the same action.
        EXPECT_EQ(*v.find("look"), run.looks[lines]);
        EXPECT_EQ(v.find("step")->as_u64(), lines);
        at = end + 1;
        ++lines;
    }
    EXPECT_EQ(lines, list.size());
    // Without the flag the key is left out entirely, not written as null.
    EXPECT_EQ(states.find("\"look\""), std::string::npos);

    const std::string runs = difftest::run_lines(run);
    at = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t end = runs.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string_view line = std::string_view(runs).substr(at, end - at);
        // Sorted keys put av first, so every run line has a fixed beginning.
        EXPECT_TRUE(line.starts_with("{\"av\":[")) << line;
        const auto v = record::parse(line).value();
        std::vector<std::string> keys;
        for (const auto& m : *v.as_object()) keys.push_back(m.key);
        EXPECT_EQ(keys, (std::vector<std::string>{"av", "draw", "meta", "note", "step"}));
        EXPECT_EQ(v.find("step")->as_u64(), i);
        EXPECT_TRUE(v.find("meta")->is_null());
        const auto& draws = *v.find("draw")->as_array();
        ASSERT_EQ(draws.size(), run.draws[i].size());
        for (std::size_t d = 0; d < draws.size(); ++d) {
            const auto& e = *draws[d].as_array();
            // A draw is written as a list of three: its number n, the state before it, and the
            // place in the source that asked for it. Only the form of that place is checked, so
            // code may move within its file.
            ASSERT_EQ(e.size(), 3u);
            EXPECT_EQ(e[0].as_i64(), run.draws[i][d].n);
            EXPECT_EQ(e[1].as_u64(), run.draws[i][d].state);
            const std::string& site = *e[2].as_string();
            EXPECT_TRUE(site.starts_with("rules/")) << site;
            EXPECT_NE(site.find(".cpp:"), std::string::npos) << site;
        }
        const auto& notes = *v.find("note")->as_array();
        EXPECT_EQ(notes.size(), i == 4 ? 1u : 0u);
        at = end + 1;
    }
    // Nothing may follow the last action's line.
    EXPECT_EQ(at, runs.size());
    EXPECT_NE(runs.find(R"("note":["step 4: key F9: not applied"],"step":4})"), std::string::npos);
}

TEST(DifftestReplay, RunLineNotesByTheirStepPrefix) {
    difftest::Replay run;
    // Only draws and notes are filled in. The eleven draw entries must be enough to give eleven
    // lines, and a step with no sounds recorded gets an empty av list.
    run.draws.resize(11);
    // "step 1" is also the start of "step 10", so the match has to take in the colon. Otherwise
    // note c would turn up under step 1 as well.
    run.notes = {"step 1: a", "step 1: b", "step 10: c"};
    const std::string lines = difftest::run_lines(run);
    EXPECT_NE(lines.find(R"("note":["step 1: a","step 1: b"],"step":1})"), std::string::npos);
    EXPECT_NE(lines.find(R"("note":["step 10: c"],"step":10})"), std::string::npos);
    EXPECT_NE(lines.find(R"({"av":[],"draw":[],"meta":null,"note":[],"step":0})"),
              std::string::npos);
}

}  // namespace replay_test
