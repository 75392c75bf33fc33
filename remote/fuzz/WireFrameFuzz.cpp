// Bytes a client sends to fiscana-appserver: read frame by frame from a socket as the server
// reads them, each request decoded and handled by a client session against a recording
// server object; the reply is encoded and decoded as the connector would. The same bytes are
// also read as replies, as the connector reads a server's answer.
#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <memory>

#include "ClientSession.h"
#include "FuzzTarget.h"
#include "Socket.h"

using namespace fis::remote;
using fis::com::Variant;
using fis::com::VariantList;

namespace {

// Records every call; UserLogin succeeds for any user, GetDBConfig answers a list of account
// sets, and other calls answer their last argument, so that answers carry what came in.
class RecordingCore : public fis::com::Dispatch {
 public:
  Variant invoke(std::string_view method, VariantList& args) override {
    ++calls;
    if (method == "UserLogin" && args.size() == 3) {
      args[2] = Variant::counted({Variant(1), Variant(1), Variant("ADMIN"), Variant("admin"), Variant(0)});
      return Variant(true);
    }
    if (method == "GetDBConfig")
      return Variant::counted({Variant::arrayOf({Variant("srv"), Variant("db"), Variant("sa"), Variant("pw"),
                                                 Variant("001"), Variant("1"), Variant("0")})});
    return args.empty() ? Variant() : args.back();
  }
  bool hasMethod(std::string_view) const override { return true; }
  std::string className() const override { return "RecordingCore"; }
  int calls = 0;
};

constexpr uint32_t kMaxFrame = 1u << 20;
constexpr size_t kMaxInput = 128 * 1024;  // fits a local socket's buffer: no writer thread

}  // namespace

FISCANA_FUZZ_TARGET(wire_frame) {
  if (size > kMaxInput) return 0;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  int buf = 4 * static_cast<int>(kMaxInput);
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
  ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
  Socket client(fds[0]), server(fds[1]);
  try {
    client.sendAll(data, size);
  } catch (const std::exception&) {
    return 0;
  }
  ::shutdown(fds[0], SHUT_WR);

  SessionBook book;
  auto core = std::make_shared<RecordingCore>();
  ClientSession session(core, book, "/nonexistent/");
  for (int frames = 0; frames < 1000; ++frames) {
    std::optional<fis::com::Bytes> payload;
    try {
      payload = server.readFrame(kMaxFrame);
    } catch (const std::exception&) {
      break;  // the server drops such a connection
    }
    if (!payload) break;
    try {
      Request req = decodeRequest(*payload);
      Reply rep = session.handle(std::move(req));
      (void)decodeReply(encodeReply(rep));
    } catch (const std::exception&) {
      try {
        (void)decodeReply(*payload);
      } catch (const std::exception&) {
      }
      break;  // the server closes a connection that sent a malformed request
    }
  }
  return 0;
}
