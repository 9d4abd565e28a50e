/*
 * Checks how the save store names things: slugs for save files, a games folder for each install
 * path, numbered copies, and the keys and paths of map slots. Most cases compare a returned name
 * with a literal, and only the symlink and claim cases need real folders. The last test works on
 * state shared by the whole process, namely the environment, the current install and the claims
 * already made, so its order of calls matters.
 */
#include "store_helpers.h"

#include <cstdio>

namespace {

using namespace save_test;
using testing_support::EnvVar;
using testing_support::TempDir;

// n counts whole copies of s, so repeat("ж", 40) gives 40 characters in 80 bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(SaveFolders, Slugs) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Each refused character becomes one underscore, so "a/../b" gets four, for two slashes and
    // two dots. A result of underscores alone falls back to "save", while "_a_" has a letter and
    // stays.
    for (const auto& c : {
             Case{"Quick save", "Quick_save"},
             Case{"", "save"},
             Case{"?!", "save"},
             Case{"___", "save"},
             Case{"_a_", "_a_"},
             Case{"Битва - Лорн", "Битва_-_Лорн"},
             Case{"a/../b", "a____b"},
             Case{"x\xFFy", "x_y"},
             Case{"Ⓐ٣²", "Ⓐ٣²"},  // an alphabetic symbol, Arabic and superscript digits
             Case{std::string(70, 'z'), std::string(60, 'z')},
             // Characters, not bytes, are counted.
             Case{std::string(30, 'z') + repeat("ж", 40), std::string(30, 'z') + repeat("ж", 30)},
         }) {
        EXPECT_EQ(save::slug(c.in), c.out) << c.in;
    }
}

TEST(SaveFolders, GamesFolderNames) {
    const fs::path root = "/r";
    struct Case {
        std::string install;
        std::string name;
    };
    // Inner spaces stay here and outer ones are trimmed, unlike in a slug, and "___" gets no
    // fallback. A trailing slash does not hide the last component, and "/" has none, so its folder
    // is just the dash and the hash.
    for (const auto& c : {
             Case{"/nowhere/Realm: Gold (2)", "Realm_ Gold _2_"},
             Case{"/nowhere/#@!", "___"},
             Case{"/nowhere/  KA Gold  ", "KA Gold"},
             Case{"/nowhere/Игра-1/", "Игра-1"},
             Case{"/", ""},
         }) {
        const std::string folder = save::saves_dir_of(root, c.install).filename().string();
        char hex[16];
        // Only the low 32 bits of the hash are shown, as eight digits padded with zeros.
        std::snprintf(hex, sizeof hex, "%08x",
                      static_cast<unsigned>(save::fnv1a(c.install) & 0xFFFFFFFFu));
        EXPECT_EQ(folder, c.name + "-" + hex) << c.install;
    }
    // Leading zeros: find an install path whose low hash has a leading zero digit.
    for (int i = 0;; ++i) {
        const std::string install = "/nowhere/i" + std::to_string(i);
        const auto low = static_cast<std::uint32_t>(save::fnv1a(install));
        // Below 0x10000000 the top hex digit is zero. About one path in sixteen qualifies, so the
        // search is short.
        if (low >= 0x10000000u) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", low);
        EXPECT_EQ(save::saves_dir_of(root, install).filename().string(),
                  "i" + std::to_string(i) + "-" + hex);
        EXPECT_EQ(std::string(hex).substr(0, 1), "0");
        break;
    }
    // The canonical path is hashed, the given last component names it.
    TempDir dir;
    fs::create_directories(dir / "real");
    fs::create_symlink(dir / "real", dir / "link");
    const auto via_link = save::saves_dir_of(root, dir / "link").filename().string();
    const auto direct = save::saves_dir_of(root, dir / "real").filename().string();
    EXPECT_EQ(via_link.substr(0, 5), "link-");
    // "link-" and "real-" are both five characters long, so the same offset reaches the hash in
    // either name.
    EXPECT_EQ(via_link.substr(5), direct.substr(5));
}

TEST(SaveFolders, CopyNumbersFoeNamesAndSlotKeys) {
    using save::transfer::numbered_name;
    // The number goes before the last extension. A leading dot does not start one, and number 1
    // leaves the name alone.
    EXPECT_EQ(numbered_name("x", 2), "x (2)");
    EXPECT_EQ(numbered_name("a.b.mvsave", 2), "a.b (2).mvsave");
    EXPECT_EQ(numbered_name("Battle - Lorn.mvsave", 3), "Battle - Lorn (3).mvsave");
    EXPECT_EQ(numbered_name(".hidden", 2), ".hidden (2)");
    EXPECT_EQ(numbered_name("a.mvsave", 1), "a.mvsave");

    // The name is cut at '#', then trailing spaces go; leading spaces and a tab stay.
    EXPECT_EQ(save::autosave_foe("Lorn #3"), "Lorn");
    EXPECT_EQ(save::autosave_foe("#x"), "");
    EXPECT_EQ(save::autosave_foe("  Lorn  "), "  Lorn");
    EXPECT_EQ(save::autosave_foe("Lorn\t"), "Lorn\t");

    EXPECT_EQ(save::map_slot_key_of_file("Isles Of GOLD"), "isles_of_gold");
    EXPECT_EQ(save::map_slot_key_of_file("ОСТРОВА"), "острова");
    // Lowering can lengthen the text, as this letter becomes i and a combining dot. In the next
    // line the sigma that ends a word differs from the one that starts a word.
    EXPECT_EQ(save::lower_full("İ"), "i\u0307");
    EXPECT_EQ(save::lower_full("ΟΔΟΣ ΣΑ"), "οδος σα");
    EXPECT_EQ(save::map_slot_path("/g", "isles"), fs::path("/g/maps/isles.mvsave"));

    auto game = demo_game();
    EXPECT_FALSE(save::map_slot_key(game));
    game.origin = save::MapRef{"Big Map", 1};
    EXPECT_EQ(save::map_slot_key(game), std::optional<std::string>("big_map"));
}

TEST(SaveFolders, RootAndGamesFolder) {
    TempDir config;
    const EnvVar xdg("XDG_CONFIG_HOME", config.path().string());
    {
        const EnvVar empty("MORVEK_SAVE_DIR", "");
        EXPECT_EQ(save::default_dir(), config.path() / "morvek" / "saves");
    }
    TempDir root;
    const EnvVar set("MORVEK_SAVE_DIR", root.path().string());
    save::clear_install();
    EXPECT_EQ(save::games_dir(), root.path());
    EXPECT_EQ(save::manual_dir(), root.path() / "manual");
    EXPECT_EQ(save::session_marker("/g"), fs::path("/g/session.live"));
    EXPECT_EQ(save::session_path("/g"), fs::path("/g/auto/session.mvsave"));

    TempDir install;
    // A claim is made once per run, so it is forgotten first to make games_dir claim again.
    save::forget_claims();
    save::set_install(install.path());
    const auto games = save::games_dir();
    // Cleared before the assertion, which would leave the test early and keep the install set.
    save::clear_install();
    ASSERT_TRUE(games);
    EXPECT_EQ(*games, save::saves_dir_of(root.path(), install.path()));
    // The claim made the kinds' folders.
    EXPECT_TRUE(fs::is_directory(*games / "manual"));
    EXPECT_TRUE(fs::is_directory(*games / "auto"));
    save::forget_claims();
}

}  // namespace
