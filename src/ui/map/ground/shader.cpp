/*
 * Holds the GLSL texts of the ground, turns them into final source by plain text substitution and
 * loads them as materials. The neighbours shader goes through variant_text, which sets its
 * switches and precision from the bits of a key; the older shader only has its two marker lines
 * filled, and the two screen copies are used as they stand. The make_ functions pair a fragment
 * text with its uniform and sampler names and end in make_material, which adds the shared vertex
 * stage and reports a failure as text. Uniforms and textures are tied to the GLSL by name, so a
 * rename has to be made in the shader text and in the lists below together.
 */
#include "ui/map/ground/shader.h"

#include <utility>

#include "ui/draw/sharp.h"

namespace ui::terrain {

// Passes on a reference to the profiler's own object instead of keeping a copy, so the terrain
// code and the profiler cannot disagree about which options are on.
const Options& options() {
    return frame_probe::terrain_options();
}

// Builds the label in one pass over the flags, using the still empty string as the sign that no
// option has been written yet.
std::string label(const Options& options) {
    // The position in this array is the option's number less one, so the order is part of the
    // label's meaning: moving an entry renumbers the options in the text. The loop below has the
    // count 5 written out, so a new flag needs that bound raised too.
    const bool flags[] = {options.new_terrain, options.ground_cache, options.vrs, options.mediump,
                          options.cheap};
    std::string out;
    for (int i = 0; i < 5; ++i) {
        if (!flags[i]) continue;
        // The first option found brings the prefix and later ones a plus sign. With ground_cache
        // and mediump on, i = 1 gives "opt=2" and i = 3 adds "+4", so the result is "opt=2+4".
        out += out.empty() ? "opt=" : "+";
        out += std::to_string(i + 1);
    }
    // With no flag set the loop appends nothing, and the empty string is replaced here so that a
    // caller never gets a blank label.
    return out.empty() ? std::string("opt=none") : out;
}

// Attributes `position` and `texcoord`; uv runs 0 to 1 over the quad.
const std::string_view VERTEX_STAGE = R"(#version 100
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 Model;
uniform mat4 Projection;
varying highp vec2 uv;
void main() {
    gl_Position = Projection * Model * vec4(position, 1.0);
    uv = texcoord;
}
)";

// Shared by both ground shaders, which declare `Holiday`, `HolidayCheap`,
// `SnowByCode`, `lattice_hash` and `CP_COLOUR` (the colour precision) first.
const std::string_view HOLIDAY_TEXT =
    R"(// The holiday look: snow by the codes' shares, off the bare paths, dark
// gaps mostly kept; ice on the water.
float snow_noise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = lattice_hash(i);
    float b = lattice_hash(i + vec2(1.0, 0.0));
    float c = lattice_hash(i + vec2(0.0, 1.0));
    float d = lattice_hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float snow_share(float code) {
    return texture2D(SnowByCode, vec2((code + 0.5) / 16.0, 0.5)).r;
}

CP_COLOUR vec3 holiday_look(CP_COLOUR vec3 colour, vec4 k, CP_COLOUR vec2 w, vec2 p,
                            CP_COLOUR float bare, bool ice) {
    if (Holiday <= 0.5) return colour;
    const CP_COLOUR vec3 snow = vec3(0.93, 0.95, 1.0);
    const vec3 to_luma = vec3(0.299, 0.587, 0.114);
    CP_COLOUR vec4 s = vec4(snow_share(k.x), snow_share(k.y), snow_share(k.z), snow_share(k.w));
    CP_COLOUR float sa = mix(mix(s.x, s.y, w.x), mix(s.z, s.w, w.x), w.y) * (1.0 - bare);
    if (HolidayCheap > 0.5) {
        colour = mix(colour, snow, clamp(sa, 0.0, 1.0));
    } else {
        sa *= 0.75 + 0.25 * snow_noise(p * 0.35);
        CP_COLOUR float luma = dot(colour, to_luma);
        sa *= mix(0.15, 1.0, smoothstep(0.12, 0.18, luma));
        colour = mix(colour, snow, clamp(sa, 0.0, 1.0));
    }
    if (ice) {
        CP_COLOUR vec4 wet = 1.0 - step(2.5, k);
        CP_COLOUR float share = mix(mix(wet.x, wet.y, w.x), mix(wet.z, wet.w, w.x), w.y);
        CP_COLOUR float luma = dot(colour, to_luma);
        CP_COLOUR vec3 ice_rgb = mix(mix(colour, vec3(luma), 0.6), vec3(0.75, 0.85, 0.95), 0.5);
        colour = mix(colour, ice_rgb, share);
    }
    return colour;
}
)";

// The neighbours shader. The switches are defined after the version line by
// variant_text; "@CP@" marks the colour and blend-weight values.
const std::string_view NEIGHBOURS_SHADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#define CP_COLOUR @CP@

varying vec2 uv;

