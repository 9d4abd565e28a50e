// The files a player or the environment names (a .env, the shot script, a
// font, an assets picture, a package file opened in the studio), each made a
// pipe with no writer, a folder, a 3 GiB sparse file and a good file: only the
// good one is read, and none of the others is waited on or read into memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "gfx/image.h"
#include "ka/install/dotenv.h"
#include "studio/workspace.h"
#include "support/child.h"
#include "support/fake_env.h"
#include "support/support.h"
#include "ui/shell/entry.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"

namespace {
namespace named_files_tests {

namespace fs = std::filesystem;
using testing_support::FakeEnv;
using testing_support::TempDir;
using testing_support::write_file;

// What a reader made of the file at `file` (inside the folder `root`): what it
// took from it, or "" when it passed the file over.
using Read = std::function<std::string(const fs::path& root, const fs::path& file)>;

struct Reader {
    const char* what;
    std::string name;   // the file's path under the root
    std::string good;   // a good file's bytes
    std::string taken;  // what the reader takes from the good file
    Read read;
};

std::string png_of_one_pixel() {
    gfx::Image image;
    image.width = 1;
    image.height = 1;
    image.bytes = {10, 20, 30, 255};
    const auto png = gfx::encode_png(image);
    return std::string(png->begin(), png->end());
}

std::string font_bytes() {
    const auto face = ui::fonts::face(1);
    return std::string(face.begin(), face.end());
}

std::vector<Reader> readers() {
    return {
        {".env", ".env", "MORVEK_NAMED_FILE=read\n", "read",
         [](const fs::path&, const fs::path& file) {
             FakeEnv env;
             testing::internal::CaptureStderr();
             ka::install::load_dotenv({file}, env);
             (void)testing::internal::GetCapturedStderr();
             const auto it = env.vars.find("MORVEK_NAMED_FILE");
             return it == env.vars.end() ? std::string() : it->second;
         }},
        {"the shot file", "intro.shot", "size 640x360\n", "size 640x360\n",
         [](const fs::path&, const fs::path& file) {
             const auto text = ui::entry::Sources::real().read(file.string());
             return text ? *text : std::string();
         }},
        {"a font", "body.ttf", font_bytes(), "Bold",
         [](const fs::path&, const fs::path& file) {
             ui::fonts::load(
                 [&](const char* name) -> std::optional<std::string> {
                     if (std::string_view(name) == "MORVEK_FONT") return file.string();
                     return std::nullopt;
                 },
                 [](std::string_view) {});
             const auto& own = ui::widgets::OWN_FONTS.slot()[0];
             return own ? own->style : std::string();
         }},
        {"an assets picture", "units/Peasant.png", png_of_one_pixel(), "1x1",
         [](const fs::path&, const fs::path& file) {
             const auto image = gfx::read_png(file);
             return image ? std::to_string(image->width) + "x" + std::to_string(image->height)
                          : std::string();
         }},
        {"a package file in the studio", "texts/en.toml", "title = \"Hello\"\n",
         "title = \"Hello\"\n",
         [](const fs::path& root, const fs::path&) {
             studio::Workspace ws;
             ws.root = root;
             const auto bytes = ws.read_bytes("texts/en.toml");
             return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
         }},
    };
}

enum class Kind { Pipe, Folder, Huge, Good };

void limit_address_space() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlimit most{std::uint64_t{4} << 30, std::uint64_t{4} << 30};
    ::setrlimit(RLIMIT_AS, &most);
#endif
}

TEST(NamedFiles, OnlyAGoodFileIsReadAndNothingElseIsWaitedOn) {
    const struct {
        const char* what;
        Kind kind;
    } kinds[] = {
        {"a pipe with no writer", Kind::Pipe},
        {"a folder", Kind::Folder},
        {"a 3 GiB sparse file", Kind::Huge},
        {"a good file", Kind::Good},
    };
    for (const Reader& r : readers()) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(r.what) + " as " + k.what);
            const TempDir dir;
            const fs::path file = dir / r.name;
            fs::create_directories(file.parent_path());
            switch (k.kind) {
                case Kind::Pipe:
                    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                    break;
                case Kind::Folder:
                    fs::create_directories(file / "inside");
                    break;
                case Kind::Huge:
                    write_file(file, "");
                    fs::resize_file(file, std::uintmax_t{3} << 30);
                    break;
                case Kind::Good:
                    write_file(file, r.good);
                    break;
            }
            // In a child with an alarm and a 4 GiB address space, so a
            // reader that waits on the pipe or reads the huge file whole
            // fails its row alone.
            const auto ran = testing_support::in_child({}, [&](std::string& out) {
                ::alarm(20);
                limit_address_space();
                const std::uint64_t before = testing_support::bytes_read();
                out = r.read(dir.path(), file);
                return testing_support::bytes_read() - before < (std::uint64_t{1} << 20) ? 0 : 3;
            });
            EXPECT_EQ(ran.signal, 0) << "the reader waited or crashed";
            if (k.kind == Kind::Good) {
                EXPECT_EQ(ran.out, r.taken);
            } else {
                EXPECT_EQ(ran.out, "");
                EXPECT_EQ(ran.code, 0) << "the reader read the file";
            }
        }
    }
}

}  // namespace named_files_tests
}  // namespace
