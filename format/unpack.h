// Unpacking an archive member by member through the DOS file layer: the one
// routine behind DECODE and `kit unpack`. Both read the same headers, refuse
// the same members (check_member), make the directories and the file on a
// drive with the same DOS calls and expand through the same window, so
// the two cannot make different trees of one archive, and neither writes
// anything that the drive's rules keep out: no path leaves the drive, no
// link is followed out of it, no read-only file is replaced.
#pragma once

#include <string>

#include "format/archive.h"
#include "format/lzss.h"
#include "format/lzss_stream.h"
#include "platform/dos/error.h"
#include "platform/dos/file.h"

struct UnpackedMember;

// What the caller does between blocks of work and hears of what was made:
// DECODE keeps its progress window alive, stops on Cancel and writes its
// log; the kit tool just goes on.
class UnpackPolls {
 public:
  // Before each chunk of a member's body: true stops the member there.
  virtual bool stop() = 0;
  // The member's output, a DOS path, just before it is opened.
  virtual void writing(const std::string& path) = 0;
  // A level of a member's directory that was made (a DOS path).
  virtual void made_directory(const std::string&) {}
  // The member's output closed again, whatever ended its body (`status`);
  // whether the close itself failed comes after.
  virtual void closed(const UnpackedMember&) {}

 protected:
  ~UnpackPolls() = default;
};

enum class UnpackStatus {
  finished,       // the archive ended where a header would begin
  header_cut,     // the archive ended inside a header, or it could not be read
  refused,        // check_member refused it (`fault`); nothing was made
  path_too_long,  // its joined path is longer than DOS takes; nothing was made
  no_directory,   // a level of its directory could not be made
  no_output,      // its output could not be opened
  // From here on the output was made, and it stays as far as it got.
  written,        // the member is in place
  stopped,        // stop() said so
  no_memory,      // no block for the member
  body_cut,       // the archive ended inside the body, or it could not be read
  write_failed,   // the output took less than it was given
  close_failed,   // the whole body was given, but the output did not close cleanly
};

// True when the member's output was made (the file at `path`).
constexpr bool made_output(UnpackStatus status) { return status >= UnpackStatus::written; }

struct UnpackedMember {
  UnpackStatus status = UnpackStatus::finished;
  ArchiveEntryHeader header;                    // once a whole header was read
  MemberFault fault = MemberFault::none;        // why it was refused
  dos::Error error = dos::Error::none;          // the DOS error behind a failure
  std::string path;                             // its output's DOS path, once joined
  std::string refused_level;                    // no_directory: the level that could not be made
  ExpandResult stream{ExpandStatus::ok, 0, 0};  // a compressed member: how its stream ended
};

// How a compressed member's stream expands: as it would in place, in one
// block of expanded_size + 4096 bytes (rounded up to whole paragraphs) with
// the body at its top; so it has that block's room, and output that would
// overwrite input not yet read there stops it as damage. The output holds
// exactly expanded_size bytes, what the stream did not fill zero. It moves
// in chunks of 65,000 bytes through a window of 16 of them.
LzssStreamShape member_stream_shape(const ArchiveEntryHeader& header);

// True when a written member's body is whole: stored, or a stream that gave
// exactly the expanded size and ended with its end token. A stream that did
// not is written all the same, padded with zeros or cut to the expanded size.
bool body_whole(const UnpackedMember& member);

// Reads the member at `archive`'s position and unpacks it below `dest_root`,
// a DOS directory joined to the member's path as it stands (so it ends in a
// backslash, or is empty for the current directory). A member whose output
// was opened has it closed again, whatever ended it. Stored bodies move in
// chunks of 65,000 bytes through a block of 4319 paragraphs; a compressed
// body is read in chunks of 65,000 and expanded through a window of 16 such
// chunks (lzss_stream.h), written out in chunks of 65,000, as it would
// expand in place in one block of expanded_size + 4096 bytes. stop() is
// asked before every chunk.
UnpackedMember unpack_member(dos::Stream& archive, const std::string& dest_root, UnpackPolls& polls);
