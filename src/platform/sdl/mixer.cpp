#include "platform/sdl/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/wav.hpp"

namespace platform::sdl {

namespace {
// ALSA's own complaints about a machine without a sound card, which it prints line upon line
// straight to standard error. Variadic, as ALSA calls it.
// NOLINTNEXTLINE(cert-dcl50-cpp)
void ignoreAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/, ...) {}

// The one line said when there is no audio device covers them. ALSA is SDL's to load, and only
// asked to be quiet when it is on the machine.
void quietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);  // kept: SDL uses it from here on
    if (!alsa) return false;
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(ignoreAlsa);
    return true;
  }();
  (void)done;
}
}  // namespace

struct MixerAudio::Impl {
  struct Sound {
    std::string path;
    bool stream = false;
    bool attempted = false;  // decoded ahead of its first play, or tried to be
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
  };
  std::string assetDir;
  Reporter reporter;
  int musicChannel = 0;  // the game's; 0 while it has none

  bool isMusic(int channel) const { return musicChannel != 0 && channel == musicChannel; }
  bool tried = false;  // whether the device was asked for
  bool open = false;
  bool subsystem = false;
  std::map<int, Sound> sounds;
  std::map<std::string, Mix_Music*> music;  // each stream is opened once, whatever plays it

  Impl(std::string dir, Reporter::Sink sink) : assetDir(std::move(dir)), reporter(std::move(sink)) {}

  ~Impl() {
    if (open) {
      Mix_HaltMusic();
      Mix_HaltChannel(-1);
    }
    for (auto& [id, sound] : sounds)
      if (sound.chunk) Mix_FreeChunk(sound.chunk);
    for (auto& [path, m] : music) Mix_FreeMusic(m);
    if (open) Mix_CloseAudio();
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // The device is asked for once, when first needed or when there is time.
  bool ensureOpen() {
    if (tried) return open;
    tried = true;
    quietAlsa();
    subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem && Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
      open = true;
      Mix_AllocateChannels(mixerChannels);
    } else {
      reporter.once("audio", std::string("no audio device, the game runs silent: ") + SDL_GetError());
      // Kept open, SDL's audio would go on looking for a device on a thread of its own, waking
      // ten times a second for the whole run.
      if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem = false;
    }
    return open;
  }

  double chunkLengthMs(const Mix_Chunk& chunk) const {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    double bytesPerSecond = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return chunk.alen / bytesPerSecond * 1000;
  }

  Mix_Chunk* chunkOf(Sound& sound) {
    if (!sound.chunk && ensureOpen()) {
      sound.chunk = Mix_LoadWAV(sound.path.c_str());
      if (!sound.chunk) reporter.once("sound:" + sound.path, "cannot load sound " + sound.path + ": " + Mix_GetError());
    }
    return sound.chunk;
  }

  Mix_Music* musicOf(Sound& sound) {
    if (!sound.music && ensureOpen()) {
      auto it = music.find(sound.path);
      sound.music = it != music.end() ? it->second : Mix_LoadMUS(sound.path.c_str());
      if (!sound.music) {
        reporter.once("sound:" + sound.path, "cannot load music " + sound.path + ": " + Mix_GetError());
      } else {
        music[sound.path] = sound.music;
      }
    }
    return sound.music;
  }

  // What a sound needs before it can play: its whole samples, or its stream opened.
  bool ready(const Sound& sound) const { return sound.stream ? sound.music != nullptr : sound.chunk != nullptr; }

  void keep(int soundId, const Sound& sound) {
    auto old = sounds.find(soundId);
    if (old != sounds.end() && old->second.chunk) Mix_FreeChunk(old->second.chunk);
    sounds[soundId] = sound;
  }
};

MixerAudio::MixerAudio(std::string assetDir, Reporter::Sink report)
    : impl_(std::make_unique<Impl>(std::move(assetDir), std::move(report))) {}

MixerAudio::~MixerAudio() = default;

bool MixerAudio::silent() const { return !impl_->ensureOpen(); }

bool MixerAudio::prepareNext() {
  Impl& m = *impl_;
  auto waiting = [&](const Impl::Sound& sound) { return !sound.attempted && !m.ready(sound); };
  if (!m.tried) {
    m.ensureOpen();
  } else if (m.open) {
    // One at a time; one that will not decode is tried again only when it plays.
    for (auto& [id, sound] : m.sounds) {
      if (!waiting(sound)) continue;
      sound.attempted = true;
      if (sound.stream) {
        m.musicOf(sound);
      } else {
        m.chunkOf(sound);
      }
      break;
    }
  }
  return m.open && std::any_of(m.sounds.begin(), m.sounds.end(), [&](const auto& s) { return waiting(s.second); });
}

