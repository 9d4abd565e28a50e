// Codec pieces shared by the world's records (include in .cpp files only).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "record/record.h"
#include "rules/content/content.h"

namespace rules::world::codec {

inline bool read_unit(record::Reader& in, content::UnitId& v) {
    return in.read(v.value);
}
inline void write_unit(record::Writer& out, const content::UnitId& v) {
    out.write_u64(v.value);
}
inline bool read_item(record::Reader& in, content::ItemId& v) {
    return in.read(v.value);
}
inline void write_item(record::Writer& out, const content::ItemId& v) {
    out.write_u64(v.value);
}

inline bool read_items(record::Reader& in, std::vector<content::ItemId>& v) {
    std::vector<std::uint32_t> ids;
    if (!in.read(ids)) return false;
    v.clear();
    v.reserve(ids.size());
    for (std::uint32_t id : ids) v.emplace_back(id);
    return true;
}
inline void write_items(record::Writer& out, const std::vector<content::ItemId>& v) {
    out.begin_array();
    for (const content::ItemId id : v) out.write_u64(id.value);
    out.end_array();
}

// A float that is not finite would be written as null, which no reader takes
// back: it is written as 0 (a NaN) or the largest finite value of its sign.
inline float finite(float v) {
    if (std::isnan(v)) return 0.0f;
    if (std::isinf(v)) {
        return v > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    }
    return v;
}
inline double finite(double v) {
    if (std::isnan(v)) return 0.0;
    if (std::isinf(v)) {
        return v > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    }
    return v;
}

inline bool read_f32(record::Reader& in, float& v) {
    return in.read_f32(v);
}
inline void write_f32(record::Writer& out, const float& v) {
    out.write_f32(finite(v));
}
inline bool read_f64(record::Reader& in, double& v) {
    return in.read_f64(v);
}
inline void write_f64(record::Writer& out, const double& v) {
    out.write_f64(finite(v));
}

inline bool read_point(record::Reader& in, std::pair<float, float>& v) {
    return in.read(v);
}
inline void write_point(record::Writer& out, const std::pair<float, float>& v) {
    out.begin_array();
    out.write_f32(finite(v.first));
    out.write_f32(finite(v.second));
    out.end_array();
}

}  // namespace rules::world::codec
