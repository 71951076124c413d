#include "tools/kit/pack.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "format/archive.h"
#include "format/lzss.h"
#include "tools/kit/compress.h"
#include "tools/kit/files.h"

namespace {

// A member this size or smaller is compressed in memory on a thread of its
// own; a larger one is streamed into the archive when its turn comes.
constexpr uint64_t kInMemory = uint64_t{1} << 20;
// What the members being compressed and waiting to be written may hold at
// once, counted as kWorkPerByte bytes for each byte of input, less what one
// member always may take.
constexpr uint64_t kInFlight = uint64_t{16} << 20;
constexpr uint64_t kWorkPerByte = 7;
constexpr size_t kCopyChunk = size_t{1} << 20;

// Whether compression pays: smaller, and with the margin the installer's
// expansion in place needs.
bool worth_compressing(uint64_t size, uint64_t stored, uint64_t lead) {
  return stored < size && lead <= size - stored + kInPlaceSlack;
}

ArchiveEntryHeader header_for(const PackSource& s, bool compressed, uint64_t stored, uint64_t size) {
  ArchiveEntryHeader h;
  h.flags = compressed ? kArchiveCompressed : 0;
  h.stored_size = static_cast<uint32_t>(stored);
  h.expanded_size = static_cast<uint32_t>(size);
  std::memcpy(h.directory, s.directory.c_str(), std::min(s.directory.size(), sizeof h.directory - 1));
  std::memcpy(h.file_name, s.name.c_str(), std::min(s.name.size(), sizeof h.file_name - 1));
  return h;
}

bool same_header(const ArchiveEntryHeader& a, const ArchiveEntryHeader& b) {
  return a.reserved == b.reserved && a.flags == b.flags && a.stored_size == b.stored_size &&
         a.expanded_size == b.expanded_size && std::memcmp(a.directory, b.directory, sizeof a.directory) == 0 &&
         std::memcmp(a.file_name, b.file_name, sizeof a.file_name) == 0;
}

// The check of an archive as it is written: it reads each header as the
// installer will (the member rules included) and holds it against the one
// meant, then expands each compressed body, or takes each stored one, and
// compares it with the member's contents, which come first.
class ArchiveCheck : public OutputCheck {
 public:
  void member(const ArchiveEntryHeader& h) { meant_.push_back(h); }
  void input(const uint8_t* data, size_t n) {
    if (in_body_ && body_.compressed()) {
      stream_.input(data, n);
    } else {
      ahead_.insert(ahead_.end(), data, data + n);
    }
  }
  // The member just written is taken back, to be written again.
  void restart() {
    if (!in_body_ && header_used_ == 0 && members_ > 0) --members_;
    broken_.clear();
    in_body_ = false, header_used_ = 0;
    ahead_.clear();
    stream_ = StreamCheck();
  }

  void bytes(const uint8_t* data, size_t n) override {
    while (n > 0 && fault_.empty()) {
      if (!in_body_) {
        const size_t take = std::min(n, kArchiveHeaderSize - header_used_);
        std::memcpy(header_ + header_used_, data, take);
        header_used_ += take, data += take, n -= take;
        if (header_used_ == kArchiveHeaderSize) start_body();
        continue;
      }
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n, left_));
      if (body_.compressed()) {
        stream_.stream(data, take);
      } else if (ahead_.size() < take || std::memcmp(ahead_.data(), data, take) != 0) {
        fail("its stored body differs from the file");
      } else {
        ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<ptrdiff_t>(take));
      }
      left_ -= take, data += take, n -= take;
      if (left_ == 0) end_body();
    }
  }

  std::string verdict() override {
    settle();
    if (fault_.empty() && (in_body_ || header_used_ > 0)) fault_ = "the last member is cut short";
    if (fault_.empty() && !meant_.empty()) fault_ = "a member is missing";
    return fault_;
  }

 private:
  void fail(const std::string& why) {
    if (fault_.empty()) fault_ = "member " + std::to_string(members_ + 1) + ": " + why;
  }
  // The member before is kept: a margin it broke is a fault now.
  void settle() {
    if (fault_.empty()) fault_ = broken_;
    broken_.clear();
  }
  void start_body() {
    settle();
    body_ = parse_archive_header(header_);
    header_used_ = 0;
    if (meant_.empty() || !same_header(body_, meant_.front())) return fail("its header is not the one meant");
    if (MemberFault f = check_member(body_); f != MemberFault::none) return fail(member_fault_text(f));
    meant_.pop_front();
    in_body_ = true, left_ = body_.stored_size;
    if (body_.compressed()) {
      stream_ = StreamCheck();
      stream_.input(ahead_.data(), ahead_.size());
      ahead_.clear();
    }
    if (left_ == 0) end_body();
  }
  void end_body() {
    if (body_.compressed()) {
      if (std::string why = stream_.verdict(); !why.empty()) return fail(why);
      // DECODE expands the body in place, below itself in one block. A body
      // that breaks the margin is a fault unless the writer takes it back.
      if (stream_.lead() + body_.stored_size > uint64_t{body_.expanded_size} + kInPlaceSlack)
        broken_ = "member " + std::to_string(members_ + 1) +
                  ": expanded in place, it would overwrite stream bytes not yet read";
      stream_ = StreamCheck();
    } else if (!ahead_.empty()) {
      return fail("its stored body is shorter than the file");
    }
    in_body_ = false;
    ++members_;
  }

  std::deque<ArchiveEntryHeader> meant_;
  uint8_t header_[kArchiveHeaderSize];
  size_t header_used_ = 0;
  bool in_body_ = false;
  ArchiveEntryHeader body_;
  uint64_t left_ = 0;  // body bytes still to come
  StreamCheck stream_;
  std::vector<uint8_t> ahead_;  // a stored member's contents not yet met in its body
  uint64_t members_ = 0;
  std::string broken_;  // the margin the last member broke, while it may be taken back
  std::string fault_;
};

