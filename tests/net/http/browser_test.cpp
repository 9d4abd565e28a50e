// The system opener gets a web address or a folder as its one argument and
// nothing else; it is never waited for and leaves no zombie behind.
#include "net/http/browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"

namespace {
namespace browser_tests {

using Calls = std::vector<std::vector<std::string>>;

// The processes whose parent is this one, zombies included.
int children() {
    // Walks /proc and compares the parent id in each stat file with this process. A zombie keeps
    // its entry until its parent waits for it, which is why it is counted too.
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // Many entries of /proc are not processes, and a process can end between the listing and
        // the read; both are passed over.
        if (!in || !std::getline(in, stat)) continue;
        // The command name stands in parentheses and may itself contain spaces or brackets, so the
        // last one ends it. From "42 (a) b) S 7" the rest is " S 7", giving state S and parent 7.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == static_cast<long>(getpid())) ++n;
    }
    return n;
}

TEST(OpenInBrowser, AnAddressOrAFolderIsTheOneArgument) {
    testing_support::FakeOpener opener;
    testing_support::TempDir tmp;
    // A shell would split this name at the space and semicolon and run the touch command. The
    // folder arriving unchanged, with no "hacked" file created, shows that no shell reads it.
    const std::string folder = (tmp.path() / "a b; touch $(echo hacked)").string();
    std::filesystem::create_directories(folder);

    ASSERT_TRUE(update::open_in_browser("https://example.org/guide?a=1&b=2"));
    ASSERT_EQ(opener.calls(1), (Calls{{"1", "https://example.org/guide?a=1&b=2"}}));
    ASSERT_TRUE(update::open_in_browser(folder));
    EXPECT_EQ(opener.calls(2), (Calls{{"1", "https://example.org/guide?a=1&b=2"}, {"1", folder}}));
    EXPECT_FALSE(std::filesystem::exists("hacked"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "hacked"));

    // Each opener is reaped by the program: no zombie stays.
    for (int i = 0; i < 200 && children() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reaping happens in the background, so the loop above polls for at most 200 times 10 ms,
    // about two seconds, before this final count.
    EXPECT_EQ(children(), 0);
}

TEST(OpenInBrowser, AnythingElseStartsNothing) {
    testing_support::FakeOpener opener;
    testing_support::TempDir tmp;
    testing_support::write_file(tmp.path() / "file.txt", "x");
    // Refused are other schemes, an address without a host, relative paths, words that look like
    // options, the empty string, a path that does not exist and a plain file.
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/",
        "https://",
        "relative/folder",
        ".",
        "--help",
        "-https://example.org",
        "",
        (tmp.path() / "missing").string(),
        (tmp.path() / "file.txt").string(),
    };
    for (const std::string& address : refused) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(update::openable(address));
        EXPECT_FALSE(update::open_in_browser(address));
    }
    EXPECT_TRUE(opener.calls().empty());
    // The scheme is matched without regard to case.
    EXPECT_TRUE(update::openable("HTTP://EXAMPLE.ORG"));
    EXPECT_TRUE(update::openable(tmp.path().string()));
}

TEST(OpenInBrowser, AFailedStartAnswersNo) {
    testing_support::TempDir empty;
    // PATH names an empty folder, so no opener can be found and the start fails although the
    // address is a valid one.
    testing_support::EnvVar path("PATH", empty.path().string());
    EXPECT_FALSE(update::open_in_browser("https://example.org/"));
}

}  // namespace browser_tests
}  // namespace
