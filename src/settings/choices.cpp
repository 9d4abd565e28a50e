/*
 * Reads a mist mode by looking at the kind of the next value and turning a flag, a name or a
 * number into the same enumeration. The output is assigned only once a value has been accepted, so
 * a failed read leaves it alone.
 */
#include "settings/choices.h"

#include <cstdint>
#include <string_view>

#include "record/record.h"

namespace ui::mist {

bool de_mode(record::Reader& in, MistMode& out) {
    constexpr auto& names = record::NAMES<MistMode>;
    switch (in.peek()) {
        case record::Reader::Kind::Bool: {
            bool on = false;
            if (!in.read_bool(on)) return false;
            out = on ? MistMode::Clouds : MistMode::Off;
            return true;
        }
        case record::Reader::Kind::String: {
            std::string_view name;
            if (!in.read_string_view(name)) return false;
            const auto mode = record::from_string<MistMode>(name);
            if (!mode) return in.unknown_variant(name, names.items);
            out = *mode;
            return true;
        }
        case record::Reader::Kind::Number: {
            std::uint64_t value = 0;
            if (!in.read_u64(value, names.items.size() - 1, "a mist mode from 0 to 3")) {
                return false;
            }
            // The number is the enumerator's position, so 2 becomes Clouds; reordering MistMode
            // would change what stored numbers mean.
            out = static_cast<MistMode>(value);
            return true;
        }
        default:
            return in.invalid_type("a flag or enum MistMode");
    }
}

}  // namespace ui::mist
