/*
 * Checks when the update window shows, what it says in each updater state, what an answer does,
 * and where its lines and buttons land. The view reaches the updater through a table of functions
 * in a global slot. The fixture fills that slot with a fake that records calls and moves its own
 * status on, so a test can follow a check or a download over several frames. What the player has
 * answered so far lives in global flags, cleared before and after each test. Wording and layout
 * are compared with literal strings and worked numbers, so changing either means changing the
 * expectations here.
 */
#include "ui/update/update_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/i18n.h"
#include "ui/core/clock.h"

namespace {
namespace update_view_tests {

namespace view = ui::update_view;
using update::Mode;
using update::Note;
using update::Release;
using update::Status;
using view::Act;

// Notes are empty by default, which matters to the content test: an offer without notes must
// report none. The version 1.8.0 is above the 1.7.1 that the fake gives as the running one.
Release release_of(std::vector<Note> notes = {}) {
    Release r;
    r.version = {1, 8, 0};
    r.page = "https://example.com/r/1.8.0";
    r.url = "https://example.com/morvek";
    r.asset = "morvek";
    r.notes = std::move(notes);
    return r;
}

// A fake updater: its status, and every call it got.
struct Fake {
    Status status;
    std::vector<std::string> calls;
    bool enabled = true;

    // The functions capture this, so the Fake must stay at its address for as long as the table
    // sits in the slot. Assigning a new Fake over the old one keeps the address and only resets
    // the recorded state.
    view::Api api() {
        view::Api a;
        a.status = [this] { return status; };
        a.check = [this] {
            // Moving on to Checking lets a second frame see a check under way, as it would with a
            // real updater.
            calls.push_back("check");
            status = {Status::Checking{}};
        };
        a.install = [this](Release r) {
            // The version is read before the release is moved into the status on the next line;
            // the other way round could read a moved-from object.
            calls.push_back("install " + r.version.text());
            status = {Status::Downloading{std::move(r)}};
        };
        a.request_restart = [this] { calls.push_back("restart"); };
        a.open_page = [this](std::string_view page) {
            // Copied into a string, since the view passed in need not outlive the call.
            calls.push_back("open " + std::string(page));
        };
        // This is the version expected in "you have 1.7.1" and "Up to date (1.7.1)".
        a.current = [] { return update::Version{1, 7, 1}; };
        a.enabled = [this] { return enabled; };
        return a;
    }
};

class UpdateView : public ::testing::Test {
  protected:
    // The flags, the function table, the clock switches and the language are all global, so each
    // is put into a known state here instead of relying on what an earlier test left.
    void SetUp() override {
        reset_flags();
        view::API.slot() = fake.api();
        ui::clock::fixed::FIXED.store(false);
        ui::clock::SHOT.store(false);
        i18n::set_lang(i18n::Lang::En);
    }
    void TearDown() override {
        reset_flags();
        // The installed functions point into this fixture's fake, which is about to be destroyed,
        // so an empty table takes their place.
        view::API.slot() = view::Api{};
        ui::clock::fixed::FIXED.store(false);
        i18n::set_lang(i18n::Lang::En);
    }
    // Static and separate from SetUp because the per-frame test also calls it between its table
    // rows, to make each row a fresh launch.
    static void reset_flags() {
        view::STARTED.slot() = false;
        view::BY_HAND.slot() = false;
        view::LATER.slot() = false;
        view::ASKED.slot() = false;
        view::TOLD.slot() = false;
        view::SCROLL.slot() = 0;
    }

