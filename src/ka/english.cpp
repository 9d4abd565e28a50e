/*
 * Finds translated twins of the Russian tables and builds from them a dictionary keyed by the
 * Russian text itself. data_file derives a twin's name, data_ini takes the install's file or falls
 * back to the twins compiled in here, and add_pairs matches the two tables section by section and
 * key by key. Dictionary::load_prefix ties these together for one language, and apply then
 * rewrites the loaded definitions in place. discover serves a separate step: it lists the
 * languages whose unit table names itself in its first line.
 */
#include "ka/english.h"

#include <algorithm>
#include <array>

#include "base/regular_file.h"
#include "base/text_case.h"
#include "ka/files.h"
#include "ka/text.h"
#include "runtime/diag.h"

namespace ka::english {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TWIN_HEADER =
    "; English texts for Morvek, made by morvek-translate from the Russian file.";

// The built-in twins cover the built-in demo's units, items and spells; their
// sections are named as in a Russian table of the same content.
constexpr std::string_view UNITS_TWIN[] = {
    "[1 Витязь]",
    "Name=Knight",
    "Descript=A mounted lord in plate. His men take less damage from blows and arrows.",
    "[2 Чародей]",
    "Name=Archmage",
    "Descript=A scholar of storms. Slows the enemy or burns it outright.",
    "[3 Лесничий]",
    "Name=Ranger",
    "Descript=A forest warden with a long bow. Regains a little health every turn.",
    "[4 Копейщик]",
    "Name=Spearman",
    "Descript=Village levy with a long spear: hard to charge on the first turn.",
    "[5 Стрелец]",
    "Name=Archer",
    "Descript=A hunter paid to shoot at men instead of deer.",
    "[6 Рубака]",
    "Name=Swordsman",
    "Descript=A veteran with sword and shield.",
    "[7 Травница]",
    "Name=Healer",
    "Descript=A village wise woman. Mends wounds, or steadies the line when nobody bleeds.",
    "[8 Головорез]",
    "Name=Bandit",
    "Descript=A cutthroat with a club.",
    "[9 Лиходей-стрелок]",
    "Name=Bandit archer",
    "Descript=A poacher who found better prey.",
    "[10 Вожак шайки]",
    "Name=Bandit chief",
    "Descript=Big, scarred and quick to hit back.",
};

constexpr std::string_view ARTEFACTS_TWIN[] = {
    "[1 Короткий меч]",
    "Name=Short sword",
    "[2 Боевой топор]",
    "Name=War axe",
    "[3 Лук ловчего]",
    "Name=Hunting bow",
    "[4 Дубовый посох]",
    "Name=Oak staff",
    "[5 Кольчужная рубаха]",
    "Name=Chainmail",
    "[6 Кожаная шапка]",
    "Name=Leather cap",
    "[7 Дубовый щит]",
    "Name=Oak shield",
    "[8 Башенный щит]",
    "Name=Tower shield",
    "[9 Перстень мощи]",
    "Name=Ring of might",
    "[10 Оберег жизни]",
    "Name=Amulet of life",
    "[11 Оберег проворства]",
    "Name=Amulet of haste",
    "[12 Рунный клинок]",
    "Name=Rune blade",
    "[13 Целебный отвар]",
    "Name=Healing potion",
    "[14 Отвар силы]",
    "Name=Potion of might",
    "[15 Серебряный подсвечник]",
    "Name=Silver candlestick",
};

constexpr std::string_view SPELLS_TWIN[] = {
    "[1 Заживление]",  "Name=Mending", "[2 Дубовая кожа]", "Name=Oak skin", "[3 Лёгкий шаг]",
    "Name=Quick feet", "[4 Головня]",  "Name=Firebrand",   "[5 Ржавчина]",  "Name=Rust",
};

// A section without keys is enough: it parses to an Ini, so Dictionary::texts is set for Eng even
// when the install has no such file.
constexpr std::string_view MAIN_TWIN[] = {
    "[Buttons]",
};

struct Twin {
    std::string_view name;
    std::span<const std::string_view> lines;
};

// builtin_twin pairs these rows with its encoded bytes by index, so a new row also needs an entry
// in BYTES there and a higher count in both arrays.
constexpr std::array<Twin, 4> TWINS = {{
    {"Eng_Units.ini", UNITS_TWIN},
    {"Eng_Artefacts.ini", ARTEFACTS_TWIN},
    {"Eng_Spells.ini", SPELLS_TWIN},
    {"Eng_KovendarAges.ini", MAIN_TWIN},
}};

std::vector<std::uint8_t> twin_bytes(const Twin& twin) {
    std::string text(TWIN_HEADER);
    text.append("\r\n");
    for (std::string_view line : twin.lines) text.append(line).append("\r\n");
    return text::encode_any(text);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return base::ascii::lower(x) == base::ascii::lower(y);
           });
}

