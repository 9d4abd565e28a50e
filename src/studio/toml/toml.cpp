/*
 * Reads TOML into a tree that remembers how it was written, and writes the tree back so that
 * untouched parts keep their spelling, spacing and comments. The parser slices the text between
 * tokens into fields such as lead, prefix, suffix and eol, and numbers entries in reading order.
 * Rendering walks the tree, sorts lines and headers by those numbers, and prints the remembered
 * text where there is some and a default where there is none. The builders leave these fields
 * empty, so new entries take the defaults and the place after their neighbour.
 */
#include "studio/toml/toml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <unordered_map>

namespace studio::toml {

// ---------------------------------------------------------------------------
// Values and tables

Value Value::of_string(std::string s) {
    // `repr` stays empty in values built this way, so text() spells them from the payload.
    Value v;
    v.type = Type::String;
    v.string = std::move(s);
    return v;
}

Value Value::of_integer(std::int64_t i) {
    Value v;
    v.type = Type::Integer;
    v.integer = i;
    return v;
}

Value Value::of_float(double f) {
    Value v;
    v.type = Type::Float;
    v.floating = f;
    return v;
}

Value Value::of_boolean(bool b) {
    Value v;
    v.type = Type::Boolean;
    v.boolean = b;
    return v;
}

Value Value::of_array(std::vector<Value> items) {
    Value v;
    v.type = Type::Array;
    v.items = std::move(items);
    return v;
}

Value Value::of_table(Table table) {
    Value v;
    v.type = Type::InlineTable;
    // The kind is forced, whatever kind the caller's table had, because the renderer decides by it
    // whether a table is printed in braces or under a header.
    table.kind = Table::Kind::Inline;
    v.table = Box<Table>(std::move(table));
    return v;
}

// Drops the spacing, not the spelling: `repr` and `trailing_comma` stay, so 0x10 is still printed
// as 0x10. Array items are cleared as well; the entries of an inline table are left as they are.
void Value::clear_decor() {
    prefix.reset();
    suffix.reset();
    span.reset();
    trailing.reset();
    for (Value& item : items) item.clear_decor();
}

// The entries of a table in insertion order, with a hash index for larger tables. Keys are unique
// because Table::insert refuses a second one. A lookup may build the index even when called
// through a const Table, so concurrent readers of one table need a lock around them.
struct Table::Entries {
    std::vector<std::pair<std::string, Item>> list;
    // Built once a table grows large; dropped by a removal.
    std::unordered_map<std::string, std::size_t> index;

    Entries() = default;
    // The index is not copied; the first lookup in a large copy rebuilds it.
    Entries(const Entries& o) : list(o.list) {}

    // Below this size a linear scan is used and the index is not consulted.
    static constexpr std::size_t INDEXED = 12;

    std::optional<std::size_t> find(std::string_view key) {
        if (list.size() < INDEXED) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].first == key) return i;
            return std::nullopt;
        }
        // The index is either complete or out of date, and comparing sizes tells which: insert
        // extends a complete index, and remove empties it. Code that changes `list` in another way
        // must clear `index` too.
        if (index.size() != list.size()) {
            index.clear();
            for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i].first, i);
        }
        const auto it = index.find(std::string(key));
        if (it == index.end()) return std::nullopt;
        return it->second;
    }
};

Table::Table() = default;
Table::Table(Kind k) : kind(k) {}
// The fields are listed by hand, since the owned entries need a deep copy. A field added to Table
// must be added here, or copies will lose it.
Table::Table(const Table& o)
    : kind(o.kind),
      lead(o.lead),
      header_repr(o.header_repr),
      suffix(o.suffix),
      eol(o.eol),
      position(o.position),
      body_id(o.body_id),
      span(o.span),
      trailing(o.trailing),
      entries_(o.entries_ ? std::make_unique<Entries>(*o.entries_) : nullptr) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(const Table& o) {
    // The copy is finished before the old content is let go. That keeps this table intact if
    // copying throws, and lets `o` be a table nested inside this one.
    if (this != &o) *this = Table(o);
    return *this;
}
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Table::Entries& Table::entries() {
    // Storage is made on the first insertion; until then `entries_` is null, which is why the
    // readers below test it.
    if (!entries_) entries_ = std::make_unique<Entries>();
    return *entries_;
}

std::size_t Table::size() const {
    return entries_ ? entries_->list.size() : 0;
}

const std::string& Table::key_at(std::size_t i) const {
    // `i` must be below size(). Nothing checks it, and an empty table may have no entries object
    // at all.
    return entries_->list[i].first;
}

const Item& Table::item_at(std::size_t i) const {
    return entries_->list[i].second;
}

Item& Table::item_at(std::size_t i) {
    return entries_->list[i].second;
}

const Item* Table::get(std::string_view key) const {
    if (!entries_) return nullptr;
    // The pointer given out leads into the entry list, so a later insert or remove on this table
    // can leave it dangling. Look the key up again after a change, as the parser does.
    const auto i = entries_->find(key);
    return i ? &entries_->list[*i].second : nullptr;
}

Item* Table::get(std::string_view key) {
    if (!entries_) return nullptr;
    const auto i = entries_->find(key);
    return i ? &entries_->list[*i].second : nullptr;
}

bool Table::insert(std::string key, Item item) {
    Entries& e = entries();
    // A key already present keeps its old item, and the caller learns of it only from the false
    // result.
    if (e.find(key)) return false;
    // Must be worked out before the list grows, as the sizes differ afterwards. With 12 indexed
    // entries the new one is added to the index as position 12. With 11 there is no index yet, and
    // the next lookup builds it over 12.
    const bool indexed = e.index.size() == e.list.size() && e.list.size() >= Entries::INDEXED;
    e.list.emplace_back(std::move(key), std::move(item));
    if (indexed) e.index.emplace(e.list.back().first, e.list.size() - 1);
    return true;
}

bool Table::remove(std::string_view key) {
    if (!entries_) return false;
    const auto i = entries_->find(key);
    if (!i) return false;
    // Removing b from { a = 1, b = 2 } hands the space after 2 on to a, which gives { a = 1 } and
    // not { a = 1}.
    auto& list = entries_->list;
    // The last entry of an inline table holds the spacing before "}".
    if (kind == Kind::Inline && *i + 1 == list.size() && *i > 0 && list[*i].second.is_value() &&
        list[*i - 1].second.is_value())
        list[*i - 1].second.kv.value.suffix = list[*i].second.kv.value.suffix;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*i));
    // Entries behind the removed one moved down by one, so the stored positions are wrong. The
    // size test in find would miss this once another entry had been added.
    entries_->index.clear();
    return true;
}

Item Item::of_value(Value v) {
    Item item;
    item.type = Type::Value;
    item.kv.value = std::move(v);
    return item;
}

Item Item::of_table(Table t) {
    Item item;
    item.type = Type::Table;
    item.table = Box<Table>(std::move(t));
    return item;
}

Item Item::of_array(ArrayOfTables a) {
    Item item;
    item.type = Type::Array;
    item.array = std::move(a);
    return item;
}

// ---------------------------------------------------------------------------
// Text of values and keys

namespace {

// The parser and key_text share this test, so a key written bare is read back as the same bare
// key.
bool bare_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Keeps the last two decimal digits: 7 gives "07".
std::string two_digits(unsigned v) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + (v / 10) % 10);
    s[1] = static_cast<char>('0' + v % 10);
    return s;
}

std::string float_text(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    // Without a precision argument to_chars gives the shortest text that reads back as the same
    // double. For 2.0 that is "2", and the ".0" added below keeps it from being read back as an
    // integer.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string date_time_text(const DateTime& dt) {
    std::string s;
    if (dt.date) {
        // TOML years have four digits, so 87 becomes 0087.
        std::string y = std::to_string(dt.date->year);
        s += std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y + "-" +
             two_digits(dt.date->month) + "-" + two_digits(dt.date->day);
    }
    if (dt.time) {
        if (!s.empty()) s += "T";
        s += two_digits(dt.time->hour) + ":" + two_digits(dt.time->minute) + ":" +
             two_digits(dt.time->second);
        if (dt.time->nanosecond) {
            // The fraction is padded to nine digits on the left, then trailing zeroes go: 5000000
            // gives "005000000" and prints as .005. The trimming stops in time because zero
            // nanoseconds were excluded above.
            std::string ns = std::to_string(dt.time->nanosecond);
            ns = std::string(9 - ns.size(), '0') + ns;
            while (ns.back() == '0') ns.pop_back();
            s += "." + ns;
        }
    }
    if (dt.offset) {
        if (*dt.offset == 0) {
            s += "Z";
        } else {
            // Hours and minutes come from the magnitude, so the sign is written once: -330 gives
            // -05:30.
            const int m = *dt.offset < 0 ? -*dt.offset : *dt.offset;
            s += (*dt.offset < 0 ? "-" : "+") + two_digits(static_cast<unsigned>(m / 60)) + ":" +
                 two_digits(static_cast<unsigned>(m % 60));
        }
    }
    return s;
}

// Declared early because text() and render_inline call each other for nested values.
void render_inline(const Table& table, std::string& out);

}  // namespace

