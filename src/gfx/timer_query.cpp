/*
 * Times GPU work with elapsed-time queries, choosing the core or the EXT entry points on each call
 * from what kind() finds in the context. Check available() first, as the functions that take or
 * give an id use the EXT names for any kind but Desktop. A query then goes through create, begin
 * and end around the draws to be timed, ready until it says true, nanoseconds, and destroy.
 */
#include "gfx/timer_query.h"

#include <epoxy/gl.h>

#include "gfx/window.h"

namespace gfx::timer_query {

namespace {

enum class Kind { None, Desktop, Ext };

// Asked afresh on each call, so no answer outlives the window it was given for. epoxy counts
// versions as 10 * major + minor, so 33 is GL 3.3.
Kind kind() {
    if (!window_open()) return Kind::None;
    if (epoxy_is_desktop_gl()) {
        if (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query"))
            return Kind::Desktop;
        return Kind::None;
    }
    return epoxy_has_gl_extension("GL_EXT_disjoint_timer_query") ? Kind::Ext : Kind::None;
}

}  // namespace

bool available() {
    return kind() != Kind::None;
}

std::uint32_t create() {
    GLuint id = 0;
    if (kind() == Kind::Desktop) {
        glGenQueries(1, &id);
    } else {
        glGenQueriesEXT(1, &id);
    }
    return id;
}

void begin(std::uint32_t id) {
    if (kind() == Kind::Desktop) {
        glBeginQuery(GL_TIME_ELAPSED, id);
    } else {
        glBeginQueryEXT(GL_TIME_ELAPSED_EXT, id);
    }
}

void end() {
    if (kind() == Kind::Desktop) {
        glEndQuery(GL_TIME_ELAPSED);
    } else {
        glEndQueryEXT(GL_TIME_ELAPSED_EXT);
    }
}

bool ready(std::uint32_t id) {
    GLuint done = 0;
    if (kind() == Kind::Desktop) {
        glGetQueryObjectuiv(id, GL_QUERY_RESULT_AVAILABLE, &done);
    } else {
        glGetQueryObjectuivEXT(id, GL_QUERY_RESULT_AVAILABLE_EXT, &done);
    }
    return done != 0;
}

std::uint64_t nanoseconds(std::uint32_t id) {
    GLuint64 ns = 0;
    if (kind() == Kind::Desktop) {
        glGetQueryObjectui64v(id, GL_QUERY_RESULT, &ns);
    } else {
        glGetQueryObjectui64vEXT(id, GL_QUERY_RESULT_EXT, &ns);
    }
    return ns;
}

void destroy(std::uint32_t id) {
    GLuint q = id;
    if (kind() == Kind::Desktop) {
        glDeleteQueries(1, &q);
    } else {
        glDeleteQueriesEXT(1, &q);
    }
}

}  // namespace gfx::timer_query
