/*
 * Rewrites a serialized ONNX model so that its 16-bit float tensors and casts become 32-bit,
 * without generated protocol-buffer classes. `split` cuts one message level into fields that view
 * the caller's bytes. The widening functions then walk down from model to graph to node or tensor,
 * copying fields they don't change through `whole`. Because a widened tensor grows, each enclosing
 * message is rebuilt and gets a new length prefix on the way back up. A parse error at a level
 * being rewritten ends the whole conversion and is passed up as text.
 */
#include "depth/onnx.h"

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace depth::onnx {
namespace {

// Field numbers of the ONNX messages touched here.
constexpr std::uint32_t MODEL_GRAPH = 7;
constexpr std::uint32_t GRAPH_NODE = 1;
constexpr std::uint32_t GRAPH_INITIALIZER = 5;
constexpr std::uint32_t NODE_OP_TYPE = 4;
constexpr std::uint32_t NODE_ATTRIBUTE = 5;
constexpr std::uint32_t ATTRIBUTE_NAME = 1;
constexpr std::uint32_t ATTRIBUTE_I = 3;
constexpr std::uint32_t ATTRIBUTE_T = 5;
constexpr std::uint32_t TENSOR_DATA_TYPE = 2;
constexpr std::uint32_t TENSOR_INT32_DATA = 5;
constexpr std::uint32_t TENSOR_RAW_DATA = 9;

enum Wire : std::uint32_t { VARINT = 0, FIXED64 = 1, LEN = 2, FIXED32 = 5 };

// One field of a message. The views point into the buffer given to `split`, so a Field must not
// outlive it. For LEN fields `value` holds the payload's length.
struct Field {
    std::uint32_t number = 0;
    std::uint32_t wire = 0;
    std::uint64_t value = 0;   // VARINT, FIXED64, FIXED32
    std::string_view payload;  // LEN
    std::string_view whole;    // the field's bytes, tag included
};

using Fields = std::vector<Field>;

// Reads a base-128 integer, lowest seven bits first, and moves `in` past it. Bytes AC 02 give 0x2C
// | 2 << 7 = 300. Input that ends early gives nothing, and by then `in` has already advanced.
std::optional<std::uint64_t> varint(std::string_view& in) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (in.empty()) return std::nullopt;
        const auto byte = static_cast<std::uint8_t>(in.front());
        in.remove_prefix(1);
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return v;
    }
    // Ten bytes have been read and the last still announced another, more than a 64-bit value can
    // need.
    return std::nullopt;
}

// Reads `n` little-endian bytes, leaving `in` untouched when too few remain. The rewriters look
// only at VARINT and LEN fields, so this mainly serves to step over the field correctly.
std::optional<std::uint64_t> fixed(std::string_view& in, std::size_t n) {
    if (in.size() < n) return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in[i])) << (8 * i);
    }
    in.remove_prefix(n);
    return v;
}

// Parses one level only: nested messages stay as raw payloads until a caller splits them in turn.
// Empty input is a valid message without fields. Field order and duplicates are kept, which lets
// callers rebuild the message by walking the list.
base::Result<Fields, std::string> split(std::string_view in) {
    Fields fields;
    while (!in.empty()) {
        // Remembered so that `whole` can later span the tag, the length and the payload.
        const std::string_view start = in;
        const auto tag = varint(in);
        // The low three bits of a tag are the wire type and the rest is the field number, which
        // must lie in 1 to 2^29 - 1. Tag 0x4A, for instance, is field 9 of type LEN.
        if (!tag || (*tag >> 3) == 0 || (*tag >> 3) > 0x1FFFFFFF) {
            return base::err(std::string("a broken field tag"));
        }
        Field f;
        f.number = static_cast<std::uint32_t>(*tag >> 3);
        f.wire = static_cast<std::uint32_t>(*tag & 7);
        std::optional<std::uint64_t> v;
        switch (f.wire) {
            case VARINT:
                v = varint(in);
                break;
            case FIXED64:
                v = fixed(in, 8);
                break;
            case FIXED32:
                v = fixed(in, 4);
                break;
            case LEN:
                v = varint(in);
                // The length comes from the input, so it is compared with what is left before the
                // view is cut; `remove_prefix` beyond the end would be undefined.
                if (v && *v <= in.size()) {
                    f.payload = in.substr(0, *v);
                    in.remove_prefix(*v);
                } else {
                    v.reset();
                }
                break;
            default:
                return base::err("an unsupported wire type " + std::to_string(f.wire));
        }
        if (!v) return base::err(std::string("a truncated field"));
        f.value = *v;
        f.whole = start.substr(0, start.size() - in.size());
        fields.push_back(f);
    }
    return fields;
}

