/*
 * Tests the translation functions, the catalogue parser and the lookup table built from it, then
 * checks the shipped catalogue against the program's own sources. The language, the override and
 * SILENT outlive a single test, so tests that change them do it through guards that put the old
 * value back. The parser tests feed small texts in and compare entries, line numbers and exact
 * error messages. The last part tokenizes the .cpp and .h files under src, gathers the literals
 * passed to tr, tr_in and tr_ctx, and fails with a list of those that have no Russian entry.
 */
#include "runtime/i18n.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/panic.h"
#include "runtime/i18n/catalog.h"
#include "runtime/i18n/unicode.h"
#include "support/support.h"

namespace {

using i18n::Lang;

// Puts the process language back when a test ends.
struct LangGuard {
    // Read when the guard is made, so the guard has to be declared before the test's first
    // set_lang; after it, the changed language would be the one put back.
    Lang saved = i18n::LANG.load();
    ~LangGuard() { i18n::set_lang(saved); }
};

// Sets this thread's override for the guard's lifetime.
struct OverrideGuard {
    // Member initializers run before the constructor's body, so this holds the old override by the
    // time the body overwrites it. Passing nullopt clears the override, which lets a test see the
    // process language whatever the thread had set.
    std::optional<Lang> saved = i18n::OVERRIDE.slot();
    explicit OverrideGuard(std::optional<Lang> l) { i18n::OVERRIDE.slot() = l; }
    ~OverrideGuard() { i18n::OVERRIDE.slot() = saved; }
};

// Sets this thread's SILENT flag for the guard's lifetime and then restores the earlier value, so
// guards may be nested.
struct SilentGuard {
    bool saved = i18n::SILENT.slot();
    explicit SilentGuard(bool on) { i18n::SILENT.slot() = on; }
    ~SilentGuard() { i18n::SILENT.slot() = saved; }
};

// Case and outer blanks are ignored, the blanks including U+00A0 and U+3000. What is left must be
// the whole code: "eng", "e", "r u" and the Cyrillic "ру" give nullopt.
TEST(Lang, FromCode) {
    const struct {
        std::string_view code;
        std::optional<Lang> want;
    } cases[] = {
        {"ru", Lang::Ru},      {"RU", Lang::Ru},
        {"  ru \t", Lang::Ru}, {"\u00a0ru\u3000", Lang::Ru},
        {"en", Lang::En},      {"En", Lang::En},
        {"eng", std::nullopt}, {"e", std::nullopt},
        {"", std::nullopt},    {" ", std::nullopt},
        {"ру", std::nullopt},  {"r u", std::nullopt},
    };
    // The quotes around the code make blank or empty cases visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(Lang::from_code(c.code), c.want) << '"' << c.code << '"';
    EXPECT_EQ(Lang(Lang::Ru).code(), "ru");
    EXPECT_EQ(Lang(Lang::En).code(), "en");
}

// English does no copying: the view that comes back points at the caller's own characters, which
// is why data() is compared and not just the text.
TEST(Tr, EnglishGivesTheSameCharacters) {
    LangGuard guard;
    i18n::set_lang(Lang::En);
    OverrideGuard none(std::nullopt);
    for (std::string_view text : {"Options", "not in the catalogue", ""}) {
        const std::string_view got = i18n::tr(text);
        EXPECT_EQ(got.data(), text.data());
        EXPECT_EQ(got.size(), text.size());
    }
    // tr_in takes the choice of language as its second argument, true for Russian and false for
    // the text as given.
    const std::string_view known = "Options";
    EXPECT_EQ(i18n::tr_in(known, false).data(), known.data());
}

TEST(Tr, RussianLooksUpAndFallsBack) {
    LangGuard guard;
    i18n::set_lang(Lang::Ru);
    OverrideGuard none(std::nullopt);
    EXPECT_EQ(i18n::lang(), Lang::Ru);
    EXPECT_EQ(i18n::tr("Options"), "Настройки");
    EXPECT_EQ(i18n::tr("No\nspells\nlearnt"), "Нет\nизученных\nзаклинаний");
    // Keys are exact: case and surrounding blanks matter.
    for (std::string_view text : {"Sir Gawain", "options", " Options", ""}) {
        // A missing key returns the argument's own view. The result can therefore point into the
        // caller's string and must not be kept longer than that string lives.
        const std::string_view got = i18n::tr(text);
        EXPECT_EQ(got.data(), text.data()) << text;
        EXPECT_EQ(got.size(), text.size());
    }
    // The Russian text is the table's own, the same each time.
    EXPECT_EQ(i18n::tr("Options").data(), i18n::tr("Options").data());
    EXPECT_EQ(i18n::tr_in("Options", true), "Настройки");
}

// A text of two meanings: the context's entry in Russian, the plain entry
// without one, the English unchanged.
TEST(Tr, AContextPicksItsOwnEntry) {
    LangGuard guard;
    i18n::set_lang(Lang::Ru);
    OverrideGuard none(std::nullopt);
    EXPECT_EQ(i18n::tr("Save"), "Сохранение");
    EXPECT_EQ(i18n::tr_ctx("verb", "Save"), "Сохранить");
    // The lookup falls back in two steps: an unknown context gives the plain entry for "Save", and
    // a text with no entry at all comes back as the bare English, without the context.
    EXPECT_EQ(i18n::tr_ctx("no such context", "Save"), "Сохранение");
    EXPECT_EQ(i18n::tr_ctx("verb", "not in the catalogue"), "not in the catalogue");
    i18n::set_lang(Lang::En);
    EXPECT_EQ(i18n::tr_ctx("verb", "Save"), "Save");
}

TEST(Tr, OverrideIsPerThread) {
    LangGuard guard;
    i18n::set_lang(Lang::En);
    std::string other_before, other_after;
    // Starts as Russian so that the nullopt expected below can only come from the new thread's
    // write.
    std::optional<Lang> other_override = Lang::Ru;
    {
        OverrideGuard ru(Lang::Ru);
        EXPECT_EQ(i18n::lang(), Lang::Ru);
        EXPECT_EQ(i18n::tr("Options"), "Настройки");
        // The join comes before the captured variables are read, so the two threads never touch
        // them at the same time. The translated text is copied into a std::string that this test
        // owns.
        std::thread([&] {
            other_override = i18n::OVERRIDE.slot();
            other_before = std::string(i18n::tr("Options"));
            // This thread's own override does not reach the first one.
            i18n::OVERRIDE.slot() = Lang::En;
        }).join();
        EXPECT_EQ(i18n::tr("Options"), "Настройки");
    }
    // The block has ended and its guard has cleared the override, so the last of these checks sees
    // English, the process language, again.
    EXPECT_EQ(other_override, std::nullopt);
    EXPECT_EQ(other_before, "Options");
    EXPECT_EQ(i18n::tr("Options"), "Options");

    // An English override wins over a Russian process language.
    i18n::set_lang(Lang::Ru);
    OverrideGuard en(Lang::En);
    EXPECT_EQ(i18n::tr("Options"), "Options");
    // A new thread starts with no override, so it follows the process language, Russian, while
    // this thread still reads English.
    std::thread([&] { other_after = std::string(i18n::tr("Options")); }).join();
    EXPECT_EQ(other_after, "Настройки");
}

// Eight threads ask for the same text, and equal pointers show that they were all served from one
// table. The vector has its full size before the first thread starts and each thread writes only
// its own element, so no lock is needed.
TEST(Tr, TableIsBuiltOnceAcrossThreads) {
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = i18n::tr_in("Options", true).data(); });
    // Each thread must be joined before its std::thread is destroyed, or the program terminates;
    // the joins also make the writes to seen visible here.
    for (auto& t : threads) t.join();
    for (const char* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(Fill, Placeholders) {
    const std::vector<i18n::Value> none;
    const std::vector<i18n::Value> x1 = {{"x", 1}};
    // A repeated name takes its first value: "{a}{b}" gives "13", not "23".
    const std::vector<i18n::Value> abb = {{"a", 1}, {"a", 2}, {"b", 3}};
    // Values and names that contain braces, and an empty name, to show that names are matched
    // literally and inserted text is left alone.
    const std::vector<i18n::Value> tricky = {{"a", "{b}"}, {"b", "B"}, {"", "E"}, {"a{b", "N"}};
    // A full stop right after a placeholder is dropped when the value already ends in ".", "?" or
    // "…". Just one is dropped, so "{e}.." still ends in two stops, one from the value and one
    // from the template; "{n}." keeps its stop because 3 does not end a sentence.
    const std::vector<i18n::Value> stops = {
        {"e", "it stopped unexpectedly."}, {"q", "Why?"}, {"d", "Wait…"}, {"n", 3}};
    // Doubled braces are read from the left before names are. In "{{{x}" the first two give "{"
    // and then "{x}" gives 1, so the result is "{1". In "{x}}" the placeholder closes first and
    // the brace left over is copied, giving "1}".
    const struct {
        std::string_view templ;
        const std::vector<i18n::Value>* values;
        std::string_view want;
    } cases[] = {
        {"{{x}}", &x1, "{x}"},
        {"{x}", &none, "{x}"},
        {"{x", &x1, "{x"},
        {"a}b", &x1, "a}b"},
        {"{a}{b}", &abb, "13"},
        {"{x}{y}", &x1, "1{y}"},
        {"{x}}", &x1, "1}"},
        {"{{{x}", &x1, "{1"},
        {"}}}", &x1, "}}"},
        {"no braces", &x1, "no braces"},
        {"", &x1, ""},
        // Values are not scanned again.
        {"{a}", &tricky, "{b}"},
        // The name runs to the first "}" and may be empty or hold a "{".
        {"{}", &tricky, "E"},
        {"{a{b}", &tricky, "N"},
        // An unknown name leaves its "{" and scanning goes on after it.
        {"{z {b}", &tricky, "{z B"},
        {"Цена: {a}{b}.", &abb, "Цена: 13."},
        // A sentence filled in before a full stop keeps one stop.
        {"Cannot play the mod: {e}.", &stops, "Cannot play the mod: it stopped unexpectedly."},
        {"{q}. Next", &stops, "Why? Next"},
        {"{d}.", &stops, "Wait…"},
        {"{n}.", &stops, "3."},
        {"{e}..", &stops, "it stopped unexpectedly.."},
        {"{e}!", &stops, "it stopped unexpectedly.!"},
        {"{z}.", &stops, "{z}."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(i18n::fill(c.templ, *c.values), c.want) << c.templ;
    }
}

TEST(Fill, ValueKinds) {
    const std::string owned = "Ivan";
    EXPECT_EQ(
        i18n::fill("{s}|{c}|{o}", {{"s", std::string_view("sv")}, {"c", "lit"}, {"o", owned}}),
        "sv|lit|Ivan");
    // The extremes of both 64-bit types must print exactly; the unsigned one does not fit in a
    // signed 64-bit integer. A std::uint8_t prints as the number 200, not as a character.
    EXPECT_EQ(i18n::fill("{a} {b} {c} {d}", {{"a", std::numeric_limits<std::int64_t>::min()},
                                             {"b", std::numeric_limits<std::uint64_t>::max()},
                                             {"c", std::uint8_t{200}},
                                             {"d", -0}}),
              "-9223372036854775808 18446744073709551615 200 0");
}

// On a thread with SILENT set, fill returns an empty string even for a template without
// placeholders.
TEST(Fill, SilentThreadGivesNothing) {
    std::string silent_plain, silent_filled, loud;
    std::thread([&] {
        SilentGuard on(true);
        silent_plain = i18n::fill("no placeholders", {});
        silent_filled = i18n::fill("{n} of {total}", {{"n", 1}, {"total", 2}});
    }).join();
    // A new thread starts without SILENT, and this thread's flag is its own.
    std::thread([&] { loud = i18n::fill("{n}", {{"n", 5}}); }).join();
    EXPECT_EQ(silent_plain, "");
    EXPECT_EQ(silent_filled, "");
    EXPECT_EQ(loud, "5");
    EXPECT_EQ(i18n::fill("{n}", {{"n", 6}}), "6");
    // tr ignores SILENT.
    SilentGuard on(true);
    EXPECT_EQ(i18n::tr_in("Options", true), "Настройки");
}

// A backslash before n or t makes a line feed or a tab, before any other character here it just
// disappears, and at the very end it stays. Three backslashes therefore give two: the first pair
// makes one and the last has nothing to escape.
TEST(Catalog, Unescape) {
    const struct {
        std::string_view side, want;
    } cases[] = {
        {"plain", "plain"}, {"a\\nb", "a\nb"},  {"a\\tb", "a\tb"}, {"\\\\", "\\"},
        {"\\=", "="},       {"x\\", "x\\"},     {"\\", "\\"},      {"\\\\n", "\\n"},
        {"\\q\\{", "q{"},   {"\\n\\t", "\n\t"}, {"\\ж", "ж"},      {"", ""},
        {"\\\\\\", "\\\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(i18n::unescape(c.side), c.want) << c.side;
}

// A line is split at its first " = ", blanks included, so "a=b = c" has the key "a=b" and a later
// " = " belongs to the Russian side. In "(0 \= player)" the backslash breaks up the separator, and
// unescaping then removes it. A "#" inside a line is ordinary text.
TEST(Catalog, ParsesLines) {
    const struct {
        std::string_view line, english, russian;
    } cases[] = {
        {"Options = Настройки", "Options", "Настройки"},
        {"{n} of {total} = {n} из {total}", "{n} of {total}", "{n} из {total}"},
        {"Price {price} = Цена = {price}", "Price {price}", "Цена = {price}"},
        {"Army (0 \\= player) = Армия (0 = игрок)", "Army (0 = player)", "Армия (0 = игрок)"},
        {"No\\nspells\\nlearnt = Нет\\nизученных\\nзаклинаний", "No\nspells\nlearnt",
         "Нет\nизученных\nзаклинаний"},
        {"a # b = c", "a # b", "c"},
        {"  \t Options   =   Настройки \u00a0", "Options", "Настройки"},
        // Trimming comes before unescaping, so escaped ends stay.
        {"Line\\n = Строка\\n", "Line\n", "Строка\n"},
        {"\\tx = y\\", "\tx", "y\\"},
        {"a=b = c", "a=b", "c"},
    };
    for (const auto& c : cases) {
        auto got = i18n::parse_catalog("t.txt", std::string(c.line) + "\n");
        ASSERT_TRUE(got) << got.error();
        // The size is asserted before the first element is read, since indexing an empty vector is
        // undefined.
        ASSERT_EQ(got->size(), 1u) << c.line;
        EXPECT_EQ((*got)[0].english, c.english) << c.line;
        EXPECT_EQ((*got)[0].russian, c.russian) << c.line;
    }
}

TEST(Catalog, SkipsCommentsAndCountsEveryLine) {
    const std::string lf =
        "# heading\n"
        "\n"
        "   # indented comment = not an entry\n"
        "One = Один\n"
        "   \t\n"
        "Two = Два\n"
        "Three = Три";  // no final line feed
    auto got = i18n::parse_catalog("game.txt", lf);
    ASSERT_TRUE(got) << got.error();
    const std::vector<i18n::Entry> want = {
        {"One", "Один", "game.txt", 4},
        {"Two", "Два", "game.txt", 6},
        {"Three", "Три", "game.txt", 7},
    };
    EXPECT_EQ(*got, want);

    // The same text with CR LF line ends must give equal entries, with no carriage return left in
    // the Russian side and the same line numbers.
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    auto same = i18n::parse_catalog("game.txt", crlf);
    ASSERT_TRUE(same) << same.error();
    EXPECT_EQ(*same, want);

    auto empty = i18n::parse_catalog("empty.txt", "");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// The message quotes the line after trimming, with quotes, backslashes and control characters
// escaped. Trimming is also why an empty side is an error: " = b" becomes "= b" and "Options ="
// has no blank after the sign, so neither holds the separator. A carriage return alone does not
// end a line.
TEST(Catalog, Errors) {
    const struct {
        std::string_view contents, error;
    } cases[] = {
        {"# c\nOptions =\n", "f.txt:2: no \" = \" in \"Options =\""},
        {"Options=Настройки", "f.txt:1: no \" = \" in \"Options=Настройки\""},
        {"A = a\n\nSay \"hi\"\\there\n", "f.txt:3: no \" = \" in \"Say \\\"hi\\\"\\\\there\""},
        {"x\ry\x01z", "f.txt:1: no \" = \" in \"x\\ry\\u{1}z\""},
        {"A = a\n = b\n", "f.txt:2: no \" = \" in \"= b\""},
        // The first failing line ends the parse.
        {"bad one\nbad two", "f.txt:1: no \" = \" in \"bad one\""},
    };
    for (const auto& c : cases) {
        auto got = i18n::parse_catalog("f.txt", c.contents);
        ASSERT_FALSE(got) << c.contents;
        EXPECT_EQ(got.error(), c.error);
    }
}

// ru_entries keeps every entry in file order, repeats included, so there are four here. The table
// keeps one for each key and the last one wins, both within a file and across files, which makes
// the order of the files matter.
TEST(Catalog, TableTakesTheLastEntry) {
    const i18n::CatalogFile files[] = {
        {"a.txt", "Open = Открыть\nClose = Закрыть\nOpen = Открыть!\n"},
        {"b.txt", "Close = Закрыть совсем\n"},
    };
    auto entries = i18n::ru_entries(files);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_EQ((*entries)[3], (i18n::Entry{"Close", "Закрыть совсем", "b.txt", 1}));

    const i18n::RuTable table = i18n::RuTable::build(files);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.find("Open"), "Открыть!");
    EXPECT_EQ(table.find("Close"), "Закрыть совсем");
    EXPECT_EQ(table.find("open"), std::nullopt);
}

// The same bad line is an error value from ru_entries but a panic from RuTable::build, and both
// carry the same message.
TEST(Catalog, BadLineStopsTheBuild) {
    const i18n::CatalogFile files[] = {
        {"common.txt", "Options = Настройки\n"},
        {"game.txt", "# header\nOptions =\n"},
    };
    auto entries = i18n::ru_entries(files);
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error(), "game.txt:2: no \" = \" in \"Options =\"");
    try {
        (void)i18n::RuTable::build(files);
        ADD_FAILURE() << "no panic";
    } catch (const base::Panic& p) {
        EXPECT_EQ(p.info().message, entries.error());
    }
}

// --- The shipped catalogue ------------------------------------------------

// The names in single braces; doubled braces are literal.
std::set<std::string> placeholders(std::string_view s) {
    // A set, so a translation may use the names in another order or more than once and still agree
    // with the English.
    std::set<std::string> names;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((s[i] == '{' || s[i] == '}') && i + 1 < s.size() && s[i + 1] == s[i]) {
            ++i;
        } else if (s[i] == '{') {
            // As in fill, a name runs to the first "}". Without one no placeholder is left in the
            // text, so the scan stops.
            const std::size_t close = s.find('}', i + 1);
            if (close == std::string_view::npos) break;
            names.emplace(s.substr(i + 1, close - i - 1));
            // Moves past the closing brace so that it cannot pair with a "}" right after it:
            // "{x}}" still yields just x.
            i = close;
        }
    }
    return names;
}

// The decoder returns REPLACEMENT for malformed bytes, but the text may also hold a real U+FFFD.
// The latter is spelled with the three bytes compared here, so any other bytes that give
// REPLACEMENT mean bad UTF-8.
bool valid_utf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t at = pos;
        if (i18n::unicode::next(s, pos) == i18n::unicode::REPLACEMENT &&
            s.substr(at, 3) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// The order is pinned because later files win in the table. A file added to the catalogue or moved
// within it needs the same change in this list.
TEST(ShippedCatalog, EveryFileParses) {
    const std::vector<std::string_view> order = {
        "common.txt", "game.txt",      "world.txt",     "battle.txt", "editor.txt",  "studio.txt",
        "events.txt", "translate.txt", "telemetry.txt", "cloud.txt",  "install.txt", "options.txt"};
    std::vector<std::string_view> names;
    for (const i18n::CatalogFile& f : i18n::catalog_files()) {
        names.push_back(f.name);
        EXPECT_TRUE(valid_utf8(f.contents)) << f.name << " is not UTF-8";
        auto parsed = i18n::parse_catalog(f.name, f.contents);
        EXPECT_TRUE(parsed) << parsed.error();
    }
    EXPECT_EQ(names, order);
}

TEST(ShippedCatalog, EntriesAgree) {
    auto entries = i18n::ru_entries();
    ASSERT_TRUE(entries) << entries.error();
    // Holds the first entry seen for each key, as emplace leaves an existing one alone. The
    // pointers stay valid because the entries are not changed during the loop. Requiring repeats
    // to agree keeps the last-wins rule from changing a text unnoticed.
    std::map<std::string, const i18n::Entry*> first;
    for (const i18n::Entry& e : *entries) {
        const std::string where = e.file + ":" + std::to_string(e.line);
        EXPECT_EQ(placeholders(e.english), placeholders(e.russian))
            << where << ": the Russian text must carry the same placeholders";
        auto [it, fresh] = first.emplace(e.english, &e);
        if (!fresh) {
            EXPECT_EQ(e.russian, it->second->russian)
                << where << " repeats " << it->second->file << ":" << it->second->line
                << " with another Russian text";
        }
    }
}

// --- Texts used in the code -------------------------------------------------

struct Literal {
    std::string text;
    // The line on which the literal starts; for tr_ctx, that of the context.
    std::size_t line = 0;
};

struct Token {
    // Numbers count as Ident. A character literal becomes a Punct holding just a quote mark, its
    // value dropped.
    enum Kind { Ident, String, Punct } kind;
    std::string text;  // identifier, punctuation or the string's value
    std::size_t line;
};

// ASCII only, and digits are accepted in first place too, so numbers go through the same branch of
// the tokenizer as names.
bool ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns -1 for anything but a hex digit, which is how the "\x" escape finds its end.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of an ordinary string literal's body, escapes resolved.
std::string decode_literal(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A backslash with nothing after it is copied as it stands, so body[++i] below stays in
        // range.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char e = body[++i];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'x': {
                unsigned v = 0;
                while (i + 1 < body.size() && hex_value(body[i + 1]) >= 0)
                    v = v * 16 + static_cast<unsigned>(hex_value(body[++i]));
                out += static_cast<char>(v);
                break;
            }
            case 'u':
            case 'U': {
                const std::size_t n = e == 'u' ? 4 : 8;
                char32_t v = 0;
                for (std::size_t k = 0; k < n && i + 1 < body.size(); ++k)
                    v = v * 16 + static_cast<char32_t>(hex_value(body[++i]));
                i18n::unicode::append(out, v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned v = static_cast<unsigned>(e - '0');
                    for (int k = 0;
                         k < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7';
                         ++k)
                        v = v * 8 + static_cast<unsigned>(body[++i] - '0');
                    out += static_cast<char>(v);
                } else {
                    out += e;  // \" \' \\ \?
                }
        }
    }
    return out;
}

// A rough C++ tokenizer: enough to skip comments and character literals and
// to read string literals (raw ones included), joining adjacent ones.
std::vector<Token> tokenize(std::string_view src) {
    std::vector<Token> tokens;
    std::size_t line = 1;
    std::size_t i = 0;
    // For comments and raw strings, which are skipped in one jump and may hold line feeds that the
    // main loop then never sees.
    const auto count_lines = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) line += src[k] == '\n';
    };
    // Comments and line feeds leave no token, so literals split over several lines are joined as
    // the compiler joins them. The joined token keeps the line of its first part.
    const auto add_string = [&](std::string value, std::size_t at_line) {
        if (!tokens.empty() && tokens.back().kind == Token::String)
            tokens.back().text += value;
        else
            tokens.push_back({Token::String, std::move(value), at_line});
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            ++line, ++i;
        } else if (src.substr(i, 2) == "//") {
            while (i < src.size() && src[i] != '\n') ++i;
        } else if (src.substr(i, 2) == "/*") {
            // An unclosed comment makes find return npos; the minimum then puts the end at
            // src.size(), so the loop stops.
            const std::size_t end = std::min(src.find("*/", i + 2), src.size() - 2) + 2;
            count_lines(i, end);
            i = end;
        } else if (c == '"' || (c == 'R' && src.substr(i, 2) == "R\"")) {
            const std::size_t at_line = line;
            if (c == 'R') {
                const std::size_t open = src.find('(', i);
                if (open == std::string_view::npos) break;
                // The closing mark repeats the delimiter between the quote and the bracket:
                // R"q(raw "text")q" ends at )q", so quotes inside it are plain text. Raw text is
                // added without decoding escapes.
                const std::string close = ")" + std::string(src.substr(i + 2, open - i - 2)) + "\"";
                const std::size_t end = src.find(close, open);
                if (end == std::string_view::npos) break;
                add_string(std::string(src.substr(open + 1, end - open - 1)), at_line);
                count_lines(i, end);
                i = end + close.size();
            } else {
                std::size_t k = i + 1;
                while (k < src.size() && src[k] != '"') k += src[k] == '\\' ? 2 : 1;
                add_string(decode_literal(src.substr(i + 1, k - i - 1)), at_line);
                i = k + 1;
            }
            while (i < src.size() && ident_char(src[i])) ++i;  // a suffix such as sv
        } else if (c == '\'') {
            // Needed so that the quote in '"' does not open a string and a bracket in '(' does not
            // upset the depth count in tr_literals. Stepping by two over a backslash keeps an
            // escaped quote from ending the literal.
            std::size_t k = i + 1;
            while (k < src.size() && src[k] != '\'') k += src[k] == '\\' ? 2 : 1;
            tokens.push_back({Token::Punct, "'", line});
            i = k + 1;
        } else if (ident_char(c)) {
            std::size_t k = i;
            // In a number a single quote separates digits. Without this, 1'000 would open a
            // character literal and swallow the code after it.
            const bool number = c >= '0' && c <= '9';
            while (k < src.size() && (ident_char(src[k]) || (number && src[k] == '\''))) ++k;
            // Encoding prefixes belong to the literal that follows.
            const std::string_view word = src.substr(i, k - i);
            // A prefix is dropped and the scan goes on at the quote, or at the R for raw strings,
            // so that the string branch above reads the literal.
            if (k < src.size() && src[k] == '"') {
                if (word == "u8" || word == "u" || word == "U" || word == "L") {
                    i = k;
                    continue;
                }
                if (word == "u8R" || word == "uR" || word == "UR" || word == "LR") {
                    i = k - 1;
                    continue;
                }
            }
            tokens.push_back({Token::Ident, std::string(word), line});
            i = k;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else {
            tokens.push_back({Token::Punct, std::string(1, c), line});
            ++i;
        }
    }
    return tokens;
}

