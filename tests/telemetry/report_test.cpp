/*
 * Follows a crash from the pending record to the queued report and on to the save sent after it. A
 * test sets consent, writes the record into the hub's folder and calls collect, which queues a
 * cleaned report and leaves a question; answer then queues the save, tied to the report by its
 * token. The question lives in the process-wide ASK, so it can outlast a test, and the queue is
 * read under the hub's lock. Other tests cover the two helpers this path leans on: the search for
 * the newest save and the replacing of folder names with placeholders.
 */
#include "telemetry/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>

#include <thread>

#include "net/http/sha256.h"
#include "record/record.h"
#include "rules/save/files.h"
#include "rules/save/format.h"
#include "runtime/telemetry/crash.h"
#include "settings/settings.h"
#include "support/support.h"
#include "telemetry/worker.h"

namespace telemetry::crash {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// One hub in its own temporary folder, with a fixed home path that need not exist, since cleaning
// works on text. The default cap of 64 MiB keeps eviction out of tests that are not about it.
struct Bench {
    TempDir dir;
    std::unique_ptr<Hub> hub;
    sanitize::Paths paths =
        sanitize::Paths::make(fs::path("/home/player"), std::nullopt, std::nullopt);

    explicit Bench(std::uint64_t cap = 64 << 20) { hub = std::move(*Hub::open(dir.path(), cap)); }
    // Leaves a record where collect looks for it. The fixed time comes back as the report's at
    // field.
    void pend(std::string screen, std::string text) {
        write_file(dir / "crash-pending.json",
                   record::to_text(Pending{1700000000, std::move(screen), std::move(text)}));
    }
    std::optional<Ask> collect_now(const std::optional<fs::path>& log = {},
                                   const std::optional<fs::path>& save = {}) {
        return collect(*hub, log, paths, "ka", {}, save);
    }
    // Copies the metas under the lock, so callers can compare them after it is released.
    std::vector<queue::Meta> items() {
        std::lock_guard lock(hub->queue_lock());
        std::vector<queue::Meta> out;
        for (const auto& item : hub->queue().items()) out.push_back(item.meta);
        return out;
    }
    // The queued report's fields.
    struct Sent {
        std::string screen, panic_text, game, platform;
        std::uint64_t at = 0;
        bool has_save = false;
        // Empty when the report lacks the key, which is not the same as a stored false.
        std::optional<bool> save_too_large;
        std::vector<std::string> log;
    };
    // Takes a position in the queue, not an item's number, so it shifts when older items are
    // evicted.
    Sent report(std::size_t at = 0) {
        std::lock_guard lock(hub->queue_lock());
        auto body = hub->queue().body(hub->queue().items().at(at).meta.seq);
        auto v = record::parse(std::string(body->begin(), body->end()));
        EXPECT_TRUE(v);
        Sent sent;
        // ASSERT cannot be used in a function that returns a value, so a body that does not parse
        // is recorded as a failure above and an empty result is returned.
        if (!v) return sent;
        auto text = [&](const char* key) { return *v->find(key)->as_string(); };
        sent.screen = text("screen");
        sent.panic_text = text("panic_text");
        sent.game = text("game");
        sent.platform = text("platform");
        sent.at = *v->find("at")->as_u64();
        sent.has_save = *v->find("has_save")->as_bool();
        if (const auto* left = v->find("save_too_large")) sent.save_too_large = left->as_bool();
        for (const auto& line : *v->find("log")->as_array()) sent.log.push_back(*line.as_string());
        return sent;
    }
};

TEST(CrashReport, ConsentDecidesThePendingRecordsFate) {
    Bench b;
    b.pend("battle", "bad unit at /home/player/src/a.cpp:3");
    // Before any answer the record stays on disk, however often collect runs, so a later yes can
    // still send it.
    EXPECT_FALSE(b.collect_now());
    EXPECT_FALSE(b.collect_now());
    EXPECT_TRUE(fs::exists(b.dir / "crash-pending.json"));
    EXPECT_TRUE(b.items().empty());

    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    const auto ask = b.collect_now();
    ASSERT_TRUE(ask);
    // The record goes once its report is queued; left behind, it would be reported again by the
    // next collect.
    EXPECT_FALSE(fs::exists(b.dir / "crash-pending.json"));
    ASSERT_EQ(b.items().size(), 1u);
    EXPECT_EQ(b.items()[0].path, "/v1/crash");
    EXPECT_EQ(b.items()[0].klass, queue::Class::Consent);
    // The report's token is the crash id of the question. A save names the same value in after,
    // which ties the two together.
    EXPECT_EQ(b.items()[0].token, ask->crash_id);
    EXPECT_EQ(question(), ask);
    const auto r = b.report();
    EXPECT_EQ(r.screen, "battle");
    EXPECT_EQ(r.panic_text, "bad unit at <home>/src/a.cpp:3");
    EXPECT_EQ(r.at, 1700000000u);
    EXPECT_EQ(r.game, "ka");
    EXPECT_FALSE(r.has_save);

    b.hub->set_consent(Consent::No, CONSENT_VERSION);
    b.pend("battle", "again");
    // A refusal deletes the record without queueing a report.
    EXPECT_FALSE(b.collect_now());
    EXPECT_FALSE(fs::exists(b.dir / "crash-pending.json"));
}

TEST(CrashReport, TheReportsFields) {
    Bench b;
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    std::string log;
    for (int i = 1; i <= 250; ++i) log += "line " + std::to_string(i) + " /home/player/x\r\n";
    log += std::string(3000, 'y');
    write_file(b.dir / "previous.log", log);
    b.pend("", "boom");
    // No s.mvsave is written in this test, yet has_save is true below: collect goes by the path it
    // is given.
    ASSERT_TRUE(b.collect_now(b.dir / "previous.log", b.dir / "s.mvsave"));
    const auto r = b.report();
    // An empty screen name is reported as "unknown".
    EXPECT_EQ(r.screen, "unknown");
    ASSERT_EQ(r.log.size(), 200u);
    EXPECT_EQ(r.log.front(), "line 52 <home>/x");
    EXPECT_EQ(r.log[198], "line 250 <home>/x");
    // The 3000-character line is cut to its first 2000 characters.
    EXPECT_EQ(r.log.back(), std::string(2000, 'y'));
    EXPECT_TRUE(r.has_save);
    // This value ties the test to 64-bit x86 Linux.
    EXPECT_EQ(r.platform, "linux x86_64 64-bit");

    // An unreadable log gives none; a record that does not parse gives no report.
    b.pend("map", "boom");
    ASSERT_TRUE(b.collect_now(b.dir / "missing.log"));
    EXPECT_TRUE(b.report(1).log.empty());
    // Cut off mid-object, the record cannot be parsed. It is deleted all the same, so it does not
    // come back at the next collect.
    write_file(b.dir / "crash-pending.json", "{\"at\":1");
    EXPECT_FALSE(b.collect_now());
    EXPECT_FALSE(fs::exists(b.dir / "crash-pending.json"));
    EXPECT_EQ(b.items().size(), 2u);
}

TEST(CrashReport, ARefusedReportIsLoggedAndAsksNothing) {
    // A report with its header is longer than 100 bytes, so the queue refuses it as too big.
    Bench b(100);
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    {
        std::lock_guard lock(ASK.lock);
        // An earlier test may have left its question here, which would make the last check fail.
        ASK.ask.reset();
    }
    b.pend("map", "boom");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(b.collect_now());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The match stops before the length, which depends on the report's contents.
    EXPECT_NE(err.find("telemetry: the crash report is not queued: Queue(TooBig { len: "),
              std::string::npos)
        << err;
    EXPECT_FALSE(question());
}

TEST(CrashReport, AnsweringQueuesTheSaveOnce) {
    Bench b;
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    write_file(b.dir / "s.mvsave", "save bytes");
    b.pend("map", "boom");
    const auto ask = b.collect_now({}, b.dir / "s.mvsave");
    ASSERT_TRUE(ask);
    // The result has two layers: an empty optional means there was nothing to send, and an error
    // inside it means the save was refused.
    auto sent = answer(*b.hub, true);
    ASSERT_TRUE(sent && *sent);
    // The first answer uses up the question, so a second yes cannot queue the save twice.
    EXPECT_FALSE(answer(*b.hub, true));
    ASSERT_EQ(b.items().size(), 2u);
    const auto save = b.items()[1];
    EXPECT_EQ(save.path, "/v1/crash/save");
    EXPECT_EQ(save.after, ask->crash_id);
    // The save carries no token, as no further item follows it.
    EXPECT_FALSE(save.token);
    // The crash_id is still empty here, because the server's id is known only once the report has
    // been answered; the sender fills it in then. The len of 10 is the length of "save bytes".
    EXPECT_EQ(record::to_text(*save.header),
              "{\"crash_id\":\"\",\"install_id\":\"" + b.hub->install_id() +
                  "\",\"len\":10,\"schema\":1,\"sha256\":"
                  "\"ee0726341b2ed00c153f39e48ed6c764001f1ae2ed353844d907d7efacf08f73\"}");

    // Without a save, or declined, nothing follows.
    b.pend("map", "boom");
    ASSERT_TRUE(b.collect_now());
    EXPECT_FALSE(answer(*b.hub, true));
    b.pend("map", "boom");
    ASSERT_TRUE(b.collect_now({}, b.dir / "s.mvsave"));
    EXPECT_FALSE(answer(*b.hub, false));
    // Four items: the first report with its save, then two reports with nothing behind them.
    EXPECT_EQ(b.items().size(), 4u);
}

// A save names the folder of the package it plays: the copy that follows a
// report goes without it, under the home folder or on another disk, with
// every other listed path cleaned; a save naming no folder goes unchanged.
TEST(CrashReport, TheSaveThatFollowsNamesNoFolderOfTheMachine) {
    Bench b;
    const TempDir home;
    const TempDir other;
    // Only the home folder is listed. The folder on the other disk is unknown to the cleaning, so
    // its path can only vanish because the save's path field is emptied.
    b.paths = sanitize::Paths::make(home.path(), std::nullopt, std::nullopt);
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    // Returns the queued bytes and the meta together, so the header can be checked against exactly
    // what would be sent.
    const auto queued_save = [&](std::size_t at) {
        std::lock_guard lock(b.hub->queue_lock());
        const auto& item = b.hub->queue().items().at(at);
        auto body = b.hub->queue().body(item.meta.seq);
        EXPECT_TRUE(body);
        return std::make_pair(std::string(body->begin(), body->end()), item.meta);
    };
    std::size_t at = 0;
    for (const fs::path& folder : {home / "studio" / "p", other / "mods" / "p"}) {
        SCOPED_TRACE(folder.string());
        // The title holds a home path too, which shows that ordinary text inside the save is
        // cleaned and not just the package's path.
        const std::string json =
            R"({"game":{},"meta":{"scenario":{"Pack":{"id":"p","map":"m","path":")" +
            folder.string() + R"("}},"title":")" + (home / "t").string() + R"("}})";
        const auto packed = rules::save::pack_with(json, rules::save::SAVE_LEVEL);
        ASSERT_TRUE(packed);
        write_file(home / "s.mvsave", *packed);
        b.pend("map", "bad unit at " + (home / "a.cpp").string());
        ASSERT_TRUE(b.collect_now({}, home / "s.mvsave"));
        ASSERT_TRUE(answer(*b.hub, true));
        EXPECT_EQ(b.report(at).panic_text, "bad unit at <home>/a.cpp");
        const auto [sent, meta] = queued_save(at + 1);
        // Each round queues two items, the report at this position and its save right after.
        at += 2;
        const auto text = rules::save::unpack(sent);
        ASSERT_TRUE(text);
        EXPECT_EQ(
            *text,
            R"({"game":{},"meta":{"scenario":{"Pack":{"id":"p","map":"m","path":""}},"title":"<home>/t"}})");
        // The hash and length in the header must describe the cleaned, repacked bytes, not the
        // file on disk.
        const std::vector<std::uint8_t> bytes(sent.begin(), sent.end());
        EXPECT_EQ(*meta.header->find("sha256")->as_string(), update::sha256_hex(bytes));
        EXPECT_EQ(*meta.header->find("len")->as_u64(), sent.size());
    }

    const auto plain = rules::save::pack_with(R"({"meta":{},"game":{}})", rules::save::SAVE_LEVEL);
    ASSERT_TRUE(plain);
    write_file(home / "plain.mvsave", *plain);
    // Queued directly, without a report. After two rounds of two items it sits at position 4, and
    // its packed bytes equal the file's.
    ASSERT_TRUE(queue_save(*b.hub, "t", home / "plain.mvsave", b.paths));
    EXPECT_EQ(queued_save(at).first, *plain);
}

