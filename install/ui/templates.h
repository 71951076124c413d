// The installer's dialog templates and the command ids of their controls.
#pragma once

#include "platform/textui/dialog.h"

// Control command ids. ID_OK and ID_CANCEL are the window system's.
constexpr int ID_SELDEVICETEXT = 1;
constexpr int ID_SELDEVICE = 2;
// The disk, path and device dialogs share this id for their Backup button, so one test serves all
// three.
constexpr int ID_BACKUP = 3;
constexpr int ID_PATHEDIT = 6;
constexpr int ID_FILETEXT = 7;
constexpr int ID_ERRORMSGTEXT = 8;
constexpr int ID_DISKMSGTEXT = 10;
constexpr int ID_FILEDISKTEXT = 11;
constexpr int ID_DISKDRIVETEXT = 12;
constexpr int ID_COPYRIGHT1 = 13;
constexpr int ID_COPYRIGHT2 = 14;
constexpr int ID_COPYRIGHT3 = 15;
constexpr int ID_COPYRIGHT4 = 16;
constexpr int ID_SELDEVICEHEADING1 = 17;
constexpr int ID_SELDEVICEHEADING2 = 18;
constexpr int ID_SELDEVICEHEADING3 = 19;
constexpr int ID_ERRORMSGTEXT2 = 20;
using tui::ID_CANCEL;
using tui::ID_OK;

// A const object is local to its source file unless declared extern, so templates.cpp needs these
// declarations before its definitions.
extern const tui::DialogTemplate dbPromptDisk;
extern const tui::DialogTemplate dbPromptPath;
extern const tui::DialogTemplate dbPromptDevice;
extern const tui::DialogTemplate dbPromptMessage;
extern const tui::DialogTemplate dbPromptError;
extern const tui::DialogTemplate dbPromptQuestion;
extern const tui::DialogTemplate dbCopyright;
extern const tui::DialogTemplate dbFileInfo;
