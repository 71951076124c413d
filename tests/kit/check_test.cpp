// kit check: each mistake a kit author makes, with the exact finding it must
// give (file, line, column, severity, text); the same with a kit on disk;
// how findings are printed; the command line.
#include "tools/kit/check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format/archive.h"
#include "archive_bytes.h"
#include "kit_run.h"
#include "temp_dir.h"
#include "tools/kit/check_kit.h"
#include "tools/kit/commands.h"
#include "tools/kit/compress.h"

namespace {

// Lines end in CR LF, as in a script made on DOS; "\n" in `lines` is one.
std::string dos_text(const std::string& lines) {
  // A CR goes in front of each line feed, so a text that already has CR LF would come out with two
  // CRs. The cases about lone or mixed line ends therefore write their bytes out and do not pass
  // through here. The added CR stands at the end of its line and moves no column that a finding
  // names.
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The first line of every error and warning, in order; notes left out.
std::vector<std::string> findings_of(const std::string& output, const std::string& name = "t.s") {
  // Only lines that begin with the script's name can be findings, which drops the source excerpts,
  // the caret lines and the suggestions. The summary "t.s: 1 error, 0 warnings" begins with the
  // name too, but it has no ": error: " in it and is dropped by the second test.
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // rfind from position 0 can match only at the start of the line, so this is a prefix test. The
    // severity is searched with its colons and spaces because messages use the bare word as well,
    // as in "sets the error flag".
    if (line.rfind(name + ":", 0) == 0 &&
        (line.find(": error: ") != std::string::npos || line.find(": warning: ") != std::string::npos))
      lines.push_back(line);
  }
  return lines;
}

// Checks one script under the name t.s, the name findings_of expects by default. With a null kit
// there are no files to compare against: cases that COPY "*.TXT" or DECODE "DATA.ARC" then expect
// nothing about the files themselves, only about the script.
std::vector<std::string> check(const std::string& text, KitDisk* kit = nullptr) {
  std::ostringstream err;
  // The last argument turns colour off; escape codes around the word "error:" would keep
  // findings_of from recognising the line. The returned tally is not used here, so the list of
  // lines alone decides.
  check_text("t.s", text, kit, err, false);
  return findings_of(err.str());
}

// Makes one text of a list, so that a single comparison covers number, order and wording of the
// findings, and a failure prints them as readable lines. An empty list gives an empty text, which
// is what a script without errors or warnings must produce.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// One script with the findings it must give. The order in expected matters because both lists are
// joined before they are compared; they stand by line, then by column. A script that should pass
// has an empty list, and since notes are filtered out earlier, a stray note would not make such a
// case fail.
struct Case {
  const char* name;
  // A whole script in kScripts, but in the tests with a kit only the part that check_kit puts
  // between its fixed beginning and END. Positions in expected count from the start of the
  // complete script in both uses.
  std::string script;
  std::vector<std::string> expected;
};

// Scripts without a kit. Each begins with MAIN and ends its ways with END
// unless the case is about that.
const Case kScripts[] = {
    {"a clean script", dos_text("MAIN \"Demo\"\nPROMPT MESSAGE \"Hello\" \"there\"\nEND \"bye\"\n"), {}},
    {"misspelled keyword",
     dos_text("MAIN \"Demo\"\nCOPPY \"*.TXT\"\nEND \"bye\"\n"),
     {"t.s:2:1: error: unknown keyword 'COPPY': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]"}},
    {"misspelled MAIN",
     dos_text("MIAN \"Demo\"\nEND \"bye\"\n"),
     {"t.s:1:1: error: unknown keyword 'MIAN': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]"}},
    {"misspelled PROMPT, whose arguments are then read as keywords",
     dos_text("MAIN \"Demo\"\nPROMT DISK \"Disk 1\"\nEND \"bye\"\n"),
     {"t.s:2:1: error: unknown keyword 'PROMT': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]"}},
    {"two misspelt statements, one after the other",
     dos_text("MIAN \"Demo\"\nPROMT DESTINATION \"C:\\GAME\"\n  \"and its text\"\nEND \"bye\"\n"),
     {"t.s:1:1: error: unknown keyword 'MIAN': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]",
      "t.s:2:1: error: unknown keyword 'PROMT': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]"}},
    {"unknown sub-keyword",
     dos_text("MAIN \"Demo\"\nPROMPT FOO \"x\"\nEND \"bye\"\n"),
     {"t.s:2:8: error: unknown word 'FOO' after PROMPT: the installer skips PROMPT FOO and reads the next word as a "
      "keyword [unknown-keyword]"}},
    {"a text where a statement should begin",
     dos_text("MAIN \"Demo\"\nPROMPT MESSAGE \"a\" \"b\" \"c\"\nEND \"bye\"\n"),
     {"t.s:2:24: error: text 'c' where a statement should begin: the installer skips it [unknown-keyword]"}},
    {"GOTO to a missing label",
     dos_text("MAIN \"Demo\"\nGOTO NOWHERE\nEND \"bye\"\n"),
     {"t.s:2:6: error: no label 'NOWHERE:' in the script: GOTO ends the script here, without a message "
      "[missing-label]"}},
    {"CALL to a missing label",
     dos_text("MAIN \"Demo\"\nCALL ASKDIRR\nEND \"bye\"\nASKDIR: RETURN\n"),
     {"t.s:2:6: error: no label 'ASKDIRR:' in the script: CALL ends the script here, without a message "
      "[missing-label]"}},
    {"PROMPT LIST to a missing label",
     dos_text("MAIN \"Demo\"\nPROMPT LIST 0 HEADS ITEMS 0\nEND \"bye\"\nHEADS: \"Pick\" RETURN\n"),
     {"t.s:2:21: error: PROMPT LIST finds no label 'ITEMS:' for its entries: the list gets none, and the script goes "
      "on after the statement [missing-label]"}},
    {"a block never closed",
     dos_text("MAIN \"Demo\"\nIF CANCEL { WRITETEXT \"a\"\nEND \"bye\"\n"),
     {"t.s:2:11: error: this block is never closed: no '}' matches its '{', so when IF CANCEL does not hold the "
      "installer skips to the end of the script [unclosed-block]"}},
    {"an IF without a block",
     dos_text("MAIN \"Demo\"\nIF ERROR GOTO FAILED\nEND \"bye\"\nFAILED: END \"failed\"\n"),
     {"t.s:2:1: error: no '{' after this IF ERROR: when it holds, the script ends here; when it does not, the "
      "installer finds no '}' and ends it too [missing-block]"}},
    {"a statement between IF and its block",
     dos_text("MAIN \"Demo\"\nIF ERROR GOTO FAILED\nIF OK { BEEP }\nEND \"bye\"\nFAILED: END \"failed\"\n"),
     {"t.s:2:10: error: 'GOTO' stands between IF ERROR and its '{' on line 3: the installer skips it whether the "
      "condition holds or not [skipped-before-block]"}},
    {"an unclosed quote swallows the next COPY",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"Copying^\nCOPY \"README.TXT\"\nEND \"bye\"\n"),
     {"t.s:2:11: error: this quote is not closed on its line: the text runs on to the quote on line 3, column 6, and "
      "swallows the COPY on line 3 [unclosed-quote]",
      "t.s:3:7: error: unknown keyword 'README.TXT\"': the installer skips it and reads its argument as the next "
      "keyword [unknown-keyword]"}},
    {"a quote open to the end",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"Done^\nEND\n"),
     {"t.s:2:11: error: this quote is never closed: the text runs to the end of the script (2 line ends, the END on "
      "line 3 with it), and the script ends after it [unclosed-quote]"}},
    {"a closing text open to the end",
     dos_text("MAIN \"Demo\"\nEND \"bye\nBEEP\n"),
     {"t.s:2:5: error: the closing text's quote is never closed: after END the installer prints the rest of the "
      "script (2 line ends) [unclosed-quote]"}},
    {"a // comment in a file with Unix line ends",
     "MAIN \"Demo\"\n// Disk one\nCOPY \"*.TXT\"\nEND \"bye\"\n",
     {"t.s:2:1: error: no CR LF after this // comment: the installer takes the rest of the script (3 line ends) as "
      "the comment and ends here [unclosed-comment]"}},
    {"a // comment that runs past a lone line feed",
     "MAIN \"Demo\"\r\n// Disk one\nCOPY \"*.TXT\"\r\nEND \"bye\"\r\n",
     {"t.s:2:1: warning: this // comment runs past the end of its line: it ends only at CR LF, and this line ends in "
      "a lone line feed; the installer skips 2 line ends, with the COPY in it, up to the next CR LF "
      "[line-comment-lf]"}},
    {"a block comment never closed",
     dos_text("MAIN \"Demo\"\n/* the disks\nEND \"bye\"\n"),
     {"t.s:2:1: error: this /* comment is never closed: it swallows the rest of the script (2 line ends), and the "
      "script ends here [unclosed-comment]"}},
    {"nested block comments need their own ends",
     dos_text("MAIN \"Demo\"\n/* a /* b */\nEND \"bye\"\n"),
     {"t.s:2:1: error: this /* comment is never closed: it swallows the rest of the script (2 line ends), and the "
      "script ends here [unclosed-comment]"}},
    {"a statement cut off by the end of the text",
     dos_text("MAIN \"Demo\"\nPROMPT MESSAGE \"Done\""),
     {"t.s:2:1: error: the script ends inside this PROMPT MESSAGE: it takes 2 arguments and the text ends after 1; "
      "the installer runs it with 'Done' in the place of each one missing [cut-off]"}},
    {"a family keyword at the very end",
     dos_text("MAIN \"Demo\"\nPROMPT"),
     {"t.s:2:1: error: the script ends after 'PROMPT' without its second word: the installer drops it [cut-off]"}},
    {"a number over 16 bits",
     dos_text("MAIN \"Demo\"\nIF SELECT 0 70000 { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:13: error: '70000' does not fit 16 bits: the installer reads it as 4464 [number-overflow]"}},
    {"free space over 65535 kilobytes",
     dos_text("MAIN \"Demo\"\nIF DEST FREE 70000 { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:14: error: '70000' does not fit 16 bits: IF DEST FREE tests for 4464 KB [number-overflow]"}},
    {"a drive over 8 bits",
     dos_text("MAIN \"Demo\"\nIF SOURCE DRIVE 321 { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:17: error: '321' does not fit 8 bits: IF SOURCE DRIVE tests for 65 [number-overflow]"}},
    {"a brace taken as an argument",
     dos_text("MAIN \"Demo\"\nIF SELECT 0 { BEEP }\nIF OK { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:13: error: IF SELECT takes this '{' as its argument 2 of 2: the statement swallows the brace, and an IF "
      "looks for a later '{' [brace-argument]",
      "t.s:2:15: error: 'BEEP' stands between IF SELECT and its '{' on line 3: the installer skips it whether the "
      "condition holds or not [skipped-before-block]",
      "t.s:2:20: warning: '}' before the block's '{': when the IF on line 2 does not hold, the installer counts it, "
      "and the block's own '}' no longer ends the skip [stray-brace]",
      "t.s:3:7: error: this block is never closed: no '}' matches its '{', so when IF SELECT does not hold the "
      "installer skips to the end of the script [unclosed-block]"}},
    {"not a number",
     dos_text("MAIN \"Demo\"\nIF SELECT 0 two { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:13: warning: 'two' is not a number: IF SELECT reads it as 0 [not-a-number]"}},
    {"a label defined twice",
     dos_text("MAIN \"Demo\"\nGOTO DONE\nDONE: BEEP\nDONE: END \"bye\"\n"),
     {"t.s:4:1: warning: the label 'DONE:' is defined again: every jump to it lands after the first, on line 3 "
      "[duplicate-label]"}},
    {"a label found first in a longer word",
     dos_text("MAIN \"Demo\"\nGOTO START\nRESTART: BEEP\nSTART: END \"bye\"\n"),
     {"t.s:2:6: warning: GOTO START lands after 'START:' inside the longer word 'RESTART:', the first place where the "
      "name and a colon stand, not at the label on line 4 [misplaced-label]"}},
    {"a label found first in a comment, whose rest is then read",
     dos_text("MAIN \"Demo\"\n/* then QUIT: */\nGOTO QUIT\nQUIT: END \"bye\"\n"),
     {"t.s:2:15: error: unknown keyword '*/': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]",
      "t.s:2:15: error: the script comes round to this statement again as it was, and no IF on the way can leave the "
      "loop: the installer runs it for ever [endless-loop]",
      "t.s:3:6: warning: GOTO QUIT lands after 'QUIT:' inside a comment, the first place where the name and a colon "
      "stand, not at the label on line 4 [misplaced-label]"}},
    {"a label found first in a quoted text",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"Next: QUIT: now\"\nGOTO QUIT\nQUIT: END \"bye\"\n"),
     {"t.s:2:24: error: unknown keyword 'now\"': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]",
      "t.s:3:1: error: the script comes round to this statement again as it was, and no IF on the way can leave the "
      "loop: the installer runs it for ever [endless-loop]",
      "t.s:3:6: warning: GOTO QUIT lands after 'QUIT:' inside a quoted text, the first place where the name and a "
      "colon stand, not at the label on line 4 [misplaced-label]"}},
    {"a text argument ending in a colon",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"Drive:\" \"C\"\nEND \"bye\"\n"),
     {"t.s:2:11: warning: 'Drive:' ends with a colon: the installer takes it for a label and skips it, and takes 'C' "
      "instead [colon-argument]"}},
    {"a text argument ending in a colon swallows the next statement",
     dos_text("MAIN \"Demo\"\nPROMPT MESSAGE \"Insert the disk into drive:\" \"A\"\nEND \"bye\"\n"),
     {"t.s:2:1: warning: the script runs off its end after this PROMPT MESSAGE, without END: the installer stops as "
      "after END and prints an empty line [no-end]",
      "t.s:2:16: warning: 'Insert the disk into drive:' ends with a colon: the installer takes it for a label and "
      "skips it, and takes 'A' instead [colon-argument]",
      "t.s:3:1: warning: PROMPT MESSAGE takes the keyword 'END' as its argument: the installer does not run it "
      "[keyword-argument]",
      "t.s:3:5: error: text 'bye' where a statement should begin: the installer skips it [unknown-keyword]"}},
    {"a text argument that begins a comment",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"/* note */\" \"text^\"\nEND \"bye\"\n"),
     {"t.s:2:11: warning: this text begins with /*, so the installer reads a comment from its opening quote and "
      "takes the next word as the argument [comment-argument]",
      "t.s:2:25: error: unknown keyword 'text^\"': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]"}},
    {"a word over 79 characters",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"" + std::string(85, 'x') + "\"\nEND \"bye\"\n"),
     {"t.s:2:11: warning: this text is 85 characters long: the installer keeps the first 79 and drops the rest "
      "[long-token]"}},
    {"a CALL inside a called routine",
     dos_text("MAIN \"Demo\"\nCALL A\nEND \"bye\"\nA: CALL B\nRETURN\nB: RETURN\n"),
     {"t.s:4:4: warning: CALL inside the routine called on line 2: there is one return point, so that routine's "
      "RETURN will come back after this CALL, not after its own [nested-call]",
      "t.s:5:1: error: the script comes round to this statement again as it was, and no IF on the way can leave the "
      "loop: the installer runs it for ever [endless-loop]",
      "t.s:5:1: warning: this RETURN is reached after the routine has returned: it goes back after the CALL on line 4 "
      "once more [return-again]"}},
    {"RETURN after a GOTO",
     dos_text("MAIN \"Demo\"\nGOTO SUB\nEND \"bye\"\nSUB: BEEP RETURN\n"),
     {"t.s:4:11: warning: this RETURN goes back after the GOTO on line 2: a GOTO writes the return point too "
      "[return-after-goto]"}},
    {"a loop that nothing can leave",
     dos_text("MAIN \"Demo\"\nRETRY: PROMPT DISK \"Disk 1\"\nCD SOURCE \"\\DISK1\"\nGOTO RETRY\nEND \"bye\"\n"),
     {"t.s:4:1: error: the script comes round to this statement again as it was, and no IF on the way can leave the "
      "loop: the installer runs it for ever [endless-loop]"}},
    {"a loop with a way out",
     dos_text("MAIN \"Demo\"\nRETRY: PROMPT DISK \"Disk 1\"\nIF CANCEL { END \"no\" }\n"
              "GOTO RETRY\n"),
     {}},
    {"a stray RETURN reads on, into a loop",
     dos_text("MAIN \"Demo\"\nRETURN\nLOOP: BEEP\nGOTO LOOP\n"),
     {"t.s:2:1: warning: RETURN before any GOTO or CALL on this way: the installer does nothing here and reads on "
      "[return-without-call]",
      "t.s:4:1: error: the script comes round to this statement again as it was, and no IF on the way can leave the "
      "loop: the installer runs it for ever [endless-loop]"}},
    {"RETURN before any jump",
     dos_text("MAIN \"Demo\"\nRETURN\nEND \"bye\"\n"),
     {"t.s:2:1: warning: RETURN before any GOTO or CALL on this way: the installer does nothing here and reads on "
      "[return-without-call]"}},
    {"a brace in a quoted text moves the block",
     dos_text("MAIN \"Demo\"\nIF CANCEL { WRITETEXT \"}\" BEEP }\nEND \"bye\"\n"),
     {"t.s:2:24: warning: this '}' inside a quoted text counts: the IF on line 2 finds its block by counting the "
      "braces of the raw text, and this one moves it [brace-in-text]",
      "t.s:2:25: error: this quote is not closed on its line: the text runs on to the quote on line 3, column 5, and "
      "swallows the END on line 3 [unclosed-quote]",
      "t.s:3:10: warning: the script runs off its end here, without END: the installer stops as after END and prints "
      "an empty line [no-end]"}},
    {"balanced braces in a text move nothing",
     dos_text("MAIN \"Demo\"\nIF CANCEL { WRITETEXT \"{x}\" }\nEND \"bye\"\n"),
     {}},
    {"a brace glued to a keyword",
     dos_text("MAIN \"Demo\"\nIF OK{ BEEP }\nEND \"bye\"\n"),
     {"t.s:2:4: error: unknown word 'OK{' after IF: the installer skips IF OK{ and reads the next word as a keyword "
      "[unknown-keyword]",
      "t.s:2:4: warning: '{' glued to 'OK': the installer reads 'OK{' as one word [glued-brace]"}},
    {"a brace glued to a label",
     dos_text("MAIN \"Demo\"\nIF OK { GOTO DONE}\nDONE: END \"bye\"\n"),
     {"t.s:2:14: error: no label 'DONE}:' in the script: GOTO ends the script here, without a message "
      "[missing-label]",
      "t.s:2:14: warning: '}' glued to 'DONE': the installer reads 'DONE}' as one word [glued-brace]"}},
    {"a closing brace before the block",
     dos_text("MAIN \"Demo\"\nIF CANCEL } { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:11: error: '}' stands between IF CANCEL and its '{' on line 2: the installer skips it whether the "
      "condition holds or not [skipped-before-block]",
      "t.s:2:11: warning: '}' before the block's '{': when the IF on line 2 does not hold, the installer counts it, "
      "and the block's own '}' no longer ends the skip [stray-brace]",
      "t.s:2:13: error: this block is never closed: no '}' matches its '{', so when IF CANCEL does not hold the "
      "installer skips to the end of the script [unclosed-block]"}},
    {"an opening brace that no IF owns",
     dos_text("MAIN \"Demo\"\n{ BEEP }\nEND \"bye\"\n"),
     {"t.s:2:1: warning: '{' that opens no IF block: the installer skips it and runs what follows [stray-brace]"}},
    {"a long list",
     dos_text("MAIN \"Demo\"\nPROMPT LIST 0 HEADS ITEMS 0\nEND \"bye\"\nHEADS: a b c d e RETURN\nITEMS: " +
              [] {
                // Gives e0 to e40, 41 entries where the list keeps 39, each followed by a space so
                // that RETURN remains a word of its own. The five headings exceed their limit of 3
                // in the same script, so both warnings are tested together and must name different
                // arguments of PROMPT LIST.
                std::string s;
                for (int i = 0; i < 41; ++i) s += "e" + std::to_string(i) + " ";
                return s;
              }() +
              "RETURN\n"),
     {"t.s:2:15: warning: 5 headings after 'HEADS:': the list shows 3 and drops the rest [list-too-long]",
      "t.s:2:21: warning: 41 entries after 'ITEMS:': PROMPT LIST keeps the first 39 and drops the rest "
      "[list-too-long]"}},
    {"a list without RETURN",
     dos_text("MAIN \"Demo\"\nPROMPT LIST 0 HEADS ITEMS 0\nEND \"bye\"\nHEADS: \"Pick\" RETURN\nITEMS: one two\n"),
     {"t.s:2:21: warning: no RETURN after 'ITEMS:': PROMPT LIST takes every word to the end of the script as one of "
      "its entries [list-no-return]"}},
    {"a selection slot out of range",
     dos_text("MAIN \"Demo\"\nIF SELECT 17 0 { BEEP }\nEND \"bye\"\n"),
     {"t.s:2:11: warning: slot 17 is outside 0 to 16: IF SELECT is never true [select-slot]"}},
    {"a prompt before MAIN",
     dos_text("PROMPT MESSAGE \"Welcome\" \"\"\nMAIN \"Demo\"\nEND \"bye\"\n"),
     {"t.s:1:1: warning: PROMPT MESSAGE before MAIN: without the installer's window no dialog opens, and the answer "
      "stays none (IF OK, IF CANCEL and IF BACKUP are all false) [prompt-before-main]"}},
    {"a prompt without a dialog",
     dos_text("MAIN \"Demo\"\nPROMPT SOURCE\nEND \"bye\"\n"),
     {"t.s:2:1: warning: PROMPT SOURCE has no dialog: the installer shows nothing, and the answer stays none "
      "[prompt-no-dialog]"}},
    {"a way without END",
     dos_text("MAIN \"Demo\"\nIF CANCEL { END \"stopped\" }\nBEEP\n"),
     {"t.s:3:1: warning: the script runs off its end after this BEEP, without END: the installer stops as after END "
      "and prints an empty line [no-end]"}},
    {"END without its closing text",
     dos_text("MAIN \"Demo\"\nEND\nFAILED: PROMPT ERROR \"It failed.\" \"\"\nEND \"failed\"\n"),
     {"t.s:2:1: warning: END has no quoted text right after it: the installer prints the next quoted text after it, "
      "'It failed.' on line 3 [closing-text]"}},
    {"an argument forgotten, so the next keyword is taken",
     dos_text("MAIN \"Demo\"\nPROMPT DISK\nCD SOURCE \"\\DISK1\"\nEND \"bye\"\n"),
     {"t.s:3:1: warning: PROMPT DISK takes the keyword 'CD' as its argument: the installer does not run it "
      "[keyword-argument]",
      "t.s:3:4: error: unknown keyword 'SOURCE': the installer skips it and reads its argument as the next keyword "
      "[unknown-keyword]"}},
    {"MD SOURCE",
     dos_text("MAIN \"Demo\"\nMD SOURCE \"SAVES\"\nEND \"bye\"\n"),
     {"t.s:2:1: warning: MD SOURCE makes nothing: the installer only clears the error flag [md-source]"}},
    {"MD INSTALL before the destination is asked",
     dos_text("MAIN \"Demo\"\nMD INSTALL\nEND \"bye\"\n"),
     {"t.s:2:1: error: MD INSTALL before PROMPT DESTINATION has answered: the installation directory is empty, so "
      "the destination becomes the current directory [no-install-dir]"}},
    {"COPY before any destination",
     dos_text("MAIN \"Demo\"\nCOPY \"*.TXT\"\nEND \"bye\"\n"),
     {"t.s:2:1: error: COPY before MD INSTALL, MD DEST or CD DEST: the destination directory is empty, so each "
      "copy would be the file itself; the installer refuses it and sets the error flag [no-destination]"}},
    {"DECODE before MD INSTALL",
     dos_text("MAIN \"Demo\"\nDECODE \"DATA.ARC\"\nEND \"bye\"\n"),
     {"t.s:2:1: error: DECODE before MD INSTALL: the destination root is empty, so the members are written below "
      "the current directory [no-destination]"}},
    {"COPY after MD DEST, which leaves no backslash",
     dos_text("MAIN \"Demo\"\nPROMPT DESTINATION \"C:\\GAME\"\nMD INSTALL\nMD DEST \"DRIVERS\"\nCOPY \"*.COM\"\n"
              "END \"bye\"\n"),
     {"t.s:5:1: error: the destination directory 'C:\\GAME\\DRIVERS' has no trailing backslash: COPY writes each "
      "file beside it, as 'C:\\GAME\\DRIVERSNAME' [no-backslash]"}},
    {"COPY with a directory in its pattern",
     dos_text("MAIN \"Demo\"\nPROMPT DESTINATION \"C:\\GAME\"\nMD INSTALL\nCOPY \"DISK1\\*.TXT\"\nEND \"bye\"\n"),
     {"t.s:4:6: error: COPY searches 'DISK1\\*.TXT' but opens each file it finds as the source directory + its "
      "name, without the directory of the pattern [copy-directory]"}},
    {"CD SOURCE without its leading backslash",
     dos_text("MAIN \"Demo\"\nCD SOURCE \"DISK1\"\nEND \"bye\"\n"),
     {"t.s:2:11: warning: CD SOURCE joins the source root and its argument as they stand: this one gives 'A:DISK1', "
      "which DOS takes relative to the current directory [source-path]"}},
    {"a joined path over 63 characters",
     dos_text("MAIN \"Demo\"\nPROMPT DESTINATION \"C:\\GAMES\\MIRALUNE\"\nMD INSTALL\n"
              "MD DEST \"SAVEDGAMES\\SLOTS\\NUMBERED\\FROMONE\\TOTEN\\BACKUP\"\nEND \"bye\"\n"),
     {"t.s:4:9: warning: C:\\GAMES\\MIRALUNE\\SAVEDGAMES\\SLOTS\\NUMBERED\\FROMONE\\TOTEN\\BACKUP is 64 characters, "
      "over the 63 DOS takes (with the default installation directory C:\\GAMES\\MIRALUNE\\): MD DEST sets the error "
      "flag and makes nothing [path-too-long]"}},
    {"a quoted text over several lines",
     dos_text("MAIN \"Demo\"\nWRITETEXT \"first\nsecond\"\nEND \"bye\"\n"),
     {"t.s:2:11: warning: this quoted text runs over 1 line end to the quote on line 3, column 7: the installer takes "
      "it as one text, line ends included [multiline-text]"}},
    {"BRAND with an empty marker",
     dos_text("MAIN \"Demo\"\nBRAND \"GAME.DAT\" \"\" \"X\"\nEND \"bye\"\n"),
     {"t.s:2:1: warning: BRAND with an empty marker: an empty marker matches nothing, and the file is not changed "
      "[brand-empty-marker]"}},
    {"a branch only a jump reaches is checked",
     dos_text("MAIN \"Demo\"\nIF ERROR { GOTO FAILED }\nEND \"bye\"\nFAILED: PROMPT EROR \"x\" \"y\"\nEND \"no\"\n"),
     {"t.s:4:16: error: unknown word 'EROR' after PROMPT: the installer skips PROMPT EROR and reads the next word as "
      "a keyword [unknown-keyword]"}},
};

