// The studio's one undo history: steps with a label and a change that can be
// applied backwards and forwards, at most 200 of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace studio::history {

// The whole text of one package text document before and after.
struct Text {
    std::string path;
    std::string before;
    std::string after;
};

// The terrain codes of a rectangle of one terrain document (its picture
// path), w x h codes row by row before and after.
struct Terrain {
    std::string path;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
};

struct Change;

// Changes applied together as one step.
struct Group {
    std::vector<Change> members;
};

struct Change {
    std::variant<Text, Terrain, Group> kind;

    Change(Text t) : kind(std::move(t)) {}
    Change(Terrain t) : kind(std::move(t)) {}
    Change(Group g) : kind(std::move(g)) {}

    // Applying it would change nothing (an empty group included).
    bool is_noop() const;
};

struct Step {
    std::string label;
    Change change;

    static Step text(std::string label, std::string path, std::string before, std::string after);
};

inline constexpr std::size_t MAX_STEPS = 200;

struct History {
    std::vector<Step> undo;  // oldest first
    std::vector<Step> redo;  // the most recently undone last

    // Drops a no-op step; otherwise appends it, keeps the newest 200 and
    // empties the redo list.
    void record(Step step);
};

}  // namespace studio::history
