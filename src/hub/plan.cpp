/*
 * Works out which mods to install for a wanted one, and which installed mods need a given one. The
 * plan is a depth-first walk over the catalogue's needs, sharing one stack and one plan, so that a
 * mod comes after the mods it needs. The first error ends the walk and the half-built plan is
 * dropped.
 */
#include "hub/plan.h"

#include <algorithm>

#include "hub/catalog.h"
#include "hub/installed.h"

namespace hub {
namespace {

struct Walk {
    const Catalog& catalog;
    const Installed& installed;
    std::vector<std::string> stack;
    std::vector<std::string> plan;

    base::Result<void, PlanError> visit(const std::string& id, bool root) {
        if (std::find(plan.begin(), plan.end(), id) != plan.end()) return {};
        // Only needs are skipped when already installed; the mod asked for is planned even then,
        // so it can be installed again.
        if (!root && installed.has(id)) return {};
        // `stack` holds the mods whose needs are still being walked. If A needs B and B needs A,
        // the walk meets A again with the stack at A, B and reports A.
        if (std::find(stack.begin(), stack.end(), id) != stack.end()) {
            return base::err(PlanError{PlanError::Kind::Cycle, id});
        }
        const Entry* entry = catalog.entry(id);
        if (!entry) return base::err(PlanError{PlanError::Kind::NotInHub, id});
        stack.push_back(id);
        for (const auto& need : entry->requires_) {
            if (auto done = visit(need, false); !done) return done;
        }
        stack.pop_back();
        plan.push_back(id);
        return {};
    }
};

}  // namespace

std::string PlanError::text() const {
    return id + (kind == Kind::NotInHub ? ": not in the hub" : ": mods need each other");
}

base::Result<std::vector<std::string>, PlanError> plan_install(const Catalog& catalog,
                                                               const Installed& installed,
                                                               std::string_view id) {
    Walk walk{catalog, installed, {}, {}};
    if (auto done = walk.visit(std::string(id), true); !done) return base::err(done.error());
    return std::move(walk.plan);
}

std::vector<std::string> needed_by(const Catalog& catalog, const Installed& installed,
                                   std::string_view id) {
    std::vector<std::string> out;
    for (const auto& [other, entry] : installed.entries) {
        if (other == id) continue;
        const Entry* listed = catalog.entry(other);
        if (!listed) continue;
        // Looks at direct needs only, as the catalogue lists them now.
        if (std::find(listed->requires_.begin(), listed->requires_.end(), id) !=
            listed->requires_.end())
            out.push_back(other);
    }
    return out;
}

}  // namespace hub
