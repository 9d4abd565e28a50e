// The GUI toolkit's widget interface for the studio's source files. Heavy:
// include it from .cpp files only; the toolkit's input and drawing stay in
// gfx/gui.cpp.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>

#include "gfx/gui_text.h"

namespace gfx::gui {

// Text fields over a UTF-8 `std::string`, which follows every edit and holds
// exactly the text with the user's edit: the field is given the text through
// the shared fold (gfx/gui_text.h) and its buffer grows as the text grows.
// `callback`, when given, sees the field's buffer, which holds the folded
// text (each stand-in one character, as the character it stands for; byte
// offsets differ where one stands). A text the fold cannot hold whole is
// shown read-only. Each returns what the toolkit's field returns.
bool input_text(const char* label, std::string& text, ImGuiInputTextFlags flags = 0,
                ImGuiInputTextCallback callback = nullptr, void* user_data = nullptr);
bool input_text_with_hint(const char* label, const char* hint, std::string& text,
                          ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                          void* user_data = nullptr);
bool input_text_multiline(const char* label, std::string& text, const ImVec2& size,
                          ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                          void* user_data = nullptr);
// A multi-line field over a text already folded (`fold().in`), for a caller
// that keeps it so between frames and carries it back with `fold().out`.
// `lost_text`, when the fold could not hold the text whole, is the text
// itself: what a copy puts on the clipboard is taken from it.
bool input_folded_multiline(const char* label, std::string& held, const ImVec2& size,
                            ImGuiInputTextFlags flags = 0,
                            ImGuiInputTextCallback callback = nullptr, void* user_data = nullptr,
                            const std::string* lost_text = nullptr);

// Whether the field `label` of the current id scope holds the keyboard.
bool holds_keyboard(const char* label);

// The multi-line field just drawn over `text`, while it does not hold the
// keyboard, shows the bytes [from, to) of it as selected: the toolkit itself
// shows a selection only in the field that holds the keyboard.
void show_selection(const std::string& text, std::size_t from, std::size_t to);

}  // namespace gfx::gui
