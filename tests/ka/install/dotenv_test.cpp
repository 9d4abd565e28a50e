/*
 * Pins how .env files feed the environment. parse_dotenv_line turns one line into a key and value
 * or nothing; load_dotenv applies that to a list of files in order, sets accepted variables
 * through the environment object it is given and logs each decision to stderr. A variable that is
 * already set is left alone, so earlier files win over later ones. The tests compare both the log
 * and the resulting variables.
 */
#include "ka/install/dotenv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fake_env.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using ka::install::Assignment;
using ka::install::load_dotenv;
using ka::install::parse_dotenv_line;
using testing_support::FakeEnv;
using testing_support::TempDir;
using testing_support::write_file;

// The log lines written while `f` runs, without their time stamps.
template <class F>
std::vector<std::string> logged(F&& f) {
    // The capture takes over stderr for the whole process and cannot be nested, so `f` must not
    // start one itself.
    testing::internal::CaptureStderr();
    f();
    const std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> out;
    std::size_t from = 0;
    // Only lines ended by LF are collected; a rest without one would be dropped.
    for (auto lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', from)) {
        std::string line = text.substr(from, lf - from);
        // The stamp ends at the first "] ": in "[t] .env" that is index 2, and cutting at 4 leaves
        // ".env". A line without it is kept whole.
        const auto stamp = line.find("] ");
        out.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
        from = lf + 1;
    }
    return out;
}

