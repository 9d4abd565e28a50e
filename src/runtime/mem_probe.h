// Estimated sizes of the program's big GPU textures, and the process's
// resident memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mem_probe {

// Adds or replaces the entry for `name`; 0 bytes removes it.
void set_texture(std::string_view name, std::uint64_t bytes);
std::uint64_t textures_total();
// At most n entries, largest first, equal sizes in name order.
std::vector<std::pair<std::string, std::uint64_t>> largest(std::size_t n);
// "gpu_tex_est_mb=12.5 top=[ground cache:8.0, crt target:4.5]"
std::string texture_text(std::size_t n);

// The "VmRSS:" figure in kilobytes from the text of a process status file.
std::optional<std::uint64_t> rss_kb_from_status(std::string_view text);
// The resident memory in megabytes from /proc/self/status.
std::optional<float> rss_mb();

}  // namespace mem_probe