// A package folder on another disk is cleaned from the report's log and
// panic text too: the studio's open and recent packages from the settings,
// and the package the offered save plays; a relative name cleans nothing.
TEST(CrashReport, PackageFoldersAnywhereAreCleanedFromTheReport) {
    Bench b;
    const TempDir home;
    const TempDir other;
    // The three folders differ in where they lie and where they are named: two are outside home,
    // one is under it, and the played one is known only from the save.
    const fs::path open = other / "open";
    const fs::path recent = home / "studio" / "recent";
    const fs::path played = other / "mods" / "played";
    ui::audio::Settings settings;
    settings.studio_package = open.string();
    settings.studio.recent = {{recent.string(), 1}, {"relative", 2}};
    write_file(home / "saves" / "audio.json", settings.file_text());
    rules::save::SaveMeta meta;
    meta.scenario = rules::save::PackRef{"p", "1", 0, played.string(), "m"};
    const auto packed = rules::save::pack_with(
        R"({"game":{},"meta":)" + record::to_text(meta) + "}", rules::save::SAVE_LEVEL);
    ASSERT_TRUE(packed);
    write_file(home / "saves" / "s.mvsave", *packed);

    const auto folders = package_folders(home / "saves", home / "saves" / "s.mvsave");
    // The order is the open package, the recent ones as listed, then the save's folder. The
    // relative name is still in this list; it is Paths that makes nothing of it.
    EXPECT_EQ(folders, (std::vector<fs::path>{open, recent, "relative", played}));
    // The folders must be in the paths before collect runs, as the report is cleaned while it is
    // being built.
    b.paths = sanitize::Paths::make(home.path(), std::nullopt, std::nullopt, folders);
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    write_file(b.dir / "previous.log", "studio: opened " + (open / "package.toml").string() +
                                           "\nstudio: recent " + recent.string() +
                                           "\nrelative words stay\n");
    b.pend("map", "bad unit in " + (played / "units.toml").string());
    ASSERT_TRUE(b.collect_now(b.dir / "previous.log"));
    const auto r = b.report();
    EXPECT_EQ(r.panic_text, "bad unit in <mod>/units.toml");
    // The recent package lies under home but comes out as <mod>, not as <home>/studio/recent: the
    // longer, more exact folder wins. The word "relative" is left alone.
    EXPECT_EQ(r.log, (std::vector<std::string>{"studio: opened <mod>/package.toml",
                                               "studio: recent <mod>", "relative words stay"}));

    // Unreadable settings and no save: no folders, nothing else lost.
    write_file(home / "saves" / "audio.json", "{");
    EXPECT_TRUE(package_folders(home / "saves", std::nullopt).empty());
    // Without a saves folder there are no settings to read, and the save alone still yields its
    // package.
    EXPECT_TRUE(package_folders(std::nullopt, home / "saves" / "s.mvsave") ==
                std::vector<fs::path>{played});
}

