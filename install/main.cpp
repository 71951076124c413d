#include "install/startup.h"
#include "platform/screen/terminal.h"

int main(int argc, char** argv) {
  return installer_main(argc, argv, [] { return screen::open_terminal(); });
}
