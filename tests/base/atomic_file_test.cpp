#include "base/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/utf8.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

const std::string OLD = "the old file, whole\n";
const std::string NEW = "the new file, whole\n";
const std::string VICTIM = "a file a planted link points at\n";

// The names in a folder, sorted; entries of any kind, links not followed.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename());
    return names;
}

bool is_link(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool exists_entry(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Whether the process can create a file in `folder` despite its mode (root).
bool can_create_in(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// One fault of the table: what it plants in the folder (`work`, beside the
// folder `elsewhere` that links point into), and what the write then does.
struct Arranged {
    fs::path target;
    base::WriteOptions options;
    // Set when the machine cannot show this fault.
    std::string skip;
};

struct Fault {
    const char* name;
    std::function<Arranged(const fs::path& work, const fs::path& elsewhere)> arrange;
    bool fails;
    // The entries of the target's folder afterwards (its own folder when the
    // write fails before one is found).
    std::set<std::string> left;
    // The error's code, when the write fails.
    int code = 0;
};

base::WriteOptions fixed(std::string name) {
    base::WriteOptions o;
    o.temp_name = std::move(name);
    return o;
}

const Fault FAULTS[] = {
    {"LinkAtTheFixedTemporary",
     [](const fs::path& w, const fs::path& e) {
         write_file(w / "a.json", OLD);
         fs::create_symlink(e / "victim", w / "a.json.tmp");
         return Arranged{w / "a.json", fixed("a.json.tmp"), {}};
     },
     false,
     {"a.json"}},
    {"DanglingLinkAtTheFixedTemporary",
     [](const fs::path& w, const fs::path& e) {
         write_file(w / "a.json", OLD);
         fs::create_symlink(e / "made-through-a-link", w / "a.json.tmp");
         return Arranged{w / "a.json", fixed("a.json.tmp"), {}};
     },
     false,
     {"a.json"}},
    {"LeftoverAtTheFixedTemporary",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         write_file(w / "a.json.tmp", "half a fil");
         return Arranged{w / "a.json", fixed("a.json.tmp"), {}};
     },
     false,
     {"a.json"}},
    {"LinkAtTheTarget",
     [](const fs::path& w, const fs::path& e) {
         fs::create_symlink(e / "victim", w / "a.json");
         return Arranged{w / "a.json", {}, {}};
     },
     false,
     {"a.json"}},
    {"LinkAtTheTargetWithAFixedTemporary",
     [](const fs::path& w, const fs::path& e) {
         fs::create_symlink(e / "victim", w / "a.json");
         return Arranged{w / "a.json", fixed("a.json.tmp"), {}};
     },
     false,
     {"a.json"}},
    {"DanglingLinkAtTheTarget",
     [](const fs::path& w, const fs::path& e) {
         fs::create_symlink(e / "made-through-a-link", w / "a.json");
         return Arranged{w / "a.json", {}, {}};
     },
     false,
     {"a.json"}},
    {"FolderAtTheFixedTemporary",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         write_file(w / "a.json.tmp" / "inside", "kept");
         return Arranged{w / "a.json", fixed("a.json.tmp"), {}};
     },
     true,
     {"a.json", "a.json.tmp"},
     EISDIR},
    {"FolderAtTheTarget",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json" / "inside", "kept");
         return Arranged{w / "a.json", {}, {}};
     },
     true,
     {"a.json"},
     EISDIR},
    {"FolderAtTheTargetWithAFixedTemporary",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json" / "inside", "kept");
         return Arranged{w / "a.json", fixed("a.json.tmp"), {}};
     },
     true,
     {"a.json"},
     EISDIR},
    {"FifoAtTheTarget",
     [](const fs::path& w, const fs::path&) {
         Arranged a{w / "a.json", {}, {}};
         if (::mkfifo((w / "a.json").c_str(), 0600) != 0) a.skip = "mkfifo failed";
         return a;
     },
     true,
     {"a.json"},
     EINVAL},
    {"FifoAtTheTargetWithAFixedTemporary",
     [](const fs::path& w, const fs::path&) {
         Arranged a{w / "a.json", fixed("a.json.tmp"), {}};
         if (::mkfifo((w / "a.json").c_str(), 0600) != 0) a.skip = "mkfifo failed";
         return a;
     },
     true,
     {"a.json"},
     EINVAL},
    {"DeviceAtTheTarget",
     [](const fs::path& w, const fs::path&) {
         return Arranged{w / "a.json", {}, testing_support::make_char_device(w / "a.json", 1, 3)};
     },
     true,
     {"a.json"},
     EINVAL},
    {"SocketAtTheTarget",
     [](const fs::path& w, const fs::path&) {
         return Arranged{w / "a.json", {}, testing_support::make_socket(w / "a.json")};
     },
     true,
     {"a.json"},
     EINVAL},
    {"MissingFolder",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         return Arranged{w / "none" / "a.json", {}, {}};
     },
     true,
     {"a.json"},
     ENOENT},
    {"FolderIsAFile",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         return Arranged{w / "a.json" / "b.json", {}, {}};
     },
     true,
     {"a.json"},
     ENOTDIR},
    {"ReadOnlyFolder",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         fs::permissions(w, fs::perms::owner_read | fs::perms::owner_exec);
         Arranged a{w / "a.json", {}, {}};
         if (can_create_in(w)) {
             a.skip =
                 "this process writes into a read-only folder (root); the read-only "
                 "mount of AtomicFileMounts covers it";
         }
         return a;
     },
     true,
     {"a.json"},
     EACCES},
    {"FixedTemporaryWithAFolderInIt",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         return Arranged{w / "a.json", fixed("sub/a.json.tmp"), {}};
     },
     true,
     {"a.json"},
     EINVAL},
    {"FixedTemporaryIsTheTarget",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         return Arranged{w / "a.json", fixed("a.json"), {}};
     },
     true,
     {"a.json"},
     EINVAL},
    {"NoFileName",
     [](const fs::path& w, const fs::path&) {
         write_file(w / "a.json", OLD);
         return Arranged{w / "", {}, {}};
     },
     true,
     {"a.json"},
     EINVAL},
};