TEST(CrashReport, SaveLimits) {
    Bench b(32 << 20);
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    // The bound is inclusive: exactly SAVE_CAP bytes pass, one more is refused.
    write_file(b.dir / "full.mvsave", std::string(SAVE_CAP, 's'));
    write_file(b.dir / "over.mvsave", std::string(SAVE_CAP + 1, 's'));
    EXPECT_TRUE(queue_save(*b.hub, "t", b.dir / "full.mvsave", b.paths));
    auto over = queue_save(*b.hub, "t", b.dir / "over.mvsave", b.paths);
    ASSERT_FALSE(over);
    EXPECT_EQ(describe(over.error()), "Invalid(\"the save is too big\")");
    auto missing = queue_save(*b.hub, "t", b.dir / "none.mvsave", b.paths);
    ASSERT_FALSE(missing);
    EXPECT_EQ(describe(missing.error()), "Invalid(\"the save: No such file or directory\")");

    // The program's queue holds 5 MiB: a 6 MiB save passes the save rule but
    // not the queue.
    Bench program(QUEUE_CAP);
    program.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    write_file(program.dir / "six.mvsave", std::string(6 << 20, 's'));
    auto six = queue_save(*program.hub, "t", program.dir / "six.mvsave", program.paths);
    ASSERT_FALSE(six);
    // The error is the queue's own, which tells this refusal apart from the one for a save over
    // SAVE_CAP.
    EXPECT_TRUE(std::holds_alternative<refused::Queue>(six.error()));
}

