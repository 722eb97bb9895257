#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a connection sends: fixed when the transfer starts, so the network thread owns a copy.
struct KJNetRequest {
  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::string body;
  std::string username;
  std::string password;
  bool verifyTLS = true;
  double timeout = 0;         // seconds for the whole exchange, redirects included; 0 for none
  double connectTimeout = 0;  // seconds to reach the server; 0 for libcurl's own bound
  // Bytes of body, counted after content decoding (a small gzip body may inflate to gigabytes),
  // beyond which the exchange fails; 0 for no limit.
  std::uint64_t maxBodyBytes = 0;

  struct Refusal {
    long code;  // NSURLErrorDomain
    std::string reason;
  };

  // Why the request may not go out, if so. A method must be an HTTP token, header names
  // tokens, and no header may hold CR, LF or NUL, so that nothing from a page can add lines
  // to the request; the address must be an http or https URL.
  std::optional<Refusal> refusal() const;
};
