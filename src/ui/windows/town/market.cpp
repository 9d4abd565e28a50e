/*
 * Runs the trading tab: buying from the local market or selling from the pack, with sorting, item
 * groups and a text search. market and market_phone only place the pieces; both then call pane,
 * which draws and takes input, and bottom_row, which switches sides and trades. Rows pass through
 * three numberings: the source list, the sorted rows and the shown rows. BuildingView keeps the
 * chosen row as a number in the sorted rows, and market_trade turns it back into a source through
 * the `sorted` list of the same frame. The lists are rebuilt each frame, so a trade shows up in
 * the next one.
 */
#include "ui/windows/town/market.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

#include "rules/day/actions.h"
#include "rules/day/buildings.h"
#include "rules/economy/prices.h"
#include "rules/items/item_texts.h"
#include "rules/items/pack_order.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/item_text.h"
#include "ui/display/window_layout.h"
#include "ui/input/focus.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/windows/item_filter.h"
#include "ui/windows/town/main_hall.h"
#include "ui/windows/town/refusals.h"

namespace ui::building_view {

namespace {

namespace po = rules::pack_order;
using ka_font::Face;

constexpr gfx::Color HEADING{0.612f, 1.0f, 0.612f, 1.0f};
constexpr gfx::Color EMPTY_NOTE{1.0f, 0.86f, 0.58f, 1.0f};
// The field and the focus test both derive their id from this label, so they must share it.
constexpr std::string_view FILTER_LABEL = "market:filter";

// The older game's text of section "Building" under `key` in Russian where
// the install has it, else the translated English.
std::string building_text(std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru)
        if (auto t = chrome::window_text("Building", key)) return *t;
    return std::string(english);
}

// An empty focus slot counts as not focused.
bool filter_focused() {
    const auto& focus = widgets::FOCUS.slot();
    return focus && focus->id == widgets::field_id(FILTER_LABEL);
}

// Blanks alone count as no search for filtering. The column titles are stricter: they give way as
// soon as the field holds even one space.
bool trimmed_empty(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Where the pieces of one layout of the pane go.
struct Layout {
    gfx::Rect description;  // the item's box
    // The heading is centred on this point after it is measured, so it holds a centre, not a left
    // edge.
    float heading_cx = 0;
    float heading_y = 0;
    float heading_size = 0;
    float lx = 0;  // the list column
    float lw = 0;
    // Both layouts put the titles inside the search box. They are shown and clickable only while
    // the field is empty and unfocused.
    float titles_y = 0;
    float titles_size = 0;
    gfx::Rect search;
    std::array<gfx::Rect, 8> groups{};
    PriceList list;
    item_text::TooltipStyle style = item_text::TooltipStyle::PictureAbove;
};

// What a frame of either layout found, for its bottom row.
struct Drawn {
    // Everything a trade needs to find the item again. `sorted` leads from a row to its source and
    // `cells` from a source to its pack cell, so both must come from the frame that drew the rows.
    MarketLists lists;
    std::vector<std::size_t> sorted;
    std::vector<ShopRow> rows;
    std::vector<std::uint64_t> cells;
    bool engaged = false;
};

// The empty set is static because a reference to it is returned; it serves frames that carry no
// assets.
const assets::Assets& assets_of(const Frame& in) {
    static const assets::Assets none;
    return in.assets ? *in.assets : none;
}

// Turns a sorted row number into its place among the shown ones. With rows 2, 5 and 7 shown, row 5
// gives 1 and row 3 gives nothing.
std::optional<std::size_t> shown_at(std::span<const ShownRow> shown, std::size_t row) {
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i].row == row) return i;
    return std::nullopt;
}