uniform vec4 View;
uniform vec2 MapSize;
uniform vec2 CellPx;
uniform vec2 Tile;
uniform vec2 Slot;
uniform vec2 AtlasSize;
uniform float WaterOn;
uniform vec2 AtlasScale;
uniform vec2 WaterSize;
uniform vec2 WaterScale;
uniform vec4 Edge;
uniform vec2 Ramp;
uniform float Clock;
uniform float Overlay;
uniform float LiveWater;
uniform vec3 Sky;
uniform float Detail;
uniform vec4 Glint;
#if NAT_EDGES || NAT_TONE || NAT_PATHS || NAT_DETAIL
uniform float NatS;
uniform float NatShore;
uniform float NatFreq;
uniform float NatH;
uniform float NatTone;
uniform float NatTonePeriod;
#endif
#if NAT_PATHS
uniform float NatPathW;
uniform float NatPathSoft;
uniform float PathPx;
#endif
#if NAT_DETAIL
uniform float NatWarp;
uniform float NatWarpFreq;
uniform float DetAmp;
uniform float DetScale;
#endif
uniform float Holiday;
uniform float HolidayCheap;

uniform sampler2D Neighbours;
uniform sampler2D Atlas;
uniform sampler2D Water;
uniform sampler2D Flow;
uniform sampler2D Noise;
uniform sampler2D Bank;
uniform sampler2D Paths;
uniform sampler2D SnowByCode;

// The pixel in land-texture pixels, its texture phase shift (detail), the
// water colour and the sea share, set once per pixel by main.
vec2 land_px;
vec2 det_px;
@CP@ vec3 water_rgb;
@CP@ float sea;

// The hash of a lattice point.
float lattice_hash(vec2 q) {
    return fract(sin(dot(q, vec2(127.1, 311.7))) * 43758.5453);
}

// Value noise on the 64-cell lattice by one fetch of the hash table, its
// linear filter doing the blend.
float table_noise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    return texture2D(Noise, (mod(i, 64.0) + u + 0.5) / 64.0).r;
}

// The table's byte at a lattice point, 0 to 255.
float cell_byte(vec2 c) {
    return floor(texture2D(Noise, (mod(c, 64.0) + 0.5) / 64.0).r * 255.0 + 0.5);
}

// 1.0 where a code lies in a..b.
vec4 codes_in(vec4 k, float a, float b) {
    return step(a - 0.5, k) * (1.0 - step(b + 0.5, k));
}

@CP@ float blend4(@CP@ vec4 v, @CP@ vec2 w) {
    return mix(mix(v.x, v.y, w.x), mix(v.z, v.w, w.x), w.y);
}

// The shift applies to the codes 5 to 8 and 10 to 14.
vec4 det_land(vec4 k) {
    return codes_in(k, 5.0, 8.0) + codes_in(k, 10.0, 14.0);
}

// @SHARP_UV@

// @HOLIDAY@

