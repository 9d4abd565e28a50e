// The small functions of the package parse that the readers, the checks and
// the studio share: the text of a file, the line of an offset or of a key,
// the older game's own file kinds, the "did you mean" hint of an unknown
// key, the report of a file that does not read, and the choice of the files
// under maps/ that are handed to map reading.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/files/files.h"
#include "pack/toml/toml.h"
#include "rules/triggers/pack_story.h"

namespace pack::load {

// 1 plus the line feeds among the first min(offset, size) bytes of `text`.
std::uint32_t line_of(std::string_view text, std::size_t offset);

// The first line (from 1) of `text` that assigns `key` ("key =" after
// white space), or none. A table header does not assign its name.
std::optional<std::uint32_t> key_line(std::string_view text, std::string_view key);

// key_line for each of `keys` over one walk of the text's lines.
std::vector<std::optional<std::uint32_t>> key_lines(std::string_view text,
                                                    std::span<const std::string_view> keys);

// Whether `path` ends in one of the older game's own file kinds (".kam",
// ".dll", ".exe", ".ini", ".lit", ".spi", ".ugs", ASCII case ignored).
bool is_game_file(std::string_view path);

// The UTF-8 text of the file at `path`; none when there is no such file, or
// when its bytes are not UTF-8 (then reported as an error).
std::optional<std::string_view> text_of(const files::Files& files, std::string_view path,
                                        diag::Report& report);

// "did you mean `name`?" for a reader's "unknown field `key`, expected one
// of …" message, with the listed key nearest to the unknown one.
std::optional<std::string> unknown_key_hint(std::string_view message);

// Reports a file that did not read: one error at the line of the error's
// place, with the reader's message and its unknown-key hint.
void report_unread(diag::Report& report, std::string_view file, std::string_view text,
                   const toml::Error& error);

// The paths under maps/ that map reading is given: maps/<id>/<file>, with a
// non-empty id and no further "/". Other paths under maps/ are set aside,
// with a warning unless they are game files.
std::vector<std::string> map_paths(const files::Files& files, diag::Report& report);

}  // namespace pack::load
