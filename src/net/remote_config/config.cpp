#include "net/remote_config/config.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/file_name.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "net/decimal.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "record/record.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

#ifndef MORVEK_GAME_SHA256
#define MORVEK_GAME_SHA256 ""
#endif

namespace remote_config {
namespace {

constexpr std::string_view LABEL = "remote config";
constexpr std::string_view CACHE_FILE = "remote-config.json";

// The document as it is written; null counts as absent for every optional
// value but the lists, whose null makes the document invalid.
struct RawGame {
    std::vector<std::string> links;
    std::string sha256;
    std::string name;
    std::uint64_t size = 0;
};
struct RawHoliday {
    std::optional<bool> on;
    std::optional<std::string> from;
    std::optional<std::string> to;
};
struct Raw {
    std::uint32_t schema = 0;
    std::vector<std::string> update_feed;
    std::vector<std::string> hub;
    std::optional<RawGame> game;
    std::vector<std::string> api;
    std::optional<bool> telemetry;
    std::optional<bool> cloud;
    std::optional<std::uint32_t> cloud_saves_per_device;
    std::optional<RawHoliday> holiday;
};

constexpr auto RAW_GAME = record::table<RawGame>(
    "RawGame", record::key("links", &RawGame::links).or_default(),
    record::key("sha256", &RawGame::sha256), record::key("name", &RawGame::name),
    record::key("size", &RawGame::size));
constexpr auto RAW_HOLIDAY = record::table<RawHoliday>(
    "RawHoliday", record::key("on", &RawHoliday::on), record::key("from", &RawHoliday::from),
    record::key("to", &RawHoliday::to));

[[maybe_unused]] void to_json(record::Writer& out, const RawGame& v) {
    RAW_GAME.write(out, v);
}
bool from_json(record::Reader& in, RawGame& v) {
    return RAW_GAME.read(in, v);
}
[[maybe_unused]] void to_json(record::Writer& out, const RawHoliday& v) {
    RAW_HOLIDAY.write(out, v);
}
bool from_json(record::Reader& in, RawHoliday& v) {
    return RAW_HOLIDAY.read(in, v);
}

constexpr auto RAW =
    record::table<Raw>("Raw", record::key("schema", &Raw::schema),
                       record::key("update_feed", &Raw::update_feed).or_default(),
                       record::key("hub", &Raw::hub).or_default(), record::key("game", &Raw::game),
                       record::key("api", &Raw::api).or_default(),
                       record::key("telemetry", &Raw::telemetry), record::key("cloud", &Raw::cloud),
                       record::key("cloud_saves_per_device", &Raw::cloud_saves_per_device),
                       record::key("holiday", &Raw::holiday));

[[maybe_unused]] void to_json(record::Writer& out, const Raw& v) {
    RAW.write(out, v);
}
bool from_json(record::Reader& in, Raw& v) {
    return RAW.read(in, v);
}

// The text in double quotes, with quotes, backslashes and control
// characters escaped.
std::string in_quotes(std::string_view text) {
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        switch (c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\0':
                out += "\\0";
                break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                } else {
                    base::unicode::append(out, c);
                }
        }
    }
    out += '"';
    return out;
}

// The good addresses of `list`, each dropped one logged under `key`.
std::vector<std::string> filtered(std::string_view key, std::vector<std::string> list) {
    std::vector<std::string> kept;
    for (auto& address : list) {
        if (good_address(address)) {
            kept.push_back(std::move(address));
        } else {
            diag::log(fmt::format("remote config: {}: {} is dropped (not an https address)", key,
                                  in_quotes(address)));
        }
    }
    return kept;
}

std::vector<std::string> or_builtin(std::vector<std::string> list,
                                    const std::vector<std::string>& builtin) {
    return list.empty() ? builtin : list;
}

