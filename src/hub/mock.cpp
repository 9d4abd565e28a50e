/*
 * Generates the mock hub's content and the catalogue that describes it. `build` calls `Out` once
 * per item; each call writes the item's files, collects their records in an entry and appends that
 * entry only when all writes succeeded. Statuses are filled in from a fixed table as an entry is
 * made, ratings in a pass over the finished list. The entries are then moved into the catalogue,
 * which is written after all the files it names. An error is returned at once and leaves the files
 * written so far in place.
 */
#include "hub/mock.h"

#include <algorithm>
#include <array>
#include <utility>

#include "hub/files.h"
#include "hub/png.h"
#include "ka/container.h"
#include "ka/new_map.h"
#include "net/http/sha256.h"
#include "record/record.h"

namespace hub::mock {
namespace {

// The mock folder's only content of a mod.
struct ModJson {
    std::string id;
    bool mock = true;
    std::string name;
    std::string version;
};
// Keys in byte order.
constexpr auto MOD_JSON = record::table<ModJson>(
    "ModJson", record::key("id", &ModJson::id), record::key("mock", &ModJson::mock),
    record::key("name", &ModJson::name), record::key("version", &ModJson::version));

void to_json(record::Writer& out, const ModJson& v) {
    MOD_JSON.write(out, v);
}
[[maybe_unused]] bool from_json(record::Reader& in, ModJson& v) {
    return MOD_JSON.read(in, v);
}

constexpr std::uint16_t MAP_HEADER_WORD = 19;
constexpr std::string_view MOD_AUTHOR = "Сообщество";

// The notes are views of literals, which lets the table be built at compile time; `set_status`
// copies them into the entry's own strings.
struct StatusFixture {
    std::string_view id;
    Status status;
    std::string_view note_ru;
    std::string_view note_en;
};
// Matched by id with the items `build` makes, and it covers each of them. Renaming an item there
// without renaming it here would silently leave its entry with the default status.
constexpr std::array<StatusFixture, 8> STATUSES{{
    {"ford-outpost", Status::Full, "", ""},
    {"black-wood", Status::Broken, "в карте нет входа для героя.",
     "the map has no entrance for the hero."},
    {"north-march", Status::Partial, "Вторая глава без озвучки.",
     "The second chapter has no sounds."},
    {"varnel-mock", Status::Partial, "Пока только отряды: предметов и заклинаний нет.",
     "Units only so far: no items or spells."},
    {"varnel-mercs", Status::Unknown, "", ""},
    {"rotten-castle", Status::Full, "", ""},
    {"merc-road", Status::Full, "", ""},
    {"lost-update", Status::Full, "", ""},
}};

// Needs `entry.id` to be set already. An id the table lacks leaves the entry as it was.
void set_status(Entry& entry) {
    for (const auto& s : STATUSES) {
        if (s.id == entry.id) {
            entry.status = s.status;
            entry.status_note = {std::string(s.note_ru), std::string(s.note_en)};
        }
    }
}

// Items left out, such as "black-wood" and "lost-update", keep the default rating, so the
// catalogue shows both cases.
constexpr std::array<std::pair<std::string_view, Rating>, 5> RATINGS{{
    {"ford-outpost", {12, 1}},
    {"north-march", {5, 0}},
    {"varnel-mock", {20, 2}},
    {"rotten-castle", {7, 3}},
    {"merc-road", {5, 1}},
}};

// Any language but "en" gets the Russian text. The result refers into `text`, so it must be copied
// or used while that object lives.
const std::string& in_lang(const Text& text, std::string_view lang) {
    return lang == "en" ? text.en : text.ru;
}

Text text(std::string_view ru, std::string_view en) {
    return {std::string(ru), std::string(en)};
}

// The values fill `Chapter` by position, so a change to the order of its fields must be followed
// here.
Chapter chapter(std::string_view stem, std::string_view title_ru, std::string_view title_en,
                std::string_view about_ru, std::string_view about_en, std::uint32_t size,
                std::uint8_t ground) {
    return {std::string(stem), text(title_ru, title_en), text(about_ru, about_en), size, ground};
}

}  // namespace

// `path` is where the file lies under the mock folder, while `name` is the bare file name for the
// record. The two can differ: the preview lies at "previews/ford-outpost.png" but is named
// "preview.png". Nothing is added to the entries; the caller places the returned record.
base::Result<FileRef, std::string> Out::file(std::string_view path, std::string_view name,
                                             const std::optional<std::string>& lang,
                                             std::span<const std::uint8_t> bytes) {
    if (auto written = write_file(folder_ / std::string(path), bytes); !written) {
        return base::err(std::move(written.error()));
    }
    FileRef ref;
    ref.path = std::string(path);
    ref.name = std::string(name);
    ref.lang = lang;
    // Size and digest come from the same bytes that were just written, so a download checked
    // against the catalogue matches.
    ref.size = bytes.size();
    ref.sha256 = update::sha256_hex(bytes);
    return ref;
}

base::Result<void, std::string> Out::maps(std::string_view id, Kind kind, const Text& title,
                                          std::string_view author, const Text& description,
                                          const std::vector<std::string>& languages,
                                          const std::vector<std::string>& requires_,
                                          std::string_view added,
                                          const std::vector<Chapter>& chapters) {
    // Built up locally and appended at the very end, so a failure halfway leaves no entry for the
    // item, though its earlier files stay on disk.
    Entry entry;
    // Languages are the outer loop: three chapters in "ru" and "en" give six files, chapters one
    // to three in Russian and then the same three in English.
    for (const auto& lang : languages) {
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            const Chapter& c = chapters[i];
            ka::kam::Scenario scenario = ka::new_map::scenario(c.size, c.size, c.ground);
            scenario.title = in_lang(c.title, lang);
            scenario.description = in_lang(c.description, lang);
            if (kind == Kind::Campaign) {
                scenario.campaign_name = in_lang(title, lang);
                // Names the following chapter by its bare file name, without a language folder, so
                // the link is the same in each language. In "north-march", Hub_North1 leads to
                // "Hub_North2.KAm", that one to "Hub_North3.KAm", and the last keeps the default.
                // Comparing `i + 1` keeps the index inside the list.
                if (i + 1 < chapters.size()) scenario.next_map = chapters[i + 1].stem + ".KAm";
                // The opening chapter gets 1 and the later ones 2; a single map keeps what
                // `new_map` gave it.
                scenario.header.scenario_kind = i == 0 ? 1 : 2;
            }
            auto payload = scenario.to_payload();
            if (!payload) return base::err(payload.error().message());
            auto bytes = ka::container::encode(MAP_HEADER_WORD, *payload);
            if (!bytes) return base::err(bytes.error().message());
            const std::string name = c.stem + ".KAm";
            // The language folder keeps equal names apart: "maps/ford-outpost/ru/Hub_Ford.KAm" and
            // "maps/ford-outpost/en/Hub_Ford.KAm" share one name and differ in `lang`.
            auto ref =
                file("maps/" + std::string(id) + "/" + lang + "/" + name, name, lang, *bytes);
            if (!ref) return base::err(std::move(ref.error()));
            entry.files.push_back(std::move(*ref));
        }
    }
    entry.id = std::string(id);
    entry.kind = kind;
    entry.title = title;
    entry.author = std::string(author);
    entry.version = "1.0";
    entry.description = description;
    // The first chapter's description stands for the whole item. The check is needed because
    // `front` on an empty vector is undefined.
    if (!chapters.empty()) entry.about = chapters.front().description;
    entry.languages = languages;
    // Marks each item that offers English, so "ford-outpost" is marked and "black-wood", in
    // Russian only, is not.
    entry.machine_translated =
        std::find(languages.begin(), languages.end(), "en") != languages.end();
    entry.requires_ = requires_;
    entry.added = std::string(added);
    // Has to follow the assignment of the id, by which the table is searched.
    set_status(entry);
    entries_.push_back(std::move(entry));
    return {};
}

