# Makes the site folder for tools/build-web from the emscripten build, web/ and assets/: pictures
# as WebP, fonts cut to what the game draws, the page's modules bundled into one minified script,
# every file but the few with fixed addresses named by a hash of its content (so a server may keep
# them for a year and a browser never fetches one twice), the names in a table the page carries,
# and the text files precompressed beside themselves.
# Usage: site.py BUILD SITE ESBUILD JOBS ASSET_INFO
import base64
import concurrent.futures
import ctypes
import ctypes.util
import gettext
import gzip
import io
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

import brotli
from fontTools.ttLib import TTFont

build, site, esbuild, jobs, asset_info = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
TEXT = ('.html', '.css', '.js', '.wasm', '.json', '.webmanifest', '.svg')
# English draws printable ASCII alone, which the fonts every visit fetches keep; each shipped
# language's letters beyond it come in a small cut of their own, fetched with its table.
ASCII = [chr(c) for c in range(0x20, 0x7F)]
CHARACTERS = 'U+0020-007E'


def catalogue(po):
    """The compiled catalogue of po/LANG.po as msgfmt writes it, and its texts by msgid."""
    done = subprocess.run(['msgfmt', '--check', '-o', '-', po], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit('build-web: msgfmt failed on %s:\n%s' % (po, done.stderr.decode(errors='replace')))
    return done.stdout, gettext.GNUTranslations(io.BytesIO(done.stdout))._catalog


LANGUAGES = {os.path.basename(p)[:-len('.po')]: catalogue(p) for p in sorted(
    os.path.join('po', n) for n in os.listdir('po') if n.endswith('.po'))}


FONT = 'font\x04'  # the context of a font entry, as a compiled catalogue joins it to the msgid


def font_entries(texts):
    """A catalogue's font entries: for each shipped font it names, the font the language draws
    that font's texts in."""
    return {k[len(FONT):]: v for k, v in texts.items() if isinstance(k, str) and k.startswith(FONT) and v}


# A fallback is a font some language draws in that is no font entry's own: every visit but that
# language's leaves it out, and the language gets a cut of it to its own characters.
# (DejaVuSans.ttf, which the page draws the game's own lines in, is never one.)
FALLBACKS = sorted({f for _, texts in LANGUAGES.values() for f in font_entries(texts).values()}
                   - {f for _, texts in LANGUAGES.values() for f in font_entries(texts)} - {'DejaVuSans.ttf'})
for code, (_, texts) in LANGUAGES.items():
    for font in font_entries(texts).values():
        if not re.fullmatch(r'[A-Za-z0-9_-]+\.ttf', font) or not os.path.isfile(os.path.join('assets', font)):
            sys.exit('build-web: po/%s.po draws in %s, which is no font in assets/' % (code, font))


def unicode_range(characters):
    """Characters as a CSS unicode-range and fontTools' --unicodes take them."""
    return ','.join('U+%04X' % ord(c) for c in characters)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def hashed(rel, data):
    """Writes data into the site as NAME.<hash>.EXT; returns that name."""
    stem, ext = os.path.splitext(rel)
    name = '%s.%s%s' % (stem, hashlib.sha256(data).hexdigest()[:10], ext)
    write(os.path.join(site, name), data)
    return name


def made(source, target, command):
    """Runs command(path), which writes path, for target unless target is newer than source."""
    if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
        return target
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # Quiet unless it fails: fonttools warns of every table it leaves out.
    done = subprocess.run(command(target + '.tmp'), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        sys.exit('build-web: %s failed:\n%s' % (' '.join(command(target)), done.stdout.decode(errors='replace')))
    os.replace(target + '.tmp', target)
    return target


def webp(png):
    """The picture as WebP. One-density pictures go lossless, so a script's screenshots match the
    desktop's pixel for pixel; a high-density twin takes the smaller of lossless and near-lossless
    lossy (alpha kept exact), which no one tells apart on a phone's screen."""
    rel = os.path.relpath(png, 'assets')
    base = os.path.join(build, 'webp', rel[:-len('.png')])
    lossless = made(png, base + '.lossless.webp', lambda out: ['cwebp', '-quiet', '-lossless', '-z', '9', '-mt', png, '-o', out])
    if '@2x' not in rel:
        return rel, lossless
    lossy = made(png, base + '.lossy.webp', lambda out: ['cwebp', '-quiet', '-q', '90', '-m', '6', '-alpha_q', '100', '-mt', png, '-o', out])
    return rel, min((lossless, lossy), key=os.path.getsize)


def woff2(ttf, characters=CHARACTERS, cut=''):
    # Named by the characters kept too, so a cut made for other characters is never taken for it.
    kept = hashlib.sha256(characters.encode()).hexdigest()[:8]
    target = os.path.join(build, 'fonts', '%s%s.%s.woff2' % (os.path.basename(ttf)[:-len('.ttf')], cut, kept))
    # Every layout feature kept, kerning with it, so lines measure as with the whole font.
    made(ttf, target, lambda out: [sys.executable, '-m', 'fontTools.subset', ttf, '--unicodes=' + characters,
                                   '--layout-features=*', '--flavor=woff2', '--output-file=' + out])
    return target


def kerning(ttf, characters=ASCII, wanted=lambda pair: True):
    """The kerning the desktop's font library gives each pair of characters the page can draw, in
    font units, with the font's units per em: SDL_ttf shapes a line with HarfBuzz (left to right,
    no script named), the same library read here. The browser cannot be asked: it shapes a line's
    words apart, so it drops the kerning beside a space, and it keeps it to a fraction finer than
    the desktop's 1/64 pixel."""
    try:
        hb = ctypes.CDLL(ctypes.util.find_library('harfbuzz') or 'libharfbuzz.so.0')
    except OSError as e:
        sys.exit('build-web: cannot load HarfBuzz, which SDL_ttf brings (tools/setup installs it): %s' % e)
    hb.hb_blob_create_from_file.restype = ctypes.c_void_p
    hb.hb_blob_create_from_file.argtypes = [ctypes.c_char_p]
    hb.hb_face_create.restype = ctypes.c_void_p
    hb.hb_face_create.argtypes = [ctypes.c_void_p, ctypes.c_uint]
    hb.hb_font_create.restype = ctypes.c_void_p
    hb.hb_font_create.argtypes = [ctypes.c_void_p]
    hb.hb_face_get_upem.argtypes = [ctypes.c_void_p]
    hb.hb_font_set_scale.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    hb.hb_font_get_glyph_h_advance.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    hb.hb_buffer_create.restype = ctypes.c_void_p
    for f in ('hb_buffer_set_direction', 'hb_buffer_set_script', 'hb_buffer_destroy', 'hb_buffer_reset'):
        getattr(hb, f).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if f.endswith(('direction', 'script')) else [])
    hb.hb_buffer_add_utf8.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_int]
    hb.hb_shape.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint]
    length = ctypes.c_uint()

    class Info(ctypes.Structure):
        _fields_ = [('codepoint', ctypes.c_uint32), ('mask', ctypes.c_uint32), ('cluster', ctypes.c_uint32),
                    ('var1', ctypes.c_uint32), ('var2', ctypes.c_uint32)]

    class Position(ctypes.Structure):
        _fields_ = [('x_advance', ctypes.c_int32), ('y_advance', ctypes.c_int32), ('x_offset', ctypes.c_int32),
                    ('y_offset', ctypes.c_int32), ('var', ctypes.c_uint32)]

    hb.hb_buffer_get_glyph_infos.restype = ctypes.POINTER(Info)
    hb.hb_buffer_get_glyph_infos.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint)]
    hb.hb_buffer_get_glyph_positions.restype = ctypes.POINTER(Position)
    hb.hb_buffer_get_glyph_positions.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint)]
    face = hb.hb_face_create(hb.hb_blob_create_from_file(ttf.encode()), 0)
    font = hb.hb_font_create(face)
    upem = hb.hb_face_get_upem(face)
    hb.hb_font_set_scale(font, upem, upem)
    buffer = hb.hb_buffer_create()
    ltr, unknown = 4, 0x5A7A7A7A  # HB_DIRECTION_LTR, HB_SCRIPT_UNKNOWN ('Zzzz'), as SDL_ttf shapes
    pairs = {}
    for a in characters:
        for b in characters:
            if not wanted(a + b):
                continue
            hb.hb_buffer_reset(buffer)
            hb.hb_buffer_set_direction(buffer, ltr)
            hb.hb_buffer_set_script(buffer, unknown)
            # Lengths in bytes: a letter beyond ASCII takes more than one.
            pair = (a + b).encode()
            hb.hb_buffer_add_utf8(buffer, pair, len(pair), 0, len(pair))
            hb.hb_shape(font, buffer, None, 0)
            infos = hb.hb_buffer_get_glyph_infos(buffer, ctypes.byref(length))
            positions = hb.hb_buffer_get_glyph_positions(buffer, ctypes.byref(length))
            if length.value != 2:
                continue  # a ligature: the page draws its characters one by one
            # The pair's whole kerning: a font's old kern table is split between the two glyphs
            # (half on the first's advance, half on the second's advance and offset).
            k = (positions[0].x_advance - hb.hb_font_get_glyph_h_advance(font, infos[0].codepoint)
                 + positions[1].x_advance - hb.hb_font_get_glyph_h_advance(font, infos[1].codepoint))
            if k:
                pairs[a + b] = k
    hb.hb_buffer_destroy(buffer)
    return {'upem': upem, 'pairs': pairs}


