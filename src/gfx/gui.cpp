#include "gfx/gui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text_change.h"
#include "base/utf8.h"
#include "gfx/batch.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/gui_text.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/window.h"

namespace gfx::gui {

namespace {

// The toolkit's key slots: printable keys at their ASCII code, the named
// keys from 128 on.
constexpr std::array<Key, 16> NAMED_KEYS{Key::Tab,   Key::Left,   Key::Right,    Key::Up,
                                         Key::Down,  Key::PageUp, Key::PageDown, Key::Home,
                                         Key::End,   Key::Insert, Key::Delete,   Key::Backspace,
                                         Key::Space, Key::Enter,  Key::Escape,   Key::KeypadEnter};

constexpr std::size_t KEY_SLOTS = 128 + NAMED_KEYS.size();
constexpr std::size_t BUTTON_SLOTS = 5;

int key_slot(Key key) {
    const auto k = static_cast<std::int32_t>(key);
    if (k > 0 && k < 128) return k;
    for (std::size_t i = 0; i < NAMED_KEYS.size(); ++i)
        if (NAMED_KEYS[i] == key) return 128 + static_cast<int>(i);
    return -1;
}

struct Binding {
    ImGuiContext* context = nullptr;
    Vec2 headless_size{1280.0f, 800.0f};
    bool fonts_dirty = true;
    Texture font_texture;
    std::uint64_t font_generation = 0;
    std::unordered_map<std::uintptr_t, Texture> textures;  // this frame's, by id
    std::vector<Key> masked;                               // hidden keys still down
    // Presses not yet given to the toolkit, by key slot and by mouse button,
    // and the last input frame the toolkit was given.
    std::array<std::uint8_t, KEY_SLOTS> owed_keys{};
    std::array<std::uint8_t, BUTTON_SLOTS> owed_buttons{};
    std::uint64_t input_frame = 0;
    std::string clipboard;
    // The text of the field being drawn when the fold could not hold it
    // whole (the field is read-only and holds U+FFFD for what it lost).
    const std::string* lost_text = nullptr;
    // Typed characters the toolkit takes only through a field: the stand-in
    // of one, typed into the field holding the keyboard this frame, and
    // those typed after it, for the next frames.
    char32_t typed_in = 0;
    std::u32string typed_later;
    // The field `leave_text_field` let go of, in which frame, with its window
    // and the text it held then; `taken_back` names it from its return to
    // the keyboard until it is next drawn and reads its text again.
    ImGuiID left = 0;
    int left_frame = -1;
    ImGuiWindow* left_window = nullptr;
    std::vector<ImWchar> left_text;
    ImGuiID taken_back = 0;
    int taken_back_frame = -1;
    bool want_text = false;
    bool want_keys = false;
    bool want_mouse = false;
    bool in_frame = false;
    bool ended = false;  // a pass ended and not drawn yet
    // A command's triangles on their way to draw calls: the plain ones
    // (untextured) and the rest, each with its own vertex places.
    struct Piece {
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
        std::vector<std::int32_t> remap;
        std::vector<std::size_t> used;
    };
    Piece plain;
    Piece textured;
    std::vector<std::array<float, 4>> textured_boxes;  // bounds of the textured piece's runs
};

Binding& binding() {
    static Binding b;
    return b;
}

// The clipboard as the fields hold text: a paste is UTF-8, each byte of it
// that starts no well-formed sequence a U+FFFD; a paste that cannot be held
// whole pastes nothing.
const char* get_clipboard(void*) {
    Binding& b = binding();
    bool lost = false;
    b.clipboard =
        fold().in(base::unicode::replace_invalid(clipboard_text().value_or(std::string{})), &lost);
    if (lost) b.clipboard.clear();
    return b.clipboard.c_str();
}

// The stretch of `text` a field's selection covers in a field holding it as
// the fold holds a text it lost: one character there for each character or
// stray byte of the text.
std::string lost_stretch(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t pos = 0;
    std::size_t start = text.size();
    for (std::size_t n = 0; pos < text.size() && n < to; ++n) {
        if (n == from) start = pos;
        (void)base::unicode::next_lossy(text, pos);
    }
    return start < pos ? std::string(text.substr(start, pos - start)) : std::string();
}

void set_clipboard(void*, const char* text) {
    const Binding& b = binding();
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (b.lost_text && g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) {
        // The field shows U+FFFD for what it lost: its own text goes instead,
        // as the toolkit takes it, the selection or else the whole.
        const ImGuiInputTextState& state = g.InputTextState;
        const bool some = state.Stb.select_start != state.Stb.select_end;
        const int from = some ? std::min(state.Stb.select_start, state.Stb.select_end) : 0;
        const int to =
            some ? std::max(state.Stb.select_start, state.Stb.select_end) : state.CurLenW;
        set_clipboard_text(lost_stretch(*b.lost_text, static_cast<std::size_t>(std::max(from, 0)),
                                        static_cast<std::size_t>(std::max(to, 0))));
        return;
    }
    set_clipboard_text(text ? fold().out(text) : std::string{});
}

void build_fonts(Binding& b) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (window_open()) {
        b.font_texture = Texture::make(
            static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
            std::span<const std::uint8_t>(pixels, static_cast<std::size_t>(w) * h * 4));
        b.font_generation = window_generation();
    } else {
        b.font_texture =
            Texture::unbacked(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        b.font_generation = 0;
    }
    io.Fonts->SetTexID(
        reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(b.font_texture.id())));
    b.fonts_dirty = false;
}

// Whether the toolkit is given a key or button down this frame. It reads
// them as down or not once a frame, so a press while it still has the key
// down from the last frame would be no press: it is owed, the key goes up
// for a frame, and each owed press then takes a frame down of its own. A
// key pressed and let go within one frame still counts as a press; a key
// held on stays down, so the toolkit's own repeat runs on. `late` is set
// while a press is owed or given a frame after its own.
bool toolkit_down(bool was_down, bool pressed, bool held, std::uint8_t& owed, bool& late) {
    const bool owed_before = owed > 0;
    if (pressed && owed < UINT8_MAX) ++owed;
    if (owed == 0) return held;
    if (was_down) {
        late = true;
        return false;
    }
    --owed;
    late = late || owed_before || owed > 0;
    return true;
}

void fill_input(Binding& b, std::span<const std::uint16_t> hidden) {
    ImGuiIO& io = ImGui::GetIO();
    const Input& in = input();
    if (window_open()) {
        io.DisplaySize = ImVec2(screen_width(), screen_height());
        const float scale = dpi_scale();
        io.DisplayFramebufferScale = ImVec2(scale, scale);
    } else {
        io.DisplaySize = ImVec2(b.headless_size.x, b.headless_size.y);
        io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    }
    const double now = window_open() ? get_time() : 0.0;
    static double last = 0.0;
    io.DeltaTime = now > last ? static_cast<float>(now - last) : 1.0f / 60.0f;
    last = now;

    // Keys hidden this frame stay hidden until they are let go.
    std::erase_if(b.masked, [&](Key k) { return !in.key_down(k) && !in.key_pressed(k); });
    for (Key k : in.pressed) {
        const std::uint16_t code = key_code(k);
        if (code != 0 && std::find(hidden.begin(), hidden.end(), code) != hidden.end() &&
            std::find(b.masked.begin(), b.masked.end(), k) == b.masked.end())
            b.masked.push_back(k);
    }
    const auto masked = [&](Key k) {
        return std::find(b.masked.begin(), b.masked.end(), k) != b.masked.end();
    };
    // Presses owed from frames the toolkit did not see are dropped.
    if (in.frame > b.input_frame + 1) {
        b.owed_keys.fill(0);
        b.owed_buttons.fill(0);
    }
    b.input_frame = in.frame;
    std::array<bool, KEY_SLOTS> held{};
    std::array<bool, KEY_SLOTS> pressed{};
    for (Key k : in.held) {
        const int slot = key_slot(k);
        if (slot >= 0 && !masked(k)) held[static_cast<std::size_t>(slot)] = true;
    }
    for (Key k : in.pressed) {
        const int slot = key_slot(k);
        if (slot >= 0 && !masked(k)) pressed[static_cast<std::size_t>(slot)] = true;
    }
    for (Key k : b.masked) {
        const int slot = key_slot(k);
        if (slot >= 0) b.owed_keys[static_cast<std::size_t>(slot)] = 0;
    }
    bool late = false;
    for (std::size_t slot = 0; slot < KEY_SLOTS; ++slot)
        io.KeysDown[slot] =
            toolkit_down(io.KeysDown[slot], pressed[slot], held[slot], b.owed_keys[slot], late);
    io.KeyCtrl = in.control();
    io.KeyShift = in.shift();
    io.KeyAlt = in.alt();
    io.KeySuper = in.key_down(Key::LeftSuper) || in.key_down(Key::RightSuper);
    // The toolkit's 16-bit characters take no character above U+FFFF, and it
    // drops typed Private Use characters, the fold's stand-ins among them:
    // each such character reaches the field through the fold. It is typed
    // in before the frame's other characters, so it waits for a frame of its
    // own.
    std::u32string typed = std::move(b.typed_later);
    b.typed_later.clear();
    b.typed_in = 0;
    for (char32_t c : in.chars)
        if (c >= 0x80 || !masked(char_key(static_cast<char>(c)))) typed.push_back(c);
    // Characters wait behind a key's press given late, as they came after it.
    if (late) b.typed_later = std::exchange(typed, {});
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] <= 0xFFFF && !(typed[i] >= 0xE000 && typed[i] <= 0xF8FF)) {
            io.AddInputCharacter(static_cast<unsigned>(typed[i]));
            continue;
        }
        if (i == 0) {
            b.typed_in = fold().in(typed[i]);
            ++i;
        }
        b.typed_later = typed.substr(i);
        break;
    }

    io.MousePos = ImVec2(in.mouse.x, in.mouse.y);
    constexpr std::array<MouseButton, 5> BUTTONS{MouseButton::Left, MouseButton::Right,
                                                 MouseButton::Middle, MouseButton::X1,
                                                 MouseButton::X2};
    bool clicks_late = false;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i)
        io.MouseDown[i] = toolkit_down(io.MouseDown[i], in.button_pressed(BUTTONS[i]),
                                       in.button_down(BUTTONS[i]), b.owed_buttons[i], clicks_late);
    io.MouseWheel = in.wheel.y;
    io.MouseWheelH = in.wheel.x;
}