// Steps 3 to 14 of a frame: the heading, titles, search, groups, list and
// description.
Drawn pane(Frame& in, BuildingView& view, const Layout& at) {
    // Input and drawing are interleaved here on purpose. The title click comes before the rows are
    // made, the field and groups before the list, and the list before the description, so each
    // later piece shows this frame's choice.
    rules::game::Game& game = in.game;
    const float k = chrome::k();
    Drawn d;

    ka_font::with_face(Face::Caption, [&] {
        const std::string heading = building_text("ItemInfo", i18n::tr("Item description"));
        const float w = widgets::measure(heading, at.heading_size).width;
        chrome::shadow_text(heading, at.heading_cx - w / 2, at.heading_y, at.heading_size, HEADING);
    });

    d.lists = market_lists(game, view.trade_side);
    const std::string name_title = building_text("ItemName", i18n::tr("Name"));
    const std::string price_title = building_text("ItemCost", i18n::tr("Price"));
    // Column places are in 283rds of the list width after 18k is taken off. A column 301k wide
    // gives u = k, with the name centred at 120k and the price at 248k.
    const float u = std::max(at.lw - 18 * k, 0.0f) / 283;
    const float name_x = at.lx + 120 * u;
    const float price_x = at.lx + 248 * u;
    // Reads the order when called, so calling it before and after a title click gives the old and
    // the new arrangement.
    const auto sort = [&] {
        return sorted_rows(d.lists.base, d.lists.names, d.lists.prices, view.order);
    };

    // A title click steps the order; the chosen row follows its source.
    if (view.search_text.empty() && !filter_focused()) {
        // The hit test runs in the face the titles are drawn in below, so the clickable widths
        // match the letters.
        const std::uint8_t hit = ka_font::with_face(Face::Caption, [&] {
            return title_clicked(name_title, price_title, name_x, price_x, at.titles_y,
                                 at.titles_size);
        });
        // 0 is the name and 1 the price; higher values mean no title was hit. Each title steps
        // through two directions and then back to the found order, and coming from the other
        // column starts at its first direction: rising for names, falling for prices.
        if (hit < 2) {
            const std::vector<std::size_t> old = sort();
            if (hit == 0)
                view.order = view.order == po::BY_NAME        ? po::BY_NAME_DESC
                             : view.order == po::BY_NAME_DESC ? po::AS_FOUND
                                                              : po::BY_NAME;
            else
                view.order = view.order == po::PRICE_DESC  ? po::PRICE_ASC
                             : view.order == po::PRICE_ASC ? po::AS_FOUND
                                                           : po::PRICE_DESC;
            const std::vector<std::size_t> now = sort();
            std::optional<std::uint64_t> follow;
            // Rows are matched by source number. If the old order is 2, 0, 1 and row 0 is chosen,
            // its source is 2; in a new order 1, 0, 2 the choice becomes row 2.
            if (view.selected_row && *view.selected_row < old.size()) {
                const std::size_t source = old[static_cast<std::size_t>(*view.selected_row)];
                const auto it = std::find(now.begin(), now.end(), source);
                if (it != now.end()) follow = static_cast<std::uint64_t>(it - now.begin());
            }
            view.selected_row = follow;
            // The search field lies under the titles, so the click is marked as used before the
            // field is run.
            widgets::SWALLOWED.slot() = true;
        }
    }

    MarketFrame f;
    f.sorted = sort();
    f.rows = market_rows(game, d.lists, f.sorted, view.trade_side);
    f.shown = shown_rows(game, f.rows, view.group, view.search_text, &f.grouped);

    const input::KeyCode hotkeys[] = {
        static_cast<input::KeyCode>(keymap::key(keymap::Action::Music))};
    // A copy from before the field is run, to tell afterwards whether typing changed the search.
    const std::string searched = view.search_text;
    const item_filter::Keys keys = item_filter::field_hinted(
        FILTER_LABEL, view.search_text, at.search, hotkeys, f.shown.size(), f.grouped, false,
        i18n::tr("Search: type a name (Ctrl+F)"));
    d.engaged = keys.engaged;

    const po::ItemGroup group =
        item_filter::group_row(*game.content, assets_of(in), at.groups, po::ItemGroup{view.group});
    const bool regroup = group.value != view.group;
    if (regroup) {
        // A new group is a different list, so it starts from the top. The chosen row is kept for
        // now and dropped below if the group hides it.
        view.group = group.value;
        view.market_top = 0;
    }

    // Drawn after the field, whose box would otherwise cover the titles.
    if (view.search_text.empty() && !filter_focused())
        ka_font::with_face(Face::Caption, [&] {
            for (const auto& [title, cx] :
                 {std::pair{&name_title, name_x}, {&price_title, price_x}}) {
                const float w = widgets::measure(*title, at.titles_size).width;
                chrome::shadow_text(*title, cx - w / 2, at.titles_y, at.titles_size, HEADING);
            }
        });

    // The field or the group row may have changed what is shown.
    if (regroup || view.search_text != searched)
        f.shown = shown_rows(game, f.rows, view.group, view.search_text, &f.grouped);
    // Moving the rows is fine only after the last shown_rows call, which still reads them. The
    // shown list holds row numbers rather than pointers, so it stays valid.
    d.sorted = std::move(f.sorted);
    d.rows = std::move(f.rows);
    const std::vector<ShownRow>& shown = f.shown;
    // Both lists run parallel to `shown`, which lets the list widget's answer index `shown`
    // directly.
    std::vector<ShopRow> shown_list;
    std::vector<std::optional<search::Range>> marks;
    shown_list.reserve(shown.size());
    for (const ShownRow& s : shown) {
        shown_list.push_back(d.rows[s.row]);
        marks.push_back(s.mark);
    }

    // The chosen row among the shown ones; the first row by itself only
    // without a search or a group.
    std::optional<std::size_t> selected_shown;
    // The view stores a sorted row, but the list wants a place among the shown rows. A row that is
    // filtered out gives none, so nothing is highlighted.
    if (view.selected_row) {
        selected_shown = shown_at(shown, static_cast<std::size_t>(*view.selected_row));
    } else if (trimmed_empty(view.search_text) && view.group == po::ItemGroup::ALL &&
               !d.rows.empty()) {
        view.selected_row = 0;
        selected_shown = shown_at(shown, 0);
    }

    const auto clicked = ka_font::with_face(Face::Body, [&] {
        return price_list_in_face(in.assets, shown_list, marks, selected_shown, view.market_top,
                                  at.list);
    });
    // The click comes back as a shown place and is stored as a sorted row. The description and the
    // trade button use it in this frame; the highlight follows in the next.
    if (clicked) view.selected_row = shown[*clicked].row;
    // Submitting the search takes the first hit, and it overrides a click made in the same frame.
    // With no hits the choice is cleared.
    if (keys.submitted) {
        if (shown.empty())
            view.selected_row.reset();
        else
            view.selected_row = shown.front().row;
    }

    const gfx::Rect& D = at.description;
    // The shown_at test also guards the index into the rows: a number past the end is never among
    // the shown ones, so the last condition isn't reached.
    const bool visible = view.selected_row &&
                         shown_at(shown, static_cast<std::size_t>(*view.selected_row)) &&
                         d.rows[static_cast<std::size_t>(*view.selected_row)].item;
    if (visible) {
        item_text::draw(game, assets_of(in),
                        *d.rows[static_cast<std::size_t>(*view.selected_row)].item, D, at.style, k);
    } else {
        // A choice hidden by the search or group is dropped, not just left undrawn. Otherwise the
        // button could trade an item the player can't see.
        view.selected_row.reset();
        chrome::surface_alpha(D, chrome::SurfaceKind::BoxPaper, 1.0f);
        chrome::text_box_sides(D);
        chrome::text_box_frame(D);
        const float size = 18 * k;
        widgets::text_centered(i18n::tr("Pick an item from the list."), D.x + D.w / 2,
                               D.y + D.h / 2 + 0.35f * size, size, EMPTY_NOTE);
    }
    d.cells = d.lists.cells;
    return d;
}

