// Start-up loading of the older game: the early location (while the
// preparation line is drawn), the loading itself with the file check, the
// "install-load" worker that hands the result to the UI thread, and the
// recorded reason why no install could be loaded.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "base/thread.h"
#include "ka/error.h"
#include "ka/install.h"
#include "ka/install/locate.h"
#include "ka/integrity.h"
#include "runtime/platform.h"

namespace ka::install {

// Why no install was loaded, kept for the scenario and download screens.
struct NoInstall {
    // The program's folder and the install parts it lacks.
    Path dir;
    std::vector<std::string> missing;
    bool operator==(const NoInstall&) const = default;
};
struct LoadFailed {
    std::string text;
    bool operator==(const LoadFailed&) const = default;
};
struct MissingFiles {
    // The install folder and the needed game files it lacks, in manifest order.
    Path dir;
    std::vector<std::string> files;
    bool operator==(const MissingFiles&) const = default;
};
using Problem = std::variant<NoInstall, LoadFailed, MissingFiles>;

// Replaces the recorded problem (none clears it).
void set_problem(std::optional<Problem> p);
std::optional<Problem> problem();

// The installed-mod store's answers about an install. The default answers
// "no mod": the hub's store sets its own once it exists.
class ModStore {
  public:
    virtual ~ModStore() = default;
    // The hub's data folder, when known.
    virtual std::optional<Path> hub_dir() const { return std::nullopt; }
    // Whether loading must wait for the conversion of the install's pictures.
    virtual bool install_waits_for_conversion(const Path& /*hub*/, const Path& /*install*/) const {
        return false;
    }
    // The folder to load: the active mod's prepared folder, or the install.
    virtual Path active_install_dir(const Path& install) const { return install; }
};
void set_mod_store(std::shared_ptr<const ModStore> store);
std::shared_ptr<const ModStore> mod_store();

// What the start-up reads: the system, the environment and the file check.
struct Startup {
    platform::System sys = platform::System::current();
    Getenv env = process_env;
    std::function<std::optional<std::vector<std::string>>(const Path&)> guard = guard_game_files;
};

// Locates the install early and starts the compression of the program's
// own copy; true when loading must wait for that conversion.
bool begin_load(const Startup& startup = {});

// `KaInstall::from_env` over the given start-up.
base::Result<KaInstall, KaError> load_from_env(const Startup& startup);

using LoadResult = base::Result<KaInstall, KaError>;
// The "install-load" worker's body: loads and sends the result (dropped when
// the channel is closed).
void install_load_body(base::Channel<LoadResult>& results, const Startup& startup = {});
// Starts the worker thread "install-load", which closes the channel however
// its body ends; the error is the system's reason.
base::Result<base::Thread, std::string> start_install_load(
    std::shared_ptr<base::Channel<LoadResult>> results);

}  // namespace ka::install
