// An HTTPS server on 127.0.0.1 for tests that run the real curl: a small
// Python server with a certificate made at start, which curl trusts through
// CURL_CA_BUNDLE. A leading "/hub" of a path is dropped, so the server also
// stands for the own server's mirror area.
//
// GET of a file of its folder: 200 with an ETag and a Last-Modified, 304 for
// a matching If-None-Match or a later If-Modified-Since, 206 with
// Content-Range for a "Range: bytes=a-" or "bytes=a-b" (unless started with
// `ranges = false`).
//   /nolength/NAME     the file without a Content-Length, ended by closing
//   /redirect/K/REST   301 to /redirect/K-1/REST, at K = 1 to /REST
//   /status/N?retry-after=S   status N (with Retry-After S)
//   /close             the connection closed without a reply (also POST)
//   /slow              one byte every 50 ms, never ending
//   /drip...           20 bytes, one every 50 ms
//   /to-http           302 to a plain http address
// POST /echo?status=N&retry-after=S answers N (200 by default) with the
// request's body.
//
// Every request is logged (`requests`): method, raw path, headers and the
// status answered (0 when none was).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/support.h"

extern char** environ;

namespace test_https {

inline constexpr const char* SERVER_PY = R"PY(
import email.utils, hashlib, http.server, os, ssl, sys, threading, time, urllib.parse
root, cert, key, log_path, ranges = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == 'ranges'
log_lock = threading.Lock()

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def note(self, status):
        lines = [self.command + '\t' + self.path + '\t' + str(status)]
        for name, value in self.headers.items():
            lines.append(name + '\t' + value)
        with log_lock:
            with open(log_path, 'a') as log:
                log.write('\n'.join(lines) + '\n\n')