// In the program's 5 MiB queue a save that cannot go beside its report is
// not offered and the report says so; one that fits keeps every report.
TEST(CrashReport, TheSaveFitsBesideItsReportOrIsNotOffered) {
    Bench b(QUEUE_CAP);
    b.hub->set_consent(Consent::Yes, CONSENT_VERSION);
    write_file(b.dir / "six.mvsave", std::string(6 << 20, 's'));
    b.pend("map", "boom");
    const auto big = b.collect_now({}, b.dir / "six.mvsave");
    // The report is still queued and the question still asked; only the save is left out, so a yes
    // finds nothing to send.
    ASSERT_TRUE(big);
    EXPECT_FALSE(big->save);
    EXPECT_FALSE(b.report().has_save);
    EXPECT_EQ(b.report().save_too_large, true);
    EXPECT_FALSE(answer(*b.hub, true));

    // Events queued between two reports, then a 4.5 MiB save behind the
    // second: the oldest event makes room, the earlier report stays.
    const std::vector<std::uint8_t> events(300 << 10, 'e');
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(b.hub->enqueue_bytes("/v1/events", queue::Class::Always, events, std::nullopt,
                                         std::nullopt, std::nullopt, 0));
    write_file(b.dir / "fits.mvsave", std::string(4608 << 10, 's'));
    b.pend("map", "boom");
    const auto ask = b.collect_now({}, b.dir / "fits.mvsave");
    ASSERT_TRUE(ask && ask->save);
    // The key is absent from this report, since its save fits.
    EXPECT_FALSE(b.report(3).save_too_large);
    auto sent = answer(*b.hub, true);
    ASSERT_TRUE(sent && *sent) << describe(sent->error());
    std::vector<std::string> paths;
    for (const auto& item : b.items()) paths.push_back(item.path);
    // The first report is older than the evicted event and has no save behind it, and still it
    // stays. With one event gone, the second report moves from position 3 to 2.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/v1/crash", "/v1/events", "/v1/crash", "/v1/crash/save"}));
    EXPECT_EQ(b.items()[2].token, ask->crash_id);
}