class AtomicFault : public testing::TestWithParam<Fault> {};

TEST_P(AtomicFault, TheOldFileStaysWholeAndNoLinkIsFollowed) {
    const Fault& fault = GetParam();
    const TempDir dir;
    const fs::path work = dir / "work";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(work);
    write_file(elsewhere / "victim", VICTIM);
    const Arranged a = fault.arrange(work, elsewhere);
    const auto restore = [&] { fs::permissions(work, fs::perms::owner_all); };
    if (!a.skip.empty()) {
        restore();
        GTEST_SKIP() << a.skip;
    }
    const bool old_was_there = fs::is_regular_file(fs::symlink_status(work / "a.json"));
    // What stands at the target's name: the same entry after a refusal.
    struct stat was {};
    const bool entry_was = ::lstat((work / "a.json").c_str(), &was) == 0;
    const bool special = entry_was && (S_ISFIFO(was.st_mode) || S_ISCHR(was.st_mode) ||
                                       S_ISBLK(was.st_mode) || S_ISSOCK(was.st_mode));

    const auto written = base::write_atomically(a.target, NEW, a.options);
    restore();

    EXPECT_EQ(!written, fault.fails);
    if (!written) {
        EXPECT_EQ(written.error().code, fault.code) << written.error().text;
        // A name refused before any step has no system message.
        if (fault.code != EINVAL) {
            EXPECT_NE(written.error().text.find(std::strerror(fault.code)), std::string::npos)
                << written.error().text;
        }
        if (special) {
            EXPECT_NE(written.error().text.find("not a regular file"), std::string::npos)
                << written.error().text;
        }
    }
    // Nothing was written through a link, and no file was made at a dangling
    // link's target.
    EXPECT_EQ(read_file(elsewhere / "victim"), VICTIM);
    EXPECT_EQ(names_in(elsewhere), std::set<std::string>{"victim"});
    if (fault.fails) {
        if (old_was_there) {
            EXPECT_EQ(read_file(work / "a.json"), OLD);
        }
        struct stat now {};
        if (entry_was) {
            ASSERT_EQ(::lstat((work / "a.json").c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, was.st_ino);
            EXPECT_EQ(now.st_mode & S_IFMT, was.st_mode & S_IFMT);
        }
    } else {
        // The target is now a plain file (a link there was replaced).
        EXPECT_FALSE(is_link(work / "a.json"));
        EXPECT_EQ(read_file(work / "a.json"), NEW);
    }
    // No temporary is left.
    EXPECT_EQ(names_in(work), fault.left);
    if (fault.left.contains("a.json.tmp")) {
        EXPECT_EQ(read_file(work / "a.json.tmp" / "inside"), "kept");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, AtomicFault, testing::ValuesIn(FAULTS),
                         [](const testing::TestParamInfo<Fault>& row) {
                             return std::string(row.param.name);
                         });

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
    const TempDir dir;
    write_file(dir / "a.json", OLD);
    ASSERT_TRUE(base::write_atomically(dir / "a.json", NEW));
    EXPECT_EQ(read_file(dir / "a.json"), NEW);
    // A new file, empty content, bytes as a span, no syncing.
    ASSERT_TRUE(base::write_atomically(dir / "b.json", std::string_view()));
    EXPECT_EQ(read_file(dir / "b.json"), "");
    const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
    base::WriteOptions quick;
    quick.sync = false;
    ASSERT_TRUE(base::write_atomically(dir / "c.bin", bytes, quick));
    EXPECT_EQ(read_file(dir / "c.bin"), std::string("\0\1\2\xff", 4));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.json", "b.json", "c.bin"}));
}

TEST(AtomicFile, TheNewFileHasTheModeAsked) {
    const TempDir dir;
    const mode_t old_mask = ::umask(022);
    base::WriteOptions o;
    o.mode = 0600;
    ASSERT_TRUE(base::write_atomically(dir / "private", NEW, o));
    ASSERT_TRUE(base::write_atomically(dir / "shared", NEW));
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// What stands at the name before a write, and the mode the file has after
// it, under umask 022. `temp` is the temporary's mode while it is written:
// only its owner reads what is to take a replaced file's place.
struct ModeRow {
    const char* name;
    // Plants the old entry at `file` (a link's target in `elsewhere`) and
    // sets the write's options; a reason to skip when the machine cannot.
    std::function<std::string(const fs::path& file, const fs::path& elsewhere,
                              base::WriteOptions& options)>
        arrange;
    mode_t mode;
    mode_t temp;
    // The file stays nobody's (uid and gid 65534), not the writer's.
    bool nobody = false;
};

constexpr uid_t NOBODY = 65534;

// The process's umask set for the holder's lifetime.
struct Umask {
    mode_t old;
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
};

std::string old_file(const fs::path& file, mode_t mode) {
    write_file(file, OLD);
    ::chmod(file.c_str(), mode);
    return {};
}

const ModeRow MODE_ROWS[] = {
    {"Private", [](const fs::path& f, const fs::path&, auto&) { return old_file(f, 0600); }, 0600,
     0600},
    {"GroupWritable", [](const fs::path& f, const fs::path&, auto&) { return old_file(f, 0664); },
     0664, 0600},
    {"ReadOnly", [](const fs::path& f, const fs::path&, auto&) { return old_file(f, 0444); }, 0444,
     0600},
    {"AnotherOwner",
     [](const fs::path& f, const fs::path&, auto&) {
         if (::geteuid() != 0) return std::string("giving a file to another owner needs root");
         old_file(f, 0640);
         if (::chown(f.c_str(), NOBODY, NOBODY) != 0) return std::string(std::strerror(errno));
         return std::string();
     },
     0640, 0600, true},
    {"NoFile", [](const fs::path&, const fs::path&, auto&) { return std::string(); }, 0644, 0644},
    // The link is replaced, not its target: the target's mode is not taken.
    {"Link",
     [](const fs::path& f, const fs::path& elsewhere, auto&) {
         old_file(elsewhere / "victim", 0600);
         fs::create_symlink(elsewhere / "victim", f);
         return std::string();
     },
     0644, 0644},
    {"AskedMode",
     [](const fs::path& f, const fs::path&, base::WriteOptions& o) {
         o.mode = 0600;
         return old_file(f, 0664);
     },
     0600, 0600},
};

class AtomicMode : public testing::TestWithParam<ModeRow> {};

TEST_P(AtomicMode, AReplacedFileKeepsItsModeAndOwner) {
    const ModeRow& row = GetParam();
    const TempDir dir;
    const fs::path file = dir / "a.toml";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    base::WriteOptions options;
    if (const std::string skip = row.arrange(file, elsewhere, options); !skip.empty()) {
        GTEST_SKIP() << skip;
    }
    const Umask mask(022);
    auto out = base::AtomicFile::create(file, options);
    ASSERT_TRUE(out) << out.error().text;
    ASSERT_TRUE(out->write(NEW));
    struct stat st {};
    ASSERT_EQ(::stat(out->temp_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.temp);
    const auto committed = out->commit();
    ASSERT_TRUE(committed) << committed.error().text;

    EXPECT_EQ(read_file(file), NEW);
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, row.mode);
    EXPECT_EQ(st.st_uid, row.nobody ? NOBODY : ::geteuid());
    EXPECT_EQ(st.st_gid, row.nobody ? NOBODY : ::getegid());
    if (exists_entry(elsewhere / "victim")) {
        EXPECT_EQ(read_file(elsewhere / "victim"), OLD);
        ASSERT_EQ(::stat((elsewhere / "victim").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.toml", "elsewhere"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicMode, testing::ValuesIn(MODE_ROWS),
                         [](const testing::TestParamInfo<ModeRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(AtomicFile, RelativePathsUseTheWorkingFolder) {
    const TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const auto written = base::write_atomically("here.txt", NEW);
    fs::current_path(before);
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_EQ(read_file(dir / "here.txt"), NEW);
}

TEST(AtomicFile, UniqueTemporariesAreHiddenFreshAndFitLongNames) {
    const TempDir dir;
    auto a = base::AtomicFile::create(dir / "a.json");
    auto b = base::AtomicFile::create(dir / "a.json");
    ASSERT_TRUE(a && b);
    const std::string na = a->temp_path().filename();
    const std::string nb = b->temp_path().filename();
    EXPECT_NE(na, nb);
    for (const std::string& n : {na, nb}) {
        EXPECT_TRUE(n.starts_with(".a.json.") && n.ends_with(".tmp")) << n;
        EXPECT_EQ(n.size(), std::string(".a.json.").size() + 16 + 4) << n;
    }
    EXPECT_EQ(a->target(), dir / "a.json");
    a->abandon();
    b->abandon();
    EXPECT_TRUE(names_in(dir.path()).empty());

    // A name of 250 bytes (two-byte letters) still gets a temporary: its
    // name is cut at a letter's start.
    std::string name;
    while (name.size() < 248) name += "я";
    name += ".j";
    ASSERT_EQ(name.size(), 250u);
    auto long_one = base::AtomicFile::create(dir / name);
    ASSERT_TRUE(long_one) << long_one.error().text;
    const std::string temp = long_one->temp_path().filename();
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(base::unicode::is_valid(temp.substr(1, temp.size() - 22))) << temp;
    ASSERT_TRUE(long_one->write(NEW));
    ASSERT_TRUE(long_one->commit());
    EXPECT_EQ(read_file(dir / name), NEW);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{name});
}

TEST(AtomicFile, StreamedInPiecesThenCommitted) {
    const TempDir dir;
    write_file(dir / "big", OLD);
    auto file = base::AtomicFile::create(dir / "big", fixed("big.part"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->temp_path(), dir / "big.part");
    std::string whole;
    for (int i = 0; i < 100; ++i) {
        const std::string piece = "piece " + std::to_string(i) + "\n";
        whole += piece;
        ASSERT_TRUE(file->write(piece));
    }
    // Written through the descriptor as well.
    ASSERT_EQ(::write(file->fd(), "end\n", 4), 4);
    whole += "end\n";
    // Readable before the commit; the old file is still in place.
    EXPECT_EQ(read_file(dir / "big.part"), whole);
    EXPECT_EQ(read_file(dir / "big"), OLD);
    ASSERT_TRUE(file->sync());
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(file->fd(), -1);
    EXPECT_EQ(read_file(dir / "big"), whole);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"big"});
    // A second commit has nothing to commit.
    EXPECT_FALSE(file->commit());
    EXPECT_EQ(read_file(dir / "big"), whole);
}

TEST(AtomicFile, AbandonedOrDroppedTemporariesGo) {
    const TempDir dir;
    write_file(dir / "a", OLD);
    {
        auto file = base::AtomicFile::create(dir / "a");
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write(NEW));
        EXPECT_EQ(names_in(dir.path()).size(), 2u);
    }
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a"});
    {
        auto file = base::AtomicFile::create(dir / "a", fixed("a.tmp"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write(NEW));
        // Moved: only the last owner removes it.
        base::AtomicFile moved = std::move(*file);
        EXPECT_TRUE(exists_entry(dir / "a.tmp"));
        moved.abandon();
        EXPECT_FALSE(exists_entry(dir / "a.tmp"));
        EXPECT_FALSE(moved.write(NEW));
        EXPECT_FALSE(moved.commit());
    }
    EXPECT_EQ(read_file(dir / "a"), OLD);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a"});
}

TEST(AtomicFile, AnotherEntryAtTheTemporaryIsNeitherRenamedNorRemoved) {
    const TempDir dir;
    write_file(dir / "a", OLD);
    auto file = base::AtomicFile::create(dir / "a", fixed("a.tmp"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(NEW));
    // Another writer takes the name: it removes this one's file and makes its own.
    ASSERT_EQ(::unlink((dir / "a.tmp").c_str()), 0);
    write_file(dir / "a.tmp", "another writer's half");
    const auto committed = file->commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().code, EBUSY);
    EXPECT_EQ(read_file(dir / "a"), OLD);
    EXPECT_EQ(read_file(dir / "a.tmp"), "another writer's half");
}

// A pipe made at the name while the file is streamed is still refused at the
// commit: the pipe stays and the temporary goes.
TEST(AtomicFile, APipeMadeAtTheNameBeforeTheCommitStays) {
    const TempDir dir;
    auto file = base::AtomicFile::create(dir / "a");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(NEW));
    ASSERT_EQ(::mkfifo((dir / "a").c_str(), 0600), 0);
    const auto committed = file->commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().code, EINVAL);
    EXPECT_NE(committed.error().text.find("not a regular file"), std::string::npos)
        << committed.error().text;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "a")));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a"});
}

