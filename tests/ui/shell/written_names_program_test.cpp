// The built program writing at names the player or the environment gives it:
// the log's place (MORVEK_LOG) and the map picture's file. A pipe, a device, a
// folder or a link standing there is written into or left as it is, never
// renamed away or replaced, and never waited on; a regular log still moves
// aside to morvek.previous.log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"

namespace written_names_program_test {

namespace fs = std::filesystem;
using program_run::finish_program;
using program_run::Ran;
using program_run::start_program;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// An entry as it stands: its kind and inode, a link not followed.
struct Entry {
    bool there = false;
    mode_t kind = 0;
    ino_t inode = 0;
    bool operator==(const Entry&) const = default;
};

Entry entry_at(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return {};
    return {true, st.st_mode & S_IFMT, st.st_ino};
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// The program run to its end with `vars`, killed when it takes longer than
// `limit`; whether it ended by itself.
std::pair<Ran, bool> run_within(const TempDir& dir, std::vector<std::string> args,
                                std::map<std::string, std::string> vars,
                                std::chrono::seconds limit) {
    const pid_t pid = start_program(dir, std::move(args), std::move(vars), {});
    const bool ended = program_run::ends_within(pid, limit);
    if (!ended) ::kill(pid, SIGKILL);
    return {finish_program(dir, pid), ended};
}

// What stands at the log's place before the start.
struct LogPlace {
    const char* name;
    // Makes the entry at `log` (`dir` holds what a link points at); a reason
    // to skip, or "".
    std::function<std::string(const fs::path& log, const fs::path& dir)> make;
    bool regular;
};

std::ostream& operator<<(std::ostream& out, const LogPlace& c) {
    return out << c.name;
}

const std::string OLD_LOG = "the last run's log\n";
const std::string KEPT = "kept as it was\n";

const LogPlace LOG_PLACES[] = {
    {"Fifo",
     [](const fs::path& log, const fs::path&) {
         return ::mkfifo(log.c_str(), 0600) == 0 ? "" : "mkfifo failed";
     },
     false},
    {"Folder",
     [](const fs::path& log, const fs::path&) {
         write_file(log / "inside", KEPT);
         return std::string();
     },
     false},
    {"LinkToAFile",
     [](const fs::path& log, const fs::path& dir) {
         write_file(dir / "elsewhere.txt", KEPT);
         fs::create_symlink(dir / "elsewhere.txt", log);
         return std::string();
     },
     false},
    {"NullDevice",
     [](const fs::path& log, const fs::path&) {
         return testing_support::make_char_device(log, 1, 3);
     },
     false},
    {"RegularFile",
     [](const fs::path& log, const fs::path&) {
         write_file(log, OLD_LOG);
         return std::string();
     },
     true},
};

class LogAtAName : public ::testing::TestWithParam<LogPlace> {};

// A start with MORVEK_LOG naming the entry: a regular log moves aside and a
// new one takes its name; anything else is the same entry afterwards, with no
// previous log or play log beside it, and the log goes to standard error.
TEST_P(LogAtAName, KeepsWhatStandsThereAndRotatesOnlyAFile) {
    const LogPlace& c = GetParam();
    TempDir dir;
    const fs::path folder = dir / "l";
    fs::create_directories(folder);
    const fs::path log = folder / "log";
    if (const std::string skip = c.make(log, dir.path()); !skip.empty()) GTEST_SKIP() << skip;
    const Entry before = entry_at(log);

    const auto [ran, ended] =
        run_within(dir, {}, {{"MORVEK_QUIT_AFTER", "3"}, {"MORVEK_LOG", log.string()}},
                   std::chrono::seconds(120));
    ASSERT_TRUE(ended) << "the start waited on the log's place: " << ran.err;
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_NE(ran.err.find("-- started"), std::string::npos) << ran.err;

    if (c.regular) {
        EXPECT_EQ(entry_at(folder / "morvek.previous.log"), before);
        EXPECT_EQ(read_file(folder / "morvek.previous.log"), OLD_LOG);
        const Entry now = entry_at(log);
        EXPECT_EQ(now.kind, S_IFREG);
        EXPECT_NE(now.inode, before.inode);
        EXPECT_NE(read_file(log).find("-- started"), std::string::npos);
    } else {
        EXPECT_EQ(entry_at(log), before);
        EXPECT_EQ(names_in(folder), std::set<std::string>{"log"});
        if (before.kind == S_IFDIR) {
            EXPECT_EQ(read_file(log / "inside"), KEPT);
        }
        if (before.kind == S_IFLNK) {
            EXPECT_EQ(read_file(dir / "elsewhere.txt"), KEPT);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Program, LogAtAName, ::testing::ValuesIn(LOG_PLACES),
                         [](const ::testing::TestParamInfo<LogPlace>& row) {
                             return std::string(row.param.name);
                         });

// A `.lit` of raw grey pixels, 4 × 3 unless told.
std::vector<std::uint8_t> grey_lit(std::uint32_t width = 4, std::uint32_t height = 3) {
    std::vector<std::uint8_t> b(16 + std::size_t{width} * height * 3, 128);
    const std::uint32_t header[] = {0x0054494c, width, height, 4};  // "LIT\0", the size, raw
    for (std::size_t i = 0; i < 16; ++i)
        b[i] = static_cast<std::uint8_t>(header[i / 4] >> (8 * (i % 4)));
    return b;
}

// What stands at the picture's name, and what the export then does.
struct PictureAt {
    const char* name;
    // Makes the entry at `out` (`dir` holds what a link points at); a reason
    // to skip, or "".
    std::function<std::string(const fs::path& out, const fs::path& dir)> make;
    int code;
    std::string error;     // the system's text after "{M}: {P}: ", "" when written
    bool renewed = false;  // a new file of the same kind takes OUT's name
};

std::ostream& operator<<(std::ostream& out, const PictureAt& c) {
    return out << c.name;
}

const PictureAt PICTURE_PLACES[] = {
    {"FifoWithNoReader",
     [](const fs::path& out, const fs::path&) {
         return ::mkfifo(out.c_str(), 0600) == 0 ? "" : "mkfifo failed";
     },
     1, "No such device or address"},
    {"NullDevice",
     [](const fs::path& out, const fs::path&) {
         return testing_support::make_char_device(out, 1, 3);
     },
     0, ""},
    {"FullDevice",
     [](const fs::path& out, const fs::path&) {
         return testing_support::make_char_device(out, 1, 7);
     },
     1, "No space left on device"},
    {"LinkToAFile",
     [](const fs::path& out, const fs::path& dir) {
         write_file(dir / "elsewhere.png", KEPT);
         fs::create_symlink(dir / "elsewhere.png", out);
         return std::string();
     },
     0, ""},
    {"LinkToNothing",
     [](const fs::path& out, const fs::path& dir) {
         fs::create_symlink(dir / "elsewhere.png", out);
         return std::string();
     },
     0, ""},
    {"Folder",
     [](const fs::path& out, const fs::path&) {
         write_file(out / "inside", KEPT);
         return std::string();
     },
     1, "Is a directory"},
    {"RegularFile",
     [](const fs::path& out, const fs::path&) {
         write_file(out, std::string(4096, 'x'));
         return std::string();
     },
     0, "", true},
};

// Whether `png` is a whole PNG: its signature first and its end chunk last.
bool whole_png(const std::string& png) {
    return png.starts_with("\x89PNG\r\n\x1a\n") &&
           png.ends_with(std::string("IEND\xae\x42\x60\x82", 8));
}

class MapPictureAtAName : public ::testing::TestWithParam<PictureAt> {};

// `--map-picture MAP OUT` writes to the entry at OUT: a regular file is
// replaced by a new one holding the PNG alone, a link stays and its target
// holds the PNG, a device takes it, and a pipe with no reader, a full device
// or a folder fail at once with their message, the same entry afterwards.
TEST_P(MapPictureAtAName, WritesInPlaceAndNeverWaits) {
    const PictureAt& c = GetParam();
    TempDir dir;
    auto map = world_test::scenario(8, 8);
    map.picture = grey_lit();
    const auto payload = map.to_payload();
    ASSERT_TRUE(payload);
    write_file(dir / "pic_ok.KAm", std::string(payload->begin(), payload->end()));
    const fs::path out = dir / "out";
    if (const std::string skip = c.make(out, dir.path()); !skip.empty()) GTEST_SKIP() << skip;
    const Entry before = entry_at(out);

    const auto [ran, ended] =
        run_within(dir, {"--map-picture", "pic_ok.KAm", "out"}, {}, std::chrono::seconds(20));
    ASSERT_TRUE(ended) << "the export waited on its output";
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_EQ(ran.err, c.error.empty() ? "" : "pic_ok.KAm: out: " + c.error + "\n");
    if (c.renewed) {
        EXPECT_EQ(entry_at(out).kind, before.kind);
        EXPECT_NE(entry_at(out).inode, before.inode);
    } else {
        EXPECT_EQ(entry_at(out), before);
    }
    EXPECT_EQ(names_in(dir.path()).count("out"), 1u);
    const fs::path holder = before.kind == S_IFLNK ? dir / "elsewhere.png" : out;
    if (before.kind == S_IFREG || before.kind == S_IFLNK) {
        const std::string png = read_file(holder);
        EXPECT_TRUE(whole_png(png)) << png.size() << " bytes: " << png.substr(0, 16);
        EXPECT_LT(png.size(), 4096u) << "the older bytes are cut off";
    }
    if (before.kind == S_IFDIR) {
        EXPECT_EQ(read_file(out / "inside"), KEPT);
    }
    // Nothing else is left beside it: no temporary.
    for (const std::string& name : names_in(dir.path()))
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

INSTANTIATE_TEST_SUITE_P(Program, MapPictureAtAName, ::testing::ValuesIn(PICTURE_PLACES),
                         [](const ::testing::TestParamInfo<PictureAt>& row) {
                             return std::string(row.param.name);
                         });

// A pipe at the picture's name, swapped just before the program opens it for
// another entry (SWAP_IN renamed over it by a preloaded library) pointing at
// the user's file `mine.png`: a link in the user's own folder, which the
// kernel follows whatever its setting, or a hard link of the file. The export
// writes nothing and fails with its reason; the file is byte for byte as it
// was.
struct SwappedFor {
    const char* name;
    std::function<void(const fs::path& in, const fs::path& mine)> make;
};

std::ostream& operator<<(std::ostream& out, const SwappedFor& c) {
    return out << c.name;
}

class MapPictureSwappedName : public ::testing::TestWithParam<SwappedFor> {};

TEST_P(MapPictureSwappedName, IsNeverWrittenThrough) {
    TempDir dir;
    auto map = world_test::scenario(8, 8);
    map.picture = grey_lit();
    const auto payload = map.to_payload();
    ASSERT_TRUE(payload);
    write_file(dir / "pic_ok.KAm", std::string(payload->begin(), payload->end()));
    const fs::path mine = dir / "mine.png";
    write_file(mine, KEPT);
    const fs::path in = dir / "swap";
    GetParam().make(in, mine);
    const Entry swapped_in = entry_at(in);
    ASSERT_EQ(::mkfifo((dir / "out").c_str(), 0600), 0);
    const int reader = ::open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    const auto [ran, ended] =
        run_within(dir, {"--map-picture", "pic_ok.KAm", "out"},
                   {{"LD_PRELOAD", testing_support::swap_at_open_library().string()},
                    {"SWAP_OVER", (dir / "out").string()},
                    {"SWAP_IN", in.string()}},
                   std::chrono::seconds(20));
    ::close(reader);
    ASSERT_TRUE(ended) << "the export waited on its output";
    EXPECT_EQ(entry_at(dir / "out"), swapped_in) << "the name was not swapped";
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_EQ(ran.err,
              "pic_ok.KAm: out: another entry took its place as it was opened; not written\n");
    EXPECT_TRUE(read_file(mine) == KEPT) << read_file(mine).size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Program, MapPictureSwappedName,
                         ::testing::Values(SwappedFor{"ALinkToTheUsersFile",
                                                      [](const fs::path& in, const fs::path& mine) {
                                                          fs::create_symlink(mine, in);
                                                      }},
                                           SwappedFor{"AHardLinkOfTheUsersFile",
                                                      [](const fs::path& in, const fs::path& mine) {
                                                          fs::create_hard_link(mine, in);
                                                      }}),
                         [](const ::testing::TestParamInfo<SwappedFor>& row) {
                             return std::string(row.param.name);
                         });

// The user's own link to a pipe with a reader, or to a device, is written
// through: the pipe's reader gets the whole picture, and the link stays.
TEST(MapPictureThroughTheUsersLink, IsWrittenIntoAPipeOrADevice) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a device");
        TempDir dir;
        auto map = world_test::scenario(8, 8);
        map.picture = grey_lit();
        const auto payload = map.to_payload();
        ASSERT_TRUE(payload);
        write_file(dir / "pic_ok.KAm", std::string(payload->begin(), payload->end()));
        const fs::path end = dir / "end";
        int reader = -1;
        if (pipe) {
            ASSERT_EQ(::mkfifo(end.c_str(), 0600), 0);
            reader = ::open(end.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
        } else if (const std::string skip = testing_support::make_char_device(end, 1, 3);
                   !skip.empty()) {
            continue;
        }
        fs::create_symlink("end", dir / "out");
        const Entry link = entry_at(dir / "out");
        const auto [ran, ended] =
            run_within(dir, {"--map-picture", "pic_ok.KAm", "out"}, {}, std::chrono::seconds(20));
        ASSERT_TRUE(ended) << "the export waited on its output";
        EXPECT_EQ(ran.code, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(entry_at(dir / "out"), link);
        if (reader >= 0) {
            std::string png;
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
                png.append(buffer, static_cast<std::size_t>(n));
            ::close(reader);
            EXPECT_TRUE(whole_png(png)) << png.size() << " bytes: " << png.substr(0, 16);
        }
    }
}

// A `.lit` of raw pixels that hardly compress, `side` pixels square.
std::vector<std::uint8_t> noise_lit(std::uint32_t side) {
    std::vector<std::uint8_t> b = grey_lit(side, side);
    std::uint32_t x = 7;
    for (std::size_t i = 16; i < b.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

// `pic.KAm` in `dir`: a small map whose picture is a PNG of about 200 KB.
void write_picture_map(const fs::path& dir) {
    auto map = world_test::scenario(8, 8);
    map.picture = noise_lit(256);
    const auto payload = map.to_payload();
    ASSERT_TRUE(payload);
    write_file(dir / "pic.KAm", std::string(payload->begin(), payload->end()));
}

// The picture over the user's `pic.png`, by its name or through a link, on
// a small file system: with no room the export fails and leaves the file
// byte for byte with no temporary; with room the file holds the whole PNG
// and the link stays.
TEST(MapPictureOnASmallDisk, ReplacesTheFileOnlyWhenWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(write_picture_map(dir.path()));
    const std::string mine = "the user's own picture\n";
    struct Case {
        const char* name;
        const char* size;
        bool linked;  // OUT a link to the file on the small disk
    };
    for (const Case& c : {Case{"full", "128k", false}, Case{"full, linked", "128k", true},
                          Case{"room", "4m", false}, Case{"room, linked", "4m", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path disk = dir / "disk";
        fs::create_directories(disk);
        const std::string mount = std::string("mount -t tmpfs -o size=") + c.size +
                                  ",mode=0755 tmpfs " + disk.string() + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
        struct Unmount {
            fs::path at;
            ~Unmount() { (void)std::system(("umount -l " + at.string()).c_str()); }
        } unmount{disk};
        const fs::path file = disk / "pic.png";
        write_file(file, mine);
        fs::remove(dir / "link.png");
        if (c.linked) fs::create_symlink(file, dir / "link.png");
        const std::string out = c.linked ? "link.png" : "disk/pic.png";
        const Entry link = entry_at(dir / "link.png");
        const auto [ran, ended] =
            run_within(dir, {"--map-picture", "pic.KAm", out}, {}, std::chrono::seconds(20));
        ASSERT_TRUE(ended);
        const bool room = std::string(c.size) == "4m";
        if (room) {
            EXPECT_EQ(ran.code, 0) << ran.err;
            const std::string png = read_file(file);
            EXPECT_TRUE(whole_png(png)) << png.size() << " bytes: " << png.substr(0, 16);
            EXPECT_GT(png.size(), 128u * 1024u);
        } else {
            EXPECT_EQ(ran.code, 1) << ran.err;
            EXPECT_EQ(ran.err, "pic.KAm: " + out + ": No space left on device\n");
            EXPECT_TRUE(read_file(file) == mine) << fs::file_size(file) << " bytes";
        }
        EXPECT_EQ(names_in(disk), std::set<std::string>{"pic.png"});
        EXPECT_EQ(entry_at(dir / "link.png"), link);
    }
}

// A file the export may write but not replace, as a shell's `>` writes it:
// root's 0666 file in root's folder, or in root's sticky folder, as nobody;
// a file mounted on its own. The picture is written into it whole, the file
// keeping its inode, owner and mode, with nothing left beside it; on a disk
// too full for the picture the export fails and the file is byte for byte
// as it was.
struct NotReplaced {
    const char* name;
    mode_t folder;          // the mode of root's folder `ro`
    bool nobody;            // run as nobody
    bool bound;             // the file a bind mount of another
    const char* disk_size;  // `ro` a tmpfs of this size, or none
};

std::ostream& operator<<(std::ostream& out, const NotReplaced& c) {
    return out << c.name;
}

class MapPictureNotReplaced : public ::testing::TestWithParam<NotReplaced> {};

TEST_P(MapPictureNotReplaced, IsWrittenIntoWholeOrLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting and running as nobody need root";
    const NotReplaced& c = GetParam();
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(write_picture_map(dir.path()));
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + dir.path().string()).c_str()), 0);
    const fs::path ro = dir / "ro";
    fs::create_directories(ro);
    struct Unmount {
        std::vector<fs::path> at;
        ~Unmount() {
            for (auto it = at.rbegin(); it != at.rend(); ++it)
                (void)std::system(("umount -l " + it->string()).c_str());
        }
    } unmount;
    if (c.disk_size) {
        const std::string mount = std::string("mount -t tmpfs -o size=") + c.disk_size +
                                  ",mode=0755 tmpfs " + ro.string() + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
        unmount.at.push_back(ro);
    }
    ASSERT_EQ(::chown(ro.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(ro.c_str(), c.folder), 0);
    const fs::path file = ro / "p.png";
    const std::string mine = "the user's own picture\n";
    write_file(file, mine);
    if (c.bound) {
        write_file(dir / "host.png", mine);
        const std::string mount =
            "mount --bind " + (dir / "host.png").string() + " " + file.string() + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no file can be mounted here";
        unmount.at.push_back(file);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0);
    const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                                "--clear-groups"};
    const pid_t pid = program_run::start_program(dir, {"--map-picture", "pic.KAm", "ro/p.png"}, {},
                                                 c.nobody ? as_nobody : std::vector<std::string>{});
    const bool ended = program_run::ends_within(pid, std::chrono::seconds(20));
    if (!ended) ::kill(pid, SIGKILL);
    const Ran ran = finish_program(dir, pid);
    ASSERT_TRUE(ended);
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    if (c.disk_size == nullptr || std::string(c.disk_size) != "128k") {
        EXPECT_EQ(ran.code, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        const std::string png = read_file(file);
        EXPECT_TRUE(whole_png(png)) << png.size() << " bytes: " << png.substr(0, 16);
        EXPECT_GT(png.size(), 128u * 1024u);
    } else {
        EXPECT_EQ(ran.code, 1) << ran.err;
        EXPECT_EQ(ran.err, "pic.KAm: ro/p.png: No space left on device\n");
        EXPECT_TRUE(read_file(file) == mine) << fs::file_size(file) << " bytes";
    }
    EXPECT_EQ(names_in(ro), std::set<std::string>{"p.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Program, MapPictureNotReplaced,
    ::testing::Values(NotReplaced{"RootsFolder", 0755, true, false, nullptr},
                      NotReplaced{"RootsStickyFolder", 01777, true, false, nullptr},
                      NotReplaced{"MountedAlone", 0755, false, true, nullptr},
                      NotReplaced{"RootsFolderOnAFullDisk", 0755, true, false, "128k"}),
    [](const ::testing::TestParamInfo<NotReplaced>& row) { return std::string(row.param.name); });

// The picture through a link in a sticky, world-writable folder `S`, as root
// or as nobody: another user's link there (to root's file in root's 0700
// folder `R`, or to nothing under it) fails the export before anything is made
// or written, whatever the machine's own rule; the user's own link, or the
// folder owner's, is written through as any link is.
struct LinkInS {
    const char* name;
    uid_t folder;  // the owner of `S`
    uid_t link;    // the owner of the link `S/p.png`
    bool nobody;   // the run as nobody, else as root
    const char* to;
    bool followed;
};

std::ostream& operator<<(std::ostream& out, const LinkInS& c) {
    return out << c.name;
}

constexpr uid_t ROOT = 0;
constexpr uid_t NOBODY = 65534;

class MapPictureLinkInASharedFolder : public ::testing::TestWithParam<LinkInS> {};

TEST_P(MapPictureLinkInASharedFolder, IsFollowedOnlyWhereItIsTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root";
    const LinkInS& c = GetParam();
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(write_picture_map(dir.path()));
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + dir.path().string()).c_str()), 0);
    const fs::path s = dir / "S";
    const fs::path r = dir / "R";
    const fs::path n = dir / "N";
    const struct {
        fs::path folder;
        uid_t owner;
        mode_t mode;
    } folders[] = {{s, c.folder, 01777}, {r, ROOT, 0700}, {n, NOBODY, 0700}};
    for (const auto& f : folders) {
        fs::create_directories(f.folder);
        ASSERT_EQ(::chown(f.folder.c_str(), f.owner, f.owner), 0);
        ASSERT_EQ(::chmod(f.folder.c_str(), f.mode), 0);
    }
    const std::string mine = "the user's own picture\n";
    for (const auto& [file, owner] :
         {std::pair{r / "secret.png", ROOT}, {n / "mine.png", NOBODY}}) {
        write_file(file, mine);
        ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    }
    const fs::path link = s / "p.png";
    fs::create_symlink(c.to, link);
    ASSERT_EQ(::lchown(link.c_str(), c.link, c.link), 0);
    const Entry link_before = entry_at(link);
    struct stat before {};
    ASSERT_EQ(::lstat((r / "secret.png").c_str(), &before), 0);
    const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                                "--clear-groups"};
    const pid_t pid = start_program(dir, {"--map-picture", "pic.KAm", "S/p.png"}, {},
                                    c.nobody ? as_nobody : std::vector<std::string>{});
    const bool ended = program_run::ends_within(pid, std::chrono::seconds(20));
    if (!ended) ::kill(pid, SIGKILL);
    const Ran ran = finish_program(dir, pid);
    ASSERT_TRUE(ended);
    EXPECT_EQ(entry_at(link), link_before);
    EXPECT_EQ(names_in(s), std::set<std::string>{"p.png"});
    const fs::path target = s / c.to;
    if (c.followed) {
        EXPECT_EQ(ran.code, 0) << ran.err;
        const std::string png = read_file(target);
        EXPECT_TRUE(whole_png(png)) << png.size() << " bytes: " << png.substr(0, 16);
        for (const std::string& name : names_in(target.parent_path()))
            EXPECT_FALSE(name.ends_with(".tmp")) << name;
        return;
    }
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_EQ(ran.err,
              "pic.KAm: S/p.png: a link another user made in a shared folder; not followed\n");
    EXPECT_TRUE(read_file(r / "secret.png") == mine);
    struct stat after {};
    ASSERT_EQ(::lstat((r / "secret.png").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, ROOT);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(names_in(r), std::set<std::string>{"secret.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Program, MapPictureLinkInASharedFolder,
    ::testing::Values(LinkInS{"PlantedToRootsFile", ROOT, NOBODY, false, "../R/secret.png", false},
                      LinkInS{"PlantedToNothing", ROOT, NOBODY, false, "../R/new.png", false},
                      LinkInS{"RootsOwn", ROOT, ROOT, false, "../R/secret.png", true},
                      LinkInS{"RootsOwnToNothing", ROOT, ROOT, false, "../R/new.png", true},
                      LinkInS{"TheFolderOwners", NOBODY, NOBODY, false, "../R/secret.png", true},
                      LinkInS{"NobodysOwn", NOBODY, NOBODY, true, "../N/mine.png", true}),
    [](const ::testing::TestParamInfo<LinkInS>& row) { return std::string(row.param.name); });

// A pipe whose reader leaves after a few bytes of a picture larger than the
// pipe holds: the write fails with its message and exit code 1.
TEST(MapPictureIntoAPipe, AReaderThatLeavesIsAFailedWrite) {
    TempDir dir;
    auto map = world_test::scenario(8, 8);
    map.picture = grey_lit(512, 512);
    const auto payload = map.to_payload();
    ASSERT_TRUE(payload);
    write_file(dir / "big.KAm", std::string(payload->begin(), payload->end()));
    const fs::path out = dir / "out";
    ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
    const pid_t reader = testing_support::start_leaving_reader(out, 10);
    ASSERT_GT(reader, 0);
    const auto [ran, ended] =
        run_within(dir, {"--map-picture", "big.KAm", "out"}, {}, std::chrono::seconds(20));
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    ASSERT_TRUE(ended) << "the export waited on its output";
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_EQ(ran.err, "big.KAm: out: Broken pipe\n");
    EXPECT_EQ(entry_at(out).kind, S_IFIFO);
}

}  // namespace written_names_program_test