// The string literals that stand directly in the first argument of a call to
// tr or tr_in; of tr_ctx, its two literal arguments as the catalogue's key
// "{context}|{english}".
std::vector<Literal> tr_literals(std::string_view src) {
    const std::vector<Token> t = tokenize(src);
    std::vector<Literal> found;
    // Moves one token at a time even after a match, so a tr call nested in another's argument is
    // found on its own turn. Names are compared whole, so attr and str do not match.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Token::Ident ||
            (t[i].text != "tr" && t[i].text != "tr_in" && t[i].text != "tr_ctx"))
            continue;
        if (t[i + 1].kind != Token::Punct || t[i + 1].text != "(") continue;
        if (t[i].text == "tr_ctx") {
            // Both arguments must be single literals, closed at once by the bracket. A call with a
            // variable in either place yields nothing, as its key cannot be known from the source.
            if (i + 5 < t.size() && t[i + 2].kind == Token::String &&
                t[i + 3].kind == Token::Punct && t[i + 3].text == "," &&
                t[i + 4].kind == Token::String && t[i + 5].kind == Token::Punct &&
                t[i + 5].text == ")")
                found.push_back({t[i + 2].text + "|" + t[i + 4].text, t[i + 2].line});
            continue;
        }
        // Counted from inside the call's own bracket. A closing bracket or a comma at depth 0 ends
        // the first argument, and strings deeper down belong to something else: tr(pick("key"))
        // yields nothing, while tr(ok ? "Yes" : "No") yields both.
        int depth = 0;
        for (std::size_t k = i + 2; k < t.size(); ++k) {
            if (t[k].kind == Token::Punct) {
                const char p = t[k].text[0];
                if (p == '(' || p == '[' || p == '{') ++depth;
                if (p == ')' || p == ']' || p == '}') {
                    if (depth == 0) break;
                    --depth;
                }
                if (p == ',' && depth == 0) break;
            } else if (t[k].kind == Token::String && depth == 0) {
                found.push_back({t[k].text, t[k].line});
            }
        }
    }
    return found;
}

