/*
 * Checks how the program's folders are derived from a `System`, a set of optional config, home,
 * downloads and program paths. Most tests fill a `System` by hand and compare the computed paths,
 * so the folders need not exist. A missing input removes the results that depend on it instead of
 * causing an error. `config_from`, `home_from` and `downloads_from` hold the rules that turn raw
 * text into such inputs, and one test runs the whole way from environment variables and a
 * user-dirs file through `System::current` to the final folder.
 */
#include "runtime/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace {

using platform::Path;
using platform::System;
using Paths = std::vector<Path>;

System desktop() {
    System s;
    s.config = Path("/home/ann/.config");
    s.home = Path("/home/ann");
    s.downloads = Path("/home/ann/Загрузки");
    s.program = Path("/opt/morvek/morvek");
    return s;
}

TEST(Platform, FoldersOfADesktop) {
    System s = desktop();
    EXPECT_EQ(platform::app_dir(s), Path("/home/ann/.config/morvek"));
    EXPECT_EQ(platform::cache_dir(s), Path("/home/ann/.config/morvek/cache"));
    EXPECT_EQ(platform::downloads_dir(s), Path("/home/ann/Загрузки"));
    // The unpack folder sits beside the program file, so it is built from the parent of the
    // program path.
    EXPECT_EQ(platform::unpack_dir(s), Path("/opt/morvek/KovendarAges"));
    // The roots use the literal "Downloads" under home. The system's own downloads folder, here
    // with another name, appears only in the archive list below.
    EXPECT_EQ(platform::install_roots(s), (Paths{"/home/ann/Games", "/home/ann/Downloads",
                                                 "/home/ann", "/opt/morvek/KovendarAges"}));
    // The order is the program's folder, the system's downloads folder, then the install roots in
    // their own order.
    EXPECT_EQ(platform::archive_dirs(s),
              (Paths{"/opt/morvek", "/home/ann/Загрузки", "/home/ann/Games", "/home/ann/Downloads",
                     "/home/ann", "/opt/morvek/KovendarAges"}));
}

