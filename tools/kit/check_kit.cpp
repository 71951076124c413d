/*
 * Answers what the installer would find on the kit: directories, files, wildcard matches and the
 * contents of archives. KitDisk maps drive A: once, then each lookup goes through the DOS layer
 * and is kept in a map under the path as it was spelled, failures included. For an archive,
 * read_archive walks the members in order, tests each header and body, and expands compressed
 * bodies into a sink that drops the bytes. A fault that ends the walk goes to `stop`; a member
 * with bad contents goes to `damaged` and the walk goes on.
 */
#include "tools/kit/check_kit.h"

#include <filesystem>
#include <string_view>

#include "format/archive.h"
#include "format/lzss.h"
#include "format/lzss_stream.h"
#include "format/unpack.h"
#include "platform/dos/drives.h"
#include "platform/dos/file.h"
#include "platform/dos/find.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"
#include "tools/kit/check_report.h"

namespace {

const char* expand_fault(ExpandStatus status) {
  switch (status) {
    case ExpandStatus::ok: return "";
    case ExpandStatus::input_short: return "the stream ends before its end mark";
    case ExpandStatus::output_full: return "the stream gives more bytes than the header says";
    case ExpandStatus::bad_distance: return "the stream refers back before the start of the file";
    case ExpandStatus::overtakes_input:
      return "its output runs further ahead of its stream than the installer's margin allows, which stops the stream";
  }
  return "the stream is damaged";
}

// A compressed body, read from the archive, as the installer reads it.
class BodySource final : public LzssSource {
 public:
  BodySource(dos::Stream& archive, uint32_t size) : archive_(archive), left_(size) {}
  bool read(uint8_t* into, size_t room, size_t& got) override {
    // Asks for no more than is left of the body, so that the expander cannot run into the next
    // member's header.
    got = archive_.read(into, std::min<size_t>(room, left_));
    left_ -= static_cast<uint32_t>(got);
    // No bytes while some are still due means the archive failed or ended early. No bytes with
    // nothing left is the ordinary end of the body, and succeeds with `got` at 0.
    cut = got == 0 && left_ > 0;
    return !cut;
  }
  bool cut = false;

 private:
  dos::Stream& archive_;
  uint32_t left_;
};

// What the stream gives goes nowhere: only how it ends is wanted.
class NoSink final : public LzssSink {
 public:
  bool write(const uint8_t*, size_t) override { return true; }
};

// A compressed body at the archive's position, expanded as DECODE expands
// it. Empty when it gives the file the header announces; `cut` when the
// body could not be read whole.
std::string expand_member(dos::Stream& archive, const ArchiveEntryHeader& h, bool& cut) {
  // Taken before anything is read, while the position is still the start of the body.
  const int64_t end = archive.tell() + int64_t{h.stored_size};
  // An impossible size is a fault of this member alone: the body is skipped without expanding it,
  // and the archive can be read on.
  if (!lzss_can_expand_to(h.stored_size, h.expanded_size)) {
    cut = !archive.seek(end);
    return "the header gives " + std::to_string(h.expanded_size) + " bytes, more than its stream can hold";
  }
  const LzssStreamShape shape = member_stream_shape(h);
  // The window must fit the shape worked out from this member's header, so it is made anew for
  // each member.
  std::vector<uint8_t> window(lzss_window_bytes(shape));
  BodySource source(archive, h.stored_size);
  NoSink sink;
  const LzssStreamResult r = lzss_expand_stream(source, sink, window.data(), shape);
  // The next member follows the whole body, wherever the stream ended.
  cut = source.cut || !archive.seek(end);
  // The caller looks at `cut` first and then drops the text, so no reason is given here.
  if (cut) return "";
  if (r.stream.status != ExpandStatus::ok) return expand_fault(r.stream.status);
  // A stream can end properly and still give too few bytes, which the status does not tell.
  if (r.stream.written != h.expanded_size)
    return "the stream gives " + std::to_string(r.stream.written) + " bytes, not the " + std::to_string(h.expanded_size) +
           " of its header";
  return "";
}

ArchiveReport read_archive(const std::string& path) {
  ArchiveReport report;
  auto archive = dos::Stream::open(path, "rb");
  if (!archive) return report;
  report.found = true;
  int64_t size = 0;
  // The size is needed to tell a body cut short, since seeking past the end of a file can succeed.
  if (archive->seek(0, dos::Stream::Origin::end)) size = archive->tell();
  archive->seek(0);

  for (int number = 1;; ++number) {
    const int64_t at = archive->tell();
    uint8_t raw[kArchiveHeaderSize];
    const size_t got = archive->read(raw, sizeof raw);
    // No bytes at the end of the file is the regular end of the archive. A part of a header, or a
    // read that fails before the end, is reported as a header cut short.
    if (got == 0 && archive->eof()) break;
    const std::string which = "member " + std::to_string(number) + " (at byte " + std::to_string(at) + ")";
    if (got < sizeof raw) {
      report.stop = which + ": its header is cut short, " + std::to_string(got) + " of " +
                    std::to_string(kArchiveHeaderSize) + " bytes";
      break;
    }
    const ArchiveEntryHeader h = parse_archive_header(raw);
    if (const MemberFault fault = check_member(h); fault != MemberFault::none) {
      report.stop = which + ": DECODE refuses it: " + member_fault_text(fault);
      break;
    }
    const std::string name = dos::upper(member_path(h));
    const std::string member = "member " + std::to_string(number) + " (" + shown(name) + ")";
    // Measured after the header: in an archive of 1000 bytes, with the body starting at 400 and a
    // stored size of 700, the report says 600 of 700 bytes.
    const int64_t left = size - archive->tell();
    if (left < int64_t{h.stored_size}) {
      report.stop = member + ": its body is cut short, " + std::to_string(left) + " of " +
                    std::to_string(h.stored_size) + " bytes";
      break;
    }
    if (h.compressed()) {
      bool cut = false;
      const std::string fault = expand_member(*archive, h, cut);
      if (cut) {
        report.stop = member + ": its body cannot be read";
        break;
      }
      // A damaged member is also added to `members` below, because DECODE still writes the file.
      if (!fault.empty()) report.damaged.push_back(member + ": " + fault);
    } else if (!archive->seek(int64_t{h.stored_size}, dos::Stream::Origin::current)) {
      report.stop = member + ": its body cannot be read";
      break;
    }
    // Reached after the whole body has been passed, so a member at which DECODE stops is not
    // listed.
    report.members.push_back(name);
  }
  return report;
}

}  // namespace