// Whether the action button may trade the chosen row.
bool can_trade(const rules::game::Game& game, const BuildingView& view, const Drawn& d) {
    // Selling needs only a valid row. Buying also needs the price in gold, and exactly enough will
    // do: 100 gold buys at 100. This mirrors the too_dear test in market_rows.
    if (!view.selected_row || *view.selected_row >= d.rows.size()) return false;
    if (view.trade_side == 1) return true;
    const auto& item = d.rows[static_cast<std::size_t>(*view.selected_row)].item;
    return item && game.gold >= rules::economy::buy_price(game, *item);
}

// No market here and an empty one count the same.
bool shop_has_goods(const rules::game::Game& game) {
    const auto goods = rules::game::market_here(game);
    return goods && !goods->empty();
}

// The two sides list different things, so a row number or scroll place from one means nothing on
// the other. The order, group and search carry over.
void to_side(BuildingView& view, std::uint8_t side) {
    view.trade_side = side;
    view.selected_row.reset();
    view.market_top = 0;
}

// The four buttons and the gold of the bottom row in their boxes.
void bottom_row(Frame& in, BuildingView& view, const Drawn& d, const std::array<gfx::Rect, 4>& box,
                bool framed_gold) {
    rules::game::Game& game = in.game;
    // The side is read once, so labels and buttons stay those of one side even when the first
    // button switches it. That switch clears the chosen row, so the action button can't trade old
    // rows under the new side in the same frame.
    const bool sell = view.trade_side == 1;
    if (widgets::button(box[0].x, box[0].y, box[0].w, box[0].h,
                        building_text("Invent", i18n::tr("Inventory")), !sell))
        to_side(view, 1);
    // market has already framed the gold as part of its strip, while market_phone asks for the
    // frame here.
    if (framed_gold) chrome::silver_frame(box[1], std::max(chrome::k(), 1.0f));
    ka_font::with_face(Face::Body, [&] { gold_group_in_face(game, box[1]); });
    const std::string action =
        sell ? building_text("Trade", i18n::tr("Sell")) : building_text("Buy", i18n::tr("Buy"));
    if (widgets::button_sounding(box[2].x, box[2].y, box[2].w, box[2].h, action,
                                 can_trade(game, view, d), audio::Cue::Kind::ItemGold, 0))
        market_trade(game, view, in.notice, d.sorted, d.cells);
    if (widgets::button(box[3].x, box[3].y, box[3].w, box[3].h,
                        building_text("Market", i18n::tr("Trading shop")),
                        sell && shop_has_goods(game)))
        to_side(view, 0);
}

}  // namespace