TEST(AtomicFile, CommitNewNeverReplaces) {
    const TempDir dir;
    write_file(dir / "shot-1.png", OLD);
    ::chmod((dir / "shot-1.png").c_str(), 0600);
    const Umask mask(022);
    auto file = base::AtomicFile::create(dir / "shot-1.png");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(NEW));
    const auto first = file->commit_new("shot-1.png");
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_FALSE(*first);
    EXPECT_EQ(read_file(dir / "shot-1.png"), OLD);
    // A link at a name counts as taken too, and is left alone.
    fs::create_symlink(dir / "nowhere", dir / "shot-2.png");
    const auto second = file->commit_new("shot-2.png");
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    const auto third = file->commit_new("shot-3.png");
    ASSERT_TRUE(third) << third.error().text;
    EXPECT_TRUE(*third);
    EXPECT_EQ(file->target(), dir / "shot-3.png");
    EXPECT_EQ(read_file(dir / "shot-3.png"), NEW);
    // A new name's file gets a new file's mode, not the mode of the file at
    // the name the temporary was made for.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "shot-3.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"shot-1.png", "shot-2.png", "shot-3.png"}));
    EXPECT_FALSE(exists_entry(dir / "nowhere"));
    // A name with a folder in it is refused, and the temporary goes.
    auto other = base::AtomicFile::create(dir / "x");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->commit_new("sub/x"));
    EXPECT_EQ(names_in(dir.path()).size(), 3u);
}

