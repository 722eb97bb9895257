#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 (ephemeral port) with routes registered by the test. It
// runs on its own threads from construction until stop() or destruction; every method is safe
// from any thread. Unknown paths answer 404.
class LoopbackHttpServer {
 public:
  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  struct Request {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // without the query
    HeaderList headers;
    std::string body;
    // The first value of a header, name compared without case; empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
  };

  enum class Hold {
    none,
    beforeHead,  // nothing is sent until release()
    afterHead,   // the head (and the first chunk of a chunked body) goes out first
  };

  struct Response {
    int status = 200;
    HeaderList headers;
    // Sent with Content-Length, unless `chunks` is not empty: then chunked, one HTTP chunk
    // each. A Content-Length header given here is sent as is and the connection closes after
    // the body, so a shorter body makes a truncated response.
    std::string body;
    std::vector<std::string> chunks;
    Hold hold = Hold::none;
    // With Hold::afterHead, how many chunks of a chunked body go out before the hold.
    std::size_t chunksBeforeHold = 1;
    // With Hold::afterHead and a chunked body, how many releases it waits for: the first after
    // `chunksBeforeHold` chunks, each further one after one more chunk.
    std::size_t holds = 1;

    static Response text(std::string body, std::string contentType = "text/plain; charset=utf-8");
    static Response redirect(int status, std::string location);
  };
  using Handler = std::function<Response(const Request&)>;

  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void route(const std::string& path, Handler handler);
  void route(const std::string& path, Response response);

  int port() const { return port_; }
  std::string url(const std::string& target = "/") const;

  // Lets every response held at this moment go on; later holds wait for the next release.
  void release();
  // How many responses are waiting for a release now.
  int heldCount() const;
  // Every request received so far, in arrival order.
  std::vector<Request> requests() const;
  // Closes the port and every connection; held responses end unsent. Idempotent.
  void stop();

 private:
  void acceptLoop();
  void serve(int fd);
  bool answer(int fd, const Request& request);
  bool waitForRelease();
  Handler handlerFor(const std::string& path) const;

  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Handler> routes_;
  std::vector<Request> requests_;
  std::set<int> clients_;
  std::vector<std::thread> workers_;
  std::uint64_t releases_ = 0;
  int held_ = 0;
  bool stopping_ = false;
  std::thread acceptor_;
};
