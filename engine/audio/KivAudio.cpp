/*
 * Opens the sound mixer, logs what the machine offers, and then directs the one piece of music
 * that plays. The constructor leaves the mixer running on a real output or, when muted or when
 * none opens, on silent device 0 with bMuted set. Sound and SoundStream read that flag in their
 * constructors and then load nothing, so this object must exist before them. The music methods
 * share pCurrentMusic, which is not owned here; a SoundStream clears it when it is destroyed as
 * the current one.
 */
#include "engine/audio/KivAudio.h"

#include "engine/audio/SoundStream.h"
#include "engine/core/Config.h"
#include "engine/core/Logger.h"
#include "platform/App.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(KivAudio, KivAudio, Plain, nullptr);

namespace {

using plat::audio::Err;

struct ErrorName {
  Err code;
  const char* name;
};

// getBASSErrorString treats a code without a row here as fatal, so a new Err value needs its own
// row.
constexpr ErrorName kErrorNames[] = {
    {Err::kOk, "BASS_OK"},
    {Err::kMem, "BASS_ERROR_MEM"},
    {Err::kFileOpen, "BASS_ERROR_FILEOPEN"},
    {Err::kDriver, "BASS_ERROR_DRIVER"},
    {Err::kBufLost, "BASS_ERROR_BUFLOST"},
    {Err::kHandle, "BASS_ERROR_HANDLE"},
    {Err::kFormat, "BASS_ERROR_FORMAT"},
    {Err::kPosition, "BASS_ERROR_POSITION"},
    {Err::kInit, "BASS_ERROR_INIT"},
    {Err::kStart, "BASS_ERROR_START"},
    {Err::kAlready, "BASS_ERROR_ALREADY"},
    {Err::kNoPause, "BASS_ERROR_NOPAUSE"},
    {Err::kNoChan, "BASS_ERROR_NOCHAN"},
    {Err::kIllType, "BASS_ERROR_ILLTYPE"},
    {Err::kIllParam, "BASS_ERROR_ILLPARAM"},
    {Err::kNo3D, "BASS_ERROR_NO3D"},
    {Err::kNoEax, "BASS_ERROR_NOEAX"},
    {Err::kDevice, "BASS_ERROR_DEVICE"},
    {Err::kNoPlay, "BASS_ERROR_NOPLAY"},
    {Err::kFreq, "BASS_ERROR_FREQ"},
    {Err::kNotFile, "BASS_ERROR_NOTFILE"},
    {Err::kNoHw, "BASS_ERROR_NOHW"},
    {Err::kEmpty, "BASS_ERROR_EMPTY"},
    {Err::kNoNet, "BASS_ERROR_NONET"},
    {Err::kCreate, "BASS_ERROR_CREATE"},
    {Err::kNoFx, "BASS_ERROR_NOFX"},
    {Err::kPlaying, "BASS_ERROR_PLAYING"},
    {Err::kNotAvail, "BASS_ERROR_NOTAVAIL"},
    {Err::kDecode, "BASS_ERROR_DECODE"},
    {Err::kDx, "BASS_ERROR_DX"},
    {Err::kTimeout, "BASS_ERROR_TIMEOUT"},
    {Err::kFileForm, "BASS_ERROR_FILEFORM"},
    {Err::kSpeaker, "BASS_ERROR_SPEAKER"},
    {Err::kUnknown, "BASS_ERROR_UNKNOWN"},
};

struct CapsName {
  uint32_t bit;
  const char* name;
};

// Each text begins with a space because the constructor appends the names of the set bits directly
// after one another.
constexpr CapsName kCapsNames[] = {
    {plat::audio::kCapsContinuousRate, " DSCAPS_CONTINUOUSRATE"},
    {plat::audio::kCapsEmulDriver, " DSCAPS_EMULDRIVER"},
    {plat::audio::kCapsCertified, " DSCAPS_CERTIFIED"},
    {plat::audio::kCapsSecondaryMono, " DSCAPS_SECONDARYMONO"},
    {plat::audio::kCapsSecondaryStereo, " DSCAPS_SECONDARYSTEREO"},
    {plat::audio::kCapsSecondary8Bit, " DSCAPS_SECONDARY8BIT"},
    {plat::audio::kCapsSecondary16Bit, " DSCAPS_SECONDARY16BIT"},
};

constexpr const char* kNoDeviceText = "Could not initialize any audio devices. Continuing without sound.";

}  // namespace

// Searches the table in order and returns a string literal, so the caller never frees it.
// KIV_AUDIO_CHECK builds its message from this.
const char* KivAudio::getBASSErrorString(int code) {
  for (const ErrorName& e : kErrorNames)
    if (static_cast<int>(e.code) == code) return e.name;
  KIV_ERROR("Unknown BASS error: %08x", static_cast<unsigned>(code));
}

