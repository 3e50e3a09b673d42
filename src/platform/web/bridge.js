// The web backend's calls into the page (web/page.js sets up `QuilboPage` before the game loads).
function quilboPageString(text) {
  if (text === null || text === undefined) return 0;
  var size = lengthBytesUTF8(text) + 1;
  var p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
}

mergeInto(LibraryManager.library, {
  $quilboPageString: quilboPageString,

  quilboNow: function () { return performance.now(); },
  quilboCanvasSize: function (out) {
    var s = QuilboPage.canvasSize();
    HEAPF64[out >> 3] = s[0];
    HEAPF64[(out >> 3) + 1] = s[1];
    HEAPF64[(out >> 3) + 2] = s[2];
  },
  quilboSafeInsets: function (out) {
    var s = QuilboPage.safeInsets();
    for (var i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = s[i];
  },
  quilboSetCanvasSize: function (w, h) { QuilboPage.setCanvasSize(w, h); },

  quilboPaintOnly: function (x, y, w, h) { QuilboPage.paintOnly(x, y, w, h); },
  quilboPaintBegin: function (r, g, b, x, y, w, h) { QuilboPage.paintBegin(r, g, b, x, y, w, h); },
  quilboPaintLayer: function () { QuilboPage.paintLayer(); },
  quilboLayerBegin: function (w, h) { QuilboPage.layerBegin(w, h); },
  quilboLayerEnd: function () { QuilboPage.layerEnd(); },
  quilboClip: function (x, y, w, h) { QuilboPage.clip(x, y, w, h); },
  quilboPaintEnd: function () { QuilboPage.paintEnd(); },
  quilboFill: function (x, y, w, h, r, g, b, a) { QuilboPage.fill(x, y, w, h, r, g, b, a); },
  quilboGradient: function (x, y, w, h, r0, g0, b0, r1, g1, b1, a) {
    QuilboPage.gradient(x, y, w, h, r0, g0, b0, r1, g1, b1, a);
  },
  quilboImageExists: function (file) { return QuilboPage.imageExists(UTF8ToString(file)) ? 1 : 0; },
  quilboImageSize: function (file, out) {
    var s = QuilboPage.imageSize(UTF8ToString(file));
    HEAPF64[out >> 3] = s[0];
    HEAPF64[(out >> 3) + 1] = s[1];
  },
  quilboImage: function (file, sx, sy, sw, sh, x, y, w, h, fx, fy, a) {
    return QuilboPage.image(UTF8ToString(file), sx, sy, sw, sh, x, y, w, h, fx, fy, a);
  },
  quilboTextSize: function (font, px, text, out) {
    var s = QuilboPage.textSize(UTF8ToString(font), px, UTF8ToString(text));
    HEAPF64[out >> 3] = s[0];
    HEAPF64[(out >> 3) + 1] = s[1];
  },
  quilboText: function (font, px, text, x, y, w, h, fx, fy, r, g, b, a) {
    QuilboPage.text(UTF8ToString(font), px, UTF8ToString(text), x, y, w, h, fx, fy, r, g, b, a);
  },

  quilboSoundLength: function (file) { return QuilboPage.soundLength(UTF8ToString(file)); },
  quilboSoundLoad: function (id, file, stream) { QuilboPage.soundLoad(id, UTF8ToString(file), stream !== 0); },
  quilboSoundPlay: function (channel, id, loops, fade) { QuilboPage.soundPlay(channel, id, loops, fade); },
  quilboSoundPause: function (channel) { QuilboPage.soundPause(channel); },
  quilboSoundResume: function (channel) { QuilboPage.soundResume(channel); },
  quilboSoundMusicChannel: function (channel) { QuilboPage.soundMusicChannel(channel); },
  quilboSoundStopAll: function () { QuilboPage.soundStopAll(); },
  quilboAudioRunning: function () { return QuilboPage.audioRunning() ? 1 : 0; },

  quilboQuery__deps: ['$quilboPageString'],
  quilboQuery: function (name) { return quilboPageString(QuilboPage.query(UTF8ToString(name))); },
  quilboScriptText__deps: ['$quilboPageString'],
  quilboScriptText: function () { return quilboPageString(QuilboPage.scriptText()); },
  quilboLanguage__deps: ['$quilboPageString'],
  quilboLanguage: function () { return quilboPageString(QuilboPage.language()); },
  quilboCatalogue: function (language, size) {
    var bytes = QuilboPage.catalogue(UTF8ToString(language));
    if (!bytes) return 0;
    var p = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, p);
    HEAP32[size >> 2] = bytes.length;
    return p;
  },
  quilboStarted: function () { QuilboPage.started(); },
  quilboGoodbye: function () { QuilboPage.goodbye(); },
  quilboScene: function (op, name) { QuilboPage.scene(UTF8ToString(op), UTF8ToString(name)); },
  quilboFail: function (message) { QuilboPage.fail(UTF8ToString(message)); },
  quilboFinish: function (code, error) { QuilboPage.finish(code, UTF8ToString(error)); },
  quilboConsole: function (level, message) { QuilboPage.console(level, UTF8ToString(message)); },
  quilboKeepScreenshot: function (name) { QuilboPage.keepScreenshot(UTF8ToString(name)); },
  quilboKeepDump: function (name, json) { QuilboPage.keepDump(UTF8ToString(name), UTF8ToString(json)); },
  quilboOffscreenBegin: function (w, h) { QuilboPage.offscreenBegin(w, h); },
  quilboOffscreenEnd: function () { QuilboPage.offscreenEnd(); },
});
