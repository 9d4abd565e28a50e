/*
 * Answers fixed addresses from macros that the build may define, each with a fallback here for a
 * build that leaves it out, so a changed address takes effect only once this code is compiled
 * again.
 */
#include "net/gdrive/links.h"

#ifndef MORVEK_GUIDE_EN
#define MORVEK_GUIDE_EN ""
#endif
#ifndef MORVEK_GUIDE_RU
#define MORVEK_GUIDE_RU ""
#endif
#ifndef MORVEK_CHAT_INVITE
#define MORVEK_CHAT_INVITE ""
#endif
#ifndef MORVEK_WHAT_WE_SEND
#define MORVEK_WHAT_WE_SEND ""
#endif
#ifndef MORVEK_STUDIO_GUIDE
#define MORVEK_STUDIO_GUIDE ""
#endif

namespace gdrive::links {

std::string_view guide(bool russian) {
    return russian ? std::string_view(MORVEK_GUIDE_RU) : std::string_view(MORVEK_GUIDE_EN);
}

std::string_view chat_invite() {
    return MORVEK_CHAT_INVITE;
}

std::string_view what_we_send() {
    return MORVEK_WHAT_WE_SEND;
}

std::string_view studio_guide() {
    return MORVEK_STUDIO_GUIDE;
}

}  // namespace gdrive::links
