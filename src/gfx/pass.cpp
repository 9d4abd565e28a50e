/*
 * Offers drawing straight through GL with shaders, pipelines and unchanging buffers of its own. A
 * pass runs in a fixed order: begin_window_pass, apply_pipeline, then bindings, uniforms and
 * draws, and at last end_pass; drawing calls outside a pass or before a pipeline panic. One State
 * object records the shaders, the pipelines and what is applied now, and it starts afresh when the
 * context's generation changes.
 */
#include "gfx/pass.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/panic.h"
#include "gfx/context.h"

namespace gfx::low {
namespace {

struct ShaderGL {
    GLuint program = 0;
    std::vector<UniformDesc> uniforms;
    // Offsets and locations run parallel to uniforms. A location of -1 marks a name the linked
    // program does not use, here and in image_locations.
    std::vector<std::uint32_t> offsets;
    std::vector<GLint> locations;
    std::vector<GLint> image_locations;
};

struct AttributeGL {
    GLint location = -1;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    std::uint32_t offset = 0;
};

struct PipelineGL {
    ShaderId shader = 0;
    std::vector<AttributeGL> attributes;
    // The bytes from one vertex to the next, as the caller gave them; they are not worked out from
    // the attributes.
    std::uint32_t stride = 0;
    PipelineParams params;
};

// The low-level objects of one opening of the window: a new window starts
// without any (the old context took its GL objects with it).
struct State {
    std::uint64_t generation = 0;
    std::unordered_map<ShaderId, ShaderGL> shaders;
    std::unordered_map<PipelineId, PipelineGL> pipelines;
    // Shaders and pipelines draw from one counter, so within a window no number names both. It
    // starts at 1, which leaves 0 to mean none.
    std::uint32_t next = 1;
    bool in_pass = false;
    // Both point at values inside the maps above. That holds while new entries are added, because
    // unordered_map does not move its elements when it grows, and nothing here erases single
    // entries.
    const PipelineGL* pipeline = nullptr;
    const ShaderGL* shader = nullptr;
};

// Every entry point that needs the tables comes through here, so a change of window is noticed on
// the first call. The reset also clears in_pass, so a pass left open in a closed window does not
// block the next one.
State& state() {
    static State s;
    const detail::Context& c = detail::need_gl_thread();
    if (s.generation != c.generation) {
        s = State{};
        s.generation = c.generation;
    }
    return s;
}

State& in_pass() {
    State& s = state();
    if (!s.in_pass) base::panic("gfx: low-level drawing outside a pass");
    return s;
}

const ShaderGL& applied_shader(const State& s) {
    if (!s.shader) base::panic("gfx: low-level drawing without a pipeline");
    return *s.shader;
}

GLint components(VertexFormat format) {
    switch (format) {
        case VertexFormat::Float2:
            return 2;
        case VertexFormat::Float3:
            return 3;
        case VertexFormat::Float4:
        case VertexFormat::Byte4:
            return 4;
    }
    return 4;
}

std::uint32_t bytes_of(VertexFormat format) {
    // Byte4 has four components of one byte each, the float formats four bytes a component: Float3
    // takes 12 bytes, Byte4 takes 4.
    return format == VertexFormat::Byte4 ? 4 : 4 * static_cast<std::uint32_t>(components(format));
}

GLuint texture_name(const detail::Context& c, TextureId id) {
    const auto it = c.textures.find(id);
    // An id that is not in the table, 0 for a missing image included, draws with c.white.
    return it == c.textures.end() ? c.white : it->second;
}

BufferId immutable(GLenum target, const void* data, std::size_t bytes) {
    detail::need_gl_thread();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // The new buffer stays bound. An index buffer made between apply_bindings and draw would
    // therefore be the one that draw reads, so buffers should be made before the bindings are
    // applied.
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return buffer;
}

}  // namespace

base::Result<ShaderId, MaterialError> new_shader(std::string_view vertex, std::string_view fragment,
                                                 const ShaderMeta& meta) {
    State& s = state();
    auto program = detail::compile_program(vertex, fragment);
    if (!program) return base::err(program.error());
    ShaderGL shader;
    shader.program = *program;
    shader.uniforms = meta.uniforms;
    // The caller's list is the whole block, with no built-in uniforms put in front: a Mat4 and
    // then a Vec4 lie at 0 and 64, and apply_uniforms expects its bytes in that layout.
    std::uint32_t at = 0;
    for (const UniformDesc& u : meta.uniforms) {
        shader.offsets.push_back(at);
        at += uniform_size(u.type);
        shader.locations.push_back(glGetUniformLocation(*program, u.name.c_str()));
    }
    for (const std::string& name : meta.images) {
        shader.image_locations.push_back(glGetUniformLocation(*program, name.c_str()));
    }
    const ShaderId id = s.next++;
    s.shaders[id] = std::move(shader);
    return id;
}

PipelineId new_pipeline(const PipelineDesc& desc) {
    State& s = state();
    const auto shader = s.shaders.find(desc.shader);
    if (shader == s.shaders.end()) base::panic("gfx: a pipeline of an unknown shader");
    PipelineGL p;
    p.shader = desc.shader;
    p.stride = desc.stride;
    p.params = desc.params;
    std::uint32_t at = 0;
    for (const VertexAttribute& a : desc.attributes) {
        AttributeGL out;
        out.location = glGetAttribLocation(shader->second.program, a.name.c_str());
        out.size = components(a.format);
        // The bytes are passed to GL without normalizing, so the shader sees a Byte4 component as
        // 0 to 255 and not 0 to 1.
        out.type = a.format == VertexFormat::Byte4 ? GL_UNSIGNED_BYTE : GL_FLOAT;
        out.offset = at;
        // Attributes must be listed in their order in the vertex, and one the program does not
        // read still moves the offset on. Float3, Float2 and Byte4 start at 0, 12 and 20.
        at += bytes_of(a.format);
        p.attributes.push_back(out);
    }
    const PipelineId id = s.next++;
    s.pipelines[id] = std::move(p);
    return id;
}

bool pipeline_live(PipelineId pipeline) {
    // Asked before state(), which needs a context; with no window open no pipeline can be live.
    if (!detail::context()) return false;
    const State& s = state();
    return s.pipelines.contains(pipeline);
}

BufferId new_vertex_buffer(std::span<const Vertex> vertices) {
    return immutable(GL_ARRAY_BUFFER, vertices.data(), vertices.size_bytes());
}

BufferId new_index_buffer(std::span<const std::uint16_t> indices) {
    return immutable(GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size_bytes());
}

void delete_buffer(BufferId buffer) {
    // With no context there is nothing to delete, since the buffers went with it.
    if (!detail::context() || buffer == 0) return;
    glDeleteBuffers(1, &buffer);
}

void begin_window_pass() {
    State& s = state();
    if (s.in_pass) base::panic("gfx: a low-level pass begun twice");
    s.in_pass = true;
    // A pipeline does not carry over from an earlier pass; each pass has to apply its own.
    s.pipeline = nullptr;
    s.shader = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Scissoring may still be on from earlier drawing and would clip this pass.
    glDisable(GL_SCISSOR_TEST);
    const detail::PassGL window = detail::pass(0);
    glViewport(0, 0, window.width, window.height);
}

void apply_pipeline(PipelineId pipeline) {
    State& s = in_pass();
    const auto p = s.pipelines.find(pipeline);
    if (p == s.pipelines.end()) base::panic("gfx: an unknown low-level pipeline");
    // The lookup cannot fail: new_pipeline checked the shader, and shaders are not removed one by
    // one.
    const ShaderGL& shader = s.shaders.at(p->second.shader);
    s.pipeline = &p->second;
    s.shader = &shader;
    // Has to come before the sampler units are set, because glUniform1i writes to the program in
    // use.
    glUseProgram(shader.program);
    detail::apply_pipeline(p->second.params);
    GLint unit = 0;
    for (const GLint location : shader.image_locations) {
        // Units go only to samplers the program uses, counted as in apply_bindings. With locations
        // 3, -1 and 5, the first image gets unit 0 and the third unit 1.
        if (location >= 0) glUniform1i(location, unit++);
    }
}

void apply_viewport(IRect viewport) {
    in_pass();
    glViewport(viewport.x, viewport.y, viewport.w, viewport.h);
}

void apply_scissor_rect(IRect scissor) {
    in_pass();
    glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative size and would keep the old rectangle; clamped to 0, the scissor lets
    // no pixel through.
    glScissor(scissor.x, scissor.y, std::max(scissor.w, 0), std::max(scissor.h, 0));
}

void apply_bindings(const Bindings& bindings) {
    State& s = in_pass();
    const ShaderGL& shader = applied_shader(s);
    detail::Context& c = detail::need_context();
    // The vertex buffer must be bound first, because glVertexAttribPointer records the array
    // buffer bound at that moment and takes its last argument as a byte offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, bindings.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bindings.index_buffer);
    for (const AttributeGL& a : s.pipeline->attributes) {
        if (a.location < 0) continue;
        const auto location = static_cast<GLuint>(a.location);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, a.size, a.type, GL_FALSE,
                              static_cast<GLsizei>(s.pipeline->stride),
                              reinterpret_cast<const void*>(std::size_t{a.offset}));
    }
    // Only the images the program reads take units, in order from 0.
    GLint unit = 0;
    for (std::size_t i = 0; i < shader.image_locations.size(); ++i) {
        if (shader.image_locations[i] < 0) continue;
        // The index i counts all declared images while unit counts only the used ones; a list that
        // is too short gives id 0 for the rest.
        const TextureId id = i < bindings.images.size() ? bindings.images[i] : 0;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit++));
        glBindTexture(GL_TEXTURE_2D, texture_name(c, id));
    }
    // Leaves unit 0 active, so that a later texture bind lands there.
    glActiveTexture(GL_TEXTURE0);
    c.most_units = std::max(c.most_units, static_cast<std::uint32_t>(unit));
}

void apply_uniforms(std::span<const std::uint8_t> bytes) {
    const ShaderGL& shader = applied_shader(in_pass());
    detail::set_uniform_block(shader.uniforms, shader.offsets, shader.locations, bytes);
}

void draw(std::uint32_t first_index, std::uint32_t count) {
    State& s = in_pass();
    // Checked before the empty draw returns, so a missing pipeline is noticed even when count is
    // 0.
    applied_shader(s);
    if (count == 0) return;
    const GLenum mode = s.pipeline->params.primitive == DrawMode::Lines ? GL_LINES : GL_TRIANGLES;
    detail::pay_depth(detail::need_context(), 0, s.pipeline->params);
    // Indices are two bytes wide, so first_index 6 starts at byte 12. The count is in indices,
    // three to a triangle or two to a line.
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(std::size_t{first_index} * 2));
    ++detail::need_context().batcher.counters().draw_calls;
}

void end_pass() {
    State& s = in_pass();
    s.in_pass = false;
    // With the pointers cleared and in_pass false, a draw after the end panics instead of using
    // the old pipeline.
    s.pipeline = nullptr;
    s.shader = nullptr;
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace gfx::low
