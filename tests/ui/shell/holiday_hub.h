// A hub on the loopback HTTPS server for the seasonal look's tests: the mock
// hub with a holiday record whose Christmas mod is one of its mods and
// whose menu music is a second of silence made by the real `oggenc`.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "hub/catalog.h"
#include "hub/mock.h"
#include "net/http/sha256.h"
#include "record/record.h"
#include "support/https_server.h"
#include "support/support.h"

namespace holiday_hub {

inline std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A second of silence as Ogg Vorbis.
inline std::string silence_ogg(const std::filesystem::path& dir) {
    const auto raw = dir / "silence.raw";
    const auto out = dir / "silence.ogg";
    testing_support::write_file(raw, std::string(16000, '\0'));
    EXPECT_TRUE(test_https::run_quietly({"oggenc", "-Q", "-r", "-B", "16", "-C", "1", "-R", "8000",
                                         "-o", out.string(), raw.string()}));
    return testing_support::read_file(out);
}

struct Hub {
    test_https::Server server;
    testing_support::TempDir scratch;
    std::string music;

    // The mock hub's catalogue with the holiday record naming `mod` (none:
    // no Christmas mod); false when it could not be written.
    bool build(std::optional<std::string> mod = std::string("varnel-mock")) {
        if (!server.up() || !hub::mock::build(server.root())) return false;
        const auto index = server.root() / "index.json";
        auto catalog = hub::Catalog::parse(testing_support::read_file(index));
        if (!catalog) return false;
        music = silence_ogg(scratch.path());
        testing_support::write_file(server.root() / "holiday/menu.ogg", music);
        hub::HolidayRef holiday;
        holiday.id = "winter";
        holiday.version = 1;
        holiday.music = "holiday/menu.ogg";
        holiday.size = music.size();
        holiday.sha256 = digest(music);
        holiday.mod = std::move(mod);
        catalog->holiday = holiday;
        testing_support::write_file(index, record::to_text(*catalog, {.pretty = true}));
        return true;
    }
    std::string url() const { return server.url(""); }
};

}  // namespace holiday_hub
