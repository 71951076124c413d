// BRAND: stamps a text over the first occurrence of a marker in a file.
#include <cstring>

#include "install/log.h"
#include "install/ops/statements.h"
#include "install/state.h"
#include "platform/dos/file.h"

namespace {

// For each prefix of the marker, the length of its longest proper border
// (a prefix that is also its suffix), so that a failed partial match goes on
// from the longest match still possible instead of from scratch.
void borders(const char* marker, size_t length, size_t* border) {
  border[0] = 0;
  for (size_t i = 1, k = 0; i < length; ++i) {
    while (k > 0 && marker[i] != marker[k]) k = border[k - 1];
    if (marker[i] == marker[k]) ++k;
    border[i] = k;
  }
}

}  // namespace

// BRAND file_name marker replacement
uint16_t handle_brand(ScriptContext* context, uint16_t) {
  const char* marker = context->args[1];
  const char* replacement = context->args[2];
  const size_t length = strnlen(marker, kLineSize);
  if (length == 0) return 1;  // an empty marker matches nothing
  // "rb+": a missing or read-only file is left alone. No statement of this
  // family reports anything.
  dos::Error e = dos::Error::none;
  auto file = dos::Stream::open(context->args[0], "rb+", &e);
  if (!file) {
    log_not_stamped(logged_path(context->args[0]).c_str(), because(e));
    return 1;
  }
  size_t border[kLineSize];
  borders(marker, length, border);
  size_t matched = 0;
  int64_t position = 0;  // of the byte being compared
  for (int byte; (byte = file->get()) >= 0; ++position) {
    while (matched > 0 && byte != static_cast<unsigned char>(marker[matched])) matched = border[matched - 1];
    if (byte == static_cast<unsigned char>(marker[matched])) ++matched;
    if (matched == length) {
      // Overwrite byte for byte from the first byte of the occurrence; a
      // longer text runs over what follows, and may lengthen the file.
      const int64_t at = position + 1 - static_cast<int64_t>(length);
      const size_t stamp = strnlen(replacement, kLineSize);
      if (file->seek(at) && file->write(replacement, stamp) == stamp)
        log_file_stamped(logged_path(context->args[0]).c_str(), at);
      break;
    }
  }
  if (matched < length) log_not_stamped(logged_path(context->args[0]).c_str(), "(no marker)");
  file->close();
  return 1;
}
