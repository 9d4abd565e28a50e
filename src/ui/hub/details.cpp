/*
 * Lays out and draws the details pane of one hub entry and returns the height it took. details
 * picks narrow_head or wide_head for the top part, then walks the list from tail, which decides
 * what is said and in which order while details decides spacing and size. A single Pen passes
 * through both halves, and its y is the running position that each drawn piece moves down. Lines
 * out of sight are skipped when drawing wrapped text but still move y, so the returned height does
 * not depend on the scroll position.
 */
#include "ui/hub/details.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "runtime/i18n.h"
#include "ui/hub/pane.h"
#include "ui/hub/picked.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/scroll_panes.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/main_menu.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::hub_view {

namespace {

constexpr gfx::Color CHIP_FILL{0.0f, 0.0f, 0.0f, 0.35f};
constexpr gfx::Color PLACEHOLDER{0.05f, 0.04f, 0.03f, 0.8f};

constexpr gfx::Color ornament(float alpha) {
    return {0.85f, 0.7f, 0.35f, alpha};
}

std::string trimmed(std::string_view text) {
    return std::string(base::unicode::trim(text));
}

// The machine translation mark applies to English alone. A code other than "ru" and "en" is shown
// as it stands.
std::string language_name(const std::string& code, bool machine) {
    if (code == "ru") return std::string(i18n::tr("Russian"));
    if (code == "en")
        return std::string(machine ? i18n::tr("English (machine translation)")
                                   : i18n::tr("English"));
    return code;
}

float width_of(std::string_view text, float size) {
    return widgets::measure(text, size).width;
}

// The texture shown for the entry: the view's picture when it is this
// entry's picture now.
const std::optional<gfx::Texture>& texture_for(const HubView& view, const ::hub::Entry& entry) {
    // The function returns a reference, so the empty case needs an object that outlives the call.
    static const std::optional<gfx::Texture> none;
    // The view may still hold the picture of an entry picked earlier; comparing keys keeps it from
    // being drawn under this one.
    if (view.preview && view.preview->key == picture_key(entry)) return view.preview->texture;
    return none;
}

}  // namespace

// The first four values are rounded to whole units and the last two stay fractional. With narrow
// set, u 1.5 and t 1, k is 1.5 and the result is 42, 23, 24, 18, 33 and 36, where 22.5 rounds up
// to 23.
DetailsSizes details_sizes(bool narrow, float u, float t) {
    const float k = u * t;
    if (narrow) {
        return {std::round(28 * k),
                std::round(15 * k),
                std::round(16 * k),
                std::round(12 * k),
                22 * k,
                24 * k};
    }
    const float small = std::round(12 * k);
    return {std::round(18 * k), small, std::round(14 * k), small, 18 * k, 19 * k};
}

// The list has at least the kind, so narrow_head can count on one row of chips. Facts without a
// verdict take the caller's text colour; the rating and a known status bring their own.
std::vector<Chip> chips(const ::hub::Entry& entry, gfx::Color text) {
    std::vector<Chip> out;
    out.push_back({kind_name(entry.kind), text});
    // Trimming only decides whether there is a version to show; the label keeps the text as given.
    if (!trimmed(entry.version).empty()) out.push_back({"v" + entry.version, text});
    if (!entry.added.empty()) out.push_back({entry.added, text});
    if (entry.rating) {
        out.push_back(
            {"+" + std::to_string(entry.rating->up) + " / -" + std::to_string(entry.rating->down),
             colour::green});
    }
    switch (entry.status) {
        case ::hub::Status::Full:
            out.push_back({std::string(i18n::tr("Works fully")), colour::green});
            break;
        case ::hub::Status::Partial:
            out.push_back({std::string(i18n::tr("Works partly")), colour::golden});
            break;
        case ::hub::Status::Broken:
            out.push_back({std::string(i18n::tr("Does not start")), colour::red});
            break;
        case ::hub::Status::Unknown:
            out.push_back({std::string(i18n::tr("Not checked yet")), text});
            break;
    }
    return out;
}

// Fills rows greedily and returns how many chips each holds; the counts add up to the number of
// widths. Widths 40, 50 and 30 in a width of 100 with gap 8 give {2, 1}: 40 + 8 + 50 is 98 and
// fits, but 98 + 8 + 30 is 136. A chip that starts a row is not tested, so one wider than the row
// stands alone. No widths give no rows.
std::vector<std::size_t> chip_rows(const std::vector<float>& widths, float width, float gap) {
    std::vector<std::size_t> rows;
    float row = 0;
    for (const float w : widths) {
        if (!rows.empty() && rows.back() > 0 && row + gap + w <= width) {
            rows.back() += 1;
            row += gap + w;
        } else {
            rows.push_back(1);
            row = w;
        }
    }
    return rows;
}