TEST(CrashReport, TheNewestSave) {
    TempDir dir;
    const auto at = fs::file_time_type::clock::now();
    // Sets the file time explicitly, because files written moments apart could end up in either
    // order or with equal times.
    auto save = [&](const std::string& name, int secs) {
        fs::create_directories((dir / name).parent_path());
        write_file(dir / name, "s");
        fs::last_write_time(dir / name, at + std::chrono::seconds(secs));
    };
    EXPECT_FALSE(newest_save(dir.path()));
    save("a.mvsave", 1);
    // The newest so far, but without the save extension, so it must not win.
    save("b.txt", 9);
    // Three folders down is still searched. The next file is newer but lies four down, beyond the
    // depth.
    save("x/y/z/deep.mvsave", 5);
    save("x/y/z/w/too-deep.mvsave", 9);
    auto found = newest_save(dir.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->second, dir / "x/y/z/deep.mvsave");
    // Of equal times, the one met last.
    std::vector<Found> all;
    collect_saves(dir.path(), 3, all);
    save("x/y/z/twin.mvsave", 5);
    // The order in which a folder lists its entries is not fixed, so the expected winner is taken
    // from collect_saves, as the last one with that time, and not named outright.
    std::vector<Found> twins;
    collect_saves(dir.path(), 3, twins);
    found = newest_save(dir.path());
    std::optional<fs::path> last;
    for (const auto& f : twins) {
        if (f.first == at + std::chrono::seconds(5)) last = f.second;
    }
    EXPECT_EQ(found->second, last);
    // Only the twin was added between the two listings.
    EXPECT_EQ(all.size() + 1, twins.size());
}

