#include "setup/config.h"

#include <cstdio>
#include <memory>
#include <span>

#include "platform/dos/directories.h"
#include "platform/dos/file.h"
#include "platform/dos/memory.h"
#include "setup/devices.h"
#include "setup/screen_layer.h"

namespace setup {

SetupSelection selection = kFirstRunSetup;

namespace {

constexpr const char* kCannotFind = "Unable to find file %s. Run the Install program.";
constexpr const char* kNoMemory = "Not enough memory to copy file %s";
constexpr const char* kCannotCreate = "Unable to create file %s";
constexpr const char* kCannotCreateSetup = "Unable to create setup file %s";

// Messages go through an 80-character buffer, as the error box takes them.
int report(const char* format, const char* name) {
  char message[80];
  std::snprintf(message, sizeof message, format, name);
  return show_error_box(message);
}

struct BlockRelease {
  void operator()(void* block) const { dos::release(block); }
};
using Block = std::unique_ptr<void, BlockRelease>;

// A block that holds `length` bytes, or none. DOS has no block of 0
// paragraphs, so an empty file gets none either.
Block allocate_bytes(int64_t length) {
  uint64_t paragraphs = (static_cast<uint64_t>(length) + dos::kParagraph - 1) / dos::kParagraph;
  if (length <= 0 || paragraphs > UINT32_MAX) return nullptr;
  return Block(dos::allocate(static_cast<uint32_t>(paragraphs)));
}

// Installs the driver of one device field under `installed`. Enter on a
// failure drops the device; false when the user cancelled with Esc.
bool install_driver(int16_t& device, std::span<const char* const> drivers, const char* installed) {
  if (device <= 0 || static_cast<size_t>(device) >= drivers.size()) return true;
  int key = copy_driver_file(drivers[static_cast<size_t>(device)], installed);
  if (key == kKeyEsc) return false;
  if (key == kKeyEnter) device = 0;
  return true;
}

}  // namespace

void load_setup() {
  selection = kFirstRunSetup;
  auto in = dos::Stream::open(kConfigFile, "rb");
  if (!in) return;
  auto field = [&in](int16_t& value, int rows) {
    int byte = in->get();
    if (byte >= '0' && byte < '0' + rows) value = static_cast<int16_t>(byte - '0');
  };
  field(selection.sound_effects_device, kSoundEffectsDevices);
  field(selection.music_device, kMusicDevices);
  field(selection.printer_type, kPrinterTypes);
}

int copy_driver_file(const char* source, const char* destination) {
  auto in = dos::Stream::open(source, "rb");
  if (!in) return report(kCannotFind, source);

  int64_t length = in->seek(0, dos::Stream::Origin::end) ? in->tell() : -1;
  if (length < 0 || !in->seek(0)) {
    in.reset();
    return report(kCannotFind, source);
  }
  Block block = allocate_bytes(length);
  if (!block) {
    in.reset();
    return report(kNoMemory, source);
  }
  auto out = dos::Stream::open(destination, "wb");
  if (!out) {
    block.reset();
    in.reset();
    return report(kCannotCreate, destination);
  }

  size_t bytes = static_cast<size_t>(length);
  bool whole = in->read(block.get(), bytes) == bytes && out->write(block.get(), bytes) == bytes;
  block.reset();
  in.reset();
  whole = out->close() && whole;
  out.reset();
  if (!whole) {
    // A cut driver must not stay under the installed name for the game to load.
    dos::delete_file(destination);
    return report(kCannotCreate, destination);
  }
  return 0;
}

SaveResult install_drivers_and_save() {
  if (!install_driver(selection.sound_effects_device, sound_effects_driver, kSoundEffectsFile))
    return SaveResult::cancelled;
  if (!install_driver(selection.music_device, music_driver, kMusicFile)) return SaveResult::cancelled;

  // Only the first three bytes are ours: update in place, create only when
  // there is no file to update.
  auto cfg = dos::Stream::open(kConfigFile, "rb+");
  const bool created = !cfg;
  if (created) cfg = dos::Stream::open(kConfigFile, "wb");
  bool written = false;
  if (cfg) {
    const unsigned char record[3] = {
        static_cast<unsigned char>('0' + selection.sound_effects_device),
        static_cast<unsigned char>('0' + selection.music_device),
        static_cast<unsigned char>('0' + selection.printer_type),
    };
    written = cfg->write(record, sizeof record) == sizeof record;
    written = cfg->close() && written;
    cfg.reset();
    // A cut record of a file made just now would pass for a saved setup.
    if (!written && created) dos::delete_file(kConfigFile);
  }
  if (!written) {
    report(kCannotCreateSetup, kConfigFile);
    return SaveResult::cancelled;
  }
  return SaveResult::done;
}

}  // namespace setup
