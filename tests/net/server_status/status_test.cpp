// The server status: the line's table, the forced states, and the probe
// against the loopback server.
#include "net/server_status/status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "net/remote_config/config.h"
#include "support/https_server.h"
#include "support/support.h"

namespace {
namespace server_status_tests {

using testing_support::EnvVar;

// Base fixture that clears the noted result, the configuration and the pauses around each test,
// since they outlive it. The hosts are put back only at the end, because one of the tests replaces
// them.
class ServerStatus : public ::testing::Test {
  protected:
    void SetUp() override {
        server_status::testing::reset();
        remote_config::testing::reset();
        mirror::testing::reset();
    }
    void TearDown() override {
        server_status::testing::reset();
        remote_config::testing::reset();
        mirror::testing::reset();
        mirror::set_hosts(mirror::Hosts::built_in());
    }
};

// The table gives the order in which the sources count. With neither telemetry nor an account the
// mark is OFF whatever was found. With an account the cloud's code decides, even against a noted
// result. With telemetry alone the noted result decides, except that code 4 means online after a
// failure too.
TEST_F(ServerStatus, TheLinesStatus) {
    struct Case {
        std::optional<bool> noted;  // none: nothing known
        bool telemetry;
        bool account;
        std::uint8_t code;
        std::uint8_t mark;
    };
    using namespace server_status;
    const std::vector<Case> cases{
        {std::nullopt, true, false, 0, UNKNOWN},  // nothing to go by: no line
        {std::nullopt, true, false, 2, UNKNOWN},
        {false, true, false, 0, ONLINE},
        {true, true, false, 0, NO_LINK},
        {true, true, false, 4, ONLINE},  // the cloud's refusal is an answer
        {true, false, true, 1, ONLINE},
        {true, false, true, 5, ONLINE},
        {false, true, true, 3, NO_LINK},
        {false, true, true, 9, NO_LINK},
        {std::nullopt, true, true, 7, NO_LINK},
        {false, false, false, 1, OFF},  // neither allowed: off, whatever was found
        {std::nullopt, false, false, 0, OFF},
    };
    for (const auto& c : cases) {
        // A row without a noted result needs the state cleared, or it would see the one from the
        // row before.
        server_status::testing::reset();
        if (c.noted) note(*c.noted);
        EXPECT_EQ(mark(c.telemetry, c.account, c.code), c.mark)
            << c.noted.value_or(2) << " " << c.telemetry << c.account << " " << int(c.code);
    }
    // A later answer replaces a failure.
    note(true);
    note(false);
    // last() is 0 after an answer, 1 after a failure and 2 while nothing is known. The other tests
    // compare against these numbers.
    EXPECT_EQ(last(), 0);
}

// The value must match a known word exactly: capitals, a leading blank or a stray byte at the end
// leave the state unforced, just as an unset variable does.
TEST_F(ServerStatus, ForcedStates) {
    using namespace server_status;
    const std::vector<std::pair<std::optional<std::string>, std::uint8_t>> cases{
        {"online", ONLINE},   {"offline", NO_LINK},       {"off", OFF},
        {"unknown", UNKNOWN}, {"Offline", NOT_FORCED},    {" offline", NOT_FORCED},
        {"", NOT_FORCED},     {std::nullopt, NOT_FORCED}, {"online\xff", NOT_FORCED},
    };
    for (const auto& [value, state] : cases) {
        EnvVar env("MORVEK_SERVER_STATUS", value);
        EXPECT_EQ(forced(), state) << value.value_or("(unset)");
    }
}

class ServerProbe : public ServerStatus {
  protected:
    void SetUp() override {
        ServerStatus::SetUp();
        ASSERT_TRUE(server_.up());
    }
    // The current configuration with these API bases and telemetry allowed.
    void use_api(std::vector<std::string> bases, bool telemetry = true) {
        // Starting from the built-in configuration keeps the other fields valid, so only the API
        // bases and the telemetry switch differ between tests.
        auto config = remote_config::Config::builtin();
        config.api = std::move(bases);
        config.telemetry_allowed = telemetry;
        remote_config::install({config, "test", std::nullopt});
    }
    bool settles() {
        // Waits up to 10 seconds for the probe's thread to note something. On a timeout it returns
        // false and the result is still 2.
        for (int i = 0; i < 1000 && server_status::last() == 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return server_status::last() != 2;
    }
    test_https::Server server_;
};

TEST_F(ServerProbe, AnyAnswerBelow500IsOnline) {
    struct Case {
        std::string base;
        std::uint8_t last;
    };
    const std::vector<Case> cases{
        {"/api//", 0},                   // 404
        {"/status/503?x=/", 1},          // no "/healthz" page, a 503 all the same
        {"/slow/api", 1},                // no answer within the time limit
        {"https://127.0.0.1:1/api", 1},  // nobody there
    };
    EXPECT_EQ(server_status::probe_address("https://h/api//"), "https://h/api/healthz");
    for (const auto& c : cases) {
        server_status::testing::reset();
        server_status::probe(c.base.starts_with("/") ? server_.url(c.base) : c.base, 1);
        EXPECT_EQ(server_status::last(), c.last) << c.base;
    }
    const auto requests = server_.requests();
    // Only the first request is examined. It belongs to the 404 case and shows that a missing
    // health page still counts as being online.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/healthz");
    EXPECT_EQ(requests[0].status, 404);
}

TEST_F(ServerProbe, OneProbeARunToTheFirstHostNotPaused) {
    use_api({server_.url("/api/")});
    server_status::start_probe(true, false);
    ASSERT_TRUE(settles());
    EXPECT_EQ(server_status::last(), 0);
    EXPECT_EQ(server_status::mark(true, false, 0), server_status::ONLINE);
    // A second call starts nothing, even with nothing known again.
    server_status::note(true);
    server_status::start_probe(true, false);
    // That something does not happen cannot be polled for, so the test gives a wrong probe 200 ms
    // to arrive before it counts the requests.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server_.requests().size(), 1U);
    EXPECT_EQ(server_status::last(), 1);
}

TEST_F(ServerProbe, NoProbeWhenNotAllowedOrEveryHostIsPaused) {
    const std::string port = server_.url("").substr(std::string("https://127.0.0.1:").size());
    mirror::Hosts hosts;
    // Makes the loopback server, with its changing port, the program's own host, so that the API
    // address below lies on that host.
    hosts.own = "127.0.0.1:" + port;
    mirror::set_hosts(hosts);
    const std::string own_api = server_.url("/hub/api");

    use_api({own_api}, false);
    server_status::start_probe(false, true);  // telemetry not active
    server_status::start_probe(true, false);  // no account, telemetry not allowed
    use_api({own_api});
    mirror::throttled(own_api, 30);
    server_status::start_probe(true, true);  // every host paused: the run's probe is spent
    // The pause is lifted before the last call. Otherwise the pause could still explain the
    // silence, and the call would not show that the run's probe is spent.
    mirror::answered(own_api);
    server_status::start_probe(true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(server_status::last(), 2);

    // Once a result is known no probe is made either.
    server_status::testing::reset();
    server_status::note(false);
    server_status::start_probe(true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(server_.requests().empty());
}

}  // namespace server_status_tests
}  // namespace
