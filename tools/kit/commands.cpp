#include "tools/kit/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "format/archive.h"
#include "format/lzss.h"
#include "format/unpack.h"
#include "platform/dos/directories.h"
#include "platform/dos/drives.h"
#include "platform/dos/file.h"
#include "platform/dos/names.h"
#include "tools/kit/check.h"
#include "tools/kit/compress.h"
#include "tools/kit/files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: kit COMMAND ARGUMENTS | kit --help | kit --version\n"
    "  kit compress IN OUT      write OUT as an LZSS file of IN\n"
    "  kit expand IN OUT        expand an LZSS file (a plain file comes out unchanged)\n"
    "  kit pack ARCHIVE DIR     an archive of every file below DIR, directories relative to DIR\n"
    "  kit list ARCHIVE         one line per member: directory, name, stored or compressed, sizes, ratio,\n"
    "                           and why the installer would refuse it\n"
    "  kit unpack ARCHIVE DIR   unpack as the installer's DECODE does, by its rules, nowhere but in DIR\n"
    "  kit check [--kit DIR] [--werror] SCRIPT...\n"
    "                           what the installer will do with a script, as a compiler tells it;\n"
    "                           with --kit, what the script finds on the kit (DIR is its drive A:)\n"
    "A file named - is standard input or output: IN and OUT of compress and expand,\n"
    "the ARCHIVE that pack writes and the one that list and unpack read.\n";

// The installer reads a script of at most this many bytes, expanded or not.
constexpr size_t kLargestScript = 65535;

Bytes make_lzss_file(const Bytes& data) {
  Bytes file(kLzssHeaderSize);
  write_lzss_header(file.data(), static_cast<uint32_t>(data.size()));
  Bytes stream = lzss_compress(data.data(), data.size()).stream;
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// The contents of a file as the installer's loader sees them: expanded when
// it is an LZSS file, else unchanged. An empty answer is success.
std::string open_lzss_file(const Bytes& file, Bytes& data) {
  uint32_t expanded = 0;
  if (!read_lzss_header(file.data(), file.size(), expanded)) {
    data = file;
    return "";
  }
  // No memory is taken for a size that no stream of this length reaches.
  if (!lzss_can_expand_to(file.size() - kLzssHeaderSize, expanded)) return "damaged stream";
  data.assign(expanded, 0);
  ExpandResult r = lzss_expand(file.data() + kLzssHeaderSize, file.size() - kLzssHeaderSize, data.data(), data.size());
  if (r.status != ExpandStatus::ok || r.written != data.size()) return "damaged stream";
  return "";
}

// A name from an archive as it may be shown: bytes that a terminal would
// take as control codes, or as part of a character of its own, become '?'.
std::string shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return text;
}

struct Member {
  ArchiveEntryHeader header;
  size_t body;  // offset of the body in the archive
};

// Splits an archive by the installer's rules: a member cut short, in its
// header or its body, or a refused member is an error.
std::string split_archive(const Bytes& archive, std::vector<Member>& members) {
  members.clear();
  for (size_t at = 0; at < archive.size();) {
    std::string which = "member " + std::to_string(members.size() + 1) + " at offset " + std::to_string(at);
    if (archive.size() - at < kArchiveHeaderSize) return which + ": header cut short";
    Member m{parse_archive_header(archive.data() + at), at + kArchiveHeaderSize};
    if (MemberFault fault = check_member(m.header); fault != MemberFault::none)
      return which + " refused: " + member_fault_text(fault);
    if (archive.size() - m.body < m.header.stored_size) return which + " (" + shown(member_path(m.header)) + ") cut short";
    members.push_back(m);
    at = m.body + m.header.stored_size;
  }
  return "";
}

// A member's file, expanded as the installer does it: in one block of
// expanded size + 4096 bytes, the body read to its top.
std::string open_member(const Bytes& archive, const Member& m, Bytes& data) {
  const uint8_t* body = archive.data() + m.body;
  if (!m.header.compressed()) {
    data.assign(body, body + m.header.stored_size);
    return "";
  }
  if (!lzss_can_expand_to(m.header.stored_size, m.header.expanded_size)) return shown(member_path(m.header)) + ": damaged stream";
  Bytes block(size_t{m.header.expanded_size} + kInPlaceSlack);
  size_t start = static_cast<size_t>(in_place_body_offset(m.header));
  std::memcpy(block.data() + start, body, m.header.stored_size);
  ExpandResult r = lzss_expand(block.data() + start, m.header.stored_size, block.data(), block.size());
  if (r.status != ExpandStatus::ok || r.written != m.header.expanded_size)
    return shown(member_path(m.header)) + ": damaged stream";
  block.resize(m.header.expanded_size);
  data = std::move(block);
  return "";
}

