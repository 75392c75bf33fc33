/*
 * Keeps the process's one backend behind a mutex and builds the platform's own on first use if
 * none has been set.
 */
#include "DspBackend.h"

#include <mutex>

namespace fis::dsp {

std::unique_ptr<DspBackend> makePlatformBackend();  // PlatformBackend.cpp

namespace {
std::mutex gMu;
std::unique_ptr<DspBackend> gBackend;
}  // namespace

DspBackend& dspBackend() {
  std::lock_guard lock(gMu);
  if (!gBackend) gBackend = makePlatformBackend();
  return *gBackend;
}

// Destroys the previous backend, so references obtained earlier from dspBackend() must no longer
// be used.
void setDspBackend(std::unique_ptr<DspBackend> backend) {
  std::lock_guard lock(gMu);
  gBackend = std::move(backend);
}

}  // namespace fis::dsp
