/*
 * Holds the process's message service in a function-local static, guarded by one mutex, and routes
 * showMessage() requests to whichever service is installed at that moment.
 */
#include "MessageService.h"

#include <cstdio>
#include <mutex>

namespace fis::com {

namespace {

class HeadlessMessageService : public MessageService {
 public:
  int show(const MessageRequest& r) override {
    std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
    return r.defaultButton;
  }
};

std::mutex& serviceMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<MessageService>& current() {
  static std::shared_ptr<MessageService> s = std::make_shared<HeadlessMessageService>();
  return s;
}

}  // namespace

MessageService& messageService() {
  std::lock_guard<std::mutex> lock(serviceMutex());
  return *current();
}

std::shared_ptr<MessageService> installMessageService(std::shared_ptr<MessageService> service) {
  std::lock_guard<std::mutex> lock(serviceMutex());
  auto old = current();
  current() = service ? std::move(service) : std::make_shared<HeadlessMessageService>();
  return old;
}

int showMessage(const MessageRequest& request) {
  // The copy keeps the service alive if another thread replaces it meanwhile, and show() runs
  // unlocked, so a box waiting for the user does not block installMessageService().
  std::shared_ptr<MessageService> s;
  {
    std::lock_guard<std::mutex> lock(serviceMutex());
    s = current();
  }
  return s->show(request);
}

}  // namespace fis::com
