/*
 * Pins how an address is sorted into own, GitHub or other, and how addresses of mirrored
 * repositories are rewritten to the own server and back. Each function that depends on the hosts
 * gets them as an argument, so these tests neither need nor change the global setting. The kind is
 * matched more loosely than the copies: capitals or a user name in the host still allow a kind but
 * no copy. The lists from expand combine an address with its counterpart, in an order the caller
 * picks.
 */
#include "net/mirror/hosts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace hosts_tests {

// Sets only the own host; the GitHub names keep the defaults of Hosts, and the cases below depend
// on them.
mirror::Hosts own_example() {
    mirror::Hosts hosts;
    hosts.own = "own.example";
    return hosts;
}

TEST(MirrorHosts, KindOfAnAddress) {
    const auto hosts = own_example();
    struct Case {
        const char* address;
        mirror::Host::Kind kind;
    };
    const std::vector<Case> cases = {
        {"https://own.example/hub/quillane/morvek/x", mirror::Host::Own},
        {"https://OWN.Example/hub/x", mirror::Host::Own},
        {"https://user:pw@own.example:8443/hub/x", mirror::Host::Own},
        {"https://own.example/hub", mirror::Host::Other},
        {"https://own.example/Hub/x", mirror::Host::Other},
        {"https://own.example/v1/ping", mirror::Host::Other},
        {"https://own.example?/hub/", mirror::Host::Other},
        {"http://own.example/hub/x", mirror::Host::Other},
        {"HTTPS://own.example/hub/x", mirror::Host::Other},
        {"https://github.com/quillane/morvek", mirror::Host::GitHub},
        {"https://api.github.com/repos/x", mirror::Host::GitHub},
        {"https://objects.githubusercontent.com/a", mirror::Host::GitHub},
        {"https://release-assets.githubusercontent.com/a", mirror::Host::GitHub},
        {"https://quillane.github.io/morvek/x", mirror::Host::GitHub},
        {"https://github.io/x", mirror::Host::Other},
        {"https://notgithub.com/x", mirror::Host::Other},
        {"https:///hub/x", mirror::Host::Other},
        {"https://@:1/hub/x", mirror::Host::Other},
        {"", mirror::Host::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mirror::Host::of(c.address, hosts), c.kind) << c.address;
    }
    // A host named with its port is that port's only.
    mirror::Hosts ported = own_example();
    // Once the setting includes a port, the port becomes part of the comparison: 8443 matches and
    // the default port does not. The GitHub web host can be replaced the same way, so
    // localhost:9443 is GitHub while 9444 is not.
    ported.own = "own.example:8443";
    ported.github_web = "localhost:9443";
    EXPECT_EQ(mirror::Host::of("https://own.example:8443/hub/x", ported), mirror::Host::Own);
    EXPECT_EQ(mirror::Host::of("https://own.example/hub/x", ported), mirror::Host::Other);
    EXPECT_EQ(mirror::Host::of("https://localhost:9443/quillane/x", ported), mirror::Host::GitHub);
    EXPECT_EQ(mirror::Host::of("https://localhost:9444/quillane/x", ported), mirror::Host::Other);
    // Without an own server nothing is Own.
    EXPECT_EQ(mirror::Host::of("https://own.example/hub/x", mirror::Hosts{}), mirror::Host::Other);
    // The key is the name under which pauses are recorded. Other has none, so nothing can be
    // recorded for it.
    EXPECT_EQ(mirror::Host(mirror::Host::Own).key(), "own");
    EXPECT_EQ(mirror::Host(mirror::Host::GitHub).key(), "github");
    EXPECT_EQ(mirror::Host(mirror::Host::Other).key(), std::nullopt);
}

TEST(MirrorHosts, HostTextForLogs) {
    // User name and port are cut off but capitals stay, unlike in the comparison of hosts, which
    // ignores case.
    EXPECT_EQ(mirror::host_of("https://u@Own.Example:1/hub/x"), "Own.Example");
    EXPECT_EQ(mirror::host_of("https://github.com?q"), "github.com");
    // With no host behind it, the scheme itself is returned instead of an empty text; an address
    // that is not https also yields just its scheme.
    EXPECT_EQ(mirror::host_of("https://"), "https");
    EXPECT_EQ(mirror::host_of("ftp://a/b"), "ftp");
}