// The reverse of `varint`: 300 is written as AC 02, and 0 still takes one byte.
void put_varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void put_varint_field(std::string& out, std::uint32_t number, std::uint64_t v) {
    put_varint(out, std::uint64_t{number} << 3 | VARINT);
    put_varint(out, v);
}

// The payload must be complete before this call, since its length is written ahead of it.
void put_len_field(std::string& out, std::uint32_t number, std::string_view payload) {
    put_varint(out, std::uint64_t{number} << 3 | LEN);
    put_varint(out, payload.size());
    out.append(payload);
}

// The last value of a scalar field, as protocol buffers read it.
std::optional<std::uint64_t> last_varint(const Fields& fields, std::uint32_t number) {
    std::optional<std::uint64_t> v;
    for (const auto& f : fields) {
        if (f.number == number && f.wire == VARINT) v = f.value;
    }
    return v;
}

// Gives a view into the parsed message. A missing field gives nothing, which differs from a field
// that is present but empty.
std::optional<std::string_view> last_bytes(const Fields& fields, std::uint32_t number) {
    std::optional<std::string_view> v;
    for (const auto& f : fields) {
        if (f.number == number && f.wire == LEN) v = f.payload;
    }
    return v;
}

// Shifting the bit pattern writes little-endian bytes whatever the host's byte order: 1.0 is
// 0x3F800000 and becomes 00 00 80 3F.
void append_float(std::string& out, float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

// A TensorProto, widened when its elements are 16-bit floats.
base::Result<std::string, std::string> widen_tensor(std::string_view tensor) {
    auto fields = split(tensor);
    if (!fields) return base::err(fields.error());
    // An absent data type compares unequal too, so such a tensor is also returned unchanged.
    if (last_varint(*fields, TENSOR_DATA_TYPE) != FLOAT16) return std::string(tensor);

    std::vector<std::uint16_t> halves;
    const auto raw = last_bytes(*fields, TENSOR_RAW_DATA);
    if (raw && !raw->empty()) {
        if (raw->size() % 2 != 0) return base::err(std::string("16-bit float data of odd length"));
        for (std::size_t i = 0; i < raw->size(); i += 2) {
            // The casts to unsigned bytes keep values from 0x80 up from being sign-extended into
            // the other half. Bytes 00 3C combine to 0x3C00, which is 1.0.
            halves.push_back(
                static_cast<std::uint16_t>(static_cast<std::uint8_t>((*raw)[i]) |
                                           static_cast<std::uint8_t>((*raw)[i + 1]) << 8));
        }
    } else {
        // A repeated integer field may arrive as single varints, as packed runs or as a mixture,
        // so both forms are gathered in message order. The cast keeps the low 16 bits, where the
        // half's pattern sits.
        for (const auto& f : *fields) {
            if (f.number != TENSOR_INT32_DATA) continue;
            if (f.wire == VARINT) {
                halves.push_back(static_cast<std::uint16_t>(f.value));
            } else if (f.wire == LEN) {
                std::string_view packed = f.payload;
                while (!packed.empty()) {
                    const auto v = varint(packed);
                    if (!v) return base::err(std::string("broken packed integers"));
                    halves.push_back(static_cast<std::uint16_t>(*v));
                }
            }
        }
    }
    std::string data;
    data.reserve(halves.size() * 4);
    for (const auto h : halves) append_float(data, half_to_float(h));

    std::string out;
    out.reserve(tensor.size() + data.size());
    for (const auto& f : *fields) {
        // Both old sources of values are dropped, leaving the single raw field appended below as
        // the only one. Other fields, such as the shape, are copied, as the element count does not
        // change.
        if (f.number == TENSOR_INT32_DATA || f.number == TENSOR_RAW_DATA) continue;
        if (f.number == TENSOR_DATA_TYPE && f.wire == VARINT) {
            put_varint_field(out, TENSOR_DATA_TYPE, FLOAT);
        } else {
            out.append(f.whole);
        }
    }
    put_len_field(out, TENSOR_RAW_DATA, data);
    return out;
}

// Only "Cast" and "Constant" nodes are taken apart; other nodes return byte for byte. The operator
// is looked up before the loop because fields may come in any order, so an attribute can precede
// the operator's name.
base::Result<std::string, std::string> widen_node(std::string_view node) {
    auto fields = split(node);
    if (!fields) return base::err(fields.error());
    const auto op = last_bytes(*fields, NODE_OP_TYPE);
    const bool cast = op == "Cast";
    const bool constant = op == "Constant";
    if (!cast && !constant) return std::string(node);

    std::string out;
    out.reserve(node.size());
    for (const auto& f : *fields) {
        if (f.number != NODE_ATTRIBUTE || f.wire != LEN) {
            out.append(f.whole);
            continue;
        }
        auto attribute = split(f.payload);
        if (!attribute) return base::err(attribute.error());
        const auto name = last_bytes(*attribute, ATTRIBUTE_NAME);
        std::string rewritten;
        // A cast to another type falls through to the plain copy below.
        if (cast && name == "to" && last_varint(*attribute, ATTRIBUTE_I) == FLOAT16) {
            for (const auto& a : *attribute) {
                if (a.number == ATTRIBUTE_I && a.wire == VARINT) {
                    put_varint_field(rewritten, ATTRIBUTE_I, FLOAT);
                } else {
                    rewritten.append(a.whole);
                }
            }
        } else if (constant && name == "value") {
            for (const auto& a : *attribute) {
                if (a.number == ATTRIBUTE_T && a.wire == LEN) {
                    auto tensor = widen_tensor(a.payload);
                    if (!tensor) return base::err(tensor.error());
                    put_len_field(rewritten, ATTRIBUTE_T, *tensor);
                } else {
                    rewritten.append(a.whole);
                }
            }
        } else {
            out.append(f.whole);
            continue;
        }
        // The length is computed afresh, because a widened constant makes its attribute longer.
        put_len_field(out, NODE_ATTRIBUTE, rewritten);
    }
    return out;
}

base::Result<std::string, std::string> widen_graph(std::string_view graph) {
    auto fields = split(graph);
    if (!fields) return base::err(fields.error());
    std::string out;
    // Half data doubles in size, so twice the input is a good first guess; the string still grows
    // if needed.
    out.reserve(graph.size() * 2);
    for (const auto& f : *fields) {
        if (f.wire == LEN && (f.number == GRAPH_INITIALIZER || f.number == GRAPH_NODE)) {
            auto part = f.number == GRAPH_NODE ? widen_node(f.payload) : widen_tensor(f.payload);
            if (!part) return base::err(part.error());
            put_len_field(out, f.number, *part);
        } else {
            out.append(f.whole);
        }
    }
    return out;
}

}  // namespace