#if EDGE_MIST
// Value noise on the 64-cell lattice, hashed here.
float vnoise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = lattice_hash(mod(i, 64.0));
    float b = lattice_hash(mod(i + vec2(1.0, 0.0), 64.0));
    float c = lattice_hash(mod(i + vec2(0.0, 1.0), 64.0));
    float d = lattice_hash(mod(i + vec2(1.0, 1.0), 64.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
#endif

#if NAT_EDGES || NAT_TONE || NAT_PATHS || NAT_DETAIL
// Never reads the clock: cached ground stays exact.
float nat_noise(vec2 q) {
    return table_noise(q);
}
#endif

#if NAT_EDGES
// Bent blend weights: noisy borders, wider at passable-to-blocked ones.
@CP@ vec2 nat_weights(vec2 p, vec2 f, vec4 k) {
    @CP@ vec4 blocked = codes_in(k, 0.0, 3.0) + codes_in(k, 9.0, 9.0) + codes_in(k, 15.0, 15.0);
    @CP@ float c = blend4(blocked, f);
    float s = mix(NatS, NatShore, smoothstep(0.0, 0.15, min(c, 1.0 - c)));
    vec2 q = p * NatFreq;
    vec2 n = vec2(nat_noise(q), nat_noise(q + vec2(31.7, 11.3))) * 2.0 - 1.0;
    vec2 t = clamp(0.5 + s * n, 0.01, 0.99);
    @CP@ vec2 g = f / ((1.0 / t - 2.0) * (1.0 - f) + 1.0);
    return smoothstep(0.5 - NatH, 0.5 + NatH, g);
}
#endif

#if NAT_DETAIL
vec2 det_offset(vec2 p) {
    if (NatWarp == 0.0) return vec2(0.0);
    vec2 q = p * NatWarpFreq;
    return (vec2(nat_noise(q), nat_noise(q + vec2(31.7, 11.3))) - 0.5) * NatWarp * Tile;
}
#endif

// The atlas texture of a code at this pixel (water times the water colour).
@CP@ vec3 ground(float code) {
    vec2 slot = vec2(mod(code, 4.0), floor(code / 4.0));
    vec2 t = mod(land_px + det_px * det_land(vec4(code)).x, Tile);
    vec2 at = (slot * Slot + (Slot - Tile) * 0.5 + t) / AtlasSize;
    @CP@ vec3 c = texture2D(Atlas, sharp_uv(at, AtlasSize, AtlasScale)).rgb;
#if WATER_CODE
    if (code < 2.5 && WaterOn > 0.5) {
        c = min(c * water_rgb * 2.0, 1.0);
#if LIVE_WATER
        c = mix(c, Sky, 0.18 * sea);
#endif
    }
#endif
    return c;
}

#if LIVE_WATER
// Ripple points of the two phases, the stillness and the four cell centres
// around the pixel (de-tiling weights and table bytes).
vec2 q0;
vec2 q1;
@CP@ float stillness;
@CP@ vec4 tile_w;
vec4 tile_n;

float wnoise(vec2 q) {
    return table_noise(q);
}

vec2 ripple(vec2 q) {
    return vec2(sin(q.y * 2.1 + Clock * 1.29983) + 0.5 * wnoise(q * 0.7 + Clock * 0.2),
                cos(q.x * 1.7 + Clock * 1.09956));
}

// One centre's water sample: its own offset, mirrored on still water by
// its byte (a flowing cell never, which would reverse its drift).
@CP@ vec3 water_tap(vec2 u, float n) {
    vec2 o = fract(n * vec2(0.618034, 0.754878));
    bool mirror = stillness > 0.5 && fract(n * 0.381966) >= 0.5;
    vec2 at = (mirror ? -u : u) + o;
    return texture2D(Water, sharp_uv(at, WaterSize, WaterScale)).rgb;
}

@CP@ vec3 detiled(vec2 u) {
    return water_tap(u, tile_n.x) * tile_w.x + water_tap(u, tile_n.y) * tile_w.y +
           water_tap(u, tile_n.z) * tile_w.z + water_tap(u, tile_n.w) * tile_w.w;
}

float foam_noise(float n) {
    vec2 oc = fract(n * vec2(0.618034, 0.754878)) * 64.0;
    return 0.6 * wnoise(q0 * 2.4 + Clock * vec2(0.01, 0.0) + oc) +
           0.4 * wnoise(q1 * 5.1 + Clock * vec2(0.0, -0.02) + oc.yx);
}

// The live water colour: the frame drifting with the flow in two phases half
// a 20 s cycle apart, crossfaded, de-tiled, with a slow variation of hue.
@CP@ vec3 live_water(vec2 p) {
    vec4 fw = texture2D(Flow, (p + 0.5) / MapSize);
    sea = fw.a;
    vec2 fl = (fw.rg * 255.0 - 128.0) / 127.0;
    vec2 dr = fl * fw.b;
    stillness = 1.0 - smoothstep(0.2, 0.8, length(fl));
    float t0 = fract(Clock * 0.05);
    float t1 = fract(Clock * 0.05 + 0.5);
    @CP@ float wt = abs(2.0 * t0 - 1.0);
    q0 = p - dr * t0 * 7.0;
    q1 = p - dr * t1 * 7.0;
    vec2 u0 = (p - dr * t0 * 6.0 + 1.5) / 3.0 + 0.015 * Detail * ripple(q0);
    vec2 u1 = (p - dr * t1 * 6.0 + 1.5) / 3.0 + 0.015 * Detail * ripple(q1);
    vec2 bc = floor(p);
    vec2 g = p - bc;
    vec2 s = g * g * (3.0 - 2.0 * g);
    tile_w = vec4((1.0 - s.x) * (1.0 - s.y), s.x * (1.0 - s.y), (1.0 - s.x) * s.y, s.x * s.y);
    tile_n = vec4(cell_byte(bc), cell_byte(bc + vec2(1.0, 0.0)), cell_byte(bc + vec2(0.0, 1.0)),
                  cell_byte(bc + vec2(1.0, 1.0)));
    @CP@ vec3 w = mix(detiled(u0), detiled(u1), wt);
    float lf = wnoise(p * 0.04 + Clock * vec2(0.01, 0.02));
    float lh = wnoise(p * 0.03 + vec2(31.0, 7.0) + Clock * vec2(-0.01, 0.01));
    return w * vec3(1.0 + 0.10 * (lh - 0.5), 1.0 + 0.16 * (lf - 0.5), 1.0 - 0.10 * (lh - 0.5));
}

// Shore foam, shore waves on wide water and glints.
@CP@ vec3 water_life(@CP@ vec3 colour, vec2 p, vec4 k, @CP@ vec2 w) {
    @CP@ float cov = blend4(1.0 - step(2.5, k), w);
    float s = cov - 0.5;
    if (s > 0.0) {
        float lap = mix(0.5, 0.5 + 0.5 * sin(Clock * 0.98174770 + 6.0 * wnoise(q0 * 0.8)), Detail);
        float lap2 =
            mix(0.5, 0.5 + 0.5 * sin(Clock * 0.98174770 + 2.5 + 6.0 * wnoise(q1 * 0.6)), Detail);
        float sum = dot(tile_w, vec4(foam_noise(tile_n.x), foam_noise(tile_n.y),
                                     foam_noise(tile_n.z), foam_noise(tile_n.w)));
        @CP@ float patches = smoothstep(0.38, 0.62, sum);
        float inner = 0.1 * lap;
        @CP@ float line = smoothstep(inner - 0.015, inner + 0.015, s) *
                          (1.0 - smoothstep(inner + 0.08, inner + 0.33, s));
        float inner2 = 0.36 + 0.05 * lap2;
        @CP@ float far_line = smoothstep(inner2 - 0.01, inner2 + 0.01, s) *
                         (1.0 - smoothstep(inner2 + 0.03, inner2 + 0.07, s));
        @CP@ float still = 0.55 + 0.45 * stillness;
        @CP@ float a1 = 0.85 * line * (0.3 + 0.7 * patches) * still;
        @CP@ float a2 = 0.3 * far_line * (0.2 + 0.8 * patches) * still;
        colour = mix(colour, vec3(0.97, 0.98, 1.0), a1 + a2 - a1 * a2);
    }
    vec4 bank = texture2D(Bank, (p + 0.5) / MapSize);
    @CP@ float wide = bank.g;
    if (wide >= 0.5) {
        float sb = bank.r * 8.0 - 0.5;
        float phase = fract(sb / 1.1 + Clock * 0.25 + 0.6 * sin(p.x * 0.9 + p.y * 0.5));
        @CP@ float crest = smoothstep(0.0, 0.15, phase) * (1.0 - smoothstep(0.15, 0.4, phase));
        @CP@ float near_bank = smoothstep(0.1, 0.3, sb) * (1.0 - smoothstep(0.9, 1.4, sb));
        colour = mix(colour, vec3(0.92, 0.96, 1.0), 0.3 * crest * near_bank * stillness * Detail);
    }
    float g = wnoise(p * 6.0 + Clock * vec2(0.9, 0.35));
    float twinkle = 0.5 + 0.5 * sin(Clock * 1.9634954 + 40.0 * g);
    @CP@ float glint =
        smoothstep(0.87, 0.95, g) * twinkle * (0.4 + 0.6 * wide) * stillness * Detail;
    return min(colour + Glint.rgb * glint * Glint.a * 0.7, 1.0);
}
#endif

void main() {
    vec2 p = mix(View.xy, View.zw, uv);
    vec2 i = floor(p);
    vec2 f = p - i;
    land_px = p * CellPx;
    det_px = vec2(0.0);
#if NAT_DETAIL
    det_px = det_offset(p);
#endif

    bool fog = false;
    float d = 0.0;
#if EDGE_MIST
    vec2 gap = max(max(-0.5 - p, p - (MapSize - 0.5)), 0.0);
    d = length(gap);
    fog = Edge.x > 0.5 && d > 0.0;
#endif

    // The codes of the cell, +x, +y and +x+y; past the border those of the
    // nearest edge cell.
    vec4 k = floor(texture2D(Neighbours, (clamp(i, vec2(-1.0), MapSize) + 1.5) / (MapSize + 2.0)) *
                       15.0 + 0.5);
    bool same = k == vec4(k.x);

    bool wet = false;
#if WATER_CODE
    wet = WaterOn > 0.5 && min(min(k.x, k.y), min(k.z, k.w)) < 2.5;
#endif
#if OVERLAY_PASS
    if (!wet && !fog) discard;
#endif

    @CP@ vec2 w = f;
#if NAT_EDGES
    if (!same) w = nat_weights(p, f, k);
#endif

    water_rgb = vec3(1.0);
    sea = 0.0;
#if WATER_CODE
    if (wet) {
#if LIVE_WATER
        water_rgb = live_water(p);
#else
        water_rgb = texture2D(Water, sharp_uv((p + 1.5) / 3.0, WaterSize, WaterScale)).rgb;
#endif
    }
#endif

    @CP@ vec3 colour;
#if CHEAP_GROUND
    colour = ground(w.y >= 0.5 ? (w.x >= 0.5 ? k.w : k.z) : (w.x >= 0.5 ? k.y : k.x));
#else
    if (same) {
        colour = ground(k.x);
    } else {
        @CP@ vec3 top = mix(ground(k.x), ground(k.y), w.x);
        @CP@ vec3 bottom = mix(ground(k.z), ground(k.w), w.x);
        colour = mix(top, bottom, w.y);
    }
#endif

    @CP@ float bare = 0.0;
#if NAT_PATHS
    // Roads narrow to winding paths where they meet other ground.
    bvec4 road = equal(k, vec4(4.0));
    @CP@ float pg = smoothstep(8.0, 12.0, PathPx);
    if (any(road) && !all(road) && pg > 0.0) {
        @CP@ vec4 safe4 = vec4(texture2D(Bank, (i + 0.5) / MapSize).b,
                               texture2D(Bank, (i + vec2(1.0, 0.0) + 0.5) / MapSize).b,
                               texture2D(Bank, (i + vec2(0.0, 1.0) + 0.5) / MapSize).b,
                               texture2D(Bank, (i + vec2(1.0, 1.0) + 0.5) / MapSize).b);
        @CP@ float safe = smoothstep(0.0, 1.0, blend4(safe4, f));
        float pw = mix(NatPathW + 0.15, NatPathW, safe) + 0.04 * (2.0 * nat_noise(p * 0.2) - 1.0);
        float pd = texture2D(Paths, (p + 0.5) / MapSize).r +
                   0.04 * (2.0 * nat_noise(p * 0.2 + vec2(17.3, 5.1)) - 1.0) +
                   0.02 * (2.0 * nat_noise(p * 0.9 + vec2(3.1, 9.7)) - 1.0);
        @CP@ float pm = 1.0 - smoothstep(pw - NatPathSoft, pw + NatPathSoft, pd);
        // The land beside the path: the non-road codes by the plain weights,
        // renormalised, so it never darkens.
        @CP@ vec4 other = vec4(1.0) - vec4(road);
        @CP@ vec4 lw = other * vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y),
                                    (1.0 - f.x) * f.y, f.x * f.y);
        @CP@ float sum = dot(lw, vec4(1.0));
        if (sum <= 0.0) lw = other;
        lw /= dot(lw, vec4(1.0));
        @CP@ vec3 land = ground(k.x) * lw.x + ground(k.y) * lw.y + ground(k.z) * lw.z +
                         ground(k.w) * lw.w;
        colour = mix(colour, mix(land, ground(4.0), pm), pg);
        bare = pg * pm;
    }
#endif

#if NAT_TONE
    // A large light and dark patchwork on the meadows.
    @CP@ float share = blend4(codes_in(k, 5.0, 7.0) + codes_in(k, 10.0, 12.0), w);
    if (share > 0.0) {
        float tn = 2.0 * nat_noise(p / NatTonePeriod) - 1.0;
        @CP@ vec3 tint = vec3(1.0 + 1.2 * NatTone * tn, 1.0 + NatTone * tn, 1.0 - 0.8 * NatTone * tn);
        colour = mix(colour, colour * tint, share);
    }
#endif

#if NAT_DETAIL
    // The fine grain.
    if (DetAmp > 0.0) {
        @CP@ float dshare = blend4(det_land(k), w);
        vec2 g = p * DetScale;
        float bn = 2.0 * nat_noise(g) - 1.0;
        float hn = 2.0 * nat_noise(g + vec2(13.1, 47.3)) - 1.0;
        @CP@ vec3 grain = vec3(1.0 + DetAmp * (bn + 0.5 * hn), 1.0 + DetAmp * bn,
                               1.0 + DetAmp * (bn - 0.5 * hn));
        colour = mix(colour, colour * grain, dshare);
    }
#endif

    bool ice = false;
#if WATER_CODE
    ice = WaterOn > 0.5;
#endif
    colour = holiday_look(colour, k, w, p, bare, ice);

#if LIVE_WATER
    if (wet) colour = water_life(colour, p, k, w);
#endif

#if EDGE_MIST
    if (fog) {
        float n = 0.6 * vnoise(p * 0.11 + Clock * vec2(0.05, 0.02)) +
                  0.4 * vnoise(p * 0.27 + Clock * vec2(-0.08, 0.05));
        @CP@ float o = smoothstep(0.0, Ramp.y, d) * (0.35 + 0.65 * n);
        o = mix(o, 1.0, smoothstep(Ramp.x, Ramp.y, d));
        colour = mix(colour, Edge.yzw, clamp(o, 0.0, 1.0));
    }
#endif

    gl_FragColor = vec4(colour, 1.0);
}
)";

