// libcurl, loaded at its first use. With the TLS, directory and SSH libraries
// it brings along, linking it would cost every start of the program several
// milliseconds before main, and only a download needs it.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vyre::download {

struct CurlLibrary {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// The library, loaded and initialised once for the whole process; null, with
// the reason in `error`, when it cannot be.
const CurlLibrary* curl_library(std::string* error = nullptr);

}  // namespace vyre::download