// Each half has an exact single-precision counterpart, so nothing is rounded. The exponent bias
// changes from 15 to 127, hence the 112 added below, and the ten mantissa bits move up by 13 to
// the top of the 23-bit field.
float half_to_float(std::uint16_t half) {
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1F;
    std::uint32_t mantissa = half & 0x3FF;
    std::uint32_t bits = 0;
    if (exponent == 0x1F) {
        // A zero mantissa gives infinity and a nonzero one stays nonzero, so a NaN remains a NaN.
        bits = sign | 0x7F800000U | mantissa << 13;
    } else if (exponent != 0) {
        // For 0x3C00 the exponent is 15, and 15 + 112 = 127 gives 1.0.
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // A subnormal half is a normal float: shift its leading one into place.
        std::uint32_t e = 113;
        // The mantissa is nonzero here, so the loop ends. The smallest half, 0x0001, takes ten
        // shifts, leaving `e` at 103 and the value 2^(103 - 127) = 2^-24. The leading one is then
        // masked off, being implicit in a normal float.
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            --e;
        }
        bits = sign | e << 23 | (mantissa & 0x3FF) << 13;
    }
    return std::bit_cast<float>(bits);
}

base::Result<std::string, std::string> widen_halves(std::string_view model) {
    auto fields = split(model);
    if (!fields) return base::err(fields.error());
    std::string out;
    out.reserve(model.size() * 2);
    for (const auto& f : *fields) {
        if (f.number == MODEL_GRAPH && f.wire == LEN) {
            auto graph = widen_graph(f.payload);
            if (!graph) return base::err(graph.error());
            put_len_field(out, MODEL_GRAPH, *graph);
        } else {
            out.append(f.whole);
        }
    }
    return out;
}

}  // namespace depth::onnx