ImGuiContext* make_context() {
    IMGUI_CHECKVERSION();
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "morvek-gfx";
    io.BackendRendererName = "morvek-gfx";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.SetClipboardTextFn = set_clipboard;
    io.GetClipboardTextFn = get_clipboard;
    io.KeyMap[ImGuiKey_Tab] = key_slot(Key::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = key_slot(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = key_slot(Key::Right);
    io.KeyMap[ImGuiKey_UpArrow] = key_slot(Key::Up);
    io.KeyMap[ImGuiKey_DownArrow] = key_slot(Key::Down);
    io.KeyMap[ImGuiKey_PageUp] = key_slot(Key::PageUp);
    io.KeyMap[ImGuiKey_PageDown] = key_slot(Key::PageDown);
    io.KeyMap[ImGuiKey_Home] = key_slot(Key::Home);
    io.KeyMap[ImGuiKey_End] = key_slot(Key::End);
    io.KeyMap[ImGuiKey_Insert] = key_slot(Key::Insert);
    io.KeyMap[ImGuiKey_Delete] = key_slot(Key::Delete);
    io.KeyMap[ImGuiKey_Backspace] = key_slot(Key::Backspace);
    io.KeyMap[ImGuiKey_Space] = key_slot(Key::Space);
    io.KeyMap[ImGuiKey_Enter] = key_slot(Key::Enter);
    io.KeyMap[ImGuiKey_Escape] = key_slot(Key::Escape);
    io.KeyMap[ImGuiKey_KeyPadEnter] = key_slot(Key::KeypadEnter);
    io.KeyMap[ImGuiKey_A] = 'a';
    io.KeyMap[ImGuiKey_C] = 'c';
    io.KeyMap[ImGuiKey_V] = 'v';
    io.KeyMap[ImGuiKey_X] = 'x';
    io.KeyMap[ImGuiKey_Y] = 'y';
    io.KeyMap[ImGuiKey_Z] = 'z';
    ImGui::StyleColorsDark();
    return ctx;
}

Vertex vertex_of(const ImDrawVert& v) {
    Vertex out;
    out.position = {v.pos.x, v.pos.y, 0.0f};
    out.texcoord = {v.uv.x, v.uv.y};
    out.color = {static_cast<std::uint8_t>(v.col >> IM_COL32_R_SHIFT),
                 static_cast<std::uint8_t>(v.col >> IM_COL32_G_SHIFT),
                 static_cast<std::uint8_t>(v.col >> IM_COL32_B_SHIFT),
                 static_cast<std::uint8_t>(v.col >> IM_COL32_A_SHIFT)};
    return out;
}

// Draws one command's triangles in pieces that fit one draw call. Over the
// font atlas, the triangles that only sample its white pixel go untextured,
// which draws the same pixels on the renderer's plain path. They gather in a
// plain piece drawn before the textured one: a plain triangle joins it only
// when it touches no pixel of the textured triangles gathered since, so
// every pixel sees its triangles in the command's order and the command
// takes two draw calls where its texts and shapes would alternate.
void draw_command(Binding& b, const ImDrawList& list, const ImDrawCmd& cmd,
                  const Texture* texture) {
    const bool atlas = texture == &b.font_texture;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const auto solid = [&](const ImDrawVert& v) { return v.uv.x == white.x && v.uv.y == white.y; };
    const std::uint32_t vertex_room = MAX_VERTICES - 3;
    const std::uint32_t index_room = MAX_INDICES - MAX_INDICES % 3;
    const auto vertex_count = static_cast<std::size_t>(list.VtxBuffer.Size);
    Binding::Piece& plain = b.plain;
    Binding::Piece& textured = b.textured;
    // `remap` holds -1 everywhere between pieces; only the places a piece
    // used are put back.
    for (Binding::Piece* piece : {&plain, &textured}) {
        if (piece->remap.size() < vertex_count) piece->remap.resize(vertex_count, -1);
        piece->vertices.clear();
        piece->indices.clear();
        piece->used.clear();
    }
    b.textured_boxes.clear();
    // The union of the textured boxes, a quick test before the boxes.
    std::array<float, 4> all{0, 0, 0, 0};
    bool last_textured = false;
    const auto flush_piece = [&](Binding::Piece& piece, const Texture* with) {
        if (!piece.indices.empty()) draw_mesh(piece.vertices, piece.indices, with);
        for (std::size_t at : piece.used) piece.remap[at] = -1;
        piece.used.clear();
        piece.vertices.clear();
        piece.indices.clear();
    };
    const auto flush = [&] {
        flush_piece(plain, nullptr);
        flush_piece(textured, texture);
        b.textured_boxes.clear();
        last_textured = false;
    };
    const auto meets = [](const std::array<float, 4>& a, const std::array<float, 4>& c) {
        return a[0] < c[2] && c[0] < a[2] && a[1] < c[3] && c[1] < a[3];
    };
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    for (unsigned int t = 0; t + 2 < cmd.ElemCount; t += 3) {
        bool flat = atlas;
        // The triangle's bounds with a pixel's margin: every pixel it may touch.
        std::array<float, 4> box{1e30f, 1e30f, -1e30f, -1e30f};
        for (unsigned int k = 0; k < 3; ++k) {
            const std::size_t at = idx[t + k] + cmd.VtxOffset;
            if (at >= vertex_count) {
                flat = false;
                continue;
            }
            const ImDrawVert& v = list.VtxBuffer[static_cast<int>(at)];
            flat = flat && solid(v);
            box = {std::min(box[0], v.pos.x - 1.0f), std::min(box[1], v.pos.y - 1.0f),
                   std::max(box[2], v.pos.x + 1.0f), std::max(box[3], v.pos.y + 1.0f)};
        }
        if (flat && !b.textured_boxes.empty() && meets(box, all)) {
            for (const auto& c : b.textured_boxes)
                if (meets(box, c)) {
                    flush();
                    break;
                }
        }
        Binding::Piece& piece = flat ? plain : textured;
        if (piece.vertices.size() > vertex_room || piece.indices.size() + 3 > index_room) flush();
        if (!flat) {
            if (b.textured_boxes.empty()) {
                all = box;
            } else {
                all = {std::min(all[0], box[0]), std::min(all[1], box[1]), std::max(all[2], box[2]),
                       std::max(all[3], box[3])};
            }
            // A run of textured triangles shares one box (a line of text).
            if (last_textured) {
                auto& run = b.textured_boxes.back();
                run = {std::min(run[0], box[0]), std::min(run[1], box[1]), std::max(run[2], box[2]),
                       std::max(run[3], box[3])};
            } else {
                b.textured_boxes.push_back(box);
            }
        }
        last_textured = !flat;
        for (unsigned int k = 0; k < 3; ++k) {
            const std::size_t at = idx[t + k] + cmd.VtxOffset;
            if (at >= vertex_count) continue;
            if (piece.remap[at] < 0) {
                piece.remap[at] = static_cast<std::int32_t>(piece.vertices.size());
                piece.used.push_back(at);
                piece.vertices.push_back(vertex_of(list.VtxBuffer[static_cast<int>(at)]));
            }
            piece.indices.push_back(static_cast<std::uint16_t>(piece.remap[at]));
        }
    }
    flush();
}

void render(Binding& b, const ImDrawData& data) {
    set_default_camera();
    const ImVec2 scale = data.FramebufferScale;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(&list, &cmd);
                continue;
            }
            const float x0 = std::max(0.0f, (cmd.ClipRect.x - data.DisplayPos.x) * scale.x);
            const float y0 = std::max(0.0f, (cmd.ClipRect.y - data.DisplayPos.y) * scale.y);
            const float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * scale.x;
            const float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            set_scissor(IRect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                              static_cast<std::int32_t>(x1 - x0 + 0.5f),
                              static_cast<std::int32_t>(y1 - y0 + 0.5f)});
            const auto id = reinterpret_cast<std::uintptr_t>(cmd.TextureId);
            const Texture* texture = nullptr;
            if (id == b.font_texture.id()) {
                texture = &b.font_texture;
            } else if (auto it = b.textures.find(id); it != b.textures.end()) {
                texture = &it->second;
            }
            draw_command(b, list, cmd, texture);
        }
    }
    set_scissor(std::nullopt);
}

