// The game's sounds through Web Audio: the calls and effects decoded whole and played from their
// buffers, the music streamed by one media element, all through one master gain.
import { SITE, fetchOk, q } from './shared.js';
import { onFail } from './screens.js';

let ac = null;
let master = null;
const sounds = new Map(); // id -> {file, stream}
const buffers = new Map(); // file -> AudioBuffer, or null while decoding or failed
const channels = new Map(); // channel -> what plays there
let music = null; // {element, gain}
let musicChannel = 0; // the game's, said before anything plays; 0 while it has none
let pendingMusic = null; // the music asked for before the context ran

function startPendingMusic() {
  if (!pendingMusic || !running() || document.hidden) return;
  const m = pendingMusic;
  pendingMusic = null;
  if (!m.paused) playMusic(musicChannel, m.file, m.loops, m.fadeMs);
}

export function initSound() {
  const AC = window.AudioContext || window.webkitAudioContext;
  if (AC) {
    try {
      ac = new AC();
      master = ac.createGain();
      // Headroom, so that two sounds at full scale together do not clip.
      master.gain.value = 0.6;
      master.connect(ac.destination);
      ac.addEventListener('statechange', function () {
        startPendingMusic();
      });
    } catch (e) {
      console.warn('no Web Audio, the game plays silent: ' + e.message);
      ac = null;
    }
  }
  // For tests and bug reports: the graph's ends, and the music's element once there is one.
  q.audio = {
    context: ac,
    master: master,
    music: function () {
      return music ? music.element : null;
    },
  };
  onFail(stopSound);
}

function mp3(file) {
  const s = SITE.sounds[file];
  return s ? s[0] : null;
}

function running() {
  return !!ac && ac.state === 'running';
}

// Fetched and decoded once; until then a play of it is skipped, never made late.
function decode(file) {
  if (!ac || buffers.has(file)) return;
  buffers.set(file, null);
  if (!mp3(file)) {
    console.warn('cannot load sound ' + file + ': the site has no such sound');
    return;
  }
  fetchOk(mp3(file), 'the sound ' + file)
    .then(function (r) {
      return r.arrayBuffer();
    })
    .then(function (data) {
      return new Promise(function (resolve, reject) {
        ac.decodeAudioData(data, resolve, reject);
      });
    })
    .then(
      function (buffer) {
        buffers.set(file, buffer);
      },
      function (e) {
        console.warn('cannot load sound ' + file + ': ' + ((e && e.message) || 'it does not decode'));
      },
    );
}

function fadeGain(fadeMs) {
  const g = ac.createGain();
  if (fadeMs > 0) {
    g.gain.setValueAtTime(0, ac.currentTime);
    g.gain.linearRampToValueAtTime(1, ac.currentTime + fadeMs / 1000);
  }
  g.connect(master);
  return g;
}

function stop(channel) {
  const c = channels.get(channel);
  if (!c) return;
  channels.delete(channel);
  if (c.music) {
    music.element.pause();
    return;
  }
  if (c.source) {
    c.source.onended = null;
    try {
      c.source.stop();
    } catch {
      /* never started */
    }
    c.source.disconnect();
  }
  c.gain.disconnect();
}

// Starts an effect's buffer `offset` seconds in; a bounded number of plays ends on its own.
function startEffect(channel, c, offset) {
  const src = ac.createBufferSource();
  src.buffer = c.buffer;
  src.connect(c.gain);
  const length = c.buffer.duration;
  if (c.loops !== 0) src.loop = true;
  src.start(0, offset % length);
  if (c.loops > 0) src.stop(ac.currentTime + (c.loops + 1) * length - offset);
  src.onended = function () {
    if (channels.get(channel) === c && c.source === src) stop(channel);
  };
  c.source = src;
  c.startedAt = ac.currentTime - offset;
}