base::Result<void, std::string> Out::a_mod(std::string_view id, const Text& title,
                                           std::string_view version, const Text& description,
                                           const std::vector<std::string>& requires_,
                                           std::string_view added) {
    // The file holds one name, the Russian title; the entry below carries both.
    const ModJson json{std::string(id), true, title.ru, std::string(version)};
    const std::string bytes = record::to_text(json, {.pretty = true});
    // The span only views `bytes`, which therefore has to stay alive through the call. No language
    // is given, so the file counts as neutral although the entry lists "ru".
    auto ref = file("mods/" + std::string(id) + "/mod.json", "mod.json", std::nullopt,
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (!ref) return base::err(std::move(ref.error()));

    Entry entry;
    entry.id = std::string(id);
    entry.kind = Kind::Mod;
    entry.title = title;
    entry.author = std::string(MOD_AUTHOR);
    entry.version = std::string(version);
    entry.description = description;
    entry.languages = {"ru"};
    entry.requires_ = requires_;
    entry.added = std::string(added);
    entry.base = "Hearth Update 1.2";
    entry.files.push_back(std::move(*ref));
    set_status(entry);
    entries_.push_back(std::move(entry));
    return {};
}

std::vector<std::uint8_t> preview_png(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels;
    // Widening the first factor makes the whole product a `size_t`, so it isn't cut to 32 bits.
    // The 480 by 180 preview takes 345600 bytes, four for each pixel.
    pixels.reserve(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Dividing by the width, not by the width less one, keeps the value under 255: at
            // width 480, x = 240 gives 127 and the last column, 479, gives 254. A zero width never
            // gets here, since the loop doesn't run.
            pixels.push_back(static_cast<std::uint8_t>(255ull * x / width));
            pixels.push_back(static_cast<std::uint8_t>(255ull * y / height));
            pixels.push_back(120);
            pixels.push_back(255);
        }
    }
    return png_rgba(width, height, pixels);
}

