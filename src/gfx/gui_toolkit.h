// The GUI toolkit's widget interface for the studio's source files. Heavy:
// include it from .cpp files only; the toolkit's input and drawing stay in
// gfx/gui.cpp.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>

namespace gfx::gui {

// The input callback (with ImGuiInputTextFlags_CallbackResize) that makes a
// text field's buffer the `std::string` given as its user data, grown as the
// text grows.
inline int grow_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

}  // namespace gfx::gui
