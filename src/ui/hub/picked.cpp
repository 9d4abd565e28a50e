/*
 * Shows the picked entry beside or over the list and runs what its buttons ask for. Each frame
 * picked_pane() brings the picture up to date, scrolls and draws the details, then lays out the
 * buttons that actions() allows. A click goes to HubView::start(), which hands the work to a
 * detached thread and keeps the receiving channel in the view's job. While that job is set,
 * actions() returns its buttons disabled. The picture download works the same way through
 * view.preview.
 */
#include "ui/hub/picked.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <utility>

#include "base/thread.h"
#include "hub/jobs.h"
#include "hub/plan.h"
#include "hub/previews.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/core/saves_move_busy.h"
#include "ui/hub/details.h"
#include "ui/hub/pane.h"
#include "ui/input/pointer.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"

namespace ui::hub_view {

const ::hub::FileRef* picture_file(const ::hub::Entry& entry) {
    if (entry.picture) return &*entry.picture;
    if (entry.preview) return &*entry.preview;
    return nullptr;
}

// The file's hash is part of the key, so a catalogue that brings a new picture for the same entry
// makes ensure_preview() load again.
std::string picture_key(const ::hub::Entry& entry) {
    const ::hub::FileRef* file = picture_file(entry);
    return file ? entry.id + ":" + file->sha256 : entry.id;
}

// Meant to be called every frame: the first call for a key loads or starts the download, later
// ones poll for the answer without waiting.
void ensure_preview(HubView& view, const ::hub::Entry& entry) {
    const std::string key = picture_key(entry);
    if (!view.preview || view.preview->key != key) {
        // The key is stored before anything can fail. With no file, no hub or no thread, later
        // frames find the same key and no channel and return at once, so nothing is retried every
        // frame.
        view.preview = Preview{nullptr, key, std::nullopt};
        const ::hub::FileRef* file = picture_file(entry);
        if (!view.hub || !file) return;
        const std::filesystem::path path = ::hub::preview_path(view.hub->dir, *file);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            view.preview->texture = load_texture(path);
            return;
        }
        auto channel = base::make_channel<base::Result<std::filesystem::path, std::string>>();
        // The thread is detached and may outlive the view, so it gets its own copies of the hub
        // and the file and shares only the channel.
        auto thread = base::try_spawn("", [tx = channel, hub = *view.hub, copy = *file] {
            ::hub::preview_job(tx, hub, copy);
        });
        if (!thread) return;
        thread->detach();
        view.preview->rx = std::move(channel);
        return;
    }
    if (!view.preview->rx) return;
    auto got = view.preview->rx->try_recv();
    if (!got) {
        // An answer can arrive between the empty read and the test for closed, so a closed channel
        // is read once more before giving up.
        if (!view.preview->rx->closed()) return;
        got = view.preview->rx->try_recv();
    }
    // One answer is all that is expected; dropping the channel ends the polling, whether a picture
    // came or not.
    view.preview->rx.reset();
    if (!got) return;
    if (*got) {
        view.preview->texture = load_texture(**got);
    } else {
        diag::log("hub: the picture of " + entry.id + " is not shown: " + got->error());
    }
}

// Counts a megabyte as 1,000,000 bytes: 3,460,000 gives "3.5". std::to_chars ignores the locale,
// which keeps the decimal point, and the largest 64-bit count needs 16 characters of the 32.
std::string megabytes(std::uint64_t bytes) {
    char text[32];
    const auto done = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1e6,
                                    std::chars_format::fixed, 1);
    return std::string(text, done.ptr);
}

// An installed entry gets Remove, with Update before it when one is waiting; any other gets a
// single Install. Buttons that can't be used now are returned disabled instead of left out, so the
// bar keeps its shape while a job runs.
std::vector<Action> actions(const HubView& view, const ::hub::Entry& entry, bool narrow) {
    const ::hub::Catalog* catalog = view.shown();
    const bool idle = !view.job;
    std::vector<Action> out;
    if (view.installed.has(entry.id)) {
        const bool needed =
            catalog && !::hub::needed_by(*catalog, view.installed, entry.id).empty();
        // The narrow button is too small for the download size, so the sum over the language's
        // files is made only for the wide label.
        if (view.updates.contains(entry.id)) {
            std::string label(i18n::tr("Update"));
            if (!narrow) {
                std::uint64_t bytes = 0;
                for (const ::hub::FileRef* f :
                     entry.files_for(i18n::lang() == i18n::Lang::En ? "en" : "ru"))
                    bytes += f->size;
                const std::string size =
                    i18n::fill(i18n::tr("{mb} MB"), {{"mb", megabytes(bytes)}});
                label = i18n::fill(i18n::tr("Update ({size})"), {{"size", size}});
            }
            out.push_back({Action::Kind::Update, std::move(label), idle});
        }
        // Remove is off while another installed entry needs this one.
        out.push_back({Action::Kind::Remove, std::string(i18n::tr("Remove")), idle && !needed});
        return out;
    }
    if (!catalog) {
        out.push_back({Action::Kind::Install, std::string(i18n::tr("Install")), false});
        return out;
    }
    // A plan that can't be made leaves Install visible but disabled. The number in the label
    // leaves one entry out, so a plan of 3 reads "Install (+2)".
    const auto plan = ::hub::plan_install(*catalog, view.installed, entry.id);
    if (!plan) {
        out.push_back({Action::Kind::Install, std::string(i18n::tr("Install")), false});
    } else if (plan->size() < 2) {
        out.push_back({Action::Kind::Install, std::string(i18n::tr("Install")), idle});
    } else {
        out.push_back({Action::Kind::Install,
                       i18n::fill(i18n::tr("Install (+{n})"),
                                  {{"n", static_cast<std::int64_t>(plan->size() - 1)}}),
                       idle});
    }
    return out;
}

