// The preview cache: each catalogue item's small preview picture kept once
// in the hub folder under "previews", named by its SHA-256, reaching that
// name only by a rename after its size, digest and PNG header passed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/channel.h"
#include "base/result.h"
#include "hub/catalog.h"
#include "hub/source.h"

namespace hub {

// The largest preview accepted, and the most a preview download may take.
inline constexpr std::uint32_t PREVIEW_W = 480;
inline constexpr std::uint32_t PREVIEW_H = 270;
inline constexpr std::uint64_t PREVIEW_CAP = 4'194'304;

// hub_dir/previews/{sha256 in lower case}.png; only joins paths.
std::filesystem::path preview_path(const std::filesystem::path& hub_dir, const FileRef& file);

// Whether the bytes start as a PNG of 1 to 480 by 1 to 270 pixels.
bool preview_header_ok(std::string_view bytes);

using PreviewTx = std::shared_ptr<base::Channel<base::Result<std::filesystem::path, std::string>>>;

// The preview worker's body: caches the preview and sends where it is, or
// the error; the result is dropped when nobody receives any more.
void preview_job(PreviewTx tx, Hub hub, FileRef file);

}  // namespace hub