// The older shader: the codes by four lookups, a plain blend, framed water,
// the holiday look and the border fog, in one pass.
const std::string_view OLD_SHADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#define CP_COLOUR

varying vec2 uv;

uniform vec4 View;
uniform vec2 MapSize;
uniform vec2 CellPx;
uniform vec2 Tile;
uniform vec2 Slot;
uniform vec2 AtlasSize;
uniform float WaterOn;
uniform vec2 AtlasScale;
uniform vec2 WaterSize;
uniform vec2 WaterScale;
uniform vec4 Edge;
uniform vec2 Ramp;
uniform float Clock;
uniform float Holiday;
uniform float HolidayCheap;

uniform sampler2D Cells;
uniform sampler2D Atlas;
uniform sampler2D Water;
uniform sampler2D SnowByCode;

vec2 land_px;
vec3 water_rgb;

float lattice_hash(vec2 q) {
    return fract(sin(dot(q, vec2(127.1, 311.7))) * 43758.5453);
}

float vnoise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = lattice_hash(mod(i, 64.0));
    float b = lattice_hash(mod(i + vec2(1.0, 0.0), 64.0));
    float c = lattice_hash(mod(i + vec2(0.0, 1.0), 64.0));
    float d = lattice_hash(mod(i + vec2(1.0, 1.0), 64.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// @SHARP_UV@

// @HOLIDAY@

float cell_code(vec2 c) {
    vec2 at = (clamp(c, vec2(0.0), MapSize - 1.0) + 0.5) / MapSize;
    return floor(texture2D(Cells, at).r * 15.0 + 0.5);
}

vec3 ground(float code) {
    vec2 slot = vec2(mod(code, 4.0), floor(code / 4.0));
    vec2 t = mod(land_px, Tile);
    vec2 at = (slot * Slot + (Slot - Tile) * 0.5 + t) / AtlasSize;
    vec3 c = texture2D(Atlas, sharp_uv(at, AtlasSize, AtlasScale)).rgb;
    if (code < 2.5 && WaterOn > 0.5) c = min(c * water_rgb * 2.0, 1.0);
    return c;
}

void main() {
    vec2 p = mix(View.xy, View.zw, uv);
    vec2 i = floor(p);
    vec2 f = p - i;
    land_px = p * CellPx;
    vec4 k = vec4(cell_code(i), cell_code(i + vec2(1.0, 0.0)), cell_code(i + vec2(0.0, 1.0)),
                  cell_code(i + vec2(1.0, 1.0)));
    water_rgb = vec3(1.0);
    if (WaterOn > 0.5 && min(min(k.x, k.y), min(k.z, k.w)) < 2.5) {
        water_rgb = texture2D(Water, sharp_uv((p + 1.5) / 3.0, WaterSize, WaterScale)).rgb;
    }
    vec3 top = mix(ground(k.x), ground(k.y), f.x);
    vec3 bottom = mix(ground(k.z), ground(k.w), f.x);
    vec3 colour = mix(top, bottom, f.y);
    colour = holiday_look(colour, k, f, p, 0.0, WaterOn > 0.5);
    if (Edge.x > 0.5) {
        vec2 gap = max(max(-0.5 - p, p - (MapSize - 0.5)), 0.0);
        float d = length(gap);
        if (d > 0.0) {
            float n = 0.6 * vnoise(p * 0.11 + Clock * vec2(0.05, 0.02)) +
                      0.4 * vnoise(p * 0.27 + Clock * vec2(-0.08, 0.05));
            float o = smoothstep(0.0, Ramp.y, d) * (0.35 + 0.65 * n);
            o = mix(o, 1.0, smoothstep(Ramp.x, Ramp.y, d));
            colour = mix(colour, Edge.yzw, clamp(o, 0.0, 1.0));
        }
    }
    gl_FragColor = vec4(colour, 1.0);
}
)";

// Draws a stored picture of the ground back to the screen, one texel to a pixel when ScreenSize is
// the size of that picture. gl_FragCoord lies on pixel centres, so with no shift pixel 0 of an 800
// pixel width reads 0.5 / 800, the centre of texel 0. Shift is in pixels and moves the reading
// point: Shift.x = 10 shows what is stored 10 pixels further right. A fractional shift reads
// between texels, where the texture's filter decides the result. The varying uv of the vertex
// stage is not needed here, which GLSL allows.
const std::string_view GROUND_COPY_SHADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec2 ScreenSize;
uniform vec2 Shift;
uniform sampler2D Ground;
void main() {
    gl_FragColor = texture2D(Ground, (gl_FragCoord.xy + Shift) / ScreenSize);
}
)";

