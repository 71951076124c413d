// The eight dialog templates. Every dialog is centred (-1, -1); a title of
// blanks is centred whole, blanks included, in the title bar.
#include "install/ui/templates.h"

#include "install/ui/textmsg.h"

namespace {

using tui::BUTTON;
using tui::ControlTemplate;
using tui::EDITBOX;
using tui::LISTBOX;
using tui::TEXT;

// Titles made of blanks differ only in length, and that length is how much of the title bar they
// take up: 33 columns here, 30 for the path dialog.
constexpr char kTitleDisk[] = "                                 ";
constexpr char kTitlePath[] = "                              ";
constexpr char kTitleDevice[] = "                            ";
constexpr char kTitleMessage[] = "                                              ";
// The word takes 6 columns and the blanks 40, which makes 46 as in kTitleMessage. Centred whole,
// the word stands left of the middle of the bar.
constexpr char kTitleError[] = "ERROR!" "                                        ";
// A blank lost from a literal would not show in the source, so the asserts hold the lengths.
// sizeof counts the closing zero too, hence the + 1.
static_assert(sizeof kTitleDisk == 33 + 1 && sizeof kTitlePath == 30 + 1);
static_assert(sizeof kTitleDevice == 28 + 1 && sizeof kTitleMessage == 46 + 1);
static_assert(sizeof kTitleError == 46 + 1);

// A button's text is one longer than the button: the "~" before its hot key
// is not shown.
constexpr char kOk[] = "   ~Ok   ";
constexpr char kBackup[] = " ~Backup ";
constexpr char kCancel[] = " ~Cancel ";

// class, text, x, y, height, width, command id
constexpr ControlTemplate kDisk[] = {
    {TEXT, "Please insert the disk labeled:", 2, 1, 1, 31, 0},
    {BUTTON, kOk, 6, 7, 1, 8, ID_OK},
    {BUTTON, kBackup, 22, 7, 1, 8, ID_BACKUP},
    {BUTTON, kCancel, 38, 7, 1, 8, ID_CANCEL},
    {TEXTMSG, nullptr, 2, 3, 1, 48, ID_DISKMSGTEXT},
    {TEXT, "Into drive ", 2, 5, 1, 11, 0},
    {TEXT, nullptr, 13, 5, 1, 10, ID_DISKDRIVETEXT},
};

// The buttons keep the columns they have in kDisk: 6, 22 and 38, each 8 wide with 8 free between
// them.
constexpr ControlTemplate kPath[] = {
    {TEXT, "Enter the installation disk drive and directory.", 2, 1, 1, 48, 0},
    {EDITBOX, nullptr, 2, 3, 1, 48, ID_PATHEDIT},
    {BUTTON, kOk, 6, 5, 1, 8, ID_OK},
    {BUTTON, kBackup, 22, 5, 1, 8, ID_BACKUP},
    {BUTTON, kCancel, 38, 5, 1, 8, ID_CANCEL},
};

// The list box has a frame of its own, so 8 of its 10 rows show entries.
constexpr ControlTemplate kDevice[] = {
    {TEXT, nullptr, 2, 1, 1, 51, ID_SELDEVICEHEADING1},
    {TEXT, nullptr, 2, 2, 1, 51, ID_SELDEVICEHEADING2},
    {TEXT, nullptr, 2, 3, 1, 51, ID_SELDEVICEHEADING3},
    {LISTBOX, nullptr, 2, 6, 10, 40, ID_SELDEVICE},
    {BUTTON, kOk, 44, 10, 1, 8, ID_OK},
    {BUTTON, kBackup, 44, 12, 1, 8, ID_BACKUP},
    {BUTTON, kCancel, 44, 14, 1, 8, ID_CANCEL},
    {TEXTMSG, nullptr, 2, 5, 1, 40, ID_SELDEVICETEXT},
};

// This template, kError and kQuestion use the same two text ids, so code that fills the lines by
// id works for all three. Each line holds 56 columns; a longer message has to be split between
// them.
constexpr ControlTemplate kMessage[] = {
    {BUTTON, kOk, 25, 4, 1, 8, ID_OK},
    {TEXT, nullptr, 2, 1, 1, 56, ID_ERRORMSGTEXT},
    {TEXT, nullptr, 2, 2, 1, 56, ID_ERRORMSGTEXT2},
};

constexpr ControlTemplate kError[] = {
    {TEXT, nullptr, 2, 1, 1, 56, ID_ERRORMSGTEXT},
    {TEXT, nullptr, 2, 2, 1, 56, ID_ERRORMSGTEXT2},
    {BUTTON, kOk, 25, 4, 1, 8, ID_OK},
};

// Yes carries ID_OK and No carries ID_CANCEL, so a caller reads the answer as it would read Ok or
// Cancel.
constexpr ControlTemplate kQuestion[] = {
    {BUTTON, "  ~Yes   ", 19, 4, 1, 8, ID_OK},
    {BUTTON, "   ~No   ", 33, 4, 1, 8, ID_CANCEL},
    {TEXT, nullptr, 2, 1, 1, 56, ID_ERRORMSGTEXT},
    {TEXT, nullptr, 2, 2, 1, 56, ID_ERRORMSGTEXT2},
};

constexpr ControlTemplate kCopyright[] = {
    {TEXT, nullptr, 2, 1, 1, 56, ID_COPYRIGHT1},
    {TEXT, nullptr, 2, 2, 1, 56, ID_COPYRIGHT2},
    {TEXT, nullptr, 2, 3, 1, 56, ID_COPYRIGHT3},
    {TEXT, nullptr, 2, 4, 1, 56, ID_COPYRIGHT4},
    {BUTTON, kOk, 25, 6, 1, 8, ID_OK},
};

// There is no Ok button here, only Cancel. The lower line is a TEXTMSG, which paints its whole
// width, so a short text leaves nothing of a longer one before it.
constexpr ControlTemplate kFileInfo[] = {
    {BUTTON, kCancel, 38, 5, 1, 8, ID_CANCEL},
    {TEXT, nullptr, 2, 1, 1, 48, ID_FILEDISKTEXT},
    {TEXTMSG, nullptr, 2, 3, 1, 48, ID_FILETEXT},
};

}  // namespace

// name, title, left, top, height, width, controls
const tui::DialogTemplate dbPromptDisk = {"dbPromptDisk", kTitleDisk, -1, -1, 11, 55, kDisk};
const tui::DialogTemplate dbPromptPath = {"dbPromptPath", kTitlePath, -1, -1, 9, 55, kPath};
// The list covers columns 2 to 41 and the buttons 44 to 51, so they stand side by side within the
// 57 columns.
const tui::DialogTemplate dbPromptDevice = {"dbPromptDevice", kTitleDevice, -1, -1, 18, 57, kDevice};
const tui::DialogTemplate dbPromptMessage = {"dbPromptMessage", kTitleMessage, -1, -1, 8, 60, kMessage};
const tui::DialogTemplate dbPromptError = {"dbPromptError", kTitleError, -1, -1, 8, 60, kError};
const tui::DialogTemplate dbPromptQuestion = {"dbPromptQuestion", kTitleMessage, -1, -1, 8, 60, kQuestion};
// Two rows higher than the message dialogs, for the two further lines of text: the button moves
// from row 4 to row 6.
const tui::DialogTemplate dbCopyright = {"dbCopyright", "", -1, -1, 10, 60, kCopyright};
const tui::DialogTemplate dbFileInfo = {"dbFileInfo", "Copying Files....", -1, -1, 9, 55, kFileInfo};