// Answers pack cell numbers in rising order, skipping empty cells and unsellable items. If only
// cells 0 and 3 qualify, source 1 stands for cell 3.
std::vector<std::uint64_t> sellable_cells(const rules::game::Game& game) {
    std::vector<std::uint64_t> out;
    const auto& cells = game.pack.cells;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] && rules::economy::can_sell(game, *cells[i])) out.push_back(i);
    return out;
}

// Items, names and prices run parallel, indexed by source. When selling, `cells` belongs to them
// too; when buying it stays empty, because the source is itself the place in the market's goods.
MarketLists market_lists(const rules::game::Game& game, std::uint8_t side) {
    MarketLists out;
    if (side == 1) {
        out.cells = sellable_cells(game);
        for (const std::uint64_t c : out.cells)
            out.items.push_back(*game.pack.cells[static_cast<std::size_t>(c)]);
    } else if (const auto goods = rules::game::market_here(game)) {
        for (const std::uint32_t id : *goods) out.items.emplace_back(id);
    }
    for (const rules::content::ItemId item : out.items) {
        out.prices.push_back(side == 1 ? rules::economy::sell_price(game, item)
                                       : rules::economy::buy_price(game, item));
        out.names.push_back(game.content->item(item).name);
    }
    out.base.resize(out.items.size());
    std::iota(out.base.begin(), out.base.end(), std::size_t{0});
    // `base` orders sources by price without moving the lists. The stable sort keeps equal prices
    // in their found order: prices 50, 20, 50 give 1, 0, 2.
    std::stable_sort(out.base.begin(), out.base.end(),
                     [&](std::size_t a, std::size_t b) { return out.prices[a] < out.prices[b]; });
    return out;
}