function playMusic(channel, file, loops, fadeMs) {
  if (!music) {
    const element = new Audio();
    element.preload = 'auto';
    const gain = ac.createGain();
    ac.createMediaElementSource(element).connect(gain);
    gain.connect(master);
    music = { element: element, gain: gain, plays: 0 };
    element.addEventListener('ended', function () {
      const c = channels.get(musicChannel);
      if (!c || !c.music) return;
      if (c.loops > 0 && ++c.played <= c.loops) {
        element.currentTime = 0;
        element.play().catch(function () {});
      } else {
        channels.delete(musicChannel);
      }
    });
  }
  const url = mp3(file);
  if (!url) return;
  if (music.element.getAttribute('src') !== url) music.element.src = url;
  music.element.loop = loops < 0;
  music.element.currentTime = 0;
  const g = music.gain.gain;
  g.cancelScheduledValues(ac.currentTime);
  g.setValueAtTime(fadeMs > 0 ? 0 : 1, ac.currentTime);
  if (fadeMs > 0) g.linearRampToValueAtTime(1, ac.currentTime + fadeMs / 1000);
  channels.set(channel, { music: true, loops: loops, played: 0 });
  music.element.play().catch(function () {});
}

// The calls and effects, fetched once the title's files are in; the music streams when it is
// first played.
export function fetchEffects() {
  sounds.forEach(function (s) {
    if (!s.stream) decode(s.file);
  });
}

function stopSound() {
  if (ac && ac.state === 'running') ac.suspend().catch(function () {});
  if (music) music.element.pause();
}

// The first touch or key lets the context run.
export function startAudio() {
  if (ac && ac.state === 'suspended' && !document.hidden) ac.resume().catch(function () {});
}

export function hideAudio() {
  if (ac && ac.state === 'running') {
    ac.suspend();
    ac.wasRunning = true;
  }
}

export function showAudio() {
  if (ac && ac.wasRunning) {
    ac.wasRunning = false;
    ac.resume().catch(function () {});
  }
}

// Asked for while the context does not run (before the first touch): dropped, as when no
// channel is free.
function play(channel, id, loops, fadeMs) {
  const s = sounds.get(id);
  if (!s) return;
  if (!running()) {
    // The music that loops without end waits for the first touch rather than never playing;
    // everything else asked for meanwhile is dropped.
    if (ac && s.stream && channel === musicChannel && loops < 0)
      pendingMusic = { file: s.file, loops: loops, fadeMs: fadeMs, paused: false };
    return;
  }
  if (channel === musicChannel) pendingMusic = null;
  stop(channel);
  if (s.stream && channel === musicChannel) {
    playMusic(channel, s.file, loops, fadeMs);
    return;
  }
  decode(s.file); // a stream on an effect channel plays whole, as on the desktop
  const buffer = buffers.get(s.file);
  if (!buffer) return;
  const c = { buffer: buffer, loops: loops, gain: fadeGain(fadeMs), paused: null };
  channels.set(channel, c);
  startEffect(channel, c, 0);
}

function pause(channel) {
  if (channel === musicChannel && pendingMusic) pendingMusic.paused = true;
  const c = channels.get(channel);
  if (!c || (c.paused !== null && c.paused !== undefined)) return;
  if (c.music) {
    c.paused = music.element.currentTime;
    music.element.pause();
    return;
  }
  c.paused = ac.currentTime - c.startedAt;
  c.source.onended = null;
  c.source.stop();
  c.source.disconnect();
  c.source = null;
}

function resume(channel) {
  if (channel === musicChannel && pendingMusic) pendingMusic.paused = false;
  const c = channels.get(channel);
  if (!c || c.paused === null || c.paused === undefined) return;
  const at = c.paused;
  c.paused = null;
  if (c.music) {
    if (running()) music.element.play().catch(function () {});
    return;
  }
  const total = c.loops < 0 ? Infinity : (c.loops + 1) * c.buffer.duration;
  if (at >= total) {
    stop(channel);
    return;
  }
  startEffect(channel, c, at);
}

// The bridge's calls for sound.
export const soundCalls = {
  soundLength: function (file) {
    const l = SITE.sounds[file];
    return l && typeof l[1] === 'number' ? l[1] : -1;
  },
  soundLoad: function (id, file, stream) {
    sounds.set(id, { file: file, stream: stream });
  },
  soundPlay: play,
  soundPause: pause,
  soundResume: resume,
  soundMusicChannel: function (channel) {
    musicChannel = channel;
  },
  soundStopAll: function () {
    Array.from(channels.keys()).forEach(stop);
  },
  audioRunning: running,
};