struct Source {
  fs::path path;
  std::string directory, name;  // as stored
};

// Every regular file below `root`, with its DOS directory and name, sorted.
bool collect(const fs::path& root, const fs::path& skip, std::vector<Source>& files, std::string& error) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) {
    error = root.string() + ": " + ec.message();
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      error = root.string() + ": " + ec.message();
      return false;
    }
    if (!it->is_regular_file(ec)) continue;
    if (fs::exists(skip) && fs::equivalent(it->path(), skip, ec)) continue;
    fs::path rel = fs::relative(it->path(), root, ec);
    Source s{it->path(), "", dos::upper(rel.filename().string())};
    for (const fs::path& part : rel.parent_path()) {
      std::string dir = dos::upper(part.string());
      if (!dos::is_dos_name(dir)) {
        error = it->path().string() + ": directory \"" + part.string() + "\" is not a DOS name";
        return false;
      }
      s.directory += (s.directory.empty() ? "" : "\\") + dir;
    }
    if (!dos::is_dos_name(s.name)) {
      error = it->path().string() + ": \"" + rel.filename().string() + "\" is not a DOS 8.3 name";
      return false;
    }
    if (s.directory.size() >= kArchiveDirectorySize) {
      error = it->path().string() + ": directory longer than " + std::to_string(kArchiveDirectorySize - 1) +
              " characters";
      return false;
    }
    files.push_back(std::move(s));
  }
  std::sort(files.begin(), files.end(), [](const Source& a, const Source& b) {
    return std::tie(a.directory, a.name) < std::tie(b.directory, b.name);
  });
  for (size_t i = 1; i < files.size(); ++i) {
    if (files[i].directory == files[i - 1].directory && files[i].name == files[i - 1].name) {
      error = files[i].path.string() + ": same DOS name as " + files[i - 1].path.string();
      return false;
    }
  }
  return true;
}

// A member of `data`: compressed when that is smaller and the stream keeps
// the margin of expansion in place, else stored.
void add_member(Bytes& archive, const Source& s, const Bytes& data) {
  Compressed c = lzss_compress(data.data(), data.size());
  bool compress = c.stream.size() < data.size() && c.lead <= data.size() - c.stream.size() + kInPlaceSlack;
  ArchiveEntryHeader h;
  h.flags = compress ? kArchiveCompressed : 0;
  h.stored_size = static_cast<uint32_t>(compress ? c.stream.size() : data.size());
  h.expanded_size = static_cast<uint32_t>(data.size());
  std::memcpy(h.directory, s.directory.c_str(), s.directory.size());
  std::memcpy(h.file_name, s.name.c_str(), s.name.size());
  uint8_t bytes[kArchiveHeaderSize];
  serialize_archive_header(h, bytes);
  archive.insert(archive.end(), bytes, bytes + sizeof bytes);
  const Bytes& body = compress ? c.stream : data;
  archive.insert(archive.end(), body.begin(), body.end());
}

int compress(const std::string& in, const std::string& out, std::ostream& err) {
  Bytes data;
  std::string error;
  if (!read_file(in, data, error)) return err << "kit: " << error << "\n", 1;
  if (data.size() > UINT32_MAX) return err << "kit: " << in << ": larger than 4 GiB\n", 1;
  auto same = [&](const Bytes& file) {
    Bytes back;
    std::string reason = open_lzss_file(file, back);
    return !reason.empty() ? reason : back != data ? "expands to other bytes" : "";
  };
  if (!write_checked(out, make_lzss_file(data), same, error)) return err << "kit: " << error << "\n", 1;
  if (data.size() > kLargestScript)
    err << "kit: " << in << ": note: larger than the " << kLargestScript << " bytes the installer loads as a script\n";
  return 0;
}

int expand(const std::string& in, const std::string& out, std::ostream& err) {
  Bytes file, data;
  std::string error;
  if (!read_file(in, file, error)) return err << "kit: " << error << "\n", 1;
  if (std::string reason = open_lzss_file(file, data); !reason.empty())
    return err << "kit: " << in << ": " << reason << "\n", 1;
  if (!write_checked(out, data, [](const Bytes&) { return std::string(); }, error))
    return err << "kit: " << error << "\n", 1;
  return 0;
}

