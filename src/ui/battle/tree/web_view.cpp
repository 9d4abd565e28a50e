// The whole-tree view: the web's rings around the hub, forest edges as
// elbows along the rings, other upgrades as bowed curves, the focus's path
// in gold; panned, zoomed and fitted. A tap on a node focuses it.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "rules/content/content.h"
#include "runtime/i18n.h"
#include "ui/battle/tree/window.h"
#include "ui/core/scale.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::evo_tree {

namespace {

constexpr float WEB_PI = std::numbers::pi_v<float>;

// Strict comparisons: rectangles that only share an edge do not overlap, so labels may touch.
bool overlaps(gfx::Rect a, gfx::Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// A circle as 72 chords of 5 degrees; the loop runs to STEPS inclusive so that the last point
// closes the line on the first.
void ring(gfx::Vec2 c, float radius, float width, gfx::Color colour) {
    constexpr int STEPS = 72;
    std::vector<gfx::Vec2> pts;
    pts.reserve(STEPS + 1);
    for (int i = 0; i <= STEPS; ++i) {
        const float a = float(i) * 2.0f * WEB_PI / float(STEPS);
        pts.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    paint::polyline(pts, width, colour);
}

bool in_list(const std::vector<Kind>& list, Kind kind) {
    return std::find(list.begin(), list.end(), kind) != list.end();
}

}  // namespace

// The control point of a link's curve: the chord's midpoint pushed away from the hub by 0.3 of the
// chord's length. For (3, 0) and (0, 4) the midpoint is (1.5, 2) and the length 5, so the point is
// (2.4, 3.2). A midpoint exactly on the hub has no outward direction, so the chord's normal is
// used; two equal points at the hub leave the direction zero and avoid a division by zero.
gfx::Vec2 link_control(gfx::Vec2 a, gfx::Vec2 b) {
    const gfx::Vec2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    const float mlen = std::hypot(m.x, m.y);
    gfx::Vec2 dir{0.0f, 0.0f};
    if (mlen > 0.0f) {
        dir = {m.x / mlen, m.y / mlen};
    } else if (len > 0.0f) {
        dir = {-(b.y - a.y) / len, (b.x - a.x) / len};
    }
    return {m.x + 0.3f * len * dir.x, m.y + 0.3f * len * dir.y};
}

// Runs one frame of the web: pan and zoom first, then the tap's hit test, then the drawing, so
// that both use the positions of this frame. Returns the tapped kind without changing the focus;
// overlay() does that.
std::optional<Kind> web_view(const ViewIn& in) {
    const float u = unit_u();
    const float k = chrome::k();
    const bool on_phone = phone();
    const gfx::Rect& v = in.view;
    const Radial& radial = in.model.radial;
    const float q_bound = radial.outer;
    // The web spans twice the outer radius plus 0.625, half the side of a ring 1 box, and fills
    // 92% of the shorter side. An outer radius of 4 spans 9.25 units, so 925 pixels give a zoom of
    // 92. The floor of 1 keeps the divisor positive for an empty web.
    const float zfit = std::min(v.w, v.h) * 0.92f / (2.0f * std::max(q_bound + 0.625f, 1.0f));
    const float zmax = 120.0f * u;
    // A small web can fit at more than zmax; taking the smaller keeps zmin at or below zmax, which
    // std::clamp requires.
    const float zmin = std::min(zmax, zfit);
    const gfx::Vec2 centre{v.x + v.w / 2, v.y + v.h / 2};
    const float fside = (on_phone ? 27.0f : 48.0f) * u;
    const gfx::Rect fit_button{v.x + v.w - 6 * k - fside, v.y + v.h - 8 * k - fside, fside, fside};

    const gfx::Vec2 p = widgets::pointer();
    input::swipe_area(v, {static_cast<std::uint32_t>(gestures::SwipeKind::Pan), 0.0f});
    PanFrame frame;
    frame.model = &in.model;
    frame.focus = in.focus;
    frame.width = v.w;
    frame.height = v.h;
    frame.compact = on_phone;
    frame.u = u;
    frame.zmin = zmin;
    frame.zmax = zmax;
    frame.zfit = zfit;
    frame.over = widgets::mouse_in(v);
    frame.wheel = widgets::wheel();
    frame.pointer = p;
    frame.centre = centre;
    frame.pan = input::map_pan();
    // A press on the fit button must not start a pan or end as a tap on the web behind it.
    frame.over_button = inside(p, fit_button);
    frame.bound = q_bound;
    frame.held = input::HELD.slot();
    frame.pressed = input::is_mouse_button_pressed(input::Button::Left);
    frame.released = input::is_mouse_button_released(input::Button::Left);
    WebPan& pan = PAN.slot();
    const std::optional<gfx::Vec2> tap = pan_step(pan, WEB_FIT.slot(), frame);

    // Maps layout units to screen pixels. It reads pan by reference, so a tap_zoom() below already
    // shows in this frame's drawing.
    const auto at = [&](gfx::Vec2 l) {
        return gfx::Vec2{centre.x + (l.x - pan.offset.x) * pan.zoom,
                         centre.y + (l.y - pan.offset.y) * pan.zoom};
    };

    std::optional<Kind> tapped;
    if (tap) {
        // The nearest node within 22 u of the tap wins, measured to its centre whatever the size
        // of its box; at equal distance the one placed later does.
        float best = 22.0f * u;
        for (const Kind kind : radial.order) {
            const gfx::Vec2 s = at(radial.pos.at(kind));
            const float d = std::hypot(s.x - tap->x, s.y - tap->y);
            if (d <= best) {
                best = d;
                tapped = kind;
            }
        }
        if (!tapped) tap_zoom(pan, *tap, centre, u, zmin, zmax);
    }

    // The focus and its forest ancestors up to the root, focus first. It stays empty when the
    // focus is not placed.
    std::vector<Kind> path;
    if (radial.pos.contains(in.focus)) {
        Kind cur = in.focus;
        path.push_back(cur);
        for (auto up = radial.parent.find(cur); up != radial.parent.end();
             up = radial.parent.find(cur)) {
            cur = up->second;
            if (in_list(path, cur)) break;
            path.push_back(cur);
        }
    }
    const auto on_path = [&](Kind kind) { return in_list(path, kind); };

    struct Drawn {
        Kind kind;
        gfx::Rect box;
    };
    // Collects the boxes that were really drawn, in drawing order; the labels below are placed
    // only under these.
    std::vector<Drawn> drawn;
    {
        widgets::Clip clip(v);
        const gfx::Vec2 hub = at({0.0f, 0.0f});
        if (radial.radii.size() >= 2) {
            for (std::size_t i = 1; i < radial.radii.size(); ++i) {
                ring(hub, radial.radii[i] * pan.zoom, 1.0f, {0.6f, 0.5f, 0.3f, 0.1f});
            }
        }
        for (const auto& [a, b] : radial.links) {
            const bool hot = a == in.focus || b == in.focus;
            const gfx::Color colour{0.95f, 0.45f, 0.35f, hot ? 0.9f : 0.45f};
            const gfx::Vec2 pa = radial.pos.at(a);
            const gfx::Vec2 pb = radial.pos.at(b);
            const gfx::Vec2 ctl = link_control(pa, pb);
            // The quadratic curve is sampled at 11 points in layout units and each point is then
            // mapped, so its shape does not depend on the zoom.
            std::vector<gfx::Vec2> pts;
            for (int i = 0; i <= 10; ++i) {
                const float t = float(i) / 10.0f;
                const float s = 1.0f - t;
                pts.push_back(at({s * s * pa.x + 2 * s * t * ctl.x + t * t * pb.x,
                                  s * s * pa.y + 2 * s * t * ctl.y + t * t * pb.y}));
            }
            paint::polyline(pts, hot ? 2.0f * k : 1.2f * k, colour);
        }
        // Forest children per parent; an only child gets a straight edge instead of an elbow.
        std::map<Kind, std::uint32_t> kids;
        for (const auto& [child, parent] : radial.parent) kids[parent] += 1;
        for (const Kind kind : radial.order) {
            const gfx::Vec2 q = radial.pos.at(kind);
            const auto up = radial.parent.find(kind);
            // A root has no forest parent and is tied to the hub by a plain spoke.
            if (up == radial.parent.end()) {
                const gfx::Vec2 s = at(q);
                paint::line(hub.x, hub.y, s.x, s.y, k, {0.75f, 0.6f, 0.35f, 0.25f});
                continue;
            }
            const gfx::Vec2 pp = radial.pos.at(up->second);
            const float ap = std::atan2(pp.y, pp.x);
            // Wrapped into -pi to pi so that the arc takes the short way round: from a parent at
            // 170 degrees to a child at -170 the raw difference is -340, which becomes 20.
            float diff = std::atan2(q.y, q.x) - ap;
            while (diff > WEB_PI) diff -= 2 * WEB_PI;
            while (diff < -WEB_PI) diff += 2 * WEB_PI;
            std::vector<gfx::Vec2> pts{at(pp)};
            if (kids[up->second] >= 2 && std::abs(diff) >= 0.001f) {
                // The elbow leaves the parent radially, turns along a circle halfway between the
                // two radii, and goes radially on to the child. Siblings on one ring thus share
                // the same circle.
                const float r = (std::hypot(pp.x, pp.y) + std::hypot(q.x, q.y)) / 2;
                for (int i = 0; i <= 8; ++i) {
                    const float a = ap + diff * float(i) / 8.0f;
                    pts.push_back(at({r * std::cos(a), r * std::sin(a)}));
                }
            }
            pts.push_back(at(q));
            if (on_path(kind)) {
                paint::polyline(pts, 3.0f * k, GOLD);
            } else {
                paint::polyline(pts, 1.5f * k, {0.75f, 0.6f, 0.35f, 0.45f});
            }
        }
        // Drawn after the edges so that the hub covers the inner ends of the spokes.
        paint::circle(hub.x, hub.y, 0.8f * pan.zoom, {0.12f, 0.09f, 0.05f, 1.0f});
        ring(hub, 0.8f * pan.zoom, 2.0f * k, GOLD);
        paint::circle(hub.x, hub.y, 0.24f * pan.zoom, GOLD);

        const auto box_of = [&](Kind kind) {
            const float side = pan.zoom * (radial.ring.at(kind) == 1 ? 1.25f : 1.0f);
            const gfx::Vec2 s = at(radial.pos.at(kind));
            return gfx::Rect{s.x - side / 2, s.y - side / 2, side, side};
        };
        // Draws one kind's portrait and records its box. A box outside the view is neither drawn
        // nor recorded, so it gets no label. Only one highlight applies: the focus comes before
        // promotable, and that before the path.
        const auto draw_box = [&](Kind kind) {
            const gfx::Rect box = box_of(kind);
            if (!overlaps(box, v)) return;
            std::optional<gfx::Color> hl;
            if (kind == in.focus) {
                hl = GOLD;
            } else if (in_list(in.promotable, kind)) {
                hl = PROMOTE;
            } else if (on_path(kind)) {
                hl = gfx::Color{GOLD.r, GOLD.g, GOLD.b, 0.5f};
            }
            portrait_box(in.assets, kind, box, hl);
            drawn.push_back({kind, box});
        };
        // Three passes, because later boxes cover earlier ones: ordinary kinds, then the path,
        // then the focus on top.
        for (const Kind kind : radial.order)
            if (kind != in.focus && !on_path(kind)) draw_box(kind);
        for (const Kind kind : radial.order)
            if (kind != in.focus && on_path(kind)) draw_box(kind);
        if (radial.pos.contains(in.focus)) draw_box(in.focus);

        ka_font::legacy_metrics_if(on_phone, [&] {
            const float size =
                on_phone ? 14.0f * u : std::max(std::min(16.0f * u, 0.28f * pan.zoom), 11.0f * k);
            const auto box_drawn = [&](Kind kind) -> const gfx::Rect* {
                for (const Drawn& d : drawn)
                    if (d.kind == kind) return &d.box;
                return nullptr;
            };
            // Kinds labelled first and at any zoom: the focus, its path, then the promotable ones.
            // add() drops repeats and kinds that the web did not place, for which pos.at() would
            // throw.
            std::vector<Kind> first;
            const auto add = [&](Kind kind) {
                if (!in_list(first, kind) && radial.pos.contains(kind)) first.push_back(kind);
            };
            if (radial.pos.contains(in.focus)) add(in.focus);
            for (const Kind kind : path) add(kind);
            for (const Kind kind : in.promotable) add(kind);
            std::vector<Kind> second;
            // The remaining kinds are labelled only when zoomed in. Off the phone this starts
            // where 0.28 of the zoom reaches the 11 k minimum text size; with k at 1 that is a
            // zoom of about 39.3.
            const bool big = on_phone ? pan.zoom >= 50.0f * u : 0.28f * pan.zoom >= 11.0f * k;
            if (big) {
                for (const Drawn& d : drawn)
                    if (!in_list(first, d.kind)) second.push_back(d.kind);
            }
            std::vector<gfx::Rect> placed;
            const auto clear_of = [&](gfx::Rect r) {
                return std::none_of(placed.begin(), placed.end(),
                                    [&](const gfx::Rect& o) { return overlaps(r, o); });
            };
            // Puts a kind's name centred under its box, unless it would overlap a label already
            // placed. Earlier calls therefore win the space, which is why the order of the two
            // lists matters. A strict label also gives way to every other kind's box, while the
            // first list's labels may run over boxes.
            const auto label = [&](Kind kind, bool strict) {
                const gfx::Rect* box = box_drawn(kind);
                if (box == nullptr) return;
                const auto* def = in.content.try_unit(rules::content::UnitId(kind));
                if (def == nullptr) return;
                const float tw = widgets::measure(def->name, size).width;
                const gfx::Rect r{box->x + box->w / 2 - (tw + 4 * k) / 2, box->y + box->h + 2 * k,
                                  tw + 4 * k, 1.25f * size};
                if (!clear_of(r)) return;
                if (strict) {
                    for (const Drawn& d : drawn)
                        if (d.kind != kind && overlaps(r, d.box)) return;
                }
                chrome::shadow_text(def->name, r.x + 2 * k, r.y + 0.9f * size, size,
                                    on_path(kind) ? GOLD : PLAIN);
                placed.push_back(r);
                if (!in_list(in.promotable, kind)) return;
                const std::string_view more = i18n::tr("can promote now");
                const float ms = on_phone ? size : 0.85f * size;
                const float mw = widgets::measure(more, ms).width;
                const gfx::Rect r2{box->x + box->w / 2 - (mw + 4 * k) / 2, r.y + 1.1f * size,
                                   mw + 4 * k, 1.25f * ms};
                if (!clear_of(r2)) return;
                chrome::shadow_text(more, r2.x + 2 * k, r2.y + 0.9f * ms, ms, PROMOTE);
                placed.push_back(r2);
            };
            for (const Kind kind : first) label(kind, false);
            for (const Kind kind : second) label(kind, true);
        });
        if (radial.pos.contains(in.focus)) {
            const gfx::Rect box = box_of(in.focus);
            // selected_tag() pushes its tag into the view, so without this test a focus panned out
            // of sight would still leave a tag at the edge.
            if (overlaps(box, v)) selected_tag(v, box);
        }
    }

    // Handled after the web is drawn, so the button lies on top and the reset view appears in the
    // next frame. The zero offset centres the hub.
    if (widgets::button_sized(fit_button.x, fit_button.y, fside, fside, "", true, fside / 2)) {
        pan.zoom = zfit;
        pan.offset = {};
    }
    // The icon is four corner brackets whose arms point inwards. With a side of 50 the corners lie
    // 13 pixels from the middle on both axes and each arm is 7.8 long, leaving a gap of 10.4
    // between facing arms.
    const float a = 0.26f * fside;
    const float arm = 0.6f * a;
    const float cx = fit_button.x + fside / 2;
    const float cy = fit_button.y + fside / 2;
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sy : {-1.0f, 1.0f}) {
            const float x = cx + sx * a;
            const float y = cy + sy * a;
            paint::line(x, y, x - sx * arm, y, 2.0f * k, ICON);
            paint::line(x, y, x, y - sy * arm, 2.0f * k, ICON);
        }
    }
    return tapped;
}

}  // namespace ui::evo_tree