// On the narrow layout the pane covers the list and stops 40 units above the bar. On the wide
// ones, left 20 and a list 400 wide at u = 1 put it at x 436, and it ends 10 units inside the
// inner rectangle.
gfx::Rect pane_rect(const Layout& l, gfx::Rect inner) {
    if (l.narrow) return {l.left, l.top, l.list_width, l.bar_top - 40 * l.u - l.top};
    // Down to the list's bottom: the line under both is the status line's.
    const float x = l.left + l.list_width + 16 * l.u;
    return {x, l.top, inner.x + inner.w - x - 10 * l.u, l.list_top + l.list_height - l.top};
}

float action_width(const Layout& l) {
    return l.narrow ? l.list_width - 140 * l.u * l.t - l.gap : 220 * l.u * l.t;
}

// The entry passed in must be the one in view.picked: the scroll reset and the started jobs go by
// view.picked, the drawing by the entry.
void picked_pane(HubView& view, const ::hub::Entry& entry, const Layout& l, gfx::Rect inner) {
    const ::hub::Catalog* catalog = view.shown();
    if (!catalog) return;
    const float u = l.u;
    const float k = l.u * l.t;
    ensure_preview(view, entry);
    // 1-3: the rectangle and its scroll, kept while the pick stays.
    const gfx::Rect r = pane_rect(l, inner);
    // The height is cleared along with the scroll, so the old entry's length can't give the new
    // one a scroll range.
    if (view.details_for != view.picked) {
        view.details_for = view.picked;
        view.details_scroll = 0;
        view.details_height = 0;
    }
    // The range comes from the height details() returned last frame, because this frame's is known
    // only after drawing. A new pick therefore has nothing to scroll in its first frame.
    const float room = pane_scroll(view.details_scroll, view.details_drag, r,
                                   std::max(0.0f, view.details_height - r.h), u, l.mobile);
    // 4
    DetailsIn in;
    in.installed = view.installed.has(entry.id);
    if (in.installed) {
        in.needed_by = ::hub::needed_by(*catalog, view.installed, entry.id);
    } else {
        in.check = ::hub::plan_install(*catalog, view.installed, entry.id);
    }
    // 5, 6
    in.at = {r.x, r.y - view.details_scroll};
    in.width = r.w - room;
    in.height = r.h;
    in.scroll = view.details_scroll;
    in.u = u;
    in.t = l.t;
    in.narrow = l.narrow;
    in.sizes = details_sizes(l.narrow, u, l.t);
    in.sizes.small = l.small;
    {
        // The clip lives only in this block; the buttons below sit in the bar, outside the pane's
        // rectangle.
        const widgets::Clip clip(r);
        view.details_height =
            ka_font::legacy_metrics_if(l.narrow, [&] { return details(view, entry, in); });
    }
    // The buttons, the rightmost ending at the pane's right edge.
    const float bw = action_width(l);
    const float x0 = r.x + r.w - bw;
    // Two narrow buttons share one button's width with a gap between them: 352 at k = 1 gives
    // halves of 172, with Remove starting 180 along and ending at the same right edge.
    const float half = (bw - 8 * k) / 2;
    const auto list = actions(view, entry, l.narrow);
    // Relies on actions() putting Update first; in another order Remove would take the full width
    // and lie over it.
    const bool updating = !list.empty() && list.front().kind == Action::Kind::Update;
    for (const Action& a : list) {
        float x = x0;
        float w = bw;
        if (a.kind == Action::Kind::Update) {
            if (l.narrow) {
                w = half;
            } else {
                x = x0 - bw - 8 * k;
            }
        } else if (a.kind == Action::Kind::Remove && l.narrow && updating) {
            x = x0 + half + 8 * k;
            w = half;
        }
        if (!widgets::button(x, l.bar_top, w, l.bar, a.label, a.enabled)) continue;
        switch (a.kind) {
            case Action::Kind::Install:
                view.start(HubView::Job::Install);
                break;
            case Action::Kind::Update:
                view.start(HubView::Job::Update);
                break;
            case Action::Kind::Remove:
                view.start(HubView::Job::Remove);
                break;
        }
    }
}

// Does not look for a running job itself: the buttons' enabled flag does that. Any other caller
// has to check first, since job is overwritten here.
void HubView::start(Job kind) {
    // 1
    if (!picked) return;
    const std::string id = *picked;
    const bool russian = i18n::lang() == i18n::Lang::Ru;
    // 2
    if (saves_move::busy()) {
        diag::log("saves move: the start waits until the folder is read");
        return;
    }
    // 3
    const ::hub::Catalog* c = shown();
    if (!hub || !c) return;
    auto channel = base::make_channel<::hub::jobs::Done>();
    // The job works on copies of the hub and the catalogue, so the view may replace its own while
    // the thread runs.
    auto thread = base::try_spawn("", [tx = channel, id, russian, kind, h = *hub, copy = *c] {
        switch (kind) {
            case Job::Install:
                ::hub::jobs::install(tx, id, russian, h, copy);
                break;
            case Job::Update:
                ::hub::jobs::update(tx, id, russian, h, copy);
                break;
            case Job::Remove:
                ::hub::jobs::remove(tx, id, h, copy);
                break;
        }
    });
    if (!thread) return;
    thread->detach();
    // Set only once the thread has started. After a failed start the view has no job, so the
    // buttons stay usable and the old notice stays up.
    job = std::move(channel);
    notice.reset();
}

}  // namespace ui::hub_view