TEST(Platform, MissingSystemFolders) {
    struct Case {
        const char* name;
        System sys;
        std::optional<Path> app, downloads, unpack;
        Paths roots, archives;
    };
    System no_home = desktop();
    // Config and downloads are separate fields and survive the loss of home; only the three roots
    // under home disappear.
    no_home.home.reset();
    System no_home_no_downloads = no_home;
    no_home_no_downloads.downloads.reset();
    System no_program = desktop();
    no_program.program.reset();
    // With downloads unset, the folder falls back to "Downloads" under home. The archive list then
    // has it ahead of "Games" and does not repeat it at its place among the roots.
    no_program.downloads.reset();
    System nothing;
    System root_program = desktop();
    // "/" has no parent folder, so there is neither an unpack folder nor a program folder to
    // search. Config is cleared too, which shows that `app_dir` does not fall back to home by
    // itself; that fallback belongs to `config_from`.
    root_program.program = Path("/");
    root_program.config.reset();
    const Case cases[] = {
        {"no home", no_home, Path("/home/ann/.config/morvek"), Path("/home/ann/Загрузки"),
         Path("/opt/morvek/KovendarAges"), Paths{"/opt/morvek/KovendarAges"},
         Paths{"/opt/morvek", "/home/ann/Загрузки", "/opt/morvek/KovendarAges"}},
        {"no home, no downloads", no_home_no_downloads, Path("/home/ann/.config/morvek"),
         std::nullopt, Path("/opt/morvek/KovendarAges"), Paths{"/opt/morvek/KovendarAges"},
         Paths{"/opt/morvek", "/opt/morvek/KovendarAges"}},
        {"no program, downloads from home", no_program, Path("/home/ann/.config/morvek"),
         Path("/home/ann/Downloads"), std::nullopt,
         Paths{"/home/ann/Games", "/home/ann/Downloads", "/home/ann"},
         Paths{"/home/ann/Downloads", "/home/ann/Games", "/home/ann"}},
        {"nothing at all", nothing, std::nullopt, std::nullopt, std::nullopt, Paths{}, Paths{}},
        {"program path without a parent", root_program, std::nullopt, Path("/home/ann/Загрузки"),
         std::nullopt, Paths{"/home/ann/Games", "/home/ann/Downloads", "/home/ann"},
         Paths{"/home/ann/Загрузки", "/home/ann/Games", "/home/ann/Downloads", "/home/ann"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::app_dir(c.sys), c.app) << c.name;
        EXPECT_EQ(platform::cache_dir(c.sys).has_value(), c.app.has_value()) << c.name;
        EXPECT_EQ(platform::downloads_dir(c.sys), c.downloads) << c.name;
        EXPECT_EQ(platform::unpack_dir(c.sys), c.unpack) << c.name;
        EXPECT_EQ(platform::install_roots(c.sys), c.roots) << c.name;
        EXPECT_EQ(platform::archive_dirs(c.sys), c.archives) << c.name;
    }
}

TEST(Platform, ArchiveFoldersListEachFolderOnce) {
    // Downloads in its usual place, written with a trailing slash.
    System s = desktop();
    // This equals the "Downloads" root once paths are compared by component. The first spelling
    // stays in the list, double slash included, and the later one is dropped.
    s.downloads = Path("/home/ann//Downloads/");
    EXPECT_EQ(platform::archive_dirs(s),
              (Paths{"/opt/morvek", "/home/ann//Downloads/", "/home/ann/Games", "/home/ann",
                     "/opt/morvek/KovendarAges"}));
    // The program runs from the home folder itself.
    s = desktop();
    // The parent is "/home/ann/.", which counts as the home folder, so the plain "/home/ann" is
    // left out further down. The dot also stays in the unpack folder's path.
    s.program = Path("/home/ann/./morvek");
    EXPECT_EQ(platform::archive_dirs(s),
              (Paths{"/home/ann/.", "/home/ann/Загрузки", "/home/ann/Games", "/home/ann/Downloads",
                     "/home/ann/./KovendarAges"}));
}

TEST(Platform, SamePathComparesComponents) {
    struct Case {
        const char* a;
        const char* b;
        bool want;
    };
    // Doubled slashes, a trailing slash and a "." after the start make no difference. A leading
    // "." does count, ".." is not resolved, and letter case matters.
    const Case cases[] = {
        {"/a/b", "/a/b/", true}, {"/a//b", "/a/b", true},  {"/a/./b", "/a/b", true},
        {"./a", "a", false},     {"/a/../b", "/b", false}, {"/a/b", "/a/B", false},
        {"a/b", "/a/b", false},  {"/", "/", true},         {"/a/b/.", "/a/b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::same_path(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(Platform, ConfigAndHomeRules) {
    const std::optional<Path> home = Path("/home/ann");
    // An absolute value wins and needs no home. An empty or relative one is treated like an unset
    // one and gives ".config" under home, or nothing if home is missing too.
    EXPECT_EQ(platform::config_from("/xdg/cfg", home), Path("/xdg/cfg"));
    EXPECT_EQ(platform::config_from("/xdg/cfg", std::nullopt), Path("/xdg/cfg"));
    EXPECT_EQ(platform::config_from("", home), Path("/home/ann/.config"));
    EXPECT_EQ(platform::config_from("relative/cfg", home), Path("/home/ann/.config"));
    EXPECT_EQ(platform::config_from(std::nullopt, home), Path("/home/ann/.config"));
    EXPECT_EQ(platform::config_from(std::nullopt, std::nullopt), std::nullopt);

    // The first argument wins unless it is unset or empty; the second then follows the same rule,
    // so two unusable values give no home.
    EXPECT_EQ(platform::home_from("/home/ann", "/home/pw"), Path("/home/ann"));
    EXPECT_EQ(platform::home_from("", "/home/pw"), Path("/home/pw"));
    EXPECT_EQ(platform::home_from(std::nullopt, "/home/pw"), Path("/home/pw"));
    EXPECT_EQ(platform::home_from(std::nullopt, ""), std::nullopt);
    EXPECT_EQ(platform::home_from(std::nullopt, std::nullopt), std::nullopt);
}

TEST(Platform, DownloadsFromUserDirs) {
    const std::optional<Path> home = Path("/home/ann");
    struct Case {
        std::string text;
        std::optional<Path> home;
        std::optional<Path> want;
    };
    // The value must be in closed double quotes and either be absolute or start with "$HOME/";
    // "$HOMEX/dl" is therefore refused, and a "$HOME" value without a known home gives nothing.
    // Backslash-escaped quotes are unescaped, and of two valid lines the last wins. "$HOME/"
    // yields home itself without a trailing slash, which matters because `Path` equality would
    // tell the two apart.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n",
         home, Path("/home/ann/Загрузки")},
        {"XDG_DOWNLOAD_DIR=\"/data/dl\"\n", home, Path("/data/dl")},
        {"  XDG_DOWNLOAD_DIR = \"/data/dl\"", home, Path("/data/dl")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"files\\\"\"\n", home, Path("/home/ann/My \"files\"")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", home, Path("/home/ann")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", home, Path("/home/ann/b")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\n", std::nullopt, std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"relative/dl\"\n", home, std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"\n", home, std::nullopt},
        {"XDG_DOWNLOAD_DIR=$HOME/dl\n", home, std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/dl\n", home, std::nullopt},
        {"#XDG_DOWNLOAD_DIR=\"/data/dl\"\n", home, std::nullopt},
        {"XDG_DOWNLOAD_DIRS=\"/data/dl\"\n", home, std::nullopt},
        {"", home, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::downloads_from(c.text, c.home), c.want) << c.text;
}

TEST(Platform, CurrentSystemFromTheEnvironment) {
    testing_support::TempDir tmp;
    // The file has to be in the config folder before `System::current` runs, as that call reads
    // the downloads entry from it.
    testing_support::write_file(tmp / "cfg" / "user-dirs.dirs",
                                "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    testing_support::EnvVar home("HOME", tmp.path().string());
    testing_support::EnvVar config("XDG_CONFIG_HOME", (tmp / "cfg").string());
    System s = System::current();
    EXPECT_EQ(s.home, tmp.path());
    EXPECT_EQ(s.config, tmp / "cfg");
    // "$HOME" in the file expands to the HOME set above, so the answer lies in the temporary
    // folder.
    EXPECT_EQ(s.downloads, tmp / "Incoming");
    // This has to stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(s.program.has_value());
    EXPECT_TRUE(s.program->is_absolute());
    // Without an argument, `app_dir` looks up the system itself and so follows the same two
    // variables.
    EXPECT_EQ(platform::app_dir(), tmp / "cfg" / "morvek");
    EXPECT_FALSE(std::filesystem::exists(tmp / "cfg" / "morvek")) << "nothing is created";
    // The frame's form: the same folders without the downloads file's answer.
    const System folders = System::folders();
    EXPECT_EQ(folders.home, s.home);
    EXPECT_EQ(folders.config, s.config);
    EXPECT_EQ(folders.program, s.program);
    EXPECT_EQ(folders.downloads, std::nullopt);
}

TEST(Platform, SafeInsetsAreZeroOnTheDesktop) {
    // All four insets are compared together, so a single nonzero side fails the test.
    EXPECT_EQ(platform::safe_insets(), (platform::Insets{0, 0, 0, 0}));
}

}  // namespace