KitDisk::KitDisk(const std::string& dir) {
  std::error_code ec;
  const std::string host = std::filesystem::absolute(dir, ec).lexically_normal().string();
  // The object keeps no copy of the directory: its lookups depend on this mapping, which must be
  // made before the first of them.
  dos::configure_drives({{'A', host}}, 'A', "A:\\INSTALL", "\\");
}

bool KitDisk::on_kit(const std::string& path) {
  std::string_view rest;
  const int drive = dos::drive_prefix(path, rest);
  // A path without a drive letter gives 0 and belongs to the current drive, which is A: here.
  return drive == 0 || drive == dos::drive_number('A');
}

std::optional<std::string> KitDisk::directory(const std::string& path) {
  // An empty optional is an answer too, so a missing directory is not looked up again.
  auto it = directories_.find(path);
  if (it == directories_.end()) {
    dos::Resolved r;
    std::optional<std::string> found;
    if (on_kit(path) && dos::resolve_directory(path, r) == dos::Error::none) found = r.dos;
    it = directories_.emplace(path, found).first;
  }
  return it->second;
}

bool KitDisk::file(const std::string& path) {
  auto it = files_.find(path);
  // Opening is the test: the stream is closed again at once, and what is kept is whether it
  // opened.
  if (it == files_.end()) it = files_.emplace(path, on_kit(path) && dos::Stream::open(path, "rb") != nullptr).first;
  return it->second;
}

const std::vector<std::string>& KitDisk::find(const std::string& pattern) {
  auto it = finds_.find(pattern);
  if (it != finds_.end()) return it->second;
  std::vector<std::string> names;
  dos::FindData data;
  if (on_kit(pattern) && dos::find_first(pattern, 0, data) == dos::Error::none) {
    // The first match is already in `data` when the loop starts, so it is stored before the next
    // one is asked for.
    do names.push_back(data.name);
    while (dos::find_next(data) == dos::Error::none);
  }
  // The returned reference stays good while further patterns are added, since a std::map does not
  // move its entries.
  return finds_.emplace(pattern, std::move(names)).first->second;
}

const ArchiveReport& KitDisk::archive(const std::string& path) {
  auto it = archives_.find(path);
  // For a path off the kit the report is an empty one with `found` false, the same as for an
  // archive that cannot be opened.
  if (it == archives_.end()) it = archives_.emplace(path, on_kit(path) ? read_archive(path) : ArchiveReport{}).first;
  return it->second;
}
