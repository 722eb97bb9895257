/*
 * A small HTTP server that turns a query of escaped JSON into an HTML page carrying that JSON.
 * start() binds the socket and launches the thread; serve() polls for connections and hands each
 * to answer(), which reads the request, checks method and path, and sends what pageForQuery()
 * builds.
 */
#include "host/MVRShortcutServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/NXPluginParamHelper.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/PercentEncoding.h"

namespace {
constexpr int kPollMillis = 100;   // how soon a stop is noticed
constexpr int kReadMillis = 2000;  // a client that sends nothing is dropped
// 2 * 32768 = 65536 bytes. readRequest() tests this before each read of up to 4096 bytes, so a
// request can end at most 4095 bytes above it.
constexpr size_t kMaxRequest = 2 * MVRShortcutServer::kMaxQuery;

std::string escapeHTML(const std::string& text) {
  std::string out;
  // One pass over the input, so the ampersand of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// JSON inside a script element: no character may close the element or open markup.
std::string scriptSafe(const std::string& json) {
  std::string out;
  for (char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else {
      out += c;
    }
  }
  return out;
}

// Gives back whatever arrived by the blank line, the size limit, a timeout, an error or the
// client's close; answer() judges partial text. The timeout starts afresh for each read.
std::string readRequest(int connection) {
  std::string request;
  char buffer[4096];
  pollfd ready{connection, POLLIN, 0};
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest) {
    if (poll(&ready, 1, kReadMillis) <= 0) break;
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  return request;
}

void sendAll(int connection, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error return instead of a SIGPIPE, which would end the process.
    const ssize_t wrote = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return;
    sent += static_cast<size_t>(wrote);
  }
}

std::string response(int status, const std::string& body) {
  const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
  return "HTTP/1.0 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
}  // namespace

MVRShortcutServer& MVRShortcutServer::shared() {
  static MVRShortcutServer server;
  return server;
}

// The thread polls listener_ until it ends, so the join comes before the close.
MVRShortcutServer::~MVRShortcutServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

bool MVRShortcutServer::start() {
  std::lock_guard guard(lock_);
  if (listener_ >= 0) return true;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    std::perror("host: shortcut page server");
    close(fd);
    return false;
  }
  // Set before the thread starts, because serve() reads it at once.
  listener_ = fd;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void MVRShortcutServer::serve() {
  pollfd ready{listener_, POLLIN, 0};
  while (!stopping_) {
    // A timeout or an error leads back to the test of stopping_.
    if (poll(&ready, 1, kPollMillis) <= 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    close(connection);
  }
}

void MVRShortcutServer::answer(int connection) {
  const std::string request = readRequest(connection);
  const size_t lineEnd = request.find("\r\n");
  const std::string line = request.substr(0, lineEnd);
  // The address lies between the first and last space: in "GET /a HTTP/1.0" these are at 3 and 6,
  // giving "/a". With a single space both searches meet and the answer is 400.
  const size_t target = line.find(' ');
  const size_t version = line.rfind(' ');
  if (!line.starts_with("GET ") || target == version) {
    return sendAll(connection, response(400, ""));
  }
  const std::string uri = line.substr(target + 1, version - target - 1);
  const size_t question = uri.find('?');
  if (uri.substr(0, question) != kPath) return sendAll(connection, response(404, ""));
  const std::string query = question == std::string::npos ? "" : uri.substr(question + 1);
  sendAll(connection, response(200, pageForQuery(query)));
}

std::string MVRShortcutServer::pageForQuery(const std::string& query) {
  using Json = nlohmann::ordered_json;
  auto text = PercentEncoding::decode(query);
  Json options = text ? JSONReader::parse(*text) : Json();
  // A query that fails to decode, or holds something other than an object, gives a page carrying
  // {}.
  if (!options.is_object()) options = Json::object();
  const std::string name = NXPluginParamHelper::getStringValueInDict_forKey(options, "name");
  // The replace handler puts U+FFFD in place of invalid UTF-8, where dump() would otherwise throw.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHTML(name) +
         "</title></head><body><script type=\"application/json\" id=\"shortcut\">" +
         scriptSafe(options.dump(-1, ' ', false, Json::error_handler_t::replace)) +
         "</script></body></html>";
}
