/*
 * Defines how the cloud messages for accounts, device links, saves, marks, hub items, synced
 * settings and benchmarks look as JSON, and which values they may carry. The tables tie wire keys
 * to members and hold no limits; those sit in the `validate` methods, which leave the message
 * unchanged and return the first failure. A list's count is tested before its entries, so an
 * oversized list is refused without walking it.
 */
#include "wire/cloud.h"

#include "base/panic.h"
#include "record/record.h"
#include "wire/check.h"
#include "wire/ids.h"

namespace morvek_wire::cloud {

namespace {

using record::key;

// Indexed by the numeric value of MarkLevel when reading and when writing, so the order must match
// the enumerators. Swapping two names here would silently change the meaning of stored levels.
constexpr std::string_view LEVELS[] = {"green", "fixes", "grey", "yellow", "red"};

// Falls back to Yellow instead of failing: "purple" matches no name and a number is skipped, and
// both leave Yellow with a true result. False comes only from the reader itself, when it cannot
// read or skip the value.
bool read_level(record::Reader& in, MarkLevel& v) {
    v = MarkLevel::Yellow;
    if (in.peek() != record::Reader::Kind::String) return in.skip();
    std::string_view name;
    if (!in.read_string_view(name)) return false;
    for (std::size_t i = 0; i < std::size(LEVELS); ++i) {
        // The entry at Yellow's own index is passed over because `v` already holds that level.
        if (name == LEVELS[i] && i != static_cast<std::size_t>(MarkLevel::Yellow)) {
            v = static_cast<MarkLevel>(i);
        }
    }
    return true;
}

void write_level(record::Writer& out, const MarkLevel& v) {
    const auto i = static_cast<std::size_t>(v);
    // Writing is strict where reading is lenient: a value past the last name would index outside
    // the array, so it panics before anything is written for the level.
    if (i >= std::size(LEVELS)) base::panic("wire: writing a mark level outside its names");
    out.write_string(LEVELS[i]);
}

constexpr auto ACCOUNT_NEW = record::table<AccountNew>(
    "AccountNew", key("schema", &AccountNew::schema), key("key", &AccountNew::key).omit_empty());
constexpr auto ACCOUNT_CREATED =
    record::table<AccountCreated>("AccountCreated", key("key", &AccountCreated::key));
constexpr auto LINK_ISSUED = record::table<LinkIssued>("LinkIssued", key("code", &LinkIssued::code),
                                                       key("expires_at", &LinkIssued::expires_at));
constexpr auto LINK_REDEEM = record::table<LinkRedeem>(
    "LinkRedeem", key("schema", &LinkRedeem::schema), key("code", &LinkRedeem::code));
constexpr auto LINK_REDEEMED =
    record::table<LinkRedeemed>("LinkRedeemed", key("key", &LinkRedeemed::key));
constexpr auto SAVE_META = record::table<SaveMeta>(
    "SaveMeta", key("schema", &SaveMeta::schema), key("game", &SaveMeta::game),
    key("map", &SaveMeta::map), key("kind", &SaveMeta::kind),
    key("device_id", &SaveMeta::device_id), key("device", &SaveMeta::device),
    key("name", &SaveMeta::name), key("saved_at", &SaveMeta::saved_at),
    key("morvek", &SaveMeta::morvek), key("size", &SaveMeta::size),
    key("sha256", &SaveMeta::sha256), key("raw_sha256", &SaveMeta::raw_sha256),
    key("pinned", &SaveMeta::pinned));
constexpr auto SAVE_ENTRY =
    record::table<SaveEntry>("SaveEntry", key("id", &SaveEntry::id), key("meta", &SaveEntry::meta));
constexpr auto SAVE_LIST = record::table<SaveList>("SaveList", key("saves", &SaveList::saves),
                                                   key("used_bytes", &SaveList::used_bytes),
                                                   key("quota_bytes", &SaveList::quota_bytes));
constexpr auto SAVE_PUT = record::table<SavePut>("SavePut", key("id", &SavePut::id),
                                                 key("used_bytes", &SavePut::used_bytes));
// Only the level has its own reader and writer, so an unfamiliar level name still yields a record,
// at Yellow, with its date and mark kept.
constexpr auto MARK_RECORD = record::table<MarkRecord>(
    "MarkRecord", key("level", &MarkRecord::level).with(&read_level, &write_level),
    key("date", &MarkRecord::date), key("mark", &MarkRecord::mark));
constexpr auto MARKS =
    record::table<Marks>("Marks", key("schema", &Marks::schema),
                         key("updated_at", &Marks::updated_at), key("maps", &Marks::maps));
constexpr auto HUB_ITEM =
    record::table<HubItem>("HubItem", key("id", &HubItem::id), key("kind", &HubItem::kind),
                           key("version", &HubItem::version));
constexpr auto HUB_LIST =
    record::table<HubList>("HubList", key("schema", &HubList::schema),
                           key("updated_at", &HubList::updated_at), key("items", &HubList::items));
constexpr auto SETTING_VALUE =
    record::table<SettingValue>("SettingValue", key("value", &SettingValue::value),
                                key("changed_at", &SettingValue::changed_at));
constexpr auto SYNCED_SETTINGS =
    record::table<SyncedSettings>("SyncedSettings", key("schema", &SyncedSettings::schema),
                                  key("values", &SyncedSettings::values));
constexpr auto BENCH_SCENE = record::table<BenchScene>(
    "BenchScene", key("name", &BenchScene::name), key("median_ms", &BenchScene::median_ms),
    key("p99_ms", &BenchScene::p99_ms), key("frames", &BenchScene::frames));
// The member `version` travels under the key "morvek", and `validate` names it that way in its
// errors too. Renaming the member leaves the wire format alone; changing the string does not.
constexpr auto BENCH_REPORT = record::table<BenchReport>(
    "BenchReport", key("schema", &BenchReport::schema), key("morvek", &BenchReport::version),
    key("at", &BenchReport::at), key("device", &BenchReport::device),
    key("settings", &BenchReport::settings), key("scenes", &BenchReport::scenes));

// The unit of `found` is the caller's choice: entries for lists and maps, bytes for a written
// mark, characters for a setting value. A size equal to the limit passes.
Checked too_long(std::string_view field, std::size_t found, std::size_t limit) {
    if (found > limit) return base::err(error::TooLong{field, found, limit});
    return {};
}

// An empty text, or exactly `len` hexadecimal digits.
Checked hex_or_empty(std::string_view field, const std::string& v, std::size_t len) {
    // `check::hex` would call an empty text "too short", so it has to be let through first. For
    // `device_id`, 0 or 32 digits pass, 31 give "too short" and 33 give TooLong.
    if (v.empty()) return {};
    return check::hex(field, v, len, len);
}

}  // namespace

// Pairs each message type with its table; a table added above has no effect until it gets a line
// here.
RECORD_CODEC(AccountNew, ACCOUNT_NEW)
RECORD_CODEC(AccountCreated, ACCOUNT_CREATED)
RECORD_CODEC(LinkIssued, LINK_ISSUED)
RECORD_CODEC(LinkRedeem, LINK_REDEEM)
RECORD_CODEC(LinkRedeemed, LINK_REDEEMED)
RECORD_CODEC(SaveMeta, SAVE_META)
RECORD_CODEC(SaveEntry, SAVE_ENTRY)
RECORD_CODEC(SaveList, SAVE_LIST)
RECORD_CODEC(SavePut, SAVE_PUT)
RECORD_CODEC(MarkRecord, MARK_RECORD)
RECORD_CODEC(Marks, MARKS)
RECORD_CODEC(HubItem, HUB_ITEM)
RECORD_CODEC(HubList, HUB_LIST)
RECORD_CODEC(SettingValue, SETTING_VALUE)
RECORD_CODEC(SyncedSettings, SYNCED_SETTINGS)
RECORD_CODEC(BenchScene, BENCH_SCENE)
RECORD_CODEC(BenchReport, BENCH_REPORT)

Checked AccountNew::validate() const {
    Checked ok = check::schema(schema);
    // Inside this method `key` is the optional member, not `record::key`. An absent key passes,
    // while one that is present must satisfy the account key rule.
    if (ok && key) ok = ids::AccountKey::check(*key);
    return ok;
}

Checked AccountCreated::validate() const {
    return ids::AccountKey::check(key);
}

Checked LinkIssued::validate() const {
    Checked ok = ids::LinkCode::check(code);
    if (ok) ok = check::time("expires_at", expires_at);
    return ok;
}

Checked LinkRedeem::validate() const {
    if (auto ok = check::schema(schema); !ok) return ok;
    // Unlike LinkIssued, which uses `check`, this runs the code through `parse` and keeps only the
    // error. The parsed value is dropped, so `code` stays as it was received.
    if (auto parsed = ids::LinkCode::parse(code); !parsed) return base::err(parsed.error());
    return {};
}

Checked LinkRedeemed::validate() const {
    return ids::AccountKey::check(key);
}

// Once `ok` holds an error the remaining steps are skipped, so the order here decides which field
// is reported. `kind` and `pinned` have no rule. `sha256` must be present, while `raw_sha256`,
// `device_id` and `name` may be empty.
Checked SaveMeta::validate() const {
    Checked ok = check::schema(schema);
    if (ok) ok = check::key("game", game, check::KEY_MAX);
    if (ok) ok = check::key("map", map, check::KEY_MAX);
    if (ok) ok = hex_or_empty("device_id", device_id, 32);
    if (ok) ok = check::text("device", device, 256);
    if (ok) ok = check::text_or_empty("name", name, 200);
    if (ok) ok = check::time("saved_at", saved_at);
    if (ok) ok = check::text("morvek", morvek, 32);
    if (ok) ok = check::at_most("size", size, SAVE_MAX);
    if (ok) ok = check::hex("sha256", sha256, 64, 64);
    if (ok) ok = hex_or_empty("raw_sha256", raw_sha256, 64);
    return ok;
}

Checked SaveList::validate() const {
    if (auto ok = too_long("saves", saves.size(), SAVES_MAX); !ok) return ok;
    for (const SaveEntry& e : saves) {
        if (auto ok = check::key("id", e.id, check::KEY_MAX); !ok) return ok;
        // An error from the meta names the meta's own field, such as "size", and does not tell
        // which save it came from. The byte totals of the list have no rule.
        if (auto ok = e.meta.validate(); !ok) return ok;
    }
    return {};
}

Checked SavePut::validate() const {
    return check::key("id", id, check::KEY_MAX);
}

Checked Marks::validate() const {
    Checked ok = check::schema(schema);
    if (ok) ok = check::time("updated_at", updated_at);
    if (ok) ok = too_long("maps", maps.size(), MAPS_MAX);
    if (!ok) return ok;
    std::string written;  // one buffer for measuring every mark
    for (const auto& [k, r] : maps) {
        if (auto bad = check::key("map", k, check::KEY_MAX); !bad) return bad;
        // Only length and control characters are tested, so the date may be empty or in any
        // format.
        if (auto bad = check::text_or_empty("date", r.date, 16); !bad) return bad;
        // `append_text` adds to the end of the buffer. Without the clear, marks of 300 and 400
        // bytes would be measured as 300 and then 700.
        written.clear();
        record::append_text(written, r.mark);
        if (auto bad = too_long("mark", written.size(), MARK_BYTES_MAX); !bad) return bad;
    }
    return {};
}

Checked HubList::validate() const {
    Checked ok = check::schema(schema);
    if (ok) ok = check::time("updated_at", updated_at);
    if (ok) ok = too_long("items", items.size(), HUB_ITEMS_MAX);
    if (!ok) return ok;
    for (const HubItem& item : items) {
        // The labels "hub id" and "hub version" appear only in errors; the wire keys are "id" and
        // "version". An empty version passes, an empty id does not.
        if (auto bad = check::key("hub id", item.id, check::KEY_MAX); !bad) return bad;
        if (auto bad = check::text_or_empty("hub version", item.version, 32); !bad) return bad;
    }
    return {};
}

Checked SyncedSettings::validate() const {
    Checked ok = check::schema(schema);
    if (ok) ok = too_long("values", values.size(), check::SETTINGS_MAX);
    if (!ok) return ok;
    for (const auto& [k, v] : values) {
        if (auto bad = check::key("setting", k, check::KEY_MAX); !bad) return bad;
        // Only the length is measured, so a value may be empty or hold control characters. Names
        // and values carry separate labels here, whereas `check::settings` reports both under one
        // field.
        if (auto bad = too_long("setting value", check::chars(v.value), check::SETTING_VALUE_MAX);
            !bad)
            return bad;
        if (auto bad = check::time("changed_at", v.changed_at); !bad) return bad;
    }
    return {};
}

Checked BenchReport::validate() const {
    Checked ok = check::schema(schema);
    if (ok) ok = check::text("morvek", version, 32);
    if (ok) ok = check::time("at", at);
    // The device applies its own rules and its error comes back unchanged, naming the device's
    // field. It runs before the settings and scenes, so a bad device hides faults in those.
    if (ok) ok = device.validate();
    if (ok) ok = check::settings("settings", settings);
    if (ok) ok = too_long("scenes", scenes.size(), SCENES_MAX);
    if (!ok) return ok;
    for (const BenchScene& s : scenes) {
        // A fresh result for each scene, stopping at its first broken rule. The two times are held
        // to the same range independently of each other, and 0 frames passes.
        Checked scene = check::key("scene", s.name, check::KEY_MAX);
        if (scene) scene = check::finite("median_ms", s.median_ms, MS_MAX);
        if (scene) scene = check::finite("p99_ms", s.p99_ms, MS_MAX);
        if (scene) scene = check::at_most("frames", s.frames, FRAMES_MAX);
        if (!scene) return scene;
    }
    return {};
}

}  // namespace morvek_wire::cloud
