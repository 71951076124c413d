// setup's configuration: miralune.cfg read, then the drivers installed and
// the choices saved, on a drive of its own, with the error boxes answered.
//
// Input: a byte of flags, two bytes of choices, then the bytes of
// miralune.cfg. Flags: 0x01 the file is there, 0x02 it is read-only, 0x04 it
// is spelt in capitals, 0x08 the chosen sound driver is there, 0x10 the
// chosen music driver, 0x20 soundrv.com is there and read-only, 0x40 the error boxes
// get Esc (else Enter), 0x80 the choices replace what was read (choice bytes
// taken modulo the menus).
//
// Whatever the file holds, every field read names a row of its menu; a save
// that is done leaves the three choices at the front of the file and every
// byte after them as it was, and the chosen drivers copied whole; a save
// that is cancelled leaves the file as it was. Nothing else changes, no
// block or descriptor stays.
#include <cctype>
#include <string>

#include "fuzz_support.h"
#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "setup/config.h"
#include "setup/devices.h"

namespace {

constexpr uint32_t kPool = 16 * 1024 * 1024 / 16;

std::string driver_bytes(const char* name) { return std::string("driver ") + name + std::string(100, '\x90'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = fuzz::fs;
  using fuzz::Sandbox;
  // The drive is made anew for each input; the directory that its link
  // leads to once, and it must not change. The walk must see the file there,
  // or the check would hold whatever happened.
  static Sandbox box;
  static const fs::path outside = box.fresh("OUTSIDE");
  static const fuzz::Tree outside_before = (Sandbox::write(outside / "FILE.TXT", "outside"), fuzz::snapshot(outside));
  FUZZ_CHECK(outside_before.size() == 1, "the sandbox shows %zu entries outside", outside_before.size());
  fuzz::Input input(data, size);
  const uint8_t flags = input.byte();
  const uint8_t sound_choice = input.byte(), music_choice = input.byte();
  const std::string cfg = input.rest();

  const fs::path dir = box.fresh("C");
  const fs::path cfg_path = dir / (flags & 0x04 ? "MIRALUNE.CFG" : setup::kConfigFile);
  if (flags & 0x01) Sandbox::write(cfg_path, cfg);
  if (flags & 0x20) Sandbox::write(dir / "SOUNDRV.COM", "old");
  auto read_only = [](const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  };
  if ((flags & 0x01) && (flags & 0x02)) read_only(cfg_path);
  if (flags & 0x20) read_only(dir / "SOUNDRV.COM");
  fs::create_directory_symlink("../OUTSIDE", dir / "LNK");
  const int fds = fuzz::open_fds();
  dos::set_pool_size(kPool);

  dos::configure_drives({{'C', dir.string()}}, 'C');
  screen::MemoryBackend& memory = screen::attach_memory();
  int boxes = 0;
  memory.set_empty_queue_handler([&] {
    FUZZ_CHECK(++boxes <= 4, "more error boxes than drivers and the file");
    memory.push_key(flags & 0x40 ? screen::KEY_ESC : screen::KEY_ENTER);
  });

  setup::selection = {-7, -7, -7};
  setup::load_setup();
  const setup::SetupSelection loaded = setup::selection;
  FUZZ_CHECK(loaded.sound_effects_device >= 0 && loaded.sound_effects_device < setup::kSoundEffectsDevices &&
                 loaded.music_device >= 0 && loaded.music_device < setup::kMusicDevices &&
                 loaded.printer_type >= 0 && loaded.printer_type < setup::kPrinterTypes,
             "read %d %d %d", loaded.sound_effects_device, loaded.music_device, loaded.printer_type);
  // A field byte that names a row is taken as it stands.
  const int rows[3] = {setup::kSoundEffectsDevices, setup::kMusicDevices, setup::kPrinterTypes};
  const int16_t fields[3] = {loaded.sound_effects_device, loaded.music_device, loaded.printer_type};
  for (size_t i = 0; (flags & 0x01) && i < 3 && i < cfg.size(); ++i) {
    const int value = static_cast<unsigned char>(cfg[i]) - '0';
    if (value >= 0 && value < rows[i]) FUZZ_CHECK(fields[i] == value, "field %zu: %d read as %d", i, value, fields[i]);
  }

  if (flags & 0x80) {
    setup::selection.sound_effects_device = static_cast<int16_t>(sound_choice % setup::kSoundEffectsDevices);
    setup::selection.music_device = static_cast<int16_t>(music_choice % setup::kMusicDevices);
  }
  const setup::SetupSelection chosen = setup::selection;
  // The chosen devices' drivers, as the installer would have put them there.
  if ((flags & 0x08) && chosen.sound_effects_device > 0) {
    const char* name = setup::sound_effects_driver[static_cast<size_t>(chosen.sound_effects_device)];
    Sandbox::write(dir / name, driver_bytes(name));
  }
  if ((flags & 0x10) && chosen.music_device > 0) {
    const char* name = setup::music_driver[static_cast<size_t>(chosen.music_device)];
    Sandbox::write(dir / name, driver_bytes(name));
  }
  const std::string cfg_before = fs::exists(cfg_path) ? Sandbox::read(cfg_path) : std::string();
  const bool existed = fs::exists(cfg_path);
  const setup::SaveResult result = setup::install_drivers_and_save();
  const setup::SetupSelection saved = setup::selection;
  screen::detach();
  // The drive table and the listings that the DOS layer keeps are given
  // back, so that an input ends with the memory it started with.
  dos::configure_drives({}, 'C');

  // The file DOS finds, in whatever letters.
  fs::path found;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == setup::kConfigFile) found = e.path();
  }
  if (result == setup::SaveResult::done) {
    FUZZ_CHECK(!found.empty(), "saved, but no miralune.cfg");
    const std::string after = Sandbox::read(found);
    std::string want = {static_cast<char>('0' + saved.sound_effects_device),
                        static_cast<char>('0' + saved.music_device), static_cast<char>('0' + saved.printer_type)};
    if (cfg_before.size() > 3) want += cfg_before.substr(3);
    FUZZ_CHECK(after == want, "miralune.cfg holds %zu bytes, not the %zu expected", after.size(), want.size());
    const struct {
      int16_t device;
      const char* const* drivers;
      const char* installed;
    } installs[] = {{saved.sound_effects_device, setup::sound_effects_driver.data(), "SOUNDRV.COM"},
                    {saved.music_device, setup::music_driver.data(), "MIDPAK.ADV"}};
    for (const auto& install : installs) {
      if (install.device <= 0) continue;
      const std::string name = install.drivers[install.device];
      std::string host = install.installed;
      for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const fs::path copy = fs::exists(dir / host) ? dir / host : dir / install.installed;
      FUZZ_CHECK(Sandbox::read(copy) == driver_bytes(name.c_str()), "%s is not a whole copy of %s", host.c_str(),
                 name.c_str());
    }
  } else {
    FUZZ_CHECK(existed ? Sandbox::read(cfg_path) == cfg_before : found.empty(), "a cancelled save changed the file");
  }
  FUZZ_CHECK(saved.sound_effects_device == chosen.sound_effects_device || saved.sound_effects_device == 0,
             "sound device %d became %d", chosen.sound_effects_device, saved.sound_effects_device);
  FUZZ_CHECK(saved.music_device == chosen.music_device || saved.music_device == 0, "music device %d became %d",
             chosen.music_device, saved.music_device);
  FUZZ_CHECK(dos::pool_in_use() == 0, "%u paragraphs still held", dos::pool_in_use());
  FUZZ_CHECK(fuzz::open_fds() == fds, "descriptors: %d at start, %d now", fds, fuzz::open_fds());
  FUZZ_CHECK(fuzz::snapshot(outside) == outside_before, "something changed outside the drive");
  return 0;
}
