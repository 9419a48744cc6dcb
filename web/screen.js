// The editor's screen in the page: its size and place, the pointer and the
// wheel, and where the keys go (the screen, the panel, F6 between them).
import { page } from './state.js';

const SCREEN_WIDTH = 640;        // the screen is shown at 4:3 of this width's multiples
const PANEL_BESIDE_MIN = 300;    // the narrowest panel beside the screen
const PANEL_BELOW_MIN = 240;     // the lowest panel below it
// Moves the keys from the screen to the panel and back; the editor uses no F6.
export const PANEL_KEY = 'F6';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const el = (id) => document.getElementById(id);

export function show(rgba, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    layOut();
  }
  const bytes = new Uint8ClampedArray(page.module.HEAPU8.buffer, rgba, width * height * 4);
  context.putImageData(new ImageData(bytes, width, height), 0, 0);
}

// As large as the window allows at 4:3 beside (or, in a tall window, above)
// the panel; at a whole multiple of its pixels when that is 2 or more, so
// that it stays sharp.
export function layOut() {
  const ratio = window.devicePixelRatio || 1;
  const w = window.innerWidth, h = window.innerHeight;
  // In full screen the screen is all there is: no panel takes a share.
  const alone = document.fullscreenElement === el('editor');
  const beside = Math.min(w - (alone ? 0 : PANEL_BESIDE_MIN), h * 4 / 3);
  const below = Math.min(w, (h - PANEL_BELOW_MIN) * 4 / 3);
  const stacked = !alone && below > beside;
  let width = Math.max(SCREEN_WIDTH / 4, stacked ? below : beside);
  const multiple = Math.floor(width * ratio / SCREEN_WIDTH);
  if (multiple >= 2) width = multiple * SCREEN_WIDTH / ratio;
  else width = Math.max(1, Math.floor(width * ratio / 4) * 4) / ratio;
  document.body.classList.toggle('stacked', stacked);
  canvas.style.width = width + 'px';
  canvas.style.height = (width * 3 / 4) + 'px';
  const editor = el('editor');
  editor.style.width = stacked || alone ? '100%' : width + 'px';
  editor.style.height = stacked ? (width * 3 / 4) + 'px' : '100%';
}

function covered() { return !el('ended').hidden || !el('printout').hidden || el('keys-sheet').open; }

// While the editor runs and nothing lies over its screen, the page says so
// when the keys go elsewhere: a click on the panel takes them away unseen.
export function showKeysAway() {
  // With nothing focused the keys still reach the editor (below).
  const active = document.activeElement;
  const away = active && active !== canvas && active !== document.body;
  el('keys-away').hidden = !page.running || covered() || !away || !document.hasFocus();
}

// Where F6 puts the keys in the panel: the open-files control, from which
// Tab goes on to the list.
function panelTarget() { return el('upload-button'); }

export function start() {
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);
  layOut();

  // A press that only gives the screen the focus back is not the editor's:
  // neither it nor its release reaches the program.
  let focusPress = null;      // the pointer of such a press, until it is released
  const pointer = (e) => {
    if (!page.module || !page.running || focusPress !== null) return;
    const rect = canvas.getBoundingClientRect();
    page.module._velmora_web_pointer(e.clientX - rect.left, e.clientY - rect.top, rect.width, rect.height,
                                     e.buttons & 3);
  };
  canvas.addEventListener('pointerdown', (e) => {
    const hadFocus = document.activeElement === canvas;
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
    if (!hadFocus) {
      focusPress = e.pointerId;
      return;
    }
    pointer(e);
  });
  canvas.addEventListener('pointerup', (e) => {
    if (focusPress === e.pointerId) { focusPress = null; return; }
    pointer(e);
  });
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Each notch of the wheel is an event of its own, as on the desktop; a
  // touchpad's small steps add up to notches.
  let wheelSum = 0;
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (!page.module || !page.running) return;
    const step = e.deltaMode === 0 ? 100 : (e.deltaMode === 1 ? 3 : 1);
    wheelSum += e.deltaY;
    const rect = canvas.getBoundingClientRect();
    while (Math.abs(wheelSum) >= step) {
      const up = wheelSum < 0;
      wheelSum += up ? step : -step;
      page.module._velmora_web_wheel(e.clientX - rect.left, e.clientY - rect.top, rect.width, rect.height, up ? 1 : 0);
    }
  }, { passive: false });

  canvas.addEventListener('focus', showKeysAway);
  canvas.addEventListener('blur', () => setTimeout(showKeysAway, 0));
  window.addEventListener('focus', showKeysAway);
  window.addEventListener('blur', showKeysAway);
  document.addEventListener('focusin', showKeysAway);

  // F6 moves the keys between the screen and the panel. Taken before the
  // program's own handler (registered later on the canvas) sees it.
  document.addEventListener('keydown', (e) => {
    if (e.key !== PANEL_KEY || e.ctrlKey || e.altKey || e.metaKey || covered()) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (document.activeElement === canvas) {
      const target = panelTarget();
      if (target) target.focus();
    } else {
      canvas.focus();
    }
  }, true);

  // A key pressed while nothing of the page has the focus (the panel's
  // background was clicked, or a button of it went away) is the editor's.
  document.addEventListener('keydown', (e) => {
    if (e.target !== document.body && e.target !== document.documentElement) return;
    if (!page.running || covered()) return;
    canvas.focus();
    const again = new KeyboardEvent('keydown', {
      key: e.key, code: e.code, location: e.location, repeat: e.repeat, bubbles: true, cancelable: true,
      ctrlKey: e.ctrlKey, altKey: e.altKey, shiftKey: e.shiftKey, metaKey: e.metaKey });
    if (!canvas.dispatchEvent(again)) e.preventDefault();
  });
}