// Blends two stored pictures at the same screen position. Mix is the share of Cur: 0 shows Prev, 1
// shows Cur, and 0.25 gives three quarters of Prev and one quarter of Cur. Alpha is blended along
// with the colour, so the result still carries coverage for the alpha blending set up in
// make_crossfade. One Shift serves both lookups, so the two pictures have to be aligned with each
// other before they are drawn.
const std::string_view CROSSFADE_SHADER = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec2 ScreenSize;
uniform float Mix;
uniform vec2 Shift;
uniform sampler2D Prev;
uniform sampler2D Cur;
void main() {
    vec2 at = (gl_FragCoord.xy + Shift) / ScreenSize;
    gl_FragColor = mix(texture2D(Prev, at), texture2D(Cur, at), Mix);
}
)";

namespace {

// Serves both as the text to look for and as the start of the replacement. GLSL accepts only
// blanks and comments before a version directive, so the switches cannot simply be put in front of
// the shader; they have to follow this line.
constexpr std::string_view VERSION_LINE = "#version 100\n";
// The line break belongs to the marker, so the whole line is replaced. A marker edited in only one
// of the two places is not found and stays behind as a harmless looking GLSL comment; the mistake
// then shows up at compile time, when sharp_uv is called without a definition.
constexpr std::string_view SHARP_LINE = "// @SHARP_UV@\n";
// Has to match the marker in both ground shaders byte for byte, since both of them call
// holiday_look and neither defines it in its own text.
constexpr std::string_view HOLIDAY_LINE = "// @HOLIDAY@\n";

// The switch of each key bit from bit 1 up, in the order they are defined.
constexpr std::pair<std::uint16_t, std::string_view> SWITCHES[] = {
    {key::LIVE_WATER, "LIVE_WATER"},     {key::WATER_CODE, "WATER_CODE"},
    {key::OVERLAY_PASS, "OVERLAY_PASS"}, {key::EDGE_MIST, "EDGE_MIST"},
    {key::CHEAP_GROUND, "CHEAP_GROUND"}, {key::NAT_EDGES, "NAT_EDGES"},
    {key::NAT_TONE, "NAT_TONE"},         {key::NAT_PATHS, "NAT_PATHS"},
    {key::NAT_DETAIL, "NAT_DETAIL"},
};

// Edits the string in place, replacing matches from left to right. `from` must not be empty: an
// empty search text matches at the very place where the search resumes, so the loop would not end.
// Neither view may point into `text`, because a replacement can move or overwrite its characters.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not expanded again. In "a@CP@b@CP@" with "mediump" the first match is at 1, the search
    // goes on at 1 + 7 = 8, where the b now stands, and finds the second match at 9.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        // The lengths of the two texts may differ, which shifts everything behind the match; `at`
        // stays valid because it is an index and not an iterator.
        text.replace(at, from.size(), to);
    }
}

