// The game archive download over a scripted transport: the address list,
// resumption, the status and web-page rules, the checks and the cancel.
#include "net/gdrive/gdrive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/http/sha256.h"
#include "support/support.h"

namespace {
namespace gdrive_tests {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// The size is 3000 + 7 = 3007 bytes. The other lengths in these tests, such as 1000 bytes of a
// partial file and the 2007 left over, are measured against it.
const std::string GOOD = std::string(3000, 'z') + "archive";

// The hash takes a view of bytes, so the characters are reinterpreted in place and their number is
// passed along with the pointer.
std::string digest(const std::string& bytes) {
    return update::sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Size and digest are those of GOOD whatever the addresses are, so a scripted download can only
// end in Done when the file on disk equals GOOD byte for byte.
gdrive::Archive archive(std::vector<std::string> urls) {
    return gdrive::Archive::at_urls(std::move(urls), GOOD.size(), digest(GOOD), "game.zip");
}

// What the downloader asked for in one request. The tests read the order of addresses, the resume
// offset and the slowness floor from these records.
struct Call {
    std::string address;
    std::uint64_t resume = 0;
    bool floored = false;
};

// Each request runs the next step of the script, which may write the file.
struct Scripted : gdrive::Net {
    using Step =
        std::function<base::Result<std::uint16_t, std::string>(const fs::path&, std::uint64_t)>;
    // Steps are used up by the number of the request, not by its address, so a script has to list
    // them in the order the downloader is expected to ask.
    std::vector<Step> steps;
    std::vector<Call> calls;
    bool resumes() const override { return true; }
    base::Result<std::uint16_t, std::string> get(std::string_view address, const fs::path& file,
                                                 std::uint64_t resume, bool floored, std::uint64_t,
                                                 const gdrive::OnBytes& progress,
                                                 const gdrive::IsCancelled&) override {
        // The call is recorded before the script is consulted, so a request beyond the script
        // still counts. The size then includes the current call, hence the index of size minus
        // one; with two steps, a third request gets "no more steps".
        calls.push_back({std::string(address), resume, floored});
        if (calls.size() > steps.size()) return base::err(std::string("no more steps"));
        auto r = steps[calls.size() - 1](file, resume);
        std::error_code ec;
        // Progress is the size of the whole file on disk, including a resumed prefix, and it is
        // reported after a failed step too. The error_code overloads turn a missing file into 0
        // instead of an exception.
        progress(fs::exists(file, ec) ? fs::file_size(file, ec) : 0);
        return r;
    }
};

// Builds a step that answers with the given bytes. With a nonzero offset they go behind whatever
// the file already holds, otherwise they are its whole content. The offset's exact value is not
// used, so the tests check it through the recorded calls.
Scripted::Step serve(std::string bytes, std::uint16_t status = 200) {
    return [bytes, status](const fs::path& file, std::uint64_t resume) {
        std::string old = resume > 0 ? read_file(file) : std::string();
        write_file(file, old + bytes);
        return base::Result<std::uint16_t, std::string>(status);
    };
}

// This step leaves the file alone, so whatever becomes of a partial file after it is the
// downloader's doing.
Scripted::Step fail(std::string why) {
    return [why](const fs::path&, std::uint64_t) {
        return base::Result<std::uint16_t, std::string>(base::err(why));
    };
}

// The temporary folder is declared first because both paths are built from it. The partial path
// has to match the name the downloader derives from the destination, as several tests plant a file
// there beforehand.
struct Fixture {
    TempDir tmp;
    fs::path dest = tmp / "game-download.zip";
    fs::path part = tmp / "game-download.zip.part";
    gdrive::Progress progress;
};

using Outcome = gdrive::Outcome;

TEST(GameDownload, AnArchiveInPlaceIsKeptAndRepeatsAreTriedOnce) {
    Fixture f;
    write_file(f.dest, GOOD);
    Scripted net;
    // A destination that already has the right size and digest ends the job without a request, yet
    // progress still shows the full size.
    EXPECT_EQ(gdrive::download_game(net, archive({"https://a/x"}), f.dest, f.progress),
              Outcome{Outcome::Done{}});
    EXPECT_TRUE(net.calls.empty());
    EXPECT_EQ(f.progress.bytes(), GOOD.size());

    write_file(f.dest, "stale");
    Scripted twice;
    // The list holds three addresses but only two different ones. Trying the repeat as well would
    // make a third call and run past the script.
    twice.steps = {fail("nope"), fail("nope")};
    const auto out = gdrive::download_game(
        twice, archive({"https://a/x", "https://b/y", "https://a/x"}), f.dest, f.progress);
    EXPECT_EQ(out, Outcome{Outcome::Failed{"nope"}});
    ASSERT_EQ(twice.calls.size(), 2u);
    EXPECT_EQ(twice.calls[0].address, "https://a/x");
    EXPECT_TRUE(twice.calls[0].floored);
    EXPECT_FALSE(twice.calls[1].floored);  // the last address is never aborted for slowness
    // The stale file is gone although the download failed, so a later step can't take it for the
    // archive.
    EXPECT_FALSE(fs::exists(f.dest));
}

TEST(GameDownload, StatusesAndWebPagesFailTheAddress) {
    struct Case {
        Scripted::Step step;
        std::string error;
    };
    // Each step is paired with the error it gives when no other address is left. The web page
    // arrives with status 200 and is known by its content, even behind blanks and a line break.
    // The 'q' body has the right 3007 bytes, so just the digest can reject it, while "short"
    // already differs in size.
    const std::vector<Case> cases{
        {serve("  \r\n<html>sign in</html>"), "the server did not give the file"},
        {serve("", 403), "the server refused the file (HTTP 403)"},
        {serve("", 429), "the server refused the file (HTTP 429)"},
        {serve("", 404), "the server answered HTTP 404"},
        {serve("", 416), "the server answered HTTP 416"},
        {serve(std::string(GOOD.size(), 'q')), "the archive on the server changed"},
        {serve("short"), "the archive on the server changed"},
    };
    for (const auto& c : cases) {
        Fixture f;
        Scripted net;
        // The bad answer comes first and the good one second. Asking the first address again would
        // also reach the good step, which is why the address of the second call is checked below.
        net.steps = {c.step, serve(GOOD)};
        EXPECT_EQ(
            gdrive::download_game(net, archive({"https://a/x", "https://b/y"}), f.dest, f.progress),
            Outcome{Outcome::Done{}})
            << c.error;
        ASSERT_EQ(net.calls.size(), 2u) << c.error;
        EXPECT_EQ(net.calls[1].address, "https://b/y");
        EXPECT_EQ(read_file(f.dest), GOOD);
        EXPECT_FALSE(fs::exists(f.part));

        // Without this the finished archive would be found in place and the failing step would
        // never run.
        fs::remove(f.dest);
        Scripted alone;
        alone.steps = {c.step};
        EXPECT_EQ(gdrive::download_game(alone, archive({"https://a/x"}), f.dest, f.progress),
                  Outcome{Outcome::Failed{c.error}});
    }
}

TEST(GameDownload, CancelKeepsThePartialFileAndTheNextCallResumesIt) {
    Fixture f;
    Scripted net;
    // The first address fails without writing. The second leaves 1000 bytes, sets the cancel flag
    // and then returns an error, as an interrupted transfer would; the outcome still has to be
    // Cancelled and not Failed.
    net.steps = {
        fail("down"), [&](const fs::path& file, std::uint64_t) {
            write_file(file, GOOD.substr(0, 1000));
            f.progress.cancel();
            return base::Result<std::uint16_t, std::string>(base::err(std::string("cancelled")));
        }};
    EXPECT_EQ(
        gdrive::download_game(net, archive({"https://a/x", "https://b/y"}), f.dest, f.progress),
        Outcome{Outcome::Cancelled{}});
    EXPECT_EQ(fs::file_size(f.part), 1000u);

    // The earlier progress object carries the cancel, so the second run gets a new one.
    gdrive::Progress fresh;
    Scripted again;
    // Just the missing 2007 bytes are served; joined to the 1000 on disk they make up GOOD.
    again.steps = {serve(GOOD.substr(1000))};
    EXPECT_EQ(gdrive::download_game(again, archive({"https://a/x", "https://b/y"}), f.dest, fresh),
              Outcome{Outcome::Done{}});
    ASSERT_EQ(again.calls.size(), 1u);
    // The partial file came from the second address, but the new run starts at the top of the list
    // and resumes there.
    EXPECT_EQ(again.calls[0].address, "https://a/x");
    EXPECT_EQ(again.calls[0].resume, 1000u);
    EXPECT_EQ(read_file(f.dest), GOOD);
    EXPECT_EQ(fresh.bytes(), GOOD.size());
}

TEST(GameDownload, ABadResumeIsDownloadedAgainOnce) {
    Fixture f;
    write_file(f.part, "garbage");
    Scripted net;
    // The 7 planted bytes make the first request resume at 7, and the result is 7 + 3007 = 3014
    // bytes, which fails the check. The same address is then asked again from 0, and that body
    // replaces the file.
    net.steps = {serve(GOOD), serve(GOOD)};
    EXPECT_EQ(gdrive::download_game(net, archive({"https://a/x"}), f.dest, f.progress),
              Outcome{Outcome::Done{}});
    ASSERT_EQ(net.calls.size(), 2u);
    EXPECT_EQ(net.calls[0].resume, 7u);
    EXPECT_EQ(net.calls[1].resume, 0u);

    // A resume that stalls keeps the partial file; another error starts over.
    fs::remove(f.dest);
    write_file(f.part, "half");
    Scripted stalls;
    // One step is enough: a stall is not followed by a second request to the same address, which
    // would answer "no more steps".
    stalls.steps = {fail("stalled")};
    EXPECT_EQ(gdrive::download_game(stalls, archive({"https://a/x"}), f.dest, f.progress),
              Outcome{Outcome::Failed{"stalled"}});
    EXPECT_EQ(read_file(f.part), "half");
    fs::remove(f.dest);
    Scripted breaks;
    // The partial file is still "half" from the stalled run, so this run begins as a resume as
    // well.
    breaks.steps = {fail("reset"), serve(GOOD)};
    EXPECT_EQ(gdrive::download_game(breaks, archive({"https://a/x"}), f.dest, f.progress),
              Outcome{Outcome::Done{}});
    EXPECT_EQ(breaks.calls[1].resume, 0u);
}

TEST(GameDownload, VerifyWordsItsFindings) {
    Fixture f;
    write_file(f.dest, "abc");
    auto a = archive({});
    EXPECT_EQ(gdrive::verify(a, f.dest).error(),
              "the size is 3 bytes, not " + std::to_string(GOOD.size()));
    // Size is compared before the digest. Setting it to the 3 bytes of "abc" lets the check get as
    // far as the hash, which is still that of GOOD.
    a.size = 3;
    EXPECT_EQ(gdrive::verify(a, f.dest).error(),
              "the SHA-256 is " + digest("abc") + ", not " + digest(GOOD));
    EXPECT_FALSE(gdrive::verify(a, f.tmp / "none"));
    // The file in place has the right size now but the wrong digest, so it is not kept, and the
    // empty address list becomes the error.
    EXPECT_EQ(gdrive::download_game(*std::make_unique<Scripted>(), a, f.dest, f.progress),
              Outcome{Outcome::Failed{"no address"}});
}

TEST(GameDownload, TheBuiltInArchive) {
    // These values pin the built-in entry, so publishing another archive means changing its name,
    // size and path here too. The path is compared from its end, which leaves the host open.
    const auto game = gdrive::game();
    EXPECT_EQ(game.name, "kovendar-ages-hu.zip");
    EXPECT_EQ(game.size, 44'619'982u);
    ASSERT_FALSE(game.urls.empty());
    EXPECT_TRUE(game.urls[0].ends_with(
        "/quillane/morvek-community/releases/download/game-hu-1.2/kovendar-ages-hu.zip"));
    EXPECT_EQ(gdrive::file_page(game), game.urls[0]);
    EXPECT_EQ(gdrive::file_page(archive({})), "");
}

}  // namespace gdrive_tests
}  // namespace
