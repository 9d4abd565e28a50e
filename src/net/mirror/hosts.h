// The kinds of host the program downloads from and the mirror copies between
// them: the maker's public files live on GitHub and, under `/hub`, on the own
// server.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirror {

// The hosts of the build: the own server, GitHub's hosts and the maker's
// mirrored repositories, with the older game's archive links. Tests point
// them at loopback with `set_hosts`.
struct Hosts {
    // The own server's host name; empty when the build names none. A host
    // named with ":port" matches addresses of that port only.
    std::string own;
    std::string github_web = "github.com";
    std::string github_api = "api.github.com";
    std::string github_assets = "release-assets.githubusercontent.com";
    std::string github_objects = "objects.githubusercontent.com";
    std::string pages_domain = "github.io";
    std::string maker = "quillane";
    std::vector<std::string> repositories{"morvek", "morvek-community"};
    // The older game's archive: "https://" and the host of each of its links.
    std::string game_github = "https://github.com";
    std::string game_own;

    // "https://", the own host and "/hub"; empty without an own host.
    std::string mirror_base() const;
    // The maker's Pages host.
    std::string pages_host() const;

    // The build's settings.
    static Hosts built_in();
};

// The hosts in use, the build's unless `set_hosts` replaced them.
std::shared_ptr<const Hosts> hosts();
void set_hosts(Hosts hosts);

class Host {
  public:
    enum Kind : std::uint8_t { Own, GitHub, Other };

    constexpr Host(Kind kind) : kind_(kind) {}
    constexpr operator Kind() const { return kind_; }

    // Own for an https address of the own server under "/hub/", GitHub for
    // one of GitHub's hosts, Other for everything else.
    static Host of(std::string_view address, const Hosts& hosts);
    static Host of(std::string_view address);

    // "own" or "github", the key of the host's pause state; none for Other.
    std::optional<std::string_view> key() const;

  private:
    Kind kind_;
};

// The host part of an address as log lines show it (case kept).
std::string_view host_of(std::string_view address);

bool mirrored(std::string_view owner, std::string_view repository, const Hosts& hosts);
bool mirrored(std::string_view owner, std::string_view repository);

// The own server's copy of a GitHub address of a mirrored repository.
std::optional<std::string> own_copy(std::string_view address, const Hosts& hosts);
std::optional<std::string> own_copy(std::string_view address);

// The GitHub address that an own-server mirror address copies.
std::optional<std::string> github_copy(std::string_view address, const Hosts& hosts);
std::optional<std::string> github_copy(std::string_view address);

// The address with its mirror copy, GitHub's first when `github_first`.
std::vector<std::string> expand(std::string_view address, bool github_first, const Hosts& hosts);
std::vector<std::string> expand(std::string_view address, bool github_first);

}  // namespace mirror
