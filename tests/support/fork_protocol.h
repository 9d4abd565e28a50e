// How a test client and its program's fork server talk, over a local
// sequenced-packet socket in the abstract namespace:
//  - the client sends one packet: its standard input, output and error as
//    passed descriptors, and the strings "cwd", then the program's arguments,
//    then the environment, each ended by a NUL; the packet starts with the
//    two counts (arguments, environment) as 32-bit numbers;
//  - the server answers STARTED once the test's process exists, then
//    FINISHED followed by the process's wait status (an int).
// A client that goes away takes its test with it: the server kills the
// test's process group.
#pragma once

#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>

namespace test_fork {

inline constexpr char STARTED = 'R';
inline constexpr char FINISHED = 'S';
// The first argument that makes a test program its own fork server; the
// second is the socket's name.
inline constexpr const char* SERVER_FLAG = "--morvek-fork-server";
// The largest request: arguments and environment together.
inline constexpr std::size_t MAX_REQUEST = 192 * 1024;

// The descriptors a request passes: standard input, output and error.
inline constexpr std::size_t PASSED_FDS = 3;

// A message over `size` bytes at `data`, with room for the passed descriptors.
struct Packet {
    iovec iov;
    alignas(cmsghdr) char control[CMSG_SPACE(PASSED_FDS * sizeof(int))]{};
    msghdr msg{};

    Packet(void* data, std::size_t size) : iov{data, size} {
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
    }
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;
};

}  // namespace test_fork