bool hex64(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

base::Result<Game, std::string> checked_game(RawGame raw) {
    if (raw.name.empty() || raw.name.find('/') != std::string::npos ||
        !base::safe_file_name(raw.name)) {
        return base::err(fmt::format("bad file name {}", in_quotes(raw.name)));
    }
    if (!hex64(raw.sha256)) return base::err(std::string("the SHA-256 is not 64 hex digits"));
    if (raw.size == 0 || raw.size > GAME_SIZE_CAP) {
        return base::err(fmt::format("bad size {}", raw.size));
    }
    auto links = filtered("game", std::move(raw.links));
    if (links.empty()) return base::err(std::string("no https address"));
    return Game{std::move(links), base::ascii::lower(raw.sha256), std::move(raw.name), raw.size};
}

// The current configuration and the build's document addresses.
struct Slot {
    std::mutex lock;
    std::optional<Config> config;
    std::optional<std::vector<std::string>> addresses;  // a test's
    std::atomic<std::uint32_t> installs{0};
};

// Never destroyed: a fetch may still read it as the process ends.
Slot& slot() {
    static Slot* const one = new Slot;
    return *one;
}

// The fetches under way in this process; `stop` asks them to end, waits
// until they have and joins their threads, so that none is still winding
// down (its thread-local objects) when the process ends. Never destroyed, as
// `slot`.
struct Fetches {
    std::mutex lock;
    std::condition_variable changed;
    std::uint32_t running = 0;
    bool stopping = false;
    pid_t owner = 0;  // the process whose threads are counted
    // This process's fetch threads, ended or not.
    std::vector<base::Thread> threads;
    // A forked copy's parent's, never joined or destroyed there (they do not
    // run in it).
    std::vector<base::Thread> parents;
};

Fetches& fetches() {
    static Fetches* const run = new Fetches;
    return *run;
}

bool stop_asked() {
    Fetches& f = fetches();
    std::lock_guard guard(f.lock);
    return f.stopping;
}

// A fetch begins; the count of a parent process (after a fork) is not this one's.
void begin_fetch() {
    Fetches& f = fetches();
    std::lock_guard guard(f.lock);
    if (f.owner != ::getpid()) {
        f.owner = ::getpid();
        f.running = 0;
        f.stopping = false;
        f.parents.insert(f.parents.end(), std::make_move_iterator(f.threads.begin()),
                         std::make_move_iterator(f.threads.end()));
        f.threads.clear();
    }
    f.running += 1;
}

void end_fetch() {
    Fetches& f = fetches();
    std::lock_guard guard(f.lock);
    f.running -= 1;
    f.changed.notify_all();
}

// At the process's exit, before the static objects go: a fetch must not
// outlive what it uses.
void stop_at_exit() {
    stop();
}

void fetch_and_install(const std::optional<update::Bytes>& cached) {
    auto fetched = mirror::first_ok(
        LABEL, document_addresses(), [](const update::Bytes& body) { return Config::parse(body); },
        stop_asked);
    if (stop_asked()) {
        diag::log("remote config: the fetch is stopped, nothing is installed");
        return;
    }
    Pick pick = pick_from(std::move(fetched), cached);
    if (pick.to_cache) write_cache(*pick.to_cache);
    install(std::move(pick));
}

}  // namespace

bool good_address(std::string_view text) {
    if (text.size() < 9 || !text.starts_with("https://")) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (base::unicode::is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U'\\')
            return false;
    }
    return true;
}

std::optional<Date> parse_date(std::string_view text) {
    text = base::unicode::trim(text);
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto dash = text.find('-');
        pieces.push_back(text.substr(0, dash));
        if (dash == std::string_view::npos) break;
        text.remove_prefix(dash + 1);
    }
    if (pieces.size() != 3) return std::nullopt;
    const auto year = net::decimal(pieces[0], std::numeric_limits<std::int64_t>::max());
    const auto month = net::decimal(pieces[1], std::numeric_limits<std::uint32_t>::max());
    const auto day = net::decimal(pieces[2], std::numeric_limits<std::uint32_t>::max());
    if (!year || !month || !day) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return Date{static_cast<std::int64_t>(*year), static_cast<std::uint32_t>(*month),
                static_cast<std::uint32_t>(*day)};
}

