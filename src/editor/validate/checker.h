// The working state of one map check and the checks every record shares.
// Each check appends at most one issue; none changes or removes one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/validate/self_check.h"
#include "editor/validate/validate.h"
#include "ka/kam.h"

namespace editor::validate {

struct Checker {
    const ka::kam::Scenario& scenario;
    const palette::Names* names = nullptr;  // none: every unit, artefact and spell passes
    std::vector<Issue> issues;              // in the order found

    void error(const Place& place, std::string message);
    void warning(const Place& place, std::string message);

    // `what` is a translated text naming the field. A reference of 0 names
    // nothing and passes; one past its list fails.
    void building_ref(const Place& place, std::string_view what, std::uint32_t id);
    void army_ref(const Place& place, std::string_view what, std::uint32_t id);
    void event_ref(const Place& place, std::string_view what, std::uint32_t id);
    // Membership of the content's lists, when names are given; 0 passes.
    void unit(const Place& place, std::string_view what, std::uint32_t id);
    void artefact(const Place& place, std::string_view what, std::uint32_t id);
    void spell(const Place& place, std::string_view what, std::uint32_t id);
    // 1 to 4: player, ally, neighbour, enemy.
    void faction(const Place& place, std::uint8_t faction);
    // Four attitudes, each -3 to 3; one issue for the four.
    void relations(const Place& place, std::string_view what,
                   const std::array<std::int8_t, 4>& relations);
    // A NUL, or characters lost on the way through Windows-1251.
    void string(const Place& place, std::string_view what, std::string_view text);

    // The checks of every event record.
    void events();
};

// `validate` with the self-check going through `codec`.
std::vector<Issue> validate(const ka::kam::Scenario& scenario, const palette::Names* names,
                            const palette::Palette* palette, const Codec& codec);

}  // namespace editor::validate
