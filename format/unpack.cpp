#include "format/unpack.h"

#include <algorithm>

#include "platform/dos/directories.h"
#include "platform/dos/memory.h"
#include "platform/dos/resolve.h"

namespace {

constexpr uint32_t kChunk = 65000;
// A compressed member's output waits in a window of this many chunks.
constexpr size_t kWindowChunks = 16;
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

// A short read of the body: the archive ended, or the host refused.
UnpackStatus body_cut(const dos::Stream& archive, dos::Error& error) {
  error = archive.error();
  return UnpackStatus::body_cut;
}

UnpackStatus no_memory(dos::Error& error) {
  error = dos::Error::not_enough_memory;
  return UnpackStatus::no_memory;
}

UnpackStatus write_failed(const dos::Stream& output, dos::Error& error) {
  error = output.error();
  return UnpackStatus::write_failed;
}

// Moves a stored body from the archive to the output in chunks of 65,000.
// The block is taken as for any stored member; the bytes move from file to
// file inside the host (dos::copy_data).
UnpackStatus store_body(dos::Stream& archive, dos::Stream& output, UnpackedMember& m, UnpackPolls& polls) {
  Block block(kStoredParagraphs);
  if (block.data() == nullptr) return no_memory(m.error);
  for (uint32_t remaining = m.header.stored_size; remaining > 0;) {
    if (polls.stop()) return UnpackStatus::stopped;
    const uint32_t chunk = std::min(kChunk, remaining);
    if (dos::copy_data(archive, output, chunk) != chunk) {
      return archive.eof() || archive.error() != dos::Error::none ? body_cut(archive, m.error)
                                                                  : write_failed(output, m.error);
    }
    remaining -= chunk;
  }
  return UnpackStatus::written;
}

// Why a source or sink said stop.
class Failing {
 public:
  UnpackStatus failure = UnpackStatus::written;

 protected:
  bool fail(UnpackStatus why) {
    failure = why;
    return false;
  }
};

// A compressed body, read from the archive in chunks of 65,000 with the
// stop test before each.
class BodySource final : public LzssSource, public Failing {
 public:
  BodySource(dos::Stream& archive, uint32_t size, UnpackPolls& polls) : archive_(archive), left_(size), polls_(polls) {}
  bool read(uint8_t* into, size_t room, size_t& got) override {
    got = 0;
    if (left_ == 0) return true;
    if (polls_.stop()) return fail(UnpackStatus::stopped);
    const size_t chunk = std::min({size_t{kChunk}, size_t{left_}, room});
    if (archive_.read(into, chunk) != chunk) return fail(UnpackStatus::body_cut);
    left_ -= static_cast<uint32_t>(chunk);
    got = chunk;
    return true;
  }

 private:
  dos::Stream& archive_;
  uint32_t left_;
  UnpackPolls& polls_;
};

// The expanded member, written in chunks of 65,000 with the stop test before
// each.
class OutputSink final : public LzssSink, public Failing {
 public:
  OutputSink(dos::Stream& output, UnpackPolls& polls) : output_(output), polls_(polls) {}
  bool write(const uint8_t* data, size_t n) override {
    if (polls_.stop()) return fail(UnpackStatus::stopped);
    if (output_.write(data, n) != n) return fail(UnpackStatus::write_failed);
    return true;
  }

 private:
  dos::Stream& output_;
  UnpackPolls& polls_;
};

// Expands a compressed body as a stream through a window of about a
// megabyte (less for a smaller member), whatever the member's size.
UnpackStatus expand_body(dos::Stream& archive, dos::Stream& output, UnpackedMember& m, UnpackPolls& polls) {
  const ArchiveEntryHeader& h = m.header;
  const LzssStreamShape shape = member_stream_shape(h);
  Block block(static_cast<uint32_t>((lzss_window_bytes(shape) + dos::kParagraph - 1) / dos::kParagraph));
  if (block.data() == nullptr) return no_memory(m.error);
  BodySource source(archive, h.stored_size, polls);
  OutputSink sink(output, polls);
  const LzssStreamResult r = lzss_expand_stream(source, sink, block.data(), shape);
  m.stream = r.stream;
  if (!r.interrupted) return UnpackStatus::written;
  if (source.failure == UnpackStatus::body_cut) return body_cut(archive, m.error);
  if (sink.failure == UnpackStatus::write_failed) return write_failed(output, m.error);
  return UnpackStatus::stopped;
}

UnpackedMember& ended(UnpackedMember& m, UnpackStatus status, dos::Error error = dos::Error::none) {
  m.status = status;
  m.error = error;
  return m;
}

}  // namespace

LzssStreamShape member_stream_shape(const ArchiveEntryHeader& h) {
  LzssStreamShape shape;
  shape.room = (uint64_t{h.expanded_size} + kInPlaceSlack + dos::kParagraph - 1) / dos::kParagraph * dos::kParagraph;
  shape.size = h.expanded_size;
  shape.piece = kChunk;
  shape.pieces = kWindowChunks;
  shape.input = std::clamp<uint32_t>(h.stored_size, 1, kChunk);
  shape.margin = in_place_body_offset(h);
  return shape;
}

bool body_whole(const UnpackedMember& m) {
  return !m.header.compressed() || (m.stream.status == ExpandStatus::ok && m.stream.written == m.header.expanded_size);
}

UnpackedMember unpack_member(dos::Stream& archive, const std::string& dest_root, UnpackPolls& polls) {
  UnpackedMember m;
  uint8_t raw[kArchiveHeaderSize];
  const size_t got = archive.read(raw, sizeof raw);
  if (got == 0 && archive.eof()) return ended(m, UnpackStatus::finished);
  // A header cut short means a cut archive: members after it are lost.
  if (got < sizeof raw) return ended(m, UnpackStatus::header_cut, archive.error());
  m.header = parse_archive_header(raw);
  // No member may name a place outside the destination root, nor a name
  // that DOS would not store, nor need more than its in-place block.
  m.fault = check_member(m.header);
  if (m.fault != MemberFault::none) return ended(m, UnpackStatus::refused);

  const std::string directory = dest_root + m.header.directory;
  m.path = dest_root + member_path(m.header);
  if (dos::path_too_long(directory) || dos::path_too_long(m.path)) return ended(m, UnpackStatus::path_too_long);
  polls.writing(m.path);
  // The archive itself is no output that can be made. The member's
  // directories are made when the file cannot be made without them: most
  // members go where the one before went.
  dos::Error e = dos::Error::none;
  auto output = dos::Stream::open(m.path, "wb+", &e, &archive);
  if (!output && e == dos::Error::path_not_found) {
    if (const dos::Error made =
            dos::make_path(directory, [&polls](const std::string& level) { polls.made_directory(level); },
                           &m.refused_level);
        made != dos::Error::none)
      return ended(m, UnpackStatus::no_directory, made);
    output = dos::Stream::open(m.path, "wb+", &e, &archive);
  }
  if (!output) return ended(m, UnpackStatus::no_output, e);

  m.status = m.header.compressed() ? expand_body(archive, *output, m, polls) : store_body(archive, *output, m, polls);
  const bool closed = output->close();
  polls.closed(m);
  if (!closed && m.status == UnpackStatus::written) return ended(m, UnpackStatus::close_failed, output->error());
  return m;
}
