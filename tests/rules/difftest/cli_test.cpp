// The harness's command line over files in a temporary folder, with its
// streams and install caught.
#include "rules/difftest/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rules/hook/hook.h"
#include "support/support.h"

namespace cli_test {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Takes the place of the real streams and counts the calls, so tests can tell one large write from
// several small ones. The install lookup fails every time, so a run that ends with status 0 did
// not depend on an install.
class Caught final : public difftest::CliIo {
  public:
    std::optional<std::string> out(std::string_view bytes) override {
        ++writes;
        stdout_text.append(bytes);
        // No value means the write succeeded; a text would be the error.
        return std::nullopt;
    }
    void err(std::string_view bytes) override { stderr_text.append(bytes); }
    base::Result<ka::install::KaInstall, std::string> install() override {
        ++installs;
        return base::unexpected(std::string("no Kovendar Ages install (set MORVEK_KA_DIR)"));
    }

    std::string stdout_text;
    std::string stderr_text;
    int writes = 0;
    int installs = 0;
};

// Four actions, numbered from 0. The comment line takes no number, so the key is step 2 and a line
// appended by a test becomes action 4.
const std::string DEMO_LIST =
    "{\"op\":\"new_game\",\"map\":\"demo\",\"hero\":1}\n"
    "{\"op\":\"wait\",\"hours\":1}\n"
    "# a comment\n"
    "[\"key\",\"F9\"]\n"
    "{\"op\":\"wait\",\"hours\":4}\n";

class DifftestCli : public testing::Test {
  protected:
    void SetUp() override {
        // The hook's slot outlives a test, so it is emptied here to keep recordings or playback
        // from an earlier test out of this one.
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        list = (dir / "list.jsonl").string();
        write_file(list, DEMO_LIST);
    }

    // Clears what was caught before, so the texts and counts belong to the latest run alone; a
    // test that compares two runs must copy the first output. No value means that cli declined the
    // arguments.
    std::optional<int> run(std::vector<std::string> args) {
        io.stdout_text.clear();
        io.stderr_text.clear();
        io.writes = 0;
        io.installs = 0;
        // The program name takes the first place, as in argv.
        args.insert(args.begin(), "morvek");
        return difftest::cli(args, io);
    }

    // The lines of a text, without their line feeds.
    static std::vector<std::string> lines(const std::string& text) {
        // A final line feed adds no empty line: "a\nb\n" and "a\nb" both give two lines, and an
        // empty text gives none.
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return out;
    }

    TempDir dir;
    std::string list;
    Caught io;
};

TEST_F(DifftestCli, DeclinesWithoutReplay) {
    // Without an argument that is exactly "--replay" there is no status at all. The joined form
    // and other letter cases do not count.
    EXPECT_EQ(run({}), std::nullopt);
    EXPECT_EQ(run({"--look", "--out", "x"}), std::nullopt);
    EXPECT_EQ(run({"--replay=" + list}), std::nullopt);
    EXPECT_EQ(run({"--REPLAY", list}), std::nullopt);
    EXPECT_TRUE(io.stdout_text.empty());
    EXPECT_TRUE(io.stderr_text.empty());
}

TEST_F(DifftestCli, ReplayLastIsStatusTwo) {
    // "--replay" is found even where it could be the value of "--map". The missing list is
    // reported before the trace path or the hero text is looked at.
    EXPECT_EQ(run({"--rng-from", "/nowhere", "--hero", "x", "--map", "--replay"}), 2);
    EXPECT_EQ(io.stderr_text, "--replay needs an action list\n");
    EXPECT_TRUE(io.stdout_text.empty());
    EXPECT_EQ(run({"--replay"}), 2);
    // Only the first "--replay" counts.
    EXPECT_EQ(run({"--replay", "--replay"}), 1);
    EXPECT_EQ(io.stderr_text, "replay: --replay: No such file or directory\n");
}

TEST_F(DifftestCli, DemoListToStandardOutput) {
    ASSERT_EQ(run({"--replay", list}), 0) << io.stderr_text;
    EXPECT_EQ(io.writes, 1);  // in one piece
    EXPECT_EQ(io.installs, 0);
    EXPECT_EQ(io.stderr_text, "note: step 2: key F9: not applied\n");
    const auto out = lines(io.stdout_text);
    ASSERT_EQ(out.size(), 4u);
    // There is one state line per action, also for the key that was not applied. The lines are
    // compact JSON with the step number last.
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_TRUE(out[i].starts_with("{\"armies\":[")) << out[i];
        EXPECT_TRUE(out[i].ends_with(",\"step\":" + std::to_string(i) + "}")) << out[i];
        EXPECT_EQ(out[i].find(' '), std::string::npos);
        EXPECT_EQ(out[i].find("\"look\""), std::string::npos);
    }
    const std::string first = io.stdout_text;
    // Byte-stable.
    ASSERT_EQ(run({"--replay", list}), 0);
    EXPECT_EQ(io.stdout_text, first);
    // With the look on each line.
    ASSERT_EQ(run({"--look", "--replay", list}), 0);
    for (const auto& line : lines(io.stdout_text)) {
        EXPECT_NE(line.find(",\"look\":{\"book\":"), std::string::npos) << line;
    }
}

