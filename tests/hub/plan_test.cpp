// Dependency planning over small catalogues.
#include "hub/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hub/catalog.h"
#include "hub/installed.h"

namespace {
namespace hub_plan_tests {

using hub::Catalog;
using hub::Installed;
using hub::PlanError;
using Ids = std::vector<std::string>;

// A catalogue of (id, requires) pairs.
Catalog catalog_of(const std::vector<std::pair<std::string, Ids>>& items) {
    Catalog c;
    for (const auto& [id, needs] : items) {
        hub::Entry e;
        e.id = id;
        e.requires_ = needs;
        c.entries.push_back(e);
    }
    return c;
}

// Each id gets an empty record, so a test built on this depends on which ids are present and not
// on what their records say.
Installed installed_of(const Ids& ids) {
    Installed in;
    for (const auto& id : ids) in.entries[id] = {};
    return in;
}

// A plan lists requirements before the items that need them, and the requested id comes last, even
// when it is installed already.
TEST(HubPlan, Plans) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Ids>> catalog;
        Ids installed;
        std::string id;
        base::Result<Ids, PlanError> plan;
    };
    const PlanError::Kind NOT = PlanError::Kind::NotInHub;
    const PlanError::Kind CYCLE = PlanError::Kind::Cycle;
    // In the post-order case A needs B and C, and B needs D: D comes first, then B, C and A. In
    // the installed-requirement case C is in no catalogue entry, so looking into B would end in
    // NotInHub. A cycle names the id that is met again: A leads to B and back to A, so the error
    // holds A.
    const std::vector<Case> cases = {
        {"alone", {{"A", {}}}, {}, "A", Ids{"A"}},
        {"alone and installed", {{"A", {}}}, {"A"}, "A", Ids{"A"}},
        {"post-order",
         {{"A", {"B", "C"}}, {"B", {"D"}}, {"C", {}}, {"D", {}}},
         {},
         "A",
         Ids{"D", "B", "C", "A"}},
        {"a shared requirement once",
         {{"A", {"B", "C"}}, {"B", {"D"}}, {"C", {"D"}}, {"D", {}}},
         {},
         "A",
         Ids{"D", "B", "C", "A"}},
        {"an installed requirement is not looked into",
         {{"A", {"B"}}, {"B", {"C"}}},
         {"B"},
         "A",
         Ids{"A"}},
        {"a self-requirement", {{"A", {"A"}}}, {}, "A", base::err(PlanError{CYCLE, "A"})},
        {"an installed self-requirement", {{"A", {"A"}}}, {"A"}, "A", Ids{"A"}},
        {"a circle of two",
         {{"A", {"B"}}, {"B", {"A"}}},
         {},
         "A",
         base::err(PlanError{CYCLE, "A"})},
        {"a missing requirement",
         {{"A", {"B", "Z"}}, {"B", {}}},
         {},
         "A",
         base::err(PlanError{NOT, "Z"})},
        {"a missing item", {{"A", {}}}, {}, "Q", base::err(PlanError{NOT, "Q"})},
    };
    for (const auto& c : cases) {
        const auto got = hub::plan_install(catalog_of(c.catalog), installed_of(c.installed), c.id);
        // Compares whole results, so a wrong error kind or id fails just as a wrong list does.
        EXPECT_EQ(got, c.plan) << c.what;
    }
    EXPECT_EQ((PlanError{NOT, "Q"}).text(), "Q: not in the hub");
    EXPECT_EQ((PlanError{CYCLE, "A"}).text(), "A: mods need each other");
}

TEST(HubPlan, NeededBy) {
    // Y is listed before X, yet the answer is X, Y. M requires itself and must not appear among
    // those that need it.
    const Catalog c = catalog_of({{"Y", {"M"}}, {"X", {"M", "Q"}}, {"M", {"M"}}, {"Z", {}}});
    // Y and X need M; "dropped" is installed but no longer listed.
    EXPECT_EQ(hub::needed_by(c, installed_of({"M", "X", "Y", "Z", "dropped"}), "M"),
              (Ids{"X", "Y"}));
    // With X and Y not installed, their catalogue requirements no longer count.
    EXPECT_EQ(hub::needed_by(c, installed_of({"M", "Z"}), "M"), Ids{});
    // Requirements come from the catalogue, not from the record.
    Installed in = installed_of({"M", "Z"});
    // The catalogue gives Z no requirements, so this altered record must change nothing.
    in.entries["Z"].requires_ = {"M"};
    EXPECT_EQ(hub::needed_by(c, in, "M"), Ids{});
}

}  // namespace hub_plan_tests
}  // namespace