std::optional<int> MixerAudio::mixerChannel(int gameChannel, int musicChannel) {
  if (gameChannel < 1 || gameChannel > Audio::channelCount) return std::nullopt;
  if (gameChannel == musicChannel) return mixerChannels - 1;
  // The others keep their order in the mixer channels below the spare one.
  const bool afterMusic = musicChannel >= 1 && gameChannel > musicChannel;
  return gameChannel - 1 - (afterMusic ? 1 : 0);
}

void MixerAudio::setMusicChannel(int channel) { impl_->musicChannel = channel; }

std::optional<double> MixerAudio::load(int soundId, const std::string& file, bool stream) {
  Impl& m = *impl_;
  std::string path = m.assetDir + "/" + file;
  // SDL_mixer plays a WAV cut short without a word, and nothing is loaded without a device: the
  // file's own check reports both alike with the headless runs.
  const bool wav = path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
  const WavInfo info = wav ? readWav(path) : WavInfo{};
  if (!info.problem.empty()) m.reporter.once("sound:" + path, "cannot load sound " + path + ": " + info.problem);
  Impl::Sound sound;
  sound.path = path;
  sound.stream = stream;
  if (wav) {
    // Its header tells its length, as it tells the headless runs; the samples are decoded later,
    // when there is time or at the latest when it first plays, so start-up does not wait for them.
    if (!info.lengthMs) return std::nullopt;
    m.keep(soundId, sound);
    return info.lengthMs;
  }
  if (!m.ensureOpen()) return wavLengthMs(path);
  std::optional<double> length;
  if (stream) {
    Mix_Music* music = m.musicOf(sound);
    if (!music) return std::nullopt;
    double seconds = Mix_MusicDuration(music);
    length = seconds > 0 ? std::optional<double>(seconds * 1000) : wavLengthMs(path);
  } else {
    Mix_Chunk* chunk = m.chunkOf(sound);
    if (!chunk) return std::nullopt;
    length = m.chunkLengthMs(*chunk);
  }
  m.keep(soundId, sound);
  return length;
}

void MixerAudio::play(int channel, int soundId, int loops, double fadeInMs) {
  Impl& m = *impl_;
  if (!m.ensureOpen()) return;
  auto it = m.sounds.find(soundId);
  if (it == m.sounds.end()) return;
  Impl::Sound& sound = it->second;
  int fade = static_cast<int>(std::lround(std::max(0.0, fadeInMs)));
  if (m.isMusic(channel) && sound.stream) {
    Mix_Music* music = m.musicOf(sound);
    if (!music) return;
    // The music counts plays, not repeats; -1 is without end either way.
    int plays = loops < 0 ? -1 : loops + 1;
    if (Mix_FadeInMusic(music, plays, fade) != 0) {
      m.reporter.once("play:" + sound.path, "cannot play " + sound.path + ": " + Mix_GetError());
    }
    return;
  }
  std::optional<int> target = mixerChannel(channel, m.musicChannel);
  if (!target) {
    m.reporter.once("channel:" + std::to_string(channel), "no audio channel " + std::to_string(channel));
    return;
  }
  // A stream played on an ordinary channel is loaded whole.
  Mix_Chunk* chunk = m.chunkOf(sound);
  if (!chunk) return;
  if (m.isMusic(channel)) Mix_HaltMusic();
  if (Mix_FadeInChannel(*target, chunk, loops < 0 ? -1 : loops, fade) < 0) {
    m.reporter.once("play:" + sound.path, "cannot play " + sound.path + ": " + Mix_GetError());
  }
}

void MixerAudio::pause(int channel) {
  if (!impl_->open) return;
  if (impl_->isMusic(channel)) Mix_PauseMusic();
  if (auto target = mixerChannel(channel, impl_->musicChannel)) Mix_Pause(*target);
}

void MixerAudio::resume(int channel) {
  if (!impl_->open) return;
  if (impl_->isMusic(channel)) Mix_ResumeMusic();
  if (auto target = mixerChannel(channel, impl_->musicChannel)) Mix_Resume(*target);
}

}  // namespace platform::sdl
