/*
 * Turns a game into the bytes of a save file, and such bytes back into its meta. Writing runs
 * meta_of, encode_json and pack_with, which give one JSON object with "game", "meta" and sometimes
 * "map" under bzip2; put_bytes then stores it and tells the meta cache. Reading starts at unpack,
 * whose text goes to read_meta_json or a full parse. Saving and unpacking report failures as
 * SaveError values, which message turns into translated text. The mod being played is process-wide
 * state behind its own lock, and must be set before a save for meta_of to record it.
 */
#include "rules/save/format.h"

#include <bzlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>

#include "ka/kam.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/recording/record.h"
#include "rules/recording/session.h"
#include "rules/save/files.h"
#include "rules/save/meta_cache.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::save {

namespace fs = std::filesystem;

namespace {

constexpr auto SAVE_MOD = record::table<SaveMod>("SaveMod", record::key("id", &SaveMod::id),
                                                 record::key("version", &SaveMod::version));

// A null and a reference whose file name replay_name_ok refuses both give an empty value and still
// succeed, so a bad name costs the link and not the save; malformed content fails the read.
bool read_replay(record::Reader& in, std::optional<recording::file::ReplayRef>& out) {
    out.reset();
    if (in.peek() == record::Reader::Kind::Null) return in.read_null();
    recording::file::ReplayRef ref;
    if (!in.read(ref)) return false;
    if (replay_name_ok(ref.file)) out = std::move(ref);
    return true;
}

void write_replay(record::Writer& out, const std::optional<recording::file::ReplayRef>& v) {
    out.write(v);
}

constexpr auto SAVE_META = record::table<SaveMeta>(
    "SaveMeta", record::key("version", &SaveMeta::version), record::key("kind", &SaveMeta::kind),
    record::key("name", &SaveMeta::name), record::key("scenario", &SaveMeta::scenario),
    record::key("title", &SaveMeta::title), record::key("hero", &SaveMeta::hero),
    record::key("date", &SaveMeta::date), record::key("saved_at", &SaveMeta::saved_at),
    record::key("cheats", &SaveMeta::cheats).or_default(),
    record::key("mod", &SaveMeta::mod).omit_empty(),
    record::key("battle_foe", &SaveMeta::battle_foe).omit_empty(),
    record::key("replay", &SaveMeta::replay).omit_empty().with(read_replay, write_replay));

std::mutex PLAYED_MOD_LOCK;
std::optional<SaveMod> PLAYED_MOD;

std::uint64_t now_secs() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

std::string bz_text(int rc) {
    switch (rc) {
        case BZ_DATA_ERROR_MAGIC:
            return "not a bzip2 stream (bad stream magic)";
        case BZ_DATA_ERROR:
            return "corrupt stream (data integrity error)";
        case BZ_MEM_ERROR:
            return "out of memory";
        case BZ_PARAM_ERROR:
            return "bad parameter";
        case BZ_CONFIG_ERROR:
            return "library misconfigured";
        default:
            return "codec error " + std::to_string(rc);
    }
}

// b64_value is the inverse of this table, so the two must change together: 'a' stands at index 26
// and b64_value('a') gives 26.
constexpr char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // '=' lands here too, which is how base64_decode refuses padding in the wrong place.
    return -1;
}

}  // namespace

RECORD_CODEC(SaveMod, SAVE_MOD)
RECORD_CODEC(SaveMeta, SAVE_META)

