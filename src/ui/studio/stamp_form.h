// The stamp naming window and the card of one stamp.
#pragma once

#include <cstdint>
#include <string>

namespace studio::region {
struct Stamp;
}

namespace ui::studio::stamp_form {

enum class Answer : std::uint8_t { None, Save, Cancel };

// The body of the "Save selection as stamp" window: its note, the name field
// (editing `name`), the hint for a name that is not valid, Save and Cancel.
Answer naming_body(std::string& name);
// The window with its body, kept centred on the display; either answer
// closes it.
Answer naming_window(std::string& name);
// One stamp's card: its name, size and Paste; true when Paste was pressed.
bool card(const ::studio::region::Stamp& stamp);

}  // namespace ui::studio::stamp_form
