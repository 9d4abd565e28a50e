// The older game's window texts from cp1251 ini files of a temporary install.
#include "ui/kit/chrome/window_texts.h"

#include <gtest/gtest.h>

#include <memory>

#include "ka/preload.h"
#include "support/support.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/text/language.h"

namespace {

namespace chrome = ui::chrome;
using testing_support::write_file;

// "Да" in cp1251.
const std::string YES = "\xc4\xe0";

// Checks lookups of the older game's texts against small ini files written into a temporary
// install. A test writes its files first, then records the folder with adopt(), then asks for
// keys, section lines or options. The order matters because a file found absent is remembered as
// absent until the install is recorded again. The install, the option overrides, the language and
// the preloader sit in slots that outlive a test, so they are cleared both before and after it.
class WindowTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::OPTION_OVERRIDES.slot().clear();
        ui::language::reset_for_tests();
        // The slot keeps a plain pointer to this fixture's member, so TearDown sets it back to
        // null before the member is destroyed.
        chrome::detail::PRELOADER.slot() = &store;
    }
    void TearDown() override {
        *chrome::CHROME.slot().borrow() = std::nullopt;
        chrome::WARM.slot().clear();
        chrome::OPTION_OVERRIDES.slot().clear();
        ui::language::reset_for_tests();
        chrome::detail::PRELOADER.slot() = nullptr;
    }
    void russian(const std::string& body) { write_file(install / "Rus_KovendarAges.ini", body); }
    void adopt() { chrome::set_install(install.path()); }

    testing_support::TempDir install;
    ka::preload::Preloader store{std::make_shared<ka::preload::Seam>(), false};
};

// Holds the awkward cases on purpose: a key given twice, a key later emptied, a line break code,
// and bare lines with a key=value line between them.
const std::string RUSSIAN = "[Options]\r\nMusic=" + YES +
                            "\r\nSound=Sound on\r\n[Event]\r\nTwo=One.#\\Two.\r\nKey=first\r\n"
                            "Key=second\r\nGone=was\r\nGone=\r\nOnlyRu=ru\r\n[Hero]\r\nLine one\r\n"
                            "x=1\r\nLine two\r\n";

TEST_F(WindowTexts, NoInstallOnlyOverrides) {
    EXPECT_FALSE(chrome::ui_text("Options", "Music"));
    EXPECT_FALSE(chrome::texts_present());
    chrome::set_option_override("Music", "Loud");
    EXPECT_EQ(chrome::ui_text("Options", "Music"), "Loud");
    // An override answers for the Options section alone, and window_text ignores it even there.
    EXPECT_FALSE(chrome::ui_text("Event", "Music"));
    EXPECT_FALSE(chrome::window_text("Options", "Music"));
}

TEST_F(WindowTexts, RussianLookups) {
    russian(RUSSIAN);
    adopt();
    EXPECT_TRUE(chrome::texts_present());
    EXPECT_EQ(chrome::window_text("Options", "Music"), "Да");
    // The pair "#\" turns into one line feed here, while the raw lookup keeps both characters.
    EXPECT_EQ(chrome::window_text("Event", "Two"), "One.\nTwo.");
    EXPECT_EQ(chrome::raw_window_text("Event", "Two"), "One.#\\Two.");
    // Of two lines with the same key the later one wins. For Gone the later line is empty, which
    // leaves the key without a text.
    EXPECT_EQ(chrome::window_text("Event", "Key"), "second");
    EXPECT_FALSE(chrome::window_text("Event", "Gone"));
    EXPECT_FALSE(chrome::window_text("Event", "Missing"));
    EXPECT_FALSE(chrome::window_text("Nowhere", "Key"));
    EXPECT_EQ(chrome::section_line("Hero", 0), "Line one");
    // Line numbers count bare lines, so "x=1" is skipped and index 1 is "Line two".
    EXPECT_EQ(chrome::section_line("Hero", 1), "Line two");
    EXPECT_FALSE(chrome::section_line("Hero", 2));
    EXPECT_FALSE(chrome::section_line("Nowhere", 0));
}

TEST_F(WindowTexts, OverridesReplaceOptions) {
    russian(RUSSIAN);
    adopt();
    chrome::set_option_override("Sound", "First");
    chrome::set_option_override("Other", "Kept");
    chrome::set_option_override("Sound", "Later");
    // Setting Sound again replaces its entry and moves it to the back: Sound, Other, Sound leaves
    // Other, then Sound with "Later".
    ASSERT_EQ(chrome::OPTION_OVERRIDES.slot().size(), 2u);
    EXPECT_EQ(chrome::OPTION_OVERRIDES.slot().back(),
              (std::pair<std::string, std::string>{"Sound", "Later"}));
    EXPECT_EQ(chrome::ui_text("Options", "Sound"), "Later");
    EXPECT_EQ(chrome::base_option("Sound"), "Sound on");
    // An empty optional removes the override, so the value from the file shows again.
    chrome::set_option_override("Sound", std::nullopt);
    EXPECT_FALSE(chrome::option_override("Sound"));
    EXPECT_EQ(chrome::ui_text("Options", "Sound"), "Sound on");
}

TEST_F(WindowTexts, DataLanguageFallbacks) {
    russian(RUSSIAN);
    write_file(install / "Eng_KovendarAges.ini",
               "[Event]\r\nKey=english\r\nOnlyEn=en#\\more\r\n[Options]\r\nSound=Sound EN\r\n");
    write_file(install / "Fra_KovendarAges.ini", "[Event]\r\nKey=francais\r\n");
    adopt();

    ui::language::set("Eng");
    EXPECT_EQ(chrome::window_text("Event", "Key"), "english");
    EXPECT_EQ(chrome::window_text("Event", "OnlyEn"), "en\nmore");
    EXPECT_EQ(chrome::raw_window_text("Event", "OnlyEn"), "en#\\more");
    EXPECT_EQ(chrome::window_text("Event", "OnlyRu"), "ru");
    // The Russian options value, whatever the data language.
    EXPECT_EQ(chrome::base_option("Sound"), "Sound on");

    ui::language::set("Fra");
    EXPECT_EQ(chrome::window_text("Event", "Key"), "francais");
    // The French file has neither OnlyEn nor OnlyRu: the first comes from the English file, the
    // second from the Russian one.
    EXPECT_EQ(chrome::window_text("Event", "OnlyEn"), "en\nmore");
    EXPECT_EQ(chrome::window_text("Event", "OnlyRu"), "ru");

    ui::language::reset_for_tests();
    EXPECT_EQ(chrome::window_text("Event", "Key"), "second");
}

TEST_F(WindowTexts, MissingFileIsAskedOnce) {
    adopt();
    EXPECT_FALSE(chrome::texts_present());
    // The file now exists, but the earlier miss is remembered, so both lookups still fail.
    russian(RUSSIAN);
    EXPECT_FALSE(chrome::texts_present());
    EXPECT_FALSE(chrome::window_text("Options", "Music"));
    // A new install record reads again.
    adopt();
    EXPECT_TRUE(chrome::texts_present());
}

}  // namespace
