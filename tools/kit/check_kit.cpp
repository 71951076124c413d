#include "tools/kit/check_kit.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>

#include "format/archive.h"
#include "format/lzss.h"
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
      return "its output runs further ahead of its stream than the installer's margin allows";
  }
  return "the stream is damaged";
}

// A compressed body, expanded once on its own and once as DECODE does it,
// in one block of expanded size + 4096 bytes with the body at its top. Empty
// when both give the file the header announces.
std::string expand_member(const ArchiveEntryHeader& h, const std::vector<uint8_t>& body) {
  if (!lzss_can_expand_to(h.stored_size, h.expanded_size))
    return "the header gives " + std::to_string(h.expanded_size) + " bytes, more than its stream can hold";
  try {
    std::vector<uint8_t> alone(h.expanded_size);
    const ExpandResult r = lzss_expand(body.data(), body.size(), alone.data(), alone.size());
    if (r.status != ExpandStatus::ok) return expand_fault(r.status);
    if (r.written != h.expanded_size)
      return "the stream gives " + std::to_string(r.written) + " bytes, not the " + std::to_string(h.expanded_size) +
             " of its header";
    const size_t paragraphs = (size_t{h.expanded_size} + kInPlaceSlack + 15) / 16;
    std::vector<uint8_t> block(paragraphs * 16);
    const auto start = static_cast<size_t>(in_place_body_offset(h));
    std::memcpy(block.data() + start, body.data(), body.size());
    lzss_expand(block.data() + start, body.size(), block.data(), block.size());
    if (std::memcmp(block.data(), alone.data(), alone.size()) != 0)
      return "its output overtakes the stream in the installer's expansion block, so it unpacks to other bytes";
  } catch (const std::bad_alloc&) {
    return "it is too large to expand here (" + std::to_string(h.expanded_size) + " bytes)";
  }
  return "";
}

ArchiveReport read_archive(const std::string& path) {
  ArchiveReport report;
  auto archive = dos::Stream::open(path, "rb");
  if (!archive) return report;
  report.found = true;
  int64_t size = 0;
  if (archive->seek(0, dos::Stream::Origin::end)) size = archive->tell();
  archive->seek(0);

  for (int number = 1;; ++number) {
    const int64_t at = archive->tell();
    uint8_t raw[kArchiveHeaderSize];
    const size_t got = archive->read(raw, sizeof raw);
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
    const int64_t left = size - archive->tell();
    if (left < int64_t{h.stored_size}) {
      report.stop = member + ": its body is cut short, " + std::to_string(left) + " of " +
                    std::to_string(h.stored_size) + " bytes";
      break;
    }
    if (h.compressed()) {
      std::vector<uint8_t> body(h.stored_size);
      if (archive->read(body.data(), body.size()) != body.size()) {
        report.stop = member + ": its body cannot be read";
        break;
      }
      if (std::string fault = expand_member(h, body); !fault.empty()) report.damaged.push_back(member + ": " + fault);
    } else if (!archive->seek(int64_t{h.stored_size}, dos::Stream::Origin::current)) {
      report.stop = member + ": its body cannot be read";
      break;
    }
    report.members.push_back(name);
  }
  return report;
}

}  // namespace

KitDisk::KitDisk(const std::string& dir) {
  std::error_code ec;
  const std::string host = std::filesystem::absolute(dir, ec).lexically_normal().string();
  dos::configure_drives({{'A', host}}, 'A', "A:\\INSTALL", "\\");
}

bool KitDisk::on_kit(const std::string& path) {
  std::string_view rest;
  const int drive = dos::drive_prefix(path, rest);
  return drive == 0 || drive == dos::drive_number('A');
}

std::optional<std::string> KitDisk::directory(const std::string& path) {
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
  if (it == files_.end()) it = files_.emplace(path, on_kit(path) && dos::Stream::open(path, "rb") != nullptr).first;
  return it->second;
}

const std::vector<std::string>& KitDisk::find(const std::string& pattern) {
  auto it = finds_.find(pattern);
  if (it != finds_.end()) return it->second;
  std::vector<std::string> names;
  dos::FindData data;
  if (on_kit(pattern) && dos::find_first(pattern, 0, data) == dos::Error::none) {
    do names.push_back(data.name);
    while (dos::find_next(data) == dos::Error::none);
  }
  return finds_.emplace(pattern, std::move(names)).first->second;
}

const ArchiveReport& KitDisk::archive(const std::string& path) {
  auto it = archives_.find(path);
  if (it == archives_.end()) it = archives_.emplace(path, on_kit(path) ? read_archive(path) : ArchiveReport{}).first;
  return it->second;
}