std::string message(const SaveError& e) {
    const bool ru = i18n::lang() == i18n::Lang::Ru;
    using K = SaveError::Kind;
    switch (e.kind) {
        case K::Io:
            return i18n::fill(i18n::tr_in("cannot read or write the save: {e}", ru),
                              {{"e", e.text}});
        case K::Damaged:
            return i18n::fill(i18n::tr_in("the save is damaged: {e}", ru), {{"e", e.text}});
        case K::Version:
            return i18n::fill(
                i18n::tr_in(
                    "the save is from another version (format {v}, this one reads {current})", ru),
                {{"v", e.version}, {"current", FORMAT_VERSION}});
        case K::NoScenario:
            return std::string(
                i18n::tr_in("this game's scenario is unknown, it cannot be saved", ru));
        case K::NeedsInstall:
            return std::string(
                i18n::tr_in("this save needs your Kovendar Ages install: set MORVEK_KA_DIR", ru));
        case K::NeedsPackage:
            return i18n::fill(
                i18n::tr_in("this save needs the package {name}: open it and load the save again",
                            ru),
                {{"name", e.text}});
        case K::PackageChanged:
            return i18n::fill(
                i18n::tr_in("the package {name} has changed since the game was saved", ru),
                {{"name", e.text}});
        case K::MapMissing:
            return i18n::fill(i18n::tr_in("the scenario's map file \"{m}.KAm\" is missing from the "
                                          "game folder (Maps_Rus)",
                                          ru),
                              {{"m", e.text}});
        case K::MapChanged:
            return i18n::fill(
                i18n::tr_in("the map \"{m}\" has changed since the game was saved", ru),
                {{"m", e.text}});
        case K::DoesNotFit:
            return i18n::fill(i18n::tr_in("the save does not fit the map or the data: {e}", ru),
                              {{"e", e.text}});
        case K::NeedsMod:
            return i18n::fill(
                i18n::tr_in("The save «{name}» uses units or items that are not in your game "
                            "({ids}). It was made with another mod: choose that mod and load it "
                            "again.",
                            ru),
                {{"name", e.text}, {"ids", e.unknown.text()}});
        case K::TooMany:
            return i18n::fill(
                i18n::tr_in(
                    "there are {n} unpinned saves already: save over one, delete one or pin one",
                    ru),
                {{"n", 50}});
        case K::Pinned:
            return std::string(i18n::tr_in("that save is pinned: unpin it first", ru));
    }
    return {};
}

