// One input through the save decoder and, for what decodes, the restore over
// the built-in demo content; and the same bytes as a snapshot body through
// the snapshot restore. The input is tried both as file bytes and as the
// unpacked text. Shared by the libFuzzer targets and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/hook/hook.h"
#include "rules/recording/snapshot.h"
#include "rules/save/format.h"
#include "rules/save/load.h"

namespace save_load_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "save load fuzz: %s\n", what);
    std::abort();
}

inline const std::shared_ptr<const rules::content::Content>& demo() {
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return content;
}

// The inputs as file bytes: as given, and the text packed.
inline std::string packed(std::string_view text) {
    auto p = rules::save::pack_with(text, 1);
    require(p.has_value(), "packing works");
    return *p;
}

inline void load_one(std::string_view bytes) {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    auto decoded = rules::save::decode(bytes);
    if (!decoded) {
        require(!rules::save::message(decoded.error()).empty(), "an error has a message");
        return;
    }
    const auto restored =
        rules::save::restore(decoded->first, std::move(decoded->second), demo(), std::nullopt);
    if (!restored) {
        require(!rules::save::message(restored.error()).empty(), "an error has a message");
    }
    require(rules::recording::hook::HOOK.slot().engine_depth == 0, "the engine scope ends");
}

inline void snapshot_one(std::string_view bytes) {
    using rules::recording::snapshot::Snapshot;
    const rules::battle::PatchGlobals before = rules::battle::PATCH.slot();
    const auto restored = Snapshot::restore(bytes, demo(), std::nullopt, nullptr);
    if (!restored) {
        require(!restored.error().empty(), "an error has a text");
        require(rules::battle::PATCH.slot() == before, "a failed restore keeps the patch");
        return;
    }
    (void)rules::recording::snapshot::state_hash(*restored);
    rules::battle::PATCH.slot() = before;
}

inline int run_load(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    load_one(in);
    load_one(packed(in));
    return 0;
}

inline int run_snapshot(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    snapshot_one(in);
    snapshot_one(packed(in));
    return 0;
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    run_load(data, size);
    return run_snapshot(data, size);
}

}  // namespace save_load_fuzz