// Adds the pairs of one table and its twin; false when their sections do not
// line up.
bool add_pairs(const ini::Ini& russian, const ini::Ini& twin,
               std::unordered_map<std::string, std::string>& map) {
    // Both checks finish before the first insertion, so a table that does not line up leaves the
    // map untouched. Names are compared by position: the same sections in another order do not
    // match.
    if (russian.sections.size() != twin.sections.size()) return false;
    for (std::size_t i = 0; i < russian.sections.size(); ++i) {
        if (russian.sections[i].name != twin.sections[i].name) return false;
    }
    for (std::size_t i = 0; i < russian.sections.size(); ++i) {
        const ini::Section& ru = russian.sections[i];
        // Takes every key the two sections share, not just Name and Descript. If the Russian
        // section has the value X under Name and the twin has Knight, the pair is X to Knight.
        for (const auto& f : twin.sections[i].fields) {
            const auto value = ru.get(f.key);
            if (!value) continue;
            const std::string_view key = text::trim(*value);
            if (key.empty()) continue;
            // The map is shared by all tables, so when the same Russian text occurs twice, the
            // translation read last replaces the earlier one.
            map.insert_or_assign(std::string(key), std::string(text::trim(f.value)));
        }
    }
    return true;
}

}  // namespace

std::string data_file(std::string_view prefix, std::string_view russian) {
    const auto underscore = russian.find('_');
    // Ger and Rus_Units.ini give Ger_Units.ini; a name without an underscore is appended whole.
    const std::string_view rest =
        underscore == std::string_view::npos ? russian : russian.substr(underscore + 1);
    std::string out(prefix);
    out.append("_").append(rest);
    return out;
}

std::optional<ini::Ini> read(const fs::path& root, std::string_view file,
                             const files::Files& files) {
    auto path = files.find_path(root, file);
    if (!path) return std::nullopt;
    auto bytes = base::read_text(*path, files::TABLE_CAP);
    if (!bytes) return std::nullopt;
    return ini::Ini::from_cp1251(*bytes);
}

std::optional<std::span<const std::uint8_t>> builtin_twin(std::string_view name) {
    // Encoded once, on the first call, and kept for the rest of the program, so the returned spans
    // stay valid.
    static const std::array<std::vector<std::uint8_t>, 4> BYTES = {
        twin_bytes(TWINS[0]), twin_bytes(TWINS[1]), twin_bytes(TWINS[2]), twin_bytes(TWINS[3])};
    for (std::size_t i = 0; i < TWINS.size(); ++i) {
        if (equal_ignoring_ascii_case(name, TWINS[i].name)) return std::span(BYTES[i]);
    }
    return std::nullopt;
}

std::optional<ini::Ini> data_ini(const fs::path& root, std::string_view prefix,
                                 std::string_view russian, const files::Files& files) {
    const std::string name = data_file(prefix, russian);
    // The lookup is made before read because read returns none both for a missing and for an
    // unreadable file. A file that exists but cannot be read thus gives none and does not fall
    // back to the built-in twin.
    if (files.find_path(root, name)) return read(root, name, files);
    if (auto bytes = builtin_twin(name)) return ini::Ini::from_cp1251(*bytes);
    return std::nullopt;
}

std::optional<ini::Ini> english_ini(const fs::path& root, std::string_view russian,
                                    const files::Files& files) {
    return data_ini(root, "Eng", russian, files);
}