// Stand-ins are given out as texts are drawn; while no field holds the
// keyboard they are forgotten once many are out, and the toolkit's kept
// field state (its undo) with them.
void forget_stand_ins() {
    Fold& f = fold();
    if (f.size() < 1024) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) return;
    g.InputTextState.ID = 0;
    f.clear();
}

// The field's buffer and the caller's callback, for the callback the field
// is given.
struct Held {
    std::string* buffer = nullptr;
    ImGuiInputTextCallback callback = nullptr;
    void* user_data = nullptr;
};

int held_callback(ImGuiInputTextCallbackData* data) {
    Held& h = *static_cast<Held*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        h.buffer->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = h.buffer->data();
        return 0;
    }
    if (!h.callback) return 0;
    data->UserData = h.user_data;
    const int r = h.callback(data);
    data->UserData = &h;
    return r;
}

enum class FieldKind { Line, Hinted, Lines };

// Where a place in a text stands once one stretch of it changed: before the
// stretch it stays, after it it moves with the text, inside it it goes to
// the end of what came in. `prefix` and `suffix` are what the two texts
// share at their ends.
int moved(int at, std::size_t prefix, std::size_t suffix, std::size_t was, std::size_t now) {
    const auto p = static_cast<std::size_t>(std::max(at, 0));
    if (p <= prefix) return at;
    if (p >= was - suffix) return static_cast<int>(p - was + now);
    return static_cast<int>(now - suffix);
}

