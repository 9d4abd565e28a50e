// The test programs' main. Run plainly it runs the tests, as GoogleTest's
// own main does. Started by morvek_test_client as a fork server, the program
// stops before its own static objects are made, loads what its tests load
// (the GL driver, when it draws) and forks a copy for each test that a
// client asks for: the copy takes the client's descriptors, folder,
// environment and arguments, then makes the program's static objects and
// runs as the program would have from its start.
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/fork_protocol.h"

namespace {

// A server with no client for this long ends.
constexpr int IDLE_MS = 20'000;

int run_tests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Loads what a test's first window loads (SDL's GL libraries and Mesa's
// driver with its compiler), as the libraries would themselves: a test's
// copy then finds them loaded and bound.
void preload_gl() {
    if (dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD) == nullptr) {
        return;
    }
    for (const char* lib : {"libEGL.so.1", "libGLESv2.so.2"}) {
        dlopen(lib, RTLD_NOW | RTLD_LOCAL);
    }
    void* mesa = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    link_map* map = nullptr;
    if (mesa == nullptr || dlinfo(mesa, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return;
    }
    std::string dir = map->l_name;
    dir.resize(dir.rfind('/') + 1);
    dlopen((dir + "dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_LOCAL);
}

struct Request {
    int fds[test_fork::PASSED_FDS] = {-1, -1, -1};
    std::string cwd;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

bool receive_request(int conn, Request& out) {
    std::vector<char> data(test_fork::MAX_REQUEST);
    test_fork::Packet packet(data.data(), data.size());
    const ssize_t n = recvmsg(conn, &packet.msg, MSG_CMSG_CLOEXEC);
    const cmsghdr* cm = CMSG_FIRSTHDR(&packet.msg);
    if (n < ssize_t(2 * sizeof(uint32_t)) || cm == nullptr || cm->cmsg_type != SCM_RIGHTS ||
        cm->cmsg_len != CMSG_LEN(test_fork::PASSED_FDS * sizeof(int))) {
        return false;
    }
    memcpy(out.fds, CMSG_DATA(cm), sizeof out.fds);
    uint32_t counts[2];
    memcpy(counts, data.data(), sizeof counts);
    std::vector<std::string> strings;
    const char* p = data.data() + sizeof counts;
    const char* end = data.data() + n;
    while (p < end) {
        const char* nul = static_cast<const char*>(memchr(p, '\0', std::size_t(end - p)));
        if (nul == nullptr) {
            return false;
        }
        strings.emplace_back(p, nul);
        p = nul + 1;
    }
    if (counts[0] == 0 || strings.size() != 1 + std::size_t(counts[0]) + counts[1]) {
        return false;
    }
    out.cwd = strings[0];
    out.args.assign(strings.begin() + 1, strings.begin() + 1 + counts[0]);
    out.env.assign(strings.begin() + 1 + counts[0], strings.end());
    return true;
}

// In the test's copy: the client's descriptors, folder and environment, and
// the signal state of a fresh process.
void become_test(int conn, Request& req) {
    setpgid(0, 0);
    for (int sig = 1; sig < NSIG; ++sig) {
        signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(conn);
    for (int fd = 0; fd < 3; ++fd) {
        dup2(req.fds[fd], fd);
    }
    for (int fd : req.fds) {
        if (fd > 2) {
            close(fd);
        }
    }
    if (chdir(req.cwd.c_str()) != 0) {
        fprintf(stderr, "test fork server: cannot enter %s: %s\n", req.cwd.c_str(),
                strerror(errno));
        _exit(127);
    }
    clearenv();
    for (std::string& e : req.env) {
        putenv(e.data());
    }
}

bool send_all(int conn, const char* data, std::size_t size) {
    return send(conn, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

// A test under way: its client's connection and the test's process.
struct Running {
    int conn;
    pid_t pid;
    int pidfd;
    bool killed = false;
};

int listen_on(const char* name) {
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t len = strlen(name);
    if (listener < 0 || len + 1 >= sizeof addr.sun_path) {
        return -1;
    }
    memcpy(addr.sun_path + 1, name, len);
    // Another client's server holding the name is served instead.
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr),
             socklen_t(offsetof(sockaddr_un, sun_path) + 1 + len)) != 0 ||
        listen(listener, 256) != 0) {
        return -1;
    }
    return listener;
}

// Takes one client's request and forks its test. In the test's copy it
// returns the request; in the server, nullptr (and the test joins `running`).
Request* start_test(int listener, std::vector<Running>& running) {
    const int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
        return nullptr;
    }
    // Only this user's clients: a test runs with the environment it is sent.
    ucred peer{};
    socklen_t peer_len = sizeof peer;
    const timeval patience{2, 0};
    auto* req = new Request;
    if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &peer_len) != 0 || peer.uid != geteuid() ||
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) != 0 ||
        !receive_request(conn, *req)) {
        close(conn);
        delete req;
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(listener);
        for (const Running& r : running) {
            close(r.conn);
            close(r.pidfd);
        }
        become_test(conn, *req);
        return req;
    }
    for (int fd : req->fds) {
        close(fd);
    }
    delete req;
    // A client told nothing runs its test itself.
    const int pidfd = pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (pidfd < 0 || !send_all(conn, &test_fork::STARTED, 1)) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (pidfd >= 0) {
            close(pidfd);
        }
        close(conn);
        return nullptr;
    }
    running.push_back({conn, pid, pidfd});
    return nullptr;
}

