// Web Audio: the effects and the music reach the speakers' end of the audio graph, and on a phone,
// whose browser keeps audio suspended until the first touch, nothing fails before it and sound
// starts after it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

// Records the audio graph as the page builds it: every connection between nodes, every effect
// started (with the state of its context then) and every media element played.
function recordAudio() {
  const ids = new WeakMap();
  const rec = { kinds: {}, edges: [], starts: [], plays: [], media: [], elements: [] };
  window.__audio = rec;
  const id = (node, kind) => {
    if (!ids.has(node)) ids.set(node, Object.keys(rec.kinds).length + 1);
    const n = ids.get(node);
    rec.kinds[n] = kind || rec.kinds[n] || node.constructor.name;
    return n;
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioNode) rec.edges.push([id(this), id(target)]);
    return connect.call(this, target, ...rest);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    rec.starts.push({ node: id(this), state: this.context.state, seconds: this.buffer ? this.buffer.duration : null });
    return start.apply(this, args);
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    rec.plays.push(this.currentSrc || this.src);
    if (!rec.elements.includes(this)) rec.elements.push(this);
    return play.call(this);
  };
  const createSource = AudioContext.prototype.createMediaElementSource;
  AudioContext.prototype.createMediaElementSource = function (element) {
    const node = createSource.call(this, element);
    rec.media.push({ node: id(node, 'MediaElementAudioSourceNode'), src: element.src });
    return node;
  };
  const contexts = (window.__audioContexts = []);
  const Context = window.AudioContext;
  window.AudioContext = class AudioContext extends Context {
    constructor(...args) {
      super(...args);
      contexts.push(this);
    }
  };
  const Media = window.MediaElementAudioSourceNode;
  window.MediaElementAudioSourceNode = class MediaElementAudioSourceNode extends Media {
    constructor(context, options) {
      super(context, options);
      rec.media.push({ node: id(this, 'MediaElementAudioSourceNode'), src: options.mediaElement.src });
    }
  };
}

// As a phone browser does: every audio context is suspended until the first touch (or key), and a
// media element will not play before it. A resume asked for earlier waits for the touch.
function suspendUntilTouch() {
  let touched = false;
  const waiting = [];
  const open = () => {
    if (touched) return;
    touched = true;
    for (const go of waiting.splice(0)) go();
  };
  for (const type of ['pointerdown', 'touchstart', 'keydown']) window.addEventListener(type, open, true);
  const Real = window.AudioContext;
  const resume = Real.prototype.resume;
  class PhoneAudioContext extends Real {
    constructor(...args) {
      super(...args);
      Real.prototype.suspend.call(this);
    }
    get state() {
      return touched ? super.state : 'suspended';
    }
    resume() {
      if (touched) return resume.call(this);
      return new Promise((done, failed) => waiting.push(() => resume.call(this).then(done, failed)));
    }
  }
  window.AudioContext = PhoneAudioContext;
  window.webkitAudioContext = PhoneAudioContext;
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (!touched) return Promise.reject(new DOMException("play() failed because the user didn't interact with the document first.", 'NotAllowedError'));
    return play.call(this);
  };
  window.__touched = () => touched;
}

const record = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.__audio)));

// Whether the node `from` reaches the destination, and through which node last.
function pathToDestination(rec, from) {
  const seen = new Set([from]);
  const queue = [[from, null]];
  while (queue.length) {
    const [node, before] = queue.shift();
    if (rec.kinds[node] === 'AudioDestinationNode') return { last: before };
    for (const [a, b] of rec.edges) {
      if (a === node && !seen.has(b)) {
        seen.add(b);
        queue.push([b, node]);
      }
    }
  }
  return null;
}

// The game opened and its music switched on in the options.
async function openWithMusic(page) {
  await h.openGame(page, site.server, 'seed=7');
  await h.tapText(page, 'Options');
  await h.until(page, 'the options', (tree) => h.shownText(tree, 'Music: Off'));
  await h.tapText(page, 'Music: Off');
  await h.until(page, '"Music: On"', (tree) => h.shownText(tree, 'Music: On'));
}

