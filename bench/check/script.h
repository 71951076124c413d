// The largest script the installer takes: 65,535 bytes, made of the demo
// kit's own steps (a disk, its check, its copies, a routine called for it)
// repeated with labels of their own, so that it checks clean on the demo
// kit with every jump, IF and routine a real script has.
#pragma once

#include <string>

#include "install/script/load_script.h"

inline std::string largest_script() {
  std::string s =
      "MAIN \"Miralune Demo Installation\"\r\n"
      "COPYRIGHT \"Miralune - demo release 1.0\" \"Copyright (c) 1993 Lantern Hill Games.\"\r\n"
      "          \"This demo may be copied and shared freely.\" \"The full game is sold separately.\"\r\n"
      "ASKDIR:\r\n"
      "PROMPT DESTINATION \"C:\\MIRALUNE\"\r\n"
      "IF CANCEL { GOTO QUIT }\r\n"
      "IF DEST FREE 200 { GOTO HAVEROOM }\r\n"
      "PROMPT ERROR \"There is not enough free space on that drive.\" \"Please choose another drive.\"\r\n"
      "GOTO ASKDIR\r\n"
      "HAVEROOM:\r\n"
      "MD INSTALL\r\n"
      "IF ERROR { GOTO ASKDIR }\r\n"
      "OPEN COPYINFO\r\n";
  std::string routines;
  const std::string tail =
      "CLOSE COPYINFO\r\n"
      "END \"Miralune is installed.\\n\"\r\n"
      "FAILED:\r\n"
      "PROMPT ERROR \"A file could not be copied or unpacked.\" \"The disk may be damaged.\"\r\n"
      "ABANDON:\r\n"
      "CLOSE COPYINFO\r\n"
      "QUIT:\r\n"
      "END \"The installation was not completed.\\n\"\r\n";
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    const bool one = i % 2 == 0;
    std::string step = "STEP" + n + "X:\r\n";
    step += "PROMPT DISK \"Miralune Demo Disk " + std::string(one ? "1" : "2") + "\"\r\n";
    step += "IF CANCEL { GOTO ABANDON }\r\n";
    step += "IF BACKUP { GOTO STEP" + std::to_string(i > 0 ? i - 1 : 0) + "X }\r\n";
    step += one ? "CD SOURCE \"\\DISK1\"\r\n" : "CD SOURCE \"\\DISK2\"\r\n";
    step += std::string("IF SOURCE ABSENT \"") + (one ? "README.TXT" : "SETUP.EXE") + "\" {\r\n";
    step += "  PROMPT ERROR \"This is not the right disk.\" \"Please insert it.\"\r\n";
    step += "  GOTO STEP" + n + "X\r\n}\r\n";
    step += one ? "COPY \"*.TXT\"\r\n" : "COPY \"*.COM\"\r\n";
    step += "IF CANCEL { GOTO ABANDON }\r\nIF ERROR { GOTO FAILED }\r\n";
    step += "CALL CHECK" + n + "X\r\n";
    const std::string routine =
        "CHECK" + n + "X:\r\nIF CANCEL { GOTO ABANDON }\r\nIF ERROR { GOTO FAILED }\r\nRETURN\r\n";
    if (s.size() + step.size() + tail.size() + routines.size() + routine.size() + 8 > size_t{kMaxScriptLength}) break;
    s += step;
    routines += routine;
  }
  s += tail + routines;
  // A comment fills the rest.
  const size_t room = size_t{kMaxScriptLength} - s.size();
  s += "/*" + std::string(room - 4, ' ') + "*/";
  return s;
}