std::vector<ShopRow> market_rows(const rules::game::Game& game, const MarketLists& lists,
                                 std::span<const std::size_t> sorted, std::uint8_t side) {
    std::vector<ShopRow> rows;
    rows.reserve(sorted.size());
    for (const std::size_t s : sorted) {
        ShopRow row;
        row.item = lists.items[s];
        row.name = lists.names[s];
        row.price = std::to_string(lists.prices[s]);
        // Only buying can be too dear; on the selling side the hero's gold plays no part.
        row.too_dear = side == 0 && game.gold < lists.prices[s];
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each result keeps its index in `rows`, so callers can go back from the filtered list. The order
// is unchanged, which makes the first hit the top one on screen.
std::vector<ShownRow> shown_rows(const rules::game::Game& game, std::span<const ShopRow> rows,
                                 std::uint8_t group, std::string_view search,
                                 std::size_t* grouped) {
    const rules::content::Content& content = *game.content;
    const po::ItemGroup g{group};
    std::vector<ShownRow> out;
    std::size_t in_group = 0;
    const bool blank = trimmed_empty(search);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].item) continue;
        const rules::content::ItemId item = *rows[i].item;
        if (!g.holds(content.item(item).artefact_type)) continue;
        // Counted before the search is tried, so `grouped` is the size of the group and the
        // result's size the number of hits in it.
        ++in_group;
        if (blank) {
            out.push_back(ShownRow{i, std::nullopt});  // a query without words matches all
        } else if (const auto named = search::matches(search, rows[i].name)) {
            // Every word in the name: the item's other texts change nothing.
            out.push_back(ShownRow{i, named->range});
        } else if (const auto m = rules::items::filter_match(search, content, item,
                                                             rules::items::bonus_name)) {
            out.push_back(ShownRow{i, m->range});
        }
    }
    if (grouped) *grouped = in_group;
    return out;
}

// The same steps as pane takes, with no drawing, input or change to the view. A change in how rows
// are built or filtered has to be made in both.
MarketFrame market_frame(const rules::game::Game& game, const BuildingView& view) {
    MarketFrame f;
    f.lists = market_lists(game, view.trade_side);
    f.sorted = sorted_rows(f.lists.base, f.lists.names, f.lists.prices, view.order);
    f.rows = market_rows(game, f.lists, f.sorted, view.trade_side);
    f.shown = shown_rows(game, f.rows, view.group, view.search_text, &f.grouped);
    return f;
}

// `sorted` and `cells` must be those the chosen row was drawn from. A missing or outdated row, or
// a source without a cell, ends the call with no trade and no notice.
void market_trade(rules::game::Game& game, BuildingView& view, std::optional<std::string>& notice,
                  std::span<const std::size_t> sorted, std::span<const std::uint64_t> cells) {
    if (!view.selected_row || *view.selected_row >= sorted.size()) return;
    const std::size_t source = sorted[static_cast<std::size_t>(*view.selected_row)];
    if (view.trade_side == 1) {
        if (source >= cells.size()) return;
        const std::uint64_t cell = cells[source];
        const auto& held = game.pack.cells;
        // The name is taken before the sale, since afterwards the cell can't be relied on to hold
        // the item.
        const std::string name =
            cell < held.size() && held[static_cast<std::size_t>(cell)]
                ? game.content->item(*held[static_cast<std::size_t>(cell)]).name
                : std::string();
        const auto sold = rules::game::sell(game, cell);
        // A refusal is told in the notice and leaves the choice as it was, so the player can try
        // again.
        if (!sold) {
            notice = trade_error(sold.error());
            return;
        }
        notice = i18n::fill(i18n::tr("Sold {name} for {g} gold."), {{"name", name}, {"g", *sold}});
    } else {
        // The source goes in unchanged, because the buying lists are built in the order of the
        // market's goods.
        const auto bought = rules::game::buy(game, source);
        if (!bought) {
            notice = trade_error(bought.error());
            return;
        }
        notice = i18n::fill(i18n::tr("Bought {item}. It is in your pack."),
                            {{"item", game.content->item(*bought).name}});
    }
    // The lists passed in are older than the trade, so the rows are counted anew. The choice keeps
    // its number, not its item: selling row 3 of 4 leaves 3 rows and moves it to row 2.
    std::size_t n = 0;
    if (view.trade_side == 1) {
        n = sellable_cells(game).size();
    } else if (const auto goods = rules::game::market_here(game)) {
        n = goods->size();
    }
    if (n > 0)
        view.selected_row = std::min<std::uint64_t>(n - 1, *view.selected_row);
    else
        view.selected_row.reset();
}