    Fake fake;
};

// The decision takes the status and mode as arguments but reads the four flags from their slots,
// so each row has to write the flags first.
TEST_F(UpdateView, WhenTheWindowAppears) {
    const Release r = release_of();
    struct Flags {
        bool by_hand = false, later = false, asked = false, told = false;
    };
    struct Case {
        Status status;
        Mode mode;
        Flags flags;
        bool up;
    };
    // An offer shows in Ask, or in Off after a check by hand; Later hides it in both, and Always
    // shows none even by hand. The outcome of an install shows only if the player asked for it and
    // has not been told yet. States with nothing to answer, such as Downloading or CheckFailed,
    // stay hidden whatever the flags in their rows.
    const std::vector<Case> cases = {
        {{Status::Available{r}}, Mode::Ask, {}, true},
        {{Status::Available{r}}, Mode::Ask, {.later = true}, false},
        {{Status::Available{r}}, Mode::Always, {}, false},
        {{Status::Available{r}}, Mode::Always, {.by_hand = true}, false},
        {{Status::Available{r}}, Mode::Off, {}, false},
        {{Status::Available{r}}, Mode::Off, {.by_hand = true}, true},
        {{Status::Available{r}}, Mode::Off, {.by_hand = true, .later = true}, false},
        {{Status::Installed{r}}, Mode::Ask, {}, false},
        {{Status::Installed{r}}, Mode::Always, {.asked = true}, true},
        {{Status::Installed{r}}, Mode::Ask, {.asked = true, .told = true}, false},
        {{Status::AwaitingInstaller{r}}, Mode::Off, {.asked = true}, true},
        {{Status::InstallFailed{r, "x"}}, Mode::Ask, {.asked = true}, true},
        {{Status::InstallFailed{r, "x"}}, Mode::Ask, {}, false},
        {{Status::Downloading{r}}, Mode::Ask, {.asked = true}, false},
        {{Status::Idle{}}, Mode::Ask, {.asked = true}, false},
        {{Status::Checking{}}, Mode::Ask, {}, false},
        {{Status::UpToDate{}}, Mode::Ask, {.by_hand = true}, false},
        {{Status::CheckFailed{"x"}}, Mode::Off, {.by_hand = true}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // All four flags are written on each pass, so a row never inherits one from the row
        // before.
        view::BY_HAND.slot() = c.flags.by_hand;
        view::LATER.slot() = c.flags.later;
        view::ASKED.slot() = c.flags.asked;
        view::TOLD.slot() = c.flags.told;
        EXPECT_EQ(view::wants(c.status, c.mode), c.up) << "case " << i;
    }
}

TEST_F(UpdateView, ContentPerState) {
    const Release r = release_of({Note::of_version({1, 8, 0})});
    // The second argument says whether the game can restart itself here. It makes no difference to
    // the offer's buttons, but it does to those of an installed update further down.
    const auto offer = view::content({Status::Available{r}}, false);
    // An assertion that stops the test, because the next lines dereference the optional.
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title, "A new version of Morvek");
    EXPECT_EQ(offer->body,
              "Morvek 1.8.0 is out (you have 1.7.1). Update now? It downloads while you play and "
              "starts the next time you open the game. What changed:");
    EXPECT_EQ(offer->buttons, (std::vector<std::string>{"Update", "Always update", "Later"}));
    EXPECT_TRUE(offer->notes);
    // The same state without notes: the view must not claim a list of changes when the release
    // carries none.
    EXPECT_FALSE(view::content({Status::Available{release_of()}}, true)->notes);

    const auto installed_here = view::content({Status::Installed{r}}, true);
    EXPECT_EQ(installed_here->title, "Update installed");
    EXPECT_EQ(installed_here->body,
              "Morvek 1.8.0 is installed. It starts the next time you open the game.");
    EXPECT_EQ(installed_here->buttons, (std::vector<std::string>{"Restart now", "OK"}));
    // Without a restart at hand the first button goes away and OK moves from index 1 to index 0,
    // so a click's index only has meaning together with this flag.
    EXPECT_EQ(view::content({Status::Installed{r}}, false)->buttons,
              std::vector<std::string>{"OK"});

    const auto waiting = view::content({Status::AwaitingInstaller{r}}, true);
    EXPECT_EQ(waiting->title, "Confirm the update");
    EXPECT_TRUE(waiting->body.starts_with("Morvek 1.8.0 waits for you to confirm"));
    EXPECT_EQ(waiting->buttons, std::vector<std::string>{"OK"});

    const auto failed = view::content({Status::InstallFailed{r, "HTTP 404"}}, true);
    EXPECT_EQ(failed->title, "Update failed");
    EXPECT_EQ(failed->body, "Morvek 1.8.0 could not be installed: HTTP 404");
    EXPECT_EQ(failed->buttons, (std::vector<std::string>{"Open the release page", "OK"}));

    // These states have no window at all, so the result is an empty optional and not a window with
    // empty text.
    for (const Status& s :
         {Status{Status::Idle{}}, Status{Status::Checking{}}, Status{Status::UpToDate{}},
          Status{Status::CheckFailed{"x"}}, Status{Status::Downloading{r}}})
        EXPECT_FALSE(view::content(s, true));

    // The language is looked up when the content is built, so switching it here affects the calls
    // that follow. TearDown switches back to English.
    i18n::set_lang(i18n::Lang::Ru);
    EXPECT_EQ(view::content({Status::Available{r}}, true)->title, "Новая версия Morvek");
    // The updater's own reasons are translated; curl's and the system's stay.
    const struct {
        const char* why;
        const char* shown;
    } reasons[] = {
        {"stalled", "загрузка остановилась"},
        {"SHA256SUMS has no morvek", "в SHA256SUMS нет morvek"},
        {"SHA-256 ab is not the release's cd", "SHA-256 ab не совпадает с SHA-256 выпуска cd"},
        {"HTTP 404", "HTTP 404"},
        {"curl: (6) Could not resolve host", "curl: (6) Could not resolve host"},
    };
    // The file name in the second reason and the two sums in the third must come through into the
    // Russian sentence, so a translation has to carry the variable parts over. The streamed reason
    // tells which row failed.
    for (const auto& k : reasons)
        EXPECT_EQ(view::content({Status::InstallFailed{r, k.why}}, true)->body,
                  std::string("Не удалось установить Morvek 1.8.0: ") + k.shown)
            << k.why;
}

// With the clock fixed the view shows 0.0.0 although the fake still answers 1.7.1, so the text
// does not change with the build's version. A check by hand then does nothing: it neither calls
// the updater nor sets its flag.
TEST_F(UpdateView, FixedClockNamesTheRunningVersionZero) {
    ui::clock::fixed::FIXED.store(true);
    const auto offer = view::content({Status::Available{release_of()}}, true);
    EXPECT_TRUE(offer->body.starts_with("Morvek 1.8.0 is out (you have 0.0.0)."));
    EXPECT_EQ(view::status_label({Status::UpToDate{}}), "Up to date (0.0.0)");
    view::check_by_hand();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_FALSE(view::BY_HAND.slot());
}

TEST_F(UpdateView, AnswersPerState) {
    const Release r = release_of();
    const Status offer{Status::Available{r}};
    const Status installed{Status::Installed{r}};
    const Status waiting{Status::AwaitingInstaller{r}};
    const Status failed{Status::InstallFailed{r, "x"}};
    struct Case {
        // Points at one of the four statuses above, which live until the test ends.
        const Status* status;
        // An index into the button list that the content gives for the same state, or empty when
        // no button was clicked.
        std::optional<std::size_t> clicked;
        bool dismissed;
        bool enter;
        bool restart_here;
        Act act;
    };
    // A click wins over Enter, as in the row with click 1 and Enter giving AlwaysUpdate, and a
    // dismissal wins over Enter. Enter accepts an offer, but on an installed update or a failure
    // it only acknowledges: it neither restarts nor opens the page. Click 0 on an installed update
    // is Restart when a restart is possible and Told when it is not, since OK is then the first
    // button. With no input the act is None and the window stays.
    const std::vector<Case> cases = {
        {&offer, 0, false, false, true, Act::Update},
        {&offer, 1, false, false, true, Act::AlwaysUpdate},
        {&offer, 2, false, false, true, Act::Later},
        {&offer, std::nullopt, false, true, true, Act::Update},
        {&offer, std::nullopt, true, false, true, Act::Later},
        {&offer, std::nullopt, true, true, true, Act::Later},
        {&offer, 1, false, true, true, Act::AlwaysUpdate},
        {&offer, std::nullopt, false, false, true, Act::None},
        {&installed, 0, false, false, true, Act::Restart},
        {&installed, 1, false, false, true, Act::Told},
        {&installed, 0, false, false, false, Act::Told},
        {&installed, std::nullopt, true, false, true, Act::Told},
        {&installed, std::nullopt, false, true, true, Act::Told},
        {&installed, std::nullopt, false, false, true, Act::None},
        {&waiting, 0, false, false, true, Act::Told},
        {&waiting, std::nullopt, false, true, false, Act::Told},
        {&waiting, std::nullopt, true, false, false, Act::Told},
        {&failed, 0, false, false, true, Act::OpenPage},
        {&failed, 1, false, false, true, Act::Told},
        {&failed, std::nullopt, false, true, true, Act::Told},
        {&failed, std::nullopt, true, false, true, Act::Told},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(view::act_of(*c.status, c.clicked, c.dismissed, c.enter, c.restart_here), c.act)
            << "case " << i;
    }
}

TEST_F(UpdateView, ActingOnTheAnswers) {
    const Release r = release_of();
    Mode mode = Mode::Ask;
    // Set beforehand to show that accepting an offer clears it. Left set, it would hide the
    // outcome of the new download, since an outcome shows only while TOLD is false.
    view::TOLD.slot() = true;
    // The mode is passed by reference and changed in place; this act both switches it to Always
    // and starts the install.
    view::apply(Act::AlwaysUpdate, {Status::Available{r}}, mode);
    EXPECT_EQ(mode, Mode::Always);
    EXPECT_TRUE(view::ASKED.slot());
    EXPECT_FALSE(view::TOLD.slot());
    EXPECT_EQ(fake.calls, std::vector<std::string>{"install 1.8.0"});

    // Off is chosen so that a wrong switch to Always or Ask would be seen: a plain Update installs
    // once and leaves the mode alone.
    mode = Mode::Off;
    view::apply(Act::Update, {Status::Available{r}}, mode);
    EXPECT_EQ(mode, Mode::Off);
    view::apply(Act::Later, {Status::Available{r}}, mode);
    EXPECT_TRUE(view::LATER.slot());
    // Restart asks the updater for a restart and also tells the caller to quit; Told only marks
    // the outcome as seen.
    EXPECT_TRUE(view::apply(Act::Restart, {Status::Installed{r}}, mode).quit);
    EXPECT_FALSE(view::apply(Act::Told, {Status::Installed{r}}, mode).quit);
    EXPECT_TRUE(view::TOLD.slot());
    view::apply(Act::OpenPage, {Status::InstallFailed{r, "x"}}, mode);
    // The list has grown since the start of the test: two installs, one restart, one page. Later
    // and Told reached the updater with no call.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"install 1.8.0", "install 1.8.0", "restart",
                                                    "open https://example.com/r/1.8.0"}));
    // A feed's page that is no https address is never handed to the opener.
    for (const std::string page : {"/home", "file:///etc/passwd", "http://example.com/r", ""}) {
        Release odd = r;
        odd.page = page;
        view::apply(Act::OpenPage, {Status::InstallFailed{odd, "x"}}, mode);
    }
    // Still the four calls from above, so none of the four odd pages added one.
    EXPECT_EQ(fake.calls.size(), 4u);
}

