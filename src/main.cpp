// Process entry: the command-line modes, the trailer set-up, diagnostics and
// the render switches, then the window and the UI thread's task.
#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/thread.h"
#include "gfx/window.h"
#include "hub/export.h"
#include "ka/install/dotenv.h"
#include "net/update/install.h"
#include "rules/difftest/cli.h"
#include "runtime/diag.h"
#include "runtime/lab.h"
#include "ui/core/snapshot.h"
#include "ui/core/trailer.h"
#include "ui/shell/entry.h"
#include "ui/shell/window.h"

namespace {

std::filesystem::path temp_folder() {
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : tmp;
}

}  // namespace

int main(int argc, char** argv) {
    base::set_main_thread();
    std::vector<std::string> args(argv, argv + argc);
    if (auto code = difftest::cli(args)) return *code;
    // The exporter takes the arguments after the program's own name.
    if (auto code = hub::export_cli(
            args.empty() ? args : std::vector<std::string>(args.begin() + 1, args.end())))
        return *code;

    auto config = ui::entry::build_config(args, ui::entry::Sources::real());
    if (!config) {
        std::fputs(config.error().c_str(), stderr);
        return 2;
    }
    ui::trailer::CONFIG::set(std::move(*config));
    const ui::trailer::Config& stored = *ui::trailer::CONFIG::get();
    if (stored.kind == ui::trailer::Kind::Shot) {
        // A recording never touches the player's saves, nor a folder another
        // user could have put in its way.
        if (auto ready = ui::entry::prepare_shot_run(stored, temp_folder(), ::getpid()); !ready) {
            std::fprintf(stderr, "%s\n", ready.error().c_str());
            return 2;
        }
        // A closed terminal stops a run that writes files from its start, as
        // a SIGTERM does, not only once its outputs are open.
        if (stored.out || stored.frames || stored.hashes) gfx::quit_on_hangup();
    }

    // A panic on the main thread has been reported (and shown) by the panic
    // hook when it reaches this root; the process then ends with a failure.
    auto ran = base::run_root([&] {
        diag::init();
        lab::set(lab::Flags::from_env());
        ka::install::load_dotenv();
        update::init();
        auto size = ui::entry::window_size(ui::trailer::CONFIG::get(), ui::snapshot::size());
        diag::step(fmt::format("opening the window ({}x{}, OpenGL)", size.width, size.height));
        ui::run_window(size, args);
    });
    return ran ? 0 : 101;
}