    def reply(self, status, body=b'', headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if status != 304:
            self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if status != 304:
            self.wfile.write(body)
        self.note(status)

    def target(self):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        if path.startswith('/hub/'):
            path = path[4:]
        return path, urllib.parse.parse_qs(parts.query)

    def do_POST(self):
        path, query = self.target()
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        if path == '/close':
            self.close_connection = True
            self.note(0)
            return
        status = int(query.get('status', ['200'])[0])
        headers = [('Retry-After', query['retry-after'][0])] if 'retry-after' in query else []
        self.reply(status, body, headers)

    def do_GET(self):
        path, query = self.target()
        if path == '/close':
            self.close_connection = True
            self.note(0)
            return
        if path == '/slow':
            self.send_response(200)
            self.send_header('Content-Length', '100000')
            self.end_headers()
            self.note(200)
            try:
                while True:
                    self.wfile.write(b'x')
                    self.wfile.flush()
                    time.sleep(0.05)
            except Exception:
                return
        if path.startswith('/drip'):
            self.send_response(200)
            self.send_header('Content-Length', '20')
            self.end_headers()
            self.note(200)
            for _ in range(20):
                self.wfile.write(b'd')
                self.wfile.flush()
                time.sleep(0.05)
            return
        if path == '/to-http':
            return self.reply(302, headers=[('Location', 'http://127.0.0.1:1/x')])
        if path.startswith('/status/'):
            headers = [('Retry-After', query['retry-after'][0])] if 'retry-after' in query else []
            return self.reply(int(path[8:].split('/')[0]), headers=headers)
        if path.startswith('/redirect/'):
            count, _, rest = path[10:].partition('/')
            count = int(count)
            where = '/' + rest if count <= 1 else '/redirect/%d/%s' % (count - 1, rest)
            return self.reply(301, headers=[('Location', where)])
        no_length = path.startswith('/nolength/')
        if no_length:
            path = path[9:]
        file = os.path.join(root, urllib.parse.unquote(path).lstrip('/'))
        if not os.path.isfile(file):
            return self.reply(404)
        data = open(file, 'rb').read()
        modified = int(os.path.getmtime(file))
        validators = [('ETag', '"' + hashlib.sha1(data).hexdigest()[:16] + '"'),
                      ('Last-Modified', email.utils.formatdate(modified, usegmt=True))]
        if self.headers.get('If-None-Match') == validators[0][1]:
            return self.reply(304, headers=validators)
        since = self.headers.get('If-Modified-Since')
        if since and 'If-None-Match' not in self.headers:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= modified:
                    return self.reply(304, headers=validators)
            except (TypeError, ValueError):
                pass
        if no_length:
            self.send_response(200)
            self.send_header('Connection', 'close')
            self.end_headers()
            self.note(200)
            self.wfile.write(data)
            self.close_connection = True
            return
        wanted = self.headers.get('Range', '')
        if ranges and wanted.startswith('bytes='):
            first, _, last = wanted[6:].partition('-')
            first = int(first)
            last = int(last) if last else len(data) - 1
            last = min(last, len(data) - 1)
            if first >= len(data):
                return self.reply(416, headers=[('Content-Range', 'bytes */%d' % len(data))])
            return self.reply(206, data[first:last + 1], validators + [
                ('Content-Range', 'bytes %d-%d/%d' % (first, last, len(data)))])
        self.reply(200, data, validators + ([('Accept-Ranges', 'bytes')] if ranges else []))

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// One request as the server saw it.
struct Request {
    std::string method;
    std::string path;  // as sent, query included
    int status = 0;    // 0: no reply
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name, ASCII case ignored.
    std::optional<std::string> header(std::string_view name) const {
        const auto lower = [](std::string_view s) {
            std::string out(s);
            for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            return out;
        };
        for (const auto& [n, v] : headers) {
            if (lower(n) == lower(name)) return v;
        }
        return std::nullopt;
    }
};

struct Options {
    bool ranges = true;
};

// Runs `words` without a shell and waits for it; true on exit status 0.
inline bool run_quietly(std::vector<std::string> words) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Server {
  public:
    explicit Server(Options options = {}) {
        const auto cert = dir_ / "cert.pem";
        const auto key = dir_ / "key.pem";
        root_ = dir_ / "files";
        log_ = dir_ / "requests.log";
        std::filesystem::create_directories(root_);
        testing_support::write_file(log_, "");
        testing_support::write_file(dir_ / "server.py", SERVER_PY);
        if (!run_quietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                          "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                          key.string(), "-out", cert.string()})) {
            return;
        }

        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> words{"python3",
                                       (dir_ / "server.py").string(),
                                       root_.string(),
                                       cert.string(),
                                       key.string(),
                                       log_.string(),
                                       options.ranges ? "ranges" : "no-ranges"};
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

    // The requests so far, in the order they were answered.
    std::vector<Request> requests() const {
        std::vector<Request> out;
        std::istringstream in(testing_support::read_file(log_));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            Request request;
            std::istringstream head(line);
            std::string status;
            std::getline(head, request.method, '\t');
            std::getline(head, request.path, '\t');
            std::getline(head, status);
            request.status = std::atoi(status.c_str());
            while (std::getline(in, line) && !line.empty()) {
                const auto tab = line.find('\t');
                request.headers.emplace_back(line.substr(0, tab),
                                             tab == std::string::npos ? "" : line.substr(tab + 1));
            }
            out.push_back(std::move(request));
        }
        return out;
    }

  private:
    testing_support::TempDir dir_;
    std::filesystem::path root_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::optional<testing_support::EnvVar> bundle_;
};

// A program named "curl" in a folder put first on PATH for the object's
// lifetime: a shell script of the given text (after "#!/bin/sh"). `REAL_CURL`
// in the script names the curl that was on PATH before.
class CurlOnPath {
  public:
    explicit CurlOnPath(const std::string& script) {
        std::string real = "curl";
        for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
            if (std::filesystem::exists(std::filesystem::path(folder) / "curl")) {
                real = std::string(folder) + "/curl";
                break;
            }
        }
        const auto program = dir_ / "curl";
        testing_support::write_file(program,
                                    "#!/bin/sh\nREAL_CURL='" + real + "'\n" + script + "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        path_.emplace("PATH", dir_.path().string() + (old ? std::string(":") + old : ""));
    }
    const testing_support::TempDir& dir() const { return dir_; }

  private:
    testing_support::TempDir dir_;
    std::optional<testing_support::EnvVar> path_;
};

}  // namespace test_https