TEST_F(UpdateView, PerFrameRules) {
    const Release r = release_of();
    struct Case {
        Mode mode;
        bool enabled;
        bool fixed;
        std::vector<std::string> first;  // the calls of the first frame
    };
    // The check at launch needs a mode other than Off, an enabled updater and a clock that is not
    // fixed; a row that lacks one of them expects no call.
    const std::vector<Case> cases = {
        {Mode::Ask, true, false, {"check"}}, {Mode::Always, true, false, {"check"}},
        {Mode::Off, true, false, {}},        {Mode::Ask, false, false, {}},
        {Mode::Ask, true, true, {}},         {Mode::Always, true, true, {}},
    };
    for (const Case& c : cases) {
        reset_flags();
        fake = Fake{};
        fake.enabled = c.enabled;
        view::API.slot() = fake.api();
        ui::clock::fixed::FIXED.store(c.fixed);
        view::poll(c.mode);
        EXPECT_EQ(fake.calls, c.first);
        // Holds for the rows without a call too, so the flag means that the first frame has
        // passed, not that a check was made.
        EXPECT_TRUE(view::STARTED.slot());
        view::poll(c.mode);
        EXPECT_EQ(fake.calls, c.first) << "the check runs once a launch";
    }
    // The last rows above left the clock fixed.
    ui::clock::fixed::FIXED.store(false);
    // "always" starts one download per offer; the other modes none.
    for (const Mode mode : {Mode::Always, Mode::Ask, Mode::Off}) {
        fake = Fake{};
        view::API.slot() = fake.api();
        fake.status = {Status::Available{r}};
        // STARTED is still set from the loop above, so no check at launch mixes into the calls. In
        // Always the first frame installs and the fake moves to Downloading, so the two frames
        // after it find no offer and start nothing.
        for (int frame = 0; frame < 3; ++frame) view::poll(mode);
        EXPECT_EQ(fake.calls, mode == Mode::Always ? std::vector<std::string>{"install 1.8.0"}
                                                   : std::vector<std::string>{});
    }
}

