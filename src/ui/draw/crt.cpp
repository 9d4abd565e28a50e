/*
 * Shows the frame as an old monitor would: it is drawn into an off-screen target, then put on the
 * window through a fragment shader. Environment overrides and the copied-in settings merge into
 * one Effective, from which frame_start decides whether this frame takes the detour. frame_end
 * takes the target back and hands it to detail::present, which adds a small glow picture at High
 * quality. ACTIVE ties the two steps together; pointer and target_image test it too, so they have
 * an effect only between frame_start and frame_end. Targets are kept between frames and replaced
 * when the size changes.
 */
#include "ui/draw/crt.h"

#include <algorithm>
#include <cmath>

#include "base/text_case.h"
#include "base/utf8.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "runtime/i18n.h"
#include "runtime/mem_probe.h"
#include "ui/core/switches.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp.h"

namespace ui::crt {

namespace {

// This text needs a QUALITY define, which with_define inserts below the version line. The shader
// bends the window position outwards to find where to sample, so positions past the picture's
// rounded edge turn black and leave early. Colours are decoded before scan lines, mask, glow and
// vignette scale them, and encoded again at the end. A scan line is darkest where phase is 0 and
// untouched at 0.5; Relief weakens it on bright pixels. With Curve and CornerPx at 0, d is 0 and
// inside is 1 everywhere, so nothing is cut off.
constexpr std::string_view EFFECT = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 color;
varying highp vec2 uv;
uniform sampler2D Texture;
uniform sampler2D Glow;
uniform vec2 Screen;
uniform vec2 GlowTexel;
uniform float Period;
uniform float Scan;
uniform float Relief;
uniform float Mask;
uniform float Vignette;
uniform float Curve;
uniform float CornerPx;
uniform float Boost;
uniform float GlowAmt;
uniform float ConvPx;

vec3 decode(vec3 c) {
#if QUALITY == 0
    return c * c;
#else
    return pow(c, vec3(2.4));
#endif
}

vec3 encode(vec3 c) {
#if QUALITY == 0
    return sqrt(c);
#else
    return pow(c, vec3(1.0 / 2.2));
#endif
}

void main() {
    vec2 flat_cc = uv * 2.0 - 1.0;
    vec2 cc = vec2(flat_cc.x * (1.0 + Curve * flat_cc.y * flat_cc.y),
                   flat_cc.y * (1.0 + Curve * flat_cc.x * flat_cc.x));
    vec2 src = cc * 0.5 + 0.5;

    vec2 e = 2.0 * CornerPx / Screen;
    vec2 d = max(abs(cc) - (1.0 - e), 0.0) * Screen * 0.5;
    float inside = clamp(CornerPx - length(d) + 1.0, 0.0, 1.0);
    if (inside <= 0.0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

#if QUALITY == 2
    vec2 conv = vec2(ConvPx / Screen.x, 0.0);
    vec3 col = vec3(texture2D(Texture, src + conv).r, texture2D(Texture, src).g,
                    texture2D(Texture, src - conv).b);
#else
    vec3 col = texture2D(Texture, src).rgb;
#endif
    col = decode(col);
    float luma = dot(col, vec3(0.299, 0.587, 0.114));

    float phase = fract(src.y * Screen.y / Period);
    float gap = 0.5 + 0.5 * cos(6.2831853 * phase);
    col *= 1.0 - Scan * gap * (1.0 - Relief * luma);

#if QUALITY >= 1
    if (Mask > 0.0) {
        if (mod(floor(gl_FragCoord.x), 2.0) < 0.5) {
            col *= vec3(1.0, 1.0 - Mask, 1.0);
        } else {
            col *= vec3(1.0 - Mask, 1.0, 1.0 - Mask);
        }
    }
#endif

#if QUALITY == 2
    vec3 g = 0.4 * texture2D(Glow, src).rgb +
             0.15 * (texture2D(Glow, src + GlowTexel * vec2(1.5, 1.5)).rgb +
                     texture2D(Glow, src + GlowTexel * vec2(-1.5, 1.5)).rgb +
                     texture2D(Glow, src + GlowTexel * vec2(1.5, -1.5)).rgb +
                     texture2D(Glow, src + GlowTexel * vec2(-1.5, -1.5)).rgb);
    col += GlowAmt * decode(g);
#endif

    col *= 1.0 - Vignette * 0.5 * dot(cc, cc);
    gl_FragColor = vec4(encode(clamp(col * Boost, 0.0, 1.0)) * inside, 1.0) * color;
}
)";

// Four reads cover a 4 x 4 block of the frame. The centre of such a block lies on a texel corner,
// and one texel away diagonally is a corner again, where linear filtering already averages 2 x 2
// texels. This relies on the source having the Linear filter that sized asks for and on a target a
// quarter as large each way.
constexpr std::string_view DOWNSAMPLE = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 color;
varying highp vec2 uv;
uniform sampler2D Texture;
uniform vec2 SrcTexel;
void main() {
    vec4 sum = texture2D(Texture, uv + SrcTexel * vec2(1.0, 1.0)) +
               texture2D(Texture, uv + SrcTexel * vec2(-1.0, 1.0)) +
               texture2D(Texture, uv + SrcTexel * vec2(1.0, -1.0)) +
               texture2D(Texture, uv + SrcTexel * vec2(-1.0, -1.0));
    gl_FragColor = sum * 0.25 * color;
}
)";

// present pairs these names with its values by index, so both lists must keep the same order and
// length. material declares the uniforms from this list as well.
constexpr std::array<const char*, 10> FLOATS{"Period", "Scan",     "Relief", "Mask",    "Vignette",
                                             "Curve",  "CornerPx", "Boost",  "GlowAmt", "ConvPx"};

// The target kept in the cell `CELL` when it has that size, else a new one;
// the window's closing lets go of it.
template <const auto& CELL>
gfx::RenderTarget& sized(std::uint32_t w, std::uint32_t h, std::string_view probe) {
    // Both callers, for TARGET and GLOW, pass through here, so neither cell needs a hook of its
    // own.
    gfx::empty_on_window_close<CELL>();
    std::optional<gfx::RenderTarget>& slot = CELL.slot();
    // A resize replaces the target; at an unchanged size the same one serves frame after frame,
    // with its old picture still in it.
    if (!slot || slot->texture().width() != w || slot->texture().height() != h) {
        slot = gfx::RenderTarget::make(w, h, gfx::Filter::Linear);
        // Four bytes per pixel. Widening w first makes the product 64-bit, so a large target can't
        // wrap the count.
        mem_probe::set_texture(probe, std::uint64_t{w} * h * 4);
    }
    return *slot;
}

std::uint32_t to_u32(float v) {
    // Written as a negated test so that NaN gives 0 along with zero and negative values. Casting
    // any of the out-of-range values directly would be undefined.
    if (!(v > 0.0f)) return 0;
    // The constant rounds to 2^32 as a float, the first value that no longer fits, so the cast
    // below sees only values in range.
    if (v >= 4294967295.0f) return 0xffffffffu;
    return static_cast<std::uint32_t>(v);
}

std::optional<gfx::Material> downsample() {
    // The result is kept in DOWN, so the shader is not compiled for each frame; without it present
    // goes on with the full-size frame as its glow.
    return sharp::get_or_compile<DOWN>("crt: the glow downsample does not load: ", [] {
        gfx::MaterialParams params;
        params.uniforms = {{"SrcTexel", gfx::UniformType::Vec2}};
        return gfx::load_material(sharp::VERTEX_FOG, DOWNSAMPLE, params);
    });
}

}  // namespace

