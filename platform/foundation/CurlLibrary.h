// libcurl, opened on first use: with TLS, HTTP/2, IDN, Kerberos and LDAP behind it, its
// dependency tree is a large share of what a process would otherwise map at start, and only
// network work and URL parsing need it. Every libcurl call in this tree goes through this
// table (`CurlLibrary::api().curl_easy_init()`); entry points call `load` first and answer
// with an error when it is missing. A new function is added to the list.
#pragma once

#include <curl/curl.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup)         \
  X(curl_easy_getinfo)         \
  X(curl_easy_init)            \
  X(curl_easy_pause)           \
  X(curl_easy_perform)         \
  X(curl_easy_reset)           \
  X(curl_easy_setopt)          \
  X(curl_easy_strerror)        \
  X(curl_free)                 \
  X(curl_global_init)          \
  X(curl_multi_add_handle)     \
  X(curl_multi_cleanup)        \
  X(curl_multi_info_read)      \
  X(curl_multi_init)           \
  X(curl_multi_perform)        \
  X(curl_multi_poll)           \
  X(curl_multi_remove_handle)  \
  X(curl_multi_wakeup)         \
  X(curl_slist_append)         \
  X(curl_slist_free_all)       \
  X(curl_url)                  \
  X(curl_url_cleanup)          \
  X(curl_url_get)              \
  X(curl_url_set)

class CurlLibrary {
 public:
#define ORVO_CURL_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_CURL_FUNCTIONS(ORVO_CURL_MEMBER)
#undef ORVO_CURL_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const CurlLibrary* load(std::string* error = nullptr) {
    return LoadedTable<CurlLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`, or holding handles the
  // library made; a missing library here ends the process.
  static const CurlLibrary& api() {
    return LoadedTable<CurlLibrary>::api();
  }

 private:
  friend class LoadedTable<CurlLibrary>;
  static constexpr const char* kLibraryName = "libcurl";
  bool bind(std::string& error);
};