TEST(AtomicFile, ErrorsNameTheStepAndThePath) {
    const TempDir dir;
    const auto missing = base::write_atomically(dir / "none" / "a", NEW);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text,
              "opening the folder " + (dir / "none").string() + ": " + std::strerror(ENOENT));
    write_file(dir / "a" / "inside", "");
    const auto over_folder = base::write_atomically(dir / "a", NEW, fixed("a.tmp"));
    ASSERT_FALSE(over_folder);
    EXPECT_EQ(over_folder.error().text, "renaming the temporary " + (dir / "a.tmp").string() +
                                            " over " + (dir / "a").string() + ": " +
                                            std::strerror(EISDIR));
    write_file(dir / "b.tmp" / "inside", "");
    const auto stale = base::write_atomically(dir / "b", NEW, fixed("b.tmp"));
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().text, "removing the stale temporary " + (dir / "b.tmp").string() +
                                      ": " + std::strerror(EISDIR));
}

// Runs `body` in a child process with mounts of its own, where root can mount
// a small tmpfs or a read-only view. The child's report: empty when every
// check held, the failed checks otherwise, or "skip: …" when the machine
// gives no mounts of one's own.
std::string with_own_mounts(const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        std::string report;
        if (::unshare(CLONE_NEWNS) != 0) {
            report = std::string("skip: no mount namespace of its own (unshare: ") +
                     std::strerror(errno) + ")";
        } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            report = std::string("skip: mounts cannot be made private (mount: ") +
                     std::strerror(errno) + ")";
        } else {
            report = body();
        }
        std::size_t at = 0;
        while (at < report.size()) {
            const ssize_t n = ::write(out[1], report.data() + at, report.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "\nthe child did not end well";
    return report;
}

// Checks in the child: each failed one adds a line.
struct Report {
    std::string text;
    void check(bool ok, const std::string& what) {
        if (!ok) text += what + "\n";
    }
};

TEST(AtomicFileMounts, AFullDiskLeavesTheOldFileWholeAndNoTemporary) {
    const TempDir dir;
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const std::string report = with_own_mounts([&]() -> std::string {
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("skip: a tmpfs cannot be mounted (mount: ") + std::strerror(errno) +
                   ")";
        }
        Report r;
        const std::string big(256 * 1024, 'x');
        for (const std::string& temp : {std::string(), std::string("a.json.tmp")}) {
            const std::string how = temp.empty() ? "unique: " : "fixed: ";
            base::WriteOptions o;
            o.temp_name = temp;
            auto old = base::write_atomically(disk / "a.json", OLD, o);
            r.check(bool(old), how + "the old file is written");
            const auto written = base::write_atomically(disk / "a.json", big, o);
            r.check(!written, how + "a write past the disk's end fails");
            if (!written) {
                r.check(written.error().code == ENOSPC, how + "ENOSPC: " + written.error().text);
                r.check(written.error().text.starts_with("writing the temporary "),
                        how + "the step: " + written.error().text);
            }
            r.check(read_file(disk / "a.json") == OLD, how + "the old file is whole");
            r.check(names_in(disk) == std::set<std::string>{"a.json"},
                    how + "no temporary is left");
            // The space is back: the next write goes through.
            r.check(bool(base::write_atomically(disk / "a.json", NEW, o)),
                    how + "a small write after it");
            r.check(read_file(disk / "a.json") == NEW, how + "the small write's file");
        }
        // The streamed form: a failed piece removes the temporary at once.
        auto file = base::AtomicFile::create(disk / "b.bin");
        r.check(bool(file), "streamed: created");
        if (file) {
            bool failed = false;
            for (int i = 0; i < 100 && !failed; ++i) failed = !file->write(big.substr(0, 4096));
            r.check(failed, "streamed: a piece fails");
            r.check(names_in(disk) == std::set<std::string>{"a.json"},
                    "streamed: no temporary is left");
        }
        return r.text;
    });
    if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, "");
}

