#include "ui/studio/wrapped_field.h"

#include <algorithm>
#include <cfloat>

#include "gfx/gui_toolkit.h"

namespace ui::studio::wrapped_field {

namespace {

constexpr std::size_t NONE = std::string_view::npos;

float measure(std::string_view piece) {
    return ImGui::GetFont()
        ->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, piece.data(),
                        piece.data() + piece.size())
        .x;
}

struct Call {
    std::string* text;
    State* state;
};

bool pressed(ImGuiKey key) {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key));
}

// The toolkit puts what it shows on the clipboard; where that holds a shown
// break, the text's own characters go there instead.
void mend_clipboard(std::string_view shown, std::string_view text, std::size_t from,
                    std::size_t to) {
    if (from >= to || to > shown.size()) return;
    const std::string_view was = shown.substr(from, to - from);
    const std::string_view own = text.substr(from, to - from);
    if (was == own) return;
    const char* held = ImGui::GetClipboardText();
    if (held && std::string_view(held) == was) ImGui::SetClipboardText(std::string(own).c_str());
}

int on_input(ImGuiInputTextCallbackData* data) {
    Call& call = *static_cast<Call*>(data->UserData);
    State& s = *call.state;
    std::string& text = *call.text;
    const ImGuiIO& io = ImGui::GetIO();
    const bool ctrl = io.KeyCtrl && !io.KeyShift && !io.KeyAlt && !io.KeySuper;
    const bool shift = io.KeyShift && !io.KeyCtrl && !io.KeyAlt && !io.KeySuper;
    const std::string_view now(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const auto place = [](int p) { return static_cast<std::size_t>(std::max(p, 0)); };
    // Equal ends are no selection, wherever they stand.
    const int other = data->SelectionStart == data->SelectionEnd ? data->CursorPos
                      : data->CursorPos == data->SelectionStart  ? data->SelectionEnd
                                                                 : data->SelectionStart;
    const Caret caret{place(data->CursorPos), place(other)};
    // An edit may leave the shown text as it was: a shown break selected and
    // typed over with Enter or pasted over with a line feed.
    const std::size_t lo = std::min(s.caret.at, s.caret.other);
    const std::size_t hi = std::max(s.caret.at, s.caret.other);
    const bool typed_over = lo < hi && caret.at == caret.other && caret.at == hi &&
                            (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter) ||
                             (ctrl && pressed(ImGuiKey_V)) || (shift && pressed(ImGuiKey_Insert)));
    if (now != s.seen || data->EventFlag == ImGuiInputTextFlags_CallbackEdit || typed_over) {
        Carried c = carried(s.seen, text, now, s.caret, caret);
        if ((ctrl && pressed(ImGuiKey_X)) || (shift && pressed(ImGuiKey_Delete)))
            mend_clipboard(s.seen, text, c.from, c.to);
        text = std::move(c.text);
    } else if (ctrl && (pressed(ImGuiKey_C) || pressed(ImGuiKey_Insert))) {
        mend_clipboard(s.seen, text, std::min(caret.at, caret.other),
                       std::max(caret.at, caret.other));
    }
    // The breaks follow the text: only spaces and line feeds trade places,
    // so the caret and the selection stay where they are.
    const std::string want = shown(text, s.width, measure);
    for (std::size_t i = 0; i < want.size() && i < now.size(); ++i) {
        if (data->Buf[i] == want[i]) continue;
        data->Buf[i] = want[i];
        data->BufDirty = true;
    }
    s.seen = want;
    s.caret = caret;
    return 0;
}

}  // namespace

std::string shown(std::string_view text, float width,
                  const std::function<float(std::string_view)>& measure) {
    std::string out(text);
    if (!(width > 0.0f)) return out;
    const std::size_t n = text.size();
    std::size_t line = 0;      // where the shown line starts
    std::size_t blank = NONE;  // the space a break may take, before the word at hand
    for (std::size_t i = 0; i < n;) {
        if (text[i] == '\n') {
            line = ++i;
            blank = NONE;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && text[end] != ' ' && text[end] != '\n') ++end;
        if (blank != NONE && measure(text.substr(line, end - line)) > width) {
            out[blank] = '\n';
            line = blank + 1;
        }
        std::size_t next = end;
        while (next < n && text[next] == ' ') ++next;
        blank = next > end && next < n && text[next] != '\n' ? next - 1 : NONE;
        i = next;
    }
    return out;
}

Carried carried(std::string_view before, std::string_view text, std::string_view after, Caret was,
                Caret caret) {
    const std::size_t n0 = before.size();
    const std::size_t n1 = after.size();
    if (text.size() != n0) return {std::string(after), 0, n0};
    const std::size_t most = std::min(n0, n1);
    std::size_t prefix = 0;
    while (prefix < most && before[prefix] == after[prefix]) ++prefix;
    // An edit replaces one stretch and leaves the caret at the end of what
    // it put in: what follows the caret is what followed the stretch.
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t end = 0;
    const std::size_t c = caret.at;
    bool one = false;
    if (c <= n1 && n1 - c <= n0) {
        to = n0 - (n1 - c);
        if (after.substr(c) == before.substr(to)) {
            from = std::min({c, to, prefix});
            // A selection typed over is replaced whole, even where the typed
            // text begins as it did.
            const std::size_t lo = std::min(was.at, was.other);
            const std::size_t hi = std::max(was.at, was.other);
            if (lo < hi && hi == to) from = std::min(from, lo);
            end = c;
            one = true;
        }
    }
    if (!one) {
        from = prefix;
        std::size_t suffix = 0;
        while (suffix < most - from && before[n0 - 1 - suffix] == after[n1 - 1 - suffix]) ++suffix;
        to = n0 - suffix;
        end = n1 - suffix;
    }
    Carried out;
    out.text.reserve(n1);
    out.text.append(text.substr(0, from)).append(after.substr(from, end - from));
    out.text.append(text.substr(to));
    out.from = from;
    out.to = to;
    return out;
}

void field(const char* id, std::string& own, State& state, float height) {
    // The field works on the text as the toolkit holds it (folded); what
    // changed is carried back into `own` at the end.
    gfx::gui::Fold& fold = gfx::gui::fold();
    bool lost = false;
    std::string text = fold.in(own, &lost);
    const std::string given = text;
    const ImGuiStyle& style = ImGui::GetStyle();
    // The room inside the frame, less a scroll bar and the caret.
    state.width =
        ImGui::GetContentRegionAvail().x - 3.0f * style.FramePadding.x - style.ScrollbarSize - 1.0f;
    if (!state.active) {
        state.shown = shown(text, state.width, measure);
        state.seen = state.start_shown = state.shown;
        state.start_text = text;
        state.caret = {};
    }
    Call call{&text, &state};
    const ImGuiInputTextFlags flags =
        ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackAlways |
        ImGuiInputTextFlags_NoUndoRedo | (lost ? ImGuiInputTextFlags_ReadOnly : 0);
    gfx::gui::input_folded_multiline(id, state.shown, ImVec2(-FLT_MIN, height), flags, on_input,
                                     &call, lost ? &own : nullptr);
    state.active = ImGui::IsItemActive();
    if (state.shown != state.seen) {
        // Changed with no edit seen: Esc puts back what the field started with.
        text = state.shown == state.start_shown
                   ? state.start_text
                   : carried(state.seen, text, state.shown, state.caret, Caret{NONE, NONE}).text;
        state.seen = state.shown;
    }
    if (text != given) own = fold.out(text);
}

}  // namespace ui::studio::wrapped_field
