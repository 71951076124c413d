#include "tools/kit/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "format/archive.h"
#include "format/lzss.h"
#include "format/lzss_stream.h"
#include "format/unpack.h"
#include "platform/dos/directories.h"
#include "platform/dos/drives.h"
#include "platform/dos/file.h"
#include "platform/dos/names.h"
#include "tools/kit/check.h"
#include "tools/kit/compress.h"
#include "tools/kit/files.h"
#include "tools/kit/pack.h"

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

// A name from an archive as it may be shown: bytes that a terminal would
// take as control codes, or as part of a character of its own, become '?'.
std::string shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return text;
}

// Every regular file below `root`, with its DOS directory and name, sorted.
bool collect(const fs::path& root, const fs::path& skip, std::vector<PackSource>& files, std::string& error) {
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
    PackSource s{it->path(), "", dos::upper(rel.filename().string())};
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
  std::sort(files.begin(), files.end(), [](const PackSource& a, const PackSource& b) {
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

// The check of an LZSS file as it is written: its header as the loader
// reads it, then its stream expanded and compared with the input.
class LzssFileCheck : public OutputCheck {
 public:
  explicit LzssFileCheck(uint64_t size) : size_(size) {}
  StreamCheck& stream() { return stream_; }
  void bytes(const uint8_t* data, size_t n) override {
    const size_t take = std::min(n, kLzssHeaderSize - header_used_);
    std::memcpy(header_ + header_used_, data, take);
    header_used_ += take;
    stream_.stream(data + take, n - take);
  }
  std::string verdict() override {
    uint32_t expanded = 0;
    if (!read_lzss_header(header_, header_used_, expanded) || expanded != size_) return "its header is wrong";
    return stream_.verdict();
  }

 private:
  uint64_t size_;
  uint8_t header_[kLzssHeaderSize] = {};
  size_t header_used_ = 0;
  StreamCheck stream_;
};

int compress(const std::string& in, const std::string& out, std::ostream& err) {
  InputFile file;
  std::string error;
  if (!file.open(in, error)) return err << "kit: " << error << "\n", 1;
  if (file.size() > UINT32_MAX) return err << "kit: " << in << ": larger than 4 GiB\n", 1;
  LzssFileCheck check(file.size());
  CheckedFile written;
  if (!written.open(out, check, error)) return err << "kit: " << error << "\n", 1;
  uint8_t header[kLzssHeaderSize];
  write_lzss_header(header, static_cast<uint32_t>(file.size()));
  if (!written.write(header, sizeof header, error)) return err << "kit: " << error << "\n", 1;

  struct Input : CompressInput {
    InputFile& f;
    explicit Input(InputFile& file) : f(file) {}
    uint64_t size() const override { return f.size(); }
    bool read(uint64_t offset, uint8_t* into, size_t n, std::string& e) override { return f.read(offset, into, n, e); }
  } input(file);
  struct Output : CompressOutput {
    CheckedFile& file;
    StreamCheck& check;
    Output(CheckedFile& f, StreamCheck& c) : file(f), check(c) {}
    void input(const uint8_t* bytes, size_t n) override { check.input(bytes, n); }
    bool stream(const uint8_t* bytes, size_t n, std::string& e) override { return file.write(bytes, n, e); }
  } output(written, check.stream());
  CompressResult result;
  // Tokens that do not fit in memory wait beside the output.
  const std::string beside = fs::path(out).parent_path().empty() ? "." : fs::path(out).parent_path().string();
  if (!lzss_compress(input, output, result, error, {.spill = beside}) || !file.unchanged(error) ||
      !written.commit(error))
    return err << "kit: " << error << "\n", 1;
  if (file.size() > kLargestScript)
    err << "kit: " << in << ": note: larger than the " << kLargestScript << " bytes the installer loads as a script\n";
  return 0;
}

// What `kit expand` writes moves in pieces of 64 KiB, sixteen of which wait
// in the window: a window that stays in the processor's cache, at any size.
constexpr size_t kExpandPiece = 64 << 10;
constexpr size_t kExpandPieces = 16;

// An expanded file is right when it holds as many bytes as it was meant
// to; the bytes themselves follow from the stream by the loader's rules.
class SizeCheck final : public OutputCheck {
 public:
  explicit SizeCheck(uint64_t size) : size_(size) {}
  void bytes(const uint8_t*, size_t n) override { seen_ += n; }
  std::string verdict() override {
    return seen_ == size_ ? "" : std::to_string(seen_) + " bytes written of " + std::to_string(size_);
  }

 private:
  uint64_t size_, seen_ = 0;
};

// A file's bytes from `at` to its end, as a stream's source.
class FileSource final : public LzssSource {
 public:
  FileSource(InputFile& file, uint64_t at, std::string& error) : file_(file), at_(at), error_(error) {}
  bool read(uint8_t* into, size_t room, size_t& got) override {
    got = static_cast<size_t>(std::min<uint64_t>(room, file_.size() - at_));
    if (got > 0 && !file_.read(at_, into, got, error_)) return false;
    at_ += got;
    return true;
  }

 private:
  InputFile& file_;
  uint64_t at_;
  std::string& error_;
};

class FileSink final : public LzssSink {
 public:
  FileSink(CheckedFile& file, std::string& error) : file_(file), error_(error) {}
  bool write(const uint8_t* data, size_t n) override { return file_.write(data, n, error_); }

 private:
  CheckedFile& file_;
  std::string& error_;
};

// The file as the installer's loader sees it: expanded when it is an LZSS
// file, else unchanged; streamed from the one file to the other.
int expand(const std::string& in, const std::string& out, std::ostream& err) {
  InputFile file;
  std::string error;
  if (!file.open(in, error)) return err << "kit: " << error << "\n", 1;
  uint8_t header[kLzssHeaderSize];
  const size_t head = static_cast<size_t>(std::min<uint64_t>(file.size(), sizeof header));
  if (!file.read(0, header, head, error)) return err << "kit: " << error << "\n", 1;
  uint32_t expanded = 0;
  const bool lzss = read_lzss_header(header, head, expanded);
  // No output is begun for a size that no stream of this length reaches.
  if (lzss && !lzss_can_expand_to(file.size() - kLzssHeaderSize, expanded))
    return err << "kit: " << in << ": damaged stream\n", 1;
  SizeCheck check(lzss ? expanded : file.size());
  CheckedFile written;
  if (!written.open(out, check, error)) return err << "kit: " << error << "\n", 1;
  FileSource source(file, lzss ? kLzssHeaderSize : 0, error);
  if (lzss) {
    LzssStreamShape shape;
    shape.room = shape.size = expanded;
    shape.piece = shape.input = kExpandPiece;
    shape.pieces = kExpandPieces;
    PageBuffer window(lzss_window_bytes(shape));
    FileSink sink(written, error);
    const LzssStreamResult r = lzss_expand_stream(source, sink, window.data(), shape);
    if (r.interrupted) return err << "kit: " << error << "\n", 1;
    if (r.stream.status != ExpandStatus::ok || r.stream.written != expanded)
      return err << "kit: " << in << ": damaged stream\n", 1;
  } else {
    PageBuffer buffer(kExpandPiece);
    for (size_t got = 0;;) {
      if (!source.read(buffer.data(), buffer.size(), got)) return err << "kit: " << error << "\n", 1;
      if (got == 0) break;
      if (!written.write(buffer.data(), got, error)) return err << "kit: " << error << "\n", 1;
    }
  }
  if (!file.unchanged(error) || !written.commit(error)) return err << "kit: " << error << "\n", 1;
  return 0;
}

int pack(const std::string& archive_path, const std::string& dir, std::ostream& err) {
  std::vector<PackSource> files;
  std::string error;
  if (!fs::is_directory(dir)) return err << "kit: " << dir << ": not a directory\n", 1;
  if (!collect(dir, archive_path, files, error)) return err << "kit: " << error << "\n", 1;
  // KIT_THREADS limits the threads (on a shared machine, say); the archive
  // is the same on any number.
  const char* threads = std::getenv("KIT_THREADS");
  const unsigned count = threads ? static_cast<unsigned>(std::strtoul(threads, nullptr, 10)) : 0;
  if (!write_archive(archive_path, files, count, error)) return err << "kit: " << error << "\n", 1;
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
  const dos::DirectoryHold hold;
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