def wav_lengths_ms(paths):
    """Each sound's length as the game reads it, by the game's own reader (quilbo-asset-info);
    None for one that cannot be played."""
    done = subprocess.run([asset_info, 'wav-length'] + paths, check=True, stdout=subprocess.PIPE)
    lines = done.stdout.decode().splitlines()
    assert len(lines) == len(paths), 'quilbo-asset-info gave %d lengths for %d sounds' % (len(lines), len(paths))
    return [None if line == 'none' else float(line) for line in lines]


ESBUILD = ['--minify', '--target=es2017', '--log-level=warning']


def minified(text):
    return subprocess.run([esbuild, '--loader=js'] + ESBUILD, input=text.encode(), check=True,
                          stdout=subprocess.PIPE).stdout


def bundled(entry):
    """The page's modules from entry, bundled into one classic script, strict as they are."""
    return subprocess.run([esbuild, entry, '--bundle', '--format=iife', '--banner:js="use strict";'] + ESBUILD,
                          check=True, stdout=subprocess.PIPE).stdout


def walk(top):
    return sorted(os.path.join(r, n) for r, _, fs in os.walk(top) for n in fs)


table = {'images': {}, 'fonts': {}, 'sounds': {}}

# The largest picture the page decodes: the game's own bound, read from where the game sets it.
bound = read('src/platform/pictures.hpp').decode()
side = re.search(r'maxPictureSide = (\d+);', bound)
pixels = re.search(r'maxPicturePixels = (\d+)LL \* (\d+);', bound)
assert side and pixels, 'src/platform/pictures.hpp does not set maxPictureSide and maxPicturePixels as site.py reads them'
table['pictureBound'] = {'side': int(side.group(1)), 'pixels': int(pixels.group(1)) * int(pixels.group(2))}