TEST_F(UpdateView, CheckByHandAndItsOffer) {
    // An earlier Later must not swallow the answer to a new check, so asking by hand clears it.
    view::LATER.slot() = true;
    view::check_by_hand();
    EXPECT_EQ(fake.calls, std::vector<std::string>{"check"});
    EXPECT_TRUE(view::BY_HAND.slot());
    EXPECT_FALSE(view::LATER.slot());
    // In Off this offer would stay hidden; BY_HAND, set by the check above, lets it show.
    EXPECT_TRUE(view::wants({Status::Available{release_of()}}, Mode::Off));
}

TEST_F(UpdateView, OptionsStatusText) {
    const Release r = release_of();
    struct Case {
        Status status;
        std::string text;
    };
    // UpToDate names the running version, while the release states name the release's. Idle gives
    // an empty label.
    const std::vector<Case> cases = {
        {{Status::Idle{}}, ""},
        {{Status::Checking{}}, "Checking…"},
        {{Status::UpToDate{}}, "Up to date (1.7.1)"},
        {{Status::CheckFailed{"x"}}, "Could not check"},
        {{Status::Available{r}}, "Morvek 1.8.0 is out"},
        {{Status::Downloading{r}}, "Downloading 1.8.0…"},
        {{Status::Installed{r}}, "1.8.0 starts next time"},
        {{Status::AwaitingInstaller{r}}, "Morvek 1.8.0 waits for its install"},
        {{Status::InstallFailed{r, "x"}}, "Could not update"},
    };
    for (const Case& c : cases) EXPECT_EQ(view::status_label(c.status), c.text);
    fake.status = {Status::Installed{r}};
    // Without an argument the label takes its status from the function table, here the fake's.
    EXPECT_EQ(view::status_label(), "1.8.0 starts next time");
}

