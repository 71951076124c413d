// Running a program and waiting for it. The file is started directly with an
// argument list of its own name and the inherited environment, in the host
// directory of the current DOS drive and directory; no shell sees the name.
// A name without extension tries .COM, .EXE, .BAT in that order; a .BAT runs
// through the program COMSPEC names, with /c and the name (passed over
// without COMSPEC).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/error.h"

namespace dos {

// DOS runs a program by its extension. A name without one is tried with each
// of these in turn, and a file made with one gets the host's execute bit.
constexpr std::string_view kBatchExtension = "BAT";
constexpr std::array<std::string_view, 3> kProgramExtensions = {"COM", "EXE", kBatchExtension};

// True when the last name of `path` has one of those extensions (in
// capitals, as resolve() spells a path).
bool is_program_name(std::string_view path);

// Runs `name` and waits; `exit_code` gets the child's code. file_not_found
// when no candidate exists.
Error spawn(const std::string& name, int* exit_code = nullptr);

// Called around a child's run, so that the screen layer can hand the terminal
// back in its normal mode and take it again (and repaint) afterwards.
void set_spawn_hooks(std::function<void()> before, std::function<void()> after);

}  // namespace dos
