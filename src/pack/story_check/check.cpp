/*
 * Walks a package's variables, triggers and dialogs and appends a diagnostic to the report for
 * names that are duplicated or lead nowhere and for designs likely to surprise the player. `check`
 * builds one `Ctx` of lookups and hands it to `check_trigger` and `check_dialog`, which delegate
 * single conditions and actions to it. Both also fill the shared `opened` set, so the search for
 * dialogs that nothing opens has to come after them. `start_copies` and `quests` need no `Ctx`:
 * each collects names over the whole package first and judges them in a second pass.
 */
#include "pack/story_check/check.h"

#include <algorithm>

namespace pack::triggers {

namespace {

// The limit is inclusive: five choices pass, a sixth brings D002.
constexpr std::size_t MAX_CHOICES = 5;

std::string comma_list(const std::vector<std::string_view>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? ", " : "") + std::string(words[i]);
    return out;
}

void error(diag::Report& report, std::string_view file, std::uint32_t line, std::string message,
           std::string_view hint) {
    report.error_hint(file, line, std::move(message), hint);
}

void warning(diag::Report& report, std::string_view file, std::uint32_t line, std::string message,
             std::string_view hint) {
    report.warning_hint(file, line, std::move(message), hint);
}

// The variable a `set`, `add` or `random_var` action writes.
const std::string* written(const Action& a) {
    if (const auto* s = std::get_if<action::Set>(&a)) return &s->var;
    if (const auto* s = std::get_if<action::Add>(&a)) return &s->var;
    if (const auto* s = std::get_if<action::RandomVar>(&a)) return &s->var;
    return nullptr;
}

// Adds to `into` without clearing it, so that one set can gather over many triggers and choices.
// Conditions other than `cond::Var` are passed over.
void reads(const std::vector<Cond>& conds, std::set<std::string>& into) {
    for (const Cond& c : conds)
        if (const auto* v = std::get_if<cond::Var>(&c)) into.insert(v->name);
}

void writes(const std::vector<Action>& then, std::set<std::string>& into) {
    for (const Action& a : then)
        if (const auto* name = written(a)) into.insert(*name);
}

// A finding does not end the function: a trigger with a duplicate id or an unknown map still has
// its event, conditions and actions checked. `ids` must be the same set for all triggers of the
// package, since a repeat is seen only against the ids inserted before it; the error therefore
// lands on the second use, not the first.
void check_trigger(const Ctx& ctx, const load::Located<Trigger>& located,
                   std::set<std::string>& ids, std::set<std::string>& opened,
                   diag::Report& report) {
    const Trigger& t = located.value;
    const std::string_view file = located.file;
    const std::uint32_t line = located.line;
    const std::string path = "trigger[" + t.id + "]";
    if (!ids.insert(t.id).second)
        error(report, file, line, "duplicate trigger id `" + t.id + "`",
              "trigger ids are unique in the package");
    if (t.map && !ctx.package.maps.contains(*t.map)) {
        std::vector<std::string_view> maps;
        for (const auto& [id, entry] : ctx.package.maps) maps.push_back(id);
        coded_at(report, "T004", file, line, path, "no map `" + *t.map + "` in the package",
                 "its maps are: " + comma_list(maps));
    }
    // Event kinds outside this chain bring no finding here; those that name armies, buildings or
    // cells are looked up per map by `event_of` in check_map.cpp.
    if (const auto* choice = std::get_if<event::DialogChoice>(&t.when)) {
        const auto it = ctx.dialogs.find(choice->dialog);
        if (it == ctx.dialogs.end()) {
            std::vector<std::string_view> all;
            // Walking a `std::map` gives the ids in ascending order, which `dialog_hint` asks for.
            for (const auto& [id, d] : ctx.dialogs) all.push_back(id);
            coded_at(report, "T004", file, line, path, "no dialog `" + choice->dialog + "`",
                     dialog_hint(choice->dialog, all, ctx.package));
        } else {
            const auto& choices = it->second->choice;
            const bool found = std::any_of(choices.begin(), choices.end(),
                                           [&](const Choice& c) { return c.id == choice->choice; });
            if (!found) {
                std::vector<std::string_view> names;
                for (const Choice& c : choices) names.push_back(c.id);
                coded_at(report, "T004", file, line, path,
                         "dialog `" + choice->dialog + "` has no choice `" + choice->choice + "`",
                         "its choices are: " + comma_list(names));
            }
        }
    } else if (const auto* changed = std::get_if<event::VarChanged>(&t.when)) {
        (void)ctx.var(report, file, line, changed->var);
    } else if (std::holds_alternative<event::SimVictory>(t.when)) {
        coded_at(report, "T005", file, line, path + ".when",
                 "sim_victory is not supported yet in Morvek packages (Studio round 2026-12-01)",
                 "remove it, or use one that is supported (see `morvek-pack schema`)");
    }
    for (std::size_t i = 0; i < t.if_.size(); ++i)
        ctx.cond(report, file, line, path + ".cond[" + std::to_string(i) + "]", t.if_[i]);
    for (std::size_t i = 0; i < t.then.size(); ++i)
        ctx.action(report, file, line, path + ".then[" + std::to_string(i) + "]", t.then[i],
                   opened);
}

void check_dialog(const Ctx& ctx, const load::Located<Dialog>& located, std::set<std::string>& ids,
                  std::set<std::string>& opened, diag::Report& report) {
    const Dialog& d = located.value;
    const std::string_view file = located.file;
    const std::uint32_t line = located.line;
    const std::string path = "dialog[" + d.id + "]";
    if (!ids.insert(d.id).second)
        error(report, file, line, "duplicate dialog id `" + d.id + "`",
              "dialog ids are unique in the package");
    if (d.choice.size() > MAX_CHOICES)
        coded_at(report, "D002", file, line, path,
                 "dialog `" + d.id + "` has " + std::to_string(d.choice.size()) + " choices",
                 "a window shows at most " + std::to_string(MAX_CHOICES) + ": split the dialog");
    // Made anew for each dialog: two dialogs may both have a choice `yes`, but one dialog may not
    // have it twice.
    std::set<std::string> choice_ids;
    for (const Choice& c : d.choice) {
        if (!choice_ids.insert(c.id).second)
            error(report, file, line, "duplicate choice `" + c.id + "` in dialog `" + d.id + "`",
                  "choice ids are unique within a dialog");
        // Extends the dialog's key: the first action of choice `pay` in dialog `gate` becomes
        // `dialog[gate].choice[pay].then[0]`.
        const std::string at = path + ".choice[" + c.id + "]";
        for (std::size_t i = 0; i < c.if_.size(); ++i)
            ctx.cond(report, file, line, at + ".cond[" + std::to_string(i) + "]", c.if_[i]);
        for (std::size_t i = 0; i < c.then.size(); ++i)
            ctx.action(report, file, line, at + ".then[" + std::to_string(i) + "]", c.then[i],
                       opened);
    }
    if (d.speaker) ctx.unit(report, file, line, path + ".speaker", *d.speaker);
}

// A variable a start trigger copies from a condition, which only later
// triggers read and nothing later writes.
void start_copies(const load::Package& package, diag::Report& report) {
    const auto is_start = [](const Trigger& t) {
        return std::holds_alternative<event::GameStart>(t.when);
    };
    // The sets are filled from the whole package before anything is judged, because the trigger
    // that reads or rewrites a variable may stand before or after the start trigger. Example: a
    // start trigger with a condition on `hard` sets `tax`, and a later trigger reads `tax`. That
    // brings the warning, but an `add` to `tax` in a dialog choice or a non-start trigger silences
    // it.
    std::set<std::string> start_reads, later_reads, later_writes;
    for (const auto& t : package.triggers) {
        if (is_start(t.value)) {
            reads(t.value.if_, start_reads);
        } else {
            reads(t.value.if_, later_reads);
            writes(t.value.then, later_writes);
        }
    }
    for (const auto& d : package.dialogs)
        for (const Choice& c : d.value.choice) {
            reads(c.if_, later_reads);
            writes(c.then, later_writes);
        }
    for (const auto& t : package.triggers) {
        // Without a condition the start trigger copies nothing; it only gives the variable its
        // first value.
        if (!is_start(t.value) || t.value.if_.empty()) continue;
        // Kept per trigger: a variable that one trigger both sets and adds to is reported once,
        // while two start triggers that write it are each reported at their own line.
        std::set<std::string> warned;
        for (const Action& a : t.value.then) {
            const std::string* name = written(a);
            // The order matters: `name` is tested for null before it is dereferenced, and the
            // insertion comes last, so that `warned` takes in only variables that are about to be
            // reported.
            if (!name || !later_reads.contains(*name) || start_reads.contains(*name) ||
                later_writes.contains(*name) || !warned.insert(*name).second)
                continue;
            warning(report, t.file, t.line,
                    "`" + *name +
                        "` is set when the story starts, from a condition, and only later "
                        "triggers read it: it keeps its value from the start",
                    "read the condition where `" + *name + "` is needed, or set `" + *name +
                        "` where what it copies changes");
        }
    }
}

void quests(const load::Package& package, diag::Report& report) {
    const auto listing = actions(package);
    // A map rather than a set because `closest_key` takes a map; the `true` is never read.
    std::map<std::string, bool> added;
    // All `quest` actions are collected before any `complete_quest` is judged, so a trigger may
    // complete a quest that a dialog further on adds.
    for (const PlacedAction& p : listing)
        if (const auto* q = std::get_if<action::Quest>(p.action)) added.emplace(q->id, true);
    for (const PlacedAction& p : listing) {
        const auto* done = std::get_if<action::CompleteQuest>(p.action);
        if (!done || added.contains(done->id)) continue;
        const auto near = closest_key(done->id, added);
        error(report, p.file, p.line,
              "`complete_quest` of quest `" + done->id + "`, which no `quest` action adds",
              near ? "did you mean `" + *near + "`?"
                   : "a `quest` action with this id adds it: check the spelling");
    }
}

}  // namespace

