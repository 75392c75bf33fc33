// Settings of the data server. Each has a built-in default and is overridden by an
// environment variable of the same name.
#pragma once

#include <string>

namespace fis::dsp {

struct DspSettings {
  std::string firebirdPassword;    // FISCANA_FB_PASSWORD: the Firebird administrator's password
  std::string firebirdFallback;    // FISCANA_FB_FALLBACK_PASSWORD: tried when the first fails
  std::string k3SystemFolder;      // FISCANA_K3_FOLDER: stands in for the Windows system folder
  std::string k3User;              // FISCANA_K3_USER
  std::string k3Password;          // FISCANA_K3_PASSWORD
  static const DspSettings& get();
};

}  // namespace fis::dsp