# The program: quilbo.js asks for quilbo.wasm, which the page's locateFile maps to its name.
table['program'] = {
    'js': hashed('quilbo.js', read(os.path.join(build, 'quilbo.js'))),
    'wasm': hashed('quilbo.wasm', read(os.path.join(build, 'quilbo.wasm'))),
}

pngs = [p for p in walk('assets/images') if p.endswith('.png')]
with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
    pictures = list(pool.map(webp, pngs))
    fonts = list(pool.map(woff2, [os.path.join('assets', n) for n in sorted(os.listdir('assets'))
                                  if n.endswith('.ttf') and n not in FALLBACKS]))
for rel, made_webp in pictures:
    table['images'][rel] = hashed('assets/' + rel[:-len('.png')] + '.webp', read(made_webp))
for font in fonts:
    name = os.path.basename(font).split('.')[0]
    table['fonts'][name + '.ttf'] = hashed('assets/' + name + '.woff2', read(font))
    table.setdefault('kerning', {})[name + '.ttf'] = kerning(os.path.join('assets', name + '.ttf'))

# Each language's table, fetched only when it is played: its compiled catalogue for the game, the
# page's own texts, the cut of each shipped font it draws in for its letters and the kerning of the
# pairs they add to English's, and the cut of each fallback it draws in, to everything the language
# draws, with that font's kerning for all of its pairs.
PAGE_TEXT = re.compile(r"""\bt\(\s*(?:'((?:[^'\\]|\\.)*)'|"((?:[^"\\]|\\.)*)")""")
page_sources = ['web/page.js'] + sorted(os.path.join('web/page', n) for n in os.listdir('web/page') if n.endswith('.js'))
page_ids = sorted({re.sub(r'\\(.)', r'\1', a or b) for src in page_sources
                   for a, b in PAGE_TEXT.findall(read(src).decode())})
