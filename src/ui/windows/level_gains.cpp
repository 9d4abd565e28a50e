/*
 * Walks the asked stats in order and turns the unit kind's stored gains into signed, translated
 * texts.
 */
#include "ui/windows/level_gains.h"

#include "rules/content/units.h"
#include "runtime/i18n.h"

namespace ui::items_view {

std::vector<std::string> level_gains(const ka::data::UnitDef& kind,
                                     std::span<const ka::data::Stat> keys) {
    using ka::data::Stat;
    std::vector<std::string> out;
    for (const Stat key : keys) {
        const auto found = kind.level_gains.find(key);
        if (found == kind.level_gains.end() || found->second == 0) continue;
        if (key == Stat::MagicPower && !kind.magic_direction) continue;
        const std::int32_t gain = found->second;
        // A negative gain brings its own minus from to_string, so -2 gives "-2 " and the label.
        const std::string sign = gain > 0 ? "+" : "";
        const std::string label(i18n::tr(rules::units::stat_label(key)));
        const auto k = static_cast<unsigned>(key);
        // Tested by the enum's numeric value: reordering Stat would move the percent sign to other
        // stats.
        if (k >= 8 && k <= 12)
            out.push_back(sign + std::to_string(gain) + "% " + label);
        else
            out.push_back(sign + std::to_string(gain) + " " + label);
    }
    return out;
}

}  // namespace ui::items_view
