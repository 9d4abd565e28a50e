/*
 * Draws the studio's start page each frame and turns what the user does there into one answer. The
 * recent entries are checked on disk once, when the page is built, and the frames then work from
 * that copy. A folder dialog runs on a detached thread, so the page keeps drawing while it is
 * open; its result comes through a channel polled at the start of each frame. Failures of the
 * dialog, of a picked folder and of package creation share one error field, which stays until an
 * Open answer clears it or a later failure replaces it.
 */
#include "ui/studio/start.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/thread.h"
#include "base/utf8.h"
#include "gfx/gui_toolkit.h"
#include "net/gdrive/links.h"
#include "net/http/browser.h"
#include "runtime/i18n.h"
#include "runtime/platform.h"
#include "studio/newpkg.h"
#include "ui/install/file_dialog.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::start {

namespace {

namespace fs = std::filesystem;

constexpr ImU32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return IM_COL32(r, g, b, 255);
}
constexpr ImU32 MUTED = rgb(0xa0, 0xa7, 0xb2);
constexpr ImU32 HEADER = rgb(0x6e, 0x75, 0x80);
constexpr ImU32 ERROR = rgb(0xe0, 0x5a, 0x5a);

float points(float p) {
    return p * theme::current_zoom();
}

// The error_code overload returns false instead of throwing, so a missing or unreadable folder
// just does not count as a package.
bool is_package(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "package.toml", ec);
}

std::size_t count_maps(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    // A missing maps folder or a failed step sets `ec` and ends the walk with the count so far.
    // Each entry is tested with its own error code, so one unreadable entry is passed over without
    // stopping the rest.
    for (fs::directory_iterator it(folder / "maps", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (it->is_directory(e) && fs::is_regular_file(it->path() / "map.toml", e)) ++n;
    }
    return n;
}

std::string upper(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Works on whole characters, because a Cyrillic letter takes two bytes in UTF-8;
        // next_lossy also moves `pos` on, which ends the loop. The Latin and Cyrillic runs both
        // lie 32 above their capitals, while ё stands outside its run and is mapped on its own.
        char32_t c = base::unicode::next_lossy(text, pos);
        if (c >= U'a' && c <= U'z')
            c -= 32;
        else if (c >= U'а' && c <= U'я')
            c -= 32;
        else if (c == U'ё')
            c = U'Ё';
        base::unicode::append(out, c);
    }
    return out;
}

void header_line(std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, HEADER);
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    ImGui::TextUnformatted(upper(text).c_str());
    ImGui::PopFont();
    ImGui::PopStyleColor();
}

// A separator line `width` wide from the cursor, with `space` above and below.
void rule(float width, float space) {
    ImGui::Dummy(ImVec2(0, space));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x + width, at.y),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::Dummy(ImVec2(width, 1));
    ImGui::Dummy(ImVec2(0, space));
}

std::string icon_label(char32_t icon, std::string_view label) {
    return icons::text(icon) + " " + std::string(label);
}

}  // namespace

std::string displayed(const fs::path& path) {
    return base::unicode::replace_invalid(path.native());
}

std::string when(std::uint64_t seconds) {
    using namespace std::chrono;
    // Clamped before the signed cast, so a huge stored value cannot turn negative, and the year
    // still prints with four digits.
    const sys_seconds at{std::chrono::seconds(
        static_cast<std::int64_t>(std::min<std::uint64_t>(seconds, std::uint64_t{253402300799})))};
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    // Minutes since midnight, split below into hours and minutes: 3661 seconds give 61 minutes,
    // shown as 1970-01-01 01:01.
    const auto rest = duration_cast<minutes>(at - day).count();
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u %02lld:%02lld", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), static_cast<long long>(rest / 60),
                  static_cast<long long>(rest % 60));
    return out;
}

void remember(std::vector<audio::RecentPackage>& recent, const fs::path& folder,
              std::uint64_t now) {
    const std::string path = folder.native();
    // Erasing the old entry first makes a reopened folder move instead of repeat: opening B in A,
    // B, C gives B, A, C. As new entries go in front, the resize below drops those opened longest
    // ago.
    std::erase_if(recent, [&](const audio::RecentPackage& r) { return r.path == path; });
    recent.insert(recent.begin(), audio::RecentPackage{path, now});
    if (recent.size() > RECENT) recent.resize(RECENT);
}

void remember(std::vector<audio::RecentPackage>& recent, const fs::path& folder) {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A clock set before 1970 gives a negative count, stored as 0 so that it does not wrap to a
    // huge unsigned number.
    remember(recent, folder, s > 0 ? static_cast<std::uint64_t>(s) : 0);
}

