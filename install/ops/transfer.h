// What COPY and DECODE share: the stop test between blocks of work.
#pragma once

#include "install/state.h"
#include "install/ui/copy_progress.h"

// One dispatch pass of the progress window (nothing without one), then the
// test of both statements: an error, or an answer from the window, stops them.
inline bool should_stop() {
  progress_poll();
  return installer.error_flag != 0 || installer.dialog_result != RESULT_NONE;
}
