/*
 * Turns a content reference back into written text: an alias gets the prefix of its kind, an own
 * id stays bare, and a foreign one joins package and name with a colon.
 */
#include "rules/triggers/pack_story.h"

namespace pack::refs {

std::string to_string(const Ref& ref) {
    if (const auto* a = std::get_if<Alias>(&ref)) {
        switch (a->kind) {
            case Alias::Kind::Unit:
                return "ka:" + a->alias;
            case Alias::Kind::Item:
                return "ka:item/" + a->alias;
            case Alias::Kind::Spell:
                return "ka:spell/" + a->alias;
        }
        return a->alias;
    }
    if (const auto* o = std::get_if<Own>(&ref)) return o->id;
    const auto& f = std::get<Foreign>(ref);
    return f.package + ":" + f.name;
}

}  // namespace pack::refs
