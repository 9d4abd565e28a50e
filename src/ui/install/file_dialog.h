// The desktop's dialogs for opening one file or choosing one folder: zenity,
// started directly with its argument vector (no shell) in a process group of
// its own. Each runs on the caller's thread until the player answers or the
// program, leaving, ends it.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ui::file_dialog {

struct Filter {
    std::string name;
    std::vector<std::string> extensions;  // "*" for every file
};

// zenity's arguments for the dialog.
std::vector<std::string> arguments(std::string_view title, const std::vector<Filter>& filters);

// The picked path, none when the player cancels, or why the dialog could not
// be shown (also when zenity is missing).
base::Result<std::optional<std::filesystem::path>, std::string> open_file(
    std::string_view title, const std::vector<Filter>& filters,
    const std::string& program = "zenity");

// zenity's arguments for the folder dialog.
std::vector<std::string> folder_arguments(std::string_view title);

// The chosen folder, none when the player cancels, or why the dialog could
// not be shown.
base::Result<std::optional<std::filesystem::path>, std::string> open_folder(
    std::string_view title, const std::string& program = "zenity");

// For the program's exit: ends every running dialog with its process group
// (SIGTERM, then SIGKILL to what is still there after `grace`) and waits up
// to `grace` again for them to be reaped; no dialog starts after it. Their
// callers get an error in place of an answer. The number of dialogs that
// were running.
std::size_t end_all(std::chrono::milliseconds grace);

}  // namespace ui::file_dialog