TEST(CodeTexts, FinderReadsLiterals) {
    const struct {
        std::string_view src;
        std::vector<std::string> want;
    } cases[] = {
        {R"(x = i18n::tr("Options");)", {"Options"}},
        {R"(tr_in("A" "B", ru))", {"AB"}},
        {R"(tr("No\nspells\t\"x\"\\"sv))", {"No\nspells\t\"x\"\\"}},
        {R"(tr("\x41\u0416\101"))", {"AЖA"}},
        {R"(tr(R"q(raw "text")q"))", {"raw \"text\""}},
        {R"(tr(ok ? "Yes" : "No"))", {"Yes", "No"}},
        {R"(tr(pick("key")) + tr(name))", {}},
        {R"(// tr("comment")
            /* tr("block") */ attr("x"); str("y");)",
         {}},
        {R"(c = '"'; n = 1'000; tr("after"))", {"after"}},
        {R"(std::string_view tr(std::string_view english);)", {}},
        {R"(tr_ctx("verb", "Save"))", {"verb|Save"}},
        {R"(tr_ctx(context, english))", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const Literal& l : tr_literals(c.src)) got.push_back(l.text);
        EXPECT_EQ(got, c.want) << c.src;
    }
    const auto lines = tr_literals("a\n/* x\n y */\ntr(\"q\")");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, 4u);
}

