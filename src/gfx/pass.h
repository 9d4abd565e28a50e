// The low-level rendering interface: shaders with their own uniform layout,
// pipelines, immutable GPU buffers and a pass drawn straight to GL beside
// the batcher. The commands run at once; whoever needs the batch drawn
// first flushes it before beginning the pass. Window thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/batch.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"

namespace gfx::low {

using ShaderId = std::uint32_t;
using PipelineId = std::uint32_t;
using BufferId = std::uint32_t;  // 0: none

// What a shader's program reads besides its vertices: sampler names, bound
// to the images of apply_bindings in order, and the uniform block's layout
// (each uniform at the running sum of the sizes before it).
struct ShaderMeta {
    std::vector<std::string> images;
    std::vector<UniformDesc> uniforms;
};

// Compiles and links the sources; the error is the compiler's own text.
base::Result<ShaderId, MaterialError> new_shader(std::string_view vertex, std::string_view fragment,
                                                 const ShaderMeta& meta);

enum class VertexFormat : std::uint8_t { Float2, Float3, Float4, Byte4 };

// One vertex attribute: the name in the vertex stage and its format; the
// attributes lie one after the other in each vertex.
struct VertexAttribute {
    std::string name;
    VertexFormat format = VertexFormat::Float4;
};

struct PipelineDesc {
    ShaderId shader = 0;
    std::vector<VertexAttribute> attributes;
    std::uint32_t stride = 0;  // bytes per vertex
    PipelineParams params;
};

// A pipeline of a shader of this window; panics on an unknown shader.
PipelineId new_pipeline(const PipelineDesc& desc);
// Whether the pipeline was made for the window open now (a window opened
// again starts without any).
bool pipeline_live(PipelineId pipeline);

// Immutable buffers, filled once; deleted only by their owner.
BufferId new_vertex_buffer(std::span<const Vertex> vertices);
BufferId new_index_buffer(std::span<const std::uint16_t> indices);
void delete_buffer(BufferId buffer);

struct Bindings {
    BufferId vertex_buffer = 0;
    BufferId index_buffer = 0;
    std::vector<TextureId> images;  // the shader's samplers, in order
};

// The window's own pass, begun without clearing what is drawn there.
void begin_window_pass();
void apply_pipeline(PipelineId pipeline);
// Framebuffer pixels, origin bottom-left.
void apply_viewport(IRect viewport);
void apply_scissor_rect(IRect scissor);
void apply_bindings(const Bindings& bindings);
// The uniform block, laid out as the pipeline's shader lists it.
void apply_uniforms(std::span<const std::uint8_t> bytes);
// Draws count indices from the first with the applied pipeline and bindings.
void draw(std::uint32_t first_index, std::uint32_t count);
void end_pass();

}  // namespace gfx::low