TEST(MirrorHosts, CopiesBothWays) {
    const auto hosts = own_example();
    struct Case {
        const char* github;
        std::optional<std::string> own;
    };
    // A repository address keeps its path behind "/hub/", while a page on quillane.github.io moves
    // to "/hub/pages/". A slash after the repository name is required, and names are compared with
    // their case, so neither "Quillane" nor "GitHub.com" has a copy.
    const std::vector<Case> cases = {
        {"https://github.com/quillane/morvek/releases/download/v1/a.zip",
         "https://own.example/hub/quillane/morvek/releases/download/v1/a.zip"},
        {"https://github.com/quillane/morvek-community/",
         "https://own.example/hub/quillane/morvek-community/"},
        {"https://quillane.github.io/morvek/hub/list.json",
         "https://own.example/hub/pages/morvek/hub/list.json"},
        {"https://quillane.github.io/morvek/", "https://own.example/hub/pages/morvek/"},
        // Not mirrored, or no path after the repository.
        {"https://github.com/quillane/other/x", std::nullopt},
        {"https://github.com/Quillane/morvek/x", std::nullopt},
        {"https://github.com/quillane/morvek", std::nullopt},
        {"https://quillane.github.io/morvek", std::nullopt},
        {"https://quillane.github.io/other/x", std::nullopt},
        {"https://GitHub.com/quillane/morvek/x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mirror::own_copy(c.github, hosts), c.own) << c.github;
        // Where a copy exists, the way back must give the original address again, character for
        // character.
        if (c.own) {
            EXPECT_EQ(mirror::github_copy(*c.own, hosts), c.github) << *c.own;
        }
    }
    // No way back for a repository that is not mirrored, a missing slash after the name, or a path
    // that fits neither scheme. The last two are of kind Own, yet the user name and the capitals
    // keep them from being rewritten.
    for (const char* own :
         {"https://own.example/hub/quillane/other/x", "https://own.example/hub/pages/other/x",
          "https://own.example/hub/pages/morvek", "https://own.example/hub/x",
          "https://u@own.example/hub/quillane/morvek/x",
          "https://OWN.example/hub/quillane/morvek/x"}) {
        EXPECT_EQ(mirror::github_copy(own, hosts), std::nullopt) << own;
    }
    // Without an own host there is nowhere to point a copy to, even for a mirrored repository.
    EXPECT_EQ(mirror::own_copy("https://github.com/quillane/morvek/x", mirror::Hosts{}),
              std::nullopt);
    EXPECT_TRUE(mirror::mirrored("quillane", "morvek-community", hosts));
    EXPECT_FALSE(mirror::mirrored("quillane", "Morvek", hosts));
}

TEST(MirrorHosts, ExpandedLists) {
    const auto hosts = own_example();
    const std::string github = "https://github.com/quillane/morvek/a";
    const std::string own = "https://own.example/hub/quillane/morvek/a";
    using List = std::vector<std::string>;
    // The flag alone sets the order, true for GitHub first: both spellings of the same file give
    // the same list.
    EXPECT_EQ(mirror::expand(github, true, hosts), (List{github, own}));
    EXPECT_EQ(mirror::expand(github, false, hosts), (List{own, github}));
    EXPECT_EQ(mirror::expand(own, true, hosts), (List{github, own}));
    EXPECT_EQ(mirror::expand(own, false, hosts), (List{own, github}));
    for (const std::string alone :
         {"https://github.com/quillane/other/a", "https://quillane.github.io/morvek",
          "https://own.example/hub/pages/morvek", "https://example.org/a", "http://github.com/x"}) {
        // An address without a counterpart comes back as a list of one, unchanged, so the caller
        // always has something to try.
        EXPECT_EQ(mirror::expand(alone, true, hosts), List{alone}) << alone;
    }
}

}  // namespace hosts_tests
}  // namespace
