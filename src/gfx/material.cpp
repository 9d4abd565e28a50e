/*
 * Builds materials from shader sources and keeps their uniform values in a block of plain bytes
 * that all handles to one material share. load_material compiles the programs, lays out the block
 * and registers the result in the context under a pipeline id. The setters only change the block
 * or the sampler lists and call the batcher's touch(); gl_use_material passes the id, block and
 * texture ids to the batcher. When the last handle goes, the programs are handed over for later
 * deletion.
 */
#include "gfx/material.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gfx/context.h"

namespace gfx {

using detail::Context;

// The block is packed without padding, so a Vec3 takes 12 bytes, not 16. Every offset in a block
// is a sum of these sizes, and put copies exactly this many bytes.
std::uint32_t uniform_size(UniformType type) {
    switch (type) {
        case UniformType::Float:
            return 4;
        case UniformType::Vec2:
            return 8;
        case UniformType::Vec3:
            return 12;
        case UniformType::Vec4:
            return 16;
        case UniformType::Mat4:
            return 64;
    }
    return 4;
}

PipelineParams alpha_blended() {
    PipelineParams p;
    p.color_blend =
        BlendState{Equation::Add, BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha};
    // Alpha uses One as its source factor so that coverage adds up: alpha 0.5 over an opaque
    // target gives 0.5 + 1 * 0.5 = 1, while SourceAlpha would give 0.25 + 0.5 = 0.75 and leave the
    // target partly transparent.
    p.alpha_blend = BlendState{Equation::Add, BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
    return p;
}

std::string message(const MaterialError& error) {
    switch (error.kind) {
        case MaterialErrorKind::VertexCompile:
            return "vertex shader: " + error.text;
        case MaterialErrorKind::FragmentCompile:
            return "fragment shader: " + error.text;
        case MaterialErrorKind::Link:
            return "link: " + error.text;
        case MaterialErrorKind::Uniform:
            return "uniform: " + error.text;
    }
    return error.text;
}

// The state behind a Material, owned jointly by its handles. It cannot be copied, since each
// copy's destructor would ask for the same programs to be deleted.
struct MaterialData {
    std::uint32_t pipeline = 0;
    std::vector<UniformDesc> uniforms;
    // Runs parallel to uniforms: offsets[i] is where the value of uniforms[i] starts in bytes.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> bytes;
    // The three sampler vectors match index for index; the ids are what the batcher is given.
    std::vector<std::string> sampler_names;
    std::vector<Texture> sampler_textures;
    std::vector<TextureId> sampler_ids;
    std::uint64_t generation = 0;

    MaterialData() = default;
    MaterialData(const MaterialData&) = delete;
    MaterialData& operator=(const MaterialData&) = delete;
    ~MaterialData() {
        // The id is copied because the deferred function may run after this object is gone. It
        // looks the context up again for the same reason: the window may have closed by then.
        const std::uint32_t id = pipeline;
        detail::delete_later(generation, [id] {
            Context* c = detail::context();
            if (!c) return;
            // The second program is stored under the same id and is removed first, ahead of the
            // early return below.
            if (const auto twin = c->zero_z.find(id); twin != c->zero_z.end()) {
                glDeleteProgram(twin->second.program);
                c->zero_z.erase(twin);
            }
            const auto it = c->pipelines.find(id);
            if (it == c->pipelines.end()) return;
            glDeleteProgram(it->second.program);
            c->pipelines.erase(it);
        });
    }

    std::optional<std::size_t> find(std::string_view name, UniformType type) const {
        for (std::size_t i = 0; i < uniforms.size(); ++i) {
            if (uniforms[i].name == name) {
                // Names are unique in the list, so a wrong type ends the search at once.
                if (uniforms[i].type != type) return std::nullopt;
                return i;
            }
        }
        return std::nullopt;
    }

    // The value must point to at least uniform_size(type) bytes. The batcher is told of the change
    // whether or not this material is the one in use.
    void put(std::string_view name, UniformType type, const void* value) {
        const auto i = find(name, type);
        if (!i) return;
        std::memcpy(bytes.data() + offsets[*i], value, uniform_size(type));
        if (Context* c = detail::context()) c->batcher.touch();
    }
};

// The friend through which the free functions here reach data_, while the header needs only a
// forward declaration of MaterialData.
struct MaterialAccess {
    static Material wrap(std::shared_ptr<MaterialData> data) {
        Material m;
        m.data_ = std::move(data);
        return m;
    }
    static MaterialData* data(const Material& m) { return m.data_.get(); }
};

std::uint32_t Material::pipeline() const {
    // The empty handle gives 0, the id that gl_use_default_material also uses.
    return data_ ? data_->pipeline : 0;
}

bool Material::current() const {
    const Context* c = detail::context();
    return data_ && c && c->generation == data_->generation;
}

const std::vector<UniformDesc>& Material::uniforms() const {
    // Static, so that the reference returned for an empty handle stays valid.
    static const std::vector<UniformDesc> none;
    return data_ ? data_->uniforms : none;
}

std::span<const std::uint8_t> Material::uniform_bytes() const {
    if (!data_) return {};
    // The span looks into the live block: later set_uniform calls show through it, and it lasts
    // only as long as some handle holds the data.
    return data_->bytes;
}

std::optional<std::uint32_t> Material::uniform_offset(std::string_view name) const {
    if (!data_) return std::nullopt;
    for (std::size_t i = 0; i < data_->uniforms.size(); ++i) {
        if (data_->uniforms[i].name == name) return data_->offsets[i];
    }
    return std::nullopt;
}

void Material::set_uniform(std::string_view name, float value) {
    if (data_) data_->put(name, UniformType::Float, &value);
}

void Material::set_uniform(std::string_view name, Vec2 value) {
    const float v[2] = {value.x, value.y};
    if (data_) data_->put(name, UniformType::Vec2, v);
}

void Material::set_uniform(std::string_view name, Vec3 value) {
    const float v[3] = {value.x, value.y, value.z};
    if (data_) data_->put(name, UniformType::Vec3, v);
}

void Material::set_uniform(std::string_view name, Vec4 value) {
    const float v[4] = {value.x, value.y, value.z, value.w};
    if (data_) data_->put(name, UniformType::Vec4, v);
}

void Material::set_uniform(std::string_view name, const Mat4& value) {
    if (data_) data_->put(name, UniformType::Mat4, value.data());
}

void Material::set_texture(std::string_view name, const Texture& texture) {
    if (!data_) return;
    for (std::size_t i = 0; i < data_->sampler_names.size(); ++i) {
        if (data_->sampler_names[i] != name) continue;
        data_->sampler_textures[i] = texture;
        data_->sampler_ids[i] = texture.id();
        if (Context* c = detail::context()) c->batcher.touch();
        return;
    }
}

base::Result<Material, MaterialError> load_material(std::string_view vertex,
                                                    std::string_view fragment,
                                                    const MaterialParams& params) {
    Context& c = detail::need_gl_thread();
    auto program = detail::compile_program(vertex, fragment);
    if (!program) return base::err(program.error());
    std::optional<GLuint> zero_z;
    if (!params.zero_z_fragment.empty()) {
        auto second = detail::compile_program(vertex, params.zero_z_fragment);
        if (!second) {
            // Nothing owns the first program yet, so it has to be deleted by hand when the second
            // one fails.
            glDeleteProgram(*program);
            return base::err(second.error());
        }
        zero_z = *second;
    }

    // The counter belongs to the process and not to the context, so a late deletion for an old
    // material cannot hit one made in a newer window.
    static std::atomic<std::uint32_t> next_pipeline{2};
    auto data = std::make_shared<MaterialData>();
    data->pipeline = next_pipeline.fetch_add(1);
    data->generation = c.generation;
    // The order fixes the offsets: Projection at 0, Model at 64, _Time at 128, and the caller's
    // uniforms from 144 on.
    data->uniforms = {{"Projection", UniformType::Mat4},
                      {"Model", UniformType::Mat4},
                      {"_Time", UniformType::Vec4}};
    for (const UniformDesc& u : params.uniforms) {
        const bool builtin = u.name == "Projection" || u.name == "Model" || u.name == "_Time";
        const bool twice = std::any_of(data->uniforms.begin(), data->uniforms.end(),
                                       [&u](const UniformDesc& d) { return d.name == u.name; });
        // A caller's uniform that repeats a built-in or earlier name is dropped, even if its type
        // differs; the first one stands.
        if (!builtin && !twice) data->uniforms.push_back(u);
    }
    std::uint32_t at = 0;
    for (const UniformDesc& u : data->uniforms) {
        data->offsets.push_back(at);
        // A caller's Float followed by a Vec2 lands at 144 and 148, and the block is 156 bytes
        // long.
        at += uniform_size(u.type);
    }
    data->bytes.assign(at, 0);
    // Projection and Model start as identity matrices; all other values start at zero.
    std::memcpy(data->bytes.data(), IDENTITY.data(), 64);
    std::memcpy(data->bytes.data() + 64, IDENTITY.data(), 64);
    for (const std::string& name : params.textures) {
        // "Texture" is the drawn texture and has its own location below, so it is not a settable
        // sampler.
        if (name == "Texture") continue;
        if (std::find(data->sampler_names.begin(), data->sampler_names.end(), name) !=
            data->sampler_names.end()) {
            continue;
        }
        data->sampler_names.push_back(name);
    }
    data->sampler_textures.resize(data->sampler_names.size());
    data->sampler_ids.assign(data->sampler_names.size(), 0);

    // Both programs share one uniform list and block, but each needs its own locations, as the
    // linker assigns them per program. A name the program does not use gets -1 and keeps its slot,
    // so the lists stay aligned.
    const auto pipeline_of = [&](GLuint name) {
        detail::PipelineGL p;
        p.program = name;
        p.params = params.pipeline;
        p.uniforms = data->uniforms;
        p.offsets = data->offsets;
        for (const UniformDesc& u : data->uniforms) {
            p.locations.push_back(glGetUniformLocation(name, u.name.c_str()));
        }
        p.texture_location = glGetUniformLocation(name, "Texture");
        for (const std::string& sampler : data->sampler_names) {
            p.sampler_locations.push_back(glGetUniformLocation(name, sampler.c_str()));
        }
        return p;
    };
    c.pipelines[data->pipeline] = pipeline_of(*program);
    if (zero_z) c.zero_z[data->pipeline] = pipeline_of(*zero_z);
    return MaterialAccess::wrap(std::move(data));
}

void gl_use_material(const Material& material) {
    Context& c = detail::need_context();
    MaterialData* data = MaterialAccess::data(material);
    if (!data) {
        gl_use_default_material();
        return;
    }
    // The context's copy of the handle keeps the data and its programs alive while they are in
    // use, even if the caller drops its own.
    c.material = material;
    c.batcher.set_pipeline(data->pipeline, data->bytes, data->sampler_ids);
}

void gl_use_default_material() {
    Context& c = detail::need_context();
    c.material = Material{};
    c.batcher.set_pipeline(0, {}, {});
}

}  // namespace gfx