StartPage StartPage::with_recent(const std::vector<audio::RecentPackage>& recent) {
    StartPage page;
    // The limit counts places in the list, not entries shown: a folder among the first eight that
    // is no longer a package leaves the page one shorter and does not pull in a ninth.
    for (std::size_t i = 0; i < recent.size() && i < RECENT; ++i) {
        const fs::path folder(recent[i].path);
        if (!is_package(folder)) continue;
        Entry e;
        e.path = folder;
        // A path that ends in a separator has an empty filename, hence the fallback to the whole
        // path.
        e.name = folder.filename().empty() ? displayed(folder) : displayed(folder.filename());
        e.maps = count_maps(folder);
        e.opened = recent[i].opened;
        page.entries.push_back(std::move(e));
    }
    page.where = platform::System::current().home;
    if (is_package(fs::path(EXAMPLE))) page.example = fs::path(EXAMPLE);
    return page;
}

void StartPage::start_pick(std::uint8_t purpose, std::string_view title) {
    auto channel = base::make_channel<Picked>();
    // The thread holds its own reference to a fresh channel, so a second pick may replace `picker`
    // while the first dialog is still open. The title is copied because the view may not outlive
    // this call.
    auto started = base::try_spawn("studio-folder-picker", [channel, title = std::string(title)] {
        channel->send(file_dialog::open_folder(title));
        channel->close();
    });
    // When the thread does not start, `picking` and `picker` keep their values, so a dialog
    // already running can still deliver its answer for its own purpose.
    if (!started) {
        error = std::string(i18n::tr("The file picker cannot be opened.")) + ": " + started.error();
        return;
    }
    started->detach();
    picking = purpose;
    picker = std::move(channel);
}

std::optional<fs::path> StartPage::take_pick() {
    if (!picker) return std::nullopt;
    // Does not wait. The thread may send and close between this receive and the closed test, so a
    // closed channel is read once more before it is given up.
    std::optional<Picked> got = picker->try_recv();
    if (!got && !picker->closed()) return std::nullopt;
    if (!got) got = picker->try_recv();  // sent just before the close
    // Dropped before the result is looked at, so that an error or a cancel ends the polling too.
    picker.reset();
    if (!got) return std::nullopt;
    if (!*got) {
        error = std::string(i18n::tr("The file picker cannot be opened.")) + ": " + got->error();
        return std::nullopt;
    }
    const std::optional<fs::path>& folder = **got;
    if (!folder) return std::nullopt;
    // A folder picked for the form is stored without a package check and gives nothing to open;
    // one picked for opening has to hold a package.toml.
    if (picking == 1) {
        where = *folder;
        return std::nullopt;
    }
    if (is_package(*folder)) return *folder;
    error = displayed(*folder) + ": " + std::string(i18n::tr("not a package folder"));
    return std::nullopt;
}