TEST(AtomicFileMounts, AReadOnlyFolderFailsEvenForRoot) {
    const TempDir dir;
    const fs::path folder = dir / "ro";
    write_file(folder / "a.json", OLD);
    const std::string report = with_own_mounts([&]() -> std::string {
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            return std::string("skip: no read-only bind mount (mount: ") + std::strerror(errno) +
                   ")";
        }
        Report r;
        for (const std::string& temp : {std::string(), std::string("a.json.tmp")}) {
            base::WriteOptions o;
            o.temp_name = temp;
            const auto written = base::write_atomically(folder / "a.json", NEW, o);
            r.check(!written, "the write fails");
            if (!written) {
                r.check(written.error().code == EROFS, "EROFS: " + written.error().text);
                r.check(written.error().text.starts_with("creating the temporary "),
                        "the step: " + written.error().text);
            }
            r.check(read_file(folder / "a.json") == OLD, "the old file is whole");
            r.check(names_in(folder) == std::set<std::string>{"a.json"}, "nothing is left");
        }
        return r.text;
    });
    if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, "");
}

// Two payloads of 8 MiB, each of one letter, so a torn file shows.
const std::string& payload(int which) {
    static const std::string a(8 << 20, 'A');
    static const std::string b(8 << 20, 'B');
    return which == 0 ? a : b;
}

