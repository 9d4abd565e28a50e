// The raw-facts table `ext` of a map record: any TOML table, kept whole.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

namespace toml {
inline namespace v3 {
class table;
}  // namespace v3
}  // namespace toml

namespace pack::map {

// A TOML table held read-only. Copies share the one table; the reader keeps
// only tables nested at most MAX_DEPTH deep, so comparing and releasing one
// recurse no deeper than that.
class Ext {
  public:
    static constexpr std::size_t MAX_DEPTH = 256;

    // An empty table.
    Ext();
    // A copy of `table`; none when it is nested deeper than MAX_DEPTH.
    static std::optional<Ext> copy_of(const ::toml::table& table);

    const ::toml::table& table() const { return *table_; }
    bool operator==(const Ext& other) const;

  private:
    explicit Ext(std::shared_ptr<const ::toml::table> table);
    std::shared_ptr<const ::toml::table> table_;
};

// How deep `table` nests tables and arrays (1 for a table of plain values),
// counted without recursion; stops counting past `limit`.
std::size_t depth(const ::toml::table& table, std::size_t limit);

}  // namespace pack::map