// What the field does with its caret when it reads its text again.
enum class Caret {
    ToChange,  // to the end of what changed, the selection dropped
    Kept,      // where it stood in the text around the change, with the selection
};

// A field takes its text from `buf` again, as a click into it does; when the
// text is not the one it held (`was`), its caret goes as `caret` says.
void read_again(ImGuiInputTextState& state, const std::string& buf, int buf_size,
                const std::vector<ImWchar>& was, Caret caret) {
    state.InitialTextA.resize(static_cast<int>(buf.size()) + 1);
    std::memcpy(state.InitialTextA.Data, buf.c_str(), buf.size() + 1);
    state.TextW.resize(buf_size + 1);
    const char* end = nullptr;
    state.CurLenW = ImTextStrFromUtf8(state.TextW.Data, buf_size, buf.c_str(), nullptr, &end);
    state.CurLenA = static_cast<int>(end - buf.c_str());
    state.TextA.resize(0);
    state.TextAIsValid = false;
    const std::span<const ImWchar> now(state.TextW.Data,
                                       static_cast<std::size_t>(std::max(state.CurLenW, 0)));
    if (const std::optional<std::size_t> changed = base::change_end<ImWchar>(was, now)) {
        if (caret == Caret::ToChange) {
            state.Stb.cursor = static_cast<int>(*changed);
            state.ClearSelection();
        } else {
            const std::size_t most = std::min(was.size(), now.size());
            std::size_t prefix = 0;
            while (prefix < most && was[prefix] == now[prefix]) ++prefix;
            const std::size_t suffix = now.size() - *changed;
            const auto move = [&](int& at) {
                at = moved(at, prefix, suffix, was.size(), now.size());
            };
            move(state.Stb.cursor);
            move(state.Stb.select_start);
            move(state.Stb.select_end);
        }
        state.Stb.has_preferred_x = 0;
    }
    state.CursorClamp();
    state.CursorAnimReset();
    state.CursorFollow = true;
}

