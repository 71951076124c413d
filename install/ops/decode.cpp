// DECODE: unpacks an archive from the source root into the destination tree,
// expanding its compressed members.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "format/archive.h"
#include "format/lzss.h"
#include "install/log.h"
#include "install/ops/paths.h"
#include "install/ops/statements.h"
#include "install/ops/transfer.h"
#include "install/state.h"
#include "install/ui/copy_progress.h"
#include "platform/dos/file.h"
#include "platform/dos/memory.h"

namespace {

constexpr uint32_t kChunk = 65000;
// Stored members stream through a fixed block of 69,104 bytes.
constexpr uint32_t kStoredParagraphs = 4319;

// A block of DOS memory, released whatever ends the member.
class Block {
 public:
  explicit Block(uint32_t paragraphs) : data_(static_cast<uint8_t*>(dos::allocate(paragraphs))) {}
  ~Block() { dos::release(data_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_;
};

bool fail(const std::string& reason) {
  set_error(reason);
  return false;
}

// Why a member's bytes did not all arrive: the archive ended or could not be
// read, or the output refused them.
std::string short_transfer(const dos::Stream& archive, const dos::Stream& output) {
  if (output.error() != dos::Error::none) return "cannot write a member " + because(output.error());
  if (archive.error() != dos::Error::none) return "cannot read the archive " + because(archive.error());
  return "the archive ends inside a member";
}

// Moves a stored body from the archive to the output in chunks of 65,000.
// The block is taken as for any stored member; the bytes move from file to
// file inside the host (dos::copy_data).
bool store_member(dos::Stream& archive, dos::Stream& output, const ArchiveEntryHeader& header) {
  Block block(kStoredParagraphs);
  if (block.data() == nullptr) return fail("no memory to unpack through");
  for (uint32_t remaining = header.stored_size; remaining > 0;) {
    if (should_stop()) return false;
    const uint32_t chunk = std::min(kChunk, remaining);
    if (dos::copy_data(archive, output, chunk) != chunk) return fail(short_transfer(archive, output));
    remaining -= chunk;
  }
  return true;
}

// Expands a compressed body in place: one block of expanded_size + 4096
// bytes holds the body at its top and the expansion from its bottom, so the
// member costs no more memory than its own size and the margin.
bool expand_member(dos::Stream& archive, dos::Stream& output, const ArchiveEntryHeader& header) {
  const uint32_t paragraphs =
      static_cast<uint32_t>((uint64_t{header.expanded_size} + kInPlaceSlack + dos::kParagraph - 1) / dos::kParagraph);
  Block block(paragraphs);
  if (block.data() == nullptr) return fail("no memory to expand a member in");
  uint8_t* body = block.data() + in_place_body_offset(header);
  for (uint32_t done = 0; done < header.stored_size;) {
    if (should_stop()) return false;
    const uint32_t chunk = std::min(kChunk, header.stored_size - done);
    if (archive.read(body + done, chunk) != chunk) return fail(short_transfer(archive, output));
    done += chunk;
  }
  // The stream is not checked, and it may run on into the margin; whatever it
  // gives, the output holds exactly expanded_size bytes, and what the stream
  // did not fill is zero rather than whatever the block held.
  const size_t room = size_t{paragraphs} * dos::kParagraph;
  const ExpandResult result = lzss_expand(body, header.stored_size, block.data(), room);
  if (result.written < header.expanded_size)
    std::memset(block.data() + result.written, 0, header.expanded_size - result.written);
  for (uint32_t done = 0; done < header.expanded_size;) {
    if (should_stop()) return false;
    const uint32_t chunk = std::min(kChunk, header.expanded_size - done);
    if (output.write(block.data() + done, chunk) != chunk) return fail(short_transfer(archive, output));
    done += chunk;
  }
  return true;
}

// Unpacks the next member; false at the end of the archive or when the
// statement must stop.
bool decode_member(dos::Stream& archive) {
  uint8_t raw[kArchiveHeaderSize];
  const size_t got = archive.read(raw, sizeof raw);
  if (got == 0 && archive.eof()) return false;  // the archive is finished
  // A header cut short means a cut archive: members after it are lost.
  if (got < sizeof raw) return fail("the archive ends inside a member's header");
  const ArchiveEntryHeader header = parse_archive_header(raw);
  // No member may name a place outside the destination root, nor need more
  // than its in-place block.
  if (const MemberFault fault = check_member(header); fault != MemberFault::none)
    return fail(std::string("a member is refused: ") + member_fault_text(fault));

  char directory[kPathSize];
  char path[kPathSize];
  std::string why;
  if (!join_path(directory, installer.dest_root, header.directory))
    return fail("the directory of " + member_path(header) + " is too long");
  if (!make_path(directory, &why)) return fail(why);
  if (!join_path(path, installer.dest_root, member_path(header).c_str()))
    return fail("the path of " + member_path(header) + " is too long");
  progress_show_file(path);
  // The archive itself is no output that can be made.
  dos::Error open_error = dos::Error::none;
  auto output = dos::Stream::open(path, "wb+", &open_error, &archive);
  if (!output) return fail(std::string("cannot create ") + path + " " + because(open_error));
  const bool written =
      header.compressed() ? expand_member(archive, *output, header) : store_member(archive, *output, header);
  const bool closed = output->close();
  log_file_written(path);
  if (!closed && written) return fail(std::string("cannot finish ") + path + " " + because(output->error()));
  return !should_stop();
}

}  // namespace

// DECODE archive_name
uint16_t handle_decode(ScriptContext* context, uint16_t) {
  progress_show_disk();
  installer.dialog_result = RESULT_NONE;
  installer.error_flag = 0;
  // The archive lies in the source root, whatever CD SOURCE has chosen.
  char path[kPathSize];
  if (!join_path(path, installer.source_root, "\\") || !append_field(path, kPathSize, context->args[0])) {
    set_error(std::string("the path of ") + context->args[0] + " is too long");
    return 1;
  }
  dos::Error open_error = dos::Error::none;
  auto archive = dos::Stream::open(path, "rb", &open_error);
  if (!archive) {
    set_error(std::string("cannot read ") + path + " " + because(open_error));
    return 1;
  }
  while (!should_stop() && decode_member(*archive)) {
  }
  archive->close();
  return 1;
}