table['languages'] = {}
# The loading text of every language rides in the page's own table, a few bytes each, so that the
# first paint is in the page's language rather than in English until the language's table is in.
LOADING = 'Loading Quilbo…'
assert LOADING in read('web/index.html').decode() and LOADING in page_ids, 'the loading text is not what the page shows'
table['loading'] = {code: texts[LOADING] for code, (_, texts) in LANGUAGES.items() if texts.get(LOADING)}
CMAPS = {name: set(TTFont(os.path.join('assets', name)).getBestCmap())
         for name in [os.path.basename(f).split('.')[0] + '.ttf' for f in fonts] + FALLBACKS}
for code, (mo, texts) in LANGUAGES.items():
    # What the game may draw: the translations (the header is none).
    letters = sorted({c for k, t in texts.items() if k != '' for c in t if c not in ASCII and c >= ' '})
    language = {'catalogue': base64.b64encode(mo).decode(),
                'page': {i: texts[i] for i in page_ids if texts.get(i)},
                'kerning': {}, 'fonts': {}, 'fallbacks': {},
                'letters': unicode_range(letters)}
    drawn_in = font_entries(texts)
    for font in fonts:
        name = os.path.basename(font).split('.')[0] + '.ttf'
        if drawn_in.get(name, name) != name:
            continue  # the language draws this font's texts in another
        # A font cut to none of its glyphs is no font to a browser: a font gets a cut only of the
        # letters it has (the game draws the others in the font the language's catalogue names).
        drawn = [c for c in letters if ord(c) in CMAPS[name]]
        if drawn:
            cut = woff2(os.path.join('assets', name), unicode_range(drawn), '.' + code)
            language['fonts'][name] = hashed('assets/%s.%s.woff2' % (name[:-len('.ttf')], code), read(cut))
        language['kerning'][name] = kerning(os.path.join('assets', name), ASCII + drawn,
                                            lambda pair: pair[0] not in ASCII or pair[1] not in ASCII)['pairs']
    for name in sorted(set(drawn_in.values()) & set(FALLBACKS)):
        drawn = [c for c in letters if ord(c) in CMAPS[name]]
        characters = ','.join([CHARACTERS] + ['U+%04X' % ord(c) for c in drawn])
        cut = woff2(os.path.join('assets', name), characters, '.' + code)
        language['fallbacks'][name] = {'url': hashed('assets/%s.%s.woff2' % (name[:-len('.ttf')], code), read(cut)),
                                       'characters': characters,
                                       'kerning': kerning(os.path.join('assets', name), ASCII + drawn)}
    table['languages'][code] = hashed('lang/%s.json' % code, json.dumps(language, ensure_ascii=False, separators=(',', ':'),
                                                                        sort_keys=True).encode())

wavs = [p for p in walk('assets/sounds') if p.endswith('.wav')]
for wav, ms in zip(wavs, wav_lengths_ms(wavs)):
    rel = os.path.relpath(wav, 'assets')
    mp3 = os.path.join(build, 'mp3', rel[:-len('.wav')] + '.mp3')
    table['sounds'][rel] = [hashed('assets/' + rel[:-len('.wav')] + '.mp3', read(mp3)), ms if ms is not None else -1]

