// The studio's start page: the recent list, the shown dates and paths as
// tables; the page over a recent list; the folder dialog's answers from a
// fake zenity the test puts first on PATH (a package, a folder that is not
// one, a cancel, none at all, a second dialog started over the first); and
// headless frames clicking the page's buttons: the guide link through a fake
// opener, the new-package form creating a package, the example button.
#include "ui/studio/start.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <thread>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "net/gdrive/links.h"
#include "support/support.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/icons.h"

namespace {
namespace studio_start_test {

namespace fs = std::filesystem;
using namespace ui::studio::start;
using ui::audio::RecentPackage;

TEST(StudioStart, RememberPutsTheFolderFirstOnce) {
    std::vector<RecentPackage> recent;
    remember(recent, "/p/A", 10);
    remember(recent, "/p/B", 20);
    remember(recent, "/p/A", 30);
    EXPECT_EQ(recent, (std::vector<RecentPackage>{{"/p/A", 30}, {"/p/B", 20}}));
    for (int i = 0; i < 8; ++i) remember(recent, "/q/" + std::to_string(i), 40 + i);
    ASSERT_EQ(recent.size(), RECENT);
    EXPECT_EQ(recent.front().path, "/q/7");
    EXPECT_EQ(recent.back().path, "/q/0") << "the ninth pushes out the two oldest";
    // A path that is not UTF-8 is kept as its bytes and shown with U+FFFD.
    remember(recent, fs::path(std::string("/p/\xff-pack")), 99);
    EXPECT_EQ(recent.front().path, std::string("/p/\xff-pack"));
    EXPECT_EQ(displayed(fs::path(recent.front().path)), "/p/\uFFFD-pack");
}

TEST(StudioStart, Dates) {
    EXPECT_EQ(when(0), "1970-01-01 00:00");
    EXPECT_EQ(when(1700000000), "2023-11-14 22:13");
    EXPECT_EQ(when(951782400), "2000-02-29 00:00");
}

void make_package(const fs::path& folder, int maps) {
    fs::create_directories(folder);
    testing_support::write_file(folder / "package.toml", "id = \"p\"\n");
    for (int i = 0; i < maps; ++i) {
        fs::create_directories(folder / "maps" / std::to_string(i));
        testing_support::write_file(folder / "maps" / std::to_string(i) / "map.toml", "");
    }
    fs::create_directories(folder / "maps/empty");
}

TEST(StudioStart, WithRecentShowsTheFoldersThatAreStillPackages) {
    testing_support::TempDir tmp;
    make_package(tmp / "first", 2);
    make_package(tmp / "gone", 0);
    fs::remove(tmp / "gone/package.toml");
    const std::vector<RecentPackage> recent{
        {(tmp / "first").string(), 5}, {(tmp / "gone").string(), 4}, {(tmp / "never").string(), 3}};
    const StartPage page = StartPage::with_recent(recent);
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].name, "first");
    EXPECT_EQ(page.entries[0].maps, 2u);
    EXPECT_EQ(page.entries[0].opened, 5u);
    EXPECT_EQ(page.name, "my-package");
    EXPECT_FALSE(page.show_form);
    EXPECT_TRUE(StartPage::with_recent({{(tmp / "gone").string(), 1}}).entries.empty());
}

// A fake zenity first on PATH: it answers with the text of `answers/<title>`
// (a folder, or "cancel" for exit 1), after `sleep` seconds when the title
// is "slow".
class FakeZenity {
  public:
    FakeZenity() : path_("PATH", bin().string() + ":" + std::getenv("PATH")) {
        fs::create_directories(bin());
        fs::create_directories(tmp_ / "answers");
        const fs::path script = bin() / "zenity";
        testing_support::write_file(
            script,
            "#!/bin/sh\n"
            "for a in \"$@\"; do case \"$a\" in --title=*) t=\"${a#--title=}\";; esac; done\n"
            "[ \"$t\" = slow ] && sleep 0.5\n"
            "echo \"$@\" > \"" +
                (tmp_ / "args").string() +
                "\"\n"
                "a=$(cat \"" +
                (tmp_ / "answers").string() +
                "/$t\")\n"
                "[ \"$a\" = cancel ] && exit 1\n"
                "printf '%s\\n' \"$a\"\n");
        chmod(script.c_str(), 0755);
    }
    void answer(const std::string& title, const std::string& text) {
        testing_support::write_file(tmp_ / "answers" / title, text);
    }
    std::string args() const { return testing_support::read_file(tmp_ / "args"); }
    fs::path bin() const { return tmp_ / "bin"; }
    const fs::path& root() const { return tmp_.path(); }