// Shared by both ground shaders, so that they sample sharply and draw snow with the same code.
// GLSL needs a function to be declared before it is called, which is why the marker lines stand
// above ground() and main() in the shader texts. The holiday text also reads names of the shader
// around it, so its marker must stay below those declarations.
void fill_placeholders(std::string& text) {
    replace_all(text, SHARP_LINE, ui::sharp::SHARP_UV);
    replace_all(text, HOLIDAY_LINE, HOLIDAY_TEXT);
}

}  // namespace

// One list serves all the variants and the older shader, so the same set of values can be supplied
// whichever material is in use. A given text may declare fewer names than are listed: NatPathW
// exists only with NAT_PATHS on, and the older shader declares 15 of the 33.
const std::vector<gfx::UniformDesc>& uniforms() {
    using T = gfx::UniformType;
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. The types must agree with the GLSL declarations. Some vectors pack unlike things:
    // Edge holds the mist switch in x and the mist colour in yzw, and Glint a colour in rgb and
    // its strength in a. Ramp holds two distances in cells beyond the border and needs 0 <= Ramp.x
    // < Ramp.y, because smoothstep is undefined when its first edge is not below its second.
    static const std::vector<gfx::UniformDesc> LIST = {
        {"View", T::Vec4},       {"MapSize", T::Vec2},      {"CellPx", T::Vec2},
        {"Tile", T::Vec2},       {"Slot", T::Vec2},         {"AtlasSize", T::Vec2},
        {"WaterOn", T::Float},   {"AtlasScale", T::Vec2},   {"WaterSize", T::Vec2},
        {"WaterScale", T::Vec2}, {"Edge", T::Vec4},         {"Ramp", T::Vec2},
        {"Clock", T::Float},     {"Overlay", T::Float},     {"LiveWater", T::Float},
        {"Sky", T::Vec3},        {"Detail", T::Float},      {"Glint", T::Vec4},
        {"NatS", T::Float},      {"NatShore", T::Float},    {"NatFreq", T::Float},
        {"NatH", T::Float},      {"NatTone", T::Float},     {"NatTonePeriod", T::Float},
        {"NatPathW", T::Float},  {"NatPathSoft", T::Float}, {"PathPx", T::Float},
        {"NatWarp", T::Float},   {"NatWarpFreq", T::Float}, {"DetAmp", T::Float},
        {"DetScale", T::Float},  {"Holiday", T::Float},     {"HolidayCheap", T::Float},
    };
    return LIST;
}

