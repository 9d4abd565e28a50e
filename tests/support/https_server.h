// An HTTPS server on 127.0.0.1 for tests that run the real curl: a small
// Python server with a certificate made at start, which curl trusts through
// CURL_CA_BUNDLE. A leading "/hub" of a path is dropped, so the server also
// stands for the own server's mirror area.
//
// GET of a file of its folder: 200 with an ETag and a Last-Modified, 304 for
// a matching If-None-Match or a later If-Modified-Since, 206 with
// Content-Range for a "Range: bytes=a-" or "bytes=a-b" (unless started with
// `ranges = false`; a range is read alone, its ETag kept per file version).
//   /nolength/NAME     the file without a Content-Length, ended by closing
//   /redirect/K/REST   301 to /redirect/K-1/REST, at K = 1 to /REST
//   /status/N?retry-after=S   status N (with Retry-After S)
//   /close             the connection closed without a reply (also POST)
//   /slow...           one byte every 50 ms, never ending
//   /drip...           20 bytes, one every 50 ms
//   /to-http           302 to a plain http address
// POST /echo?status=N&retry-after=S answers N (200 by default) with the
// request's body.
// A GET of a path given a scripted answer (`answer`: 429 or 503 with a
// Retry-After, a 200 with other bytes, ...) takes the first one left for
// that path, the query and a leading "/hub" left out; once they are used up
// the path is served as before.
// GET and POST of /v1/..., and every PUT and DELETE: the next reply of the
// script (`script`), or 599 with the body "no scripted reply" when it has
// none left. Once given a cloud state (`cloud`), those requests are answered
// by a small stateful cloud instead (tests/support/cloud_server.h), which
// also acknowledges the telemetry posts (a crash report with an id "crash-N"),
// unless a fault planted for that method and path (`fault`: a status, a cut
// connection, a held or slow answer) answers first.
//
// Every request is logged (`requests`): method, raw path, headers, the
// status answered (0 when none was) and, for /echo and /v1/, its body.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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
import email.utils, hashlib, http.server, json, os, ssl, sys, threading, time, urllib.parse
root, cert, key, log_path, ranges = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == 'ranges'
script_path = os.path.join(os.path.dirname(log_path), 'script')
cloud_path = os.path.join(os.path.dirname(log_path), 'cloud')
fault_path = os.path.join(os.path.dirname(log_path), 'faults')
release_path = os.path.join(os.path.dirname(log_path), 'release')
answers_path = os.path.join(os.path.dirname(log_path), 'answers')
log_lock = threading.Lock()
digests = {}

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def note(self, status, body=b''):
        lines = [self.command + '\t' + self.path + '\t' + str(status) + '\t' + body.hex()]
        for name, value in self.headers.items():
            lines.append(name + '\t' + value)
        with log_lock:
            with open(log_path, 'a') as log:
                log.write('\n'.join(lines) + '\n\n')

    # Logged before the reply goes, so that a client that has its reply
    # finds its request in the log.
    def reply(self, status, body=b'', headers=(), received=b''):
        self.note(status, received)
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if status != 304:
            self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if status != 304:
            self.wfile.write(body)

    def target(self):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        if path.startswith('/hub/'):
            path = path[4:]
        return path, urllib.parse.parse_qs(parts.query)

    # The next scripted reply: "status<TAB>retry-after or -<TAB>body in hex"
    # lines, the first taken.
    def api(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        if os.path.exists(cloud_path):
            return self.cloud(body)
        with log_lock:
            lines = open(script_path).read().splitlines() if os.path.exists(script_path) else []
            if lines:
                open(script_path, 'w').write(''.join(line + '\n' for line in lines[1:]))
        status, retry, reply = 599, '-', b'no scripted reply'
        if lines:
            status, retry, hex_body = lines[0].split('\t')
            status, reply = int(status), bytes.fromhex(hex_body)
        # Logged before the reply goes, so that a client that has its reply
        # finds its request in the log.
        self.note(status, body)
        self.send_response(status)
        if retry != '-':
            self.send_header('Retry-After', retry)
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    # The stateful cloud: the first fault line of this method and path
    # ("method<TAB>path<TAB>status<TAB>retry-after or -<TAB>body in hex<TAB>hold"),
    # taken, answers instead: status 0 closes the connection without a reply,
    # a held one waits until the file "release" exists, "slow:MS" waits that
    # many milliseconds. Otherwise the cloud's state (JSON in the file "cloud") answers
    # and changes.
    def cloud(self, body):
        path = urllib.parse.urlsplit(self.path).path
        fault = None
        with log_lock:
            lines = open(fault_path).read().splitlines() if os.path.exists(fault_path) else []
            for i, line in enumerate(lines):
                method, where, rest = line.split('\t', 2)
                if method == self.command and where == path:
                    fault = rest.split('\t')
                    del lines[i]
                    open(fault_path, 'w').write(''.join(l + '\n' for l in lines))
                    break
        if fault:
            status, retry, hex_body, hold = fault
            self.note(int(status), body)
            if status == '0':
                self.close_connection = True
                return
            while hold == 'hold' and not os.path.exists(release_path):
                time.sleep(0.01)
            if hold.startswith('slow:'):
                time.sleep(int(hold[5:]) / 1000)
            headers = [] if retry == '-' else [('Retry-After', retry)]
            return self.answer(int(status), bytes.fromhex(hex_body), headers)
        with log_lock:
            with open(cloud_path, encoding='utf-8') as kept:
                state = json.load(kept)
            status, reply = self.serve(state, path, body)
            with open(cloud_path, 'w', encoding='utf-8') as out:
                json.dump(state, out, ensure_ascii=False)
        self.note(status, body)
        if isinstance(reply, (dict, list)):
            reply = json.dumps(reply, ensure_ascii=False, separators=(',', ':')).encode()
        self.answer(status, reply)

    def answer(self, status, reply, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def serve(self, state, path, body):
        m = self.command
        if m == 'POST' and path == '/v1/crash':
            state['crashes'] = state.get('crashes', 0) + 1
            return 200, {'ok': True, 'id': 'crash-%d' % state['crashes']}
        if m == 'POST' and path in ('/v1/ping', '/v1/out', '/v1/events', '/v1/perf',
                                    '/v1/battles', '/v1/install/delete'):
            return 200, {'ok': True}
        keyed = not (path == '/v1/link/redeem' or (path == '/v1/account' and m == 'POST'))
        if keyed and self.headers.get('x-morvek-key') is None:
            return 401, {'error': 'no key'}
        saves = state.setdefault('saves', [])
        used = lambda: sum(s['meta']['size'] for s in saves)
        if path == '/v1/saves' and m == 'GET':
            return 200, {'saves': [{'id': s['id'], 'meta': s['meta']} for s in saves],
                         'used_bytes': used(), 'quota_bytes': 20971520}
        if path == '/v1/saves' and m == 'PUT':
            n = int.from_bytes(body[:4], 'little')
            meta = json.loads(body[4:4 + n].decode())
            state['next'] = state.get('next', 0) + 1
            new_id = 'up-%d' % state['next']
            saves.append({'id': new_id, 'meta': meta, 'body': body[4 + n:].hex()})
            return 200, {'id': new_id, 'used_bytes': used()}
        if path.startswith('/v1/saves/'):
            wanted = urllib.parse.unquote(path[10:])
            found = [s for s in saves if s['id'] == wanted]
            if not found:
                return 404, {'error': 'no such save'}
            if m == 'DELETE':
                saves.remove(found[0])
                return 200, {'ok': True}
            header = json.dumps(found[0]['meta'], ensure_ascii=False, separators=(',', ':')).encode()
            return 200, len(header).to_bytes(4, 'little') + header + bytes.fromhex(found[0]['body'])
        blank = {'marks': {'schema': 1, 'updated_at': 0, 'maps': {}},
                 'settings': {'schema': 1, 'values': {}},
                 'hub': {'schema': 1, 'updated_at': 0, 'items': []}}
        name = path[4:]
        if name in blank and m == 'GET':
            return 200, state.get(name) or blank[name]
        if name in blank and m == 'PUT':
            state[name] = json.loads(body.decode())
            return 200, state[name]
        if path == '/v1/bench' and m == 'POST':
            state.setdefault('bench', []).append(json.loads(body.decode()))
            return 200, {'ok': True}
        if path == '/v1/account' and m == 'POST':
            sent = json.loads(body.decode()).get('key')
            state['key'] = sent or state.get('issued_key', '')
            return 200, {'key': state['key']}
        if path == '/v1/account' and m == 'DELETE':
            state['key'] = None
            saves.clear()
            return 200, {'ok': True}
        if path == '/v1/link' and m == 'POST':
            return 200, {'code': 'ABCD-EFGH', 'expires_at': 1767226200}
        if path == '/v1/link/redeem' and m == 'POST':
            return 200, {'key': state.get('issued_key', '')}
        return 404, {'error': 'no such route'}

    def do_PUT(self):
        self.api()

    def do_DELETE(self):
        self.api()

    def do_POST(self):
        path, query = self.target()
        if path.startswith('/v1/'):
            return self.api()
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        if path == '/close':
            self.close_connection = True
            self.note(0)
            return
        status = int(query.get('status', ['200'])[0])
        headers = [('Retry-After', query['retry-after'][0])] if 'retry-after' in query else []
        self.reply(status, body, headers, body)

    # The first scripted answer of this path ("path<TAB>status<TAB>retry-after
    # or -<TAB>body in hex<TAB>hold or -" lines), taken, a held one once the
    # file "release" exists; None when there is none.
    def scripted(self, path):
        with log_lock:
            lines = open(answers_path).read().splitlines() if os.path.exists(answers_path) else []
            found = None
            for i, line in enumerate(lines):
                where, status, retry, hex_body, hold = line.split('\t')
                if where == path:
                    del lines[i]
                    open(answers_path, 'w').write(''.join(l + '\n' for l in lines))
                    found = int(status), retry, bytes.fromhex(hex_body), hold
                    break
        if found is None:
            return None
        while found[3] == 'hold' and not os.path.exists(release_path):
            time.sleep(0.01)
        return found[:3]

    def do_GET(self):
        path, query = self.target()
        if path.startswith('/v1/'):
            return self.api()
        answer = self.scripted(path)
        if answer:
            status, retry, body = answer
            return self.reply(status, body, [] if retry == '-' else [('Retry-After', retry)])
        if path == '/close':
            self.close_connection = True
            self.note(0)
            return
        if path.startswith('/slow'):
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
        wanted = self.headers.get('Range', '')
        if ranges and wanted.startswith('bytes=') and not no_length and not self.conditional():
            return self.ranged(file, wanted[6:])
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
        if ranges and wanted.startswith('bytes='):
            return self.ranged(file, wanted[6:])
        self.reply(200, data, validators + ([('Accept-Ranges', 'bytes')] if ranges else []))

    def conditional(self):
        return 'If-None-Match' in self.headers or 'If-Modified-Since' in self.headers

    # A range is read alone; the file's digest is taken once per version of it.
    def ranged(self, file, wanted):
        info = os.stat(file)
        key = (file, info.st_mtime_ns, info.st_size)
        with log_lock:
            tag = digests.get(key)
        if tag is None:
            with open(file, 'rb') as f:
                tag = '"' + hashlib.sha1(f.read()).hexdigest()[:16] + '"'
            with log_lock:
                digests[key] = tag
        size = info.st_size
        validators = [('ETag', tag),
                      ('Last-Modified', email.utils.formatdate(int(info.st_mtime), usegmt=True))]
        first, _, last = wanted.partition('-')
        first = int(first)
        last = int(last) if last else size - 1
        last = min(last, size - 1)
        if first >= size:
            return self.reply(416, headers=[('Content-Range', 'bytes */%d' % size)])
        with open(file, 'rb') as f:
            f.seek(first)
            data = f.read(last + 1 - first)
        return self.reply(206, data, validators + [
            ('Content-Range', 'bytes %d-%d/%d' % (first, last, size))])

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
    std::string body;  // of /echo and /v1/ requests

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

// One reply of a /v1/ request.
struct Scripted {
    int status = 200;
    std::string body;
    std::optional<std::uint64_t> retry_after;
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
        script_ = dir_ / "script";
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

    // The replies of the next /v1/ requests, one each in order, after those
    // not yet taken.
    void script(const std::vector<Scripted>& replies) const {
        std::string lines =
            std::filesystem::exists(script_) ? testing_support::read_file(script_) : std::string();
        for (const auto& r : replies) {
            lines += std::to_string(r.status) + "\t" +
                     (r.retry_after ? std::to_string(*r.retry_after) : std::string("-")) + "\t" +
                     hex(r.body) + "\n";
        }
        testing_support::write_file(script_, lines);
    }

    // Turns /v1/ into the stateful cloud, holding `state` (JSON).
    void cloud(const std::string& state) const { testing_support::write_file(cloud_file(), state); }
    // The cloud's state as it is now.
    std::string cloud() const { return testing_support::read_file(cloud_file()); }
    // The next request of this method and path (query left out) answered
    // with `reply` instead of the cloud: status 0 closes the connection
    // without a reply; a held one is answered only after `release`, though
    // logged at once; one `slow_ms` late is answered after that wait.
    void fault(const std::string& method, const std::string& path, const Scripted& reply,
               bool hold = false, int slow_ms = 0) const {
        const auto file = script_.parent_path() / "faults";
        std::string lines =
            std::filesystem::exists(file) ? testing_support::read_file(file) : std::string();
        lines += method + "\t" + path + "\t" + std::to_string(reply.status) + "\t" +
                 (reply.retry_after ? std::to_string(*reply.retry_after) : std::string("-")) +
                 "\t" + hex(reply.body) + "\t" +
                 (hold          ? std::string("hold")
                  : slow_ms > 0 ? "slow:" + std::to_string(slow_ms)
                                : std::string("-")) +
                 "\n";
        testing_support::write_file(file, lines);
    }
    void release() const { testing_support::write_file(script_.parent_path() / "release", ""); }

    // The next GET of `path` (as the server sees it: no query, no leading
    // "/hub") answered with `reply`, after the answers of that path not yet
    // taken; a path's file is served again once its answers are used up. A
    // held one is answered only after `release`.
    void answer(const std::string& path, const Scripted& reply, bool hold = false) const {
        const auto file = script_.parent_path() / "answers";
        std::string lines =
            std::filesystem::exists(file) ? testing_support::read_file(file) : std::string();
        lines += path + "\t" + std::to_string(reply.status) + "\t" +
                 (reply.retry_after ? std::to_string(*reply.retry_after) : std::string("-")) +
                 "\t" + hex(reply.body) + "\t" + (hold ? "hold" : "-") + "\n";
        testing_support::write_file(file, lines);
    }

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
            std::string body;
            std::getline(head, status, '\t');
            std::getline(head, body);
            request.status = std::atoi(status.c_str());
            for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
                request.body.push_back(
                    static_cast<char>(std::stoi(body.substr(i, 2), nullptr, 16)));
            }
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
    static std::string hex(const std::string& bytes) {
        static constexpr char HEX[] = "0123456789abcdef";
        std::string out;
        for (const char c : bytes) {
            out.push_back(HEX[static_cast<unsigned char>(c) >> 4]);
            out.push_back(HEX[static_cast<unsigned char>(c) & 15]);
        }
        return out;
    }
    std::filesystem::path cloud_file() const { return script_.parent_path() / "cloud"; }

    testing_support::TempDir dir_;
    std::filesystem::path root_;
    std::filesystem::path log_;
    std::filesystem::path script_;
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
