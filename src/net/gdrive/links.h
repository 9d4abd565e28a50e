// The maker's fixed addresses beside the game archive's: the web guide pages
// on installing the older game, the community chat invite, the page that
// explains what telemetry sends and the studio's guide. Set with the archive's hosts in the build's
// configuration.
#pragma once

#include <string_view>

namespace gdrive::links {

// The install guide page, in Russian or in English.
std::string_view guide(bool russian);
std::string_view chat_invite();
// The page named by the telemetry consent question.
std::string_view what_we_send();
// The studio start page's guide to making packages.
std::string_view studio_guide();

}  // namespace gdrive::links
