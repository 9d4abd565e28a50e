// The game's keyboard actions and the keys bound to them. Key codes are X11
// key symbol values. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/panic.h"
#include "record/names.h"
#include "runtime/local.h"

namespace ui::keymap {

using KeyCode = std::uint32_t;

// In this order conflicts are searched, stored pairs are written and help
// texts are filled.
enum class Action : std::uint8_t {
    Wait1,
    Wait4,
    EndlessWait,
    EndEndlessWait,
    Minimap,
    Journal,
    SpellBook,
    HeroArmy,
    CentreHero,
    Debug,
    Console,
    Help,
    Language,
    QuickSave,
    QuickLoad,
    LatestAutosave,
    Music,
    Photo,
};

constexpr auto record_names(const Action*) {
    return record::names("Action", "Wait1", "Wait4", "EndlessWait", "EndEndlessWait", "Minimap",
                         "Journal", "SpellBook", "HeroArmy", "CentreHero", "Debug", "Console",
                         "Help", "Language", "QuickSave", "QuickLoad", "LatestAutosave", "Music",
                         "Photo");
}

inline constexpr std::size_t ACTION_COUNT = 18;

// Every action in order.
constexpr std::array<Action, ACTION_COUNT> all_actions() {
    std::array<Action, ACTION_COUNT> out{};
    for (std::size_t i = 0; i < ACTION_COUNT; ++i) out[i] = static_cast<Action>(i);
    return out;
}

// The action's stored name ("QuickSave").
constexpr std::string_view action_name(Action a) {
    return record::to_string(a);
}

struct KeyName {
    std::string_view name;
    KeyCode code;
};

// The 61 keys that can be bound, with the names they are stored by.
extern const std::array<KeyName, 61> KEY_NAMES;

// The key an action has until the player binds another.
KeyCode default_key(Action a);

// The code of a bindable key's name (exact, case-sensitive).
std::optional<KeyCode> key_code(std::string_view name);

// The key's stored name; empty for a key that cannot be bound.
std::string_view key_name(KeyCode key);

// The key as shown to the player: "~" for GraveAccent, "?" for a key without
// a name, else its name.
std::string display(KeyCode key);

using Bindings = std::map<Action, KeyCode>;

// A value with run-time borrow tracking: any number of shared borrows or one
// mutable borrow at a time. A borrow that breaks the rule panics.
template <class T>
class BorrowCell {
  public:
    explicit BorrowCell(T value) : value_(std::move(value)) {}
    BorrowCell(const BorrowCell&) = delete;
    BorrowCell& operator=(const BorrowCell&) = delete;

    class Ref {
      public:
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref() { --cell_->shared_; }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

      private:
        friend class BorrowCell;
        explicit Ref(const BorrowCell& cell) : cell_(&cell) { ++cell_->shared_; }
        const BorrowCell* cell_;
    };

    class RefMut {
      public:
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        ~RefMut() { cell_->mutable_ = false; }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

      private:
        friend class BorrowCell;
        explicit RefMut(BorrowCell& cell) : cell_(&cell) { cell_->mutable_ = true; }
        BorrowCell* cell_;
    };

    Ref borrow() const {
        if (mutable_) fail("already mutably borrowed");
        return Ref(*this);
    }
    RefMut borrow_mut() {
        if (mutable_ || shared_ > 0) fail("already borrowed");
        return RefMut(*this);
    }
    bool borrowed() const { return mutable_ || shared_ > 0; }

  private:
    [[noreturn]] static void fail(const char* what) {
        base::panic(std::string("key bindings ") + what);
    }

    T value_;
    mutable std::size_t shared_ = 0;
    bool mutable_ = false;
};

// Every action on its default key.
Bindings defaults();

// This thread's bindings (the UI thread's), built with every default.
inline constinit local::Local<BorrowCell<Bindings>> BINDINGS{
    [] { return BorrowCell<Bindings>(defaults()); }};

// The action whose new key the options window waits for.
inline constinit local::Local<std::optional<Action>> LISTENING{
    [] { return std::optional<Action>(); }};

// The key bound to `a`, or its default when it has no entry.
KeyCode key(Action a);

// Binds `key` to `a` in `map`. The first other action (in action order) that
// held `key` takes `a`'s old key, and so does its partner when the pair
// EndEndlessWait / QuickSave shared `key`; when `a` is one of that pair and
// shared its old key with its partner, the partner goes with it to `key`
// rather than stay on the key the displaced action takes. The pair never
// trades keys with each other. The caller holds the mutable borrow of
// BINDINGS around the call.
void assign(Bindings& map, Action a, KeyCode key);

// The first action (in action order) bound to `key`, if any.
std::optional<Action> action_on(KeyCode key);

// Every action back on its default key; LISTENING is left alone.
void reset();

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Binds the stored [action, key] pairs on top of the current bindings, in
// order (a later pair for an action wins). A pair naming no action or no
// bindable key is skipped; two actions may end on one key.
void load(const Pairs& pairs);

// The pairs to store: every action whose key differs from its default, in
// action order; empty when all keys are the defaults.
Pairs stored();

}  // namespace ui::keymap
