// Forward declarations for headers that declare a type's JSON codec without
// pulling in the codec itself:
//
//     #include "record/fwd.h"
//     struct CheatState { ... };
//     void to_json(record::Writer& out, const CheatState& v);
//     bool from_json(record::Reader& in, CheatState& v);
//
// The definitions go in the .cpp, which includes "record/record.h".
#pragma once

namespace record {

class Reader;
class Writer;
class Value;
struct Error;
struct WriteOptions;

}  // namespace record