// Returns only in a test's copy, with its request. The server tells each
// client how its test ended; a client that goes first (ctest's time limit)
// takes the test's process group with it.
Request* serve(const char* name) {
    const int listener = listen_on(name);
    if (listener < 0) {
        _exit(0);
    }
    signal(SIGCHLD, SIG_DFL);
    preload_gl();
    std::vector<Running> running;
    std::vector<pollfd> watch;
    for (;;) {
        watch.assign(1, {listener, POLLIN, 0});
        for (const Running& r : running) {
            watch.push_back({r.killed ? -1 : r.conn, POLLIN, 0});
            watch.push_back({r.pidfd, POLLIN, 0});
        }
        const int ready = poll(watch.data(), watch.size(), running.empty() ? IDLE_MS : -1);
        if (ready == 0) {
            _exit(0);
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            _exit(1);
        }
        for (std::size_t i = running.size(); i-- > 0;) {
            Running& r = running[i];
            if (watch[1 + 2 * i + 1].revents != 0) {
                int status = 0;
                while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
                }
                if (!r.killed) {
                    char reply[1 + sizeof(int)] = {test_fork::FINISHED};
                    memcpy(reply + 1, &status, sizeof status);
                    send_all(r.conn, reply, sizeof reply);
                }
                close(r.conn);
                close(r.pidfd);
                running.erase(running.begin() + std::ptrdiff_t(i));
            } else if (watch[1 + 2 * i].revents != 0) {
                kill(-r.pid, SIGKILL);
                kill(r.pid, SIGKILL);
                r.killed = true;
            }
        }
        if (watch[0].revents != 0) {
            if (Request* req = start_test(listener, running)) {
                return req;
            }
        }
    }
}

// Set in a test's copy: the arguments its client ran the program with.
Request* forked = nullptr;

// Before the program's own static objects: a server serves, and a test's
// copy goes on to make them afresh.
__attribute__((constructor(101))) void serve_when_asked(int argc, char** argv, char**) {
    if (argc == 3 && strcmp(argv[1], test_fork::SERVER_FLAG) == 0) {
        forked = serve(argv[2]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (forked == nullptr) {
        return run_tests(argc, argv);
    }
    std::vector<char*> args;
    for (std::string& a : forked->args) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    const int code = run_tests(int(forked->args.size()), args.data());
    // A test's copy ends without running the static destructors: a thread the
    // program leaves detached (a hub download, the picture cache's pruning)
    // may still be using what they would destroy. The test support's folders
    // went at the end of the tests.
    fflush(nullptr);
    _exit(code);
}