// The position of a name is the slot its texture is bound to, so the order here and the order in
// which the textures are supplied have to change together.
const std::vector<std::string>& samplers() {
    // Neighbours holds four cell codes a texel and has a border of one cell on each side: for a
    // map 100 cells wide the shader divides by 102, and cell -1 reads 0.5 / 102, the centre of
    // texel 0. Noise is read as a table of 64 x 64 and must wrap around as well as filter
    // linearly, since a point near the end of the table, such as 63 + 0.8 + 0.5 = 64.3, lies past
    // its last texel and has to blend into the first.
    static const std::vector<std::string> LIST = {"Neighbours", "Atlas", "Water", "Flow",
                                                  "Noise",      "Bank",  "Paths", "SnowByCode"};
    return LIST;
}

// A separate list, because the slots differ: SnowByCode is the fourth texture here but the eighth
// in samplers(), so textures bound for one shader do not fit the other.
const std::vector<std::string>& old_samplers() {
    // Cells is the map itself without a border, one code a texel in the red channel. The older
    // shader clamps the cell position and looks up four texels a pixel, where the neighbours
    // shader gets its four codes from one, so neither texture can stand in for the other.
    static const std::vector<std::string> LIST = {"Cells", "Atlas", "Water", "SnowByCode"};
    return LIST;
}

