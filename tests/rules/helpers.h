// Small fixtures shared by the rules tests.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/panic.h"
#include "ka/data/bonus.h"
#include "ka/data/items.h"
#include "ka/data/units.h"
#include "rules/content/content.h"
#include "runtime/i18n.h"

namespace rules::content {
inline void PrintTo(UnitId id, std::ostream* os) {
    *os << "unit " << id.value;
}
inline void PrintTo(ItemId id, std::ostream* os) {
    *os << "item " << id.value;
}
inline void PrintTo(ItemSource s, std::ostream* os) {
    *os << to_string(s);
}
}  // namespace rules::content

namespace ka::data {
inline void PrintTo(const Bonus& b, std::ostream* os) {
    *os << b.debug();
}
}  // namespace ka::data

namespace rules_test {

// Sets this thread's interface language for the object's lifetime.
class LangOverride {
  public:
    explicit LangOverride(i18n::Lang lang) : old_(i18n::OVERRIDE.slot()) {
        i18n::OVERRIDE.slot() = lang;
    }
    ~LangOverride() { i18n::OVERRIDE.slot() = old_; }
    LangOverride(const LangOverride&) = delete;
    LangOverride& operator=(const LangOverride&) = delete;

  private:
    std::optional<i18n::Lang> old_;
};

ka::data::UnitDef unit(std::uint32_t id, std::string name = "", ka::data::Extra extra = {});

ka::data::ArtefactDef item(std::uint32_t id, std::string name = "", ka::data::Extra extra = {});

// The message of the panic that `f` raises, none when it returns; the panic
// report is not written meanwhile.
template <class F>
std::optional<std::string> panic_of(F&& f) {
    const auto old = base::set_panic_hook([](const base::PanicInfo&) {});
    std::optional<std::string> message;
    try {
        f();
    } catch (const base::Panic& p) {
        message = p.info().message;
    }
    base::set_panic_hook(old);
    return message;
}

// A content of the given units with default options.
rules::content::Content content_of(std::vector<ka::data::UnitDef> units,
                                   std::vector<ka::data::ArtefactDef> items = {});

}  // namespace rules_test
