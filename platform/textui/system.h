// Starting and stopping the window system, and the dispatch pass.
#pragma once

#include "platform/textui/window.h"

namespace tui {

// Starts on the screen that is attached (terminal or memory) and takes its
// keyboard, mouse and clock; false when no screen is attached. What DOS
// standard output does meanwhile is the program's to wire.
bool start();
// Stops: every window destroyed, the screen left blank with the cursor at
// the top left (detaching the screen is the caller's). Safe to call twice.
void stop();
bool running();

// One dispatch pass: pending keyboard, mouse and clock events, then every
// queued message in order. Returns false as soon as it delivered an end-dialog
// or stop message, true when the queue ran empty. An idle pass costs a few
// microseconds; it repaints only what changed.
bool dispatch_pass();

// Waits until no mouse button is held; the keys read meanwhile wait for the
// next pass. A test screen is only polled, never waited on.
void wait_mouse_released();
// The terminal bell (one short tone).
void beep();

}  // namespace tui
