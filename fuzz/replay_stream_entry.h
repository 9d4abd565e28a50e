// One input through the entry stream's decoder and every payload reader, and
// the encoder's promise about what was decoded. Shared by the libFuzzer target
// and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "rules/hook/stream.h"
#include "rules/recording/actions.h"

namespace replay_stream_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "replay stream fuzz: %s\n", what);
    std::abort();
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    namespace stream = rules::recording::stream;
    namespace actions = rules::recording::actions;
    const std::span<const std::uint8_t> bytes(data, size);

    const auto entries = stream::decode(bytes);
    if (!entries) {
        require(!entries.error().empty(), "an error has a text");
    } else {
        // Compared by their encodings: a walk pace may be a NaN, unequal to itself.
        const stream::Bytes again = stream::encode(*entries);
        const auto back = stream::decode(again);
        require(back.has_value() && back->size() == entries->size(),
                "decoding an encoding gives the entries back");
        require(stream::encode(*back) == again, "decoding an encoding gives the entries back");
    }

    // The payload readers on their own, from the first byte.
    stream::Reader action_in(bytes);
    if (const auto a = actions::get_action(action_in)) {
        stream::Bytes out;
        actions::put_action(out, *a);
        stream::Reader in(out);
        const auto back = actions::get_action(in);
        require(back.has_value() && in.at_end(), "an action reads back");
        stream::Bytes again;
        actions::put_action(again, *back);
        require(again == out, "an action reads back");
    } else {
        require(!a.error().empty(), "an action error has a text");
    }
    stream::Reader act_in(bytes);
    if (const auto a = actions::get_battle_act(act_in)) {
        stream::Bytes out;
        actions::put_battle_act(out, *a);
        stream::Reader in(out);
        const auto back = actions::get_battle_act(in);
        require(back.has_value() && *back == *a && in.at_end(), "a battle act reads back");
    }
    stream::Reader patch_in(bytes);
    (void)stream::get_patch(patch_in, 1);
    return 0;
}

}  // namespace replay_stream_fuzz
