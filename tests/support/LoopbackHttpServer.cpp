/*
 * Runs one acceptor thread that polls the listening socket and starts a worker thread per
 * connection. Each worker reads requests in turn, records them, finds the route's handler and
 * writes its response, pausing where the response asks for a hold. One mutex guards the routes,
 * recorded requests, open sockets, workers and release counter shared by these threads and the
 * test. Stopping first wakes everything that can block, then joins the acceptor, then the workers,
 * and closes the listening socket and pipe last.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/foundation/ASCIIText.h"

namespace {

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the whole test process. A send may take only part of the bytes, hence the loop.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string reasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

// Reads from a connection, keeping what arrives beyond the current request.
class RequestReader {
 public:
  explicit RequestReader(int fd) : fd_(fd) {}

  // Blocks until a whole request has arrived. Gives nullopt when the connection ends or fails
  // first, or when the request line lacks its two spaces.
  std::optional<LoopbackHttpServer::Request> next() {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return std::nullopt;
    }
    LoopbackHttpServer::Request request;
    if (!parseHead(buffer_.substr(0, end), request)) return std::nullopt;
    // The 4 skips the blank line's "\r\n\r\n". What stays in the buffer is the start of the body
    // and perhaps of the next request.
    buffer_.erase(0, end + 4);
    const std::string length = request.header("Content-Length");
    const std::size_t size = length.empty() ? 0 : std::stoul(length);
    while (buffer_.size() < size) {
      if (!fill()) return std::nullopt;
    }
    request.body = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return request;
  }

 private:
  bool fill() {
    char chunk[65536];
    for (;;) {
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
  }

  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
  // "/a?b=1" and the path "/a". Header lines without a colon are skipped.
  static bool parseHead(const std::string& head, LoopbackHttpServer::Request& request) {
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const std::size_t space1 = first.find(' ');
    const std::size_t space2 = first.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    while (lineEnd != std::string::npos) {
      const std::size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      // The head was cut before its blank line, so the last header has no "\r\n" after it and npos
      // takes the rest.
      const std::string line =
          head.substr(start, lineEnd == std::string::npos ? lineEnd : lineEnd - start);
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      request.headers.emplace_back(line.substr(0, colon),
                                   ASCIIText::trimmed(line.substr(colon + 1)));
    }
    return true;
  }

  int fd_;
  std::string buffer_;
};

bool hasHeaderNamed(const LoopbackHttpServer::HeaderList& headers, const std::string& name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
    return ASCIIText::lowercased(header.first) == ASCIIText::lowercased(name);
  });
}

// Builds the status line and headers, and sets closeAfter when the response brings its own
// Content-Length: that length may not match the body, so the connection can't be reused. Otherwise
// a 5-byte body gets "Content-Length: 5" and the connection stays open.
std::string headOf(const LoopbackHttpServer::Response& response, bool& closeAfter) {
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reasonFor(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  closeAfter = hasHeaderNamed(response.headers, "Content-Length");
  if (!response.chunks.empty()) {
    head += "Transfer-Encoding: chunked\r\n";
  } else if (!closeAfter) {
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  }
  if (closeAfter) head += "Connection: close\r\n";
  return head + "\r\n";
}

// The size is in hexadecimal: a piece of 26 bytes starts with "1a\r\n". Pieces must not be empty,
// because a chunk of size 0 ends the body.
std::string chunkOf(const std::string& piece) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  return size + piece + "\r\n";
}

}  // namespace

std::string LoopbackHttpServer::Request::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (ASCIIText::lowercased(key) == ASCIIText::lowercased(name)) return value;
  }
  return "";
}

bool LoopbackHttpServer::Request::hasHeader(const std::string& name) const {
  return hasHeaderNamed(headers, name);
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(std::string body,
                                                                std::string contentType) {
  Response response;
  response.headers = {{"Content-Type", std::move(contentType)}};
  response.body = std::move(body);
  return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect(int status,
                                                                    std::string location) {
  Response response;
  response.status = status;
  response.headers = {{"Location", std::move(location)}};
  response.body = "moved";
  return response;
}

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int pipeFds[2];
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error("loopback server: cannot listen");
  }
  // Binding to port 0 let the kernel choose; getsockname wrote the chosen port back into the
  // address.
  port_ = ntohs(address.sin_port);
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop();
}

void LoopbackHttpServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

void LoopbackHttpServer::route(const std::string& path, Response response) {
  // The handler keeps its own response and returns a copy for each request, so the route can be
  // hit repeatedly.
  route(path, [response = std::move(response)](const Request&) { return response; });
}

std::string LoopbackHttpServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LoopbackHttpServer::release() {
  std::lock_guard lock(mutex_);
  ++releases_;
  released_.notify_all();
}

int LoopbackHttpServer::heldCount() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    // Shutting down makes a worker's blocked recv or send return. The worker still closes the
    // descriptor itself, and does so under this mutex, so no number in the set can already belong
    // to another file.
    for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
    released_.notify_all();
  }
  const char wake = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &wake, 1);
  // Once the acceptor has ended, no more workers can be added, so the list taken below is
  // complete.
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    // Joining happens outside the lock because each worker needs the mutex to finish.
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
  for (int fd : {listener_, wakeRead_, wakeWrite_}) ::close(fd);
}

void LoopbackHttpServer::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    // Checked before the listener so that stopping wins over a waiting connection. After an
    // interrupted poll both revents are still 0 and the loop polls again.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    // A connection accepted while stop() was running missed its shutdown pass; a worker for it
    // could block in recv and stop() would never finish joining.
    if (stopping_) {
      ::close(fd);
      return;
    }
    clients_.insert(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackHttpServer::serve(int fd) {
  // One reader serves the whole connection, since it may already hold bytes of the next request.
  RequestReader reader(fd);
  while (auto request = reader.next()) {
    {
      // Recorded before answering, so a test can see a request whose response is still held.
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }
    if (!answer(fd, *request) || ASCIIText::lowercased(request->header("Connection")) == "close")
      break;
  }
  std::lock_guard lock(mutex_);
  clients_.erase(fd);
  ::close(fd);
}

// Returns whether the connection can take another request: false after a failed send, a stop
// during a hold, or a body whose end is marked by closing.
bool LoopbackHttpServer::answer(int fd, const Request& request) {
  // This is a copy taken under the lock, and it runs without the lock, so a handler may itself
  // call route() or requests().
  const Handler handler = handlerFor(request.path);
  const Response response = handler ? handler(request) : Response{.status = 404, .body = "none"};
  if (response.hold == Hold::beforeHead && !waitForRelease()) return false;
  bool closeAfter = false;
  if (!sendAll(fd, headOf(response, closeAfter))) return false;
  const bool chunked = !response.chunks.empty();
  std::size_t next = 0;
  if (response.hold == Hold::afterHead) {
    for (; chunked && next < std::min(response.chunksBeforeHold, response.chunks.size()); ++next) {
      if (!sendAll(fd, chunkOf(response.chunks[next]))) return false;
    }
    if (!waitForRelease()) return false;
    // With 5 chunks, chunksBeforeHold 1 and holds 3: chunk 0 goes out, then a wait, chunk 1, a
    // wait, chunk 2, a wait. After the third release the loop further down sends chunks 3 and 4.
    for (std::size_t hold = 1; chunked && hold < response.holds && next < response.chunks.size();
         ++hold, ++next) {
      if (!sendAll(fd, chunkOf(response.chunks[next])) || !waitForRelease()) return false;
    }
  }
  // A HEAD response carries the headers but no body, so it ends here.
  if (request.method == "HEAD") return !closeAfter;
  if (!chunked) return sendAll(fd, response.body) && !closeAfter;
  for (; next < response.chunks.size(); ++next) {
    if (!sendAll(fd, chunkOf(response.chunks[next]))) return false;
  }
  return sendAll(fd, "0\r\n\r\n");
}

bool LoopbackHttpServer::waitForRelease() {
  std::unique_lock lock(mutex_);
  // Remembering the count makes only a later release() count: entering at 3, it waits for 4.
  // Earlier releases are not saved up, so a test should see heldCount() rise before releasing.
  const std::uint64_t seen = releases_;
  ++held_;
  released_.wait(lock, [&] { return stopping_ || releases_ > seen; });
  --held_;
  return !stopping_;
}

LoopbackHttpServer::Handler LoopbackHttpServer::handlerFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = routes_.find(path);
  return found == routes_.end() ? nullptr : found->second;
}