// Each script must give its listed findings and no others, so the consequences of a mistake belong
// to the expected text. In "IF SELECT 0 { BEEP }" the brace becomes the second argument. BEEP and
// '}' then stand before any block, and the '{' of the next IF finds no match, because the early
// '}' has already been counted.
TEST(KitCheck, EachMistakeGetsItsFinding) {
  // Columns count from 1 and point at the word at fault where there is one: "IF SELECT 0 " is 12
  // characters long, so the number after it is reported at 2:13. When an argument is absent
  // because the text ends, there is no such word, and the finding points at the statement, at 2:1.
  for (const Case& c : kScripts) {
    // Numbers too large for their field are expected with the value that is left after wrapping:
    // 70000 - 65536 = 4464 for 16 bits, and 321 - 256 = 65 for the 8-bit drive. A failed
    // comparison does not stop the loop, and the case's name tells which script it was.
    EXPECT_EQ(joined(check(c.script)), joined(c.expected)) << c.name;
  }
}

// A routine called from hundreds of places returns to each of them, and a
// handler that hundreds of jumps reach is walked once.
TEST(KitCheck, EveryCallReturnsWhereItWasMade) {
  std::string body = "MAIN \"Demo\"\n";
  for (int i = 0; i < 600; ++i) body += "CALL SUB\nIF ERROR { GOTO FAILED }\n";
  body += "BOGUS\nEND \"bye\"\nSUB: BEEP\nRETURN\nFAILED: PROMPT ERROR \"Failed.\" \"\"\nEND \"failed\"\n";
  std::ostringstream err;
  check_text("t.s", dos_text(body), nullptr, err, false);
  EXPECT_EQ(joined(findings_of(err.str())),
            "t.s:1202:1: error: unknown keyword 'BOGUS': the installer skips it and reads its argument as the next "
            "keyword [unknown-keyword]\n");
  // findings_of leaves notes out, so the raw output is searched for them. The routine and the
  // handler are correct, and reaching them from many places must not add remarks to the single
  // error.
  EXPECT_EQ(err.str().find("note:"), std::string::npos) << err.str();
}