// Byte order marks are dropped before trimming, and the mark must match in exact case: "; Morvek
// translation: Deutsch" gives Deutsch, while a line with nothing after the colon gives none.
std::optional<std::string> header_name(std::string_view line) {
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    while (line.starts_with(BOM)) line.remove_prefix(BOM.size());
    line = text::trim(line);
    constexpr std::string_view MARK = "; Morvek translation:";
    if (!line.starts_with(MARK)) return std::nullopt;
    const std::string_view name = text::trim(line.substr(MARK.size()));
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> units_prefix(std::string_view file_name) {
    // Evaluates to _Units.ini, ten characters long. Ger_Units.ini, with thirteen, leaves the
    // prefix Ger, while _Units.ini alone fails the length test, which also keeps the substr
    // offsets from wrapping.
    const std::string suffix = data_file("", "Rus_Units.ini");
    if (file_name.size() <= suffix.size()) return std::nullopt;
    const std::string_view tail = file_name.substr(file_name.size() - suffix.size());
    if (!equal_ignoring_ascii_case(tail, suffix)) return std::nullopt;
    const std::string_view prefix = file_name.substr(0, file_name.size() - suffix.size());
    if (equal_ignoring_ascii_case(prefix, "Rus")) return std::nullopt;
    return std::string(prefix);
}

std::vector<DataLanguage> discover(const fs::path& root, const files::Files& files) {
    std::vector<DataLanguage> out;
    auto entries = files.read_dir_overlaid(root);
    if (!entries) return out;
    for (const fs::path& entry : *entries) {
        const std::string name = text::lossy_utf8(entry.filename().native());
        auto prefix = units_prefix(name);
        if (!prefix || equal_ignoring_ascii_case(*prefix, "Eng")) continue;
        auto bytes = base::read_text(entry, files::TABLE_CAP);
        if (!bytes) continue;
        // Only the first line is decoded. Without a line break find_first_of gives npos, and
        // substr then takes the whole text.
        const std::string first =
            text::decode(std::string_view(*bytes).substr(0, bytes->find_first_of("\r\n")));
        auto language = header_name(first);
        if (!language) continue;
        out.push_back(DataLanguage{std::move(*prefix), std::move(*language)});
    }
    std::vector<std::string> keys;
    // Sorting indices lets each lower-case key be computed once and stay in step with its entry:
    // order is sorted by keys, and the entries are moved out only afterwards. Equal keys stay in
    // the order of the directory listing.
    std::vector<std::size_t> order(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        keys.push_back(base::unicode::lower(out[i].name, base::unicode::Invalid::Keep));
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<DataLanguage> sorted;
    sorted.reserve(out.size());
    for (std::size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
}

std::optional<Dictionary> Dictionary::load_prefix(const fs::path& root, std::string_view prefix,
                                                  const files::Files& files) {
    Dictionary d;
    d.texts = data_ini(root, prefix, "Rus_KovendarAges.ini", files);
    // Each table stands alone: one that is missing on either side is skipped, and one whose
    // sections differ is logged, while pairs from the others are kept.
    for (std::string_view table : {"Rus_Units.ini", "Rus_Artefacts.ini", "Rus_Spells.ini"}) {
        const auto russian = read(root, table, files);
        if (!russian) continue;
        const auto twin = data_ini(root, prefix, table, files);
        if (!twin) continue;
        if (russian->sections.empty() && twin->sections.empty()) continue;
        if (!add_pairs(*russian, *twin, d.map)) {
            diag::log("english: a file's sections do not match its Russian file; it is not used");
        }
    }
    if (d.map.empty() && !d.texts) return std::nullopt;
    return d;
}

std::optional<std::string_view> Dictionary::english(std::string_view russian) const {
    if (map.empty()) return std::nullopt;
    const auto it = map.find(std::string(text::trim(russian)));
    if (it == map.end()) return std::nullopt;
    // A view into the map, valid only while this Dictionary lives and the entry is unchanged.
    return std::string_view(it->second);
}

void Dictionary::apply(std::vector<data::UnitDef>& units, std::vector<data::ArtefactDef>& items,
                       std::vector<data::SpellDef>& spells) const {
    // Looks up by the current text, so the definitions must still hold their Russian strings.
    // Upgrade::unit is not translated; an upgrade is tied to its unit by target, which parse_units
    // has set from the names in the table.
    auto translate = [this](std::string& text) {
        if (auto t = english(text)) text = std::string(*t);
    };
    for (auto& u : units) {
        translate(u.name);
        translate(u.descript);
    }
    for (auto& a : items) {
        translate(a.name);
        translate(a.descript);
    }
    for (auto& s : spells) translate(s.name);
}

}  // namespace ka::english