bool whole(const std::string& text) {
    return text == OLD || text == payload(0) || text == payload(1);
}

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A child writing the two payloads over `target` in turn until it is killed
// at a random moment: the target is always one whole file.
void kill_while_writing(const base::WriteOptions& options) {
    const TempDir dir;
    const fs::path target = dir / "a.json";
    write_file(target, OLD);
    (void)payload(0);
    (void)payload(1);
    std::mt19937 rng(11);
    int replaced = 0;
    std::size_t left = 0;
    for (int round = 0; round < 8; ++round) {
        const ino_t before = inode_of(target);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i) (void)base::write_atomically(target, payload(i % 2), options);
        }
        // Once the child has replaced the target, kill it mid-write.
        for (int i = 0; i < 500 && inode_of(target) == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        replaced += inode_of(target) != before;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(whole(read_file(target))) << "round " << round;
        // Each killed writer leaves at most its one temporary: a fixed name
        // is taken over by the next writer, fresh names stay until removed.
        const auto names = names_in(dir.path());
        const std::size_t most = options.temp_name.empty() ? left + 1 : 1;
        EXPECT_LE(names.size() - 1, most) << "round " << round;
        left = names.size() - 1;
        for (const auto& n : names) {
            if (n == "a.json") continue;
            if (options.temp_name.empty()) {
                EXPECT_TRUE(n.starts_with(".a.json.") && n.ends_with(".tmp")) << n;
            } else {
                EXPECT_EQ(n, options.temp_name);
            }
        }
    }
    EXPECT_GT(replaced, 4);
}

