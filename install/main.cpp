/*
 * Starts the installer with a callback that opens the terminal and hands back the reason for a
 * refusal.
 */
#include "install/startup.h"
#include "platform/screen/terminal.h"

int main(int argc, char** argv) {
  return installer_main(argc, argv, [](std::string& refusal) { return screen::open_terminal(&refusal); });
}
