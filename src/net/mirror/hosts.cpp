/*
 * Sorts addresses into the own server, GitHub and everything else, and rewrites an address of a
 * mirrored repository from one of the first two to the other. `Host::of` decides the kind,
 * `own_copy` and `github_copy` rewrite in opposite directions, and `expand` joins them into a list
 * of addresses to try in order. The hosts live in one process-wide record behind a mutex; readers
 * take a shared pointer to an immutable `Hosts`, so a replacement never changes a record being
 * read. The overloads without a `Hosts` argument use the record in force at the call.
 */
#include "net/mirror/hosts.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "base/text_case.h"

#ifndef MORVEK_OWN_HOST
#define MORVEK_OWN_HOST ""
#endif
#ifndef MORVEK_GAME_GITHUB_HOST
#define MORVEK_GAME_GITHUB_HOST "https://github.com"
#endif
#ifndef MORVEK_GAME_OWN_HOST
#define MORVEK_GAME_OWN_HOST ""
#endif

namespace mirror {
namespace {

constexpr std::string_view HTTPS = "https://";

struct Current {
    std::mutex lock;
    std::shared_ptr<const Hosts> hosts = std::make_shared<const Hosts>(Hosts::built_in());
};

// Never destroyed: a fetch thread may still ask for the hosts as the process ends.
Current& current() {
    static Current* const state = new Current;
    return *state;
}

bool starts_with(std::string_view text, std::string_view a, std::string_view b = {}) {
    // The size check comes first because `substr` throws when its start lies past the end of the
    // text. With `b` left empty this tests `a` alone.
    return text.size() >= a.size() + b.size() && text.substr(0, a.size()) == a &&
           text.substr(a.size(), b.size()) == b;
}

// The text after "https://" and `host` and "/", when the address begins so.
std::optional<std::string_view> under(std::string_view address, std::string_view host) {
    if (host.empty()) return std::nullopt;
    if (!starts_with(address, HTTPS, host)) return std::nullopt;
    address.remove_prefix(HTTPS.size() + host.size());
    // The slash makes the host match whole: `github.com` does not match an address on
    // `github.com.example`.
    if (address.empty() || address.front() != '/') return std::nullopt;
    return address.substr(1);
}

// `rest` split at its first N - 1 slashes; none when it has fewer.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> split(std::string_view rest) {
    // For N = 3, "a/b/c/d" gives "a", "b" and "c/d", while "a/b" gives none. The parts are views
    // into the caller's text and live no longer than it.
    std::array<std::string_view, N> out;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        out[i] = rest.substr(0, slash);
        rest.remove_prefix(slash + 1);
    }
    out[N - 1] = rest;
    return out;
}

bool mirrored_repository(std::string_view repository, const Hosts& hosts) {
    return std::find(hosts.repositories.begin(), hosts.repositories.end(), repository) !=
           hosts.repositories.end();
}

std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const auto part : parts) out.append(part);
    return out;
}

}  // namespace

std::string Hosts::mirror_base() const {
    return own.empty() ? std::string() : join({HTTPS, own, "/hub"});
}

std::string Hosts::pages_host() const {
    return join({maker, ".", pages_domain});
}

Hosts Hosts::built_in() {
    Hosts hosts;
    hosts.own = MORVEK_OWN_HOST;
    hosts.game_github = MORVEK_GAME_GITHUB_HOST;
    hosts.game_own = MORVEK_GAME_OWN_HOST;
    return hosts;
}

std::shared_ptr<const Hosts> hosts() {
    auto& state = current();
    const std::lock_guard guard(state.lock);
    return state.hosts;
}

void set_hosts(Hosts hosts) {
    // Built before the lock is taken, so only the pointer swap happens under it; a reader holding
    // the old record keeps it alive until it lets go.
    auto next = std::make_shared<const Hosts>(std::move(hosts));
    auto& state = current();
    const std::lock_guard guard(state.lock);
    state.hosts = std::move(next);
}

Host Host::of(std::string_view address, const Hosts& hosts) {
    if (!starts_with(address, HTTPS)) return Other;
    const std::string_view rest = address.substr(HTTPS.size());
    const auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    const std::string_view path =
        end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    const std::string with_port = base::ascii::lower(authority);
    const std::string host = with_port.substr(0, with_port.find(':'));
    if (host.empty()) return Other;
    // A host of the build named with a port is that port's only.
    const auto is = [&](const std::string& name) { return name == host || name == with_port; };

    // On the own server only paths under "/hub/" are mirror files; its other addresses count as
    // Other and so get no pause and no copy.
    if (!hosts.own.empty() && is(hosts.own)) return starts_with(path, "/hub/") ? Own : Other;
    if (is(hosts.github_web) || is(hosts.github_api) || is(hosts.github_assets) ||
        is(hosts.github_objects)) {
        return GitHub;
    }
    const std::string pages = "." + hosts.pages_domain;
    // The leading dot asks for a real subdomain: `name.github.io` matches, `github.io` and
    // `mygithub.io` do not. Pages of any owner match, not the maker's alone.
    if (host.size() > pages.size() && host.ends_with(pages)) return GitHub;
    return Other;
}

