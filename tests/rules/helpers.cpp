/*
 * Makes bare unit and item definitions and wraps lists of them in a Content.
 */
#include "rules/helpers.h"

namespace rules_test {

// Only id, name and extra are filled; a test sets hits, cost or a bonus on the returned value
// before handing it to content_of.
ka::data::UnitDef unit(std::uint32_t id, std::string name, ka::data::Extra extra) {
    ka::data::UnitDef u;
    u.global_index = id;
    u.name = std::move(name);
    u.extra = std::move(extra);
    return u;
}

ka::data::ArtefactDef item(std::uint32_t id, std::string name, ka::data::Extra extra) {
    ka::data::ArtefactDef a;
    a.global_index = id;
    a.name = std::move(name);
    a.extra = std::move(extra);
    return a;
}

rules::content::Content content_of(std::vector<ka::data::UnitDef> units,
                                   std::vector<ka::data::ArtefactDef> items) {
    return rules::content::Content(std::move(units), std::move(items), {}, {}, true, 6);
}

}  // namespace rules_test
