// The hub's source from its setting and the environment, the hub folder,
// and the preferred order of the remote hub addresses.
#include "hub/source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "support/support.h"

namespace {
namespace hub_source_tests {

using hub::Source;
using testing_support::EnvVar;

TEST(HubSource, FromSetting) {
    struct Case {
        std::optional<std::string> setting;
        bool snapshot;
        Source want;
    };
    const Case cases[] = {
        {std::nullopt, false, {Source::Mirrors{}}},
        {std::nullopt, true, {Source::Mock{}}},
        {"", true, {Source::Mock{}}},
        {" \t\u3000", false, {Source::Mirrors{}}},
        {" \u00a0", true, {Source::Mock{}}},
        {" mock ", false, {Source::Mock{}}},
        {"mock", true, {Source::Mock{}}},
        {"Mock", false, {Source::Folder{"Mock"}}},
        {"https://x///", false, {Source::Url{"https://x"}}},
        {" https://hub.example/a/ ", false, {Source::Url{"https://hub.example/a"}}},
        {"https://", false, {Source::Url{"https:"}}},
        {"https:/", false, {Source::Folder{"https:/"}}},
        {"http://hub.example", false, {Source::Folder{"http://hub.example"}}},
        {"HTTPS://hub.example", false, {Source::Folder{"HTTPS://hub.example"}}},
        {" /srv/hub/ ", false, {Source::Folder{"/srv/hub/"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Source::from_setting(c.setting, c.snapshot), c.want)
            << (c.setting ? *c.setting : "(none)") << " snapshot " << c.snapshot;
    }
}

TEST(HubSource, FromEnvReadsTheEnvironmentOnEveryCall) {
    // Stays unset for the whole test; the inner blocks override it and count on the value being
    // put back when they end.
    EnvVar snapshot("MORVEK_SNAPSHOT", std::nullopt);
    {
        EnvVar hub("MORVEK_HUB", std::nullopt);
        EXPECT_EQ(Source::from_env(), Source{Source::Mirrors{}});
        // An empty value still counts as set: the presence of the variable makes the snapshot, not
        // its content.
        EnvVar empty_snapshot("MORVEK_SNAPSHOT", "");
        EXPECT_EQ(Source::from_env(), Source{Source::Mock{}});
    }
    {
        EnvVar hub("MORVEK_HUB", " mock ");
        EXPECT_EQ(Source::from_env(), Source{Source::Mock{}});
    }
    {
        EnvVar hub("MORVEK_HUB", "https://hub.example/");
        EXPECT_EQ(Source::from_env(), Source{Source::Url{"https://hub.example"}});
    }
    {
        // Not valid UTF-8: as if unset.
        EnvVar hub("MORVEK_HUB", "/srv/hub\xff");
        // The byte 0xff never occurs in UTF-8. The value is dropped whole, not cut to "/srv/hub".
        EXPECT_EQ(Source::from_env(), Source{Source::Mirrors{}});
    }
}

TEST(HubSource, Labels) {
    // The label of an address or a folder is its plain text, with no word for the kind of source.
    EXPECT_EQ(Source{Source::Url{"https://hub.example"}}.label(), "https://hub.example");
    EXPECT_EQ(Source{Source::Folder{"/srv/hub"}}.label(), "/srv/hub");
    EXPECT_EQ(Source{Source::Mock{}}.label(), "mock");
}

TEST(HubLocalDir, HubDirOrTheConfigurationFolder) {
    testing_support::TempDir config;
    // Points the configuration folder at a temporary one, so the result does not depend on the
    // user's own.
    EnvVar xdg("XDG_CONFIG_HOME", config.path().string());
    {
        EnvVar dir("MORVEK_HUB_DIR", " /srv/hub ");
        // Taken as it stands, spaces included, unlike MORVEK_HUB, which is trimmed.
        EXPECT_EQ(hub::local_dir(), std::filesystem::path(" /srv/hub "));
    }
    {
        EnvVar dir("MORVEK_HUB_DIR", "");
        // An empty MORVEK_HUB_DIR counts as unset and gives the default folder.
        EXPECT_EQ(hub::local_dir(), config.path() / "morvek" / "hub");
    }
    {
        EnvVar dir("MORVEK_HUB_DIR", std::nullopt);
        EXPECT_EQ(hub::local_dir(), config.path() / "morvek" / "hub");
    }
    EXPECT_EQ(hub::maps_dir("/h"), std::filesystem::path("/h/maps"));
}

// Hosts, pauses and remote configuration are state of the process, not of a test object. Both ends
// of each test reset them, so a host slowed in one test cannot reorder the next.
class HubMirrorOrder : public ::testing::Test {
  protected:
    static constexpr const char* GITHUB =
        "https://github.com/quillane/morvek-community/releases/latest/download";
    static constexpr const char* OWN = "https://own.example/hub/morvek-community/latest";
    static constexpr const char* OTHER = "https://other.example/hub";

    void SetUp() override {
        mirror::Hosts hosts;
        // Matches the host of OWN below, so that address is treated as the program's own mirror.
        hosts.own = "own.example";
        mirror::set_hosts(hosts);
        mirror::testing::reset();
        remote_config::testing::reset();
    }
    void TearDown() override {
        remote_config::testing::reset();
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
    // Takes the built-in configuration and swaps only its hub list, then installs it as the
    // current one. Call it before asking for the order, which is worked out from that list.
    static void use_hub(std::vector<std::string> hub) {
        auto config = remote_config::Config::builtin();
        config.hub = std::move(hub);
        remote_config::install(remote_config::Pick{std::move(config), "test", std::nullopt});
    }
};

TEST_F(HubMirrorOrder, HeldBackHostsGoLastInTheirOrder) {
    use_hub({GITHUB, OWN, OTHER});
    EXPECT_EQ(hub::mirror_order(), (std::vector<std::string>{GITHUB, OWN, OTHER}));
    EXPECT_EQ(hub::mirrors_primary(), GITHUB);

    // Slowing one address moves it to the end; the others keep their order, and the label follows
    // the new first address.
    mirror::slowed(GITHUB);
    EXPECT_EQ(hub::mirror_order(), (std::vector<std::string>{OWN, OTHER, GITHUB}));
    EXPECT_EQ(Source{Source::Mirrors{}}.label(), OWN);

    // Held-back addresses keep their configured order among themselves: GITHUB comes before OWN
    // because the list has it first.
    mirror::slowed(OWN);
    EXPECT_EQ(hub::mirror_order(), (std::vector<std::string>{OTHER, GITHUB, OWN}));
}

TEST_F(HubMirrorOrder, NoHubAddressesGiveAnEmptyLabel) {
    // With no addresses there is no first one to take, and the primary address has to come out as
    // an empty string.
    use_hub({});
    EXPECT_TRUE(hub::mirror_order().empty());
    EXPECT_EQ(hub::mirrors_primary(), "");
    EXPECT_EQ(Source{Source::Mirrors{}}.label(), "");
}

}  // namespace hub_source_tests
}  // namespace
