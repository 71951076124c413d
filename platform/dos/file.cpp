#include "platform/dos/file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos/host.h"
#include "platform/dos/listing.h"
#include "platform/dos/process.h"
#include "platform/dos/resolve.h"

namespace dos {
namespace {

// The host's page cache moves whole blocks of 64 KiB fastest (smaller or
// unaligned transfers cost up to half as much again), so the buffer holds one
// block, transfers are cut to end on a block boundary of the file, and the
// bytes beyond wait in the buffer. A copy in chunks of 64,000 bytes then runs
// as one in chunks of 64 KiB. A large read goes straight into the caller's
// memory, a write larger than the buffer straight to the file.
constexpr size_t kBufferSize = 64 * 1024;
constexpr int64_t kBlock = 64 * 1024;
// copy_data writes in pieces of this size once a stream has a large
// transfer; the buffer grows to it then. Pieces of 256 KiB, read in and
// written out again while they are still in the processor's cache, run
// fastest here: a piece of 1 MiB leaves it, and runs as slow as a quarter of
// the speed now and then.
constexpr size_t kLargeBuffer = 256 * 1024;

// The host's copies to and from memory that starts on a page run at twice
// the speed of copies to and from memory that does not, so every buffer of a
// stream starts on one.
constexpr size_t kPage = 4096;

// Buffers of the default size, kept for the next stream: a copy of many
// small files opens two streams a file, and a block this large, given back
// to the C library, makes it tidy its whole heap each time. The keeper
// lives on to the end of the process, so that a stream closed as the
// program ends still has it.
constexpr size_t kKeptBuffers = 4;
struct KeptBuffers {
  std::mutex lock;
  std::vector<char*> free;
};
KeptBuffers& kept() {
  static KeptBuffers* k = new KeptBuffers;
  return *k;
}

struct FreeBuffer {
  size_t size = 0;
  void operator()(char* p) const {
    if (size == kBufferSize) {
      KeptBuffers& k = kept();
      std::lock_guard<std::mutex> hold(k.lock);
      if (k.free.size() < kKeptBuffers) return k.free.push_back(p);
    }
    std::free(p);
  }
};
using Buffer = std::unique_ptr<char[], FreeBuffer>;
Buffer page_aligned(size_t size) {
  if (size == kBufferSize) {
    KeptBuffers& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    if (!k.free.empty()) {
      char* p = k.free.back();
      k.free.pop_back();
      return Buffer(p, FreeBuffer{size});
    }
  }
  char* p = static_cast<char*>(std::aligned_alloc(kPage, (size + kPage - 1) / kPage * kPage));
  if (!p) throw std::bad_alloc();
  return Buffer(p, FreeBuffer{size});
}

// The directories that holds keep open, the one used last at the back.
constexpr size_t kHeldDirectories = 2;
struct Held {
  std::string dir;  // host path
  int fd = -1;
  uint64_t device = 0, inode = 0;
};
struct Holds {
  int count = 0;
  std::vector<Held> dirs;
};
Holds& holds() {
  static Holds h;
  return h;
}

// The descriptor of host directory `dir` while a hold lives and `seen`, its
// status just had from its path, is of the directory held; -1 otherwise.
int held_directory(const std::string& dir, const host::Status& seen) {
  Holds& h = holds();
  if (h.count == 0) return -1;
  auto it = std::find_if(h.dirs.begin(), h.dirs.end(), [&](const Held& d) { return d.dir == dir; });
  if (it != h.dirs.end()) {
    Held held = std::move(*it);
    h.dirs.erase(it);
    if (held.device != seen.device || held.inode != seen.inode) {
      host::close_file(held.fd);
      return -1;
    }
    h.dirs.push_back(std::move(held));
    return h.dirs.back().fd;
  }
  int fd = -1;
  if (host::open_directory(dir, fd) != Error::none) return -1;
  const std::optional<host::Status> st = host::file_status(fd);
  if (!st || !host::same_file(*st, seen)) {
    host::close_file(fd);
    return -1;
  }
  if (h.dirs.size() == kHeldDirectories) {
    host::close_file(h.dirs.front().fd);
    h.dirs.erase(h.dirs.begin());
  }
  h.dirs.push_back({dir, fd, st->device, st->inode});
  return fd;
}

// A write the host refused: for want of space, or else a write fault.
Error write_error(Error host_error) { return host_error == Error::disk_full ? host_error : Error::write_fault; }

// Bytes from `pos` + `bytes` to the next block boundary (none when the
// position is unknown, as on a pipe).
size_t to_block(int64_t pos, size_t bytes) {
  return pos < 0 ? 0 : static_cast<size_t>((kBlock - (pos + static_cast<int64_t>(bytes)) % kBlock) % kBlock);
}

}  // namespace

struct Stream::Impl {
  int fd = -1;
  bool readable = false;
  bool writable = false;
  bool append = false;
  bool text = false;
  Buffer buf;  // taken when first needed
  size_t cap = 0;
  size_t rpos = 0, rlen = 0;  // unread bytes of the last fill
  size_t wlen = 0;            // bytes written but not yet passed to the host
  int64_t at = -1;            // the host's position, when known: every transfer
                              // moves it by what it moved, and asking costs a call
  int64_t opened_size = -1;   // of a stream that only reads, when its open had it

