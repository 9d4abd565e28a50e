// An HTTPS server on 127.0.0.1 for tests that run the real curl: a small
// Python server with a certificate made at start, which curl trusts through
// CURL_CA_BUNDLE. It serves the files of its folder; "/slow" trickles one
// byte every 50 ms and never ends; any path under "/drip" sends 20 bytes, one
// every 50 ms; "/status/N…" answers status N; "/to-http" redirects to a plain
// http address.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/support.h"

extern char** environ;

namespace test_https {

inline constexpr const char* SERVER_PY = R"PY(
import http.server, os, ssl, sys, time
root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        if self.path == '/slow':
            self.send_response(200)
            self.send_header('Content-Length', '100000')
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b'x')
                    self.wfile.flush()
                    time.sleep(0.05)
            except Exception:
                return
        if self.path.startswith('/drip'):
            self.send_response(200)
            self.send_header('Content-Length', '20')
            self.end_headers()
            for _ in range(20):
                self.wfile.write(b'd')
                self.wfile.flush()
                time.sleep(0.05)
            return
        if self.path == '/to-http':
            self.send_response(302)
            self.send_header('Location', 'http://127.0.0.1:1/x')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if self.path.startswith('/status/'):
            self.send_response(int(self.path[8:].split('/')[0]))
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        path = os.path.join(root, self.path.lstrip('/'))
        if not os.path.isfile(path):
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        data = open(path, 'rb').read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class Server {
  public:
    Server() {
        const auto cert = dir_ / "cert.pem";
        const auto key = dir_ / "key.pem";
        root_ = dir_ / "files";
        std::filesystem::create_directories(root_);
        testing_support::write_file(dir_ / "server.py", SERVER_PY);
        const std::string make_cert =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
        if (std::system(make_cert.c_str()) != 0) return;

        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> words{"python3", (dir_ / "server.py").string(), root_.string(),
                                       cert.string(), key.string()};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int started = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (started != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        std::string line;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        close(fds[0]);
        port_ = line.empty() ? 0 : std::atoi(line.c_str());
        bundle_.emplace("CURL_CA_BUNDLE", cert.string());
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool up() const { return port_ > 0; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The folder the server serves.
    const std::filesystem::path& root() const { return root_; }

  private:
    testing_support::TempDir dir_;
    std::filesystem::path root_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::optional<testing_support::EnvVar> bundle_;
};

}  // namespace test_https