// The order of the calls is the order of the entries in the catalogue. An "index.json" from an
// earlier run stays until the last step, so after an error it may describe files that have been
// partly rewritten.
base::Result<void, std::string> build(const std::filesystem::path& folder) {
    // Three invented authors.
    constexpr std::string_view FIRST = "Ярослав";
    constexpr std::string_view SECOND = "Милена";
    constexpr std::string_view THIRD = "Добрыня";
    const std::vector<std::string> RU{"ru"};
    const std::vector<std::string> RU_EN{"ru", "en"};
    const std::vector<std::string> NONE;

    Out out(folder);
    const auto preview = preview_png(480, 180);

    // Declared outside an `if` because the later steps assign to the same variable and return it
    // when it holds an error.
    auto made = out.maps("ford-outpost", Kind::Map,
                         text("Застава у брода", "The Outpost at the Ford"), FIRST,
                         text("Удержите брод, пока не подойдёт подмога из города.",
                              "Hold the ford until help comes from the town."),
                         RU_EN, NONE, "2026-09-02",
                         {chapter("Hub_Ford", "Застава у брода", "The Outpost at the Ford",
                                  "Удержите брод.", "Hold the ford.", 40, 6)});
    if (!made) return made;
    auto picture = out.file("previews/ford-outpost.png", "preview.png", std::nullopt, preview);
    if (!picture) return base::err(std::move(picture.error()));
    // `back` is "ford-outpost" only because nothing has been appended since. Moving this below the
    // next `maps` call would give the picture to "black-wood".
    out.entries().back().preview = std::move(*picture);

    if (made = out.maps("black-wood", Kind::Map,
                        text("Тени Чернолесья", "Shadows of the Black Wood"), SECOND,
                        text("Лесные разбойники грабят обозы. Найдите их логово.",
                             "Forest robbers raid the carts. Find their lair."),
                        RU, NONE, "2026-09-11",
                        {chapter("Hub_BlackWood", "Тени Чернолесья", "Shadows of the Black Wood",
                                 "Найдите логово разбойников.", "Find the robbers' lair.", 50, 7)});
        !made)
        return made;
    if (made = out.maps(
            "north-march", Kind::Campaign,
            text("Сага о Северной марке", "The Saga of the North March"), THIRD,
            text("Три главы: от пограничной крепости до столицы марки.",
                 "Three chapters, from a border fort to the march's capital."),
            RU_EN, NONE, "2026-09-20",
            {chapter("Hub_North1", "Пограничная крепость", "The Border Fort", "Глава первая.",
                     "Chapter one.", 40, 6),
             chapter("Hub_North2", "Перевал", "The Pass", "Глава вторая.", "Chapter two.", 40, 9),
             chapter("Hub_North3", "Столица марки", "The March's Capital", "Глава третья.",
                     "Chapter three.", 50, 6)});
        !made)
        return made;
    if (made = out.a_mod("varnel-mock", text("Варнель (макет)", "Varnel (mock)"), "9.0",
                         text("Новые отряды, предметы и заклинания. В макете файлов игры нет.",
                              "New units, items and spells. The mock carries no game files."),
                         NONE, "2026-08-15");
        !made)
        return made;
    // Needs "varnel-mock", which makes it the middle of a chain: "merc-road" names only this
    // add-on, and the base mod is reached through it.
    if (made = out.a_mod("varnel-mercs",
                         text("Варнель: наёмники (макет)", "Varnel: Mercenaries (mock)"), "1.2",
                         text("Дополнение к «Варнели»: гильдии наёмников.",
                              "An add-on to Varnel: mercenary guilds."),
                         {"varnel-mock"}, "2026-09-01");
        !made)
        return made;
    if (made = out.maps("rotten-castle", Kind::Map,
                        text("Осада Гнилого замка", "Siege of the Rotten Castle"), FIRST,
                        text("Нужен мод «Варнель»: в гарнизоне его новые отряды.",
                             "Needs the Varnel mod: its new units hold the garrison."),
                        RU_EN, {"varnel-mock"}, "2026-09-25",
                        {chapter("Hub_Rotten", "Осада Гнилого замка", "Siege of the Rotten Castle",
                                 "Возьмите замок.", "Take the castle.", 40, 8)});
        !made)
        return made;
    if (made = out.maps(
            "merc-road", Kind::Campaign, text("Наёмничья тропа", "The Mercenary Road"), SECOND,
            text("Две главы для «Варнели» с дополнением о наёмниках.",
                 "Two chapters for Varnel with the mercenaries add-on."),
            RU, {"varnel-mercs"}, "2026-10-03",
            {chapter("Hub_Merc1", "Вербовка", "The Muster", "Глава первая.", "Chapter one.", 40, 6),
             chapter("Hub_Merc2", "Расплата", "The Reckoning", "Глава вторая.", "Chapter two.", 40,
                     7)});
        !made)
        return made;
    // No entry has the id "hearth-update", so this item shows the hub a requirement that its own
    // catalogue can't meet.
    if (made = out.maps("lost-update", Kind::Map, text("Забытый остров", "The Forgotten Isle"),
                        "Неизвестный",
                        text("Сделана для мода, которого в хабе нет.",
                             "Made for a mod the hub does not carry."),
                        RU, {"hearth-update"}, "2026-10-08",
                        {chapter("Hub_Isle", "Забытый остров", "The Forgotten Isle",
                                 "Найдите остров.", "Find the isle.", 30, 2)});
        !made)
        return made;

    // Runs once all items exist and before the entries are moved out below; an entry whose id
    // isn't in the table is left alone.
    for (auto& entry : out.entries()) {
        for (const auto& [id, rating] : RATINGS) {
            if (entry.id == id) entry.rating = rating;
        }
    }
    Catalog catalog;
    catalog.format = 1;
    // Empties `out` for the catalogue's sake, so its entries must not be used after this line.
    catalog.entries = std::move(out.entries());
    return write_file(folder / "index.json", record::to_text(catalog, {.pretty = true}));
}

}  // namespace hub::mock