int pack(const std::string& archive_path, const std::string& dir, std::ostream& err) {
  std::vector<Source> files;
  std::string error;
  if (!fs::is_directory(dir)) return err << "kit: " << dir << ": not a directory\n", 1;
  if (!collect(dir, archive_path, files, error)) return err << "kit: " << error << "\n", 1;
  Bytes archive;
  std::vector<Bytes> contents;
  for (const Source& s : files) {
    Bytes data;
    if (!read_file(s.path, data, error)) return err << "kit: " << error << "\n", 1;
    if (data.size() > UINT32_MAX) return err << "kit: " << s.path.string() << ": larger than 4 GiB\n", 1;
    add_member(archive, s, data);
    contents.push_back(std::move(data));
  }
  auto same = [&](const Bytes& back) -> std::string {
    std::vector<Member> members;
    if (std::string reason = split_archive(back, members); !reason.empty()) return reason;
    if (members.size() != files.size()) return "member count differs";
    for (size_t i = 0; i < members.size(); ++i) {
      Bytes data;
      if (std::string reason = open_member(back, members[i], data); !reason.empty()) return reason;
      if (data != contents[i]) return files[i].path.string() + " unpacks to other bytes";
    }
    return "";
  };
  if (!write_checked(archive_path, archive, same, error)) return err << "kit: " << error << "\n", 1;
  return 0;
}

// The archive as the installer reads it: through a DOS stream, from the
// host path the author named.
std::unique_ptr<dos::Stream> open_archive(const std::string& path, std::ostream& err) {
  dos::Error e = dos::Error::none;
  auto archive = dos::Stream::open_host_file(path, &e);
  if (!archive) err << "kit: " << path << ": " << (e == dos::Error::file_not_found ? "no such file" : "cannot be read")
                    << "\n";
  return archive;
}

// "member 2 at offset 60 (GFX\TILES.DAT)": where a member stands.
std::string member_at(size_t number, int64_t offset, const ArchiveEntryHeader* header) {
  std::string at = "member " + std::to_string(number) + " at offset " + std::to_string(offset);
  if (header) at += " (" + shown(member_path(*header)) + ")";
  return at;
}

// Why the installer would not unpack a member whose output the DOS layer
// refused, in the destination's terms.
std::string output_refusal(dos::Error e) {
  switch (e) {
    case dos::Error::access_denied:
      return "a read-only file, a directory or a link that leaves the destination holds its name";
    case dos::Error::path_not_found:
      return "a level of its directory is a file, or a link that leaves the destination";
    default:
      return dos::error_text(e);
  }
}

// What a stream that is not whole did, for a member that claims `expanded`.
std::string stream_damage(const ExpandResult& r, uint32_t expanded) {
  switch (r.status) {
    case ExpandStatus::input_short: return "its stream ends before its end token";
    case ExpandStatus::bad_distance: return "its stream copies bytes that were never written";
    case ExpandStatus::output_full: return "its stream gives more than " + std::to_string(expanded) + " bytes";
    case ExpandStatus::overtakes_input:
      return "its stream's output runs further ahead of it than the installer's margin allows";
    case ExpandStatus::ok: break;
  }
  return "its stream gives " + std::to_string(r.written) + " of its " + std::to_string(expanded) + " bytes";
}

// Why unpack_member stopped short of writing a member.
std::string unpack_failure(const UnpackedMember& m) {
  switch (m.status) {
    case UnpackStatus::header_cut:
      return m.error == dos::Error::none ? "header cut short" : "header cannot be read";
    case UnpackStatus::refused: return std::string("refused: ") + member_fault_text(m.fault);
    case UnpackStatus::path_too_long: return "path longer than DOS takes";
    case UnpackStatus::no_directory: return "its directory cannot be made: " + output_refusal(m.error);
    case UnpackStatus::no_output: return "cannot be created: " + output_refusal(m.error);
    case UnpackStatus::no_memory: return "not enough memory to unpack it";
    case UnpackStatus::body_cut: return m.error == dos::Error::none ? "cut short" : "cannot be read";
    case UnpackStatus::write_failed:
    case UnpackStatus::close_failed: return std::string("cannot be written: ") + dos::error_text(m.error);
    case UnpackStatus::written:
    case UnpackStatus::finished:
    case UnpackStatus::stopped: break;
  }
  return "not unpacked";
}