TEST_F(UpdateView, StagedOffer) {
    view::stage_offer();
    // Marked as started, so a following poll does not make the launch check on top of the staged
    // offer.
    EXPECT_TRUE(view::STARTED.slot());
    // Read from the updater itself: staging writes there and not to the fake in the slot.
    const Status s = update::status();
    ASSERT_TRUE(s.is<Status::Available>());
    const Release& r = s.get<Status::Available>()->release;
    EXPECT_EQ(r.version, (update::Version{9, 9, 9}));
    EXPECT_EQ(r.page, "https://github.com/quillane/morvek/releases");
    // There is nothing to download in the staged release; it exists to be shown.
    EXPECT_TRUE(r.url.empty() && r.asset.empty() && r.sums.empty() && !r.member);
    // Stops the test before the indexes 1 and 5 below could run past the end.
    ASSERT_EQ(r.notes.size(), 6u);
    EXPECT_EQ(r.notes[1], Note::heading("Добавлено"));
    EXPECT_EQ(r.notes[5], Note::bullet("Павший в бою отряд сохраняет свои предметы."));
    // The fixture resets the view's state but not the updater's own status, so it is put back here
    // for later tests.
    update::set({Status::Idle{}});
}

// Words of 10 pixels a character, wrapped greedily.
std::vector<std::string> fake_wrap(std::string_view text, float width, float) {
    // The size argument is ignored. Length is counted in bytes, so the estimate is 10 a character
    // for ASCII text only.
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string word(text.substr(start, end - start));
        const std::string joined = line.empty() ? word : line + " " + word;
        // A word wider than the limit still gets a line to itself; the test for an empty line
        // keeps a blank one from being pushed before it.
        if (!line.empty() && float(joined.size()) * 10 > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        // Steps over the space. After the last word this is one past the size, which ends the
        // loop.
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST_F(UpdateView, NoteLinesAndScrolling) {
    const view::NoteStyle style = view::NoteStyle::of(false, 1.0f);
    const std::vector<Note> notes = {
        Note::of_version({1, 8, 0}),  Note::heading("Added"),      Note::bullet("aaaa bbbb cccc"),
        Note::paragraph("dddd eeee"), Note::of_version({1, 7, 9}), Note::bullet("ffff"),
    };
    const auto lines = view::note_lines(notes, style, 116, 1.0f, fake_wrap);
    const gfx::Color title{1.0f, 0.82f, 0.42f, 1.0f};
    const gfx::Color heading{0.96f, 0.91f, 0.76f, 1.0f};
    const gfx::Color white{1, 1, 1, 1};
    // The fields are text, colour, indent, size and the gap above. At 10 a character "aaaa bbbb"
    // takes 90 and fits in 116, while adding "cccc" makes 140, so it wraps and lines up at indent
    // 16 with no gap. The title stays whole although its 12 characters would take 120. Only the
    // second version title has the gap of 10, as the first opens the list.
    const std::vector<view::NoteLine> expected = {
        {"Morvek 1.8.0", title, 0, 16, 0}, {"Added", heading, 0, 14, 4},
        {"•  aaaa bbbb", white, 0, 13, 2}, {"cccc", white, 16, 13, 0},
        {"dddd eeee", white, 0, 13, 0},    {"Morvek 1.7.9", title, 0, 16, 10},
        {"•  ffff", white, 0, 13, 2},
    };
    EXPECT_EQ(lines, expected);
    // Each line advances by the larger of 18 and its size, plus its gap.
    EXPECT_FLOAT_EQ(view::content_height(lines, style), 7 * 18 + 4 + 2 + 10 + 2);
    // The lines take 126 plus 18 of gaps, 144 in all; with 24 more and a view 100 high, 68 is left
    // to scroll.
    EXPECT_FLOAT_EQ(view::largest_offset(lines, style, 100), 24 + 144 - 100);
    // A view taller than its content gives 0, never a negative offset.
    EXPECT_FLOAT_EQ(view::largest_offset(lines, style, 500), 0);

    const view::NoteStyle phone = view::NoteStyle::of(true, 2.0f);
    EXPECT_FLOAT_EQ(phone.body, 28);
    EXPECT_FLOAT_EQ(phone.row, 40);
    EXPECT_FLOAT_EQ(phone.bar_room, 48);

    struct Case {
        float offset, wheel, keys;
        float result;
    };
    // One wheel notch moves three rows of 18, and a negative notch moves down: 0 with wheel -1
    // gives 54. Keys count in rows, so 60 with -3 gives 6. The result is held between 0 and 68,
    // which also pulls in an offset that starts outside, such as 200 or -5.
    const std::vector<Case> cases = {
        {0, -1, 0, 54}, {0, 1, 0, 0},    {60, 0, 3, 68},  {60, 0, -3, 6},
        {10, 0, -3, 0}, {68, -5, 0, 68}, {200, 0, 0, 68}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(view::scrolled(c.offset, c.wheel, c.keys, 18, 68), c.result)
            << c.offset << " " << c.wheel << " " << c.keys;
    EXPECT_FLOAT_EQ(view::scrolled(30, 0, 3, 18, 0), 0);
}

TEST_F(UpdateView, WindowAndButtonPlaces) {
    // Centred: (1280 - 600) / 2 is 340 and (800 - 190) / 2 is 305. The last argument picks the
    // larger window, 680 by 520, in the next check.
    EXPECT_EQ(view::window_rect(1280, 800, 1, 1, false), (gfx::Rect{340, 305, 600, 190}));
    EXPECT_EQ(view::window_rect(1280, 800, 1, 1, true), (gfx::Rect{300, 140, 680, 520}));
    // The 520 wanted does not fit a screen 500 high, so the height becomes 484, with 8 left above
    // and below.
    EXPECT_EQ(view::window_rect(1280, 500, 1, 1, true), (gfx::Rect{300, 8, 680, 484}));
    // A larger text: wider, cut to the screen less 16.
    EXPECT_EQ(view::window_rect(1000, 800, 1, 2, false), (gfx::Rect{8, 291, 984, 218}));
    // On a phone the window fills the width of the given area, without the margin of 16, and is
    // centred in its height. In a wide area it stops at 680, as the next check shows.
    EXPECT_EQ(view::phone_window_rect({10, 20, 400, 900}, 1, 1, false, 3),
              (gfx::Rect{10, 20 + (900 - 244) / 2.0f, 400, 244}));
    EXPECT_EQ(view::phone_window_rect({0, 0, 1000, 400}, 1, 1, true, 9),
              (gfx::Rect{160, 0, 680, 400}));

    const auto desk = view::button_rects({100, 100, 600, 190}, 3, false, 1, 1);
    ASSERT_EQ(desk.size(), 3u);
    // Buttons are set from the right edge: 24 in from it, each 150 wide with 12 between, so the
    // step is 162. The first starts at 202 and the third ends at 676.
    EXPECT_EQ(desk[0], (gfx::Rect{100 + 600 - 24 - 3 * 162 + 12, 100 + 190 - 16 - 28, 150, 28}));
    EXPECT_FLOAT_EQ(desk[2].x + desk[2].w, 100 + 600 - 24);
    const auto phone = view::button_rects({0, 0, 400, 300}, 3, true, 1, 1);
    // Phone buttons share the width instead: 400 less 24 at either side and two gaps of 10,
    // divided by three.
    EXPECT_FLOAT_EQ(phone[0].w, (400 - 48 - 20) / 3.0f);
    EXPECT_FLOAT_EQ(phone[0].h, 40);
    EXPECT_FLOAT_EQ(phone[2].x + phone[2].w, 400 - 24);
}

}  // namespace update_view_tests
}  // namespace
