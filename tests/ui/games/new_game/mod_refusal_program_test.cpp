// A mod that cannot be played, chosen on the new-game list, in the app's real
// task over the fixture install: a folder hub (the mock hub's files written
// into a folder MORVEK_HUB names) whose "varnel-mock" carries a units table,
// installed, and the installed table made a FIFO. The list says why the mod
// does not play, in the player's language, every word of it on the screen
// at 1280 × 800 and 1024 × 768, above its window and clear of its buttons,
// and keeps "No mod".
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image.h"
#include "gfx/window.h"
#include "hub/catalog.h"
#include "hub/mock.h"
#include "hub/mods/store.h"
#include "hub/source.h"
#include "ka/install/startup.h"
#include "record/record.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/games/install_task.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/text/text_probe.h"

namespace {
namespace mod_refusal_program_tests {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::read_file;
using testing_support::write_file;
using ui::ScreenId;

class ModRefusedOnTheList : public install_task::InstallTask {
  public:
    void SetUp() override {
        InstallTask::SetUp();
        ASSERT_TRUE(hub::mock::build(folder_hub));
        auto catalog = record::from_text<hub::Catalog>(read_file(folder_hub / "index.json"));
        ASSERT_TRUE(catalog);
        hub::Entry* mod = nullptr;
        for (auto& e : catalog->entries)
            if (e.id == "varnel-mock") mod = &e;
        ASSERT_TRUE(mod);
        const std::string units = read_file(dir / "Kovendar" / "Rus_Units.ini");
        hub::mock::Out out(folder_hub);
        auto table = out.file("mods/varnel-mock/Rus_Units.ini", "Rus_Units.ini", std::nullopt,
                              {reinterpret_cast<const std::uint8_t*>(units.data()), units.size()});
        ASSERT_TRUE(table) << table.error();
        mod->files.push_back(*table);
        write_file(folder_hub / "index.json", record::to_text(*catalog, {.pretty = true}));
        const hub::Hub hub{hub_dir, {hub::Source::Folder{folder_hub}}, {}, {}};
        const auto listed = hub.catalog();
        ASSERT_TRUE(listed) << listed.error();
        ASSERT_TRUE(hub.install(*listed, "varnel-mock", false));
        // The installed table and the hub's own, so the repair cannot restore it.
        for (const fs::path& table_file :
             {hub::mods::mod_files_dir(hub_dir, "varnel-mock") / "Rus_Units.ini",
              folder_hub / "mods/varnel-mock/Rus_Units.ini"}) {
            ASSERT_TRUE(fs::is_regular_file(table_file)) << table_file;
            fs::remove(table_file);
            ASSERT_EQ(::mkfifo(table_file.c_str(), 0600), 0);
        }
    }
    void TearDown() override {
        ka::install::set_mod_store(std::make_shared<const ka::install::ModStore>());
        InstallTask::TearDown();
    }
    static gfx::Vec2 oval(std::uint32_t i) {
        const gfx::Rect r = ui::main_menu::oval_rect(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // The lines of the toast whose text begins with `head`, drawn in the last
    // frame: from its first line (a start of `head`, or `head` and more) on,
    // the lines after it at the same size, each lower, centred alike.
    static std::vector<ui::text_probe::Drawn> toast_from(std::string_view head) {
        const auto& log = ui::text_probe::LOG.slot();
        std::vector<ui::text_probe::Drawn> out;
        for (std::size_t i = 0; i < log.size() && out.empty(); ++i) {
            const std::string& t = log[i].text;
            if (t.size() < 12 || !(t.starts_with(head) || head.starts_with(t))) continue;
            out.push_back(log[i]);
            const float middle = log[i].x + log[i].width / 2;
            for (std::size_t j = i + 1; j < log.size(); ++j) {
                const auto& d = log[j];
                if (d.size != out.back().size || d.y <= out.back().y ||
                    std::abs(d.x + d.width / 2 - middle) > 2.0f)
                    break;
                out.push_back(d);
            }
        }
        return out;
    }
    static std::string joined(const std::vector<ui::text_probe::Drawn>& lines) {
        std::string out;
        for (const auto& l : lines) out += (out.empty() ? "" : " ") + l.text;
        return out;
    }

    fs::path folder_hub = dir / "folder-hub";
    fs::path hub_dir = dir / "hub";
    EnvVar source{"MORVEK_HUB", folder_hub.string()};
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
};

TEST_F(ModRefusedOnTheList, TheRefusalIsDrawnOnTheListInBothLanguages) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1280, 800}, Size{1024, 768}}) {
        for (const char* lang : {"en", "ru"}) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(size.w) + " x " +
                         std::to_string(size.h));
            write_file(dir / "saves" / "settings.json",
                       std::string(R"({"language":")") + lang + "\"}");
            ui::language::reset_for_tests();
            ui::new_game::reset_for_tests();
            ui_test::forget_window();
            gfx::close_window();
            ASSERT_TRUE(ui_test::open_offscreen(size.w, size.h));
            ui::GfxHost host;
            ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
            task.startup();
            ui::App& app = task.app();
            ASSERT_TRUE(app.install_present());
            ASSERT_TRUE(task.frame());
            ASSERT_EQ(app.screen.id(), ScreenId::MainMenu);
            click(task, oval(0));
            if (app.screen.id() == ScreenId::TutorialOffer) tap(task, SDLK_n);
            ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);

            // The mod list's labels, "No mod" first.
            const std::vector<std::string> labels =
                ui::main_menu::mod_choice(app.installed_mods, std::nullopt, false).labels;
            ASSERT_EQ(labels.size(), 2u);
            ASSERT_TRUE(task.frame());
            const auto list = drawn(labels[0]);
            ASSERT_TRUE(list);
            click(task, *list);
            const auto item = drawn(labels[1]);
            ASSERT_TRUE(item) << labels[1];
            click(task, *item);

            // The refusal, its reason after the text's own words.
            const std::string text(i18n::tr(
                "The mod's files are damaged or missing (an antivirus may have removed them) and "
                "could not be restored: {e}."));
            const std::string head = text.substr(0, text.find("{e}"));
            std::vector<ui::text_probe::Drawn> shown;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (shown.empty() && std::chrono::steady_clock::now() < end) {
                ASSERT_TRUE(task.frame());
                shown = toast_from(head);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_FALSE(shown.empty()) << head;
            if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
                (void)gfx::write_png(fs::path(shots) / ("mod_refusal_" + std::string(lang) + "_" +
                                                        std::to_string(size.w) + ".png"),
                                     gfx::read_screen());
            // Every word of it, each line within the screen.
            const std::string all = joined(shown);
            EXPECT_TRUE(all.starts_with(head)) << all;
            EXPECT_TRUE(all.ends_with(".")) << all;
            for (const auto& line : shown) {
                EXPECT_GE(line.x, 0.0f) << line.text;
                EXPECT_LE(line.x + line.width, float(size.w)) << line.text;
                EXPECT_GE(line.y - line.ascent, 0.0f) << line.text;
                EXPECT_LE(line.y, float(size.h)) << line.text;
            }
            // Above the list's window, clear of its buttons: over its title's line.
            const std::string title(i18n::tr("Scenario for a new game"));
            const auto heading = drawn(title);
            ASSERT_TRUE(heading) << title;
            EXPECT_LT(shown.back().y, heading->y) << "the refusal over the list's window";
            EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
            EXPECT_TRUE(drawn(labels[0]));
            EXPECT_FALSE(app.active_mod);
            // The list stays usable: Escape leaves it for the main menu.
            tap(task, SDLK_ESCAPE);
            EXPECT_EQ(app.screen.id(), ScreenId::MainMenu);
        }
    }
}

}  // namespace mod_refusal_program_tests
}  // namespace
