// `openssl s_server -WWW` on a free loopback port with a fresh self-signed certificate for
// 127.0.0.1, serving the files of a folder; stopped when destroyed.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

// The constructor makes the key and certificate in the served folder, picks a port, starts openssl
// as a child process and waits until it accepts connections. Failure throws nothing, so callers
// should check running() first.
class SelfSignedHttpsServer {
 public:
  explicit SelfSignedHttpsServer(const std::string& folder) {
    const std::string made =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        folder + "/key.pem' -out '" + folder + "/cert.pem' >/dev/null 2>&1";
    // Leaves pid_ at 0, so running() is false and the destructor has nothing to stop.
    if (std::system(made.c_str()) != 0) return;
    port_ = freePort();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child moves into the folder because -WWW serves files relative to the working
      // directory, and the certificate and key are named relatively too.
      if (::chdir(folder.c_str()) == 0) {
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-WWW", "-accept",
                 std::to_string(port_).c_str(), "-cert", "cert.pem", "-key", "key.pem", nullptr);
      }
      ::_exit(127);
    }
    // Polls every 10 ms, up to 500 times, so it waits about 5 seconds at most.
    for (int i = 0; i < 500 && !accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~SelfSignedHttpsServer() {
    // Also covers a failed fork, where pid_ is -1: kill would take that as every process it may
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
  SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

  bool running() const { return pid_ > 0 && accepts(port_); }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
  }
  // Bound, read and released.
  static int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
  }
  // Tests the port by really connecting, then closes at once without any TLS handshake.
  static bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
  }

  int port_ = 0;
  pid_t pid_ = 0;
};