base::Result<Config, std::string> Config::parse(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<') {
        return base::err(std::string("a web page, not the config"));
    }
    auto raw = record::from_text<Raw>(text);
    if (!raw) return base::err("not a config: " + record::message(raw.error()));
    if (raw->schema != 1) {
        return base::err(fmt::format("schema {} (this Morvek reads schema 1)", raw->schema));
    }
    const Config builtin = Config::builtin();
    Config config;
    config.update_feed =
        or_builtin(filtered("update_feed", std::move(raw->update_feed)), builtin.update_feed);
    config.hub = or_builtin(filtered("hub", std::move(raw->hub)), builtin.hub);
    config.game = builtin.game;
    if (raw->game) {
        auto game = checked_game(std::move(*raw->game));
        if (game) {
            config.game = std::move(*game);
        } else {
            diag::log(
                fmt::format("remote config: game: {}; the built-in game is used", game.error()));
        }
    }
    config.api = or_builtin(filtered("api", std::move(raw->api)), builtin.api);
    config.saves_per_device = raw->cloud_saves_per_device.value_or(100);
    if (config.saves_per_device < 1 || config.saves_per_device > 100) {
        diag::log(
            fmt::format("remote config: cloud_saves_per_device {} is out of 1..=100; it is clamped",
                        config.saves_per_device));
        config.saves_per_device = std::clamp<std::uint32_t>(config.saves_per_device, 1, 100);
    }
    if (raw->holiday) {
        const RawHoliday& h = *raw->holiday;
        config.holiday.on = h.on.value_or(true);
        if (h.from && h.to) {
            const auto from = parse_date(*h.from);
            const auto to = parse_date(*h.to);
            if (from && to && *from <= *to) {
                config.holiday.window = Window{*from, *to};
            } else {
                diag::log(
                    fmt::format("remote config: holiday window {}..{} is not two dates in "
                                "order; the built-in season is used",
                                in_quotes(*h.from), in_quotes(*h.to)));
            }
        }
    }
    config.telemetry_allowed = raw->telemetry.value_or(false);
    config.cloud_allowed = raw->cloud.value_or(false);
    return config;
}

Config Config::builtin() {
    const auto hosts = mirror::hosts();
    const std::string own = hosts->own.empty() ? std::string() : "https://" + hosts->own;
    const std::string web = "https://" + hosts->github_web + "/" + hosts->maker;
    const auto both = [&](std::string first, std::string second) {
        std::vector<std::string> out;
        for (auto* address : {&first, &second}) {
            if (!address->empty()) out.push_back(std::move(*address));
        }
        return out;
    };
    const auto on_own = [&](std::string_view path) {
        return own.empty() ? std::string() : own + std::string(path);
    };
    constexpr std::string_view GAME_PATH =
        "/quillane/morvek-community/releases/download/game-hu-1.2/kovendar-ages-hu.zip";
    Config config;
    config.update_feed = both(on_own("/hub/pages/morvek-community/releases.json"),
                              "https://" + hosts->github_api + "/repos/" + hosts->maker +
                                  "/morvek/releases" + "?per_page=30");
    config.hub = both(on_own("/hub/quillane/morvek-community/releases/latest/download"),
                      web + "/morvek-community/releases/latest/download");
    config.game.links = both(
        hosts->game_github.empty() ? std::string() : hosts->game_github + std::string(GAME_PATH),
        hosts->game_own.empty() ? std::string()
                                : hosts->game_own + "/hub" + std::string(GAME_PATH));
    config.game.sha256 = MORVEK_GAME_SHA256;
    config.game.name = "kovendar-ages-hu.zip";
    config.game.size = 44'619'982;
    if (!own.empty()) config.api = {own + "/api"};
    return config;
}

std::vector<std::string> document_addresses() {
    {
        Slot& s = slot();
        std::lock_guard guard(s.lock);
        if (s.addresses) return *s.addresses;
    }
    const auto hosts = mirror::hosts();
    std::vector<std::string> out;
    if (!hosts->own.empty())
        out.push_back("https://" + hosts->own + "/hub/pages/morvek/config.json");
    out.push_back("https://" + hosts->pages_host() + "/morvek/config.json");
    return out;
}

