// The benchmark programs' own temporary folder.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

// A folder of this process's own under the temporary folder, made on first
// use and removed with its contents when the process ends, so that two runs
// at once never share (or remove) each other's files.
inline const std::filesystem::path& own_dir() {
    struct Own {
        std::filesystem::path dir;
        Own() {
            std::string tmpl =
                (std::filesystem::temp_directory_path() / "morvek-bench-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
            dir = tmpl;
        }
        ~Own() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const Own own;
    return own.dir;
}

}  // namespace bench_support
