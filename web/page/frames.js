// The game's frames: asked of the browser while pictures change, a timer at rest, none while the
// page is hidden or the game waits for its fonts.
import { game, q, scriptMode } from './shared.js';
import { failed, onFail } from './screens.js';

let frameRequest = 0;
let timer = 0;
let scheduling = false;
let firstFrame = null; // what runs once the splash is on the screen

function cancel() {
  if (frameRequest) cancelAnimationFrame(frameRequest);
  if (timer) clearTimeout(timer);
  frameRequest = timer = 0;
}

function stopScheduling() {
  scheduling = false;
  cancel();
}
onFail(stopScheduling);

// Once main ran: frames from now on, and `then` once the first has run.
export function startFrames(then) {
  firstFrame = then;
  scheduling = true;
  wake();
}

export function wake() {
  if (!scheduling || document.hidden) return;
  if (timer) clearTimeout(timer);
  timer = 0;
  if (!frameRequest) frameRequest = requestAnimationFrame(onFrame);
}

// Text is measured as the game lays it out, so past its first frame (the splash, which has
// none) the game waits for the fonts as a hidden page waits, its time held, rather than
// measure with a stand-in.
let fontsIn = false;
let heldForFonts = false;
function holdForFonts() {
  if (heldForFonts) return;
  heldForFonts = true;
  q.waitingFor = 'fonts';
  game._quilbo_visibility(0);
  game._quilbo_tick();
}
export function fontsArrived() {
  fontsIn = true;
  if (!heldForFonts || q.state === 'error') return;
  heldForFonts = false;
  q.waitingFor = '';
  if (!document.hidden) game._quilbo_visibility(1);
  wake();
}

// The page hidden: the game's time stops with its frames; shown: both go on.
export function pageHidden() {
  game._quilbo_visibility(0);
  game._quilbo_tick();
  cancel();
}
export function pageShown() {
  if (!heldForFonts) game._quilbo_visibility(1);
  wake();
}

function onFrame() {
  frameRequest = 0;
  if (!fontsIn && q.state === 'playing') {
    holdForFonts();
    return;
  }
  let delay = -1;
  // A script runs on virtual time, as fast as the page stays responsive.
  const until = performance.now() + (scriptMode ? 12 : 0);
  try {
    do {
      delay = game._quilbo_tick();
    } while (delay >= 0 && performance.now() < until);
  } catch (e) {
    failed(e);
    return;
  }
  if (q.state === 'error') return;
  if (q.state === 'loading') {
    q.state = 'playing'; // the first frame ran: the splash is on the screen
    if (firstFrame) firstFrame();
  }
  if (delay < 0) {
    stopScheduling();
    return;
  }
  if (document.hidden && !scriptMode) return; // coming back wakes it
  // While pictures change, passes keep to the display's frames; at rest the browser is asked
  // for no frames at all, only woken when the next game frame is due or input comes.
  if (delay === 0) frameRequest = requestAnimationFrame(onFrame);
  else
    timer = setTimeout(function () {
      timer = 0;
      onFrame();
    }, delay);
}
