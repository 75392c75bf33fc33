// TCP sockets and frames of the remote wire (POSIX).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "Variant.h"
#include "Wire.h"

namespace fis::remote {

// A failure of the connection itself (refused, reset, closed).
class SocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Socket& operator=(Socket&& o) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  static Socket connectTo(const std::string& host, int port);  // raises SocketError
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();
  void shutdownBoth();

  void sendAll(const void* data, size_t n);  // raises SocketError
  // Reads exactly n bytes; false on a clean end of stream before the first byte.
  bool recvExact(void* data, size_t n);

  // Frames: a u32 length and the payload. readFrame answers nullopt at a clean end of
  // stream between frames; a cut frame raises FrameError, an oversized one FrameTooLarge
  // with its payload left unread (skipBytes passes over it).
  void writeFrame(const com::Bytes& payload);
  std::optional<com::Bytes> readFrame(uint32_t maxSize);
  void skipBytes(uint64_t n);  // raises SocketError when the stream ends first

  std::string peerName() const;

 private:
  int fd_ = -1;
};

class Listener {
 public:
  // Binds HOST:PORT (port 0 picks a free one); raises SocketError.
  Listener(const std::string& host, int port);
  ~Listener();
  int port() const { return port_; }
  // Waits up to `timeoutMs` for a client; an invalid Socket when none came.
  Socket accept(int timeoutMs);
  void close();

 private:
  int fd_ = -1;
  int port_ = 0;
};

// "HOST:PORT", "[v6]:PORT" or "PORT"; raises std::invalid_argument.
void parseHostPort(const std::string& text, std::string& host, int& port);

}  // namespace fis::remote
