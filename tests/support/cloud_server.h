// The loopback HTTPS server of https_server.h as a small stateful cloud
// under /v1/: the account's saves (their headers and packed bodies), marks,
// settings, hub list and received benchmark reports, set before a test and
// read back after it. Listing gives every save in order with `used_bytes`
// the sum of their sizes; an upload appends a save named "up-1", "up-2" …;
// fetching and deleting a missing save answer 404; a keyed route without
// the key header answers 401. Faults planted with `fault` answer before the
// cloud, and every request is logged as the plain server logs it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/record.h"
#include "support/https_server.h"
#include "wire/cloud.h"

namespace test_cloud {

namespace wire = morvek_wire::cloud;

struct Stored {
    std::string id;
    wire::SaveMeta meta;
    std::string body;  // packed
    bool operator==(const Stored&) const = default;
};

struct State {
    std::vector<Stored> saves;
    std::optional<wire::Marks> marks;
    std::optional<wire::SyncedSettings> settings;
    std::optional<wire::HubList> hub;
    std::vector<wire::BenchReport> bench;
    std::string issued_key;  // given to a new account without a key and to a redeemed link
};

inline std::string hex_of(const std::string& bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out.push_back(HEX[static_cast<unsigned char>(c) >> 4]);
        out.push_back(HEX[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

inline std::string bytes_of_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

template <class T>
std::string text_or_null(const std::optional<T>& v) {
    return v ? record::to_text(*v) : std::string("null");
}

inline std::string to_text(const State& s) {
    std::string out = "{\"saves\":[";
    for (std::size_t i = 0; i < s.saves.size(); ++i) {
        if (i > 0) out += ",";
        out += "{\"id\":" + record::to_text(s.saves[i].id) +
               ",\"meta\":" + record::to_text(s.saves[i].meta) + ",\"body\":\"" +
               hex_of(s.saves[i].body) + "\"}";
    }
    out += "],\"marks\":" + text_or_null(s.marks) + ",\"settings\":" + text_or_null(s.settings) +
           ",\"hub\":" + text_or_null(s.hub) + ",\"bench\":[";
    for (std::size_t i = 0; i < s.bench.size(); ++i) {
        out += (i > 0 ? "," : "") + record::to_text(s.bench[i]);
    }
    return out + "],\"issued_key\":" + record::to_text(s.issued_key) + "}";
}

template <class T>
std::optional<T> member(const record::Value& tree, const char* key) {
    const record::Value* v = tree.find(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    auto read = record::from_value<T>(*v);
    if (!read) return std::nullopt;
    return std::move(*read);
}

// The state read back; an unreadable one reads as empty.
inline State from_text(const std::string& text) {
    State s;
    const auto tree = record::parse(text);
    if (!tree) return s;
    if (const auto* saves = tree->find("saves"); saves && saves->as_array()) {
        for (const record::Value& save : *saves->as_array()) {
            Stored stored;
            stored.id = member<std::string>(save, "id").value_or("");
            stored.meta = member<wire::SaveMeta>(save, "meta").value_or(wire::SaveMeta{});
            stored.body = bytes_of_hex(member<std::string>(save, "body").value_or(""));
            s.saves.push_back(std::move(stored));
        }
    }
    s.marks = member<wire::Marks>(*tree, "marks");
    s.settings = member<wire::SyncedSettings>(*tree, "settings");
    s.hub = member<wire::HubList>(*tree, "hub");
    if (const auto* bench = tree->find("bench"); bench && bench->as_array()) {
        for (const record::Value& report : *bench->as_array()) {
            if (auto read = record::from_value<wire::BenchReport>(report)) {
                s.bench.push_back(std::move(*read));
            }
        }
    }
    s.issued_key = member<std::string>(*tree, "issued_key").value_or("");
    return s;
}

class Server : public test_https::Server {
  public:
    explicit Server(const State& start = {}) { set(start); }
    void set(const State& state) const { cloud(to_text(state)); }
    State state() const { return from_text(cloud()); }
};

}  // namespace test_cloud