// A member made in memory, waiting for its turn.
struct Made {
  PageBuffer data;
  uint64_t size = 0;
  Compressed packed;
  bool compressed = false;
  std::string error;
};

bool read_whole(const std::filesystem::path& path, PageBuffer& data, uint64_t& size, std::string& error) {
  InputFile f;
  if (!f.open(path, error)) return false;
  size = f.size();
  data.resize(static_cast<size_t>(std::max<uint64_t>(size, 1)));
  return f.read(0, data.data(), static_cast<size_t>(size), error) && f.unchanged(error);
}

void make(const PackSource& s, Made& m) {
  if (!read_whole(s.path, m.data, m.size, m.error)) return;
  m.packed = lzss_compress(m.data.data(), static_cast<size_t>(m.size));
  m.compressed = worth_compressing(m.size, m.packed.stream.size(), m.packed.lead);
}

// The members made in memory by a few threads, ahead of the writer but not
// too far: a member is taken only while the work held stays within
// kInFlight, unless it is the next one to be written.
class Makers {
 public:
  Makers(const std::vector<PackSource>& files, const std::vector<uint64_t>& sizes, unsigned threads)
      : files_(files), sizes_(sizes), made_(files.size()) {
    try {
      for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {  // no thread to be had: the writer makes its members itself
    }
  }
  ~Makers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Member k, made; the writer calls this in order, for members kept in memory.
  Made& wait(size_t k) {
    std::unique_lock<std::mutex> lock(mutex_);
    writing_ = k;
    changed_.notify_all();
    if (threads_.empty() && !made_[k]) make_unlocked(k, lock);
    changed_.wait(lock, [&] { return made_[k] != nullptr; });
    return *made_[k];
  }
  // Member k is written: its memory goes back.
  void done(size_t k) {
    std::lock_guard<std::mutex> lock(mutex_);
    made_[k].reset();
    if (small(k)) held_ -= cost(k);
    writing_ = k + 1;
    changed_.notify_all();
  }

 private:
  bool small(size_t k) const { return sizes_[k] <= kInMemory; }
  uint64_t cost(size_t k) const { return sizes_[k] * kWorkPerByte + 64 * 1024; }

  // Makes member k, its cost held, with the lock let go while it works.
  void make_unlocked(size_t k, std::unique_lock<std::mutex>& lock) {
    held_ += cost(k);
    lock.unlock();
    auto m = std::make_unique<Made>();
    make(files_[k], *m);
    lock.lock();
    made_[k] = std::move(m);
  }

  void work() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      while (next_ < files_.size() && !small(next_)) ++next_;
      const size_t k = next_;
      changed_.wait(lock, [&] { return stop_ || k >= files_.size() || k == writing_ || held_ + cost(k) <= kInFlight; });
      if (stop_ || k >= files_.size()) return;
      if (next_ != k) continue;  // another thread took it meanwhile
      ++next_;
      make_unlocked(k, lock);
      changed_.notify_all();
    }
  }

  const std::vector<PackSource>& files_;
  const std::vector<uint64_t>& sizes_;
  std::vector<std::unique_ptr<Made>> made_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;     // the next member a thread may take
  size_t writing_ = 0;  // the member the writer waits for
  uint64_t held_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The archive being written, member by member.
class Writer {
 public:
  // Tokens of a large member that do not fit in memory wait in `spill`.
  Writer(CheckedFile& file, ArchiveCheck& check, std::string spill)
      : file_(file), check_(check), spill_(std::move(spill)) {}

  bool put(const ArchiveEntryHeader& h, const uint8_t* contents, const uint8_t* body, std::string& error) {
    uint8_t bytes[kArchiveHeaderSize];
    serialize_archive_header(h, bytes);
    check_.member(h);
    check_.input(contents, h.expanded_size);
    return file_.write(bytes, sizeof bytes, error) && file_.write(body, h.stored_size, error);
  }