void start() {
    mirror::remove_old_pref();
    std::optional<update::Bytes> cached;
    if (const auto dir = platform::cache_dir()) {
        if (const auto text = base::read_regular(*dir / CACHE_FILE, base::RECORD_CAP))
            cached = update::Bytes(text->begin(), text->end());
        if (cached) {
            if (auto config = Config::parse(*cached)) {
                install(Pick{std::move(*config), "cached config (the last start's)", std::nullopt});
            }
        }
    }
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { std::atexit(stop_at_exit); });
    begin_fetch();
    auto thread = base::try_spawn(std::string(LABEL), [cached = std::move(cached)] {
        struct Ended {
            ~Ended() { end_fetch(); }
        } ended;
        fetch_and_install(cached);
    });
    if (!thread) {
        end_fetch();
        diag::log(fmt::format("remote config: the fetch does not start: {}", thread.error()));
        return;
    }
    Fetches& f = fetches();
    std::lock_guard guard(f.lock);
    f.threads.push_back(std::move(*thread));
}

void stop() {
    Fetches& f = fetches();
    std::vector<base::Thread> ended;
    {
        std::unique_lock guard(f.lock);
        // A forked copy has none of its parent's threads.
        if (f.owner != ::getpid() || (f.running == 0 && f.threads.empty())) return;
        f.stopping = true;
        f.changed.wait(guard, [&] { return f.running == 0; });
        f.stopping = false;
        ended.swap(f.threads);
    }
    for (base::Thread& thread : ended) (void)thread.join();
}

Pick pick_from(Fetched fetched, const std::optional<update::Bytes>& cached) {
    if (fetched) {
        return Pick{std::move(fetched->value), "fresh from " + fetched->address,
                    std::move(fetched->body)};
    }
    if (cached) {
        if (auto config = Config::parse(*cached)) {
            return Pick{std::move(*config), "cached (no fresh config: " + fetched.error() + ")",
                        std::nullopt};
        }
    }
    return Pick{Config::builtin(), "built-in (no config: " + fetched.error() + ")", std::nullopt};
}

void write_cache(std::span<const std::uint8_t> bytes) {
    const auto dir = platform::cache_dir();
    if (!dir) return;
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
        diag::log(fmt::format("remote config: the cache is not written: {}", ec.message()));
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    base::WriteOptions options;
    options.temp_name = std::string(CACHE_FILE) + ".part";
    if (auto written = base::write_atomically(*dir / CACHE_FILE, text, options); !written) {
        diag::log(
            fmt::format("remote config: the cache is not written: {}",
                        std::error_code(written.error().code, std::generic_category()).message()));
    }
}

void install(Pick pick) {
    diag::log(fmt::format("remote config: using the {}", pick.label));
    Slot& s = slot();
    {
        std::lock_guard guard(s.lock);
        s.config = std::move(pick.config);
    }
    s.installs.fetch_add(1);
}

Config current() {
    Slot& s = slot();
    {
        std::lock_guard guard(s.lock);
        if (s.config) return *s.config;
    }
    return Config::builtin();
}

std::vector<std::string> update_feed() {
    return current().update_feed;
}
std::vector<std::string> hub() {
    return current().hub;
}
std::vector<std::string> api() {
    return current().api;
}
Game game_info() {
    return current().game;
}
Holiday holiday() {
    return current().holiday;
}
bool telemetry_allowed() {
    return current().telemetry_allowed;
}
bool cloud_allowed() {
    return std::getenv("MORVEK_SCENE_CLOUD_ALLOWED") != nullptr || current().cloud_allowed;
}
std::uint32_t cloud_saves_per_device() {
    return current().saves_per_device;
}

namespace testing {

void reset() {
    Slot& s = slot();
    std::lock_guard guard(s.lock);
    s.config.reset();
    s.addresses.reset();
    s.installs.store(0);
}

void set_document_addresses(std::vector<std::string> addresses) {
    Slot& s = slot();
    std::lock_guard guard(s.lock);
    s.addresses = std::move(addresses);
}

std::uint32_t installs() {
    return slot().installs.load();
}

}  // namespace testing

}  // namespace remote_config