// A label that fits keeps its size and is marked for shadowed drawing. Otherwise the size is
// reduced first and the text is shortened at that reduced size, and the mark is off, which sends
// narrow_head to text_fit.
ChipLabel chip_label(std::string_view label, float width, float size) {
    if (width_of(label, size) <= width) return {std::string(label), size, true};
    const float fitted = widgets::fit_size(label, width, size);
    return {widgets::ellipsize(label, width, fitted), fitted, false};
}

std::string subtitle(const ::hub::Entry& entry) {
    std::string out = trimmed(entry.version).empty()
                          ? i18n::fill(i18n::tr("{kind} by {author}"),
                                       {{"kind", kind_name(entry.kind)}, {"author", entry.author}})
                          : i18n::fill(i18n::tr("{kind} by {author}, version {version}"),
                                       {{"kind", kind_name(entry.kind)},
                                        {"author", entry.author},
                                        {"version", entry.version}});
    if (!entry.added.empty()) out += " · " + entry.added;
    return out;
}

std::string rating_line(const ::hub::Rating& rating) {
    return i18n::fill(i18n::tr("Votes in {chat}: +{up} / −{down}"),
                      {{"chat", std::string(main_menu::CHAT_LABEL)},
                       {"up", static_cast<std::int64_t>(rating.up)},
                       {"down", static_cast<std::int64_t>(rating.down)}});
}

// The order of the items is the order on screen, and the numbered steps below mark it. Steps 5 to
// 7 must use kinds that do not sort before Separator, because details compares kinds to find where
// step 5 begins.
std::vector<TailItem> tail(const HubView& view, const ::hub::Entry& entry, const DetailsIn& in) {
    using K = TailItem::Kind;
    const gfx::Color text = in.text;
    const i18n::Lang lang = i18n::lang();
    std::vector<TailItem> out;
    // 1, 2
    if (entry.kind == ::hub::Kind::Campaign) {
        out.push_back({K::Chapters,
                       i18n::fill(i18n::tr("Chapters: {n}"),
                                  {{"n", static_cast<std::int64_t>(entry.map_count())}}),
                       text});
    }
    // A mod gets no languages line.
    if (entry.kind != ::hub::Kind::Mod) {
        std::string list;
        for (const auto& code : entry.languages) {
            if (!list.empty()) list += ", ";
            list += language_name(code, entry.machine_translated);
        }
        out.push_back(
            {K::Languages, i18n::fill(i18n::tr("Languages: {list}"), {{"list", list}}), text});
    }
    // 3
    if (in.check && !*in.check) {
        const ::hub::PlanError& e = in.check->error();
        // Each kind of error other than Cycle gets the second wording.
        const std::string_view templ =
            e.kind == ::hub::PlanError::Kind::Cycle
                ? i18n::tr("Can't be installed: mods need each other («{m}»).")
                : i18n::tr("Can't be installed: the hub has no mod «{m}».");
        out.push_back({K::InstallError, i18n::fill(templ, {{"m", e.id}}), colour::red});
    }
    // 4
    if (!entry.requires_.empty()) {
        out.push_back({K::Needs, std::string(i18n::tr("Needs:")), colour::bright});
        const ::hub::Catalog* catalog = view.shown();
        for (const auto& id : entry.requires_) {
            // Without a catalogue each requirement counts as unknown: its id stands in for the
            // title and the mark is the red one. The installed mark is given only to a requirement
            // the shown catalogue holds.
            const ::hub::Entry* needed = catalog ? catalog->entry(id) : nullptr;
            std::string name = needed ? std::string(needed->title.get(lang)) : id;
            std::string_view mark = i18n::tr("not in the hub");
            gfx::Color color = colour::red;
            if (needed && view.installed.has(id)) {
                mark = i18n::tr("installed");
                color = colour::green;
            } else if (needed) {
                mark = i18n::tr("will be installed too");
                color = colour::golden;
            }
            out.push_back({K::Requirement, "• " + name + ": " + std::string(mark), color});
        }
    }
    // 5
    const std::string about = trimmed(entry.about.get(lang));
    const std::string description = trimmed(entry.description.get(lang));
    // The separator sets off the texts below it, so it is left out when both are blank.
    if (in.narrow && (!about.empty() || !description.empty()))
        out.push_back({K::Separator, {}, ornament(0.9f)});
    // The short text leads and the post follows under its own heading. With no short text the post
    // takes the leading place, style included, and needs no heading.
    if (!about.empty()) {
        out.push_back({K::About, about, colour::bright});
        if (!description.empty()) {
            out.push_back(
                {K::PostHeading, std::string(i18n::tr("From the author's post")), colour::golden});
            out.push_back({K::Post, description, text});
        }
    } else if (!description.empty()) {
        out.push_back({K::About, std::string(entry.description.get(lang)), colour::bright});
    }
    // 6
    if (entry.kind == ::hub::Kind::Mod) {
        out.push_back(
            {K::HowPlayed,
             std::string(i18n::tr(
                 "A mod is played from the new game window's Mod list, over the base game.")),
             text});
    } else if (in.installed && entry.map_count() > 0) {
        // Only the older game's maps reach the new game's list: a package
        // (.mvpack) entry gets no such note.
        out.push_back({K::MapsNote, std::string(i18n::tr("Its maps are in the new game's list.")),
                       colour::green});
    }
    // 7
    if (!in.needed_by.empty()) {
        out.push_back(
            {K::NeededBy,
             i18n::fill(i18n::tr("Needed by: {names}"), {{"names", view.titles(in.needed_by)}}),
             colour::golden});
    }
    return out;
}

