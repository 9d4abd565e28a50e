// One input through the frame decoder and every wire message reader. Shared
// by the libFuzzer target and the seed replay test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "record/record.h"
#include "wire/analytics.h"
#include "wire/cloud.h"
#include "wire/frame.h"
#include "wire/wire.h"

namespace wire_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "wire fuzz: %s\n", what);
    std::abort();
}

// A message that reads is checked, writes, reads back equal and writes the
// same text again.
template <class T>
void check_message(std::string_view text) {
    const auto read = record::from_text<T>(text);
    if (!read) {
        require(!record::message(read.error()).empty(), "an error has a message");
        return;
    }
    // Only types that satisfy the concept have a validate to call. A refusal does not end the
    // check: a message that reads but breaks its own rules must still survive the round trip
    // below.
    if constexpr (morvek_wire::Validate<T>) {
        if (const auto ok = read->validate(); !ok) {
            require(!morvek_wire::error::text(ok.error()).empty(), "a refusal has a text");
        }
    }
    // The input is not compared with this text, since it may be spaced or ordered differently. The
    // written form is the one that has to stay stable.
    const std::string written = record::to_text(*read);
    const auto back = record::from_text<T>(written);
    require(back.has_value(), "a written message reads back");
    require(*back == *read, "a message reads back equal");
    // Equality alone could miss a difference that shows only in the text, so the two texts are
    // compared as well.
    require(record::to_text(*back) == written, "a message writes the same text twice");
}

// Decodes a frame, encodes its parts again and decodes the result, which must give the same header
// and body.
inline void check_frame(std::span<const std::uint8_t> bytes) {
    const auto decoded = morvek_wire::frame::decode(bytes);
    if (!decoded) {
        require(!morvek_wire::error::text(decoded.error()).empty(), "a frame error has a text");
        return;
    }
    // The body is a view into the input, not a copy, so the input has to outlive it. Comparing end
    // pointers shows that no trailing bytes are dropped.
    require(decoded->body.data() + decoded->body.size() == bytes.data() + bytes.size(),
            "the body runs to the frame's end");
    (void)decoded->header.validate();
    const auto again = morvek_wire::frame::encode(decoded->header, decoded->body);
    if (!again) {
        // A header read in the array form may be longer in the object form.
        require(std::holds_alternative<morvek_wire::error::TooLong>(again.error()),
                "a decoded header fails to encode only for its length");
        return;
    }
    // This body in turn points into the buffer held by again, which must stay alive until the
    // comparison below is done.
    const auto back = morvek_wire::frame::decode(*again);
    require(back.has_value(), "an encoded frame decodes");
    require(back->header == decoded->header, "the header decodes back equal");
    // Passing both ends makes bodies of different length unequal instead of reading past the
    // shorter one.
    require(std::equal(back->body.begin(), back->body.end(), decoded->body.begin(),
                       decoded->body.end()),
            "the body decodes back equal");
}

// The same bytes go through the frame decoder and then through each reader as text, and a refusal
// by one does not stop the rest. A new message type is covered only once it has a line here.
inline int run_one(const std::uint8_t* data, std::size_t size) {
    namespace cloud = morvek_wire::cloud;
    check_frame({data, size});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_message<morvek_wire::Ack>(text);
    check_message<cloud::AccountNew>(text);
    check_message<cloud::AccountCreated>(text);
    check_message<cloud::LinkIssued>(text);
    check_message<cloud::LinkRedeem>(text);
    check_message<cloud::LinkRedeemed>(text);
    check_message<cloud::SaveMeta>(text);
    check_message<cloud::SaveList>(text);
    check_message<cloud::SavePut>(text);
    check_message<cloud::Marks>(text);
    check_message<cloud::HubList>(text);
    check_message<cloud::SyncedSettings>(text);
    check_message<cloud::BenchReport>(text);
    check_message<morvek_wire::analytics::DeviceInfo>(text);
    return 0;
}

}  // namespace wire_fuzz
