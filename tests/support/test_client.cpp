// Runs one test of a test program the way ctest would, but in a fresh fork of
// the program instead of a fresh start: most of a short test's time is the
// loading of the program's libraries (and, for a test with a window, of the
// GL driver and its compiler). The first client of a program starts the
// program as its fork server; the server forks a copy for each test, whose
// output goes straight to this client's descriptors and whose exit status
// (or signal) becomes this client's.
//   morvek_test_client PROGRAM ARGS...
// Listing the tests, a death test's child and MORVEK_TEST_FORK=0 run the
// program directly; so does any failure to reach a server.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/fork_protocol.h"

extern char** environ;

namespace {

[[noreturn]] void run_directly(char** program) {
    execv(program[0], program);
    fprintf(stderr, "morvek_test_client: cannot run %s: %s\n", program[0], strerror(errno));
    _exit(127);
}

bool wants_direct_run(int argc, char** argv) {
    const char* fork_env = getenv("MORVEK_TEST_FORK");
    if (fork_env != nullptr && strcmp(fork_env, "0") == 0) {
        return true;
    }
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--gtest_list_tests") == 0 ||
            strncmp(argv[i], "--gtest_internal_", 17) == 0) {
            return true;
        }
    }
    return false;
}

// One server per user and per build of the program: a relinked program gets
// a server of its own, and the old one ends when idle.
std::string server_name(const struct stat& st) {
    char name[128];
    snprintf(name, sizeof name, "morvek-tests-%u-%llx-%llx-%lld.%09ld-%lld", unsigned(geteuid()),
             (unsigned long long)st.st_dev, (unsigned long long)st.st_ino,
             (long long)st.st_mtim.tv_sec, st.st_mtim.tv_nsec, (long long)st.st_size);
    return name;
}

int connect_to(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path + 1, name.data(), name.size());
    const auto len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the server detached from this client: its own session, no
// descriptor of ctest's (ctest waits for its pipes to close).
void start_server(const char* program, const std::string& name) {
    const pid_t pid = fork();
    if (pid < 0) {
        return;
    }
    if (pid == 0) {
        setsid();
        if (fork() != 0) {
            _exit(0);
        }
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) {
            dup2(null, fd);
        }
        close_range(3, ~0U, 0);
        execl(program, program, test_fork::SERVER_FLAG, name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

int reach_server(const char* program, const std::string& name) {
    int fd = connect_to(name);
    if (fd >= 0) {
        return fd;
    }
    // Clients starting at once may each start a server: all but one fail to
    // take the name and end.
    start_server(program, name);
    const timespec pause{0, 5'000'000};
    for (int tries = 0; tries < 2000 && fd < 0; ++tries) {
        nanosleep(&pause, nullptr);
        fd = connect_to(name);
    }
    return fd;
}

bool send_request(int fd, int argc, char** program) {
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
        return false;
    }
    cwd.resize(strlen(cwd.c_str()));
    uint32_t counts[2] = {uint32_t(argc), 0};
    for (char** e = environ; *e != nullptr; ++e) {
        ++counts[1];
    }
    std::string data(reinterpret_cast<const char*>(counts), sizeof counts);
    data.append(cwd).push_back('\0');
    for (int i = 0; i < argc; ++i) {
        data.append(program[i]).push_back('\0');
    }
    for (char** e = environ; *e != nullptr; ++e) {
        data.append(*e).push_back('\0');
    }
    if (data.size() > test_fork::MAX_REQUEST) {
        return false;
    }
    test_fork::Packet packet(data.data(), data.size());
    cmsghdr* cm = CMSG_FIRSTHDR(&packet.msg);
    cm->cmsg_level = SOL_SOCKET;
    cm->cmsg_type = SCM_RIGHTS;
    cm->cmsg_len = CMSG_LEN(test_fork::PASSED_FDS * sizeof(int));
    const int fds[test_fork::PASSED_FDS] = {0, 1, 2};
    memcpy(CMSG_DATA(cm), fds, sizeof fds);
    return sendmsg(fd, &packet.msg, MSG_NOSIGNAL) == ssize_t(data.size());
}

ssize_t receive(int fd, char* buf, std::size_t size) {
    ssize_t n;
    do {
        n = recv(fd, buf, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Ends this client the way the test ended.
[[noreturn]] void end_as(int status) {
    if (WIFEXITED(status)) {
        _exit(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(sig, SIG_DFL);
        raise(sig);
        _exit(128 + sig);
    }
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: morvek_test_client PROGRAM [ARGS...]\n");
        return 2;
    }
    char** program = argv + 1;
    struct stat st {};
    if (wants_direct_run(argc, argv) || stat(program[0], &st) != 0) {
        run_directly(program);
    }
    const int fd = reach_server(program[0], server_name(st));
    if (fd < 0 || !send_request(fd, argc - 1, program)) {
        run_directly(program);
    }
    char reply[1 + sizeof(int)];
    // A server that ends before the test starts (it was going idle) leaves
    // the test to be run here.
    if (receive(fd, reply, sizeof reply) != 1 || reply[0] != test_fork::STARTED) {
        close(fd);
        run_directly(program);
    }
    if (receive(fd, reply, sizeof reply) != ssize_t(sizeof reply) ||
        reply[0] != test_fork::FINISHED) {
        fprintf(stderr, "morvek_test_client: the fork server lost the test\n");
        return 1;
    }
    int status;
    memcpy(&status, reply + 1, sizeof status);
    end_as(status);
}