  // A closed stream refuses a transfer with invalid_handle, one not opened
  // for it with access_denied.
  bool usable(bool opened_for, Error& error) const {
    if (fd >= 0 && opened_for) return true;
    error = fd < 0 ? Error::invalid_handle : Error::access_denied;
    return false;
  }
  int64_t host_pos() {
    if (at < 0) at = host::seek(fd, 0, host::Whence::current);
    return at;
  }
  // The host's transfers, keeping `at`. An append always writes at the end,
  // wherever the position was.
  int64_t read_some(std::span<char> first, std::span<char> second = {}) {
    const int64_t n = host::read_some(fd, first, second);
    at = n < 0 || at < 0 ? -1 : at + n;
    return n;
  }
  size_t write_all(std::span<const char> first, std::span<const char> second, Error& e) {
    const size_t n = host::write_all(fd, first, second, e);
    at = append || at < 0 || n < first.size() + second.size() ? -1 : at + static_cast<int64_t>(n);
    return n;
  }
  int64_t seek(int64_t offset, host::Whence whence) {
    at = host::seek(fd, offset, whence);
    return at;
  }
  // The buffer, made to hold at least `size` bytes. Only an empty buffer
  // grows: one that holds bytes already has the default size.
  char* buffer(size_t size = kBufferSize) {
    if (cap < size) {
      buf = page_aligned(size);
      cap = size;
    }
    return buf.get();
  }
  // Passes buffered output to the host. What cannot be written is dropped,
  // and the stream keeps the error.
  bool flush(Error& error) {
    if (wlen == 0) return true;
    Error e = Error::none;
    bool ok = write_all({buf.get(), wlen}, {}, e) == wlen;
    wlen = 0;
    if (!ok) error = write_error(e);
    return ok;
  }
  // Reads ahead into the empty buffer, up to the next block boundary.
  int64_t fill() {
    size_t want = to_block(host_pos(), 0);
    int64_t n = read_some({buffer(), want ? want : kBufferSize});
    rpos = 0;
    rlen = n > 0 ? static_cast<size_t>(n) : 0;
    return n;
  }
  // Gives back read-ahead so that the host position is the stream's position.
  void drop_read_ahead() {
    if (rlen > rpos) seek(-static_cast<int64_t>(rlen - rpos), host::Whence::current);
    rpos = rlen = 0;
  }