// These untranslated names are also the words parse_switch accepts, so changing one changes what
// the environment variable understands.
std::string_view name(Strength strength) {
    switch (strength) {
        case Strength::Off:
            return "Off";
        case Strength::Light:
            return "Light";
        case Strength::Normal:
            return "Normal";
        case Strength::Strong:
            return "Strong";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a newly added strength.
    return "Off";
}

std::string_view name(Quality quality) {
    switch (quality) {
        case Quality::Fast:
            return "Fast";
        case Quality::Normal:
            return "Normal";
        case Quality::High:
            return "High";
    }
    return "Normal";
}

std::string_view label(Strength strength) {
    switch (strength) {
        case Strength::Off:
            return i18n::tr("Off");
        case Strength::Light:
            return i18n::tr("Light");
        case Strength::Normal:
            return i18n::tr("Normal");
        case Strength::Strong:
            return i18n::tr("Strong");
    }
    return i18n::tr("Off");
}

std::string_view label(Quality quality) {
    switch (quality) {
        case Quality::Fast:
            return i18n::tr("Fast");
        case Quality::Normal:
            // A key of its own, not the "Normal" used for the strength, lets a translation word
            // the two differently.
            return i18n::tr("Normal quality");
        case Quality::High:
            return i18n::tr("High");
    }
    return i18n::tr("Normal quality");
}

// Text that matches nothing leaves its field unset, so the setting decides as if the variable were
// missing. Names match without regard to case or surrounding blanks: " STRONG " selects
// Strength::Strong. The result holds no views, so the texts need to live only for the call.
Switch parse_switch(Raw strength, Raw quality, Raw curve, Raw passthrough) {
    Switch out;
    if (strength) {
        const std::string s = base::ascii::lower(base::unicode::trim(*strength));
        for (const Strength v :
             {Strength::Off, Strength::Light, Strength::Normal, Strength::Strong})
            if (s == base::ascii::lower(name(v))) out.strength = v;
    }
    if (quality) {
        const std::string s = base::ascii::lower(base::unicode::trim(*quality));
        for (const Quality v : {Quality::Fast, Quality::Normal, Quality::High})
            if (s == base::ascii::lower(name(v))) out.quality = v;
    }
    if (curve) {
        const std::string_view s = base::unicode::trim(*curve);
        // Only "1" and "0" count here; "true" or an empty text leaves the setting in charge.
        if (s == "1") out.curve = true;
        if (s == "0") out.curve = false;
    }
    // Passthrough has no setting to fall back on, so it is a plain bool and everything but "1"
    // means off.
    out.passthrough = passthrough && base::unicode::trim(*passthrough) == "1";
    return out;
}

namespace env_switch {
const Switch& SWITCH() {
    // A function-local static is initialised at the first call, so a variable changed later in the
    // process has no influence.
    static const Switch value = parse_switch(
        env::read_var("MORVEK_CRT", false), env::read_var("MORVEK_CRT_QUALITY", false),
        env::read_var("MORVEK_CRT_CURVE", false), env::read_var("MORVEK_CRT_PASSTHROUGH", false));
    return value;
}
}  // namespace env_switch

Effective effective(const Switch& overrides, const Setting& setting) {
    Effective e;
    // An override of Off is still a present value: it switches the effect off even when the
    // setting says Strong.
    e.strength = overrides.strength.value_or(setting.strength);
    // Three levels: the override, then the setting's own optional choice, then Normal.
    e.quality = overrides.quality ? *overrides.quality : setting.quality.value_or(Quality::Normal);
    e.curve = overrides.curve.value_or(setting.curve);
    e.passthrough = overrides.passthrough;
    return e;
}

Effective effective() {
    // Merged afresh at each call, so a changed setting counts from the next call without any cache
    // to reset.
    return effective(env_switch::SWITCH(), SETTING.slot());
}

Uniforms uniforms(const Effective& e, float tw, float th, float dpi, float gw, float gh) {
    // Picks the strength's column of a small table; Off gives 0.
    const auto column = [&](float light, float normal, float strong) {
        switch (e.strength) {
            case Strength::Light:
                return light;
            case Strength::Normal:
                return normal;
            case Strength::Strong:
                return strong;
            case Strength::Off:
                break;
        }
        return 0.0f;
    };
    const bool high = e.quality == Quality::High;
    Uniforms u;
    u.screen = {tw, th};
    // The glow size is a divisor here; glow_size keeps it at 1 or more.
    u.glow_texel = {1.0f / gw, 1.0f / gh};
    // Scan lines grow with the target but stay at least 3 pixels apart: a height of 720 gives 2,
    // raised to 3, while 1440 gives 4 and 2160 gives 6.
    u.period = std::max(std::round(th / 360.0f), 3.0f);
    u.scan = column(0.25f, 0.4f, 0.55f);
    u.relief = 0.5f;
    // The mask alternates single pixel columns, so it is dropped on displays with a scale of 2 or
    // more. Fast has no mask code in its shader, and a 0 here also keeps the extra boost below
    // away.
    u.mask = e.quality != Quality::Fast && dpi < 2.0f ? column(0.0f, 0.15f, 0.25f) : 0.0f;
    u.vignette = column(0.1f, 0.18f, 0.28f);
    u.curve = e.curve ? 0.04f : 0.0f;
    // Corners are rounded only along with the curvature: a target 1000 pixels high gets a radius
    // of 30.
    u.corner_px = e.curve ? 0.03f * th : 0.0f;
    // Scan lines and mask take light away, and the boost gives some back. Normal strength with the
    // mask uses 1.15 + 0.05 = 1.2, without it 1.15.
    u.boost = column(1.08f, 1.15f, 1.22f) + (u.mask > 0.0f ? 0.05f : 0.0f);
    // Glow and colour shift exist only in the shader's QUALITY 2 branch, hence 0 for the other
    // qualities.
    u.glow_amt = high ? column(0.1f, 0.15f, 0.22f) : 0.0f;
    u.conv_px = high ? column(0.0f, 0.75f, 1.0f) : 0.0f;
    return u;
}

std::pair<std::uint32_t, std::uint32_t> glow_size(std::uint32_t tw, std::uint32_t th) {
    // Adding 3 before dividing rounds up: 1080 gives 270 and 1081 gives 271. The max matters only
    // for a size of 0.
    return {std::max((tw + 3) / 4, 1u), std::max((th + 3) / 4, 1u)};
}

std::string with_define(std::string_view source, Quality quality) {
    constexpr std::string_view LINE = "#version 100\n";
    std::string out(source);
    // GLSL wants the version line before everything else, so the define can't simply be put in
    // front.
    const std::size_t at = out.find(LINE);
    // A source without that line comes back unchanged, with no define in it.
    if (at == std::string::npos) return out;
    // The enum's number goes in as it is and has to agree with the shader's tests, where 0 is the
    // cheapest path and 2 the richest.
    out.insert(at + LINE.size(),
               "#define QUALITY " + std::to_string(static_cast<int>(quality)) + "\n");
    return out;
}

std::string fragment(Quality quality) {
    return with_define(EFFECT, quality);
}

gfx::Vec2 curve_point(float x, float y, float w, float h) {
    // Same formula as the start of the shader's main, and 0.04 must equal the curve set in
    // uniforms, or clicks miss what is seen. For x = 0.75 w at the bottom edge, nx is 0.5 and ny
    // is 1, so cx is (1.04 * 0.5 * 0.5 + 0.5) w = 0.76 w. The caller must pass w and h above 0.
    const float nx = x / w * 2.0f - 1.0f;
    const float ny = y / h * 2.0f - 1.0f;
    const float cx = ((0.04f * ny * ny + 1.0f) * nx * 0.5f + 0.5f) * w;
    const float cy = ((0.04f * nx * nx + 1.0f) * ny * 0.5f + 0.5f) * h;
    // Near the corners the mapping leaves the picture: the corner itself lands at 1.02 w and is
    // pulled back to w.
    return {std::clamp(cx, 0.0f, w), std::clamp(cy, 0.0f, h)};
}

gfx::Vec2 pointer(float x, float y) {
    // Without the curvature the picture isn't bent, so the position is returned as it came.
    if (!ACTIVE.slot() || !effective().curve || !gfx::window_open()) return {x, y};
    const float w = gfx::screen_width();
    const float h = gfx::screen_height();
    // Keeps zero and NaN sizes out of the divisions in curve_point.
    if (!(w > 0.0f && h > 0.0f)) return {x, y};
    return curve_point(x, y, w, h);
}

std::optional<gfx::Image> target_image() {
    if (!ACTIVE.slot()) return std::nullopt;
    const std::optional<gfx::RenderTarget> screen = render_cache::screen_target();
    if (!screen) return std::nullopt;
    // Draw calls still queued would be missing from the picture, so they are sent before reading.
    gfx::flush();
    gfx::Image image = screen->texture().read();
    // An image with fewer bytes than its size calls for is handed back as read, neither flipped
    // nor made opaque.
    if (image.bytes.size() < std::size_t{image.width} * image.height * 4) return image;
    // The texture's rows run bottom up, while callers expect the top row first.
    image.flip_rows();
    image.make_opaque();
    return image;
}

void frame_start() {
    const Effective e = effective();
    // Each early exit clears ACTIVE and the screen target together, so no target from an earlier
    // frame stays in use.
    if (e.strength == Strength::Off || !gfx::window_open()) {
        ACTIVE.slot() = false;
        render_cache::set_screen_target(std::nullopt);
        return;
    }
    const float w = static_cast<float>(gfx::drawable_width());
    const float h = static_cast<float>(gfx::drawable_height());
    // NaN fails these comparisons too. The upper bound of the height is tested just below: 8192 is
    // accepted, anything above draws without the effect.
    if (!(w >= 1.0f && w <= 8192.0f && h >= 1.0f)) {
        ACTIVE.slot() = false;
        render_cache::set_screen_target(std::nullopt);
        return;
    }
    ACTIVE.slot() = h <= 8192.0f;
    if (!ACTIVE.slot()) {
        render_cache::set_screen_target(std::nullopt);
        return;
    }
    const gfx::RenderTarget target = sized<TARGET>(to_u32(w), to_u32(h), "crt target");
    render_cache::set_screen_target(target);
    render_cache::to_screen();
    // The kept target still holds the previous frame, so each frame begins by wiping it.
    gfx::clear_background(gfx::BLACK);
}

void frame_end() {
    const bool active = ACTIVE.slot();
    // Cleared before the early return, so a second frame_end without a frame_start in between does
    // nothing.
    ACTIVE.slot() = false;
    if (!active) return;
    const std::optional<gfx::RenderTarget> target = render_cache::screen_target();
    // Released before presenting: the effect reads this target while drawing to the window, and
    // must not draw into what it reads.
    render_cache::set_screen_target(std::nullopt);
    if (!target) return;
    gfx::set_default_camera();
    detail::present(*target, effective());
}

namespace detail {

std::optional<gfx::Material> material(Quality quality) {
    sharp::follow_window<MATERIALS>();
    MaterialCell& cell = MATERIALS.slot()[static_cast<std::size_t>(quality)];
    // The outer optional says whether loading was tried, the inner one whether it worked. A failed
    // shader therefore isn't compiled again on every frame.
    if (!cell) {
        gfx::MaterialParams params;
        params.uniforms = {{"Screen", gfx::UniformType::Vec2},
                           {"GlowTexel", gfx::UniformType::Vec2}};
        for (const char* f : FLOATS) params.uniforms.push_back({f, gfx::UniformType::Float});
        // Declared for each quality although only QUALITY 2 samples it, which lets present bind it
        // without a case distinction.
        params.textures = {"Glow"};
        sharp::settle(cell, gfx::load_material(sharp::VERTEX_FOG, fragment(quality), params),
                      "crt: the " + std::string(name(quality)) + " shader does not load: ");
    }
    return *cell;
}

void present(const gfx::RenderTarget& target, const Effective& e) {
    std::optional<gfx::Material> effect;
    if (!e.passthrough) effect = material(e.quality);
    // A broken shader costs the effect, not the picture: the frame is copied plainly, just as with
    // passthrough.
    if (!effect) {
        render_cache::blit_screen(target.texture());
        return;
    }
    const gfx::Texture& frame = target.texture();
    const std::uint32_t tw = frame.width();
    const std::uint32_t th = frame.height();
    // The frame itself stands in when the glow picture isn't made, so a real texture is bound in
    // each case and GlowTexel below follows its size.
    gfx::Texture glow = frame;
    if (e.quality == Quality::High) {
        if (std::optional<gfx::Material> down = downsample()) {
            const auto [gw, gh] = glow_size(tw, th);
            const gfx::RenderTarget small = sized<GLOW>(gw, gh, "crt glow");
            // The step is one texel of the frame being read, not of the small target being drawn.
            down->set_uniform("SrcTexel", gfx::Vec2{1.0f / static_cast<float>(tw),
                                                    1.0f / static_cast<float>(th)});
            render_cache::fill(small, [&] {
                gfx::gl_use_material(*down);
                gfx::DrawTextureParams params;
                params.dest_size = gfx::Vec2{gfx::screen_width(), gfx::screen_height()};
                params.flip_y = true;
                gfx::draw_texture_ex(frame, 0.0f, 0.0f, gfx::WHITE, params);
                // Ends the downsample material within the fill, so later drawing doesn't inherit
                // it.
                gfx::gl_use_default_material();
            });
            glow = small.texture();
            // Set again after the detour through the small target, since the final draw covers the
            // window.
            gfx::set_default_camera();
        }
    }
    const Uniforms u =
        uniforms(e, static_cast<float>(tw), static_cast<float>(th), gfx::dpi_scale(),
                 static_cast<float>(glow.width()), static_cast<float>(glow.height()));
    effect->set_uniform("Screen", u.screen);
    effect->set_uniform("GlowTexel", u.glow_texel);
    // Same order as FLOATS; swapping two entries would compile and quietly feed the wrong
    // uniforms.
    const std::array<float, 10> values{u.period, u.scan,      u.relief, u.mask,     u.vignette,
                                       u.curve,  u.corner_px, u.boost,  u.glow_amt, u.conv_px};
    for (std::size_t i = 0; i < FLOATS.size(); ++i) effect->set_uniform(FLOATS[i], values[i]);
    effect->set_texture("Glow", glow);
    gfx::gl_use_material(*effect);
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{gfx::screen_width(), gfx::screen_height()};
    // The target is stored bottom row first, so it is turned over while drawn to the window.
    params.flip_y = true;
    gfx::draw_texture_ex(frame, 0.0f, 0.0f, gfx::WHITE, params);
    gfx::gl_use_default_material();
}

}  // namespace detail

}  // namespace ui::crt