std::string quote(std::string_view s) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (const char c : s) {
        // Compared as unsigned, since char may be signed and the bytes of a multi-byte character
        // would then fall below 0x20. Those bytes are copied as they are.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    out += "\\u00";
                    out += HEX[u >> 4];
                    out += HEX[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string key_text(std::string_view part) {
    // The empty test is needed because all_of holds for an empty range, and an empty key is valid
    // only in quotes.
    if (!part.empty() && std::all_of(part.begin(), part.end(), bare_byte)) return std::string(part);
    return quote(part);
}

std::string Value::text() const {
    // A scalar that was read keeps its own spelling, such as 1_000 or a literal string. Code that
    // changes the payload of a parsed value in place must also reset `repr`, or the old text is
    // printed.
    switch (type) {
        case Type::String:
            return repr ? *repr : quote(string);
        case Type::Integer:
            return repr ? *repr : std::to_string(integer);
        case Type::Float:
            return repr ? *repr : float_text(floating);
        case Type::Boolean:
            return repr ? *repr : (boolean ? "true" : "false");
        case Type::DateTime:
            return repr ? *repr : date_time_text(date_time);
        case Type::Array: {
            std::string out = "[";
            for (std::size_t k = 0; k < items.size(); ++k) {
                const Value& item = items[k];
                // Without remembered spacing, the first item touches the bracket and later ones
                // follow a space: [1, 2, 3].
                out += item.prefix ? *item.prefix : (k == 0 ? "" : " ");
                out += item.text();
                if (item.suffix) out += *item.suffix;
                // The last item gets a comma only when `trailing_comma` is set, so a list written
                // with a final comma keeps it.
                if (k + 1 < items.size() || trailing_comma) out += ',';
            }
            if (trailing) out += *trailing;
            out += ']';
            return out;
        }
        case Type::InlineTable: {
            std::string out;
            if (table)
                render_inline(**table, out);
            else
                out = "{}";
            return out;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------
// Rendering

namespace {

// A key-value line of a body with its key path below the body's table.
struct Leaf {
    const KeyValue* kv;
    // These views point at key strings held by the tables, so the tree must not change while a
    // leaf is in use. `order` is filled in later by order_by_position.
    std::vector<std::string_view> path;
    std::size_t order;
};

void collect_leaves(const Table& table, std::vector<std::string_view>& path,
                    std::vector<Leaf>& out) {
    // Tables without a line of their own are flattened into paths: a table `a` holding b = 1 gives
    // one leaf with the path a, b. Header tables and arrays of tables are passed over.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Item& item = table.item_at(i);
        path.push_back(table.key_at(i));
        if (item.is_value()) {
            // The path is copied here, as the shared one is popped again right after.
            out.push_back({&item.kv, path, 0});
        } else if (item.is_table() && (item.table->kind == Table::Kind::Dotted ||
                                       item.table->kind == Table::Kind::Implicit ||
                                       item.table->kind == Table::Kind::Inline)) {
            collect_leaves(*item.table, path, out);
        }
        path.pop_back();
    }
}

// Orders leaves (or tables) by remembered position, those without one right
// after the one before them.
template <class T, class Pos>
void order_by_position(std::vector<T>& list, Pos pos) {
    // With positions 5, none and 3 the orders become 5, 5 and 3, so the third entry moves to the
    // front and the new one stays right behind its neighbour. An entry at the head of the list
    // without a position gets 0 and stays first.
    std::size_t last = 0;
    for (T& e : list) {
        if (const auto p = pos(e)) last = *p;
        e.order = last;
    }
    // The sort must be stable: an unplaced entry shares its order with the one before it, and only
    // their sequence keeps them apart.
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.order < b.order; });
}

std::string dotted(const std::vector<std::string_view>& path) {
    std::string s;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) s += '.';
        // Parts are quoted one at a time, so a dot inside a part is not taken for a separator: a
        // and b.c give a."b.c".
        s += key_text(path[i]);
    }
    return s;
}

void render_leaf(const Leaf& leaf, std::string& out, const std::string* eol) {
    // A null `eol` selects the form used inside braces, with a space before the key by default and
    // no line end. Otherwise the leaf is a line of its own.
    const KeyValue& kv = *leaf.kv;
    // A file's last line may have been read without a line break; an entry added behind it would
    // otherwise be glued to its value.
    if (eol && !out.empty() && out.back() != '\n') out += *eol;
    if (kv.lead)
        out += *kv.lead;
    else if (!eol)
        out += ' ';
    // The spelling as read wins over the path, which keeps quotes and spaces around dots. Renaming
    // an entry in the tree therefore needs `key_repr` reset as well.
    out += kv.key_repr ? *kv.key_repr : dotted(leaf.path);
    out += kv.key_suffix ? *kv.key_suffix : " ";
    out += '=';
    out += kv.value.prefix ? *kv.value.prefix : " ";
    out += kv.value.text();
    if (kv.value.suffix) out += *kv.value.suffix;
    if (eol) out += kv.eol ? *kv.eol : *eol;
}

std::vector<Leaf> ordered_leaves(const Table& table) {
    std::vector<Leaf> leaves;
    std::vector<std::string_view> path;
    collect_leaves(table, path, leaves);
    order_by_position(leaves, [](const Leaf& l) { return l.kv->position; });
    return leaves;
}

void render_inline(const Table& table, std::string& out) {
    out += '{';
    const std::vector<Leaf> leaves = ordered_leaves(table);
    for (std::size_t k = 0; k < leaves.size(); ++k) {
        if (k) out += ',';
        render_leaf(leaves[k], out, nullptr);
    }
    // After a parse, the space before the brace sits in the last entry's suffix and `trailing` is
    // an empty string. The default space is meant for built tables: { a = 1 }, but {} when there
    // are no entries.
    if (table.trailing)
        out += *table.trailing;
    else if (!leaves.empty())
        out += ' ';
    out += '}';
}

// One header line to print. Its leaves are moved in by Document::render before sorting, so that a
// header takes its body along.
struct Header {
    const Table* table;
    std::vector<std::string_view> path;
    bool array;
    std::size_t order;
    std::vector<Leaf> leaves;
};

// Collects the header tables in document order, depth first, and every
// key-value line into the body it belongs to (index 0 is the root's body,
// header k's body is k + 1).
struct Walk {
    std::vector<Header> headers;
    std::vector<std::vector<Leaf>> bodies{1};
    // Leads from a `body_id` given by the parser to an index in `bodies`, which lets a line find
    // the header it was written under.
    std::unordered_map<std::size_t, std::size_t> by_id;

    // First of two passes, and it must meet headers in exactly the order in which lines() meets
    // them, because lines() numbers bodies by counting. A change to the traversal in one has to be
    // made in the other.
    void tables(const Table& table, std::vector<std::string_view>& path) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Item& item = table.item_at(i);
            path.push_back(table.key_at(i));
            const auto add = [&](const Table& t, bool array) {
                // The header is not in the list yet, so its size plus one is the body index the
                // header is about to get; index 0 belongs to the root.
                if (t.body_id) by_id.emplace(*t.body_id, headers.size() + 1);
                headers.push_back({&t, path, array, 0, {}});
            };
            if (item.is_table() && item.table->kind != Table::Kind::Inline) {
                if (item.table->kind == Table::Kind::Header) add(*item.table, false);
                // Implicit and dotted tables get no header of their own, but headers below them
                // still have to be found.
                tables(*item.table, path);
            } else if (item.is_array_of_tables()) {
                for (const Table& t : item.array.tables) {
                    add(t, true);
                    tables(t, path);
                }
            }
            path.pop_back();
        }
    }

    // `body`: the index of the header table above, `rel` the key path below it.
    void lines(const Table& table, std::size_t body, std::vector<std::string_view>& rel,
               std::size_t& next) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Item& item = table.item_at(i);
            rel.push_back(table.key_at(i));
            if (item.is_value()) {
                // A line normally belongs to the header above it in the tree, but `kv.body` takes
                // precedence. After [a.b.c], then [a] with b.d = {}, a later [a.b] turns b into a
                // header table; d must still be printed under [a], where it was written as b.d. If
                // the header it names is no longer in the tree, the tree's own answer stands.
                std::size_t owner = body;
                if (item.kv.body) {
                    if (*item.kv.body == 0)
                        owner = 0;
                    else if (const auto it = by_id.find(*item.kv.body); it != by_id.end())
                        owner = it->second;
                }
                bodies[owner].push_back({&item.kv, rel, 0});
            } else if (item.is_table() && item.table->kind != Table::Kind::Inline) {
                if (item.table->kind == Table::Kind::Header) {
                    // Key paths are relative to the nearest header, so a fresh path starts here.
                    // `next` is advanced before the call is entered, so headers nested below take
                    // the numbers that follow.
                    std::vector<std::string_view> inner;
                    lines(*item.table, next++, inner, next);
                } else {
                    // No header here, so the lines stay in the current body with the longer key
                    // path: x.y = 1.
                    lines(*item.table, body, rel, next);
                }
            } else if (item.is_array_of_tables()) {
                for (const Table& t : item.array.tables) {
                    std::vector<std::string_view> inner;
                    lines(t, next++, inner, next);
                }
            }
            rel.pop_back();
        }
    }
};

}  // namespace

std::string Document::render() const {
    Walk walk;
    std::vector<std::string_view> path;
    walk.tables(*root_, path);
    // One body for the root and one per header. This has to happen between the passes: the first
    // pass finds the count and the second writes into the slots.
    walk.bodies.resize(walk.headers.size() + 1);
    std::size_t next = 1;
    walk.lines(*root_, 0, path, next);
    // Text kept from a file without entries comes before everything, so new entries land below its
    // opening comment.
    std::string out = preamble_;
    const auto body = [&](std::vector<Leaf>& leaves) {
        order_by_position(leaves, [](const Leaf& l) { return l.kv->position; });
        for (const Leaf& leaf : leaves) render_leaf(leaf, out, &eol_);
    };
    body(walk.bodies[0]);
    // Bodies are indexed in walk order, which holds only until the headers are sorted below, so
    // they are handed over first.
    for (std::size_t k = 0; k < walk.headers.size(); ++k)
        walk.headers[k].leaves = std::move(walk.bodies[k + 1]);
    order_by_position(walk.headers, [](const Header& h) { return h.table->position; });
    for (Header& h : walk.headers) {
        const Table& t = *h.table;
        if (!out.empty() && out.back() != '\n') out += eol_;
        // A header without remembered text before it gets one blank line above, except at the very
        // start of the output.
        if (t.lead)
            out += *t.lead;
        else if (!out.empty())
            out += eol_;
        out += h.array ? "[[" : "[";
        out += t.header_repr ? *t.header_repr : dotted(h.path);
        out += h.array ? "]]" : "]";
        if (t.suffix) out += *t.suffix;
        out += t.eol ? *t.eol : eol_;
        body(h.leaves);
    }
    out += trailing_;
    return out;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// How deep the package loader lets tables and arrays nest, and how many
// values toml++ lets nest inside each other.
constexpr std::size_t MAX_NESTING = 256;
// Counted apart from MAX_NESTING: this one counts values being read inside each other, while the
// other also counts the parts of headers and dotted keys.
constexpr std::size_t MAX_NESTED_VALUES = 256;
// toml++ looks at most this many characters ahead to tell a value's type.
constexpr std::size_t HISTORY = 128;

// The length of the UTF-8 sequence at `i`, or 0 when it is not well formed.
std::size_t utf8_length(std::string_view t, std::size_t i) {
    // The range of the second byte depends on the first. That is what rules out overlong forms
    // (C0, C1, E0 80), surrogates (ED A0) and values past U+10FFFF (F4 90). A sequence cut off by
    // the end of the text gives 0 as well.
    const auto b0 = static_cast<unsigned char>(t[i]);
    if (b0 < 0x80) return 1;
    const auto cont = [&](std::size_t k, unsigned lo, unsigned hi) {
        if (i + k >= t.size()) return false;
        const auto b = static_cast<unsigned char>(t[i + k]);
        return b >= lo && b <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (b0 == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF)
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xF0)
        return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3)
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (b0 == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// `len` must come from utf8_length, as nothing is checked again here. E2 80 A8 gives 0x2000 + 0 +
// 0x28, which is 0x2028.
char32_t code_point(std::string_view t, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(t[i + k]));
    };
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
    }
}