// A kit as kit pack makes it, with some archives broken the ways DECODE
// refuses, and the start of a script that installs from it.
class KitCheckOnDisk : public ::testing::Test {
 protected:
  // DISK1 gets plain files and one good archive, the material for cases that should succeed. DISK2
  // gets only archives that are broken in one way each, so a finding there can be traced to a
  // single cause. GAME.ARC has to be packed early because HALF.ARC is cut from its bytes.
  void SetUp() override {
    kit_.write("DISK1/README.TXT", "Read me\r\n");
    kit_.write("DISK1/SETUP.EXE", "program");
    kit_.write("DISK1/SUB/NOTE.TXT", "note");
    // The files to be packed lie in a directory of their own, outside the kit. If they lay in the
    // kit, a check could find GAME.DAT there as a plain file, and the cases about installed files
    // would no longer depend on the archive. The directory is needed only until the pack command
    // has read it.
    TempDir data;
    data.write("GAME.DAT", std::string(3000, 'g'));
    data.write("GFX/TILES.DAT", std::string(2000, 't'));
    std::ostringstream out, err;
    // The archive is named first, then the directory it is made from. ASSERT ends SetUp when
    // packing fails, since the code that follows reads the archive back, and the command's own
    // error text is added to the failure.
    ASSERT_EQ(kit_main({"pack", (kit_ / "DISK1/GAME.ARC").string(), data.str()}, out, err), 0) << err.str();
    const std::string game = kit_.read("DISK1/GAME.ARC");
    // The first member is complete with its 2 bytes; the second promises 100 and has 40. The
    // finding must therefore name member 2 with "40 of 100 bytes", which also shows that the
    // reader stepped correctly over the first body to the next header.
    kit_.write("DISK2/CUT.ARC", header_bytes("", "A.TXT", 0, 2, 2) + "ab" + header_bytes("DOCS", "B.TXT", 0, 100, 100) +
                                    std::string(40, 'b'));
    // A member header takes 58 bytes, so 30 bytes end inside the first one. No member name can be
    // read from it, which is why the expected finding says "at byte 0" where the others give a
    // name.
    kit_.write("DISK2/HALF.ARC", game.substr(0, 30));
    // The sizes agree with the 4 bytes of the body, so the directory ".." is the only reason left
    // for DECODE to refuse this member.
    kit_.write("DISK2/EVIL.ARC", header_bytes("..", "AUTOEXEC.BAT", 0, 4, 4) + "echo");
    // A compressed member whose stream lost its end mark.
    const std::string plain(400, 'z');
    // 400 equal bytes compress to a short stream. The compressor returns the stream as bytes, and
    // the next step needs them all to leave out the end.
    Compressed c = lzss_compress(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    // The header below is written with the shortened length, so the archive's structure is still
    // consistent: header and body agree, and nothing looks cut. Only expanding the member shows
    // that its end mark is gone, so this case fails if the check stops at reading headers.
    const std::string stream(c.stream.begin(), c.stream.end() - 2);
    kit_.write("DISK2/DAMAGED.ARC", header_bytes("", "Z.DAT", kArchiveCompressed, static_cast<uint32_t>(stream.size()),
                                                 static_cast<uint32_t>(plain.size())) +
                                        stream);
    // A compressed member whose output runs further ahead of its stream than
    // the installer's block leaves room for: runs first, noise after.
    std::string ahead(20000, '\0');
    // The seed is fixed, and the standard defines the output of mt19937 exactly, so the noise is
    // the same on each run and platform. With a random seed the margin tested below could change
    // from one run to the next.
    std::mt19937 noise(11);
    // The cast keeps the low 8 bits of each number. Bytes like these hardly compress, while the
    // zeros in front shrink to very little: the output gets far ahead during the zeros, and the
    // noise behind them gives little further saving to make room for it.
    for (int i = 0; i < 60000; ++i) ahead += static_cast<char>(noise());
    Compressed far = lzss_compress(reinterpret_cast<const uint8_t*>(ahead.data()), ahead.size());
    // Tests the test data. The lead must be larger than the bytes saved by compression plus the
    // slack, or the member would expand correctly in place and the case would prove nothing. The
    // subtraction is unsigned and needs a stream shorter than the text, which the run of zeros
    // provides.
    ASSERT_GT(far.lead, ahead.size() - far.stream.size() + kInPlaceSlack);
    // Unlike DAMAGED.ARC, this stream is complete and expands correctly in a separate buffer; the
    // trouble arises only when input and output share one block. Both are reported as
    // damaged-member, because DECODE goes on and writes wrong bytes, where damaged-archive means
    // that it stops.
    kit_.write("DISK2/AHEAD.ARC",
               header_bytes("", "A.DAT", kArchiveCompressed, static_cast<uint32_t>(far.stream.size()),
                            static_cast<uint32_t>(ahead.size())) +
                   std::string(far.stream.begin(), far.stream.end()));
    // The disk is opened after the files are written, but files may still be added later:
    // PackedArchivesCheckClean packs DATA.ARC after SetUp and expects the check to find it.
    disk_ = std::make_unique<KitDisk>(kit_.str());
  }

  std::vector<std::string> check_kit(const std::string& body) {
    return check(dos_text("MAIN \"Demo\"\nPROMPT DESTINATION \"C:\\GAME\"\nMD INSTALL\nCD SOURCE \"\\DISK1\"\n" + body +
                          "END \"bye\"\n"),
                 disk_.get());
  }

  // Declared before disk_ and therefore destroyed after it, so the directory is still there for as
  // long as the KitDisk that was given its path.
  TempDir kit_;
  // Empty until SetUp has made the kit, as the disk is built from the finished directory. The
  // fixture owns it, and check() is only lent the plain pointer.
  std::unique_ptr<KitDisk> disk_;
};

TEST_F(KitCheckOnDisk, WhatTheStatementsFindThere) {
  // The first case is the counterpart of the others. It uses SPAWN "SETUP" twice, in DISK1 and
  // again after CD INSTALL, and the second succeeds only because COPY "SETUP.EXE" was counted as
  // an installed file. Its two BRANDs need the members of GAME.ARC in the same way, one of them
  // below GFX.
  const Case cases[] = {
      {"an installation that finds everything",
       "COPY \"*.TXT\"\nCOPY \"SETUP.EXE\"\nDECODE \"DISK1\\GAME.ARC\"\nIF SOURCE EXISTS \"README.TXT\" { BEEP }\n"
       "SPAWN \"SETUP\"\nCD INSTALL\nBRAND \"GAME.DAT\" \"gg\" \"GG\"\nBRAND \"GFX\\TILES.DAT\" \"t\" \"T\"\n"
       "RENAME \"README.TXT\" \"README.DOC\"\nSPAWN \"SETUP\"\n",
       {}},
      {"a COPY that matches nothing",
       "COPY \"MISSING.TXT\"\n",
       {"t.s:5:6: error: COPY 'MISSING.TXT' matches no file in A:\\DISK1 of the kit: the installer copies nothing, "
        "and leaves the error flag clear [copy-matches-nothing]"}},
      {"a directory the kit does not have",
       "CD SOURCE \"\\DISK3\"\nCOPY \"*.TXT\"\n",
       {"t.s:5:11: error: A:\\DISK3 is no directory of the kit: CD SOURCE sets the error flag, and COPY goes on "
        "searching A:\\DISK1 [missing-directory]"}},
      {"an archive named from the CD SOURCE directory",
       "DECODE \"GAME.ARC\"\n",
       {"t.s:5:8: error: no archive A:\\GAME.ARC on the kit: DECODE sets the error flag and unpacks nothing "
        "[missing-archive]"}},
      {"an archive whose last body is cut",
       "DECODE \"DISK2\\CUT.ARC\"\n",
       {"t.s:5:8: error: A:\\DISK2\\CUT.ARC, member 2 (DOCS\\B.TXT): its body is cut short, 40 of 100 bytes: "
        "DECODE stops there and sets the error flag; the members before it are installed [damaged-archive]"}},
      {"an archive whose header is cut",
       "DECODE \"DISK2\\HALF.ARC\"\n",
       {"t.s:5:8: error: A:\\DISK2\\HALF.ARC, member 1 (at byte 0): its header is cut short, 30 of 58 bytes: DECODE "
        "stops there and sets the error flag; the members before it are installed [damaged-archive]"}},
      {"an archive with a member outside the destination",
       "DECODE \"DISK2\\EVIL.ARC\"\n",
       {"t.s:5:8: error: A:\\DISK2\\EVIL.ARC, member 1 (at byte 0): DECODE refuses it: path climbs with \"..\": "
        "DECODE stops there and sets the error flag; the members before it are installed [damaged-archive]"}},
      {"an archive with a damaged stream",
       "DECODE \"DISK2\\DAMAGED.ARC\"\n",
       {"t.s:5:8: error: A:\\DISK2\\DAMAGED.ARC, member 1 (Z.DAT): the stream ends before its end mark: DECODE "
        "writes the file with wrong bytes [damaged-member]"}},
      {"an archive whose stream overtakes itself in place",
       "DECODE \"DISK2\\AHEAD.ARC\"\n",
       {"t.s:5:8: error: A:\\DISK2\\AHEAD.ARC, member 1 (A.DAT): its output runs further ahead of its stream than the "
        "installer's margin allows, which stops the stream: DECODE writes the file with wrong bytes [damaged-member]"}},
      {"a program the script never installs",
       "CD INSTALL\nSPAWN \"SETUP\"\n",
       {"t.s:6:7: error: SPAWN 'SETUP': no SETUP.COM, SETUP.EXE or SETUP.BAT in the installation directory, among the "
        "files the script installs: the installer passes over it without a word [missing-program]"}},
      {"a program not on this disk",
       "SPAWN \"INSTALL.EXE\"\n",
       {"t.s:5:7: error: SPAWN 'INSTALL.EXE': no INSTALL.EXE in A:\\DISK1 of the kit: the installer passes over it "
        "without a word [missing-program]"}},
      {"BRAND of a file the script never installs",
       "DECODE \"DISK1\\GAME.ARC\"\nCD INSTALL\nBRAND \"GAME.DTA\" \"gg\" \"GG\"\n",
       {"t.s:7:7: error: BRAND 'GAME.DTA': the script installs no GAME.DTA in the installation directory, so the "
        "installer changes nothing [not-installed]"}},
      {"BRAND from the kit's directory",
       "DECODE \"DISK1\\GAME.ARC\"\nBRAND \"GAME.DAT\" \"gg\" \"GG\"\n",
       {"t.s:6:7: error: BRAND 'GAME.DAT': the current directory here is A:\\DISK1 of the kit, not the installation "
        "directory: the installer changes a file of the kit, or nothing [not-installed]"}},
      {"RENAME of a file the script never installs",
       "COPY \"*.TXT\"\nRENAME \"READ.ME\" \"README.DOC\"\n",
       {"t.s:6:8: error: RENAME 'READ.ME': the script installs no READ.ME in the destination directory, so the "
        "installer renames nothing [not-installed]"}},
      {"IF SOURCE EXISTS that is never true",
       "IF SOURCE EXISTS \"README.DOC\" { BEEP }\n",
       {"t.s:5:18: warning: A:\\DISK1\\README.DOC is not on the kit, so IF SOURCE EXISTS is never true and its block "
        "never runs [never-true]"}},
      {"IF SOURCE ABSENT that is always true",
       "IF SOURCE ABSENT \"README.DOC\" { BEEP }\n",
       {"t.s:5:18: warning: A:\\DISK1\\README.DOC is not on the kit, so IF SOURCE ABSENT is always true and its "
        "block always runs [always-true]"}},
      {"COPY \"MISSING.TXT\" reached only through a branch",
       "IF ERROR { GOTO SECOND }\nEND \"bye\"\nSECOND: CD SOURCE \"\\DISK2\"\nCOPY \"README.TXT\"\n",
       {"t.s:8:6: error: COPY 'README.TXT' matches no file in A:\\DISK2 of the kit: the installer copies nothing, and "
        "leaves the error flag clear [copy-matches-nothing]"}},
  };
  // One KitDisk serves all the cases, so it must answer the same whichever scripts were checked
  // before. Files installed by the first case must not be remembered: a later one expects SPAWN
  // "SETUP" to fail in the installation directory.
  for (const Case& c : cases) EXPECT_EQ(joined(check_kit(c.script)), joined(c.expected)) << c.name;
}

// The demo kit, as build_kit.cmake makes it, checks clean; so does every
// archive that kit pack makes, each member expanded.
TEST_F(KitCheckOnDisk, PackedArchivesCheckClean) {
  // Packed from a directory outside the kit, as in SetUp, so the installed files can be known to
  // the check only through the archive.
  TempDir data;
  std::string text;
  // The number starts again after 312, so the text repeats every 6776 bytes: 10 lines of 20 bytes,
  // 90 of 21 and 213 of 22. The loop ends with the first line that brings the size to 200000 or
  // more, which leaves a large member with much repetition.
  for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i % 313) + " of the data\r\n";
  data.write("BIG.TXT", text);
  // A file two directories down tests that the member's path survives packing and is put together
  // again with backslashes, as the BRAND below writes it.
  data.write("A/B/SMALL.BIN", std::string("\x01\x02\x03", 3));
  // A file of no bytes: its member has a header and nothing to expand, which must not be taken for
  // a body that was cut short.
  data.write("EMPTY", "");
  std::ostringstream out, err;
  ASSERT_EQ(kit_main({"pack", (kit_ / "DISK2/DATA.ARC").string(), data.str()}, out, err), 0) << err.str();
  // No finding may appear, neither for the archive nor for BRAND, which would be reported as
  // not-installed if the member's path came out differently. The marker "x" does not occur in the
  // three bytes of SMALL.BIN, and that gives no finding either.
  EXPECT_EQ(joined(check_kit("DECODE \"DISK2\\DATA.ARC\"\nCD INSTALL\nBRAND \"A\\B\\SMALL.BIN\" \"x\" \"y\"\n")), "");
}

}  // namespace