// A field whose buffer is `held`, grown as the text grows.
bool held_field(FieldKind kind, const char* label, const char* hint, std::string& held,
                const ImVec2& size, ImGuiInputTextFlags flags, ImGuiInputTextCallback callback,
                void* user_data, const std::string* lost_text) {
    // The field holding the keyboard takes this frame's typed stand-in as a
    // key of its own (with its undo step), past the toolkit's filter that
    // drops typed Private Use characters.
    Binding& b = binding();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetID(label);
    if (b.taken_back != 0 && b.taken_back == id) {
        b.taken_back = 0;
        if (g.ActiveId == id && g.InputTextState.ID == id)
            read_again(g.InputTextState, held, static_cast<int>(held.capacity() + 1), b.left_text,
                       Caret::ToChange);
        b.left_text.clear();
    }
    // The field holding the keyboard shows the text it is given: one its
    // caller replaced since the field last wrote it (the file it shows
    // changed on disk, a value changed elsewhere) is read again, and the
    // field's older copy is never written back over it.
    if (ImGuiInputTextState& state = g.InputTextState;
        g.ActiveId == id && state.ID == id && !(flags & ImGuiInputTextFlags_ReadOnly) &&
        state.TextAIsValid && std::strcmp(state.TextA.Data, held.c_str()) != 0) {
        const std::vector<ImWchar> was(state.TextW.Data,
                                       state.TextW.Data + std::max(state.CurLenW, 0));
        read_again(state, held, static_cast<int>(held.capacity() + 1), was, Caret::Kept);
    }
    if (b.typed_in != 0 && g.ActiveId == id && g.InputTextState.ID == id &&
        !(flags & ImGuiInputTextFlags_ReadOnly)) {
        // The state keeps the flags it was last drawn with only while the
        // toolkit draws it; the key grows the text as the field will.
        g.InputTextState.Flags = flags | ImGuiInputTextFlags_CallbackResize;
        g.InputTextState.OnKeyPressed(static_cast<int>(b.typed_in));
        b.typed_in = 0;
    }
    Held h{&held, callback, user_data};
    flags |= ImGuiInputTextFlags_CallbackResize;
    b.lost_text = lost_text;
    const std::size_t room = held.capacity() + 1;
    bool r = false;
    switch (kind) {
        case FieldKind::Line:
            r = ImGui::InputText(label, held.data(), room, flags, held_callback, &h);
            break;
        case FieldKind::Hinted:
            r = ImGui::InputTextWithHint(label, hint, held.data(), room, flags, held_callback, &h);
            break;
        case FieldKind::Lines:
            r = ImGui::InputTextMultiline(label, held.data(), room, size, flags, held_callback, &h);
            break;
    }
    b.lost_text = nullptr;
    // The toolkit's own count of the text's length may pass the text it
    // wrote: the text ends at its terminator.
    held.resize(std::strlen(held.c_str()));
    return r;
}