  private:
    testing_support::TempDir tmp_;
    testing_support::EnvVar path_;
};

// Polls the page until the dialog's answer came in.
std::optional<fs::path> wait_pick(StartPage& page) {
    for (int i = 0; i < 400 && page.picker; ++i) {
        if (auto folder = page.take_pick()) return folder;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(page.picker) << "the dialog never answered";
    return std::nullopt;
}

TEST(StudioStart, TheFolderDialogsAnswers) {
    FakeZenity zenity;
    make_package(zenity.root() / "pack", 1);
    fs::create_directories(zenity.root() / "plain");
    zenity.answer("Open", (zenity.root() / "pack").string());
    zenity.answer("Plain", (zenity.root() / "plain").string());
    zenity.answer("Where", (zenity.root() / "plain").string());
    zenity.answer("Cancel", "cancel");

    StartPage page;
    page.start_pick(0, "Open");
    EXPECT_EQ(wait_pick(page), zenity.root() / "pack");
    EXPECT_FALSE(page.error);
    EXPECT_EQ(zenity.args(), "--file-selection --directory --title=Open\n");

    page.start_pick(0, "Plain");
    EXPECT_EQ(wait_pick(page), std::nullopt);
    EXPECT_EQ(page.error, (zenity.root() / "plain").string() + ": not a package folder");

    page.error.reset();
    page.start_pick(0, "Cancel");
    EXPECT_EQ(wait_pick(page), std::nullopt);
    EXPECT_FALSE(page.error);

    page.start_pick(1, "Where");
    EXPECT_EQ(wait_pick(page), std::nullopt);
    EXPECT_EQ(page.where, zenity.root() / "plain");

    // A second dialog started before the first answers: the first's answer
    // is lost.
    zenity.answer("slow", (zenity.root() / "pack").string());
    page.where.reset();
    page.start_pick(0, "slow");
    page.start_pick(1, "Where");
    EXPECT_EQ(wait_pick(page), std::nullopt);
    EXPECT_EQ(page.where, zenity.root() / "plain");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(page.take_pick(), std::nullopt);
    EXPECT_FALSE(page.error);
}

TEST(StudioStart, WithoutZenityThePickerCannotBeOpened) {
    testing_support::TempDir empty;
    const testing_support::EnvVar path("PATH", empty.path().string());
    StartPage page;
    page.start_pick(0, "Open");
    EXPECT_EQ(wait_pick(page), std::nullopt);
    ASSERT_TRUE(page.error);
    EXPECT_EQ(page.error->rfind("The file picker cannot be opened.: zenity: ", 0), 0u)
        << *page.error;
}

// Headless frames of the page; `click` finds a button by its label.
class StudioStartFrames : public ::testing::Test {
  protected:
    void SetUp() override { gfx::gui::set_headless_size({640, 480}); }

    Answer frame(gfx::Vec2 mouse, std::uint8_t pressed = 0, std::uint8_t released = 0) {
        gfx::Input& in = gfx::input_mut();
        in = gfx::Input{};
        in.mouse = mouse;
        in.buttons_pressed = pressed;
        in.buttons_held = pressed;
        in.buttons_released = released;
        (void)ui::studio::gui_frame::begin(keys, 100, true);
        const Answer a = page.pass(600);
        ui::studio::gui_frame::end();
        return a;
    }

    // Where the item labelled `label` is: the first point of a coarse scan
    // over the page that hovers it.
    // `row` is the id a list row pushes before its label.
    std::optional<gfx::Vec2> find(const std::string& label, std::optional<int> row = {}) {
        frame({-1, -1});
        ImGuiWindow* window = ImGui::FindWindowByName("##studio-start");
        if (!window) return std::nullopt;
        const ImGuiID seed = row ? ImHashData(&*row, sizeof(int), window->ID) : window->ID;
        const ImGuiID id = ImHashStr(label.c_str(), 0, seed);
        for (float y = 2; y < 480; y += 6)
            for (float x = 4; x < 640; x += 12) {
                frame({x, y});
                if (ImGui::GetCurrentContext()->HoveredId == id) return gfx::Vec2{x, y};
            }
        return std::nullopt;
    }

    Answer click(const std::string& label, std::optional<int> row = {}) {
        const auto at = find(label, row);
        EXPECT_TRUE(at) << "no " << label;
        if (!at) return {};
        frame(*at);
        const Answer pressed = frame(*at, 1, 0);
        const Answer released = frame(*at, 0, 1);
        return released.kind != Answer::Kind::None ? released : pressed;
    }

    ui::studio::commands::Keys keys;
    StartPage page;
};

std::string icon_label(char32_t icon, const std::string& text) {
    return ui::studio::icons::text(icon) + " " + text;
}

TEST_F(StudioStartFrames, TheGuideLinkStartsTheOpenerWithTheGuidesAddress) {
    testing_support::FakeOpener opener;
    (void)click(icon_label(0xE5DE, "Studio guide"));
    const auto calls = opener.calls(1);
    ASSERT_EQ(calls.size(), 1u);
    const std::string guide(gdrive::links::studio_guide());
    EXPECT_TRUE(guide.starts_with("https://")) << guide;
    EXPECT_EQ(calls[0], (std::vector<std::string>{"1", guide})) << "one argument";
}

TEST_F(StudioStartFrames, TheFormCreatesAPackageAndTheBackButtonAnswers) {
    testing_support::TempDir tmp;
    page.where = tmp.path();
    page.name = "   ";
    (void)click(icon_label(0xE236, "New package"));
    ASSERT_TRUE(page.show_form);
    EXPECT_EQ(click("Create package").kind, Answer::Kind::None) << "a name of blanks only";
    page.name = "Salt Marsh";
    const Answer made = click("Create package");
    ASSERT_EQ(made.kind, Answer::Kind::Open);
    EXPECT_TRUE(fs::is_regular_file(made.folder / "package.toml")) << made.folder;
    // The same name again: the folder exists, and the error shows.
    EXPECT_EQ(click("Create package").kind, Answer::Kind::None);
    EXPECT_TRUE(page.error);
    EXPECT_EQ(click(icon_label(0xE42A, "Back to the menu")).kind, Answer::Kind::Back);
}

TEST_F(StudioStartFrames, TheExampleOpensOnlyWhenItIsThere) {
    const std::string label = icon_label(0xE466, "Open the example") + " «Серая Гавань»";
    page.example.reset();
    EXPECT_EQ(click(label).kind, Answer::Kind::None);
    page.example = "examples/packs/seraya-gavan";
    const Answer a = click(label);
    EXPECT_EQ(a, (Answer{Answer::Kind::Open, "examples/packs/seraya-gavan"}));
}

TEST_F(StudioStartFrames, ARecentEntryOpensItsFolder) {
    testing_support::TempDir tmp;
    make_package(tmp / "coast", 1);
    page = StartPage::with_recent({{(tmp / "coast").string(), 0}});
    page.error = "an earlier error";
    const std::string label = "coast\n" + (tmp / "coast").string() + " · Maps: 1";
    const Answer a = click(label, 0);
    EXPECT_EQ(a, (Answer{Answer::Kind::Open, tmp / "coast"}));
    EXPECT_FALSE(page.error) << "an answer to open clears the error";
}

}  // namespace studio_start_test
}  // namespace
