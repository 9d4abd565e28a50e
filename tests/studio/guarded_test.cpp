// The guarded files of the package's .editor folder on temporary packages
// with links, folders in the way and stale temporaries.
#include "studio/guarded.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "support/support.h"

namespace {
namespace guarded_test {

namespace fs = std::filesystem;
namespace guarded = studio::guarded;

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// A package folder and, next to it, a folder with a file that links can lead to. `tmp` has to be
// declared first, because members are set up in the order of declaration and both paths are built
// from it. `.editor` is not made here, so each test decides what stands in its place.
struct Package {
    testing_support::TempDir tmp;
    fs::path root = tmp / "pack";
    fs::path outside = tmp / "outside";
    Package() {
        fs::create_directories(root);
        fs::create_directories(outside);
        testing_support::write_file(outside / "s.png", "outside");
    }
    // Every file under the temporary folder but the package's own, with
    // their contents: what a write must not touch.
    std::map<std::string, std::string> outside_files() const {
        // Keyed by path with the contents as value, so comparing two such maps shows a file that
        // was added, removed or changed.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(outside))
            if (e.is_regular_file()) out[e.path().string()] = testing_support::read_file(e.path());
        return out;
    }
    std::vector<std::string> temporaries(const fs::path& folder) const {
        std::vector<std::string> out;
        // With an error code a folder that cannot be opened gives an empty list instead of
        // throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().filename().string().ends_with(".tmp"))
                out.push_back(e.path().filename().string());
        return out;
    }
};

TEST(StudioGuarded, RefusedPaths) {
    // Refused are empty parts, from a leading, trailing or doubled slash, parts that are exactly
    // `.` or `..`, and any backslash or colon.
    for (const std::string bad :
         {"", "/a", "a/", "a//b", "./a", "a/./b", "a/..", "..", "a\\b", "c:x", "a/b:c"}) {
        const auto r = guarded::parts_of(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_TRUE(r.error().ends_with(" is not a path under .editor/")) << r.error();
        EXPECT_TRUE(r.error().starts_with("\"")) << r.error();
    }
    EXPECT_EQ(*guarded::parts_of("stamps/a.png"), (std::vector<std::string>{"stamps", "a.png"}));
    // Two dots at the start of a longer name are fine; only a whole part of `..` leads upwards.
    EXPECT_EQ(*guarded::parts_of("..a"), (std::vector<std::string>{"..a"}));
    Package p;
    EXPECT_EQ(guarded::write(p.root, "a//b", bytes("x")).error(),
              "\"a//b\" is not a path under .editor/");
    // The path is checked before anything is created, so a refused write does not even leave the
    // `.editor` folder behind.
    EXPECT_FALSE(fs::exists(p.root / ".editor"));
}

TEST(StudioGuarded, WritesMakeTheFoldersAndReplaceTheFile) {
    Package p;
    EXPECT_FALSE(guarded::read(p.root, "stamps/a.png"));
    EXPECT_FALSE(guarded::real_folder(p.root, "stamps"));
    ASSERT_TRUE(guarded::write(p.root, "stamps/a.png", bytes("one")));
    EXPECT_EQ(testing_support::read_file(p.root / ".editor/stamps/a.png"), "one");
    EXPECT_TRUE(guarded::real_folder(p.root, "stamps"));
    // The path exists now but is a file, and that does not count as a folder.
    EXPECT_FALSE(guarded::real_folder(p.root, "stamps/a.png"));
    ASSERT_TRUE(guarded::write(p.root, "stamps/a.png", bytes("two")));
    EXPECT_EQ(*guarded::read(p.root, "stamps/a.png"), bytes("two"));
    // A write that worked leaves no temporary next to the file.
    EXPECT_TRUE(p.temporaries(p.root / ".editor/stamps").empty());
}

TEST(StudioGuarded, LinksAndThingsInTheWay) {
    struct Case {
        const char* name;
        std::function<void(const Package&)> setup;
        // The path under `.editor` that is written and then read.
        std::string path;
        std::string error;  // the write's, after the package folder
        // Whether reading the same path still gives something after the refused write.
        bool readable;
    };
    // The links lead to `outside`, where `s.png` really exists: a read that followed them would
    // succeed and be noticed. The block after the loop takes the last case by its index 5, so the
    // order of the first six matters.
    const Case cases[] = {
        {".editor a link",
         [](const Package& p) { fs::create_directory_symlink(p.outside, p.root / ".editor"); },
         "s.png", "/.editor is a link: nothing is written or read through it", false},
        {".editor/stamps a link",
         [](const Package& p) {
             fs::create_directories(p.root / ".editor");
             fs::create_directory_symlink(p.outside, p.root / ".editor/stamps");
         },
         "stamps/s.png", "/.editor/stamps is a link: nothing is written or read through it", false},
        {"the file a link",
         [](const Package& p) {
             fs::create_directories(p.root / ".editor");
             fs::create_symlink(p.outside / "s.png", p.root / ".editor/s.png");
         },
         "s.png", "/.editor/s.png is not a regular file: nothing is written over it", false},
        {"a folder in place of the file",
         [](const Package& p) { fs::create_directories(p.root / ".editor/s.png"); }, "s.png",
         "/.editor/s.png is not a regular file: nothing is written over it", false},
        {"a file in place of a folder",
         [](const Package& p) {
             fs::create_directories(p.root / ".editor");
             testing_support::write_file(p.root / ".editor/stamps", "f");
         },
         "stamps/s.png", "/.editor/stamps is not a folder", false},
        {"a stale temporary of the same name",
         [](const Package& p) {
             fs::create_directories(p.root / ".editor");
             testing_support::write_file(p.root / ".editor/s.png", "old");
             // The temporary is named after the file and the process id, with a dot in front. The
             // write runs in this same process, so the test can put a file there beforehand and
             // make the creation fail with "File exists".
             testing_support::write_file(
                 p.root / ".editor" / (".s.png." + std::to_string(::getpid()) + ".tmp"), "stale");
         },
         "s.png", "cannot write " + std::string() + "/.editor/s.png: File exists", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package p;
        c.setup(p);
        // Taken after the setup, so that only what the write itself does could make a difference.
        const auto before = p.outside_files();
        const auto r = guarded::write(p.root, c.path, bytes("new"));
        ASSERT_FALSE(r);
        std::string want = c.error;
        // The package folder differs on each run and is put in here. "cannot write " is 13
        // characters long, so `substr(13)` is the rest from the slash on; the other messages start
        // with the folder itself.
        if (want.starts_with("cannot write "))
            want = "cannot write " + p.root.string() + want.substr(13);
        else
            want = p.root.string() + want;
        EXPECT_EQ(r.error(), want);
        EXPECT_EQ(p.outside_files(), before) << "nothing written outside";
        // Readable only in the last case, where a regular file with the old contents is still in
        // place.
        EXPECT_EQ(guarded::read(p.root, c.path).has_value(), c.readable);
        EXPECT_TRUE(p.temporaries(p.outside).empty());
    }
    {
        SCOPED_TRACE("the stale temporary and the file are left alone");
        Package p;
        cases[5].setup(p);
        (void)guarded::write(p.root, "s.png", bytes("new"));
        EXPECT_EQ(testing_support::read_file(p.root / ".editor/s.png"), "old");
        // The write did not create this temporary, so it must not clean it up when it fails.
        EXPECT_EQ(testing_support::read_file(p.root / ".editor" /
                                             (".s.png." + std::to_string(::getpid()) + ".tmp")),
                  "stale");
    }
}

// A stamp that is a pipe is not waited on, one past a package file's bound
// is not read; a stamp within it is read whole.
TEST(StudioGuarded, ReadsOnlyARegularFileWithinItsBound) {
    Package p;
    fs::create_directories(p.root / ".editor/stamps");
    ::alarm(30);
    // Opening a pipe for reading normally waits until someone opens it for writing, and here
    // nobody does. The alarm set above ends the process after 30 seconds instead of letting such a
    // wait hang the run.
    ASSERT_EQ(::mkfifo((p.root / ".editor/stamps/pipe.png").c_str(), 0600), 0);
    EXPECT_FALSE(guarded::read(p.root, "stamps/pipe.png"));
    testing_support::write_file(p.root / ".editor/stamps/huge.png", "");
    // Sets the length to 3 GiB, 3 times 2 to the 30th bytes, without writing any contents.
    fs::resize_file(p.root / ".editor/stamps/huge.png", std::uintmax_t{3} << 30);
    const std::uint64_t before = testing_support::bytes_read();
    EXPECT_FALSE(guarded::read(p.root, "stamps/huge.png"));
    // Less than 1 MiB read between the two counts shows that the file was refused by its size and
    // not after loading it.
    EXPECT_LT(testing_support::bytes_read() - before, std::uint64_t{1} << 20);
    ::alarm(0);
    testing_support::write_file(p.root / ".editor/stamps/s.png", "stamp");
    EXPECT_EQ(guarded::read(p.root, "stamps/s.png"), bytes("stamp"));
}

// Writes beyond `bytes` fail (EFBIG) while it lives, also for root.
struct FileSizeLimit {
    // The limits found at the start, put back by the destructor.
    rlimit old{};
    void (*previous)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process. Ignoring it makes the write return EFBIG instead,
        // so it has to be ignored before the limit is lowered.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
        // without special rights.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit goes back up before the old signal handling returns, so the low limit is never in
    // force with the signal's default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
};

TEST(StudioGuarded, AFailedWriteLeavesNoTemporary) {
    Package p;
    // Gives the failing write below an existing file that it must not damage.
    ASSERT_TRUE(guarded::write(p.root, "stamps/a.png", bytes("one")));
    // The limit holds for the whole process, including any log the test run writes. The lambda
    // keeps it to this one write and lifts it before the checks run.
    const auto r = [&] {
        // 16 bytes against the 64 that are written, so the write cannot be completed.
        const FileSizeLimit limit(16);
        return guarded::write(p.root, "stamps/a.png", bytes(std::string(64, 'x')));
    }();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "cannot write " + p.root.string() + "/.editor/stamps/a.png: File too large");
    // Unlike the stale one in the earlier test, this temporary was made by the failing write
    // itself and has to be removed by it.
    EXPECT_TRUE(p.temporaries(p.root / ".editor/stamps").empty());
    // The old contents survive, since the failure came before the file was replaced.
    EXPECT_EQ(testing_support::read_file(p.root / ".editor/stamps/a.png"), "one");
}

}  // namespace guarded_test
}  // namespace