# The icons the manifest names keep their names (an installed app asks for them by it); the
# favicon is the page's own.
manifest = json.loads(read('web/manifest.webmanifest'))
named_icons = sorted({i['src'] for i in manifest['icons']})
for icon in named_icons:
    write(os.path.join(site, icon), read(os.path.join('web', icon)))
shutil.copy('web/manifest.webmanifest', os.path.join(site, 'manifest.webmanifest'))
favicon = hashed('icons/favicon.png', read('web/icons/favicon.png'))
style = hashed('page.css', read('web/page.css'))

# What the offline copy holds beyond the pictures and sounds, which the page names by density.
table['offline'] = {
    'shell': ['index.html', 'manifest.webmanifest', style, table['program']['js'], table['program']['wasm']]
             + sorted(table['fonts'].values()),
    'icons': [favicon] + named_icons,
}

# The page's modules copied under the build with the table filled in, then bundled from there.
modules = os.path.join(build, 'page')
shutil.rmtree(modules, ignore_errors=True)
sources = ['web/page.js'] + sorted(os.path.join('web/page', n) for n in os.listdir('web/page') if n.endswith('.js'))
filled = 0
for source in sources:
    text = read(source).decode()
    filled += text.count('__QUILBO_SITE__')
    text = text.replace('__QUILBO_SITE__', json.dumps(table, separators=(',', ':'), sort_keys=True))
    write(os.path.join(modules, os.path.relpath(source, 'web')), text.encode())
assert filled == 1, 'the page\'s modules name __QUILBO_SITE__ %d times, not once' % filled
script = hashed('page.js', bundled(os.path.join(modules, 'page.js')))

html = read('web/index.html').decode()
for old, new in (('href="page.css"', 'href="%s"' % style), ('src="page.js"', 'src="%s"' % script),
                 ('href="icons/favicon.png"', 'href="%s"' % favicon)):
    assert old in html, 'web/index.html has no ' + old
    html = html.replace(old, new)
# The program is fetched beside the page's script, as quilbo.js and emscripten's fetch ask for it.
preload = ('<link rel="preload" href="%s" as="fetch" type="application/wasm" crossorigin>\n'
           '<link rel="preload" href="%s" as="script">\n') % (table['program']['wasm'], table['program']['js'])
html = html.replace('<link rel="stylesheet"', preload + '<link rel="stylesheet"', 1)
write(os.path.join(site, 'index.html'), html.encode())

files = sorted(os.path.relpath(p, site) for p in walk(site))
digest = hashlib.sha256()
for rel in files:
    digest.update(rel.encode() + b'\0' + hashlib.sha256(read(os.path.join(site, rel))).digest())
worker = read('web/sw.js').decode()
worker = worker.replace("'__QUILBO_VERSION__'", json.dumps(digest.hexdigest()[:16]))
# The page's own script too, which its table cannot name.
worker = worker.replace('__QUILBO_SHELL__', json.dumps(table['offline']['shell'] + [script]))
write(os.path.join(site, 'sw.js'), minified(worker))
files.append('sw.js')

# Each text file precompressed, for a server that sends what the browser accepts.
sent = {}
for rel in files:
    data = read(os.path.join(site, rel))
    sent[rel] = len(data)
    if rel.endswith(TEXT):
        br = brotli.compress(data, quality=11)
        write(os.path.join(site, rel + '.br'), br)
        write(os.path.join(site, rel + '.gz'), gzip.compress(data, 9, mtime=0))
        sent[rel] = min(len(data), len(br))

# What a phone's first visit fetches through its first board: the page, the program, the fonts,
# the pictures of the high density, the calls and effects (the music only when played).
twins = {rel: table['images'].get(rel[:-len('.png')] + '@2x.png', url) for rel, url in table['images'].items() if '@2x' not in rel}
first = ['index.html', script, 'sw.js', 'manifest.webmanifest', favicon] + table['offline']['shell'][2:]
first += sorted(set(twins.values()))
first += [url for rel, (url, _) in table['sounds'].items() if not rel.startswith('sounds/music/')]
print('build-web: a first visit on a phone moves %.2f MB (%d files, compressed as sent); the whole site is %.2f MB'
      % (sum(sent[f] for f in first) / 1e6, len(first), sum(sent.values()) / 1e6))