bool field(FieldKind kind, const char* label, const char* hint, std::string& text,
           const ImVec2& size, ImGuiInputTextFlags flags, ImGuiInputTextCallback callback,
           void* user_data) {
    bool lost = false;
    std::string held = fold().in(text, &lost);
    // What the fold cannot hold whole is never written back.
    if (lost) flags |= ImGuiInputTextFlags_ReadOnly;
    const std::string given = held;
    const bool r = held_field(kind, label, hint, held, size, flags, callback, user_data,
                              lost ? &text : nullptr);
    if (held != given) text = fold().out(held);
    return r;
}

}  // namespace

Fold& fold() {
    // A stand-in is a character no font of the atlas draws, so a field
    // draws it as the fonts' stand-in glyph, as a missing character.
    static Fold f([](char32_t c) {
        const ImGuiContext* g = ImGui::GetCurrentContext();
        if (!g || !g->IO.Fonts) return false;
        for (const ImFont* font : g->IO.Fonts->Fonts)
            if (font->FindGlyphNoFallback(static_cast<ImWchar>(c))) return true;
        return false;
    });
    return f;
}

bool input_text(const char* label, std::string& text, ImGuiInputTextFlags flags,
                ImGuiInputTextCallback callback, void* user_data) {
    return field(FieldKind::Line, label, nullptr, text, ImVec2(0, 0), flags, callback, user_data);
}

bool input_text_with_hint(const char* label, const char* hint, std::string& text,
                          ImGuiInputTextFlags flags, ImGuiInputTextCallback callback,
                          void* user_data) {
    return field(FieldKind::Hinted, label, hint, text, ImVec2(0, 0), flags, callback, user_data);
}

bool input_text_multiline(const char* label, std::string& text, const ImVec2& size,
                          ImGuiInputTextFlags flags, ImGuiInputTextCallback callback,
                          void* user_data) {
    return field(FieldKind::Lines, label, nullptr, text, size, flags, callback, user_data);
}

bool input_folded_multiline(const char* label, std::string& held, const ImVec2& size,
                            ImGuiInputTextFlags flags, ImGuiInputTextCallback callback,
                            void* user_data, const std::string* lost_text) {
    return held_field(FieldKind::Lines, label, nullptr, held, size, flags, callback, user_data,
                      lost_text);
}

bool holds_keyboard(const char* label) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetID(label);
    return g.ActiveId == id && g.InputTextState.ID == id;
}

void show_selection(const std::string& text, std::size_t from, std::size_t to) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiWindow* window = g.CurrentWindow;
    to = std::min(to, text.size());
    if (!window || window->DC.ChildWindows.empty() || from >= to) return;
    // The field's frame, the last area begun in the window; its text starts
    // inside its padding, moved by its scroll.
    ImGuiWindow* frame = window->DC.ChildWindows.back();
    const std::string held = fold().in(text);
    const std::size_t a = fold().in(std::string_view(text).substr(0, from)).size();
    const std::size_t z = fold().in(std::string_view(text).substr(0, to)).size();
    const ImVec2 origin(frame->DC.CursorStartPos.x + g.Style.FramePadding.x,
                        frame->DC.CursorStartPos.y + g.Style.FramePadding.y);
    const auto width = [&](std::size_t begin, std::size_t end) {
        return g.Font
            ->CalcTextSizeA(g.FontSize, FLT_MAX, 0.0f, held.data() + begin, held.data() + end)
            .x;
    };
    ImDrawList* list = frame->DrawList;
    list->PushClipRect(frame->InnerClipRect.Min, frame->InnerClipRect.Max, true);
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_TextSelectedBg, 0.6f);
    std::size_t line = 0;
    float y = origin.y;
    while (line <= held.size() && line < z) {
        const std::size_t end = std::min(held.find('\n', line), held.size());
        if (end >= a) {
            const std::size_t lo = std::max(a, line);
            const std::size_t hi = std::min(z, end);
            const float x0 = origin.x + width(line, lo);
            // A line feed inside the selection shows as a sliver.
            const float x1 =
                std::max(origin.x + width(line, hi) + (z > end ? g.FontSize * 0.25f : 0.0f), x0);
            list->AddRectFilled(ImVec2(x0, y), ImVec2(x1, y + g.FontSize), colour);
        }
        line = end + 1;
        y += g.FontSize;
    }
    list->PopClipRect();
}