Answer StartPage::pass(float max_width) {
    // Later presses overwrite earlier answers within a frame, so Back wins over a folder the
    // dialog delivered in the same frame.
    Answer answer;
    if (auto folder = take_pick()) answer = {Answer::Kind::Open, std::move(*folder)};

    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(view->Pos);
    ImGui::SetNextWindowSize(view->Size);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(0x15, 0x17, 0x1b));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##studio-start", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoMove);
    // Begin has already read the background and border, so both are popped here and do not reach
    // what is drawn inside.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // Centres the page: a region 1200 wide with `max_width` 900 gives a width of 900 and 150 on
    // the left. A narrower region is used whole, with 0 on the left.
    const float width = std::min(ImGui::GetContentRegionAvail().x, max_width);
    const float left = (ImGui::GetContentRegionAvail().x - width) / 2;
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + left, ImGui::GetCursorPosY() + points(24)));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);

    ImGui::PushFont(theme::font(theme::TextStyle::Heading));
    // The scale holds for the whole window until changed, so it is set back to 1 right after the
    // title.
    ImGui::SetWindowFontScale(20.0f / 16.0f);
    ImGui::TextUnformatted("Morvek Studio");
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImGui::PushStyleColor(ImGuiCol_Text, MUTED);
    ImGui::TextUnformatted(std::string(i18n::tr("The editor for Morvek 2.0 packages.")).c_str());
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0, points(20)));

    const float gap = ImGui::GetStyle().ItemSpacing.x * 2;
    // A width of 900 with a gap of 16 gives two columns of 442. The cursor position kept below is
    // where the second column starts level with the first.
    const float column = (width - gap) / 2;
    const float top = ImGui::GetCursorPosY();
    const float x0 = ImGui::GetCursorPosX();

    // The recent packages.
    ImGui::BeginGroup();
    header_line(i18n::tr("Recent packages"));
    if (entries.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, MUTED);
        ImGui::TextUnformatted(std::string(i18n::tr("No package opened yet.")).c_str());
        ImGui::PopStyleColor();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The index scopes the id, so rows whose labels read the same, as when stray bytes became
        // U+FFFD, stay separate buttons.
        ImGui::PushID(static_cast<int>(i));
        const std::string text = e.name + "\n" + displayed(e.path) + " · " +
                                 std::string(i18n::tr("Maps")) + ": " + std::to_string(e.maps);
        ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
        if (ImGui::Button(text.c_str(), ImVec2(column, points(46))))
            answer = {Answer::Kind::Open, e.path};
        ImGui::PopStyleVar();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s\n%s", displayed(e.path).c_str(), when(e.opened).c_str());
        ImGui::PopID();
    }
    ImGui::EndGroup();
    const float left_bottom = ImGui::GetCursorPosY();

    // The actions.
    ImGui::SetCursorPos(ImVec2(x0 + column + gap, top));
    ImGui::BeginGroup();
    header_line(i18n::tr("Actions"));
    const ImVec2 button(column, points(34));
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
    if (ImGui::Button(icon_label(0xE236, i18n::tr("New package")).c_str(), button))
        show_form = !show_form;
    const std::string open_title(i18n::tr("Open package folder…"));
    if (ImGui::Button(icon_label(0xE256, open_title).c_str(), button)) start_pick(0, open_title);
    ImGui::BeginDisabled(!example);
    const std::string example_label =
        icon_label(0xE466, i18n::tr("Open the example")) + " «Серая Гавань»";
    if (ImGui::Button(example_label.c_str(), button) && example)
        answer = {Answer::Kind::Open, *example};
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    // ImGui does not report a disabled item as hovered without this flag. The test speaks of the
    // last item, so it has to stay ahead of the next widget.
    if (!example && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip(
            "%s", std::string(i18n::tr("The example package is not in this folder.")).c_str());

    if (show_form) {
        // ImGui adds its item spacing after the gap, so that much is taken off the six points
        // wanted.
        rule(column, points(6) - ImGui::GetStyle().ItemSpacing.y);
        ImGui::TextUnformatted(std::string(i18n::tr("Folder name")).c_str());
        ImGui::SetNextItemWidth(column);
        gfx::gui::input_text("##name", name);
        ImGui::TextUnformatted(std::string(i18n::tr("Where")).c_str());
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, MUTED);
        ImGui::TextUnformatted(where ? displayed(*where).c_str() : "—");
        ImGui::PopStyleColor();
        const std::string choose_title(i18n::tr("Choose folder…"));
        if (ImGui::Button(choose_title.c_str())) start_pick(1, choose_title);
        ImGui::SameLine();
        // A name of blanks alone counts as empty, and with no place chosen there is nowhere to
        // create, so either keeps the button off.
        const bool can_create = !base::unicode::trim(name).empty() && where.has_value();
        ImGui::BeginDisabled(!can_create);
        if (ImGui::Button(std::string(i18n::tr("Create package")).c_str()) && can_create) {
            auto made = ::studio::newpkg::create(*where, name);
            if (made)
                answer = {Answer::Kind::Open, *made};
            else
                error = made.error();
        }
        ImGui::EndDisabled();
    }
    if (error) {
        ImGui::Dummy(ImVec2(0, points(6)));
        ImGui::PushStyleColor(ImGuiCol_Text, ERROR);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
        ImGui::TextUnformatted(error->c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    ImGui::EndGroup();

    // The foot.
    ImGui::SetCursorPos(ImVec2(x0, std::max(left_bottom, ImGui::GetCursorPosY()) + points(20)));
    rule(width, 0);
    ImGui::SetCursorPosX(x0);
    if (ImGui::Button(icon_label(0xE42A, i18n::tr("Back to the menu")).c_str()))
        answer = {Answer::Kind::Back, {}};
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0x4f, 0x8c, 0xff, 255));
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    if (ImGui::Button(icon_label(0xE5DE, i18n::tr("Studio guide")).c_str()))
        (void)update::open_in_browser(gdrive::links::studio_guide());
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);

    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    ImGui::End();
    if (answer.kind == Answer::Kind::Open) error.reset();
    return answer;
}

}  // namespace ui::studio::start