std::optional<Screen> market(Frame& in, const gfx::Rect& window, BuildingView& view) {
    const bool tall = tall_layout();
    const std::uint8_t stack = tall ? window_layout::STACK.slot() : std::uint8_t{0};
    // Arrangement 3 has its own layout without the hall offers, so it never asks for a screen.
    if (tall && stack == 3) {
        ka_font::with_legacy_metrics([&] { market_phone(in, window, view); });
        return std::nullopt;
    }
    const float k = chrome::k();
    const gfx::Rect L = window_layout::lower_content(window_layout::Frame::now(), stack, window);
    // One top edge for each arrangement number; the index below is capped at 3 to stay in the
    // table.
    const float tops[4] = {33.97022f, 453.97021f, 312.62021f, 33.97022f};
    const float x = L.x;
    const float y = window.y + (tall ? tops[std::min<std::uint8_t>(stack, 3)] : tops[0]) * k;
    const float w = L.w;
    const float dw = 0.492f * w;
    const float lw = w - dw - 8 * k;
    // The columns change places with the side: the list is on the left when selling and on the
    // right when buying. Both keep their widths, with 8k between them.
    const bool sell = view.trade_side == 1;
    const float dx = sell ? x + lw + 8 * k : x;
    const float lx = sell ? x : x + dw + 8 * k;

    Layout at;
    at.description = gfx::Rect{dx, y + 21 * k, dw, 186 * k};
    at.heading_cx = dx + dw / 2;
    at.heading_y = y + 13 * k;
    at.heading_size = 17 * k;
    at.lx = lx;
    at.lw = lw;
    at.titles_y = y + 13 * k;
    at.titles_size = 17 * k;
    at.search = gfx::Rect{lx, y, lw, 18 * k};
    // Eight cells and seven gaps of 4k fill the column exactly. A column 284k wide gives cells of
    // (284 - 28) / 8 = 32k.
    const float bw = (lw - 28 * k) / 8;
    for (std::size_t i = 0; i < 8; ++i)
        at.groups[i] = gfx::Rect{lx + static_cast<float>(i) * (bw + 4 * k), y + 21 * k, bw, 24 * k};
    at.list = PriceList{lx, y + 47 * k, lw, 6, 186.0f / 7.0f, 17};
    at.style = item_text::TooltipStyle::PictureAbove;
    const Drawn d = pane(in, view, at);

    // The bottom strip: four frames and the buttons centred on them.
    float y1 = 249;
    float y2 = 241;
    if (tall && stack == 1) {
        // The two heights move together, with the frames 8 units above the button line in each
        // arrangement. The centring below depends on that difference.
        y1 = 669;
        y2 = 661;
    } else if (tall && stack == 2) {
        y1 = 527.65f;
        y2 = 519.65f;
    }
    const float line = std::max(k, 1.0f);
    // The frames touch, each starting where the one before ends: 0 + 166 = 166, 166 + 134 = 300,
    // 300 + 108 = 408.
    const float fx[4] = {0, 166, 300, 408};
    const float fw[4] = {166, 134, 108, 164};
    for (int i = 0; i < 4; ++i)
        chrome::silver_frame(gfx::Rect{x + fx[i] * k, window.y + y2 * k, fw[i] * k, 50 * k}, line);
    // Buttons grow with the text but stop at 46k to stay inside frames of 50k. At text size 1.5
    // the 51k asked for becomes 46k.
    const float bh = std::min(46 * k, 34 * k * std::max(display::TEXT_SIZE.load(), 1.0f));
    // The centre stays fixed as the height changes: 17 below y1 is 25 below y2, the middle of a
    // frame.
    const float bt = window.y + y1 * k + 17 * k - bh / 2;
    const std::array<gfx::Rect, 4> boxes{
        gfx::Rect{x + 8 * k, bt, 150 * k, bh}, gfx::Rect{x + 174 * k, bt - 2 * k, 118 * k, 40 * k},
        gfx::Rect{x + 308 * k, bt, 90 * k, bh}, gfx::Rect{x + 416 * k, bt, 148 * k, bh}};
    bottom_row(in, view, d, boxes, false);
    // Written every frame, so the flag falls again once the search field lets go of the keyboard.
    FILTER_KEYS.slot() = d.engaged;
    // The offers fill the lower part as in the main hall, and theirs is the only screen this tab
    // can return.
    return ka_font::with_face(Face::Body, [&] { return hall_offers_in_face(in, window, view); });
}