ImGuiContext* context() {
    Binding& b = binding();
    if (!b.context) b.context = make_context();
    return b.context;
}

void set_headless_size(Vec2 size) {
    binding().headless_size = size;
}

void begin_frame(std::span<const std::uint16_t> hidden) {
    Binding& b = binding();
    ImGui::SetCurrentContext(context());
    const bool stale =
        window_open() ? b.font_generation != window_generation() : b.font_generation != 0;
    if (b.fonts_dirty || stale || !ImGui::GetIO().Fonts->IsBuilt()) build_fonts(b);
    fill_input(b, hidden);
    forget_stand_ins();
    if (b.ended) {
        // The last pass was never drawn: its textures go with it.
        b.ended = false;
        b.textures.clear();
    }
    ImGui::NewFrame();
    b.in_frame = true;
}

void end_pass() {
    Binding& b = binding();
    if (!b.in_frame) return;
    b.in_frame = false;
    ImGui::Render();
    const ImGuiIO& io = ImGui::GetIO();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // A field given the keyboard back but not drawn in the next frame (its
    // tab hidden meanwhile) lets go of it.
    if (b.taken_back != 0 && g.FrameCount > b.taken_back_frame) {
        if (g.ActiveId == b.taken_back) ImGui::ClearActiveID();
        b.taken_back = 0;
        b.left_text.clear();
    }
    // The toolkit says a field wants text from the frame after the one it
    // took the keyboard in.
    b.want_text = io.WantTextInput || (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID);
    b.want_keys = io.WantCaptureKeyboard;
    b.want_mouse = io.WantCaptureMouse;
    b.ended = true;
}

void draw_pass() {
    Binding& b = binding();
    if (!b.ended) return;
    b.ended = false;
    if (window_open()) {
        if (const ImDrawData* data = ImGui::GetDrawData()) render(b, *data);
        set_system_cursor(system_cursor(ImGui::GetMouseCursor()));
    }
    b.textures.clear();
}

void end_frame() {
    end_pass();
    draw_pass();
}

bool leave_text_field() {
    Binding& b = binding();
    const ImGuiContext& g = *context();
    if (g.ActiveId == 0 || g.ActiveId != g.InputTextState.ID) return false;
    const ImGuiInputTextState& state = g.InputTextState;
    b.left = g.ActiveId;
    b.left_frame = g.FrameCount;
    b.left_window = g.ActiveIdWindow;
    b.left_text.assign(state.TextW.Data, state.TextW.Data + std::max(state.CurLenW, 0));
    ImGui::ClearActiveID();
    return true;
}

void return_text_field() {
    Binding& b = binding();
    ImGuiContext& g = *context();
    const ImGuiID id = std::exchange(b.left, 0);
    if (id == 0 || b.left_frame != g.FrameCount || g.ActiveId != 0 || g.InputTextState.ID != id ||
        !b.left_window)
        return;
    ImGui::SetActiveID(id, b.left_window);
    // Seen in this frame, so the next one keeps it.
    ImGui::KeepAliveID(id);
    // The keys the field reads itself, as when a click gives it the keyboard.
    const ImGuiInputTextState& state = g.InputTextState;
    const bool lines = !state.Stb.single_line;
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
    if (lines || (state.Flags & ImGuiInputTextFlags_CallbackHistory))
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    g.ActiveIdUsingNavInputMask |= (1 << ImGuiNavInput_Cancel);
    g.ActiveIdUsingKeyInputMask |= (ImU64{1} << ImGuiKey_Home) | (ImU64{1} << ImGuiKey_End);
    if (lines)
        g.ActiveIdUsingKeyInputMask |=
            (ImU64{1} << ImGuiKey_PageUp) | (ImU64{1} << ImGuiKey_PageDown);
    if (state.Flags & (ImGuiInputTextFlags_CallbackCompletion | ImGuiInputTextFlags_AllowTabInput))
        g.ActiveIdUsingKeyInputMask |= ImU64{1} << ImGuiKey_Tab;
    b.taken_back = id;
    b.taken_back_frame = g.FrameCount;
}

bool want_text_input() {
    return binding().want_text;
}

bool want_keyboard() {
    return binding().want_keys;
}

bool want_pointer() {
    return binding().want_mouse;
}

void set_next_scroll_y(float y) {
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, y));
}

void* texture_id(const Texture& texture) {
    const auto id = static_cast<std::uintptr_t>(texture.id());
    if (id != 0) binding().textures.insert_or_assign(id, texture);
    return reinterpret_cast<void*>(id);
}

void fonts_changed() {
    binding().fonts_dirty = true;
}

