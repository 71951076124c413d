// Installation script of the Miralune demo.
// This file keeps DOS line ends: a line comment runs to the next CR LF.
//
// Drive A holds the kit: this script, DISK1 and DISK2.
// Labels are found anywhere in the text, comments included, so no comment
// here spells a label name followed by its colon.

MAIN "Miralune Demo Installation"

COPYRIGHT "Miralune - demo release 1.0"
          "Copyright (c) 1993 Lantern Hill Games."
          "This demo may be copied and shared freely."
          "The full game is sold separately."

ASKDIR:
PROMPT DESTINATION "C:\MIRALUNE"
IF CANCEL { GOTO QUIT }
IF BACKUP { GOTO QUIT }

// The demo needs about 200 KB. IF has no ELSE: jump over the complaint.
IF DEST FREE 200 { GOTO HAVEROOM }
PROMPT ERROR "There is not enough free space on that drive."
             "The demo needs 200 KB. Please choose another drive."
GOTO ASKDIR

HAVEROOM:
MD INSTALL
IF ERROR {
  PROMPT ERROR "The installation directory could not be created."
               "Please check the path and try again."
  GOTO ASKDIR
}

OPEN COPYINFO

DISKONE:
PROMPT DISK "Miralune Demo Disk 1"
IF CANCEL { GOTO ABANDON }
IF BACKUP { CLOSE COPYINFO GOTO ASKDIR }
CD SOURCE "\DISK1"
IF SOURCE ABSENT "README.TXT" {
  PROMPT ERROR "This is not Miralune Demo Disk 1."
               "Please insert the right disk."
  GOTO DISKONE
}
// The archive on this disk is unpacked, not copied.
COPY "*.TXT"
IF CANCEL { GOTO ABANDON }
IF ERROR { GOTO FAILED }
COPY "*.EXE"
IF CANCEL { GOTO ABANDON }
IF ERROR { GOTO FAILED }
// The game data archive unpacks into its own subdirectories.
DECODE "DISK1\GAMEDATA.ARC"
IF CANCEL { GOTO ABANDON }
IF ERROR { GOTO FAILED }

DISKTWO:
PROMPT DISK "Miralune Demo Disk 2"
IF CANCEL { GOTO ABANDON }
IF BACKUP { GOTO DISKONE }
CD SOURCE "\DISK2"
IF SOURCE ABSENT "SETUP.EXE" {
  PROMPT ERROR "This is not Miralune Demo Disk 2."
               "Please insert the right disk."
  GOTO DISKTWO
}
// Setup finds its drivers in the game directory.
COPY "*.COM"
IF ERROR { GOTO FAILED }
COPY "*.ADV"
IF ERROR { GOTO FAILED }
COPY "SETUP.EXE"
IF ERROR { GOTO FAILED }
DECODE "DISK2\MUSIC.ARC"
IF CANCEL { GOTO ABANDON }
IF ERROR { GOTO FAILED }
CLOSE COPYINFO

// Graphics detail, kept in MIRALUNE.INI.
PROMPT LIST 0 DETAILHEAD DETAILLIST 1
CD INSTALL
OPENTEXT "MIRALUNE.INI"
WRITETEXT "[Miralune]^"
IF SELECT 0 0 { WRITETEXT "Detail=Low^" }
IF SELECT 0 1 { WRITETEXT "Detail=Normal^" }
IF SELECT 0 2 { WRITETEXT "Detail=High^" }
CLOSETEXT

// Stamp the demo serial number into the game data.
BRAND "GAME.DAT" "XXXXXXXXXXXX" "DEMO-0001993"
RENAME "README.TXT" "README.DOC"

PROMPT QUESTION "Miralune is installed."
                "Would you like to choose its sound and music now?"
IF OK { SPAWN "SETUP" }
END "Miralune is installed.\nChange to the game directory and type MIRALUNE to play.\n"

FAILED:
PROMPT ERROR "A file could not be copied or unpacked."
             "The disk may be damaged, or the destination full."
ABANDON:
CLOSE COPYINFO
QUIT:
END "The installation was not completed.\n"

// The device list reads its texts from these two routines.
DETAILHEAD:
  "Choose the level of detail for the game's pictures."
  "Low detail runs best on slower computers."
  RETURN
DETAILLIST:
  "Low detail"
  "Normal detail"
  "High detail"
  RETURN