// Makes the source of one variant by editing a copy of the shared text. For key 798 = 512 + 256 +
// 16 + 8 + 4 + 2 the switches LIVE_WATER, WATER_CODE, OVERLAY_PASS, EDGE_MIST, NAT_PATHS and
// NAT_DETAIL become 1 and the other three 0; 799 adds bit 0, which changes the precision only.
// Bits above those in key::ALL have no effect on the text.
std::string variant_text(std::uint16_t variant) {
    // A fresh copy for each call: the shared constant is read-only and has to keep its
    // placeholders for the next variant.
    std::string text(NEIGHBOURS_SHADER);
    std::string defines(VERSION_LINE);
    // Switches are not independent in the shader. LIVE_WATER shows nothing without WATER_CODE,
    // since `wet` then stays false, and OVERLAY_PASS with neither WATER_CODE nor EDGE_MIST
    // discards every pixel.
    for (const auto& [bit, name] : SWITCHES) {
        defines += "#define ";
        defines += name;
        // A switch that is off is still defined, as 0. The shader tests them with #if, and GLSL
        // ES, unlike C, does not take an undefined name there as 0 but reports an error.
        defines += (variant & bit) ? " 1\n" : " 0\n";
    }
    // The high-precision variant asks for high precision only where the
    // device has it in fragment shaders, so it compiles wherever the
    // medium-precision one does.
    const bool medium = (variant & key::MEDIUMP) != 0;
    // The medium variant needs no CP_HIGH, as "mediump" is written straight into its text. It
    // lowers only the marked colours and weights: positions and noise keep the default precision
    // declared at the top of the shader, where medium precision could be too coarse for large cell
    // coordinates.
    if (!medium) {
        defines +=
            "#ifdef GL_FRAGMENT_PRECISION_HIGH\n#define CP_HIGH highp\n#else\n"
            "#define CP_HIGH mediump\n#endif\n";
    }
    // Only the first match is replaced, which is the start of the text. `defines` begins with the
    // version line itself, so the directive stays first and the switches come before the first #if
    // that tests them. If the line were not found, the switches would be dropped without a message
    // here.
    if (const std::size_t at = text.find(VERSION_LINE); at != std::string::npos) {
        text.replace(at, VERSION_LINE.size(), defines);
    }
    // This also reaches the line that defines CP_COLOUR, which becomes CP_HIGH or mediump. The
    // holiday text takes its precision through that macro, which is why it can be inserted
    // afterwards without holding "@CP@" itself.
    replace_all(text, "@CP@", medium ? "mediump" : "CP_HIGH");
    fill_placeholders(text);
    return text;
}

// No switches and no precision marks are involved: this shader defines CP_COLOUR as nothing, so
// the inserted holiday text falls back to the default float precision.
std::string old_text() {
    std::string text(OLD_SHADER);
    fill_placeholders(text);
    return text;
}

// The one place where the materials of this file are loaded. The names in the two lists have to be
// those of the fragment text, and the order of the samplers is the order in which textures are
// bound. A failure comes back as a value, so the caller decides what to draw instead.
MaterialResult make_material(std::string_view fragment, const std::vector<gfx::UniformDesc>& list,
                             const std::vector<std::string>& sampler_list,
                             const gfx::PipelineParams& pipeline) {
    gfx::MaterialParams params{list, sampler_list, pipeline};
    auto material = gfx::load_material(VERTEX_STAGE, fragment, params);
    // Must come before the dereference below, as a failed result holds an error and no material.
    if (!material) return base::err(gfx::message(material.error()));
    // Moves the material out of the local result, so that it is handed over to the caller and not
    // duplicated.
    return std::move(*material);
}

// Builds the text and loads the material anew on each call; nothing is remembered here, so a
// caller that needs a variant repeatedly should keep the result.
MaterialResult make_variant(std::uint16_t variant) {
    // The string made by variant_text lives until the end of this statement, so the view of it is
    // valid throughout the call to make_material but not after it.
    return make_material(variant_text(variant), uniforms(), samplers());
}

// Takes the uniform list of the variants but its own samplers, so a caller switching to this
// material can supply the same values and has to change only the textures.
MaterialResult make_old() {
    return make_material(old_text(), uniforms(), old_samplers());
}

// Passes no pipeline and so gets the default parameters from the declaration of make_material,
// unlike the crossfade, which asks for blending.
MaterialResult make_ground_copy() {
    return make_material(
        GROUND_COPY_SHADER,
        {{"ScreenSize", gfx::UniformType::Vec2}, {"Shift", gfx::UniformType::Vec2}}, {"Ground"});
}

// Needs alpha blending because its pictures may cover only part of the screen: a pixel with alpha
// 0 in both of them leaves the scene beneath unchanged.
MaterialResult make_crossfade() {
    // Prev has to stay ahead of Cur in the sampler list. With the two textures bound the other way
    // round the fade would run backwards, from the new picture to the old one, without any error.
    return make_material(CROSSFADE_SHADER,
                         {{"ScreenSize", gfx::UniformType::Vec2},
                          {"Mix", gfx::UniformType::Float},
                          {"Shift", gfx::UniformType::Vec2}},
                         {"Prev", "Cur"}, gfx::alpha_blended());
}

}  // namespace ui::terrain