std::uint8_t system_cursor(int toolkit_cursor) {
    switch (toolkit_cursor) {
        case ImGuiMouseCursor_TextInput:
            return 5;
        case ImGuiMouseCursor_ResizeAll:
            return 6;
        case ImGuiMouseCursor_ResizeNS:
            return 9;
        case ImGuiMouseCursor_ResizeEW:
            return 8;
        case ImGuiMouseCursor_ResizeNESW:
            return 10;
        case ImGuiMouseCursor_ResizeNWSE:
            return 11;
        case ImGuiMouseCursor_Hand:
            return 2;
        case ImGuiMouseCursor_NotAllowed:
            return 7;
        default:
            return 0;
    }
}

namespace {

struct GlyphAt {
    const ImFont* font = nullptr;
    const ImFontGlyph* glyph = nullptr;
};

std::uint64_t uv_key(ImVec2 uv) {
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    std::memcpy(&u, &uv.x, sizeof u);
    std::memcpy(&v, &uv.y, sizeof v);
    return (std::uint64_t{u} << 32) | v;
}

void append_utf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::vector<DrawnText> drawn_texts() {
    std::vector<DrawnText> out;
    const ImDrawData* data = ImGui::GetDrawData();
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!data || !data->Valid || !atlas) return out;
    // Every visible glyph by the top left corner of its place in the atlas.
    std::unordered_map<std::uint64_t, GlyphAt> by_uv;
    for (const ImFont* font : atlas->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible && g.X1 > g.X0)
                by_uv.emplace(uv_key(ImVec2(g.U0, g.V0)), GlyphAt{font, &g});
    const auto close = [](float a, float b) { return std::abs(a - b) < 0.75f; };
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList& list = *data->CmdLists[l];
        // The text being gathered: its font, scale, and where its next glyph
        // would stand.
        const ImFont* font = nullptr;
        float scale = 0.0f;
        float next_x = 0.0f;
        float top = 0.0f;
        bool open = false;
        const auto end_text = [&] {
            if (open && !out.back().text.empty()) out.back().width = next_x - out.back().x;
            if (open && out.back().text.find_first_not_of(' ') == std::string::npos) out.pop_back();
            open = false;
        };
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
            // Shapes of any number of triangles come between the glyphs: what
            // is not a glyph is passed over one triangle at a time.
            for (unsigned i = 0, step = 3; i + 6 <= cmd.ElemCount; i += step) {
                step = 3;
                const unsigned a = cmd.VtxOffset + idx[i];
                // A glyph is two triangles over four corners: a, a+1, a+2 and
                // a, a+2, a+3, its corners' coordinates in the atlas the glyph's.
                if (idx[i + 1] != idx[i] + 1 || idx[i + 2] != idx[i] + 2 || idx[i + 3] != idx[i] ||
                    idx[i + 4] != idx[i] + 2 || idx[i + 5] != idx[i] + 3 ||
                    a + 3 >= unsigned(list.VtxBuffer.Size)) {
                    end_text();
                    continue;
                }
                step = 6;
                const ImDrawVert* v = list.VtxBuffer.Data + a;
                const auto found = by_uv.find(uv_key(v[0].uv));
                if (found == by_uv.end() || v[2].uv.x != found->second.glyph->U1 ||
                    v[2].uv.y != found->second.glyph->V1) {
                    end_text();
                    continue;
                }
                const ImFontGlyph& g = *found->second.glyph;
                const float s = (v[2].pos.x - v[0].pos.x) / (g.X1 - g.X0);
                const float x = v[0].pos.x - g.X0 * s;
                const float y = v[0].pos.y - g.Y0 * s;
                const ImVec2 mid((v[0].pos.x + v[2].pos.x) / 2, (v[0].pos.y + v[2].pos.y) / 2);
                if (mid.x < cmd.ClipRect.x || mid.x > cmd.ClipRect.z || mid.y < cmd.ClipRect.y ||
                    mid.y > cmd.ClipRect.w) {
                    end_text();
                    continue;
                }
                // The same text when it goes on where the last glyph ended, or
                // after a few spaces.
                int spaces = -1;
                if (open && found->second.font == font && close(s, scale) && close(y, top)) {
                    const ImFontGlyph* blank = font->FindGlyphNoFallback(' ');
                    const float space = blank ? blank->AdvanceX * s : 0.0f;
                    for (int k = 0; k <= 3 && spaces < 0; ++k)
                        if (close(x, next_x + float(k) * space)) spaces = k;
                }
                if (spaces < 0) {
                    end_text();
                    font = found->second.font;
                    scale = s;
                    top = y;
                    const ImFontGlyph* capital = font->FindGlyphNoFallback('H');
                    out.push_back(DrawnText{
                        {},
                        x,
                        y + font->Ascent * s,
                        0.0f,
                        font->FontSize * s,
                        capital ? (capital->Y1 - capital->Y0) * s : font->Ascent * s * 0.7f});
                    open = true;
                    spaces = 0;
                }
                out.back().text.append(std::size_t(spaces), ' ');
                append_utf8(out.back().text, g.Codepoint);
                next_x = x + g.AdvanceX * s;
            }
        }
        end_text();
    }
    return out;
}

}  // namespace gfx::gui