gfx::Rect market_phone_area(const gfx::Rect& window) {
    // The panes leave room for the band at the touch growth; a larger text
    // size grows the band further and moves them down by as much.
    const float k = chrome::k();
    const float grow = chrome::grown_title_factor();
    // Both heights are rounded before subtracting, so the result is in whole pixels. With k = 1
    // and factors of 1.5 and 1.2 it is 39 - 31 = 8.
    const float grown =
        std::round(26 * k * grow) - std::round(26 * k * chrome::grown_title_factor_at(1.0f));
    const float below = chrome::band_below(window, grow) + std::max(grown, 0.0f);
    // The top moves down and the height shrinks by the same amount, so the bottom edge stays where
    // the window ends.
    return {window.x, window.y + below, window.w, window.h - below};
}

void market_phone(Frame& in, const gfx::Rect& window, BuildingView& view) {
    const float k = chrome::k();
    const window_layout::MarketPanes m =
        window_layout::market_panes_in(window_layout::Frame::now(), market_phone_area(window), k);
    Layout at;
    // The panes are taken by number: 0 for the description, 1 for the search and titles, 2 for the
    // groups and 3 for the list.
    at.description = m.panes[0];
    at.heading_cx = m.panes[0].x + m.panes[0].w / 2;
    at.heading_y = m.heading_y;
    at.heading_size = 23 * k;
    at.lx = m.panes[3].x;
    at.lw = m.panes[3].w;
    at.titles_y = m.panes[1].y + 15 * k;
    at.titles_size = 23 * k;
    at.search = m.panes[1];
    const float bw = (m.panes[2].w - 28 * k) / 8;
    for (std::size_t i = 0; i < 8; ++i)
        at.groups[i] = gfx::Rect{m.panes[2].x + static_cast<float>(i) * (bw + 4 * k), m.panes[2].y,
                                 bw, m.panes[2].h};
    // The row count and row height come from the pane layout here, where the wider layout uses
    // fixed ones.
    at.list = PriceList{m.panes[3].x, m.panes[3].y, m.panes[3].w, m.rows, m.row_h, 24};
    at.style = item_text::TooltipStyle::PictureLeft;
    const Drawn d = pane(in, view, at);
    bottom_row(in, view, d, m.buttons, true);
    FILTER_KEYS.slot() = d.engaged;
}

}  // namespace ui::building_view
