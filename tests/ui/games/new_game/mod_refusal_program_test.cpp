// A mod that cannot be played, chosen on the new-game list, in the app's real
// task over the fixture install: a folder hub (the mock hub's files written
// into a folder MORVEK_HUB names) whose "varnel-mock" carries a units table,
// installed, and the installed table made a FIFO. The list says why the mod
// does not play, in the player's language, above its window and clear of its
// buttons, and keeps "No mod".
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    // The first text drawn in the last frame that begins with `head`.
    static std::optional<ui::text_probe::Drawn> drawn_from(std::string_view head) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(head)) return d;
        return std::nullopt;
    }

    fs::path folder_hub = dir / "folder-hub";
    fs::path hub_dir = dir / "hub";
    EnvVar source{"MORVEK_HUB", folder_hub.string()};
    EnvVar folder{"MORVEK_HUB_DIR", hub_dir.string()};
};

TEST_F(ModRefusedOnTheList, TheRefusalIsDrawnOnTheListInBothLanguages) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        write_file(dir / "saves" / "settings.json", std::string(R"({"language":")") + lang + "\"}");
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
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
        std::optional<ui::text_probe::Drawn> shown;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!shown && std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(task.frame());
            shown = drawn_from(head);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(shown) << head;
        // Above the list's window, clear of its buttons: over its title's line.
        const std::string title(i18n::tr("Scenario for a new game"));
        const auto heading = drawn(title);
        ASSERT_TRUE(heading) << title;
        EXPECT_LT(shown->y, heading->y) << "the refusal over the list's window";
        EXPECT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        EXPECT_TRUE(drawn(labels[0]));
        EXPECT_FALSE(app.active_mod);
        // The list stays usable: Escape leaves it for the main menu.
        tap(task, SDLK_ESCAPE);
        EXPECT_EQ(app.screen.id(), ScreenId::MainMenu);
    }
}

}  // namespace mod_refusal_program_tests
}  // namespace