TEST(Dotenv, ParsesOneLine) {
    using A = std::optional<Assignment>;
    // The line is trimmed, a lower-case "export " is removed, and the first '=' splits key from
    // value. An empty key or one starting with '#' gives nothing. Quotes go only as a matching
    // outer pair, so a lone quote stays, as does a quote inside. A later '#' and '$' are plain
    // text.
    const std::vector<std::pair<std::string, A>> cases = {
        {"# comment", std::nullopt},
        {"", std::nullopt},
        {"   \t", std::nullopt},
        {"no equals sign", std::nullopt},
        {"=value", std::nullopt},
        {"  =value", std::nullopt},
        {"export MORVEK_KA_DIR=D:\\Games\\KA", A{{"MORVEK_KA_DIR", "D:\\Games\\KA"}}},
        {"  KEY = spaced value \r", A{{"KEY", "spaced value"}}},
        {"K=\"quoted\"", A{{"K", "quoted"}}},
        {"K='it's'", A{{"K", "it's"}}},
        {"K='one end", A{{"K", "'one end"}}},
        {"K=\"mixed'", A{{"K", "\"mixed'"}}},
        {"K=\"\"", A{{"K", ""}}},
        {"K=\"", A{{"K", "\""}}},
        {"K=a=b=c", A{{"K", "a=b=c"}}},
        {"K=v # not a comment", A{{"K", "v # not a comment"}}},
        {"K=$HOME/x", A{{"K", "$HOME/x"}}},
        {"EXPORT K=v", A{{"EXPORT K", "v"}}},
        {"export", std::nullopt},
        {"export =v", std::nullopt},
        {"export #K=v", std::nullopt},
        {"export  K=v", A{{"K", "v"}}},
        {"\xEF\xBB\xBFK=v", A{{"\xEF\xBB\xBFK", "v"}}},
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(parse_dotenv_line(line), want) << line;
}

TEST(Dotenv, SetsMorvekVariablesAndLogsThem) {
    const TempDir dir;
    // The NUL is added as a separate string because a literal converted to std::string would end
    // there. That line leaves no trace in the log or the variables.
    write_file(dir / "first/.env",
               "# settings\n"
               "\n"
               "export MORVEK_KA_DIR=D:\\Games\\KA\r\n"
               "MORVEK_SAVE_DIR=\"/home/p/My \"saves\"\"\n"
               "MORVEK_SAVE_DIR=second\n"
               "MORVEK_HUB_TOKEN=abc\n"
               "MORVEK_PASSAGE=open\n"
               "MORVEK_LOG=already\n"
               "MORVEK_TAB=a\tb\n"
               "MORVEK_HUB=https://user:pw@hub.example/x?y=1 and ftp://host/p\n"
               "PATH=/tmp/evil\n"
               "LD_PRELOAD=/tmp/evil.so\n"
               "morvek_lower=x\n"
               "EXPORT MORVEK_X=v\n"
               "MORVEK_NUL=a" +
                   std::string(1, '\0') +
                   "b\n"
                   "MORVEK_LAST=no line end");
    write_file(dir / "second/.env", "MORVEK_KA_DIR=other\nMORVEK_FROM_SECOND=2\n");
    // The byte 0xFF is never valid in UTF-8; this file is passed over whole, without a log line.
    write_file(dir / "bad/.env", "MORVEK_BAD=\xff\n");
    FakeEnv env;
    // Set but empty still counts as set, so the file's MORVEK_LOG must not replace it.
    env.vars["MORVEK_LOG"] = "";

    // The missing file, the badly encoded one and the folder at the end are skipped silently and
    // do not stop the rest. The order of the other two decides who sets MORVEK_KA_DIR.
    const auto lines = logged([&] {
        load_dotenv({dir / "missing/.env", dir / "bad/.env", dir / "first/.env",
                     dir / "second/.env", dir / "first"},
                    env);
    });
    // Token and passage values stay out of the log, and the user and password in a web address
    // become "***". Other values are quoted with escapes, so a tab shows as \t.
    const std::vector<std::string> want = {
        ".env: " + (dir / "first/.env").string(),
        "  MORVEK_KA_DIR=\"D:\\\\Games\\\\KA\"",
        "  MORVEK_SAVE_DIR=\"/home/p/My \\\"saves\\\"\"",
        "  MORVEK_SAVE_DIR already set, the file's value is not used",
        "  MORVEK_HUB_TOKEN set (value not logged)",
        "  MORVEK_PASSAGE set (value not logged)",
        "  MORVEK_LOG already set, the file's value is not used",
        "  MORVEK_TAB=\"a\\tb\"",
        "  MORVEK_HUB=\"https://***@hub.example/x?y=1 and ftp://host/p\"",
        "  PATH is not a Morvek variable, not used",
        "  LD_PRELOAD is not a Morvek variable, not used",
        "  morvek_lower is not a Morvek variable, not used",
        "  EXPORT MORVEK_X is not a Morvek variable, not used",
        "  MORVEK_LAST=\"no line end\"",
        ".env: " + (dir / "second/.env").string(),
        "  MORVEK_KA_DIR already set, the file's value is not used",
        "  MORVEK_FROM_SECOND=\"2\"",
    };
    EXPECT_EQ(lines, want);

    // Masking and escaping touch the log only: the variables hold the full values. Comparing the
    // whole map also proves that PATH and the other refused keys were not set.
    const std::map<std::string, std::string> vars = {
        {"MORVEK_KA_DIR", "D:\\Games\\KA"},
        {"MORVEK_SAVE_DIR", "/home/p/My \"saves\""},
        {"MORVEK_HUB_TOKEN", "abc"},
        {"MORVEK_PASSAGE", "open"},
        {"MORVEK_LOG", ""},
        {"MORVEK_TAB", "a\tb"},
        {"MORVEK_HUB", "https://user:pw@hub.example/x?y=1 and ftp://host/p"},
        {"MORVEK_LAST", "no line end"},
        {"MORVEK_FROM_SECOND", "2"},
    };
    EXPECT_EQ(env.vars, vars);
}

TEST(Dotenv, ByteOrderMarkStaysInTheFirstKey) {
    const TempDir dir;
    write_file(dir / ".env", "\xEF\xBB\xBFMORVEK_A=1\nMORVEK_B=2\n");
    FakeEnv env;
    const auto lines = logged([&] { load_dotenv({dir / ".env"}, env); });
    // The mark spoils only the key it is attached to; the next line is read as usual.
    EXPECT_EQ(lines,
              (std::vector<std::string>{".env: " + (dir / ".env").string(),
                                        "  \xEF\xBB\xBFMORVEK_A is not a Morvek variable, not used",
                                        "  MORVEK_B=\"2\""}));
}

TEST(Dotenv, CandidatesAndTheProcessEnvironment) {
    platform::System sys;
    // Without a program path only the working directory's file is a candidate. With one, the file
    // beside the program comes second and so cannot override the first.
    EXPECT_EQ(ka::install::dotenv_candidates(sys), std::vector<fs::path>{".env"});
    sys.program = "/opt/morvek/morvek";
    EXPECT_EQ(ka::install::dotenv_candidates(sys),
              (std::vector<fs::path>{".env", "/opt/morvek/.env"}));

    // The variable has to be absent beforehand, since load_dotenv would leave an existing value
    // alone and the check below would fail.
    const testing_support::EnvVar unset("MORVEK_DOTENV_TEST", std::nullopt);
    const TempDir dir;
    write_file(dir / ".env", "MORVEK_DOTENV_TEST=set\n");
    (void)logged([&] { load_dotenv({dir / ".env"}, ka::install::process_environment()); });
    // std::getenv shows that the assignment reached the real process environment and not just a
    // copy.
    ASSERT_NE(std::getenv("MORVEK_DOTENV_TEST"), nullptr);
    EXPECT_STREQ(std::getenv("MORVEK_DOTENV_TEST"), "set");
}

}  // namespace