  // A member too large to hold: compressed as a stream into the archive,
  // stored instead (its file read again) when that does not pay.
  bool stream(const PackSource& s, std::string& error) {
    InputFile in;
    if (!in.open(s.path, error)) return false;
    if (in.size() > UINT32_MAX) return fail(s, "larger than 4 GiB", error);
    const uint64_t start = file_.size();
    Input input(in);
    Output out(*this, s, in.size());
    CompressResult result;
    const bool done = lzss_compress(input, out, result, error, {.spill = spill_});
    if (!done && !out.declined) return false;
    if (done && !in.unchanged(error)) return false;
    if (done && worth_compressing(in.size(), result.stream_size, result.lead)) return true;
    if (done) {  // it broke the margin: written again, stored
      if (!file_.cut(start, error)) return false;
      check_.restart();
    }
    return store(s, in, error);
  }

 private:
  static bool fail(const PackSource& s, const std::string& why, std::string& error) {
    error = s.path.string() + ": " + why;
    return false;
  }

  bool store(const PackSource& s, InputFile& in, std::string& error) {
    const ArchiveEntryHeader h = header_for(s, false, in.size(), in.size());
    uint8_t bytes[kArchiveHeaderSize];
    serialize_archive_header(h, bytes);
    check_.member(h);
    if (!file_.write(bytes, sizeof bytes, error)) return false;
    PageBuffer chunk(kCopyChunk);
    for (uint64_t at = 0; at < in.size();) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, in.size() - at));
      if (!in.read(at, chunk.data(), n, error)) return false;
      check_.input(chunk.data(), n);
      if (!file_.write(chunk.data(), n, error)) return false;
      at += n;
    }
    return in.unchanged(error);
  }

  class Input : public CompressInput {
   public:
    explicit Input(InputFile& f) : f_(f) {}
    uint64_t size() const override { return f_.size(); }
    bool read(uint64_t offset, uint8_t* into, size_t n, std::string& error) override {
      return f_.read(offset, into, n, error);
    }

   private:
    InputFile& f_;
  };

  class Output : public CompressOutput {
   public:
    Output(Writer& w, const PackSource& s, uint64_t size) : w_(w), s_(s), size_(size) {}
    bool begin(uint64_t stream_size, std::string& error) override {
      // A stream no smaller than the file is not worth writing.
      if (stream_size >= size_) {
        declined = true;
        return false;
      }
      const ArchiveEntryHeader h = header_for(s_, true, stream_size, size_);
      uint8_t bytes[kArchiveHeaderSize];
      serialize_archive_header(h, bytes);
      w_.check_.member(h);
      return w_.file_.write(bytes, sizeof bytes, error);
    }
    void input(const uint8_t* bytes, size_t n) override { w_.check_.input(bytes, n); }
    bool stream(const uint8_t* bytes, size_t n, std::string& error) override { return w_.file_.write(bytes, n, error); }
    bool declined = false;

   private:
    Writer& w_;
    const PackSource& s_;
    uint64_t size_;
  };

  CheckedFile& file_;
  ArchiveCheck& check_;
  std::string spill_;
};

}  // namespace

bool write_archive(const std::filesystem::path& archive, const std::vector<PackSource>& files, unsigned threads,
                   std::string& error) {
  std::vector<uint64_t> sizes(files.size());
  for (size_t k = 0; k < files.size(); ++k) {
    std::error_code ec;
    sizes[k] = std::filesystem::file_size(files[k].path, ec);
    if (ec) {
      error = files[k].path.string() + ": " + ec.message();
      return false;
    }
    if (sizes[k] > UINT32_MAX) {
      error = files[k].path.string() + ": larger than 4 GiB";
      return false;
    }
  }
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  ArchiveCheck check;
  CheckedFile file;
  if (!file.open(archive, check, error)) return false;
  Writer writer(file, check, archive.parent_path().empty() ? "." : archive.parent_path().string());
  Makers makers(files, sizes, threads);
  for (size_t k = 0; k < files.size(); ++k) {
    if (sizes[k] > kInMemory) {
      if (!writer.stream(files[k], error)) return false;
      makers.done(k);
      continue;
    }
    Made& m = makers.wait(k);
    if (!m.error.empty()) {
      error = m.error;
      return false;
    }
    // The size may have changed since it was asked for: what was read counts.
    if (m.size > kInMemory) {
      error = files[k].path.string() + ": changed while it was read";
      return false;
    }
    const ArchiveEntryHeader h =
        header_for(files[k], m.compressed, m.compressed ? m.packed.stream.size() : m.size, m.size);
    if (!writer.put(h, m.data.data(), m.compressed ? m.packed.stream.data() : m.data.data(), error)) return false;
    makers.done(k);
  }
  return file.commit(error);
}
