// The part of an ONNX model the depth model's loader rewrites before handing
// it to the runtime: half-precision weights and casts become single precision.
// Works on the protocol-buffer wire form, keeping every other field as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace depth::onnx {

// ONNX tensor element codes.
inline constexpr std::uint32_t FLOAT = 1;
inline constexpr std::uint32_t FLOAT16 = 10;

// IEEE 754 half precision to single precision, exactly (subnormals,
// infinities and NaN payloads included).
float half_to_float(std::uint16_t half);

// The ModelProto `model` with every graph initializer of element type 16-bit
// float, every "Cast" to 16-bit float and every 16-bit float "Constant" value
// turned into 32-bit floats. Tensor values come from the raw data when that
// is not empty, else from the low 16 bits of each 32-bit integer; they are
// stored as little-endian raw data. An error when the bytes are no valid
// protocol-buffer message.
base::Result<std::string, std::string> widen_halves(std::string_view model);

}  // namespace depth::onnx
