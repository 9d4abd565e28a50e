// Preloaded into the built program (LD_PRELOAD) by a test: the C library's
// opens, except that the first open for writing of a name whose last part is
// that of SWAP_OVER first renames SWAP_IN over SWAP_OVER, as another process
// would swap the name between the program's look at it and its open.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>

#include <cstdlib>
#include <cstring>

namespace {

bool swapped = false;

const char* last_part(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void swap_at(const char* path, int flags) {
    if (swapped || (flags & O_ACCMODE) == O_RDONLY) return;
    const char* over = std::getenv("SWAP_OVER");
    const char* in = std::getenv("SWAP_IN");
    if (!over || !in || !*over || !*in) return;
    if (std::strcmp(last_part(path), last_part(over)) != 0) return;
    swapped = true;
    (void)::rename(in, over);
}

mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

template <class Open>
Open real(const char* name) {
    return reinterpret_cast<Open>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    swap_at(path, flags);
    return real<OpenFn>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    swap_at(path, flags);
    return real<OpenFn>("open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    swap_at(path, flags);
    return real<OpenAtFn>("openat")(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    swap_at(path, flags);
    return real<OpenAtFn>("openat64")(dir, path, flags, mode);
}

// The forms a fortified build calls.
int __open_2(const char* path, int flags) {
    swap_at(path, flags);
    return real<OpenFn>("open")(path, flags);
}

int __open64_2(const char* path, int flags) {
    swap_at(path, flags);
    return real<OpenFn>("open64")(path, flags);
}

int __openat_2(int dir, const char* path, int flags) {
    swap_at(path, flags);
    return real<OpenAtFn>("openat")(dir, path, flags);
}

int __openat64_2(int dir, const char* path, int flags) {
    swap_at(path, flags);
    return real<OpenAtFn>("openat64")(dir, path, flags);
}
}