TEST(CodeTexts, EveryShownTextHasARussianEntry) {
    auto entries = i18n::ru_entries();
    ASSERT_TRUE(entries) << entries.error();
    std::set<std::string> known;
    // These keys are already unescaped and the literals are decoded, so a line feed in one matches
    // a line feed in the other.
    for (const i18n::Entry& e : *entries) known.insert(e.english);

    const std::filesystem::path root = testing_support::source_dir() / "src";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = f.path().extension();
        if (f.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(f.path());
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    // With no files the loop below would find nothing missing and the test would pass without
    // checking anything.
    ASSERT_FALSE(files.empty());

    // Misses are collected and reported together, so one run lists them all.
    std::ostringstream missing;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string src((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        for (const Literal& l : tr_literals(src)) {
            if (l.text.empty() || known.count(l.text)) continue;
            std::string shown;
            // Line feeds are shown as \n to keep each miss on one line of the report.
            for (char ch : l.text) shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            missing << "\n  " << std::filesystem::relative(path, root.parent_path()).string() << ":"
                    << l.line << ": \"" << shown << "\"";
        }
    }
    EXPECT_TRUE(missing.str().empty())
        << "texts shown through tr without a Russian entry in src/runtime/i18n/*.txt:"
        << missing.str();
}

}  // namespace
