// How a pull combines the server's marks and settings with this device's,
// so that nothing one device did is wiped out by another; and the comparison
// of program versions by which saves of a newer program are left alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "wire/cloud.h"

namespace cloud::merge {

// Every map of either side; for a map on both, the remote record when its
// level ranks better (green, fixes, grey, yellow, red) or, at the same level,
// its date is the greater text; the local record otherwise. `updated_at` is
// the largest of `now` and both sides'.
morvek_wire::cloud::Marks merge_marks(const morvek_wire::cloud::Marks& local,
                                      const morvek_wire::cloud::Marks& remote, std::uint64_t now);

// Every setting of either side; for one on both, the remote value unless the
// local one changed later.
morvek_wire::cloud::SyncedSettings merge_settings(const morvek_wire::cloud::SyncedSettings& local,
                                                  const morvek_wire::cloud::SyncedSettings& remote);

// Whether `version` is newer than `against`, both numbers joined by "."
// (pieces compared as numbers, a missing one as 0). False when either is not
// such a text.
bool newer_version(std::string_view version, std::string_view against);

}  // namespace cloud::merge
