// The battle board as it is painted each frame: the window, the empty cells,
// the cards with their marks and signs, the status line between the armies,
// the turn counter and the frames.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/batch.h"
#include "gfx/blit.h"
#include "gfx/camera.h"
#include "gfx/window.h"
#include "rules/ai/sim.h"
#include "rules/battle/battle.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/frame_keep.h"
#include "ui/battle/layout.h"
#include "ui/battle/sheet/strip.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/render_cache.h"
#include "ui/input/pointer.h"
#include "ui/input/touch_probe.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/kept_surface.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/text/font_slots.h"
#include "ui/text/text.h"

namespace ui::battle_view {

using rules::battle::Team;

namespace {

constexpr gfx::Color GOLD{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color PARCHMENT{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color ORANGE{1.0f, 0.55f, 0.25f, 1.0f};
constexpr gfx::Color EXIT_RED{1.0f, 0.4039f, 0.3765f, 1.0f};

bool listed(const std::vector<std::size_t>& list, std::size_t i) {
    return std::find(list.begin(), list.end(), i) != list.end();
}

bool listed(const std::vector<rules::battle::Cell>& list, std::uint8_t row, std::uint8_t col) {
    return std::find(list.begin(), list.end(), rules::battle::Cell{row, col}) != list.end();
}

// A sign of the window art, else its disc.
void sign(std::string_view name, float x, float y, float c, gfx::Color disc) {
    const float d = 22 * c;
    if (auto tex = chrome::win(name)) {
        paint::image(*tex, {x, y, d, d}, {1, 1, 1, 1});
        return;
    }
    paint::circle(x + d / 2, y + d / 2, 0.42f * d, {0, 0, 0, 0.6f});
    paint::circle(x + d / 2, y + d / 2, 0.34f * d, disc);
}

bool any_buff(const rules::battle::Buff& b, bool above) {
    const std::int32_t v[] = {b.attack, b.defence, b.initiative, b.actions};
    return std::any_of(std::begin(v), std::end(v),
                       [&](std::int32_t x) { return above ? x > 0 : x < 0; });
}

// The window's surface layer and the side sheet's parchment as last
// painted, each at its place in a target of the window's size.
constinit local::Local<render_cache::Cached> KEPT_LAYER{[] { return render_cache::Cached{}; }};
constinit local::Local<render_cache::Cached> KEPT_SHEET{[] { return render_cache::Cached{}; }};
// The key of shapes last found to meet a row of pixel centres, which the
// kept layer does not hold.
constinit local::Local<std::optional<std::uint64_t>> OVER_REFUSED{
    [] { return std::optional<std::uint64_t>{}; }};

std::uint64_t layer_key(gfx::Rect r) {
    std::uint64_t h = 1469598103934665603ull;
    const auto add = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (const float v : {r.x, r.y, r.w, r.h, chrome::k(), chrome::opx(), gfx::screen_width(),
                          gfx::screen_height()})
        add(std::bit_cast<std::uint32_t>(v));
    add(static_cast<std::uint64_t>(gfx::drawable_width()));
    add(static_cast<std::uint64_t>(gfx::drawable_height()));
    add(gfx::window_generation());
    return h;
}

// Shapes in constant colours a kept layer may hold over its surface: drawn
// right after it, inside its opaque interior, where nothing the window
// draws after its layer reaches.
struct Over {
    std::uint64_t key = 0;
    std::function<void()> paint;
    bool held = false;  // set when the kept picture holds them
};

// The window's surface layer over `r`: its opaque interior copied from the
// kept picture (painted again when the window's place or scale changes),
// the rim round it painted live through scissors. `over`, when given, is
// painted into the kept picture after the layer where that gives the same
// pixels. A layer not drawn top row first is copied so (`kept.rows_down`)
// when `copy_down` is set, and from there to the window.
bool kept_layer(render_cache::Cached& kept, chrome::SurfaceKind kind, bool rows_down, gfx::Rect r,
                const std::function<void()>& paint_layer, Over* over = nullptr,
                bool copy_down = false) {
    const std::optional<gfx::IRect> in = opaque_interior(r, kind);
    if (!in || paint::LOG.slot() || gfx::scissor() || gfx::current_render_target()) return false;
    const std::int32_t w = gfx::drawable_width();
    const std::int32_t h = gfx::drawable_height();
    if (!render_cache::cacheable(w, h)) return false;
    gfx::empty_on_window_close<KEPT_LAYER>();
    gfx::empty_on_window_close<KEPT_SHEET>();
    // Drawn top row first, the layer's triangles meet pixel centres mirrored,
    // which only gives the same pixels when its rows start and end on whole
    // pixels.
    const bool whole = gfx::drawable_width() == static_cast<std::int32_t>(gfx::screen_width()) &&
                       gfx::drawable_height() == static_cast<std::int32_t>(gfx::screen_height()) &&
                       r.y == std::round(r.y) && r.y + r.h == std::round(r.y + r.h);
    rows_down = rows_down && whole;
    std::optional<std::uint64_t>& refused = OVER_REFUSED.slot();
    bool with_over = over && rows_down && refused != over->key;
    const std::uint64_t plain_key = layer_key(r) ^ (rows_down ? 1u : 0u);
    const auto key_of = [&](bool held) {
        return held ? plain_key ^ ((over->key | 1u) * 0x9e3779b97f4a7c15ull) : plain_key;
    };
    gfx::RenderTarget& target = render_cache::detail::cached_target(kept, w, h);
    // Kept top row first in the window's channel order: the copy is then a
    // memory copy on a software renderer.
    const auto refill = [&](bool held) {
        if (rows_down) (void)gfx::window_channel_order(target);
        bool clear = true;
        render_cache::fill(target, [&] {
            if (rows_down)
                gfx::set_camera(
                    gfx::MatrixCamera{gfx::rows_down_projection(), target, std::nullopt});
            gfx::clear_background({0.0f, 0.0f, 0.0f, 0.0f});
            paint_layer();
            if (held) {
                const gfx::BatchMark start = gfx::batcher().mark();
                over->paint();
                const auto span = gfx::batcher().batch_span(start, gfx::batcher().mark());
                clear = span && rows_down_same(span->first);
            }
        });
        return clear;
    };
    if (kept.key != key_of(with_over)) {
        if (!refill(with_over)) {
            refused = over->key;
            with_over = false;
            (void)refill(false);
        }
        kept.key = key_of(with_over);
        kept.rows_down_tried = false;
    }
    const gfx::IRect parts[1] = {*in};
    // The copy top row first, made again with the kept picture.
    const gfx::RenderTarget* copied = nullptr;
    if (copy_down && !rows_down) {
        if (!kept.rows_down_tried) {
            kept.rows_down_tried = true;
            (void)gfx::refresh_rows_down(kept.rows_down, target.texture());
        }
        if (kept.rows_down) copied = &*kept.rows_down;
    }
    if (!gfx::blit_parts_to_window((copied ? *copied : target).texture(), parts,
                                   rows_down || copied)) {
        kept = render_cache::Cached{};
        return false;
    }
    if (over) over->held = with_over;
    // Two pixels past the interior hold every pixel of the layer outside it.
    const gfx::IRect b{in->x - 2, in->y - 2, in->w + 4, in->h + 4};
    const gfx::IRect rim[4] = {{b.x, b.y, b.w, 2},
                               {b.x, in->y + in->h, b.w, 2},
                               {b.x, in->y, 2, in->h},
                               {in->x + in->w, in->y, 2, in->h}};
    for (const gfx::IRect& strip : rim) {
        gfx::set_scissor(strip);
        paint_layer();
    }
    gfx::set_scissor(std::nullopt);
    return true;
}

// Hands the styled windows drawn while it lasts to kept_layer, with the
// shapes over their surface when given.
struct KeptSurfaceOn {
    KeptSurfaceOn(bool on, Over* over) {
        if (on) {
            chrome::KEPT_SURFACE.slot() = [over](gfx::Rect r, const std::function<void()>& paint) {
                return kept_layer(KEPT_LAYER.slot(), chrome::SurfaceKind::Marble, true, r, paint,
                                  over);
            };
        }
    }
    ~KeptSurfaceOn() { chrome::KEPT_SURFACE.slot() = nullptr; }
    KeptSurfaceOn(const KeptSurfaceOn&) = delete;
    KeptSurfaceOn& operator=(const KeptSurfaceOn&) = delete;
};

// The same for the unit parchments.
struct KeptParchmentOn {
    explicit KeptParchmentOn(bool on) {
        if (on) {
            chrome::KEPT_PARCHMENT.slot() = [](gfx::Rect r, const std::function<void()>& paint) {
                return kept_layer(KEPT_SHEET.slot(), chrome::SurfaceKind::LightPaper, false, r,
                                  paint, nullptr, true);
            };
        }
    }
    ~KeptParchmentOn() { chrome::KEPT_PARCHMENT.slot() = nullptr; }
    KeptParchmentOn(const KeptParchmentOn&) = delete;
    KeptParchmentOn& operator=(const KeptParchmentOn&) = delete;
};

// An empty cell of the board where it is drawn.
struct EmptyCell {
    Team side = Team::Player;
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    gfx::Vec2 at;
    bool lit = false;  // highlighted as a move of the player's
};

// Whether the empty cells (of size `s`, drawn without art) can be painted
// over the window's surface layer in its kept picture: each with a margin
// inside the layer's opaque interior, below the title band, off the divider
// and off every lit cell before it, so that nothing drawn between the layer
// and them meets them and each highlight still lies over the cells before
// it only.
bool cells_over_layer(const std::vector<EmptyCell>& cells, float s, gfx::Rect panel,
                      const gfx::Rect* divider) {
    if (cells.empty() || chrome::win("Shadow-Empty")) return false;
    for (const std::string_view art : {"wb1", "wb2", "wb3"})
        if (chrome::win(art)) return false;
    const std::optional<gfx::IRect> in = opaque_interior(panel);
    if (!in || gfx::drawable_width() != static_cast<std::int32_t>(gfx::screen_width()) ||
        gfx::drawable_height() != static_cast<std::int32_t>(gfx::screen_height()))
        return false;
    // The title band and its lower outline (the band is not taller than
    // that without the touch lift, which has no opaque interior).
    const float op = chrome::opx();
    const float band_end =
        panel.y + std::max(std::round(26.0f * chrome::k()), 29.0f * op) + 2.0f * op;
    const auto meet = [](gfx::Rect a, gfx::Rect b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    const auto bounds = [s](const EmptyCell& c) {
        return gfx::Rect{c.at.x - 2.0f, c.at.y - 2.0f, s + 4.0f, s + 4.0f};
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const gfx::Rect b = bounds(cells[i]);
        if (!(b.x >= static_cast<float>(in->x) && b.y >= static_cast<float>(in->y) &&
              b.x + b.w <= static_cast<float>(in->x + in->w) &&
              b.y + b.h <= static_cast<float>(in->y + in->h) && b.y >= band_end))
            return false;
        if (divider && meet(b, *divider)) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (cells[j].lit && meet(b, bounds(cells[j]))) return false;
    }
    return true;
}

std::uint64_t cells_key(const std::vector<EmptyCell>& cells, float s) {
    std::uint64_t h = 1469598103934665603ull;
    const auto add = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    add(std::bit_cast<std::uint32_t>(s));
    for (const EmptyCell& c : cells) {
        add(std::bit_cast<std::uint32_t>(c.at.x));
        add(std::bit_cast<std::uint32_t>(c.at.y));
        add(c.row);
    }
    return h;
}

}  // namespace

bool rows_down_same(std::span<const gfx::Vertex> vertices) {
    for (const gfx::Vertex& v : vertices) {
        const float y = v.position.y * 256.0f - 128.0f;
        if (!std::isfinite(y) || std::abs(y - 256.0f * std::round(y / 256.0f)) < 2.0f) return false;
    }
    return true;
}

bool BattleView::draw(const Layout& layout, std::string_view title, std::uint64_t game_minutes,
                      const assets::Assets& assets) {
    const float k = layout.k;
    const bool blocked = widgets::BLOCKED.slot();
    // 1. The player's turn.
    std::vector<std::size_t> targets;
    std::vector<rules::battle::Cell> moves;
    std::size_t active = 0;
    bool players_turn = false;
    if (battle.active && battle.valid(*battle.active) && !watching && !fx) {
        const Team t = battle.fighters[*battle.active].team;
        if (!ai_side[rules::battle::side_of(t)]) {
            players_turn = true;
            active = *battle.active;
            targets = battle.targets(active);
            moves = battle.moves(active);
        }
    }
    const Team active_side = players_turn ? battle.fighters[active].team : Team::Player;
    // 2.
    const auto hovered = cell_under_mouse(layout);
    const auto t_ms = static_cast<std::uint64_t>(std::max(clock::now(), 0.0) * 1000);
    // 3. The hit shake.
    gfx::Vec2 off;
    if (hit_shake_on()) {
        const float e = shake.elapsed;
        const float a = frame_state::screen_h() * 0.006f * shake.left();
        if (a > 0) {
            constexpr float tau = 2 * std::numbers::pi_v<float>;
            off.x = std::round(a / 2 * (std::sin(tau * 19 * e + 1.7f) + std::sin(tau * 13 * e)));
            off.y =
                std::round(a / 2 * (std::sin(tau * 23 * e + 0.3f) + std::sin(tau * 15 * e + 0.6f)));
        }
    }
    const gfx::Rect& sh = layout.sheet;
    const gfx::Rect divide{sh.x + sh.w + 1 - 0.75f * k, sh.y, 1.5f * k, sh.h};
    const auto& shape = battle.formation;
    const auto shown_alive_at = [&](Team side, std::uint8_t row, std::uint8_t col) {
        for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
            const Fighter& f = fighter(i);
            if (f.team == side && f.row == row && f.col == col && f.standing()) return true;
        }
        return false;
    };
    std::vector<EmptyCell> empties;
    for (const Team side : {Team::Enemy, Team::Player}) {
        for (std::uint8_t row = 0; row < 3; ++row) {
            for (std::uint8_t col = 0; col < 6; ++col) {
                if (!Layout::on_board(shape, row, col) || shown_alive_at(side, row, col)) continue;
                gfx::Vec2 at = layout.cell(shape, side, row, col);
                at.x += off.x;
                at.y += off.y;
                const bool lit = players_turn && side == active_side && listed(moves, row, col);
                empties.push_back({side, row, col, at, lit});
            }
        }
    }
    // The empty cells go into the window's kept layer where they lie clear
    // of all the window and the divider draw after it.
    Over cells;
    if (KEEP_SURFACE.slot() && cells_over_layer(empties, layout.card_w, layout.panel,
                                                layout.portrait ? nullptr : &divide)) {
        cells.key = cells_key(empties, layout.card_w);
        cells.paint = [&] {
            for (const EmptyCell& e : empties)
                chrome::empty_cell(e.at.x, e.at.y, layout.card_w, e.row, false);
        };
    }
    // 4. The window.
    const auto win = [&] {
        const KeptSurfaceOn kept(KEEP_SURFACE.slot(), cells.paint ? &cells : nullptr);
        return chrome::window_styled(layout.panel, title, 0, true, std::nullopt, 1.0f);
    }();
    const bool closed = win.closed && !exit_open && !blocked;
    if (!layout.portrait)
        paint::line(sh.x + sh.w + 1, sh.y, sh.x + sh.w + 1, sh.y + sh.h, 1.5f * k,
                    {0.8f, 0.8f, 0.84f, 1.0f});
    // 5. Empty cells.
    for (const auto& [side, row, col, at, lit] : empties) {
        if (!cells.held) chrome::empty_cell(at.x, at.y, layout.card_w, row, false);
        if (lit) {
            const gfx::Rect sq{at.x, at.y, layout.card_w, layout.card_w};
            touch_probe::record("move", sq, 1);
            chrome::card_highlight(sq, 1, t_ms);
            if (hovered && *hovered == CellAt{side, row, col})
                paint::fill({sq.x, sq.y, sq.w, sq.h}, {0.4f, 0.6f, 1.0f, 0.18f});
        }
    }
    // 6. The status line.
    const gfx::Rect& dv = layout.divider;
    chrome::army_divider(dv);
    {
        std::string text;
        gfx::Color colour = ORANGE;
        if (decided() && !fx) {
            text = i18n::tr("The battle is over");
            colour = GOLD;
        } else if (line && (!players_turn || fx)) {
            text = *line;
            colour = PARCHMENT;
        } else if (!players_turn) {
            if (watching || both_ai()) {
                text = i18n::tr("The AI plays both sides (W: take over)");
            } else if (battle.active && battle.valid(*battle.active) &&
                       battle.fighters[*battle.active].team == Team::Player) {
                text = i18n::tr("The AI moves your army...");
            } else {
                text = i18n::tr("The enemy moves...");
            }
        } else if (moves.empty() && targets.empty()) {
            text = i18n::tr("Nothing to do: press SPACE to pass an action");
        } else {
            std::optional<std::string> older;
            if (i18n::lang() == i18n::Lang::Ru) older = chrome::window_text("Battle", "ExitHint");
            text = older ? *older : std::string(i18n::tr("To leave the battle, press ESC"));
            colour = EXIT_RED;
        }
        chrome::hint_text_in_face({dv.x + 30 * k, dv.y, dv.w - 60 * k, dv.h}, text, colour);
    }
    // 7. The turn counter.
    {
        const float size = std::round(11 * k);
        const std::string turn = i18n::fill(
            i18n::tr("Turn {round}/{limit}"),
            {{"round", static_cast<std::int64_t>(battle.round)},
             {"limit",
              static_cast<std::int64_t>(battle.content ? battle.globals().battle_end_turn : 0)}});
        const float w = widgets::measure(turn, size).width;
        chrome::shadow_text(turn, dv.x + dv.w - 6 * k - w, dv.y + dv.h / 2 + 0.36f * size, size,
                            GOLD);
    }
    // 8. The turn queue.
    std::vector<std::size_t> queue;
    if (!decided())
        for (const auto& e : battle.queue().entries) queue.push_back(e.index);
    // 9. The cards.
    std::size_t first_enemy = battle.fighters.size();
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        if (battle.fighters[i].team == Team::Enemy) {
            first_enemy = i;
            break;
        }
    }
    const ActionFx* action = fx ? std::get_if<ActionFx>(&*fx) : nullptr;
    const std::size_t fx_actor = fx ? actor_of(*fx) : battle.fighters.size();
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        const Fighter& f = fighter(i);
        const bool in_fx = fx && (i == fx_actor || (action && i == action->step.target));
        if (!f.standing() && !in_fx) continue;
        gfx::Vec2 at = layout.cell(shape, f.team, f.row, f.col);
        if (const auto* m = fx ? std::get_if<CardMoveFx>(&*fx) : nullptr; m && m->actor == i) {
            const float r = m->length > 0 ? std::min(m->elapsed / m->length, 1.0f) : 1.0f;
            at = {m->from.x + r * (m->to.x - m->from.x), m->from.y + r * (m->to.y - m->from.y)};
        }
        at.x += off.x;
        at.y += off.y;
        const bool is_hovered = hovered && *hovered == CellAt{f.team, f.row, f.col};
        const bool target = players_turn && listed(targets, i);
        std::optional<std::uint8_t> style;
        if ((fx && i == fx_actor) || (!fx && players_turn && i == active)) {
            style = 4;
        } else if (target) {
            style = f.team == active_side ? 1 : (is_hovered ? 2 : 3);
        } else if (action && i == action->step.target) {
            const bool same = action->actor < battle.fighters.size() &&
                              battle.fighters[action->actor].team == f.team;
            style = same ? 0 : 2;
        }
        const gfx::Rect card{at.x, at.y, layout.card_w, layout.card_h};
        const gfx::Rect sq{at.x, at.y, layout.card_w, layout.card_w};
        if (!fx && players_turn && i == active) touch_probe::record("acting", sq, 1);
        if (target) touch_probe::record("target", sq, 1);
        chrome::unit_shadow(card);
        assets.draw_portrait(f.def, f.team == Team::Enemy, sq);
        chrome::wounds(sq, f.hp, f.max_hp());
        if (target && is_hovered && f.team == active_side)
            paint::fill({sq.x, sq.y, sq.w, sq.h}, {0.3f, 0.5f, 1.0f, 0.22f});
        paint::outline({sq.x, sq.y, sq.w, sq.h}, 1, {0.85f, 0.85f, 0.85f, 0.8f});
        if (style) chrome::card_highlight(sq, *style, t_ms);
        if (battle.content) {
            const rules::content::Content& content = *battle.content;
            const rules::units::Stats now = battle.shown_stats_of(i);
            const bool magic = rules::ai::attack_kind(content, rules::content::UnitId(f.def)) == 17;
            const auto [q, v] = shape.display(static_cast<rules::formation::Row>(f.row), f.col);
            const std::int32_t back = f.row == 1 ? battle.globals().row2_def : 0;
            std::uint8_t paper = f.named != 0 ? 2 : 0;
            if (f.hero || (f.team == Team::Enemy && i == first_enemy)) paper = 1;
            unit_sheet::stat_strip_impl(
                {at.x, at.y + layout.card_w, layout.card_w, layout.card_h - layout.card_w}, now,
                f.base, f.power, magic, static_cast<unsigned>(q) * 6 + static_cast<unsigned>(v),
                f.hp, back, 0, style == std::optional<std::uint8_t>(4), paper);
        }
        const float c = layout.card_w / 92;
        const bool hit = i < marks.size() && marks[i][0];
        const bool helped = i < marks.size() && marks[i][1];
        float left = at.x;
        if (f.potion) {
            sign("sign-potion", left, at.y + c, c, {0.0f, 0.89f, 0.19f, 1});
            left += 23 * c;
        }
        if (helped && any_buff(f.buff, true))
            sign("sign-bless", left, at.y + c, c, {0.45f, 0.7f, 1.0f, 1});
        float right = at.x + 70 * c;
        if (f.regen < 0) {
            sign("sign-poison", right, at.y + c, c, {0.0f, 0.89f, 0.19f, 1});
            right -= 23 * c;
        }
        if (hit && any_buff(f.buff, false))
            sign("sign-curse", right, at.y + c, c, {0.78f, 0.48f, 1.0f, 1});
        if (const auto place = std::find(queue.begin(), queue.end(), i); place != queue.end()) {
            const float qx = at.x + layout.card_w - 16 * k;
            const float qy = at.y + layout.card_w - 16 * k;
            paint::fill({qx, qy, 13 * k, 13 * k}, {0, 0, 0, 0.55f});
            widgets::text_centered(std::to_string(place - queue.begin() + 1), qx + 6.5f * k,
                                   qy + 11 * k, std::round(11 * k), PARCHMENT);
        }
        if (f.standing() && squad && battle.content && f.team == Team::Player && f.source &&
            *f.source < squad->size()) {
            const rules::units::Unit& unit = (*squad)[*f.source];
            spell_badges::draw(sq, unit.spells, unit.drain, game_minutes, *battle.content);
        }
    }
    // 10. Fighters sat out.
    for (const Fighter& f : battle.bench) {
        if (!Layout::on_board(shape, f.row, f.col)) continue;
        gfx::Vec2 at = layout.cell(shape, f.team, f.row, f.col);
        at.x += off.x;
        at.y += off.y;
        const gfx::Rect sq{at.x, at.y, layout.card_w, layout.card_w};
        assets.draw_portrait(f.def, f.team == Team::Enemy, sq);
        paint::fill({sq.x, sq.y, sq.w, sq.h}, {0, 0, 0, 0.48f});
    }
    // 11. The hover outline.
    if (!decided() && !blocked && hovered) {
        bool lit = false;
        if (players_turn) {
            if (auto at = battle.at(hovered->side, hovered->row, hovered->col))
                lit = listed(targets, *at) || *at == active;
            else
                lit = hovered->side == active_side && listed(moves, hovered->row, hovered->col);
        }
        if (!lit) {
            gfx::Vec2 at = layout.cell(shape, hovered->side, hovered->row, hovered->col);
            paint::outline({at.x + off.x, at.y + off.y, layout.card_w, layout.card_h}, 1.5f * k,
                           {0.8f, 0.8f, 0.84f, 0.85f});
        }
    }
    // 12. The running action, the experience, the side sheet.
    draw_action(layout, off);
    draw_experience(layout, off);
    {
        std::optional<std::size_t> over;
        if (hovered) over = battle.at(hovered->side, hovered->row, hovered->col);
        const KeptParchmentOn kept(KEEP_SURFACE.slot());
        draw_side_sheet(layout, assets, over, players_turn);
    }
    // 13. The frames.
    const float o = chrome::opx();
    chrome::window_frames_titled(layout.panel, o);
    const gfx::Rect& p = layout.panel;
    if (layout.portrait) {
        chrome::silver_line(p.x + 2 * k, sh.y + sh.h, p.x + p.w - 2 * o, sh.y + sh.h, 2 * o);
    } else {
        chrome::silver_line(p.x + 247 * k, p.y + 29 * o, p.x + 247 * k, p.y + p.h - 2 * o, 2 * o);
        hint(layout);
    }
    return closed;
}

}  // namespace ui::battle_view
