// The studio's one undo history: steps with a label and a change that can be
// applied backwards and forwards, at most 200 of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace studio {

class DocText;

// A whole text held read-only and shared by every holder of the same
// version (undo steps, the span cache, an open document): copying it copies
// no bytes.
class SharedText {
  public:
    SharedText() : text_(std::make_shared<std::string>()) {}
    SharedText(std::string text) : text_(std::make_shared<std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    operator std::string_view() const { return *text_; }
    std::size_t size() const { return text_->size(); }
    bool empty() const { return text_->empty(); }
    // One buffer: equal without reading it.
    bool same(const SharedText& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.same(b) || *a.text_ == *b.text_;
    }
    friend bool operator==(const SharedText& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const SharedText& a, const char* b) { return *a.text_ == b; }

  private:
    friend class DocText;
    // The text to change in place when this is its only holder, else none.
    // Made as a mutable string, so changing it is sound.
    std::string* sole() {
        return text_.use_count() == 1 ? const_cast<std::string*>(text_.get()) : nullptr;
    }

    std::shared_ptr<const std::string> text_;
};

}  // namespace studio

namespace studio::history {

// The whole text of one package text document before and after.
struct Text {
    std::string path;
    SharedText before;
    SharedText after;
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

    static Step text(std::string label, std::string path, SharedText before, SharedText after);
};

inline constexpr std::size_t MAX_STEPS = 200;

struct History {
    std::vector<Step> undo;  // oldest first
    std::vector<Step> redo;  // the most recently undone last

    // Drops a no-op step; otherwise appends it, keeps the newest 200 and
    // empties the redo list. `noop`: known by the caller, else tested.
    void record(Step step, std::optional<bool> noop = std::nullopt);
};

}  // namespace studio::history
