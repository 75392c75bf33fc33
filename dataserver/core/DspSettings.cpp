/*
 * Fills one process-wide settings object from a table that pairs an environment variable, a
 * default and a member pointer; the first get() reads the environment and later calls return the
 * same values.
 */
#include "DspSettings.h"

#include <cstdlib>

namespace fis::dsp {

namespace {
struct Setting {
  const char* env;
  const char* def;
  std::string DspSettings::*field;
};
constexpr Setting kSettings[] = {
    {"FISCANA_FB_PASSWORD", "masterkey", &DspSettings::firebirdPassword},
    {"FISCANA_FB_FALLBACK_PASSWORD", "masterke", &DspSettings::firebirdFallback},
    {"FISCANA_K3_FOLDER", "/var/lib/fiscana/k3", &DspSettings::k3SystemFolder},
    {"FISCANA_K3_USER", "Admin", &DspSettings::k3User},
    {"FISCANA_K3_PASSWORD", "", &DspSettings::k3Password},
};
}  // namespace

const DspSettings& DspSettings::get() {
  static const DspSettings s = [] {
    DspSettings out;
    for (const auto& st : kSettings) {
      const char* v = std::getenv(st.env);
      // A variable set to an empty text counts as unset, so the default applies.
      out.*st.field = (v && *v) ? v : st.def;
    }
    return out;
  }();
  return s;
}

}  // namespace fis::dsp
