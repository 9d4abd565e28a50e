// The two example packages as a modder first meets them, played through the
// real program by their scripts: one opened by `--studio` on its folder,
// the other by the start page's example button, each played from the
// studio to its map and back; in English and in Russian.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play/player.h"
#include "play/script.h"
#include "support/support.h"
#include "ui/games/test_install.h"
#include "ui/shell/app/app.h"
#include "ui/studio/screen.h"

namespace {

namespace fs = std::filesystem;

// The working folder of a fresh checkout: the example packages at their
// places under it, copied, so that nothing the studio keeps lands in the
// source tree; beside it the small install that playing needs, with the
// militiaman (unit 4) the examples' armies are.
struct Checkout {
    testing_support::TempDir dir;
    fs::path before = fs::current_path();
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    Checkout() {
        test_install::Install install = test_install::with_tutorial();
        install.units.push_back("Ополченец");
        test_install::write(dir / "Kovendar", install);
        fs::create_directories(dir.path() / "examples/packs");
        for (const char* name : {"hello-story", "seraya-gavan"})
            fs::copy(testing_support::source_dir() / "examples/packs" / name,
                     dir.path() / "examples/packs" / name, fs::copy_options::recursive);
        fs::current_path(dir.path());
    }
    ~Checkout() { fs::current_path(before); }
};

// Plays `file` as the run `name`, the program started with `args`; the
// package the studio shows at the end, with no problem found in it.
void play_package(const char* file, const std::string& name, const char* language,
                  std::vector<std::string> args, const std::string& package) {
    const play::Script script =
        play::load((testing_support::source_dir() / "tests/play" / file).string());
    ASSERT_FALSE(script.error) << *script.error;
    Checkout checkout;
    play::Player player(play::reviewed_run(name, language, std::move(args)));
    const play::Outcome out = player.play(script.steps);
    if (!play::walked(out, player, script.steps.size())) return;
    const auto& shown = player.app().studio_state.screen;
    ASSERT_TRUE(shown) << "the run ends in the studio";
    const ui::studio::StudioScreen& studio = *shown;
    EXPECT_EQ(studio.name, package);
    // Every check of the example passes: the builds found nothing.
    EXPECT_GT(studio.slow_gen, 0u);
    for (const auto& d : studio.problems) ADD_FAILURE() << d.file << ": " << d.message;
    for (const auto& d : studio.ws.diagnostics) ADD_FAILURE() << d.file << ": " << d.message;
}

struct PackageRun {
    const char* file;
    const char* name;
    const char* language;
    std::vector<std::string> args;
    const char* package;
};

TEST(PackagesPlay, EachExampleOpensInTheStudioAndPlays) {
    const std::vector<PackageRun> runs{
        {"hello_story.play",
         "hello",
         "en",
         {"--studio", "examples/packs/hello-story"},
         "hello-story"},
        {"hello_story_ru.play",
         "hello-ru",
         "ru",
         {"--studio", "examples/packs/hello-story"},
         "hello-story"},
        {"seraya_gavan.play", "gavan", "en", {}, "seraya-gavan"},
        {"seraya_gavan_ru.play", "gavan-ru", "ru", {}, "seraya-gavan"},
    };
    for (const PackageRun& r : runs) {
        SCOPED_TRACE(r.name);
        play_package(r.file, r.name, r.language, r.args, r.package);
    }
}

}  // namespace