// The result points into `package`, so it must not outlive it or a change to its triggers and
// dialogs.
std::vector<PlacedAction> actions(const load::Package& package) {
    std::vector<PlacedAction> out;
    for (const auto& t : package.triggers)
        for (const Action& a : t.value.then) out.push_back({t.file, t.line, &a});
    for (const auto& d : package.dialogs)
        for (const Choice& c : d.value.choice)
            for (const Action& a : c.then) out.push_back({d.file, d.line, &a});
    return out;
}

void check(const load::Package& package, diag::Report& report) {
    std::set<std::string> names;
    for (const auto& v : package.vars)
        if (!names.insert(v.value.name).second)
            error(report, v.file, v.line, "variable `" + v.value.name + "` is declared twice",
                  "declare each variable once, in one triggers/*.toml file");

    const Ctx ctx(package);
    std::set<std::string> opened;
    std::set<std::string> trigger_ids;
    for (const auto& t : package.triggers) check_trigger(ctx, t, trigger_ids, opened, report);

    for (const auto& t : package.triggers) {
        const auto* meets = std::get_if<event::HeroMeetsArmy>(&t.value.when);
        // `once` is also true when the package leaves it out, so a greeting that does not mention
        // it is warned about too.
        if (!meets || !t.value.once) continue;
        warning(report, t.file, t.line,
                "`once` is true on the `hero_meets_army` trigger `" + t.value.id +
                    "`: the second meeting with `" + meets->army + "` becomes a battle",
                "write `once = false` so that each meeting greets (once is true when it is not "
                "written)");
    }

    start_copies(package, report);

    std::set<std::string> dialog_ids;
    for (const auto& d : package.dialogs) check_dialog(ctx, d, dialog_ids, opened, report);

    quests(package, report);

    // The test is whether an action opens the dialog, not whether play can reach that action. It
    // runs after `check_dialog` has seen every dialog, as a dialog may be opened only by a choice
    // of one that stands later.
    for (const auto& d : package.dialogs)
        if (!opened.contains(d.value.id))
            warning(report, d.file, d.line, "dialog `" + d.value.id + "` is never opened",
                    "no trigger or choice has `dialog = \"…\"` for it: it can never show");
}

}  // namespace pack::triggers
