/*
 * Carries length-prefixed frames over TCP for both ends of the wire. A client gets its Socket from
 * connectTo, a server from Listener::accept, and from then on both use the same calls. writeFrame
 * and readFrame are built on sendAll and recvExact, which hide partial transfers and interrupted
 * system calls. Each Socket or Listener owns one descriptor, with -1 meaning none, and closes it
 * on destruction. Nothing here locks, so two threads writing frames to one Socket must take turns.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fis::remote {

namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Sends small frames at once instead of waiting to fill a packet, and has the system probe idle
// connections. The results are ignored because the connection works without either option.
void setNoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
}

}  // namespace

Socket::~Socket() { close(); }

Socket& Socket::operator=(Socket&& o) noexcept {
  // Without this check a self-assignment would close the descriptor and lose the connection.
  if (this != &o) {
    close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

// Resetting fd_ makes a second call, or the destructor after it, do nothing.
void Socket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Ends traffic both ways but keeps the descriptor open, so a recv blocked in another thread
// returns while the number cannot yet be reused for something else.
void Socket::shutdownBoth() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Tries the resolved addresses in order and returns the first that connects, so a name with an
// unreachable IPv6 address can still be reached over IPv4. If none answers, the error carries the
// reason of the last failed connect.
Socket Socket::connectTo(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0)
    throw SocketError("Cannot resolve " + host + ": " + gai_strerror(rc));
  std::string last = "no address";
  for (addrinfo* a = res; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      freeaddrinfo(res);
      setNoDelay(fd);
      return Socket(fd);
    }
    // Taken before ::close, which may overwrite errno.
    last = std::strerror(errno);
    ::close(fd);
  }
  freeaddrinfo(res);
  throw SocketError("Cannot connect to " + host + ":" + service + ": " + last);
}

void Socket::sendAll(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns writing to a
    // closed connection into an EPIPE error instead of a SIGPIPE that would end the process.
    ssize_t k = ::send(fd_, p, n, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR) continue;
      throw SocketError(errnoText("send"));
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
}

bool Socket::recvExact(void* data, size_t n) {
  char* p = static_cast<char*>(data);
  size_t got = 0;
  while (got < n) {
    ssize_t k = ::recv(fd_, p + got, n - got, 0);
    if (k < 0) {
      if (errno == EINTR) continue;
      throw SocketError(errnoText("recv"));
    }
    if (k == 0) {
      // With n = 4, a stream that ends before any byte gives false, while one that ends after 2
      // bytes throws. Callers rely on this to tell a finished peer from a cut message.
      if (got == 0) return false;
      throw SocketError("connection closed inside a frame");
    }
    got += static_cast<size_t>(k);
  }
  return true;
}

void Socket::writeFrame(const com::Bytes& payload) {
  if (payload.size() > UINT32_MAX) throw FrameError("frame too large");
  uint8_t head[4];
  auto n = static_cast<uint32_t>(payload.size());
  // Lowest byte first whatever the host's byte order: a payload of 300 bytes gets the head 2C 01
  // 00 00.
  for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(n >> (8 * i));
  // Head and payload go out from one buffer, since with TCP_NODELAY a separate send of the head
  // could become a packet of its own.
  com::Bytes buf;
  buf.reserve(4 + payload.size());
  buf.insert(buf.end(), head, head + 4);
  buf.insert(buf.end(), payload.begin(), payload.end());
  sendAll(buf.data(), buf.size());
}

std::optional<com::Bytes> Socket::readFrame(uint32_t maxSize) {
  uint8_t head[4];
  if (!recvExact(head, 4)) return std::nullopt;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(head[i]) << (8 * i);
  // Checked before the allocation, so an oversized length costs no memory. The exception carries
  // the size that skipBytes needs to reach the next frame.
  if (n > maxSize) throw FrameTooLarge(n, maxSize);
  com::Bytes payload(n);
  try {
    // A length of 0 is a valid frame with an empty payload. After the head even a clean end of
    // stream counts as truncation.
    if (n > 0 && !recvExact(payload.data(), n)) throw FrameError("truncated frame");
  } catch (const SocketError& e) {
    throw FrameError(std::string("truncated frame: ") + e.what());
  }
  return payload;
}

void Socket::skipBytes(uint64_t n) {
  char buf[64 * 1024];
  while (n > 0) {
    // Discards in pieces of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928.
    size_t k = static_cast<size_t>(std::min<uint64_t>(n, sizeof buf));
    if (!recvExact(buf, k)) throw SocketError("connection closed inside a frame");
    n -= k;
  }
}

std::string Socket::peerName() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "?";
  char host[NI_MAXHOST], serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  return std::string(host) + ":" + serv;
}

// Listens on the first resolved address that accepts both bind and listen, not on all of them. An
// empty host resolves to the wildcard address.
Listener::Listener(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &res); rc != 0)
    throw SocketError("Cannot resolve " + host + ": " + gai_strerror(rc));
  std::string last = "no address";
  for (addrinfo* a = res; a && fd_ < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 128) == 0) {
      fd_ = fd;
    } else {
      last = std::strerror(errno);
      ::close(fd);
    }
  }
  freeaddrinfo(res);
  if (fd_ < 0) throw SocketError("Cannot listen on " + host + ":" + service + ": " + last);
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  // Asks the system for the bound port, which differs from the requested one when that was 0.
  getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
  port_ = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

Listener::~Listener() { close(); }

void Listener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// A timeout, a closed listener and a failed poll or accept all give an invalid Socket, so callers
// test valid() and cannot tell the cases apart.
Socket Listener::accept(int timeoutMs) {
  if (fd_ < 0) return Socket();
  pollfd p{fd_, POLLIN, 0};
  int rc = ::poll(&p, 1, timeoutMs);
  if (rc <= 0) return Socket();
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return Socket();
  setNoDelay(fd);
  return Socket(fd);
}

// Parts missing from the text leave the caller's values alone: "8080" sets only the port, "srv"
// only the host. An IPv6 address with a port needs brackets, because otherwise the last colon
// splits the text. Both outputs are assigned after the last check, so a throw changes neither.
void parseHostPort(const std::string& text, std::string& host, int& port) {
  std::string h, p;
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) throw std::invalid_argument("bad address: " + text);
    h = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw std::invalid_argument("bad address: " + text);
      p = text.substr(close + 2);
    }
  } else if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    h = text.substr(0, colon);
    p = text.substr(colon + 1);
  } else if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    p = text;
  } else {
    h = text;
  }
  if (!p.empty()) {
    // At most five digits keeps std::stoi within int; 99999 gets this far and is refused by the
    // range check below.
    if (p.find_first_not_of("0123456789") != std::string::npos || p.size() > 5) throw std::invalid_argument("bad port: " + p);
    int v = std::stoi(p);
    if (v < 0 || v > 65535) throw std::invalid_argument("bad port: " + p);
    port = v;
  }
  if (!h.empty()) host = h;
}

}  // namespace fis::remote
