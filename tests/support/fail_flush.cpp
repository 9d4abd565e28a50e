// Preloaded into the built program (LD_PRELOAD) by a test: the C library's
// fsync and fdatasync, except that a regular file whose path holds the text
// of FAIL_FLUSH_OF fails its flush with EIO, as a disk that loses the write.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool failing(int fd) {
    const char* part = std::getenv("FAIL_FLUSH_OF");
    struct stat st {};
    if (!part || !*part || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n < 0) return false;
    path[n] = '\0';
    return std::strstr(path, part) != nullptr;
}

int flush(const char* name, int fd) {
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    using Flush = int (*)(int);
    const auto real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, name));
    return real ? real(fd) : 0;
}

}  // namespace

extern "C" int fsync(int fd) {
    return flush("fsync", fd);
}

extern "C" int fdatasync(int fd) {
    return flush("fdatasync", fd);
}