namespace {


// Compares the complete report of one error, spaces included: finding, numbered source line,
// carets, suggestion and summary. Any change to the layout shows up here, while the tests with
// findings_of look at the first line alone.
TEST(KitCheckReport, AFindingAsACompilerPrintsIt) {
  // A tab counts as one column and shows as far as the next stop of 8.
  std::ostringstream err;
  // The tab is column 1 of its line, so COPPY is reported at 2:2. In the excerpt the tab becomes 8
  // spaces, and the caret line gets the same 8, so the five carets stand below the word whatever
  // tab width the terminal uses.
  const Tally t =
      check_text("install.s", dos_text("MAIN \"Demo\"\n\tCOPPY \"*.TXT\"\nEND \"bye\"\n"), nullptr, err, false);
  // The tally returned to the caller must agree with the summary line at the end of the printed
  // text.
  EXPECT_EQ(t.errors, 1);
  EXPECT_EQ(t.warnings, 0);
  EXPECT_EQ(err.str(),
            "install.s:2:2: error: unknown keyword 'COPPY': the installer skips it and reads its argument as the next "
            "keyword [unknown-keyword]\n"
            " 2 |         COPPY \"*.TXT\"\n"
            "   |         ^~~~~\n"
            "   = fix: write COPY\n"
            "install.s: 1 error, 0 warnings\n");
}

// START begins at the third letter of RESTART, so the note points to 3:3. Its six carets cover the
// colon too, because the jump lands after it, while the five under the GOTO cover the name alone.
// The note follows the suggestion and is not counted: the summary still says 1 warning.
TEST(KitCheckReport, ANoteShowsTheOtherPlace) {
  std::ostringstream err;
  check_text("t.s", dos_text("MAIN \"Demo\"\nGOTO START\nRESTART: BEEP\nSTART: END \"bye\"\n"), nullptr, err, false);
  EXPECT_EQ(err.str(),
            "t.s:2:6: warning: GOTO START lands after 'START:' inside the longer word 'RESTART:', the first place "
            "where the name and a colon stand, not at the label on line 4 [misplaced-label]\n"
            " 2 | GOTO START\n"
            "   |      ^~~~~\n"
            "   = fix: do not write the label's name followed by a colon in comments, texts or other words\n"
            "t.s:3:3: note: the jump lands after this\n"
            " 3 | RESTART: BEEP\n"
            "   |   ^~~~~~\n"
            "t.s: 0 errors, 1 warning\n");
}

// The same script is checked twice, and only the last argument differs, so each escape code in the
// second output comes from that switch.
TEST(KitCheckReport, ColourOnlyWhenAsked) {
  const std::string script = dos_text("MAIN \"Demo\"\nCOPPY \"*.TXT\"\nEND \"bye\"\n");
  std::ostringstream plain, coloured;
  check_text("t.s", script, nullptr, plain, false);
  check_text("t.s", script, nullptr, coloured, true);
  EXPECT_EQ(plain.str().find('\033'), std::string::npos);
  // Bold red for the severity, bold green for the carets. Each search includes the reset code
  // directly after the coloured part, so a colour that ran on into the message or the next line
  // would fail here.
  EXPECT_NE(coloured.str().find("\033[1;31merror:\033[0m"), std::string::npos) << coloured.str();
  EXPECT_NE(coloured.str().find("\033[1;32m^~~~~\033[0m"), std::string::npos) << coloured.str();
  // The command colours only the real standard error.
  TempDir dir;
  // The command has no argument for colour in this call and must decide for itself. Its error
  // output is collected in a string here, not shown on a terminal, so it must come out plain.
  const std::string path = dir.write("t.s", script).string();
  EXPECT_EQ(kit({"check", path}).err.find('\033'), std::string::npos);
}

// The first part of the line is 12 characters and 150 spaces follow, so the word starts at column
// 163, counted in the full line and not in the shortened excerpt.
TEST(KitCheckReport, ALongLineShowsThePartAroundThePlace) {
  std::ostringstream err;
  check_text("t.s", dos_text("MAIN \"Demo\" " + std::string(150, ' ') + "COPPY \"x\"\nEND \"bye\"\n"), nullptr, err,
             false);
  const std::string out = err.str();
  EXPECT_NE(out.find("t.s:1:163: error: unknown keyword 'COPPY'"), std::string::npos) << out;
  // The excerpt drops the beginning and puts three dots in its place, keeping 50 characters in
  // front of the word, which are all spaces here.
  EXPECT_NE(out.find(" 1 | ..." + std::string(50, ' ') + "COPPY \"x\"\n"), std::string::npos) << out;
  // The caret line has no dots of its own, so it needs 53 spaces: 3 for the dots above and 50 for
  // the characters kept.
  EXPECT_NE(out.find("   | " + std::string(53, ' ') + "^~~~~\n"), std::string::npos) << out;
}

// Three results are kept apart: 2 for a command line that cannot be used, 1 when a script has an
// error, and 0 otherwise. Warnings count as failure only with --werror, for which one script with
// a warning and no error is prepared.
TEST(KitCheckCommand, UsageAndExitStatus) {
  TempDir dir;
  const std::string clean = dir.write("clean.s", dos_text("MAIN \"Demo\"\nEND \"bye\"\n")).string();
  const std::string warned = dir.write("warned.s", dos_text("MAIN \"Demo\"\nMD SOURCE \"X\"\nEND \"bye\"\n")).string();
  const std::string wrong = dir.write("wrong.s", dos_text("MAIN \"Demo\"\nCOPPY \"x\"\nEND \"bye\"\n")).string();
  // Only the path is formed and no file is written, so it serves both as a directory that does not
  // exist and as a script that cannot be read.
  const std::string missing = (dir / "missing.s").string();

  // In turn: no script, an unknown option, --kit without its directory, a directory that does not
  // exist, a plain file given as the directory, and an option with no script after it. The fourth
  // and fifth also name a readable script, so the bad directory alone must be enough to refuse the
  // command.
  for (const auto& args : std::vector<std::vector<std::string>>{{"check"},
                                                                {"check", "--bogus", clean},
                                                                {"check", "--kit"},
                                                                {"check", "--kit", missing, clean},
                                                                {"check", "--kit", clean, clean},
                                                                {"check", "--werror"}}) {
    const KitRun r = kit(args);
    EXPECT_EQ(r.code, 2) << args.size();
    EXPECT_NE(r.err.find("usage: kit check [--kit DIR] [--werror] SCRIPT..."), std::string::npos) << r.err;
  }
  // Help that was asked for goes to standard output, and for the check command it must end with
  // status 0. The same usage line printed after a mistake goes to the error output with status 2.
  EXPECT_NE(kit({"--help"}).out.find("kit check [--kit DIR] [--werror] SCRIPT..."), std::string::npos);
  const KitRun help = kit({"check", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--werror   a warning fails the check too"), std::string::npos) << help.out;

  KitRun r = kit({"check", clean});
  EXPECT_EQ(r.code, 0);
  // The script is named in the report by the path exactly as it was given. The whole report,
  // summary included, goes to the error output, and standard output stays empty.
  EXPECT_EQ(r.err, clean + ": 0 errors, 0 warnings\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(kit({"check", warned}).code, 0);
  EXPECT_EQ(kit({"check", "--werror", warned}).code, 1);
  EXPECT_EQ(kit({"check", wrong}).code, 1);
  // The directory may be joined to --kit with an equals sign, besides the form with a separate
  // argument. The next line uses "--", which ends the options, so the path after it is taken as a
  // script.
  EXPECT_EQ(kit({"check", "--kit=" + dir.str(), clean}).code, 0);
  EXPECT_EQ(kit({"check", "--", clean}).code, 0);

  // A summary for each script; one error fails the run.
  r = kit({"check", clean, wrong, warned});
  // The script with the error stands in the middle. All three summaries must appear, so an error
  // does not keep the scripts after it from being checked, and a later script without errors does
  // not reset the status to 0.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(clean + ": 0 errors, 0 warnings\n"), std::string::npos);
  EXPECT_NE(r.err.find(wrong + ": 1 error, 0 warnings\n"), std::string::npos);
  EXPECT_NE(r.err.find(warned + ": 0 errors, 1 warning\n"), std::string::npos);

  // An unreadable script counts as an error of that script and gives 1, not 2, as the command line
  // itself was correct. The finding has no line or column because there is no text to point into,
  // but it is counted in the summary like any other.
  r = kit({"check", missing});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, missing + ": error: cannot read it: No such file or directory [unreadable]\n" + missing +
                       ": 1 error, 0 warnings\n");
}

// The check has to see the text that the installer would run, so packed scripts are expanded
// first, and the limits and refusals of the installer's loader become findings. The test compares
// a plain script with its packed copy, then goes on to scripts too large to load and to a damaged
// stream.
TEST(KitCheckCommand, ScriptsAreLoadedAsTheInstallerLoadsThem) {
  TempDir dir;
  // An LZSS script is checked as its expanded text, lines and columns too.
  const std::string plain = dir.write("plain.s", dos_text("MAIN \"Demo\"\nCOPPY \"x\"\nEND \"bye\"\n")).string();
  const std::string packed = (dir / "PACKED.S").string();
  ASSERT_EQ(kit({"compress", plain, packed}).code, 0);
  std::vector<std::string> from_plain = findings_of(kit({"check", plain}).err, plain);
  // The first element is used below to build the expected texts, so the test must end here if the
  // plain script gave no finding.
  ASSERT_EQ(from_plain.size(), 1u);
  // Only the file name may differ between the two. substr cuts the plain path off its finding,
  // which leaves ":2:1: error: ..." and the rest, and the packed path is put in front of that.
  EXPECT_EQ(findings_of(kit({"check", packed}).err, packed),
            std::vector<std::string>{packed + from_plain[0].substr(plain.size())});
  // "-" reads standard input, plain or LZSS, and names it <stdin>.
  for (const std::string& file : {plain, packed}) {
    std::ifstream bytes(file, std::ios::binary);
    // Standard input is replaced by putting the file's buffer under std::cin. Setting a buffer
    // also clears the stream's state, so the end of input reached in the first round does not
    // spoil the second.
    std::streambuf* const saved = std::cin.rdbuf(bytes.rdbuf());
    const KitRun from_input = kit({"check", "-"});
    // The old buffer has to go back before this round ends: bytes is destroyed then, and std::cin
    // would be left with a pointer to a buffer that no longer exists.
    std::cin.rdbuf(saved);
    EXPECT_EQ(from_input.code, 1) << file;
    EXPECT_EQ(findings_of(from_input.err, "<stdin>"),
              std::vector<std::string>{"<stdin>" + from_plain[0].substr(plain.size())})
        << from_input.err;
  }

  // Over 65,535 bytes, plain or expanded: the installer loads nothing.
  std::string big;
  while (big.size() < 70000) big += "BEEP\r\n";
  // Each line is 6 bytes, and the loop stops at the first size not below 70000, which is 11667
  // lines or 70002 bytes.
  const std::string large = dir.write("large.s", big).string();
  KitRun r = kit({"check", large});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(findings_of(r.err, large),
            std::vector<std::string>{large + ":10923:4: error: the script is 70002 bytes, over the 65535 the installer "
                                             "loads: the installer refuses to load it (\"Unable to load the specified "
                                             "installation script\") [script-too-large]"});
  const std::string large_packed = (dir / "LARGE.S").string();
  // The same short line over and over packs into a file far below the limit, so the refusal
  // expected next can come only from the expanded size.
  ASSERT_EQ(kit({"compress", large, large_packed}).code, 0);
  r = kit({"check", large_packed});
  EXPECT_EQ(r.code, 1);
  // Here the finding has a file name but no line or column, and it gives the expanded size, unlike
  // the plain script, where the place of the overflow is known.
  EXPECT_EQ(findings_of(r.err, large_packed),
            std::vector<std::string>{large_packed + ": error: the LZSS file expands to 70002 bytes, over the 65535 the "
                                                    "installer takes: the installer refuses to load it (\"Unable to "
                                                    "load the specified installation script\") [script-too-large]"});

  // A damaged stream: the loader refuses it.
  const std::string damaged = dir.write("damaged.s", std::string("LZSS\x09\0\0\0\x00\xE0"
                                                                 "abc"
                                                                 "\x02",
                                                                 14))
                                  .string();
  // The bytes above are given with their length, 14, because they contain zeros, at which a plain
  // literal would end. The literal is also split before "abc": those letters are hex digits, and a
  // hex escape directly in front would take them in.
  r = kit({"check", damaged});
  EXPECT_EQ(r.code, 1);
  // A stream that cannot be expanded gives this one finding and no others: there is no script
  // text, so no statement can be checked and no place in it named.
  EXPECT_EQ(findings_of(r.err, damaged),
            std::vector<std::string>{damaged + ": error: the LZSS stream is damaged: the installer refuses to load it "
                                               "(\"Unable to load the specified installation script\") "
                                               "[damaged-script]"});
}

}  // namespace