TEST_F(DifftestCli, OptionValues) {
    // Two "--replay": the first list is played.
    ASSERT_EQ(run({"--replay", list, "--replay", "/nowhere"}), 0) << io.stderr_text;
    // Copied because the next run clears the caught text.
    const std::string plain = io.stdout_text;
    // "--map" as the last argument is ignored; "--hero" without "--map" does
    // nothing; an option joined to its value is no option.
    ASSERT_EQ(run({"--replay", list, "--hero", "7", "--out=" + (dir / "o").string(), "--map"}), 0)
        << io.stderr_text;
    EXPECT_EQ(io.stdout_text, plain);
    EXPECT_FALSE(std::filesystem::exists(dir / "o"));

    // "--map" puts a new game in front: the list's steps move one on.
    ASSERT_EQ(run({"--replay", list, "--map", " demo.KAm ", "--hero", "2"}), 0) << io.stderr_text;
    EXPECT_EQ(io.installs, 0);
    EXPECT_EQ(lines(io.stdout_text).size(), 5u);
    EXPECT_EQ(io.stderr_text, "note: step 3: key F9: not applied\n");
    // Given a map, the hero text is now read, and refused.
    ASSERT_EQ(run({"--replay", list, "--map", "demo", "--hero", "x"}), 1);
    EXPECT_EQ(io.stderr_text, "replay: --hero: 1, 2 or 3\n");
}

TEST_F(DifftestCli, LookRightAfterReplayIsTheListPath) {
    // "--look" is a relative path here, so the test moves into its own folder, where no such file
    // exists at first.
    const auto back = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(run({"--replay", "--look"}), 1);
    EXPECT_EQ(io.stderr_text, "replay: --look: No such file or directory\n");
    write_file(dir / "--look", DEMO_LIST);
    // The one argument does both jobs: it names the list and also turns the look on. The status is
    // kept and checked only after the old folder is restored, since a failed ASSERT would return
    // and leave later tests in the temporary folder.
    const auto code = run({"--replay", "--look"});
    std::filesystem::current_path(back);
    ASSERT_EQ(code, 0) << io.stderr_text;
    EXPECT_NE(io.stdout_text.find("\"look\":{"), std::string::npos);
}

TEST_F(DifftestCli, EmptyList) {
    const std::string empty = (dir / "empty.jsonl").string();
    write_file(empty, "\n# nothing\n");
    ASSERT_EQ(run({"--replay", empty}), 0);
    EXPECT_TRUE(io.stdout_text.empty());
    EXPECT_TRUE(io.stderr_text.empty());
    // Neither folder exists yet. Both are created, and both files are written even though they are
    // empty.
    const auto out = dir / "a" / "b";
    ASSERT_EQ(run({"--replay", empty, "--out", out.string()}), 0);
    EXPECT_EQ(read_file(out / "morvek.jsonl"), "");
    EXPECT_EQ(read_file(out / "morvek-run.jsonl"), "");
    EXPECT_TRUE(io.stdout_text.empty());
}

TEST_F(DifftestCli, FailureAtActionFourWritesNoState) {
    // The list reads without fault, since hero 4 fits its field, and fails only when this action
    // is played.
    write_file(list, DEMO_LIST + "{\"op\":\"new_game\",\"map\":\"demo\",\"hero\":4}\n");
    EXPECT_EQ(run({"--replay", list}), 1);
    EXPECT_TRUE(io.stdout_text.empty());
    EXPECT_EQ(io.writes, 0);
    // The four states already reached are dropped, and so is the note about the key at step 2.
    EXPECT_EQ(io.stderr_text, "replay: action 4: hero 4: 1, 2 or 3\n");
}

