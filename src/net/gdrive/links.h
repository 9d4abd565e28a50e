// The maker's fixed addresses beside the game archive's: the web guide pages
// on installing the older game and the community chat invite. Set with the
// archive's hosts in the build's configuration.
#pragma once

#include <string_view>

namespace gdrive::links {

// The install guide page, in Russian or in English.
std::string_view guide(bool russian);
std::string_view chat_invite();

}  // namespace gdrive::links
