// fiscana-appserver's core: a TCP listener that serves each client connection on a thread
// of its own with its own data-access object.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Dispatch.h"
#include "SessionBook.h"
#include "Socket.h"

namespace fis::remote {

struct AppServerOptions {
  std::string host = "127.0.0.1";
  int port = 211;
  std::string configDir;  // the folder of the server's catalogue, with a trailing "/"
  uint32_t maxFrame = kDefaultMaxFrame;
  int maxClients = 512;
};

using CoreFactory = std::function<com::DispatchPtr()>;
using LogFn = std::function<void(const std::string&)>;

class AppServer {
 public:
  AppServer(AppServerOptions options, CoreFactory factory, LogFn log = {});
  ~AppServer();
  void start();  // binds and starts accepting; raises SocketError
  void stop();   // closes the listener and every client connection, joins the threads
  int port() const { return listener_ ? listener_->port() : 0; }
  int activeClients() const { return active_.load(); }
  SessionBook& sessions() { return book_; }

 private:
  struct Client {
    std::thread thread;
    int fd = -1;
    std::atomic<bool> done{false};
  };
  void acceptLoop();
  void serve(Client* client, Socket sock);
  void reap(bool all);
  void log(const std::string& line) const;

  AppServerOptions options_;
  CoreFactory factory_;
  LogFn log_;
  SessionBook book_;
  std::unique_ptr<Listener> listener_;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> active_{0};
  std::mutex clientsMu_;
  std::list<std::unique_ptr<Client>> clients_;
};

}  // namespace fis::remote