// A newer entry that Send could not read (a pipe, a file past the save
// bound) is passed over for the newest save that it can.
TEST(CrashReport, TheNewestSaveIsOneSendCanRead) {
    enum class Form : std::uint8_t { Pipe, PastTheBound };
    for (const Form form : {Form::Pipe, Form::PastTheBound}) {
        SCOPED_TRACE(static_cast<int>(form));
        TempDir dir;
        const auto at = fs::file_time_type::clock::now();
        const fs::path refused = dir / "manual" / "refused.mvsave";
        fs::create_directories(refused.parent_path());
        switch (form) {
            case Form::Pipe:
                // Opening a pipe for reading can block until someone writes to it, so it has to be
                // passed over by its type.
                ASSERT_EQ(::mkfifo(refused.c_str(), 0600), 0);
                break;
            case Form::PastTheBound:
                write_file(refused, "s");
                // Growing the file by resizing gives it the refused length without writing that
                // much data.
                fs::resize_file(refused, rules::save::SAVE_FILE_CAP + 1);
                break;
        }
        // An hour ahead of the other save, the refused entry would win if time alone decided.
        fs::last_write_time(refused, at + std::chrono::hours(1));
        // With nothing else in the folder the search finds none; it does not fall back to the
        // refused entry.
        EXPECT_FALSE(newest_save(dir.path())) << "the refused entry alone";
        write_file(dir / "older.mvsave", "s");
        fs::last_write_time(dir / "older.mvsave", at);
        const auto found = newest_save(dir.path());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->second, dir / "older.mvsave");
    }
}

TEST(PathCleaning, PlaceholdersLongestFirst) {
    const auto windows = sanitize::Paths::make(fs::path("C:\\Users\\player"), std::nullopt,
                                               fs::path("C:\\Users\\player\\Saves"));
    // The folder matches despite other slashes and letter case. Saves lies inside home, so it has
    // to be tried first, or the result would read <home>/saves/x.mvsave.
    EXPECT_EQ(windows.clean("open C:/users/player/saves/x.mvsave failed"),
              "open <saves>/x.mvsave failed");
    // Only the folder is replaced; the rest keeps its own backslashes.
    EXPECT_EQ(windows.clean("C:\\Users\\player\\notes"), "<home>\\notes");
    const auto linux_paths = sanitize::Paths::make(fs::path("/home/ann/"), fs::path("/games/ka"),
                                                   fs::path("/home/ann/.config/morvek/saves"));
    EXPECT_EQ(linux_paths.clean("/home/ann/.config/morvek/saves/a.mvsave /GAMES/KA/x /home/ann/y"),
              "<saves>/a.mvsave <ka>/x <home>/y");
    // Stripped of its slashes, this path leaves nothing to search for, so it is not listed at all.
    EXPECT_TRUE(sanitize::Paths::make(fs::path("///"), std::nullopt, std::nullopt).list().empty());
    const auto trailing =
        sanitize::Paths::make(fs::path("C:\\Users\\player\\"), std::nullopt, std::nullopt);
    // The separator at the end of the folder is not part of the match, so the one in the text
    // survives after the placeholder.
    EXPECT_EQ(trailing.clean("C:\\Users\\player\\a"), "<home>\\a");
}

}  // namespace
}  // namespace telemetry::crash
