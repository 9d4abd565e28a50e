/*
 * Supplies the name and value pairs that Curl::send turns into -H arguments for curl.
 */
#include "net/cloud_http/http.h"

#ifndef MORVEK_COMMIT
#define MORVEK_COMMIT "0000000"
#endif

namespace cloud::http {

std::array<std::pair<std::string_view, std::string_view>, 2> build_headers() {
    return {{{"x-morvek-version", VERSION}, {"x-morvek-commit", MORVEK_COMMIT}}};
}

}  // namespace cloud::http