std::uint64_t fnv1a(std::string_view bytes) {
    return record::fnv1a64(bytes);
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    return record::fnv1a64(std::span<const std::uint8_t>(bytes));
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        // Goes through unsigned char because a signed char holding 0x80 or more would widen with
        // its high bits set and spill into the neighbouring bytes of v.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes become four 6-bit indices: "Man" is 0x4D616E, which splits into 19, 22, 5
        // and 46, giving "TWFu".
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out.push_back(B64[v >> 18]);
        out.push_back(B64[(v >> 12) & 63]);
        out.push_back(B64[(v >> 6) & 63]);
        out.push_back(B64[v & 63]);
    }
    if (bytes.size() - i == 1) {
        const std::uint32_t v = at(i) << 16;
        out.push_back(B64[v >> 18]);
        out.push_back(B64[(v >> 12) & 63]);
        out.append("==");
    } else if (bytes.size() - i == 2) {
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8;
        out.push_back(B64[v >> 18]);
        out.push_back(B64[(v >> 12) & 63]);
        out.push_back(B64[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t pad = 0;
        if (last) {
            // Padding counts in the last group alone and must end it: "T=Q=" has pad 1, so its
            // inner '=' reaches b64_value and is refused.
            if (text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        }
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (k >= 4 - pad) {
                // A padded place shifts in zeros to keep the first byte at bits 16 to 23: "TQ=="
                // gives v = 0x4D0000 and yields "M" alone.
                v <<= 6;
                continue;
            }
            const int d = b64_value(text[i + k]);
            if (d < 0) return std::nullopt;  // "=" elsewhere, or a foreign byte
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        // The unused bits of a padded group are dropped, whatever they hold.
        out.push_back(static_cast<char>(v >> 16));
        if (pad < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (pad < 1) out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

bool replay_name_ok(std::string_view name) {
    constexpr std::string_view HEAD = "replay-";
    constexpr std::string_view TAIL = ".mvreplay";
    // Demands at least one digit, and keeps the length subtraction below from wrapping when head
    // and tail would overlap in a short name.
    if (name.size() < HEAD.size() + 1 + TAIL.size()) return false;
    if (!name.starts_with(HEAD) || !name.ends_with(TAIL)) return false;
    const auto digits = name.substr(HEAD.size(), name.size() - HEAD.size() - TAIL.size());
    // Digits alone between head and tail mean that an accepted name holds no path separator.
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<SaveMod> played_mod() {
    const std::lock_guard lock(PLAYED_MOD_LOCK);
    return PLAYED_MOD;
}

void set_played_mod(std::optional<SaveMod> mod) {
    const std::lock_guard lock(PLAYED_MOD_LOCK);
    PLAYED_MOD = std::move(mod);
}

base::Result<std::pair<ScenarioRef, std::vector<std::uint8_t>>, std::string> of_map(
    const fs::path& file, std::string_view name) {
    auto bytes = ka::kam::read_map_file(file);
    if (!bytes) return base::err(bytes.error().message());
    // Hashes the same bytes that are returned, before they are moved out, so encode_json can later
    // match a game's map bytes against the reference.
    const std::uint64_t hash = fnv1a(*bytes);
    return std::pair<ScenarioRef, std::vector<std::uint8_t>>{MapRef{std::string(name), hash},
                                                             std::move(*bytes)};
}

std::optional<std::string> campaign_of(const game::Game& game) {
    // The game's own campaign wins; otherwise a map game is known by its map file, and a game with
    // another origin or none gives nothing.
    if (game.campaign) return game.campaign;
    if (game.origin) {
        if (const auto* map = std::get_if<MapRef>(&*game.origin)) return map->file;
    }
    return std::nullopt;
}

std::string foe_id(const world::World& world, const std::optional<game::Foe>& foe) {
    if (!foe) return {};
    if (const auto* army = std::get_if<game::Army>(&*foe)) {
        // The uid is preferred to the index: index 3 with uid 812 gives "army:812". An index past
        // the list falls back to "army:index:3", whose prefix keeps it from matching a uid.
        if (army->army < world.armies.size()) {
            return "army:" + std::to_string(world.armies[army->army].uid);
        }
        return "army:index:" + std::to_string(army->army);
    }
    const std::uint64_t at = std::get<game::Garrison>(*foe).location;
    if (at < world.locations.size() && world.locations[at].id != 0) {
        return "building:" + std::to_string(world.locations[at].id);
    }
    return "location:" + std::to_string(at);
}

SaveResult<SaveMeta> meta_of(const game::Game& game, SaveKind kind, std::string_view name) {
    // Without an origin the meta could not name its scenario; failing here stops put before
    // anything is encoded or written.
    if (!game.origin) return base::err(SaveError::of(SaveError::Kind::NoScenario));
    SaveMeta meta;
    meta.version = FORMAT_VERSION;
    meta.kind = kind;
    meta.name = std::string(name);
    meta.scenario = *game.origin;
    meta.title = game.world.title;
    if (!game.squad.empty() && game.content) {
        if (const auto* def = game.content->try_unit(game.squad[0].def)) meta.hero = def->name;
    }
    meta.date = game.clock.label();
    meta.saved_at = now_secs();
    meta.cheats = game.cheats.used;
    meta.mod = played_mod();
    if (game.session) meta.replay = recording::session::Session(game.session).save_point();
    return meta;
}

SaveResult<std::string> encode_json(const SaveMeta& meta, const game::Game& game) {
    std::optional<std::string> map;
    if (game.origin && game.map_bytes) {
        if (const auto* ref = std::get_if<MapRef>(&*game.origin)) {
            // The map goes in just when the bytes in memory still hash to the value in the
            // reference; on a mismatch the save is written without "map" rather than with a map
            // that contradicts its meta.
            if (fnv1a(*game.map_bytes) == ref->hash) {
                const auto& b = *game.map_bytes;
                map = base64_encode(
                    std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
            }
        }
    }
    record::Value game_tree = game::serialize_value(game);
    // A missing keep_xp is written as an explicit false when the "experimental" object exists; a
    // value already there is kept, and a tree without that object is left as it is.
    if (record::Value* experimental = game_tree.find("experimental");
        experimental != nullptr && experimental->as_object() != nullptr &&
        experimental->find("keep_xp") == nullptr) {
        experimental->set("keep_xp", record::Value(false));
    }
    record::Value::Object top;
    top.push_back({"game", std::move(game_tree)});
    if (map) top.push_back({"map", record::Value(std::move(*map))});
    top.push_back({"meta", record::to_value(meta)});
    return record::to_text(record::Value(std::move(top)));
}

SaveResult<std::string> pack_with(std::string_view bytes, int level) {
    if (level < 1 || level > 9) return base::err(SaveError::io("bzip2 level out of range"));
    // Zeroed fields matter: null allocator pointers make bzip2 use malloc and free.
    bz_stream s{};
    if (const int rc = BZ2_bzCompressInit(&s, level, 0, 0); rc != BZ_OK) {
        return base::err(SaveError::io(bz_text(rc)));
    }
    std::string out;
    // A first guess at the packed size; the 1024 also keeps it above zero for empty input, since
    // doubling zero would never make room.
    out.resize(bytes.size() / 4 + 1024);
    std::size_t done = 0;
    std::size_t fed = 0;
    for (;;) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - fed, UINT_MAX);
        s.next_in = const_cast<char*>(bytes.data() + fed);
        s.avail_in = static_cast<unsigned>(chunk);
        // True once this piece reaches the end of the input, at once for empty input. From then on
        // BZ_FINISH is repeated with exactly the bytes not yet consumed, as bzip2 requires, until
        // it reports BZ_STREAM_END.
        const bool last = fed + chunk == bytes.size();
        // Growing comes before next_out is set because resize may move the buffer, so the pointer
        // is taken anew each round.
        if (done == out.size()) out.resize(out.size() * 2);
        const std::size_t room = std::min<std::size_t>(out.size() - done, UINT_MAX);
        s.next_out = out.data() + done;
        s.avail_out = static_cast<unsigned>(room);
        const int rc = BZ2_bzCompress(&s, last ? BZ_FINISH : BZ_RUN);
        fed += chunk - s.avail_in;
        done += room - s.avail_out;
        if (rc == BZ_STREAM_END) break;
        if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK) {
            // Each exit after a successful init must call the End function, which frees the
            // library's state.
            BZ2_bzCompressEnd(&s);
            return base::err(SaveError::io(bz_text(rc)));
        }
    }
    BZ2_bzCompressEnd(&s);
    out.resize(done);
    return out;
}

SaveResult<std::string> encode(const SaveMeta& meta, const game::Game& game) {
    auto json = encode_json(meta, game);
    if (!json) return base::err(json.error());
    return pack_with(*json, SAVE_LEVEL);
}

SaveResult<fs::path> put_bytes(const fs::path& target, const SaveMeta& meta,
                               std::string_view body) {
    fs::path temp = target.filename();
    temp.replace_extension("tmp");
    if (auto error = store_file(target, body, temp.native())) {
        return base::err(SaveError::io(std::move(*error)));
    }
    // The cache is filled after the write, with the stamp of the finished file; if no stamp can be
    // had, the save still counts as stored.
    if (const auto stamp = stamp_of(target)) remember_meta(target, *stamp, meta);
    return target;
}

SaveResult<fs::path> put(const fs::path& target, std::string_view name, const game::Game& game) {
    auto meta = meta_of(game, SaveKind::Manual, name);
    if (!meta) return base::err(meta.error());
    auto body = encode(*meta, game);
    // Meta and body are complete before put_bytes touches the disk, so a failure up to here leaves
    // an earlier file at target as it was.
    if (!body) return base::err(body.error());
    return put_bytes(target, *meta, *body);
}

SaveResult<std::string> unpack(std::string_view bytes, std::size_t cap) {
    bz_stream s{};
    if (const int rc = BZ2_bzDecompressInit(&s, 0, 0); rc != BZ_OK) {
        return base::err(SaveError::damaged(bz_text(rc)));
    }
    std::string out;
    // Starts at six times the input, at least 8192 and at most cap: with a large cap, 10000 bytes
    // start with 60000 of room and 1000 with 8192.
    out.resize(std::min(cap, std::max<std::size_t>(bytes.size() * 6, 8192)));
    std::size_t done = 0;
    std::size_t fed = 0;
    constexpr std::size_t STEP = 8192;  // input handed over at a time
    for (;;) {
        const std::size_t chunk = std::min(bytes.size() - fed, STEP);
        s.next_in = const_cast<char*>(bytes.data() + fed);
        s.avail_in = static_cast<unsigned>(chunk);
        // A full buffer is doubled up to cap, and one that is full at cap ends the read, so a
        // small file cannot unpack without limit; for the message, cap >> 20 turns 67108864 bytes
        // into 64 MiB.
        if (done == out.size()) {
            if (out.size() >= cap) {
                BZ2_bzDecompressEnd(&s);
                return base::err(SaveError::damaged("the unpacked save is larger than " +
                                                    std::to_string(cap >> 20) + " MiB"));
            }
            out.resize(std::min(cap, out.size() * 2));
        }
        const std::size_t room = std::min<std::size_t>(out.size() - done, UINT_MAX);
        s.next_out = out.data() + done;
        s.avail_out = static_cast<unsigned>(room);
        const int rc = BZ2_bzDecompress(&s);
        fed += chunk - s.avail_in;
        done += room - s.avail_out;
        if (rc == BZ_STREAM_END) break;
        if (rc != BZ_OK) {
            BZ2_bzDecompressEnd(&s);
            return base::err(SaveError::damaged(bz_text(rc)));
        }
        // All input is used and room is left, yet no end came: the decoder has nothing more to
        // give, and the loop would spin forever. With avail_out at 0 output may still be waiting,
        // so the loop goes on and grows the buffer. Empty input ends here too.
        if (fed == bytes.size() && s.avail_in == 0 && s.avail_out != 0) {
            BZ2_bzDecompressEnd(&s);
            return base::err(SaveError::damaged("the bzip2 stream ends before its end mark"));
        }
    }
    BZ2_bzDecompressEnd(&s);
    out.resize(done);
    return out;
}

namespace {

// Empties the folder of a {"Pack":{…}} scenario; true when it named one.
bool empty_pack_path(record::Value* scenario) {
    record::Value* pack = scenario ? scenario->find("Pack") : nullptr;
    record::Value* path = pack ? pack->find("path") : nullptr;
    const std::string* text = path ? path->as_string() : nullptr;
    // An empty path counts as none, so a save already stripped is not packed again.
    if (!text || text->empty()) return false;
    *path = record::Value(std::string());
    return true;
}

}  // namespace

std::string without_package_path(std::string_view bytes) {
    const auto json = unpack(bytes);
    // Input that cannot be unpacked or parsed comes back byte for byte, as does a save with no
    // package path to empty.
    if (!json) return std::string(bytes);
    auto tree = record::parse(*json);
    if (!tree) return std::string(bytes);
    record::Value* meta = tree->find("meta");
    record::Value* game = tree->find("game");
    // The path can stand in two places, so both are emptied, and the results go into two variables
    // because a joined || would skip the second after the first succeeded.
    const bool in_meta = empty_pack_path(meta ? meta->find("scenario") : nullptr);
    const bool in_game = empty_pack_path(game ? game->find("origin") : nullptr);
    if (!in_meta && !in_game) return std::string(bytes);
    auto packed = pack_with(record::to_text(*tree), SAVE_LEVEL);
    return packed ? std::move(*packed) : std::string(bytes);
}

SaveResult<SaveMeta> read_meta_json(std::string_view json) {
    // Walks the top-level keys and skips the ones other than "meta", so reading the meta does not
    // build the game tree.
    record::Reader in(json);
    SaveMeta meta;
    bool seen = false;
    const auto fail = [&](std::string text) {
        if (!text.empty()) in.fail(std::move(text));
        return base::err(SaveError::damaged(record::message(in.error())));
    };
    if (in.peek() != record::Reader::Kind::Object) {
        in.invalid_type("struct MetaIn");
        return fail({});
    }
    if (!in.begin_object("struct MetaIn")) return fail({});
    std::string_view key;
    while (in.next_key(key)) {
        if (key == "meta") {
            // Checked before the read, so a second "meta" cannot overwrite the first.
            if (seen) {
                in.fail_at_key("duplicate field `meta`");
                return fail({});
            }
            seen = true;
            if (!in.read(meta)) return fail({});
        } else if (!in.skip()) {
            return fail({});
        }
    }
    // The loop also ends when the reader fails, so its state is checked first; otherwise broken
    // text would be reported as a missing field.
    if (!in.ok()) return fail({});
    if (!seen) return fail("missing field `meta`");
    if (!in.finish()) return fail({});
    return meta;
}

}  // namespace rules::save