namespace {

// The drawing position shared by the head and the tail. x stays at the left edge while y is moved
// by wrapped and by the callers; fit draws one line and leaves y alone, so its caller must add the
// step.
struct Pen {
    const DetailsIn& in;
    float x;
    float y;
    float k;  // u·t

    void fit(std::string_view text, float size, gfx::Color color, float indent = 0) const {
        widgets::text_fit(text, x + indent, y, in.width - indent, size, color);
    }
    // Whether a line at baseline `at`, `step` below the one before it,
    // reaches into the visible pane.
    bool seen(float at, float size, float step) const {
        // The margin of two lines keeps a partly visible line from being dropped at the edge. With
        // size 15, step 18, at.y 100, scroll 50 and height 400, reach is 36 and the pane spans 150
        // to 550, so baselines from 114 to 586 are drawn.
        const float reach = 2 * std::max(size, step);
        const float top = in.at.y + in.scroll;
        return at + reach >= top && at - reach <= top + in.height;
    }
    // Wrapped lines, shadowed, `step` apart, those out of sight not drawn;
    // y past the last.
    void wrapped(std::string_view text, float size, gfx::Color color, float step) {
        const auto lines = wrap_long_kept(text, in.width, size);
        for (const std::string& line : *lines) {
            if (seen(y, size, step)) chrome::shadow_text(line, x, y, size, color);
            // Moves for unseen lines too; otherwise the height from details would change while
            // scrolling.
            y += step;
        }
    }
    // The tail's advance: the line height on the narrow layout.
    float advance(float wide) const { return in.narrow ? in.sizes.line : wide; }
};

// Draws the centred head: picture or title, author, chips and status note. It leaves p.y at the
// place where the tail begins.
void narrow_head(const HubView& view, const ::hub::Entry& entry, Pen& p) {
    const DetailsIn& in = p.in;
    const float k = p.k;
    const DetailsSizes& s = in.sizes;
    const i18n::Lang lang = i18n::lang();
    if (picture_file(entry)) {
        // The title goes into hero along with the picture, so this branch draws no title of its
        // own. hero is called even when the texture is not there yet.
        const float h = hero({p.x, p.y}, in.width, texture_for(view, entry), 0.45f * in.height,
                             entry.title.get(lang), in.u, k);
        p.y += h + 34 * k;
    } else {
        p.y += 22 * k;
        // Wrapping, measuring and drawing sit in the same call so that one face serves all three;
        // widths taken with another face would break and centre the lines wrongly.
        ka_font::with_face(ka_font::Face(1), [&] {
            const auto lines = wrap_long_kept(entry.title.get(lang), in.width, s.title);
            for (const std::string& line : *lines) {
                if (p.seen(p.y, s.title, 30 * k))
                    chrome::shadow_text(line, p.x + (in.width - width_of(line, s.title)) / 2, p.y,
                                        s.title, colour::golden);
                p.y += 30 * k;
            }
        });
    }
    // The author between two ornament strokes.
    const std::string author = i18n::fill(i18n::tr("Author: {author}"), {{"author", entry.author}});
    // The 68 units leave 34 on each side for the strokes. At k 1 and width 400 the name gets at
    // most 332, starts 34 in, and the strokes then begin and end exactly at the pane's edges.
    const float wide = std::min(width_of(author, s.body), in.width - 68 * k);
    const float ax = p.x + (in.width - wide) / 2;
    widgets::text_fit(author, ax, p.y, wide, s.body, in.text);
    // p.y is a baseline, so the strokes are raised to about the middle of the letters.
    const float ly = p.y - 0.35f * s.body;
    paint::line(ax - 34 * k, ly, ax - 10 * k, ly, in.u, ornament(0.7f));
    paint::line(ax + wide + 10 * k, ly, ax + wide + 34 * k, ly, in.u, ornament(0.7f));
    // Chips in centred rows.
    const std::vector<Chip> list = chips(entry, in.text);
    std::vector<float> widths;
    for (const Chip& c : list)
        widths.push_back(std::min(width_of(c.label, s.body) + 20 * k, in.width));
    const float chip_h = std::round(1.8f * s.body);
    const float gap = 8 * k;
    // p.y is still the author's baseline here; the chips start below it.
    float top = p.y + 6 * k + s.line - s.body;
    // Index of the first chip in the current row. The counts from chip_rows cover the list
    // exactly, so widths and list are not read past their end.
    std::size_t next = 0;
    for (const std::size_t count : chip_rows(widths, in.width, gap)) {
        float row = 0;
        // The row's full width is needed before its first chip can be placed, since the row is
        // centred.
        for (std::size_t i = next; i < next + count; ++i) row += widths[i] + (i > next ? gap : 0);
        float cx = p.x + (in.width - row) / 2;
        for (std::size_t i = next; i < next + count; ++i) {
            const gfx::Rect r{cx, top, widths[i], chip_h};
            paint::fill(r, CHIP_FILL);
            paint::outline(r, 2 * in.u, ornament(0.55f));
            const ChipLabel label = chip_label(list[i].label, r.w - 20 * k, s.body);
            const float baseline = r.y + r.h / 2 + 0.35f * s.body;
            if (label.shadow) {
                chrome::shadow_text(label.text, r.x + 10 * k, baseline, label.size, list[i].color);
            } else {
                widgets::text_fit(label.text, r.x + 10 * k, baseline, r.w - 20 * k, label.size,
                                  list[i].color);
            }
            cx += widths[i] + gap;
        }
        next += count;
        top += chip_h + gap;
    }
    // After the loop top is one gap below the last row. Taking the gap back gives that row's lower
    // edge, from which the next baseline is set.
    p.y = top - gap + s.body + 14 * k;
    // The status note follows the chips.
    const std::string note = trimmed(entry.status_note.get(lang));
    // Only a partial or broken status shows its note here; a note on another status is left out.
    if (!note.empty() &&
        (entry.status == ::hub::Status::Partial || entry.status == ::hub::Status::Broken)) {
        p.wrapped(note, s.body,
                  entry.status == ::hub::Status::Partial ? colour::golden : colour::red, s.line);
    }
}

// Draws the left-aligned head: picture, title, subtitle, votes and status. Unlike the narrow head,
// the title is kept to one line, and version and date go into the subtitle instead of chips.
void wide_head(const HubView& view, const ::hub::Entry& entry, Pen& p) {
    const DetailsIn& in = p.in;
    const float u = in.u;
    const float k = p.k;
    const DetailsSizes& s = in.sizes;
    if (picture_file(entry)) {
        const std::optional<gfx::Texture>& texture = texture_for(view, entry);
        const bool loaded = texture && *texture && texture->width() > 0 && texture->height() > 0;
        // Until the texture is there, a 16 by 9 shape stands in, so a picture of that shape does
        // not shift the text below when it arrives. Other shapes can change the height.
        const float nw = loaded ? static_cast<float>(texture->width()) : 16.0f;
        const float nh = loaded ? static_cast<float>(texture->height()) : 9.0f;
        // The picture keeps its proportions within the pane's width and a height of at most 150 u
        // or 0.4 of the pane. For 1600 by 900 in a pane 300 by 500 at u 1, the factors are 0.1875
        // and 0.1667, and the smaller gives about 267 by 150. Small pictures are enlarged the same
        // way.
        const float scale = std::min(in.width / nw, std::min(150 * u, 0.4f * in.height) / nh);
        const gfx::Rect r{p.x, p.y, nw * scale, nh * scale};
        if (loaded) {
            paint::image(*texture, r, gfx::WHITE);
        } else {
            paint::fill(r, PLACEHOLDER);
        }
        p.y += r.h + 16 * u;
    } else {
        p.y += 22 * k;
    }
    p.fit(entry.title.get(i18n::lang()), s.title, colour::golden);
    p.y += 22 * k;
    p.fit(subtitle(entry), s.body, in.text);
    p.y += s.line;
    if (entry.rating) {
        p.fit(rating_line(*entry.rating), s.body, in.text);
        p.y += s.line;
    }
    const StatusLine status = status_line(entry);
    p.wrapped(status.text, s.body, status.color, s.line);
}

}  // namespace

