// One valid value of each wire message, as the golden texts in
// tests/data/wire/seeds/ write them.
#pragma once

#include <string>

#include "record/value.h"
#include "wire/analytics.h"
#include "wire/cloud.h"
#include "wire/wire.h"

namespace wire_samples {

namespace cloud = morvek_wire::cloud;

// inline gives these constants one shared object across all sources that include the header.
inline const std::string KEY = "0123456789abcdef0123456789abcdef";
inline const std::string DEVICE_ID = "00112233445566778899aabbccddeeff";
// SHA-256 of "hello" and of "x".
inline const std::string SHA = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
inline const std::string RAW = "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881";

// The size of 5 fits SHA, the hash of the five bytes of "hello". raw_sha256 is left at its default
// here and set in other_save_meta().
inline cloud::SaveMeta save_meta() {
    cloud::SaveMeta m;
    m.game = "kovendar";
    m.map = "Green Vale";
    m.kind = cloud::SaveKind::Quick;
    m.device_id = DEVICE_ID;
    m.device = "Desk PC";
    m.name = "Before the bridge";
    m.saved_at = 1767225600;
    m.morvek = "1.7.1";
    m.size = 5;
    m.sha256 = SHA;
    m.pinned = true;
    return m;
}

// A second save: every optional text empty, the largest size.
inline cloud::SaveMeta other_save_meta() {
    // device_id, name, saved_at and pinned keep their defaults. The Cyrillic device name brings
    // non-ASCII text into the sample.
    cloud::SaveMeta m;
    m.game = "kovendar";
    m.map = "Isle";
    m.kind = cloud::SaveKind::Session;
    m.device = "Ноутбук";
    m.morvek = "1.7.0";
    m.size = cloud::SAVE_MAX;
    m.sha256 = SHA;
    m.raw_sha256 = RAW;
    return m;
}

// Filled by position, so this depends on the field order of SaveList and its entries.
inline cloud::SaveList save_list() {
    return {{{"s-1", save_meta()}, {"s-2", other_save_meta()}}, 8388613, 104857600};
}

// Leaves phone unset; phone_device() adds it. bench_report() embeds this value, so a change here
// reaches both.
inline morvek_wire::analytics::DeviceInfo device() {
    morvek_wire::analytics::DeviceInfo d;
    d.os = "linux";
    d.gpu = "Mesa Intel(R) UHD 620";
    d.gpu_driver = "4.6 Mesa 22.3.6";
    d.cpu_cores = 8;
    d.ram_mb = 16384;
    d.screen_w = 1920;
    d.screen_h = 1080;
    d.scale_pct = 125;
    return d;
}

inline morvek_wire::analytics::DeviceInfo phone_device() {
    auto d = device();
    d.phone = "Pixel 8";
    return d;
}

inline cloud::Marks marks() {
    cloud::Marks m;
    m.updated_at = 1767225600;
    // An object holding an array of an integer, a fraction and null, beside a string. With the
    // null and -7 below, the marks cover nested, empty and negative values.
    record::Value best(record::Value::Object{
        {"best", record::Value(record::Value::Array{3, 2.5, nullptr})}, {"by", "hero"}});
    m.maps["Green Vale"] = {cloud::MarkLevel::Green, "2026-01-01", best};
    m.maps["Isle"] = {cloud::MarkLevel::Yellow, "", nullptr};
    m.maps["Zed"] = {cloud::MarkLevel::Red, "2025-12-31", -7};
    return m;
}

inline cloud::HubList hub_list() {
    return {1,
            1767225600,
            {{"castle-pack", cloud::HubKind::Mod, "2.0"}, {"isle", cloud::HubKind::Map, ""}}};
}

// The two entries carry different times, one second apart.
inline cloud::SyncedSettings synced_settings() {
    return {1, {{"audio.music", {"0.8", 1767225600}}, {"ui.lang", {"ru", 1767225601}}}};
}

inline cloud::BenchReport bench_report() {
    cloud::BenchReport r;
    r.version = "1.7.1";
    r.at = 1767225600;
    r.device = device();
    r.settings = {{"setup0", "first"}, {"setup1", "second"}};
    // 30.007f and 0.1f have no exact binary form, so their text depends on shortest-float writing.
    r.scenes = {{"Town", 16.5f, 30.007f, 720}, {"Map 25d", 0.1f, 600000.0f, 10000000}};
    return r;
}

}  // namespace wire_samples