TEST_F(DifftestCli, ListAndTraceErrors) {
    struct Case {
        std::string list_text;
        std::string trace_text;  // none when empty
        std::string err;
    };
    const std::string trace = (dir / "trace.jsonl").string();
    const std::vector<Case> cases = {
        {"{\"op\":\"wait\"}\n", "", "replay: line 1: missing field `hours`"},
        {DEMO_LIST, "{\"step\":0,\"rng\":1}\n\n{\"step\":1}\n",
         "replay: " + trace + ": line 2: no rng"},
        {DEMO_LIST, "\n{\"step\":0,\"rng\":1}\n{\"step\":0,\"rng\":1}\n",
         "replay: " + trace + ": line 2: step 0, expected 1"},
        {DEMO_LIST, "{\"step\":0,\"rng\":1}\nnot json\n", "replay: " + trace + ": line 2: "},
    };
    for (const auto& c : cases) {
        write_file(list, c.list_text);
        std::vector<std::string> args = {"--replay", list};
        if (!c.trace_text.empty()) {
            write_file(trace, c.trace_text);
            args.insert(args.end(), {"--rng-from", trace});
        }
        EXPECT_EQ(run(args), 1);
        EXPECT_TRUE(io.stderr_text.starts_with(c.err)) << io.stderr_text;
        EXPECT_TRUE(io.stdout_text.empty());
    }
    write_file(list, DEMO_LIST);
    EXPECT_EQ(run({"--replay", list, "--rng-from", (dir / "none").string()}), 1);
    EXPECT_EQ(io.stderr_text,
              "replay: " + (dir / "none").string() + ": No such file or directory\n");
}

TEST_F(DifftestCli, InstallOnlyForInstallMaps) {
    // The leading space and the ending do not make this an install map.
    write_file(list, DEMO_LIST + "{\"op\":\"new_game\",\"map\":\" demo.kam\",\"hero\":2}\n");
    ASSERT_EQ(run({"--replay", list}), 0) << io.stderr_text;
    EXPECT_EQ(io.installs, 0);
    // Two install maps in one list still look for the install only once.
    write_file(list, DEMO_LIST + "{\"op\":\"new_game\",\"map\":\"Isles\",\"hero\":1}\n" +
                         "{\"op\":\"new_game\",\"map\":\"Isles2\",\"hero\":1}\n");
    EXPECT_EQ(run({"--replay", list}), 1);
    EXPECT_EQ(io.installs, 1);
    // The key's note is missing here, which shows that the lookup comes before step 2 is played.
    EXPECT_EQ(io.stderr_text, "replay: no Kovendar Ages install (set MORVEK_KA_DIR)\n");
    // Also before the first action is played: nothing is written.
    EXPECT_TRUE(io.stdout_text.empty());
}

TEST_F(DifftestCli, OutFolderAndTracedRerun) {
    const auto out = dir / "out";
    ASSERT_EQ(run({"--replay", list}), 0);
    const std::string printed = io.stdout_text;
    ASSERT_EQ(run({"--replay", list, "--out", out.string()}), 0) << io.stderr_text;
    EXPECT_TRUE(io.stdout_text.empty());
    // Notes go to the error stream even when the states go to a folder.
    EXPECT_EQ(io.stderr_text, "note: step 2: key F9: not applied\n");
    const std::string states = read_file(out / "morvek.jsonl");
    const std::string runs = read_file(out / "morvek-run.jsonl");
    EXPECT_EQ(states, printed);
    const auto run_lines = lines(runs);
    ASSERT_EQ(run_lines.size(), 4u);
    EXPECT_NE(run_lines[2].find("\"note\":[\"step 2: key F9: not applied\"]"), std::string::npos);
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(out / "morvek.jsonl.tmp"));

    // The state file serves as the trace of a second run, which agrees.
    const auto again = dir / "again";
    ASSERT_EQ(run({"--replay", list, "--out", again.string(), "--rng-from",
                   (out / "morvek.jsonl").string()}),
              0)
        << io.stderr_text;
    // Equal bytes also show that each state line carries the step and rng that a trace line must
    // have.
    EXPECT_EQ(read_file(again / "morvek.jsonl"), states);
    EXPECT_EQ(read_file(again / "morvek-run.jsonl"), runs);
}

TEST_F(DifftestCli, OutputErrors) {
    // A plain file in the place of a parent folder, so creating the output folder fails. By then
    // the list has been played, which is why the note comes before the error.
    write_file(dir / "file", "x");
    const auto blocked = dir / "file" / "sub";
    EXPECT_EQ(run({"--replay", list, "--out", blocked.string()}), 1);
    EXPECT_TRUE(io.stderr_text.starts_with(
        "note: step 2: key F9: not applied\nreplay: " + blocked.string() + ": "))
        << io.stderr_text;
    // The state file is a folder: its write fails with the joined path.
    const auto out = dir / "out";
    std::filesystem::create_directories(out / "morvek.jsonl");
    // Content in the blocking folder, to prove afterwards that the failed write did not replace or
    // empty it.
    write_file(out / "morvek.jsonl" / "keep", "x");
    EXPECT_EQ(run({"--replay", list, "--out", out.string()}), 1);
    EXPECT_NE(io.stderr_text.find("replay: " + (out / "morvek.jsonl").string() + ": "),
              std::string::npos)
        << io.stderr_text;
    EXPECT_EQ(read_file(out / "morvek.jsonl" / "keep"), "x");
}

}  // namespace cli_test