KivAudio::KivAudio() {
  KIV_LOG("Starting...");
  const std::string section = classRecord.name;
  bool bMute = Config::readBool(section, "bMute", false);
  int frequency = Config::readInt(section, "frequency", 44100);
  Config::readInt(section, "channels", 32);

  KIV_LOG("Using BASS version %08x", plat::audio::version());
  KIV_LOG("Available audio devices: ");
  KIV_LOG("-1.  (default device)");
  int devices = 0;
  std::string description;
  // Indices are tried from 0 until one has no description, so devices ends as the count, one past
  // the last index.
  while (plat::audio::deviceDescription(devices, &description)) {
    KIV_LOG("%d.  %s", devices, description.c_str());
    ++devices;
  }

  plat::Window* window = plat::mainWindow();
  if (bMute) {
    KIV_LOG("Sound has been muted.");
    bMuted = true;
  } else {
    KIV_LOG("Creating audio: %d Hz.", frequency);
    // With three devices listed the loop tries -1, 1 and 2; with only device 0, or none, it tries
    // just -1. A failure is logged and the next device gets its turn.
    bool opened = false;
    // Device 0 is the silent one: it comes last, and only when every output failed.
    for (int d = -1; d < devices && !opened; d = d == -1 ? 1 : d + 1) {
      KIV_LOG("Attempting to initialize device %d...", d);
      opened = plat::audio::init(d, frequency, plat::audio::kDevice3D, window);
      if (opened)
        KIV_LOG("...success!");
      else
        KIV_LOG("... failed with '%s'", getBASSErrorString(static_cast<int>(plat::audio::errorGetCode())));
    }
    if (!opened) {
      KIV_LOG("%s", kNoDeviceText);
      // A machine without sound stays so: the box comes at the first such start of a data folder,
      // the log line at every one.
      if (!Config::readBool(section, "bNoDeviceShown", false)) {
        plat::sys::messageBox(window, kNoDeviceText, "Error", plat::sys::Icon::Warning);
        Config::writeBool(section, "bNoDeviceShown", true);
      }
      bMuted = true;
    }
  }
  // Reached both by configuration and after every output failed. The mixer is opened even for
  // silence, so later mixer calls still have an initialised device; unlike in the loop above, a
  // failure here is an error.
  if (bMuted) {
    KIV_LOG("Attempting to initialize device 0 (mute)...");
    KIV_AUDIO_CHECK(plat::audio::init(0, frequency, plat::audio::kDevice3D, window),
                    "BASS_Init(0,frequency,BASS_DEVICE_3D,FASTWINDOWHANDLE,NULL)");
  }

  plat::audio::Info info;
  // The details only feed the log: if they can't be read, the start goes on without them.
  if (plat::audio::getInfo(&info)) {
    std::string flags;
    for (const CapsName& c : kCapsNames)
      if (info.flags & c.bit) flags += c.name;
    KIV_LOG("\t%s:%s", "info.flags", flags.c_str());
    const std::pair<const char*, uint32_t> counts[] = {
        {"info.hwsize", info.hwsize}, {"info.hwfree", info.hwfree},   {"info.freesam", info.freesam},
        {"info.free3d", info.free3d}, {"info.minrate", info.minrate}, {"info.maxrate", info.maxrate}};
    for (const auto& [name, value] : counts) KIV_LOG("\t%s: %u", name, value);
    KIV_LOG("\tinfo.eax: %s", info.eax ? "true" : "false");
    const std::pair<const char*, uint32_t> more[] = {{"info.minbuf", info.minbuf},
                                                     {"info.dsver", info.dsver},
                                                     {"info.latency", info.latency},
                                                     {"info.initflags", info.initflags},
                                                     {"info.speakers", info.speakers}};
    for (const auto& [name, value] : more) KIV_LOG("\t%s: %u", name, value);
    KIV_LOG("\tinfo.driver: %s", info.driver.c_str());
  }
  KIV_LOG("Started.");
}

// The stream is a resource with its own owner, so the pointer is dropped and not deleted before
// the mixer closes.
KivAudio::~KivAudio() {
  pCurrentMusic = nullptr;
  plat::audio::free();
}

void KivAudio::update() {
  plat::audio::update();
}

// The mixer takes whole percent and -1 leaves a volume as it is. The cast cuts off the fraction,
// so 0.29 can become 28. Nothing is clamped here: the caller keeps v within 0 to 1.
void KivAudio::setSampleVolume(double v) {
  plat::audio::setGlobalVolumes(-1, static_cast<int>(v * 100), -1);
}

void KivAudio::setMusicVolume(double v) {
  int volume = static_cast<int>(v * 100);
  plat::audio::setGlobalVolumes(volume, -1, volume);
}

// Writes the same section and key that the constructor reads; the device already open keeps its
// rate.
void KivAudio::saveSettings(int frequency) {
  Config::writeInt(classRecord.name, "frequency", frequency);
}

// Passing the current stream restarts it, because it is stopped before play() looks at it. A
// stream that fadeMusic let go is no longer current, so it is not stopped here, and play() lifts
// it back to full volume where it is.
void KivAudio::playMusic(SoundStream* stream) {
  if (pCurrentMusic != nullptr) pCurrentMusic->stop();
  pCurrentMusic = stream;
  if (stream != nullptr) stream->play();
}

void KivAudio::stopMusic() {
  if (pCurrentMusic == nullptr) return;
  pCurrentMusic->stop();
  pCurrentMusic = nullptr;
}

// The pointer is cleared at once while the slide runs on in the mixer, so music started during the
// fade overlaps the old piece instead of cutting it off.
void KivAudio::fadeMusic(double seconds) {
  if (pCurrentMusic == nullptr) return;
  pCurrentMusic->fadeOut(seconds);
  pCurrentMusic = nullptr;
}

// pCurrentMusic keeps its value, so the stopped stream still counts as current until a music
// method replaces it.
void KivAudio::restart() {
  plat::audio::stop();
  plat::audio::start();
}