Host Host::of(std::string_view address) {
    // The temporary shared pointer lives to the end of the full expression, which keeps the
    // `Hosts` alive for the whole call; the other short overloads rely on the same.
    return of(address, *hosts());
}

std::optional<std::string_view> Host::key() const {
    switch (kind_) {
        case Own:
            return "own";
        case GitHub:
            return "github";
        case Other:
            break;
    }
    return std::nullopt;
}

std::string_view host_of(std::string_view address) {
    if (address.size() > HTTPS.size() && starts_with(address, HTTPS)) {
        address.remove_prefix(HTTPS.size());
    }
    address = address.substr(0, address.find_first_of("/?#"));
    if (const auto at = address.rfind('@'); at != std::string_view::npos) {
        address.remove_prefix(at + 1);
    }
    return address.substr(0, address.find(':'));
}

bool mirrored(std::string_view owner, std::string_view repository, const Hosts& hosts) {
    return owner == hosts.maker && mirrored_repository(repository, hosts);
}

bool mirrored(std::string_view owner, std::string_view repository) {
    return mirrored(owner, repository, *hosts());
}

// A repository path `{maker}/morvek/a/b` on GitHub becomes `/hub/{maker}/morvek/a/b`, and a Pages
// path `/morvek/a` becomes `/hub/pages/morvek/a`. An address needs all its parts: `{maker}/morvek`
// with nothing after it has no copy.
std::optional<std::string> own_copy(std::string_view address, const Hosts& hosts) {
    const std::string base = hosts.mirror_base();
    if (base.empty()) return std::nullopt;
    if (const auto rest = under(address, hosts.github_web)) {
        const auto parts = split<3>(*rest);
        if (parts && mirrored((*parts)[0], (*parts)[1], hosts)) {
            return join({base, "/", (*parts)[0], "/", (*parts)[1], "/", (*parts)[2]});
        }
        return std::nullopt;
    }
    if (const auto rest = under(address, hosts.pages_host())) {
        const auto parts = split<2>(*rest);
        if (parts && mirrored_repository((*parts)[0], hosts)) {
            return join({base, "/pages/", (*parts)[0], "/", (*parts)[1]});
        }
    }
    return std::nullopt;
}

std::optional<std::string> own_copy(std::string_view address) {
    return own_copy(address, *hosts());
}

std::optional<std::string> github_copy(std::string_view address, const Hosts& hosts) {
    const std::string base = hosts.mirror_base();
    if (base.empty() || !starts_with(address, base, "/")) return std::nullopt;
    const std::string_view rest = address.substr(base.size() + 1);
    if (starts_with(rest, "pages/")) {
        const auto parts = split<2>(rest.substr(6));
        if (parts && mirrored_repository((*parts)[0], hosts)) {
            return join({HTTPS, hosts.pages_host(), "/", (*parts)[0], "/", (*parts)[1]});
        }
        return std::nullopt;
    }
    const auto parts = split<3>(rest);
    if (parts && mirrored((*parts)[0], (*parts)[1], hosts)) {
        return join(
            {HTTPS, hosts.github_web, "/", (*parts)[0], "/", (*parts)[1], "/", (*parts)[2]});
    }
    return std::nullopt;
}

std::optional<std::string> github_copy(std::string_view address) {
    return github_copy(address, *hosts());
}

// The given address is in the list whatever its kind, so the result is never empty; it has two
// entries only when a copy exists. `github_first` changes the order, nothing else.
std::vector<std::string> expand(std::string_view address, bool github_first, const Hosts& hosts) {
    std::optional<std::string> github;
    std::optional<std::string> own;
    switch (Host::of(address, hosts)) {
        case Host::Other:
            return {std::string(address)};
        case Host::GitHub:
            github = std::string(address);
            own = own_copy(address, hosts);
            break;
        case Host::Own:
            github = github_copy(address, hosts);
            own = std::string(address);
            break;
    }
    std::vector<std::string> list;
    for (auto* one : github_first ? std::array{&github, &own} : std::array{&own, &github}) {
        if (*one) list.push_back(std::move(**one));
    }
    return list;
}

std::vector<std::string> expand(std::string_view address, bool github_first) {
    return expand(address, github_first, *hosts());
}

}  // namespace mirror