// Positions are those of the whole content: in.at is its origin, and in.scroll matters here only
// to decide which lines are in sight. The result is the content's height, not the visible part's.
float details(const HubView& view, const ::hub::Entry& entry, const DetailsIn& in) {
    using K = TailItem::Kind;
    Pen p{in, in.at.x, in.at.y, in.u * in.t};
    const float k = p.k;
    const DetailsSizes& s = in.sizes;
    if (in.narrow) {
        narrow_head(view, entry, p);
    } else {
        wide_head(view, entry, p);
    }
    // Step 5 opens with a space, whatever of it and after it is drawn.
    bool spaced = false;
    // Adds the space at most once, however many items call for it.
    const auto space = [&] {
        if (!spaced) p.y += 10 * k;
        spaced = true;
    };
    for (const TailItem& item : tail(view, entry, in)) {
        // Relies on the order of TailItem::Kind: the kinds of steps 1 to 4 must come before
        // Separator. A new kind put on the wrong side would move the space.
        if (item.kind >= K::Separator) space();
        switch (item.kind) {
            case K::Chapters:
            case K::Languages:
                p.fit(item.text, s.body, item.color);
                p.y += s.line;
                break;
            case K::InstallError:
                p.y += 4 * k;
                p.wrapped(item.text, s.body, item.color, p.advance(16 * k));
                break;
            case K::Needs:
                p.y += 8 * k;
                chrome::shadow_text(item.text, p.x, p.y, s.about, item.color);
                p.y += s.about_line;
                break;
            case K::Requirement:
                p.fit(item.text, s.body, item.color, 8 * in.u);
                p.y += p.advance(19 * k);
                break;
            case K::Separator: {
                // The ornament is drawn a little above the baseline. At k 1 with a pane from 0 to
                // 400, the left line runs to 189, the diamond spans 195 to 205 and the right line
                // starts at 211.
                const float ys = p.y - 4 * k;
                const float cx = p.x + in.width / 2;
                const float d = 5 * k;
                paint::line(p.x, ys, cx - d - 6 * k, ys, in.u, ornament(0.6f));
                paint::line(cx + d + 6 * k, ys, p.x + in.width, ys, in.u, ornament(0.6f));
                // Two triangles sharing the upright diagonal make the diamond.
                paint::triangle({cx - d, ys}, {cx, ys - d}, {cx, ys + d}, item.color);
                paint::triangle({cx, ys - d}, {cx + d, ys}, {cx, ys + d}, item.color);
                p.y += 18 * k;
                break;
            }
            case K::About:
                p.wrapped(item.text, s.about, item.color, s.about_line);
                break;
            case K::PostHeading:
                if (in.narrow) {
                    p.y += 14 * k;
                    p.fit(item.text, s.body, item.color);
                    p.y += s.line;
                } else {
                    p.y += 8 * k;
                    p.fit(item.text, s.small, item.color);
                    p.y += 18 * k;
                }
                break;
            case K::Post:
                if (in.narrow) {
                    p.wrapped(item.text, s.body, item.color, s.line);
                } else {
                    // The wide layout sets the post in the small size with a tighter step, while
                    // the narrow one keeps the body size.
                    p.wrapped(item.text, s.small, item.color, 16 * k);
                }
                break;
            case K::HowPlayed:
                p.y += 8 * k;
                p.wrapped(item.text, s.body, item.color, p.advance(16 * k));
                break;
            case K::MapsNote:
            case K::NeededBy:
                p.y += 8 * k;
                // The names stay on one line however many there are, so the step below is a single
                // line.
                p.fit(item.text, s.body, item.color);
                p.y += s.line;
                break;
        }
    }
    // With no item from step 5 on, the space has not been added yet; adding it here keeps the
    // bottom margin the same for short entries.
    space();
    return p.y - in.at.y + 8 * k;
}

}  // namespace ui::hub_view