// These characters look like blanks but are not TOML white space, so between tokens the parser
// reports them by name. U+FEFF is among them; the parser steps over it only at the very start of a
// document.
bool wide_horizontal_space(char32_t c) {
    return c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
           c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

bool wide_vertical_space(char32_t c) {
    return c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool hex_digit(char c) {
    return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The character must have passed hex_digit; anything else gives a meaningless number.
int hex_value(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool control(unsigned char u) {
    return u <= 0x1F || u == 0x7F;
}

// Tab is the one control character let through, as comments and strings may hold it unescaped.
bool nontab_control(unsigned char u) {
    return u <= 0x08 || (u >= 0x0A && u <= 0x1F) || u == 0x7F;
}

// A recursive descent parser for one text, used once. Methods advance `i_` and report failure by
// returning false or null after recording `error`. The first error recorded is the one kept, so
// callers can pass a failure up, or call fail again, without hiding the cause.
class Parser {
  public:
    explicit Parser(std::string_view text) : t_(text) {}

    std::optional<ParseError> error;

    // Every byte must belong to well-formed UTF-8.
    bool check_utf8() {
        // Runs before the parsing proper. Later code takes sequence lengths straight from
        // utf8_length, and a length of 0 there would stop its loops from moving on.
        std::size_t i = 0;
        while (i < t_.size()) {
            if (static_cast<unsigned char>(t_[i]) < 0x80) {
                ++i;
                continue;
            }
            const std::size_t n = utf8_length(t_, i);
            if (n == 0) return fail_at(i, "invalid UTF-8");
            i += n;
        }
        return true;
    }

    bool document(Table& root, std::string& trailing, std::string& eol) {
        if (!check_utf8()) return false;
        // Start of the text not yet given to an entry. Blank lines, comments and indentation
        // gather from here and become the lead of the next header or key, or the document's
        // trailing text at the end.
        std::size_t lead_start = 0;
        // The byte order mark is stepped over, while `lead_start` stays at 0, so the mark is kept
        // in the first lead and written back.
        if (t_.starts_with("\xEF\xBB\xBF")) i_ = 3;
        // The first line break sets the ending used for new lines; existing lines keep their own
        // in `eol`, so a file with mixed endings is not rewritten.
        const std::size_t first_lf = t_.find('\n');
        if (first_lf != std::string_view::npos && first_lf > 0 && t_[first_lf - 1] == '\r')
            eol = "\r\n";
        Table* current = &root;
        std::size_t table_depth = 0;
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == ' ' || c == '\t') {
                ++i_;
                continue;
            }
            if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                if (!line_break()) return false;
                continue;
            }
            if (c == '#') {
                if (!comment()) return false;
                continue;
            }
            if (wide_space_here()) return fail("expected space or tab");
            if (c == '[') {
                const std::size_t start = i_;
                Table* t = header(root, table_depth);
                if (!t) return false;
                t->lead = std::string(t_.substr(lead_start, start - lead_start));
                // Headers and entries share one counter. It is raised before use, so no header
                // gets the id 0, which stands for the root's body.
                t->position = ++counter_;
                t->body_id = *t->position;
                body_ = *t->body_id;
                lead_start = i_;
                current = t;
                continue;
            }
            if (bare_byte(c) || c == '"' || c == '\'') {
                const std::size_t start = i_;
                KeyValue* kv = key_value(*current, table_depth, nullptr);
                if (!kv) return false;
                // Filled in here, before another insertion can move the entry that `kv` points at.
                kv->lead = std::string(t_.substr(lead_start, start - lead_start));
                kv->position = ++counter_;
                kv->body = body_;
                const std::size_t value_end = i_;
                skip_spaces();
                if (error) return false;
                if (i_ < t_.size() && t_[i_] == '#') {
                    if (!comment_text()) return false;
                } else if (i_ < t_.size() && !is_line_break_start()) {
                    return fail("expected a comment or whitespace");
                }
                // Spaces and comment behind the value go together: for a = 1  # x the suffix is "
                // # x". They stay on the line when the value is replaced, provided the suffix is
                // kept.
                kv->value.suffix = std::string(t_.substr(value_end, i_ - value_end));
                const std::size_t eol_start = i_;
                // At the end of the text `eol` becomes an empty string, which tells the renderer
                // that this line had no break.
                if (i_ < t_.size() && !line_break()) return false;
                kv->eol = std::string(t_.substr(eol_start, i_ - eol_start));
                lead_start = i_;
                continue;
            }
            return fail("expected keys, tables, whitespace or comments");
        }
        trailing = std::string(t_.substr(lead_start));
        return true;
    }

    bool lone_value(Value& out) {
        // The text must be the value and nothing else: a blank before it is refused as a
        // terminator, and one after it fails the end test. Spaces and line breaks inside an array
        // are still fine.
        if (!check_utf8()) return false;
        if (t_.empty()) return fail("expected a value");
        if (terminator_here()) return fail("expected a value");
        if (!value(out, 0)) return false;
        if (i_ != t_.size()) return fail("expected the end of the value");
        return true;
    }

  private:
    std::string_view t_;
    std::size_t i_ = 0;
    std::size_t counter_ = 0;
    std::size_t nested_values_ = 0;
    std::size_t body_ = 0;  // the body_id of the header above

    bool fail_at(std::size_t at, std::string message) {
        // Later failures are ignored, as they are mostly consequences of the first. The position
        // is clamped so that it can serve as an offset into the text.
        if (!error) error = ParseError{std::move(message), std::min(at, t_.size())};
        return false;
    }
    bool fail(std::string message) { return fail_at(i_, std::move(message)); }

    bool eof() const { return i_ >= t_.size(); }

    // The non-ASCII white space toml++ knows, at `at`.
    bool wide_space_at(std::size_t at, bool vertical_too) const {
        // ASCII is settled at once. Past this test the byte starts a checked multi-byte sequence,
        // as long as `at` is on a character boundary.
        if (at >= t_.size() || static_cast<unsigned char>(t_[at]) < 0x80) return false;
        const std::size_t n = utf8_length(t_, at);
        const char32_t c = code_point(t_, at, n);
        return wide_horizontal_space(c) || (vertical_too && wide_vertical_space(c));
    }
    bool wide_space_here() const { return wide_space_at(i_, false); }

    bool terminator_at(std::size_t at) const {
        // The end of the text does not count as a terminator here, so callers test eof() beside
        // it.
        if (at >= t_.size()) return false;
        const char c = t_[at];
        // The range from \n to \r takes in \v and \f too. They end a token, and line_break then
        // refuses them with its own message.
        if (c == ' ' || c == '\t' || (c >= '\n' && c <= '\r') || c == ']' || c == '}' || c == ',' ||
            c == '#')
            return true;
        return wide_space_at(at, true);
    }
    bool terminator_here() const { return terminator_at(i_); }

    bool is_line_break_start() const {
        const char c = t_[i_];
        return c >= '\n' && c <= '\r';
    }

    // Spaces and tabs; wide white space is refused.
    bool skip_spaces() {
        // The result tells whether something was skipped, not whether it went well; callers look
        // at `error` afterwards.
        bool any = false;
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == ' ' || c == '\t') {
                ++i_;
                any = true;
            } else if (wide_space_here()) {
                fail("expected space or tab");
                return any;
            } else {
                break;
            }
        }
        return any;
    }

    // A line break at i_ (the caller saw \n, \r, \v or \f).
    bool line_break() {
        const char c = t_[i_];
        if (c == '\n') {
            ++i_;
            return true;
        }
        if (c == '\r') {
            // \r\n is taken as one break, and a lone \r is an error.
            if (i_ + 1 < t_.size() && t_[i_ + 1] == '\n') {
                i_ += 2;
                return true;
            }
            return fail("expected '\\n' after '\\r'");
        }
        if (c == '\v' || c == '\f') return fail("vertical tabs and form-feeds are not line breaks");
        return false;
    }

    bool try_line_break(bool& broke) {
        // Here the result means success and `broke` tells whether a break was consumed. Finding
        // none, or being at the end, is not a failure.
        broke = false;
        if (eof()) return true;
        const char c = t_[i_];
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            if (!line_break()) return false;
            broke = true;
        }
        return true;
    }

    // A comment from '#' up to (not including) its line break.
    bool comment_text() {
        // Steps over the '#', so it must be called with `i_` on one. The break is left unread
        // because a value's suffix and its `eol` are kept apart.
        ++i_;
        while (i_ < t_.size()) {
            const auto u = static_cast<unsigned char>(t_[i_]);
            if (u == '\n') return true;
            if (u == '\r') {
                if (i_ + 1 < t_.size() && t_[i_ + 1] == '\n') return true;
                return fail("expected '\\n' after '\\r'");
            }
            if (u == '\v' || u == '\f')
                return fail("vertical tabs and form-feeds are not line breaks");
            if (nontab_control(u)) return fail("control characters are not allowed in comments");
            ++i_;
        }
        return true;
    }

    // A comment with its line break.
    bool comment() {
        if (!comment_text()) return false;
        if (!eof()) return line_break();
        return true;
    }

    // --- keys

    struct Segment {
        // `name` is the key with quotes and escapes resolved, while `start` and `end` bound its
        // raw spelling without the spaces around it.
        std::string name;
        std::size_t start;
        std::size_t end;
    };

    bool key(std::vector<Segment>& parts) {
        // Reads dotted parts until something other than a dot follows. Spaces around dots are
        // allowed, so a . "b c" gives a and b c, and spaces after the last part are consumed as
        // well. A dot at the end of the text is an error.
        parts.clear();
        while (true) {
            if (eof()) return fail("expected a key");
            const std::size_t start = i_;
            std::string name;
            const char c = t_[i_];
            if (bare_byte(c)) {
                while (i_ < t_.size() && bare_byte(t_[i_])) ++i_;
                name = std::string(t_.substr(start, i_ - start));
            } else if (c == '"' || c == '\'') {
                // Strings in keys share the value reader, so the three-quote form is recognised
                // first and then refused at the key's start.
                bool multi = false;
                if (!string(name, multi)) return false;
                if (multi) return fail_at(start, "multi-line strings are not allowed in keys");
            } else {
                return fail("expected a bare key or a quoted key");
            }
            parts.push_back({std::move(name), start, i_});
            skip_spaces();
            if (error) return false;
            if (eof() || t_[i_] != '.') return true;
            ++i_;
            skip_spaces();
            if (error) return false;
            if (eof()) return fail("expected a key");
        }
    }

    // --- tables

    // A header line; gives the table it opens.
    Table* header(Table& root, std::size_t& table_depth) {
        // The whole header line is read and checked before the tree is touched; only then are
        // parents found or made and the table opened.
        const std::size_t start = i_;
        ++i_;
        // The comma form records the error and still returns null from a method that gives a
        // pointer.
        if (eof()) return fail("unexpected end of text in a table header"), nullptr;
        const bool spaced = skip_spaces();
        if (error) return nullptr;
        if (eof()) return fail("unexpected end of text in a table header"), nullptr;
        bool array = false;
        if (t_[i_] == '[') {
            if (spaced) return fail("the brackets of [[array-of-tables]] must touch"), nullptr;
            array = true;
            ++i_;
            skip_spaces();
            if (error) return nullptr;
            if (eof()) return fail("unexpected end of text in a table header"), nullptr;
        }
        if (t_[i_] == ']') return fail("a table header needs a key"), nullptr;
        // The raw key text starts right behind the brackets, so the spaces in [ a . b ] are part
        // of it and come back when rendered.
        const std::size_t repr_start = array ? start + 2 : start + 1;
        std::vector<Segment> parts;
        if (!key(parts)) return nullptr;
        skip_spaces();
        if (error) return nullptr;
        if (eof() || t_[i_] != ']') return fail("expected ']'"), nullptr;
        const std::size_t repr_end = i_;
        if (array) {
            ++i_;
            if (eof() || t_[i_] != ']') return fail("expected ']'"), nullptr;
        }
        ++i_;
        const std::size_t header_end = i_;
        skip_spaces();
        if (error) return nullptr;
        const std::size_t suffix_start = header_end;
        if (!eof()) {
            if (t_[i_] == '#') {
                if (!comment_text()) return nullptr;
            } else if (!is_line_break_start()) {
                return fail("expected a comment or whitespace"), nullptr;
            }
        }
        const std::size_t eol_start = i_;
        if (!eof() && !line_break()) return nullptr;

        // An array adds a level of its own: [a.b] counts 2 and [[a.b]] counts 3. Entries in the
        // body start from this depth.
        table_depth = parts.size() + (array ? 1 : 0);
        if (table_depth > MAX_NESTING)
            return fail_at(start, "tables and arrays nest too deep"), nullptr;

        Table* parent = &root;
        // Missing parents are made as implicit tables, which a later header may still open. For an
        // array of tables the path goes on in its newest element: after two [[a]] headers, [a.b]
        // belongs to the second.
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
            Item* item = parent->get(parts[k].name);
            if (!item) {
                parent->insert(parts[k].name, Item::of_table(Table(Table::Kind::Implicit)));
                // Looked up again after inserting, because insert gives no pointer to the new
                // item.
                parent = &*parent->get(parts[k].name)->table;
            } else if (item->is_table()) {
                parent = &*item->table;
            } else if (item->is_array_of_tables()) {
                parent = &item->array.tables.back();
            } else {
                return fail_at(start, "cannot redefine an existing value as a table"), nullptr;
            }
        }
        const std::string& last = parts.back().name;
        Item* item = parent->get(last);
        Table* made = nullptr;
        // Three ways to open a name: another [[a]] adds an element, [a] after [a.b] promotes the
        // implicit table, and an unused name makes a new one. A second [a], or [a] after a dotted
        // key made it, is refused.
        if (item) {
            if (array && item->is_array_of_tables()) {
                item->array.tables.emplace_back(Table::Kind::Header);
                made = &item->array.tables.back();
            } else if (!array && item->is_table() && item->table->kind == Table::Kind::Implicit &&
                       only_tables(*item->table)) {
                made = &*item->table;
                made->kind = Table::Kind::Header;
            } else {
                return fail_at(start, "cannot redefine an existing key"), nullptr;
            }
        } else if (array) {
            ArrayOfTables a;
            a.tables.emplace_back(Table::Kind::Header);
            parent->insert(last, Item::of_array(std::move(a)));
            made = &parent->get(last)->array.tables.back();
        } else {
            parent->insert(last, Item::of_table(Table(Table::Kind::Header)));
            made = &*parent->get(last)->table;
        }
        made->header_repr = std::string(t_.substr(repr_start, repr_end - repr_start));
        made->suffix = std::string(t_.substr(suffix_start, eol_start - suffix_start));
        made->eol = std::string(t_.substr(eol_start, i_ - eol_start));
        made->span = Range{start, header_end};
        return made;
    }

    // What toml++ lets a header promote: an implicit table holding tables only.
    static bool only_tables(const Table& t) {
        // An empty table passes. A value passes only if it is an inline table or a non-empty array
        // made up of inline tables, so one plain a = 1 is enough to refuse the promotion.
        for (std::size_t k = 0; k < t.size(); ++k) {
            const Item& item = t.item_at(k);
            if (item.is_table() || item.is_array_of_tables()) continue;
            const Value& v = item.kv.value;
            if (v.type == Value::Type::InlineTable) continue;
            if (v.type == Value::Type::Array && !v.items.empty() &&
                std::all_of(v.items.begin(), v.items.end(),
                            [](const Value& e) { return e.type == Value::Type::InlineTable; }))
                continue;
            return false;
        }
        return true;
    }

    // key = value into `table` (of a body, or of an inline table when
    // `inline_table` is set); gives the new entry. Stops right after the value.
    KeyValue* key_value(Table& table, std::size_t depth, Table* inline_table) {
        std::vector<Segment> parts;
        if (!key(parts)) return nullptr;
        // Bounds of the raw key; the spaces between its last part and '=' become `key_suffix`.
        const std::size_t key_start = parts.front().start, key_end = parts.back().end;
        const std::size_t suffix_end = i_;
        skip_spaces();
        if (error) return nullptr;
        if (eof()) return fail("expected '='"), nullptr;
        if (t_[i_] != '=') return fail("expected '='"), nullptr;
        const std::size_t eq = i_;
        ++i_;
        skip_spaces();
        if (error) return nullptr;
        if (eof()) return fail("expected a value"), nullptr;
        // value() expects a character that can start a value, so something like a = # or a = , has
        // to be caught here.
        if (terminator_here()) return fail("expected a value"), nullptr;
        (void)inline_table;

        // The last key part adds no level. Under [t], at depth 1, the entry x.y.z = 1 puts its
        // value at 1 + 3 - 1 = 3.
        const std::size_t value_depth = depth + parts.size() - 1;
        if (value_depth > MAX_NESTING)
            return fail_at(key_start, "tables and arrays nest too deep"), nullptr;

        Table* into = &table;
        // Dotted parents may be extended as long as no header or brace has defined them: a.b = 1
        // and a.c = 2 share one table, while a = {} followed by a.b = 1 is refused.
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
            Item* item = into->get(parts[k].name);
            if (!item) {
                into->insert(parts[k].name, Item::of_table(Table(Table::Kind::Dotted)));
                into = &*into->get(parts[k].name)->table;
            } else if (item->is_table() && (item->table->kind == Table::Kind::Dotted ||
                                            item->table->kind == Table::Kind::Implicit)) {
                into = &*item->table;
            } else {
                return fail_at(parts[k].start, "cannot redefine an existing key as a dotted key"),
                       nullptr;
            }
        }
        // Tested before the value is read. insert would keep the old entry silently, and the
        // pointer returned at the end would then lead to the wrong one.
        if (into->get(parts.back().name)) return fail("cannot redefine an existing key"), nullptr;
        const std::size_t value_start = i_;
        Value v;
        if (!value(v, value_depth)) return nullptr;
        // The spacing behind '=' belongs to the value, the spacing in front of it to the key.
        v.prefix = std::string(t_.substr(eq + 1, value_start - eq - 1));
        Item item = Item::of_value(std::move(v));
        item.kv.key_repr = std::string(t_.substr(key_start, key_end - key_start));
        item.kv.key_suffix = std::string(t_.substr(key_end, eq - key_end));
        (void)suffix_end;
        item.kv.key_span = Range{key_start, key_end};
        into->insert(parts.back().name, std::move(item));
        // Good until the next insertion into that table or one around it, so callers complete the
        // entry straight away.
        return &into->get(parts.back().name)->kv;
    }

    // --- values

    struct DepthScope {
        // Restores the counter on whichever return leaves value(), so siblings do not add up; only
        // nesting counts.
        std::size_t& n;
        explicit DepthScope(std::size_t& c) : n(c) { ++n; }
        ~DepthScope() { --n; }
    };

    // A value at i_ (not at a terminator); `depth` is the nesting of the
    // tables and arrays around it, as the loader counts it.
    bool value(Value& out, std::size_t depth) {
        const DepthScope scope(nested_values_);
        if (nested_values_ > MAX_NESTED_VALUES) return fail("values nest too deep");
        const std::size_t start = i_;
        const auto u = static_cast<unsigned char>(t_[i_]);
        // Reads `t_[i_]` without an end test, so callers make sure there is a character.
        if (control(u)) return fail("unexpected control character");
        if (t_[i_] == '_') return fail("values may not begin with underscores");
        bool ok = false;
        bool done = false;
        switch (t_[i_]) {
            case '[':
                ok = array(out, depth);
                done = true;
                break;
            case '{':
                ok = inline_table(out, depth);
                done = true;
                break;
            case '.':
                return fail("expected a decimal digit before '.'");
            case '"':
            case '\'': {
                bool multi = false;
                out.type = Value::Type::String;
                ok = string(out.string, multi);
                done = true;
                break;
            }
            default: {
                // Clearing bit 0x20 folds the case, so True also goes to boolean(), where it fails
                // with a message that names the expected word. What matches no case here is left
                // to number_or_date.
                const char up = static_cast<char>(u & ~0x20u);
                if (up == 'F' || up == 'T') {
                    ok = boolean(out);
                    done = true;
                } else if (up == 'I' || up == 'N') {
                    ok = inf_or_nan(out);
                    done = true;
                }
            }
        }
        if (!done) ok = number_or_date(out);
        if (!ok) return false;
        out.span = Range{start, i_};
        // Arrays and inline tables get no raw text. They are rebuilt from their children when
        // printed, so that a change in one child shows.
        if (out.type != Value::Type::Array && out.type != Value::Type::InlineTable)
            out.repr = std::string(t_.substr(start, i_ - start));
        return true;
    }

    bool expect_word(std::string_view word) {
        if (t_.substr(i_, word.size()) != word) {
            // toml++ stops at the first differing character or the end.
            std::size_t k = 0;
            while (k < word.size() && i_ + k < t_.size() && t_[i_ + k] == word[k]) ++k;
            // The error points at the first wrong character: for trie it moves two on, to the i.
            i_ += k;
            return fail("expected '" + std::string(word) + "'");
        }
        i_ += word.size();
        return true;
    }

    bool boolean(Value& out) {
        const bool truth = t_[i_] == 't' || t_[i_] == 'T';
        if (!expect_word(truth ? "true" : "false")) return false;
        // Without this test trueish would be read as true with text left over.
        if (!eof() && !terminator_here()) return fail("expected a value terminator");
        out.type = Value::Type::Boolean;
        out.boolean = truth;
        return true;
    }

    bool inf_or_nan(Value& out) {
        // Also reached from number_or_date for +inf and -inf, with `i_` still on the sign. The
        // sign has no effect on nan, though its spelling survives in `repr`.
        const bool negative = t_[i_] == '-';
        if (negative || t_[i_] == '+') {
            ++i_;
            if (eof()) return fail("unexpected end of text");
        }
        const bool inf = t_[i_] == 'i' || t_[i_] == 'I';
        if (!expect_word(inf ? "inf" : "nan")) return false;
        if (!eof() && !terminator_here()) return fail("expected a value terminator");
        out.type = Value::Type::Float;
        out.floating = inf ? (negative ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity())
                           : std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    // The next code point's length at `at`.
    std::size_t cp_len(std::size_t at) const {
        // Relies on check_utf8 having passed, so the length is at least 1 and loops that add it
        // move on.
        const auto u = static_cast<unsigned char>(t_[at]);
        return u < 0x80 ? 1 : utf8_length(t_, at);
    }

    // Numbers, dates and times: the type is told from a look at what follows,
    // as toml++ does.
    bool number_or_date(Value& out) {
        // What the look ahead noticed, one bit per fact. The begins_ bits describe the first
        // character, the others that something occurred. A leading sign also sets has_plus or
        // has_minus, so the cases for signed numbers list both.
        enum : int {
            has_digits = 1,
            has_b = 1 << 1,
            has_e = 1 << 2,
            has_o = 1 << 3,
            has_p = 1 << 4,
            has_t = 1 << 5,
            has_x = 1 << 6,
            has_z = 1 << 7,
            has_colon = 1 << 8,
            has_plus = 1 << 9,
            has_minus = 1 << 10,
            has_dot = 1 << 11,
            begins_sign = 1 << 12,
            begins_digit = 1 << 13,
            begins_zero = 1 << 14,
            signs_msk = has_plus | has_minus,
            bdigit_msk = has_digits | begins_digit,
            bzero_msk = bdigit_msk | begins_zero,
        };
        int traits = 0;
        const auto any = [&](int m) { return (traits & m) != 0; };
        const auto none = [&](int m) { return (traits & m) == 0; };
        const char first = t_[i_];
        if (digit(first)) {
            traits |= begins_digit;
            if (first == '0') traits |= begins_zero;
        } else if (first == '+' || first == '-') {
            traits |= begins_sign;
        } else {
            return fail("could not determine the value's type");
        }
        // The scan moves `at` and leaves `i_` alone. Its only result is the choice of a reader,
        // which then starts over from the first character and does the exact checking itself.
        const std::size_t start = i_;
        char32_t chars[HISTORY] = {};
        // `char_count` leaves out underscores and `advance_count` includes them: 1_000 counts 4
        // and 5. Tests on `chars` thus see the digits side by side, and where underscores may
        // stand is left to the readers.
        std::size_t char_count = 0, advance_count = 0;
        bool eof_while_scanning = false;
        std::size_t at = start;
        const auto scan = [&]() {
            if (at >= t_.size()) return;
            do {
                const std::size_t n = cp_len(at);
                const char32_t c =
                    n == 1 ? static_cast<unsigned char>(t_[at]) : code_point(t_, at, n);
                if (c != U'_') {
                    chars[char_count++] = c;
                    if (c >= U'0' && c <= U'9') {
                        traits |= has_digits;
                    } else if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) {
                        switch (static_cast<char32_t>(c | 32u)) {
                            case U'b':
                                // The character has been stored already, so a count of 2 means it
                                // is the second one. 0b1 is binary, while the b in 0xb comes third
                                // and is a hex digit.
                                if (char_count == 2 && any(begins_zero)) traits |= has_b;
                                break;
                            case U'e':
                                // An e is an exponent only if nothing before it pointed to another
                                // type: in 0x1e3 the x was seen first, so it stays a digit.
                                if (char_count > 1 &&
                                    none(has_b | has_o | has_p | has_t | has_x | has_z |
                                         has_colon) &&
                                    (none(has_plus | has_minus) || any(begins_sign)))
                                    traits |= has_e;
                                break;
                            case U'o':
                                if (char_count == 2 && any(begins_zero)) traits |= has_o;
                                break;
                            case U'p':
                                if (any(has_x)) traits |= has_p;
                                break;
                            case U'x':
                                // The prefix is also noticed after a sign. +0x1F is therefore sent
                                // to integer() with base 16, which refuses it because the text
                                // does not start with 0.
                                if ((char_count == 2 && any(begins_zero)) ||
                                    (char_count == 3 && any(begins_sign) && chars[1] == U'0'))
                                    traits |= has_x;
                                break;
                            case U't':
                                traits |= has_t;
                                break;
                            case U'z':
                                traits |= has_z;
                                break;
                            default:
                                break;
                        }
                    } else if (c <= U':') {
                        if (c == U'+')
                            traits |= has_plus;
                        else if (c == U'-')
                            traits |= has_minus;
                        else if (c == U'.')
                            traits |= has_dot;
                        else if (c == U':')
                            traits |= has_colon;
                    }
                }
                at += n;
                ++advance_count;
                // Tells a value that ended with the text from one cut off by the limit, which
                // matters for long digit runs below.
                eof_while_scanning = at >= t_.size();
            } while (advance_count < HISTORY - 1 && at < t_.size() && !terminator_at(at));
        };
        scan();
        // A date, a space and a digit may be a date-time with a space for 'T'.
        if (char_count == 10 && (traits | begins_zero) == (bzero_msk | has_minus) &&
            chars[4] == U'-' && chars[7] == U'-' && at < t_.size() && t_[at] == ' ') {
            // For 1979-05-27 07:32:00 the first scan stops at the space with ten characters. The
            // look goes on past it, and these copies allow a return to the plain date when no time
            // follows, as in a date with a comment behind it.
            const std::size_t pre_advance = advance_count, pre_at = at;
            const int pre_traits = traits;
            chars[char_count++] = U' ';
            traits |= has_t;
            const auto backpedal = [&]() {
                at = pre_at;
                advance_count = pre_advance;
                traits = pre_traits;
                char_count = 10;
            };
            ++at;
            ++advance_count;
            // One digit is needed to go on, so a space before a comment, a comma or a bracket
            // leaves the value a date.
            if (at >= t_.size() || !digit(t_[at])) {
                backpedal();
            } else {
                chars[char_count++] = static_cast<char32_t>(t_[at]);
                ++at;
                ++advance_count;
                scan();
                if (char_count == 12) backpedal();
            }
        }
        // A single digit is settled here, so 0 gets past the rule on leading zeroes. A sign alone
        // is an error.
        if (char_count == 1) {
            if (any(begins_digit)) {
                out.type = Value::Type::Integer;
                out.integer = first - '0';
                ++i_;
                return true;
            }
            return fail(eof_while_scanning ? "unexpected end of text"
                                           : "could not determine the value's type");
        }
        if (any(has_p)) return fail("hexadecimal floating-point values are not TOML 1.0");
        // Tested ahead of the floats, because hex digits include e.
        if (any(has_x | has_o | has_b)) return integer(out, any(has_x) ? 16 : any(has_o) ? 8 : 2);
        // Covers 1e5 and 1.5. Floats with more digits before the point, such as 12.5, are told by
        // the switch.
        if (any(has_e) || (any(begins_digit) && chars[1] == U'.')) return floating(out);
        if (any(begins_sign)) {
            if (char_count == 2 && any(has_digits)) {
                out.type = Value::Type::Integer;
                const auto d = static_cast<std::int64_t>(chars[1] - U'0');
                out.integer = chars[0] == U'-' ? -d : d;
                i_ += 2;
                return true;
            }
            // Signed values whose second character settles the type: -1.5 is a float and -inf a
            // special one.
            if (chars[1] >= U'0' && chars[1] <= U'9' && chars[2] == U'.') return floating(out);
            if (chars[1] == U'i' || chars[1] == U'n' || chars[1] == U'I' || chars[1] == U'N')
                return inf_or_nan(out);
        }
        // The cases are exact combinations, so a value with an unlisted mix of marks falls through
        // to the error. 42 has just the digit bits and is an integer, a minus added as in
        // 1979-05-27 makes a date, and colons alone make a time.
        switch (traits) {
            case bzero_msk | has_b:
                return integer(out, 2);
            case bzero_msk | has_o:
                return integer(out, 8);
            case bzero_msk:
            case bdigit_msk:
            case begins_sign | has_digits | has_minus:
            case begins_sign | has_digits | has_plus:
                // At 127 characters without an end in sight the scan was cut off, and a point or
                // an exponent might still follow, so no type can be given.
                if (!eof_while_scanning && advance_count > HISTORY - 2)
                    return fail("numeric value too long to tell its type");
                return integer(out, 10);
            case bzero_msk | has_x:
                return integer(out, 16);
            case bzero_msk | has_e:
            case bzero_msk | has_e | has_minus:
            case bzero_msk | has_e | has_plus:
            case bzero_msk | has_dot:
            case bzero_msk | has_dot | has_e:
            case bzero_msk | has_dot | has_e | has_minus:
            case bzero_msk | has_dot | has_e | has_plus:
            case bdigit_msk | has_e:
            case bdigit_msk | has_e | has_minus:
            case bdigit_msk | has_e | has_plus:
            case bdigit_msk | has_dot:
            case bdigit_msk | has_dot | has_e:
            case bdigit_msk | has_dot | has_e | has_minus:
            case bdigit_msk | has_dot | has_e | has_plus:
            case begins_sign | has_digits | has_e | has_plus:
            case begins_sign | has_digits | has_dot | has_plus:
            case begins_sign | has_digits | has_dot | has_e | has_plus:
            case begins_sign | has_digits | has_dot | has_e | signs_msk:
            case begins_sign | has_digits | has_e | has_minus:
            case begins_sign | has_digits | has_e | signs_msk:
            case begins_sign | has_digits | has_dot | has_minus:
            case begins_sign | has_digits | has_dot | has_e | has_minus:
                return floating(out);
            case bzero_msk | has_x | has_p:
            case bzero_msk | has_x | has_p | has_minus:
            case bzero_msk | has_x | has_p | has_plus:
            case begins_sign | has_digits | has_x | has_p | has_minus:
            case begins_sign | has_digits | has_x | has_p | has_plus:
            case begins_sign | has_digits | has_x | has_p | signs_msk:
            case bzero_msk | has_x | has_dot | has_p:
            case bzero_msk | has_x | has_dot | has_p | has_minus:
            case bzero_msk | has_x | has_dot | has_p | has_plus:
            case begins_sign | has_digits | has_x | has_dot | has_p | has_minus:
            case begins_sign | has_digits | has_x | has_dot | has_p | has_plus:
            case begins_sign | has_digits | has_x | has_dot | has_p | signs_msk:
                return fail("hexadecimal floating-point values are not TOML 1.0");
            case bzero_msk | has_colon:
            case bzero_msk | has_colon | has_dot:
            case bdigit_msk | has_colon:
            case bdigit_msk | has_colon | has_dot: {
                DateTime::Time time;
                if (!time_part(time, false)) return false;
                out.type = Value::Type::DateTime;
                // A time alone: date and offset stay empty, which date_time_text uses to decide
                // what to print.
                out.date_time = DateTime{std::nullopt, time, std::nullopt};
                return true;
            }
            case bzero_msk | has_minus:
            case bdigit_msk | has_minus: {
                DateTime::Date date;
                if (!date_part(date, false)) return false;
                out.type = Value::Type::DateTime;
                out.date_time = DateTime{date, std::nullopt, std::nullopt};
                return true;
            }
            case bzero_msk | has_minus | has_colon | has_t:
            case bzero_msk | signs_msk | has_colon | has_t:
            case bdigit_msk | has_minus | has_colon | has_t:
            case bdigit_msk | signs_msk | has_colon | has_t:
            case bzero_msk | has_minus | has_colon | has_dot | has_t:
            case bzero_msk | signs_msk | has_colon | has_dot | has_t:
            case bdigit_msk | has_minus | has_colon | has_dot | has_t:
            case bdigit_msk | signs_msk | has_colon | has_dot | has_t:
            case bzero_msk | has_minus | has_colon | has_z | has_t:
            case bzero_msk | has_minus | has_colon | has_dot | has_z | has_t:
            case bdigit_msk | has_minus | has_colon | has_z | has_t:
            case bdigit_msk | has_minus | has_colon | has_dot | has_z | has_t:
                // Both the T and the space form arrive here, and `i_` is still at the year.
                return date_time(out);
            default:
                break;
        }
        return fail_at(start, "could not determine the value's type");
    }

    bool integer(Value& out, int base) {
        std::int64_t sign = 1;
        // Only decimal numbers may carry a sign; the other bases must start with 0 at once.
        if (base == 10) {
            if (t_[i_] == '-' || t_[i_] == '+') {
                sign = t_[i_] == '-' ? -1 : 1;
                ++i_;
                if (eof()) return fail("unexpected end of text");
            }
            if (!digit(t_[i_])) return fail("expected a digit or a sign");
        } else {
            if (t_[i_] != '0') return fail("expected '0'");
            ++i_;
            if (eof()) return fail("unexpected end of text");
            // The prefix has to be lower case. The scan notices 0X as well, and this is where it
            // is refused.
            const char prefix = base == 16 ? 'x' : base == 8 ? 'o' : 'b';
            if (t_[i_] != prefix) return fail(std::string("expected '") + prefix + "'");
            ++i_;
            if (eof()) return fail("unexpected end of text");
        }
        const auto is_digit = [base](char c) {
            if (base == 16) return hex_digit(c);
            if (base == 8) return c >= '0' && c <= '7';
            if (base == 2) return c == '0' || c == '1';
            return digit(c);
        };
        if (base != 10 && !is_digit(t_[i_])) return fail("expected a digit");
        char digits[HISTORY] = {};
        std::size_t length = 0;
        bool prev_set = false;
        char prev = 0;
        while (!eof() && !terminator_here()) {
            const char c = t_[i_];
            if (c == '_') {
                // An underscore needs a digit on each side: _1 and 1__0 fail here, and 1_ fails at
                // the end.
                if (!prev_set || !is_digit(prev)) return fail("underscores may only follow digits");
                prev = c;
                prev_set = true;
                ++i_;
                if (eof()) return fail("unexpected end of text");
                continue;
            }
            if (prev_set && prev == '_' && !is_digit(c))
                return fail("underscores must be followed by digits");
            if (!is_digit(c)) return fail("expected a digit");
            if (length == sizeof digits) return fail("too many digits");
            digits[length++] = c;
            prev = c;
            prev_set = true;
            ++i_;
        }
        if (prev_set && prev == '_') return fail("underscores must be followed by digits");
        out.type = Value::Type::Integer;
        // One digit needs no range check, and a lone 0 must be settled before the rule on leading
        // zeroes.
        if (length == 1) {
            const std::int64_t d = base == 16 ? hex_value(digits[0]) : digits[0] - '0';
            out.integer = d * sign;
            return true;
        }
        // Position of the first digit that counts. 0x00FF skips two zeroes and is valid, while
        // decimal 007 is refused.
        std::size_t msd = 0;
        if (base != 10) {
            while (msd < length && digits[msd] == '0') ++msd;
            if (msd == length) {
                out.integer = 0;
                return true;
            }
        } else if (digits[0] == '0') {
            return fail("leading zeroes are not allowed");
        }
        // So many digits cannot overflow the unsigned 64-bit sum: 16 hex digits are 64 bits, 21
        // octal and 63 binary digits are 63 bits, and 19 nines are below 2 to the 64th. The signed
        // range is checked on the sum afterwards, so 0x8000000000000000 passes here and fails
        // there.
        const std::size_t max_digits = base == 16 ? 16 : base == 8 ? 21 : base == 2 ? 63 : 19;
        if (length - msd > max_digits) return fail("the number does not fit 64 bits");
        std::uint64_t result = 0;
        for (std::size_t k = msd; k < length; ++k)
            result =
                result * static_cast<std::uint64_t>(base) +
                static_cast<std::uint64_t>(base == 16 ? hex_value(digits[k]) : digits[k] - '0');
        constexpr auto MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // Negative numbers reach one further than positive ones. For -9223372036854775808 the sum
        // is MAX + 1, which has no positive int64 counterpart to negate, so the minimum is
        // assigned directly.
        if (result > MAX + (sign < 0 ? 1u : 0u)) return fail("the number does not fit 64 bits");
        if (sign < 0 && result == MAX + 1u)
            out.integer = std::numeric_limits<std::int64_t>::min();
        else
            out.integer = static_cast<std::int64_t>(result) * sign;
        return true;
    }

    bool floating(Value& out) {
        // The sign is taken off here and multiplied back in at the end, so -0.0 keeps its sign.
        const double sign = t_[i_] == '-' ? -1.0 : 1.0;
        if (t_[i_] == '+' || t_[i_] == '-') {
            ++i_;
            if (eof()) return fail("unexpected end of text");
        }
        char chars[HISTORY] = {};
        std::size_t length = 0;
        bool prev_set = false;
        char prev = 0;
        bool seen_decimal = false, seen_exponent = false;
        // First digit before the point, or '\0' while there is none. It serves to refuse .5 and
        // 03.14.
        char first_integer_part = '\0';
        while (!eof() && !terminator_here()) {
            const char c = t_[i_];
            if (c == '_') {
                if (!prev_set || !digit(prev)) return fail("underscores may only follow digits");
                prev = c;
                prev_set = true;
                ++i_;
                if (eof()) return fail("unexpected end of text");
                continue;
            }
            if (prev_set && prev == '_' && !digit(c))
                return fail("underscores must be followed by digits");
            if (length == sizeof chars) return fail("too many digits");
            if (c == '.') {
                if (!first_integer_part) return fail("expected a decimal digit before '.'");
                if (seen_exponent) return fail("expected an exponent digit, saw '.'");
                if (seen_decimal) return fail("expected a decimal digit or an exponent, saw '.'");
                seen_decimal = true;
            } else if (c == 'e' || c == 'E') {
                if (prev_set && !digit(prev)) return fail("expected a decimal digit");
                if (seen_exponent) return fail("expected a decimal digit");
                // An exponent also ends the integer part, so the rule on leading zeroes does not
                // apply behind it and 1e05 is valid.
                seen_decimal = true;
                seen_exponent = true;
            } else if (c == '+' || c == '-') {
                if (!seen_exponent) return fail("expected a decimal digit or '.'");
                // A sign inside the number has to follow the e directly: 1e-5 passes, 1e5-3 does
                // not.
                if (!(prev == 'e' || prev == 'E')) return fail("expected an exponent digit");
            } else if (digit(c)) {
                if (!seen_decimal) {
                    if (!first_integer_part)
                        first_integer_part = c;
                    else if (first_integer_part == '0')
                        return fail("leading zeroes are not allowed");
                }
            } else {
                return fail("expected a decimal digit");
            }
            // Underscores do not get this far, as the stream below could not read them.
            chars[length++] = c;
            prev = c;
            prev_set = true;
            ++i_;
        }
        if (prev_set) {
            // The last character has to be a digit, which refuses 1_, 1. and 1e.
            if (prev == '_') return fail("underscores must be followed by digits");
            if (prev == 'e' || prev == 'E' || prev == '+' || prev == '-' || prev == '.')
                return fail("expected a decimal digit");
        }
        // Read as toml++ reads it: through a stream in the classic locale,
        // which refuses what does not fit a double.
        std::istringstream ss(std::string(chars, length));
        ss.imbue(std::locale::classic());
        double result = 0;
        if (!(ss >> result)) return fail("the number cannot be read as a float");
        out.type = Value::Type::Float;
        out.floating = result * sign;
        return true;
    }

    // A wrong character gives false with no error recorded, so the caller can say which field was
    // expected. At the end of the text an error is recorded here, and the caller's message is then
    // ignored because the first one stands.
    bool digits_n(std::size_t n, unsigned& value) {
        value = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (eof()) return fail("unexpected end of text");
            if (!digit(t_[i_])) return false;
            value = value * 10 + static_cast<unsigned>(t_[i_] - '0');
            ++i_;
        }
        return true;
    }

    bool date_part(DateTime::Date& date, bool in_date_time) {
        unsigned year = 0, month = 0, day = 0;
        if (!digits_n(4, year)) return fail("expected a 4-digit year");
        // Years divisible by 100 are leap years only if divisible by 400: 2000 has a February 29
        // and 1900 has not.
        const bool leap = (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
        if (eof()) return fail("unexpected end of text");
        if (t_[i_] != '-') return fail("expected '-'");
        ++i_;
        if (eof()) return fail("unexpected end of text");
        if (!digits_n(2, month)) return fail("expected a 2-digit month");
        if (month == 0 || month > 12) return fail("expected a month between 1 and 12");
        const unsigned max_day = month == 2 ? (leap ? 29u : 28u)
                                 : (month == 4 || month == 6 || month == 9 || month == 11) ? 30u
                                                                                           : 31u;
        if (eof()) return fail("unexpected end of text");
        if (t_[i_] != '-') return fail("expected '-'");
        ++i_;
        if (eof()) return fail("unexpected end of text");
        if (!digits_n(2, day)) return fail("expected a 2-digit day");
        if (day == 0 || day > max_day) return fail("the day is outside its month");
        // Inside a date-time the T or the space follows, and date_time checks that itself.
        if (!in_date_time && !eof() && !terminator_here())
            return fail("expected a value terminator");
        // The range checks above make these narrowing casts lossless.
        date = {static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                static_cast<std::uint8_t>(day)};
        return true;
    }

    bool offset_char() const {
        const char c = t_[i_];
        return c == '+' || c == '-' || c == 'Z' || c == 'z';
    }

    // Seconds are required and the fraction is optional. Inside a date-time an offset may follow
    // directly, so a terminator is demanded only of a time on its own.
    bool time_part(DateTime::Time& time, bool in_date_time) {
        unsigned hour = 0, minute = 0, second = 0;
        if (!digits_n(2, hour)) return fail("expected a 2-digit hour");
        if (hour > 23) return fail("expected an hour between 0 and 23");
        if (eof()) return fail("unexpected end of text");
        if (t_[i_] != ':') return fail("expected ':'");
        ++i_;
        if (eof()) return fail("unexpected end of text");
        if (!digits_n(2, minute)) return fail("expected a 2-digit minute");
        if (minute > 59) return fail("expected a minute between 0 and 59");
        if (eof()) return fail("unexpected end of text");
        if (t_[i_] != ':') return fail("expected ':'");
        ++i_;
        if (eof()) return fail("unexpected end of text");
        if (!digits_n(2, second)) return fail("expected a 2-digit second");
        if (second > 59) return fail("expected a second between 0 and 59");
        time = {static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                static_cast<std::uint8_t>(second), 0};
        if (eof() || terminator_here() || (in_date_time && offset_char())) return true;
        if (t_[i_] != '.') return fail("expected '.'");
        ++i_;
        if (eof()) return fail("unexpected end of text");
        // Up to 64 fractional digits are accepted, but the first nine decide the value; the rest
        // are cut off without rounding, though `repr` still has them.
        constexpr std::size_t MAX_DIGITS = 64;
        unsigned frac[MAX_DIGITS];
        std::size_t count = 0;
        while (count < MAX_DIGITS && !eof() && digit(t_[i_]))
            frac[count++] = static_cast<unsigned>(t_[i_++] - '0');
        if (count == 0) return fail("expected fractional digits");
        if (!eof()) {
            if (count == MAX_DIGITS && digit(t_[i_])) return fail("too many fractional digits");
            if (!in_date_time && !terminator_here()) return fail("expected a value terminator");
        }
        std::uint32_t ns = 0;
        // Missing digits count as zeroes: .5 gives 500000000.
        for (std::size_t k = 0; k < 9; ++k) ns = ns * 10 + (k < count ? frac[k] : 0);
        time.nanosecond = ns;
        return true;
    }

    bool date_time(Value& out) {
        DateTime dt;
        DateTime::Date date;
        if (!date_part(date, true)) return false;
        if (eof()) return fail("unexpected end of text");
        if (t_[i_] != ' ' && t_[i_] != 'T' && t_[i_] != 't') return fail("expected ' ' or 'T'");
        ++i_;
        if (eof()) return fail("unexpected end of text");
        DateTime::Time time;
        if (!time_part(time, true)) return false;
        dt.date = date;
        dt.time = time;
        // With neither Z nor a sign the offset stays empty, which makes a local date-time and not
        // one in UTC.
        if (!eof() && !terminator_here()) {
            if (t_[i_] == 'Z' || t_[i_] == 'z') {
                ++i_;
                dt.offset = 0;
            } else if (t_[i_] == '+' || t_[i_] == '-') {
                const int sign = t_[i_] == '-' ? -1 : 1;
                ++i_;
                if (eof()) return fail("unexpected end of text");
                unsigned hour = 0, minute = 0;
                if (!digits_n(2, hour)) return fail("expected a 2-digit hour");
                if (hour > 23) return fail("expected an hour between 0 and 23");
                if (eof()) return fail("unexpected end of text");
                if (t_[i_] != ':') return fail("expected ':'");
                ++i_;
                if (eof()) return fail("unexpected end of text");
                if (!digits_n(2, minute)) return fail("expected a 2-digit minute");
                if (minute > 59) return fail("expected a minute between 0 and 59");
                // Kept in minutes with the sign over both parts: -05:30 is -(5 * 60 + 30) = -330.
                // +00:00 and Z both give 0 and differ only in `repr`.
                dt.offset = static_cast<std::int16_t>(sign * static_cast<int>(hour * 60 + minute));
            }
            if (!eof() && !terminator_here()) return fail("expected a value terminator");
        }
        out.type = Value::Type::DateTime;
        out.date_time = dt;
        return true;
    }

    // --- strings

    // A string at i_ (a quote); `multi` tells whether it was a multi-line one.
    bool string(std::string& out, bool& multi) {
        const char q = t_[i_];
        multi = false;
        // The tests on what is left come first, so that the look at two further characters stays
        // inside the text.
        if (i_ + 1 >= t_.size()) {
            ++i_;
            return fail("unexpected end of text in a string");
        }
        if (i_ + 2 >= t_.size()) {
            // Two characters left: an empty string, or an unclosed one.
            if (t_[i_ + 1] == q) {
                i_ += 2;
                out.clear();
                return true;
            }
            i_ += 2;
            return fail("unexpected end of text in a string");
        }
        // Three quotes open a multi-line string. With two quotes and something else behind them,
        // the single-line reader meets the second quote at once and gives an empty string.
        if (t_[i_ + 1] == q && t_[i_ + 2] == q) {
            multi = true;
            i_ += 3;
            return q == '"' ? basic_string(out, true) : literal_string(out, true);
        }
        ++i_;
        return q == '"' ? basic_string(out, false) : literal_string(out, false);
    }

    // Counts the closing quotes of a multi-line string at i_ (one quote seen).
    // Gives 0 when the string goes on, else true and the string is complete.
    std::size_t closing_quotes(char q) {
        // Gives the length of the quote run, from 1 to 5. For runs up to 4 `i_` ends just behind
        // the last quote; for 5 it is still on the fifth, which is why the callers step once more
        // in that case.
        std::size_t run = 1;
        std::size_t looks = 0;
        do {
            ++i_;
            ++looks;
            if (!eof() && t_[i_] == q)
                ++run;
            else
                break;
        } while (looks < 4);
        return run;
    }

    bool basic_string(std::string& out, bool multi) {
        if (multi) {
            bool broke = false;
            // A line break right behind the opening quotes is not part of the string.
            if (!try_line_break(broke)) return false;
            if (eof()) return fail("unexpected end of text in a string");
        }
        out.clear();
        // Set by a backslash at the end of a line: blanks and line breaks are dropped until the
        // next other character.
        bool skipping = false;
        while (!eof()) {
            const char c = t_[i_];
            if (c == '"') {
                if (!multi) {
                    ++i_;
                    return true;
                }
                const std::size_t run = closing_quotes('"');
                // One or two quotes are text. From three on the string closes with the last three,
                // so a run of 4 leaves one quote in the text and a run of 5 leaves two.
                switch (run) {
                    case 1:
                        out += '"';
                        skipping = false;
                        continue;
                    case 2:
                        out += "\"\"";
                        skipping = false;
                        continue;
                    case 3:
                        return true;
                    case 4:
                        out += '"';
                        return true;
                    default:
                        out += "\"\"";
                        ++i_;
                        return true;
                }
            }
            if (c == '\\') {
                ++i_;
                if (eof()) return fail("unexpected end of text in a string");
                skipping = false;
                const char e = t_[i_];
                const bool space =
                    e == ' ' || e == '\t' || (e >= '\n' && e <= '\r') || wide_space_at(i_, true);
                // In a multi-line string a backslash may have spaces or tabs behind it, but then
                // the line must end. In a single-line string this falls through to the unknown
                // escape.
                if (multi && space) {
                    skip_spaces();
                    if (error) return false;
                    bool broke = false;
                    if (!try_line_break(broke)) return false;
                    if (!broke) return fail("a line-ending backslash must end its line");
                    skipping = true;
                    continue;
                }
                switch (e) {
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case 'u':
                    case 'U': {
                        ++i_;
                        if (eof()) return fail("unexpected end of text in a string");
                        // Eight hex digits just fill the 32-bit value, so it cannot overflow
                        // before the range checks.
                        const int n = e == 'U' ? 8 : 4;
                        std::uint32_t v = 0;
                        for (int k = 0; k < n; ++k) {
                            if (eof()) return fail("unexpected end of text in a string");
                            if (!hex_digit(t_[i_])) return fail("expected a hex digit");
                            v = v * 16 + static_cast<std::uint32_t>(hex_value(t_[i_]));
                            ++i_;
                        }
                        if (v >= 0xD800 && v <= 0xDFFF) return fail("surrogates are not allowed");
                        if (v > 0x10FFFF) return fail("values past U+10FFFF are not allowed");
                        append_utf8(out, v);
                        // `i_` is already behind the last hex digit, so the step at the end of the
                        // other escapes must be passed over.
                        continue;
                    }
                    default:
                        return fail("unknown escape sequence");
                }
                ++i_;
                if (eof()) return fail("unexpected end of text in a string");
                continue;
            }
            if (multi && c >= '\n' && c <= '\r') {
                if (!line_break()) return false;
                // \r\n arrives in the value as \n, while the raw text in `repr` keeps the file's
                // own ending.
                if (!skipping) out += '\n';
                continue;
            }
            const auto u = static_cast<unsigned char>(c);
            // In a single-line string a line break ends up here too, which is how an unclosed
            // string is refused at its line's end.
            if (nontab_control(u)) return fail("control characters must be escaped");
            const std::size_t n = cp_len(i_);
            if (multi && skipping && (c == ' ' || c == '\t' || wide_space_here())) {
                i_ += n;
                continue;
            }
            skipping = false;
            // Whole characters are copied, so a multi-byte one is not taken apart.
            out.append(t_.substr(i_, n));
            i_ += n;
        }
        return fail("unexpected end of text in a string");
    }

    // Same frame as basic_string without escapes: a backslash is an ordinary character, and a
    // single quote can stand only in the multi-line form.
    bool literal_string(std::string& out, bool multi) {
        if (multi) {
            bool broke = false;
            if (!try_line_break(broke)) return false;
            if (eof()) return fail("unexpected end of text in a string");
        }
        out.clear();
        while (!eof()) {
            const char c = t_[i_];
            if (c == '\'') {
                if (!multi) {
                    ++i_;
                    return true;
                }
                const std::size_t run = closing_quotes('\'');
                // Runs of quotes are split as in basic_string: the last three close the string and
                // up to two before them are text.
                switch (run) {
                    case 1:
                        out += '\'';
                        continue;
                    case 2:
                        out += "''";
                        continue;
                    case 3:
                        return true;
                    case 4:
                        out += '\'';
                        return true;
                    default:
                        out += "''";
                        ++i_;
                        return true;
                }
            }
            if (multi && c >= '\n' && c <= '\r') {
                if (!line_break()) return false;
                out += '\n';
                continue;
            }
            if (nontab_control(static_cast<unsigned char>(c)))
                return fail("control characters are not allowed");
            const std::size_t n = cp_len(i_);
            out.append(t_.substr(i_, n));
            i_ += n;
        }
        return fail("unexpected end of text in a string");
    }

    // `v` has to be a valid code point; the escape reader has refused surrogates and larger
    // values. U+00E9 becomes C3 A9: 0xC0 | 3 and 0x80 | 0x29.
    static void append_utf8(std::string& s, std::uint32_t v) {
        if (v < 0x80) {
            s += static_cast<char>(v);
        } else if (v < 0x800) {
            s += static_cast<char>(0xC0 | (v >> 6));
            s += static_cast<char>(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            s += static_cast<char>(0xE0 | (v >> 12));
            s += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (v & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (v >> 18));
            s += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (v & 0x3F));
        }
    }

    // --- arrays and inline tables

    // Blank space, line breaks and comments inside an array.
    bool array_gap() {
        // Arrays may run over several lines with comments in between, which inline tables may not;
        // hence a reader apart from skip_spaces.
        while (!eof()) {
            const char c = t_[i_];
            if (c == ' ' || c == '\t') {
                ++i_;
            } else if (c >= '\n' && c <= '\r') {
                if (!line_break()) return false;
            } else if (c == '#') {
                if (!comment()) return false;
            } else if (wide_space_here()) {
                return fail("expected space or tab");
            } else {
                break;
            }
        }
        return true;
    }

    bool array(Value& out, std::size_t depth) {
        if (depth + 1 > MAX_NESTING) return fail("tables and arrays nest too deep");
        out.type = Value::Type::Array;
        ++i_;
        if (eof()) return fail("unexpected end of text in an array");
        bool after_value = false;
        // Start of the text since the last value or comma. It becomes the suffix of the value
        // before it, the prefix of the one behind it, or the array's trailing text, so comments
        // between items survive.
        std::size_t gap_start = i_;
        while (true) {
            if (!array_gap()) return false;
            if (eof()) return fail("unexpected end of text in an array");
            const char c = t_[i_];
            if (c == ',') {
                if (!after_value) return fail("expected a value or ']', saw a comma");
                out.items.back().suffix = std::string(t_.substr(gap_start, i_ - gap_start));
                after_value = false;
                ++i_;
                if (eof()) return fail("unexpected end of text in an array");
                gap_start = i_;
                // Set at a comma and cleared by the next value, so at the closing bracket it tells
                // whether the list ended in a comma. For [1, 2, ] it stays true and `trailing` is
                // one space.
                out.trailing_comma = true;
                continue;
            }
            if (c == ']') {
                if (after_value) {
                    out.items.back().suffix = std::string(t_.substr(gap_start, i_ - gap_start));
                    out.trailing_comma = false;
                    // Set to an empty string, as the text before the bracket already went into the
                    // last item's suffix and would be printed twice.
                    out.trailing = std::string();
                } else {
                    out.trailing = std::string(t_.substr(gap_start, i_ - gap_start));
                }
                ++i_;
                return true;
            }
            if (after_value) return fail("expected a comma or ']'");
            Value item;
            const std::size_t value_start = i_;
            if (!value(item, depth + 1)) return false;
            item.prefix = std::string(t_.substr(gap_start, value_start - gap_start));
            out.items.push_back(std::move(item));
            out.trailing_comma = false;
            after_value = true;
            gap_start = i_;
        }
    }

    bool inline_table(Value& out, std::size_t depth) {
        if (depth + 1 > MAX_NESTING) return fail("tables and arrays nest too deep");
        out.type = Value::Type::InlineTable;
        out.table = Box<Table>(Table(Table::Kind::Inline));
        Table& table = **out.table;
        ++i_;
        if (eof()) return fail("unexpected end of text in an inline table");
        // Keeps entries and commas in turn. Unlike an array, an inline table may not end in a
        // comma.
        enum class Prev : std::uint8_t { None, Comma, Entry } prev = Prev::None;
        std::size_t gap_start = i_;
        // Points at the newest entry, whose suffix is known only once the comma or brace is
        // reached. It is used up before the next key is inserted, as that may move the entries.
        KeyValue* last = nullptr;
        while (true) {
            // Only spaces and tabs may separate entries; a line break or comment gets the error at
            // the bottom. An array inside the braces may still run over lines, since it reads its
            // own gaps.
            skip_spaces();
            if (error) return false;
            if (eof()) return fail("unexpected end of text in an inline table");
            const char c = t_[i_];
            if (c == ',') {
                if (prev != Prev::Entry) return fail("expected a key or '}', saw a comma");
                last->value.suffix = std::string(t_.substr(gap_start, i_ - gap_start));
                prev = Prev::Comma;
                ++i_;
                if (eof()) return fail("unexpected end of text in an inline table");
                gap_start = i_;
                continue;
            }
            if (c == '}') {
                if (prev == Prev::Comma) return fail("expected a key, saw '}' after a comma");
                if (prev == Prev::Entry) {
                    last->value.suffix = std::string(t_.substr(gap_start, i_ - gap_start));
                    // An empty string here stops render_inline from adding its default space on
                    // top of the suffix.
                    table.trailing = std::string();
                } else {
                    table.trailing = std::string(t_.substr(gap_start, i_ - gap_start));
                }
                ++i_;
                return true;
            }
            if (bare_byte(c) || c == '"' || c == '\'') {
                if (prev == Prev::Entry) return fail("expected a comma or '}'");
                const std::size_t key_start = i_;
                last = key_value(table, depth + 1, &table);
                if (!last) return false;
                last->lead = std::string(t_.substr(gap_start, key_start - gap_start));
                // Taken from the document's own counter, so the order inside the braces is
                // restored by the same sort as that of the lines.
                last->position = ++counter_;
                last->eol = std::string();
                prev = Prev::Entry;
                gap_start = i_;
                continue;
            }
            return fail("expected a key or '}'");
        }
    }
};

}  // namespace

namespace {
// One count per thread, so parses on other threads do not show in parse_count(). parse_value does
// not add to it.
thread_local std::size_t PARSES = 0;
}  // namespace

std::size_t parse_count() {
    return PARSES;
}

base::Result<Document, ParseError> Document::parse(std::string_view text) {
    ++PARSES;
    Document doc;
    Parser p(text);
    // Reading `*p.error` relies on each failing path of the parser having recorded an error.
    if (!p.document(*doc.root_, doc.trailing_, doc.eol_)) return base::err(std::move(*p.error));
    // In a file with comments only, the text counts as trailing at first. Moving it to the front
    // makes the first entry added later appear below the comments, as in a triggers file newly
    // created with just its header line.
    if (doc.root_->empty()) std::swap(doc.preamble_, doc.trailing_);
    return doc;
}

base::Result<Value, ParseError> parse_value(std::string_view text) {
    Parser p(text);
    Value v;
    if (!p.lone_value(v)) return base::err(std::move(*p.error));
    // The spacing around the value is left to the place it is put into, where the renderer falls
    // back on its defaults. Items inside an array or inline table keep theirs, and `repr` keeps
    // the spelling.
    v.prefix.reset();
    v.suffix.reset();
    return v;
}

}  // namespace studio::toml
