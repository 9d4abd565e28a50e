/*
 * Draws the small form that names a stamp before saving, and the card that offers a stored stamp
 * for pasting. Nothing is saved or pasted here: each function draws one frame and returns what was
 * pressed, leaving the caller to act.
 */
#include "ui/studio/stamp_form.h"

#include "base/utf8.h"
#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "studio/region.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/theme.h"

namespace ui::studio::stamp_form {

namespace {

// A one-line field over a string, with a hint while it is empty.
bool text_field(const char* id, const char* hint, std::string& text) {
    return gfx::gui::input_text_with_hint(id, hint, text);
}

// Gives the toolkit an owned, null-terminated string; a temporary made in a call lasts until that
// call has finished.
std::string label(std::string_view text) {
    return std::string(text);
}

}  // namespace

Answer naming_body(std::string& name) {
    const float z = theme::current_zoom();
    ImGui::TextUnformatted(
        label(i18n::tr("The stamp is saved in this package and shows in the Stamps tab.")).c_str());
    ImGui::SetNextItemWidth(260 * z);
    text_field("##stamp_name", label(i18n::tr("Stamp name")).c_str(), name);
    // Checked after the field is drawn, so the hint and the Save button follow this frame's
    // typing.
    const bool valid = ::studio::region::valid_name(name);
    if (!valid && !base::unicode::trim(name).empty())
        ImGui::TextColored(ImVec4(160 / 255.0f, 167 / 255.0f, 178 / 255.0f, 1.0f), "%s",
                           label(i18n::tr("Letters, digits, spaces, - and _ (up to 40)")).c_str());
    Answer answer = Answer::None;
    ImGui::BeginDisabled(!valid);
    if (ImGui::Button(label(i18n::tr_ctx("studio", "Save")).c_str())) answer = Answer::Save;
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button(label(i18n::tr("Cancel")).c_str())) answer = Answer::Cancel;
    return answer;
}

Answer naming_window(std::string& name) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // The half-size pivot centres the window whatever its size, and repeating it every frame keeps
    // it there.
    ImGui::SetNextWindowPos(ImVec2(size.x / 2, size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The toolkit takes the window's identity from the part after ###, so it survives a change of
    // language.
    const std::string title = label(i18n::tr("Save selection as stamp")) + "###save_stamp";
    Answer answer = Answer::None;
    if (gui_frame::begin_window(title.c_str(), nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                                    ImGuiWindowFlags_NoSavedSettings))
        answer = naming_body(name);
    // Called even when the window's contents were skipped, as the toolkit requires.
    ImGui::End();
    return answer;
}

bool card(const ::studio::region::Stamp& stamp) {
    // Scopes the Paste button by stamp name; otherwise the buttons of several cards would share
    // one identity.
    ImGui::PushID(stamp.name.c_str());
    ImGui::TextUnformatted(stamp.name.c_str());
    const std::string size =
        std::to_string(stamp.clip.width) + "\u00d7" + std::to_string(stamp.clip.height);
    ImGui::TextUnformatted(size.c_str());
    const bool pressed = ImGui::Button(label(i18n::tr("Paste")).c_str());
    ImGui::PopID();
    return pressed;
}

}  // namespace ui::studio::stamp_form