test('effects and music reach the destination through one master gain', async () => {
  await h.withPage(
    site.browser,
    site.server,
    'phone',
    async (page) => {
      await openWithMusic(page);
      // The music streams: its element plays on and its time goes on.
      await page.waitForFunction(() => window.__audio.elements.some((e) => !e.paused && e.currentTime > 0.2), null, {
        timeout: 10000,
      });
      const rec = await record(page);

      assert.ok(rec.starts.length > 0, 'no effect was started (the button clicks)');
      const click = rec.starts[0];
      assert.equal(click.state, 'running');
      assert.ok(click.seconds > 0 && click.seconds < 2, `the click lasts ${click.seconds} s`);
      const ends = new Set();
      for (const s of rec.starts) {
        const way = pathToDestination(rec, s.node);
        assert.ok(way, `effect node ${s.node} is not connected to the destination`);
        ends.add(way.last);
      }

      assert.ok(rec.plays.some((src) => /sounds\/music\/sound-music-3a(\.[0-9a-f]{8,})?\.[a-z0-9]+$/.test(src)), `music played: ${rec.plays}`);
      assert.equal(rec.media.length, 1, 'one media element source for the music');
      const musicWay = pathToDestination(rec, rec.media[0].node);
      assert.ok(musicWay, 'the music is not connected to the destination');
      ends.add(musicWay.last);

      assert.equal(ends.size, 1, 'effects and music meet in one node before the destination');
      assert.equal(rec.kinds[[...ends][0]], 'GainNode', 'the node before the destination is a gain (the headroom)');

      await h.tapText(page, 'Music: On');
      await page.waitForFunction(() => window.__audio.elements.every((e) => e.paused), null, { timeout: 5000 });
    },
    { init: [recordAudio] },
  );
});

test('on a phone, audio suspended until the first touch: nothing fails before it, sound starts after it', async () => {
  await h.withPage(
    site.browser,
    site.server,
    'phone',
    async (page) => {
      await h.openGame(page, site.server, 'seed=7');
      // The splash and the title come up with audio suspended.
      await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
      const before = await record(page);
      assert.equal(await page.evaluate(() => window.__touched()), false);
      assert.deepEqual(
        before.starts.filter((s) => s.state !== 'running'),
        [],
        'effects asked for while audio was suspended are dropped, not piled up for later',
      );

      await h.tapText(page, 'Easy');
      await h.settled(page, 'the easy menu', (tree) => h.shownText(tree, '6 Tiles Easy'));
      await page.waitForFunction(() => window.__audioContexts.length > 0 && window.__audioContexts.every((c) => c.state === 'running'), null, { timeout: 5000 });
      // The next press is heard.
      await h.tapText(page, '6 Tiles Easy');
      await page.waitForFunction(() => window.__audio.starts.some((s) => s.state === 'running'), null, { timeout: 5000 });
      const after = await record(page);
      assert.deepEqual(after.starts.filter((s) => s.state !== 'running'), [], 'an effect was started on a suspended context');
      await h.boardReady(page);
    },
    { init: [suspendUntilTouch, recordAudio] },
  );
});

// Keeps each gain of the audio graph by what it carries: the master before the destination, the
// music's (with the context's time when the music was wired to it) and the effects'.
function recordGains() {
  const gains = (window.__gains = { master: null, music: null, effects: [] });
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && this instanceof GainNode) gains.master = this;
    if (target instanceof GainNode && this instanceof MediaElementAudioSourceNode)
      gains.music = { node: target, at: this.context.currentTime };
    if (target instanceof GainNode && this instanceof AudioBufferSourceNode && !gains.effects.includes(target))
      gains.effects.push(target);
    return connect.call(this, target, ...rest);
  };
}

// Each gain's level as the context plays it now, once the music's fade in is over.
const gainsNow = (page) =>
  page.evaluate(() => {
    const g = window.__gains;
    return {
      master: g.master ? g.master.gain.value : null,
      music: g.music ? g.music.node.gain.value : null,
      effects: g.effects.map((node) => node.gain.value),
    };
  });

test('the music fades in to its full level, and every other gain stands where it should', async () => {
  await h.withPage(
    site.browser,
    site.server,
    'phone',
    async (page) => {
      await openWithMusic(page);
      // The game fades its music in over 3 s; past that, on the context's own clock, it is at its level.
      await page.waitForFunction(() => {
        const m = window.__gains.music;
        return m && m.node.context.currentTime > m.at + 3.5;
      }, null, { timeout: 20000 });
      const faded = await gainsNow(page);
      // Paused and played again by the options' button: the music comes back at the level it had.
      await h.tapText(page, 'Music: On');
      await h.until(page, '"Music: Off"', (tree) => h.shownText(tree, 'Music: Off'));
      await h.tapText(page, 'Music: Off');
      await h.until(page, '"Music: On"', (tree) => h.shownText(tree, 'Music: On'));
      const resumed = await gainsNow(page);

      assert.ok(resumed.effects.length > 0, 'no effect was played (the button clicks)');
      const levels = [
        ['the master (headroom, so two sounds together do not clip)', faded.master, 0.6],
        ['the music after its fade in', faded.music, 1],
        ['the music paused and played again', resumed.music, 1],
        ...resumed.effects.map((level, i) => [`effect ${i + 1}`, level, 1]),
      ];
      const wrong = levels
        .filter(([, level, expected]) => level === null || Math.abs(level - expected) >= 0.01)
        .map(([what, level, expected]) => `${what}: gain ${level}, expected ${expected}`);
      assert.deepEqual(wrong, []);
    },
    { init: [recordGains] },
  );
});