TEST(AtomicFileKill, AKilledWriterLeavesAWholeFile) {
    kill_while_writing({});
}

TEST(AtomicFileKill, AKilledWriterLeavesAWholeFileWithAFixedTemporary) {
    base::WriteOptions o;
    o.temp_name = "a.json.tmp";
    kill_while_writing(o);
}

// A child stopped between writing and renaming (half its content written),
// then killed: the old file is whole, and the leftover at a fixed name goes
// with the next write.
TEST(AtomicFileKill, KilledBetweenWriteAndRename) {
    const TempDir dir;
    const fs::path target = dir / "a.json";
    write_file(target, OLD);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto file = base::AtomicFile::create(target, fixed("a.json.tmp"));
        if (file) (void)file->write(payload(0).substr(0, 1 << 20));
        (void)::write(ready[1], "w", 1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(read_file(target), OLD);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.json", "a.json.tmp"}));
    EXPECT_EQ(fs::file_size(dir / "a.json.tmp"), std::uintmax_t{1} << 20);
    ASSERT_TRUE(base::write_atomically(target, NEW, fixed("a.json.tmp")));
    EXPECT_EQ(read_file(target), NEW);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.json"});
}

// What a look saw at the name `a` (a pipe unless told), and what stands there
// when `open_looked_at` opens it: the pipe looked at is opened, blocking, and
// takes the bytes; anything else put at the name in between, a link to
// `victim` or a pipe of its own, is refused, and what the look saw as a
// regular file or a folder is never written.
struct LookedRow {
    const char* name;
    // Makes what the look sees at `a` (`victim` is beside it).
    std::function<void(const fs::path& a)> looked;
    // Puts another entry at `a` after the look, if any.
    std::function<void(const fs::path& a, const fs::path& victim)> swap;
    bool reader;        // a reader holds the pipe then at `a`
    std::string error;  // "" when opened
};

void make_fifo(const fs::path& p) {
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
}

TEST(OpenLookedAt, OpensOnlyTheEntryLookedAt) {
    const std::string not_as_looked(base::NOT_AS_LOOKED);
    const auto fifo = [](const fs::path& a) { make_fifo(a); };
    const LookedRow rows[] = {
        {"the pipe, read", fifo, {}, true, ""},
        {"the pipe, no reader", fifo, {}, false, "No such device or address"},
        {"swapped for a link to a file", fifo,
         [](const fs::path& a, const fs::path& victim) {
             fs::remove(a);
             fs::create_symlink(victim, a);
         },
         false, not_as_looked},
        {"swapped for a link to a pipe, read", fifo,
         [](const fs::path& a, const fs::path&) {
             fs::rename(a, a.parent_path() / "p");
             fs::create_symlink("p", a);
         },
         true, not_as_looked},
        {"swapped for another pipe, read", fifo,
         [](const fs::path& a, const fs::path&) {
             make_fifo(a.parent_path() / "p");
             fs::rename(a.parent_path() / "p", a);
         },
         true, not_as_looked},
        {"swapped for a hard link of a file", fifo,
         [](const fs::path& a, const fs::path& victim) {
             fs::remove(a);
             fs::create_hard_link(victim, a);
         },
         false, not_as_looked},
        {"a regular file",
         [](const fs::path& a) { write_file(a, VICTIM); },
         {},
         false,
         not_as_looked},
        {"a folder",
         [](const fs::path& a) { fs::create_directory(a); },
         {},
         false,
         "Is a directory"},
    };
    for (const LookedRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        const fs::path a = dir / "a";
        const fs::path victim = dir / "victim";
        write_file(victim, VICTIM);
        ASSERT_NO_FATAL_FAILURE(row.looked(a));
        struct stat looked {};
        ASSERT_EQ(::lstat(a.c_str(), &looked), 0);
        if (row.swap) {
            ASSERT_NO_FATAL_FAILURE(row.swap(a, victim));
        }
        const int reader = row.reader ? ::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (row.reader) {
            ASSERT_GE(reader, 0);
        }
        auto opened = base::open_looked_at(a, looked);
        if (row.error.empty()) {
            ASSERT_TRUE(opened) << opened.error();
            EXPECT_EQ(::fcntl(opened->fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_EQ(::write(opened->fd, NEW.data(), NEW.size()),
                      static_cast<ssize_t>(NEW.size()));
            std::string got(NEW.size(), '\0');
            EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(NEW.size()));
            EXPECT_EQ(got, NEW);
        } else {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), row.error);
        }
        if (reader >= 0) ::close(reader);
        EXPECT_EQ(read_file(victim), VICTIM);
        if (fs::is_regular_file(fs::symlink_status(a))) {
            EXPECT_EQ(read_file(a), VICTIM);
        }
    }
}

}  // namespace
