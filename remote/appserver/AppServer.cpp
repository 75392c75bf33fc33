/*
 * Accepts connections on one thread and gives each client a thread that reads a frame, has its
 * ClientSession handle the request and writes the reply. The accept loop, the client threads and
 * stop() meet in the client list, guarded by clientsMu_, and in atomic flags and counts. A client
 * thread marks itself done at its end, and reap() later joins it.
 */
#include "AppServer.h"

#include <sys/socket.h>

#include <cstdio>

#include "ClientSession.h"
#include "OleError.h"
#include "VariantCodec.h"

namespace fis::remote {

AppServer::AppServer(AppServerOptions options, CoreFactory factory, LogFn log)
    : options_(std::move(options)), factory_(std::move(factory)), log_(std::move(log)) {}

AppServer::~AppServer() { stop(); }

void AppServer::log(const std::string& line) const {
  if (log_)
    log_(line);
  else
    std::fprintf(stderr, "fiscana-appserver: %s\n", line.c_str());
}

void AppServer::start() {
  // The listener comes first, so a failed bind throws before any thread exists.
  listener_ = std::make_unique<Listener>(options_.host, options_.port);
  stopping_ = false;
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

void AppServer::stop() {
  // The exchange lets one caller do the shutdown; a later call, such as the destructor's after an
  // explicit stop(), returns at once.
  if (stopping_.exchange(true)) return;
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listener_) listener_->close();
  {
    std::lock_guard lock(clientsMu_);
    for (auto& c : clients_)
      if (!c->done && c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  }
  reap(true);
}

void AppServer::reap(bool all) {
  // Finished clients leave the list under the lock but are joined outside it, so waiting for a
  // thread does not block the list.
  std::list<std::unique_ptr<Client>> finished;
  {
    std::lock_guard lock(clientsMu_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      if (all || (*it)->done) {
        finished.push_back(std::move(*it));
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished)
    if (c->thread.joinable()) c->thread.join();
}

void AppServer::acceptLoop() {
  while (!stopping_) {
    Socket s = listener_->accept(200);
    reap(false);
    if (!s.valid()) continue;
    if (active_.load() >= options_.maxClients) {
      log("refusing " + s.peerName() + ": too many clients");
      continue;
    }
    auto client = std::make_unique<Client>();
    Client* raw = client.get();
    raw->fd = s.fd();
    ++active_;
    {
      std::lock_guard lock(clientsMu_);
      clients_.push_back(std::move(client));
    }
    // The thread is set after the entry is listed, which works because reap() runs on this same
    // thread, or in stop() once this thread is joined.
    raw->thread = std::thread([this, raw, sock = std::move(s)]() mutable { serve(raw, std::move(sock)); });
  }
}

// One client: its data-access object lives and is called on this thread only.
void AppServer::serve(Client* client, Socket sock) {
  std::string peer = sock.peerName();
  try {
    com::DispatchPtr core = factory_();
    ClientSession session(core, book_, options_.configDir);
    while (!stopping_) {
      std::optional<com::Bytes> payload = sock.readFrame(options_.maxFrame);
      if (!payload) break;
      Reply rep = session.handle(decodeRequest(*payload));
      com::Bytes out;
      try {
        out = encodeReply(rep);
      } catch (const std::exception& e) {
        Reply err;
        err.hresult = com::E_UNEXPECTED_;
        err.message = std::string("The result cannot be sent: ") + e.what();
        out = encodeReply(err);
      }
      if (out.size() > options_.maxFrame) {
        // Over the frame limit: the call fails on its own, the client's connection goes on.
        Reply err;
        err.hresult = com::E_UNEXPECTED_;
        err.message = kReplyTooLarge;
        // A login has already recorded its key in book_, so the key must reach the client even
        // when the result does not.
        err.session = rep.session;
        out = encodeReply(err);
      }
      sock.writeFrame(out);
    }
  } catch (const FrameError& e) {
    log("closing " + peer + ": " + e.what());
  } catch (const SocketError& e) {
    log("connection " + peer + " lost: " + e.what());
  } catch (const std::exception& e) {
    log("closing " + peer + ": " + e.what());
  }
  sock.close();
  client->fd = -1;
  --active_;
  // Set last, because from here on reap() may take the entry and wait for this thread to end.
  client->done = true;
}

}  // namespace fis::remote
