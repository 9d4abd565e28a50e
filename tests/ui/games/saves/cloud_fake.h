// The saves' cloud as the tests set it: not allowed and no save marked until
// told; once `on`, the Cloud tab shows `shown` for the listing 7. Jobs are
// kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/games/saves/cloud.h"

namespace saves_test {

class FakeCloud : public ui::saves::Cloud {
  public:
    bool allowed() override { return allow; }
    bool tab_shown() override { return on; }
    std::optional<std::string> side_of(const std::filesystem::path&) override { return side; }
    ui::saves::CloudMark mark_of(std::string_view) override { return mark; }
    std::uint8_t worker_state() override { return worker; }
    std::uint64_t listed() override { return on ? 7 : 0; }
    std::optional<ui::saves::CloudTab> tab(std::uint64_t token) override {
        if (!on || token != 7) return std::nullopt;
        return shown;
    }
    void submit(ui::saves::CloudJob job) override { jobs.push_back(std::move(job)); }

    bool allow = false;
    bool on = false;
    std::optional<std::string> side;
    ui::saves::CloudMark mark = ui::saves::CloudMark::Unknown;
    std::uint8_t worker = 0;
    ui::saves::CloudTab shown;
    std::vector<ui::saves::CloudJob> jobs;
};

}  // namespace saves_test