// Every member with its header whole, each marked when DECODE would refuse
// it, whatever its place; the first refusal is where DECODE stops.
int list(const std::string& archive_path, std::ostream& out, std::ostream& err) {
  auto archive = open_archive(archive_path, err);
  if (!archive) return 1;
  int64_t size = archive->seek(0, dos::Stream::Origin::end) ? archive->tell() : -1;
  if (size < 0 || !archive->seek(0)) return err << "kit: " << archive_path << ": cannot be read\n", 1;
  std::string first_fault;
  auto fault = [&](const std::string& what) {
    if (first_fault.empty()) first_fault = what;
  };
  for (int64_t at = 0, number = 1; at < size; ++number) {
    uint8_t raw[kArchiveHeaderSize];
    if (size - at < static_cast<int64_t>(sizeof raw) || archive->read(raw, sizeof raw) != sizeof raw) {
      fault(member_at(static_cast<size_t>(number), at, nullptr) + ": header cut short");
      break;
    }
    const ArchiveEntryHeader h = parse_archive_header(raw);
    const uint32_t expanded = h.compressed() ? h.expanded_size : h.stored_size;
    char ratio[16] = "-";
    if (expanded) std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * h.stored_size / expanded);
    const std::string dir = shown(std::string(h.directory, strnlen(h.directory, kArchiveDirectorySize)));
    const std::string name = shown(std::string(h.file_name, strnlen(h.file_name, kArchiveNameSize)));
    char line[160];
    std::snprintf(line, sizeof line, "%-31s %-12s %-10s %10" PRIu32 " %10" PRIu32 " %7s", dir.empty() ? "." : dir.c_str(),
                  name.c_str(), h.compressed() ? "compressed" : "stored", h.stored_size, expanded, ratio);
    std::string mark;
    const std::string where = member_at(static_cast<size_t>(number), at, nullptr);
    const int64_t next = at + static_cast<int64_t>(sizeof raw) + h.stored_size;
    if (const MemberFault f = check_member(h); f != MemberFault::none) {
      mark = std::string("refused: ") + member_fault_text(f);
      fault(where + " (" + shown(member_path(h)) + ") " + mark);
    } else if (next > size) {
      mark = "cut short";
      fault(where + " (" + shown(member_path(h)) + ") cut short");
    }
    out << line << (mark.empty() ? "" : "  ") << mark << "\n";
    if (next > size || !archive->seek(next)) break;
    at = next;
  }
  if (!first_fault.empty())
    return err << "kit: " << archive_path << ": " << first_fault << "; the installer stops there\n", 1;
  return 0;
}

// The tool's part in an unpacking: nothing to show, nothing stops it.
class ToolPolls final : public UnpackPolls {
 public:
  bool stop() override { return false; }
  void writing(const std::string&) override {}
};

// Unpacks as DECODE does, by the same routine, into a drive mapped to the
// destination: the DOS layer keeps every write inside it (no link followed
// out of it, no read-only file replaced, only names DOS stores). The first
// member that fails ends it, and the members before it stay, as the
// installer leaves them; but where the installer would leave part of a
// member, or a member padded or cut from a damaged stream, nothing of it
// stays here.
int unpack(const std::string& archive_path, const std::string& dir, std::ostream& err) {
  auto archive = open_archive(archive_path, err);
  if (!archive) return 1;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return err << "kit: " << dir << ": not a directory that can be made\n", 1;
  constexpr char kDrive = 'C';
  dos::configure_drives({{kDrive, dir}}, kDrive);
  const std::string root = std::string(1, kDrive) + ":\\";
  ToolPolls polls;
  for (size_t number = 1;; ++number) {
    const int64_t offset = archive->tell();
    const UnpackedMember m = unpack_member(*archive, root, polls);
    if (m.status == UnpackStatus::finished) return 0;
    const bool whole_header = m.status != UnpackStatus::header_cut;
    std::string why;
    if (m.status == UnpackStatus::written && body_whole(m)) continue;
    if (m.status == UnpackStatus::written)
      why = "damaged: " + stream_damage(m.stream, m.header.expanded_size) + "; not unpacked";
    else
      why = unpack_failure(m);
    // What the installer would leave of a member it could not write whole,
    // or wrote from a damaged stream, would pass for the member here.
    if (made_output(m.status)) dos::delete_file(m.path);
    return err << "kit: " << archive_path << ": " << member_at(number, offset, whole_header ? &m.header : nullptr)
               << ": " << why << "\n",
           1;
  }
}

}  // namespace

int kit_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return out << kUsage, 0;
  if (args.size() == 1 && args[0] == "--version") return out << "kit " KIT_VERSION "\n", 0;
  const std::string command = args.empty() ? "" : args[0];
  if (command == "check") return check_command({args.begin() + 1, args.end()}, out, err);
  // No other command takes an option: a name that looks like one is a
  // mistake (write ./--name for such a file).
  for (const std::string& arg : args) {
    if (arg.rfind("--", 0) == 0 && arg != "--help" && arg != "--version") {
      err << "kit: unknown option '" << arg << "'\n" << kUsage;
      return 2;
    }
  }
  if (command == "compress" && args.size() == 3) return compress(args[1], args[2], err);
  if (command == "expand" && args.size() == 3) return expand(args[1], args[2], err);
  if (command == "pack" && args.size() == 3) return pack(args[1], args[2], err);
  if (command == "list" && args.size() == 2) return list(args[1], out, err);
  if (command == "unpack" && args.size() == 3) return unpack(args[1], args[2], err);
  err << kUsage;
  return 2;
}