  // copy_data reads a source up to the output buffer's next boundary, past
  // what it was asked for; the bytes beyond lie in the output's buffer past
  // `wlen`, lent for the next copy between the same two streams. Any other
  // use of either stream first gives them back: the source's file steps back
  // over them, and the output forgets them.
  Impl* lender = nullptr;    // of this output's lent bytes
  size_t lent = 0;
  Impl* borrower = nullptr;  // that holds bytes lent by this source
  void give_back() {
    if (!lender) return;
    if (lent && lender->fd >= 0) lender->seek(-static_cast<int64_t>(lent), host::Whence::current);
    lender->borrower = nullptr;
    lender = nullptr;
    lent = 0;
  }
  // Before any use but copy_data: whatever this stream lent or holds lent.
  void settle() {
    if (borrower) borrower->give_back();
    give_back();
  }
};

std::unique_ptr<Stream> Stream::open(const std::string& path, const char* mode, Error* error, const Stream* source) {
  auto fail = [&](Error e) {
    if (error) *error = e;
    return std::unique_ptr<Stream>();
  };
  std::string_view m = mode ? mode : "";
  if (m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) return fail(Error::invalid_access);
  bool update = m.find('+') != std::string_view::npos;
  // Without "b" a stream is in text mode, the default of the DOS C library.
  bool text = m.find('b') == std::string_view::npos;
  bool writes = update || m[0] != 'r';

  // A read goes straight to the entry the lookup would pick first, and a new
  // name spelt in capitals is made straight where the lookup would make it.
  // Whenever that does not work out (no such entry, the new name held
  // already or spelt otherwise in the directory, a link on the way), the
  // lookup walks and decides.
  {
    Error quick = Error::none;
    std::unique_ptr<Stream> s;
    if (!writes) s = open_first_choice(path, text, quick);
    else if (m[0] != 'r') s = create_first_choice(path, update, m[0] == 'a', text);
    if (s && error) *error = Error::none;
    if (s) return s;
    if (quick != Error::none) return fail(quick);
  }

  Resolved r;
  if (Error e = resolve(path, r, m[0] != 'r'); e != Error::none) return fail(e);
  if (r.directory) return fail(Error::access_denied);
  if (r.exists && writes) {
    if (const std::optional<host::Status> st = host::status(r.host)) {
      // Checked here because root would pass the host's own check.
      if (st->read_only) return fail(Error::access_denied);
      if (source && source->impl_->fd >= 0)
        if (const std::optional<host::Status> theirs = host::file_status(source->impl_->fd);
            theirs && host::same_file(*theirs, *st))
          return fail(Error::access_denied);
    }
  }

  host::Access how;
  how.read = update || m[0] == 'r';
  how.write = writes;
  how.truncate = m[0] == 'w';
  how.append = m[0] == 'a';
  // A new file must really be new: never follow a link standing in its place.
  how.create = !r.exists && writes;
  how.executable = is_program_name(r.dos);
  std::optional<detail::DirectoryChange> change;
  if (how.create) change.emplace(r.host, r.parent ? &*r.parent : nullptr);
  int fd = -1;
  if (Error e = host::open_file(r.host, how, fd); e != Error::none) return fail(e);
  if (change) change->done();
  if (error) *error = Error::none;
  return made(fd, how, text);
}

std::unique_ptr<Stream> Stream::open_first_choice(const std::string& path, bool text, Error& error) {
  FirstChoice choice;
  host::Access how;
  how.read = true;
  how.no_links = true;
  int fd = -1;
  if (first_choice(path, choice) != Error::none || host::open_file(choice.host, how, fd) != Error::none)
    return nullptr;
  const std::optional<host::Status> st = host::file_status(fd);
  if (st && !st->directory) {
    std::unique_ptr<Stream> s = made(fd, how, text);
    s->impl_->opened_size = static_cast<int64_t>(st->size);
    return s;
  }
  host::close_file(fd);
  if (st) error = Error::access_denied;
  return nullptr;
}

std::unique_ptr<Stream> Stream::create_first_choice(const std::string& path, bool update, bool append,
                                                    bool text) {
  FirstChoice choice;
  if (first_choice(path, choice) != Error::none || !choice.capitals) return nullptr;
  // The directory as the lookup sees it, and no other spelling of the name in it.
  const std::string dir = host::parent(choice.host);
  const std::optional<host::Status> st = host::link_status(dir);
  std::vector<std::string> others;
  if (!st || !st->directory || !detail::other_spellings(dir, host::base_name(choice.host), others, &*st) ||
      !others.empty())
    return nullptr;
  host::Access how;
  how.read = update;
  how.write = true;
  how.append = append;
  // The capital spelling itself is asked for here: the create fails when anything holds it.
  how.create = true;
  how.no_links = true;
  how.executable = is_program_name(choice.host);  // its last name is the DOS name
  const int dir_fd = held_directory(dir, *st);
  detail::DirectoryChange change(choice.host, &*st);
  int fd = -1;
  if (host::open_file(choice.host, how, fd) != Error::none) return nullptr;
  // The directory's stamp after the change, from the descriptor of the
  // directory that the path named just now. Had the path come to name
  // another since, that stamp is not the other's, and the next lookup
  // reads the other anew.
  std::optional<host::Status> after;
  if (dir_fd >= 0) after = host::file_status(dir_fd);
  change.done(after ? &*after : nullptr);
  return made(fd, how, text);
}

DirectoryHold::DirectoryHold() { ++holds().count; }

DirectoryHold::~DirectoryHold() {
  Holds& h = holds();
  if (--h.count > 0) return;
  for (const Held& d : h.dirs) host::close_file(d.fd);
  h.dirs.clear();
}

std::unique_ptr<Stream> Stream::made(int fd, const host::Access& how, bool text) {
  std::unique_ptr<Stream> s(new Stream());
  s->impl_ = std::make_unique<Impl>();
  s->impl_->fd = fd;
  s->impl_->readable = how.read;
  s->impl_->writable = how.write;
  s->impl_->append = how.append;
  s->impl_->text = text;
  s->impl_->at = how.append ? -1 : 0;  // a new descriptor starts at 0; an append's moves to the end
  return s;
}

std::unique_ptr<Stream> Stream::open_host_file(const std::string& host_path, Error* error) {
  auto fail = [&](Error e) {
    if (error) *error = e;
    return std::unique_ptr<Stream>();
  };
  const std::optional<host::Status> st = host::status(host_path);
  if (!st) return fail(Error::file_not_found);
  if (st->directory) return fail(Error::access_denied);
  host::Access how;
  how.read = true;
  int fd = -1;
  if (Error e = host::open_file(host_path, how, fd); e != Error::none) return fail(e);
  if (error) *error = Error::none;
  return made(fd, how, false);
}

Stream::~Stream() {
  if (impl_ && impl_->fd >= 0) close();
}

size_t Stream::read(void* buffer, size_t bytes) {
  Impl& s = *impl_;
  s.settle();
  if (!s.usable(s.readable, error_)) return 0;
  char* out = static_cast<char*>(buffer);
  if (s.text) {
    size_t i = 0;
    for (int c; i < bytes && (c = get()) >= 0;) out[i++] = static_cast<char>(c);
    return i;
  }
  if (!s.flush(error_)) return 0;
  size_t done = 0;
  while (done < bytes) {
    if (s.rpos < s.rlen) {
      size_t n = std::min(bytes - done, s.rlen - s.rpos);
      std::memcpy(out + done, s.buf.get() + s.rpos, n);
      s.rpos += n;
      done += n;
      continue;
    }
    // A large read goes straight into the caller's memory; what it takes
    // beyond, up to a block boundary, is read ahead into the buffer.
    size_t want = bytes - done;
    int64_t n;
    if (want >= kBufferSize / 2) {
      n = s.read_some({out + done, want}, {s.buffer(), to_block(s.host_pos(), want)});
      if (n > 0) {
        size_t got = static_cast<size_t>(n);
        done += std::min(got, want);
        s.rpos = 0;
        s.rlen = got > want ? got - want : 0;
      }
    } else {
      n = s.fill();
    }
    if (n <= 0) {
      if (n < 0) error_ = Error::read_fault;
      else eof_ = true;
      break;
    }
  }
  return done;
}

size_t Stream::write(const void* buffer, size_t bytes) {
  Impl& s = *impl_;
  s.settle();
  if (!s.usable(s.writable, error_)) return 0;
  s.drop_read_ahead();
  const char* in = static_cast<const char*>(buffer);
  if (s.text) {
    for (size_t i = 0; i < bytes; ++i) {
      char* buf = s.buffer();
      if (s.wlen + 2 > s.cap && !s.flush(error_)) return i;
      if (in[i] == '\n') buf[s.wlen++] = '\r';
      buf[s.wlen++] = in[i];
    }
    return bytes;
  }
  if (s.wlen + bytes <= std::max(s.cap, kBufferSize)) {
    std::memcpy(s.buffer() + s.wlen, in, bytes);
    s.wlen += bytes;
    return bytes;
  }
  // The buffered bytes and the new ones go out together, up to the last block
  // boundary; the rest, less than a block, stays in the buffer.
  size_t keep = 0;
  if (!s.append) {
    int64_t pos = s.host_pos();
    if (pos >= 0) keep = std::min(bytes, static_cast<size_t>((pos + static_cast<int64_t>(s.wlen + bytes)) % kBlock));
  }
  size_t total = s.wlen + bytes - keep;
  Error e = Error::none;
  size_t written = s.write_all({s.buffer(), s.wlen}, {in, bytes - keep}, e);
  if (written < total) {
    error_ = write_error(e);
    size_t mine = written > s.wlen ? written - s.wlen : 0;
    s.wlen = 0;
    return mine;
  }
  std::memcpy(s.buf.get(), in + bytes - keep, keep);
  s.wlen = keep;
  return bytes;
}

int Stream::get() {
  Impl& s = *impl_;
  s.settle();
  auto next = [&]() -> int {
    if (s.rpos == s.rlen) {
      if (!s.usable(s.readable, error_) || !s.flush(error_)) return -1;
      int64_t n = s.fill();
      if (n <= 0) {
        if (n < 0) error_ = Error::read_fault;
        else eof_ = true;
        return -1;
      }
    }
    return static_cast<unsigned char>(s.buf[s.rpos++]);
  };
  int c = next();
  // Text mode reads a carriage return before a line feed as the line feed.
  if (c == '\r' && s.text) {
    int d = next();
    if (d == '\n') return d;
    if (d >= 0) --s.rpos;
    eof_ = false;
  }
  return c;
}

bool Stream::put(int byte) {
  char c = static_cast<char>(byte);
  return write(&c, 1) == 1;
}

bool Stream::seek(int64_t offset, Origin origin) {
  Impl& s = *impl_;
  s.settle();
  if (s.fd < 0 || !s.flush(error_)) return false;
  s.drop_read_ahead();
  const host::Whence whence = origin == Origin::start     ? host::Whence::start
                              : origin == Origin::current ? host::Whence::current
                                                          : host::Whence::end;
  if (s.seek(offset, whence) < 0) return false;
  eof_ = false;
  return true;
}

int64_t Stream::tell() {
  Impl& s = *impl_;
  s.settle();
  if (s.fd < 0) return -1;
  const int64_t pos = s.host_pos();
  if (pos < 0) return -1;
  return pos - static_cast<int64_t>(s.rlen - s.rpos) + static_cast<int64_t>(s.wlen);
}

int64_t Stream::size() {
  Impl& s = *impl_;
  if (s.fd < 0) return -1;
  if (!s.writable && s.opened_size >= 0) return s.opened_size;
  s.settle();
  if (!s.flush(error_)) return -1;
  const std::optional<host::Status> st = host::file_status(s.fd);
  return st ? static_cast<int64_t>(st->size) : -1;
}

bool Stream::flush() {
  Impl& s = *impl_;
  s.settle();
  if (s.fd < 0) return false;
  return s.flush(error_);
}

bool Stream::close() {
  Impl& s = *impl_;
  s.settle();
  if (s.fd < 0) return false;
  s.flush(error_);
  // Some file systems report a failed write only when the file is closed.
  if (Error e = host::close_file(s.fd); e != Error::none && error_ == Error::none) error_ = write_error(e);
  s.fd = -1;
  return error_ == Error::none;
}

size_t copy_data(Stream& from, Stream& to, size_t bytes) {
  Stream::Impl& f = *from.impl_;
  Stream::Impl& t = *to.impl_;
  size_t done = 0;
  // Between binary streams the bytes are read from the source straight into
  // the destination's buffer, which goes to the host whenever it reaches a
  // boundary of its own size in the file; a stream that has passed one block
  // on gets the large buffer. Text streams translate, through read() and
  // write().
  if (&f != &t && f.fd >= 0 && t.fd >= 0 && f.readable && t.writable && !f.text && !t.text) {
    // Bytes lent by this source are taken first; any other lending ends.
    if (t.borrower) t.borrower->give_back();
    if (t.lender && t.lender != &f) t.give_back();
    if (f.lender) f.give_back();
    if (f.borrower && f.borrower != &t) f.borrower->give_back();
    const size_t held_before = t.wlen;
    if (t.lent) {
      const size_t n = std::min(bytes, t.lent);
      t.wlen += n, t.lent -= n, done += n;
      if (t.lent == 0) t.give_back();
      if (done == bytes) return done;
    }
    if (!f.flush(from.error_)) return done;
    t.drop_read_ahead();
    if (f.rpos < f.rlen) {
      const size_t n = std::min(bytes, f.rlen - f.rpos);
      const size_t w = to.write(f.buf.get() + f.rpos, n);
      f.rpos += w;
      done += w;
      if (w < n) return done;
    }
    size_t held = held_before;                     // bytes of earlier writes, first in the buffer
    int64_t base = t.append ? -1 : t.host_pos();  // where the buffer's first byte goes
    char* buf = t.buffer();
    // Room in the buffer up to the next boundary; none when the bytes held end on one.
    auto room = [&]() -> size_t {
      if (base < 0) return t.cap - t.wlen;
      const size_t edge = t.cap - static_cast<size_t>((base + static_cast<int64_t>(t.wlen)) % t.cap);
      return t.wlen > 0 && edge == t.cap ? 0 : std::min(t.cap - t.wlen, edge);
    };
    while (done < bytes) {
      const size_t space = room();
      if (space == 0) {
        const size_t out = t.wlen;
        // What this call put in the buffer is lost with it.
        if (!t.flush(to.error_)) return done - (out - held);
        held = 0;
        if (base >= 0) base += static_cast<int64_t>(out);
        buf = t.buffer(kLargeBuffer);
        continue;
      }
      // Up to the boundary, so that the host moves whole pieces; what is
      // not wanted yet is lent.
      const int64_t got = f.read_some({buf + t.wlen, space});
      if (got <= 0) {
        if (got < 0) from.error_ = Error::read_fault;
        else from.eof_ = true;
        return done;
      }
      const size_t use = std::min(static_cast<size_t>(got), bytes - done);
      t.wlen += use;
      done += use;
      if (static_cast<size_t>(got) > use) {
        t.lent = static_cast<size_t>(got) - use;
        t.lender = &f;
        f.borrower = &t;
      }
    }
    return done;
  }
  std::vector<char> buf(done < bytes ? kBufferSize : 0);
  while (done < bytes) {
    size_t want = std::min(bytes - done, buf.size());
    size_t n = from.read(buf.data(), want);
    size_t w = n ? to.write(buf.data(), n) : 0;
    done += w;
    if (n < want || w < n) break;
  }
  return done;
}

uint8_t attributes_of(bool directory, bool read_only) {
  return static_cast<uint8_t>((directory ? attr_directory : attr_archive) | (read_only ? attr_read_only : 0));
}

Error get_attributes(const std::string& path, uint8_t& attributes) {
  attributes = 0;
  Resolved r;
  if (Error e = resolve(path, r); e != Error::none) return e;
  const std::optional<host::Status> st = host::status(r.host);
  if (!st) return Error::file_not_found;
  attributes = attributes_of(st->directory, st->read_only);
  return Error::none;
}

Error set_read_only(const std::string& path, bool read_only) {
  Resolved r;
  if (Error e = resolve(path, r); e != Error::none) return e;
  return host::set_read_only(r.host, read_only);
}

}  // namespace dos
