// The page around the viewer: files in, the canvas pixels out, the page's events in. Every
// key, button and wheel notch goes to the viewer's own loop as the desktop window's events do;
// nothing here decides what a key does.
(function () {
  'use strict';

  // Event types and modifier bits of the viewer (src/platform/events.h).
  const EV = {
    KeyDown: 0, KeyUp: 1, Motion: 2, ButtonDown: 3, ButtonUp: 4, Wheel: 5, Resize: 6,
    Expose: 7, Drop: 8, FocusGained: 9, FocusLost: 10, Close: 11, PointerLeft: 12,
  };
  const MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4;

  // Virtual key codes by the key's code, besides letters, digits and F1 to F12.
  const CODES = {
    Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, ShiftLeft: 16, ShiftRight: 16,
    ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18, Pause: 19, Escape: 27,
    Space: 32, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38,
    ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46, Numpad0: 96, NumpadMultiply: 106,
    NumpadAdd: 107, NumpadSubtract: 109, NumpadDecimal: 110, NumpadDivide: 111,
  };

  function virtualKey(e) {
    const m = /^Numpad([1-9])$/.exec(e.code);
    if (m) return 96 + Number(m[1]);
    if (e.code in CODES) return CODES[e.code];
    const f = /^F([1-9]|1[0-2])$/.exec(e.key);
    if (f) return 111 + Number(f[1]);
    if (e.key.length === 1) {
      const c = e.key.toUpperCase();
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c.charCodeAt(0);
      if (c === '-' || c === '_') return 189;
      if (c === '=' || c === '+') return 187;
    }
    const k = /^Key([A-Z])$/.exec(e.code) || /^Digit([0-9])$/.exec(e.code);
    if (k) return k[1].charCodeAt(0);
    return -1;
  }

  function modifiers(e) {
    return (e.shiftKey ? MOD_SHIFT : 0) | (e.ctrlKey ? MOD_CTRL : 0) | (e.altKey ? MOD_ALT : 0);
  }

  // Button numbers and bits of the viewer: left 1, middle 2, right 3.
  function buttonOf(domButton) {
    return domButton === 0 ? 1 : domButton === 1 ? 2 : domButton === 2 ? 3 : domButton + 1;
  }
  function buttonBits(domButtons) {
    return (domButtons & 1) | ((domButtons & 4) ? 2 : 0) | ((domButtons & 2) ? 4 : 0);
  }

  const canvas = document.getElementById('view');
  const context = canvas.getContext('2d');
  const bar = document.getElementById('bar');
  const levelList = document.getElementById('levels');
  const message = document.getElementById('message');
  const reportBox = document.getElementById('report');
  const filesInput = document.getElementById('open-files');
  const folderInput = document.getElementById('open-folder');

  let module = null;
  let bindings = [];  // the keys and wheel of the viewer's table: {gesture, code, need, refuse}
  // The viewer's own lines on standard error (one that could not start) go to the page's line.
  const started = VantorModule({
    print: () => {},
    printErr: (text) => page.notify(String(text).replace(/^vantor-viewer: /, '')),
  }).then((m) => {
    module = m;
    m.vantorPage = page;
    m._vantor_setup();
    bindings = lines(m._vantor_bindings()).map((l) => {
      const [gesture, code, need, refuse] = l.split(' ');
      return { gesture, code: Number(code), need: Number(need), refuse: Number(refuse) };
    });
    return m;
  });

  // Whether the viewer's table binds the gesture (a key's code, or 0 for the wheel) with the
  // modifiers held: the page then keeps it from the browser.
  function bound(gesture, code, mods) {
    return bindings.some((b) => b.gesture === gesture && b.code === code &&
      (mods & b.need) === b.need && (mods & b.refuse) === 0);
  }

  let running = null;      // the promise of the viewer's run while it runs
  let waiter = null;       // the viewer's wait for events, while it waits
  let idle = [];           // ready() promises waiting for the viewer to wait again
  let levelNames = [];
  let shownName = '';
  let opening = '';        // the name being opened, which findings without a file are about
  let lineTexts = [];      // the line's parts, each naming its file
  let pendingSince = null; // when the oldest input not yet drawn came
  const timing = { lastOpenMs: null, lastInputMs: null };
  let openStart = null;

  // The viewer waits for events (or has ended): every input before has been drawn.
  function settle() {
    const waiting = idle;
    idle = [];
    for (const resolve of waiting) resolve();
  }

  function showLine() {
    message.textContent = lineTexts.join('; ');
  }

  // What the viewer's platform asks of the page (web/library.js).
  const page = {
    present(pixels, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      // A view of the module's memory, no copy: putImageData copies the pixels itself.
      const view = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
      context.putImageData(new ImageData(view, width, height), 0, 0);
      const now = performance.now();
      if (openStart !== null) {
        timing.lastOpenMs = now - openStart;
        openStart = null;
      }
      if (pendingSince !== null) {
        timing.lastInputMs = now - pendingSince;
        pendingSince = null;
      }
    },
    caption(text) {
      document.title = text;
    },
    notify(text) {
      lineTexts.push(text.replace(/\s*\n\s*/g, ' ').trim());
      showLine();
    },
    // A reader's finding, as vantor-tool prints it (without the program's name).
    issue(file, words) {
      lineTexts.push((file || opening) + ': ' + words);
      showLine();
    },
    report(title, text) {
      document.getElementById('report-title').textContent = title;
      document.getElementById('report-text').textContent = text;
      if (!reportBox.open) reportBox.showModal();
    },
    choose() {
      filesInput.click();
    },
    fullscreen(on) {
      if (on && !document.fullscreenElement) {
        document.documentElement.requestFullscreen().catch(() => {});
      } else if (!on && document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      }
    },
    wait(milliseconds, wakeUp) {
      const w = {
        timer: 0,
        wake() {
          if (waiter !== w) return;
          clearTimeout(w.timer);
          waiter = null;
          wakeUp();
        },
      };
      w.timer = setTimeout(() => w.wake(), milliseconds);
      waiter = w;
      settle();
    },
  };

  reportBox.addEventListener('close', () => canvas.focus());

  // A string in the module's memory, for the functions that take one.
  function withString(text, call) {
    const size = module.lengthBytesUTF8 ? module.lengthBytesUTF8(text) + 1 : text.length * 4 + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8 ? module.stringToUTF8(text, pointer, size) : writeUtf8(text, pointer);
    try {
      return call(pointer);
    } finally {
      module._free(pointer);
    }
  }
  function writeUtf8(text, pointer) {
    const bytes = new TextEncoder().encode(text);
    module.HEAPU8.set(bytes, pointer);
    module.HEAPU8[pointer + bytes.length] = 0;
  }

  function lines(pointer) {
    return module.UTF8ToString(pointer).split('\n').filter((l) => l.length > 0);
  }

  // Hands one event to the running viewer; wakes its wait when the event is one that ends it.
  function push(type, fields) {
    if (!module || !running) return;
    const f = fields || {};
    const wakes = module._vantor_push(type, f.key || 0, f.repeat ? 1 : 0, f.mods || 0, f.x || 0,
      f.y || 0, f.button || 0, f.buttons || 0, f.wheelX || 0, f.wheelY || 0, f.width || 0,
      f.height || 0);
    if (wakes) wakeViewer();
  }

  function wakeViewer() {
    if (pendingSince === null) pendingSince = performance.now();
    if (waiter) waiter.wake();
  }

  // The canvas takes the window below the bar, in whole pixels.
  function pageSize() {
    return {
      width: Math.max(1, Math.floor(window.innerWidth)),
      height: Math.max(1, Math.floor(window.innerHeight - bar.offsetHeight)),
    };
  }
  window.addEventListener('resize', () => {
    const s = pageSize();
    push(EV.Resize, { width: s.width, height: s.height });
  });

  // ---- files in ----

  // The files of a game: File objects (a relative path in webkitRelativePath when they come
  // from a folder) or {name, data} with data an ArrayBuffer or a typed array.
  async function loadFiles(files) {
    const m = await started;
    const list = [];
    for (const f of Array.from(files)) {
      const name = (f.path || f.webkitRelativePath || f.name || '').replace(/^\/+/, '');
      const data = f.data !== undefined ? f.data : await f.arrayBuffer();
      list.push({ name, bytes: data instanceof Uint8Array ? data : new Uint8Array(data.buffer || data) });
    }
    // Files of one folder are the game's files by their paths inside that folder.
    const firsts = new Set(list.map((f) => (f.name.includes('/') ? f.name.split('/')[0] : '')));
    if (firsts.size === 1 && !firsts.has('')) {
      const strip = [...firsts][0].length + 1;
      for (const f of list) f.name = f.name.slice(strip);
    }
    if (running) {
      // Another game: the viewer of the last one ends first.
      push(EV.Close);
      if (waiter) waiter.wake();
      await running;
    }
    m._vantor_clear_game();
    for (const f of list) {
      if (!f.name || f.name.split('/').some((p) => p === '..' || p === '.')) continue;
      const path = '/game/' + f.name;
      m.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      m.FS.writeFile(path, f.bytes);
    }
    const problems = lines(m._vantor_read_game());
    levelNames = lines(m._vantor_levels());
    opening = '';
    lineTexts = problems;
    showLine();
    showLevels();
    return levelNames.slice();
  }

  function showLevels() {
    levelList.textContent = '';
    for (const name of levelNames) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = name;
      b.dataset.level = name;
      if (name === shownName) b.className = 'shown';
      b.addEventListener('click', () => open(name));
      levelList.appendChild(b);
    }
  }

  // Shows a level, by its name in levels() or the path of any file of the game.
  async function open(name) {
    const m = await started;
    opening = name;
    lineTexts = [];
    showLine();
    const path = withString(name, (p) => m.UTF8ToString(m._vantor_level_path(p)));
    if (!path) return ready();
    openStart = performance.now();
    if (running) {
      if (withString(path, (p) => m._vantor_push_drop(p))) wakeViewer();
    } else {
      const s = pageSize();
      const pointer = m._malloc(m.lengthBytesUTF8 ? m.lengthBytesUTF8(path) + 1 : path.length * 4 + 1);
      writeUtf8(path, pointer);
      const run = m.ccall('vantor_run', 'number', ['number', 'number', 'number'],
        [pointer, s.width, s.height], { async: true });
      running = Promise.resolve(run).then(() => {
        m._free(pointer);
        running = null;
        waiter = null;
        settle();
      });
    }
    await ready();
    const st = state();
    shownName = st ? st.level : '';
    showLevels();
    canvas.focus();
  }

  function levels() {
    return levelNames.slice();
  }

  function state() {
    if (!module) return null;
    return JSON.parse(module.UTF8ToString(module._vantor_state()));
  }

  // Resolves once the frame for the last input has been drawn: the viewer waits for events
  // again, or it does not run.
  function ready() {
    if (!running || waiter) return Promise.resolve();
    return new Promise((resolve) => idle.push(resolve));
  }

  filesInput.addEventListener('change', () => {
    if (filesInput.files.length) loadFiles(filesInput.files);
  });
  folderInput.addEventListener('change', () => {
    if (folderInput.files.length) loadFiles(folderInput.files);
  });

  // Dropping files or a folder anywhere on the page.
  function entryFiles(entry, prefix, out) {
    return new Promise((resolve) => {
      if (entry.isFile) {
        entry.file((file) => {
          out.push({ name: prefix + entry.name, data: null, file });
          resolve();
        }, () => resolve());
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        const all = [];
        const next = () => reader.readEntries(async (batch) => {
          if (batch.length === 0) {
            for (const e of all) await entryFiles(e, prefix + entry.name + '/', out);
            resolve();
          } else {
            all.push(...batch);
            next();
          }
        }, () => resolve());
        next();
      } else {
        resolve();
      }
    });
  }
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const out = [];
    const items = Array.from(e.dataTransfer.items || []);
    const entries = items.map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null));
    if (entries.length && entries.every((x) => x)) {
      for (const entry of entries) await entryFiles(entry, '', out);
      const files = [];
      for (const o of out) files.push({ name: o.name, data: await o.file.arrayBuffer() });
      loadFiles(files);
    } else {
      loadFiles(e.dataTransfer.files);
    }
  });

  // ---- the canvas's events ----

  canvas.addEventListener('keydown', (e) => {
    const key = virtualKey(e);
    if (key < 0 || key > 255) return;
    // The page keeps the viewer's keys while the canvas has the focus (F5, Tab, Ctrl+O and
    // the others of its table); every other key stays the browser's.
    const mods = modifiers(e);
    if (bound('key', key, mods)) e.preventDefault();
    push(EV.KeyDown, { key, repeat: e.repeat, mods });
  });
  canvas.addEventListener('keyup', (e) => {
    const key = virtualKey(e);
    if (key < 0 || key > 255) return;
    push(EV.KeyUp, { key, mods: modifiers(e) });
  });
  canvas.addEventListener('focus', () => push(EV.FocusGained));
  canvas.addEventListener('blur', () => push(EV.FocusLost));

  function pointerAt(e) {
    const r = canvas.getBoundingClientRect();
    return { x: Math.floor(e.clientX - r.left), y: Math.floor(e.clientY - r.top) };
  }
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    if (e.button === 1) e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    const p = pointerAt(e);
    push(EV.ButtonDown, { button: buttonOf(e.button), x: p.x, y: p.y, mods: modifiers(e) });
  });
  canvas.addEventListener('pointerup', (e) => {
    const p = pointerAt(e);
    push(EV.ButtonUp, { button: buttonOf(e.button), x: p.x, y: p.y, mods: modifiers(e) });
  });
  canvas.addEventListener('pointermove', (e) => {
    const p = pointerAt(e);
    push(EV.Motion, { x: p.x, y: p.y, buttons: buttonBits(e.buttons) });
  });
  canvas.addEventListener('pointerleave', () => push(EV.PointerLeft));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // Wheel notches: a mouse's notch moves 100 pixels or so (at least 50); a touchpad's small
  // steps are added up to whole notches.
  const wheelRest = { x: 0, y: 0 };
  function notches(delta, axis) {
    if (Math.abs(delta) >= 50) {
      wheelRest[axis] = 0;
      return Math.sign(delta) * Math.max(1, Math.round(Math.abs(delta) / 100));
    }
    wheelRest[axis] += delta;
    const n = Math.trunc(wheelRest[axis] / 100);
    wheelRest[axis] -= n * 100;
    return n;
  }
  canvas.addEventListener('wheel', (e) => {
    // The page keeps the viewer's wheel over the canvas (Ctrl+wheel would zoom the page).
    if (bound('wheel', 0, modifiers(e))) e.preventDefault();
    const scale = e.deltaMode === 1 ? 33 : e.deltaMode === 2 ? 300 : 1;
    const wx = notches(e.deltaX * scale, 'x');
    const wy = notches(e.deltaY * scale, 'y');
    if (wx === 0 && wy === 0) return;
    const p = pointerAt(e);
    push(EV.Wheel, { wheelX: wx, wheelY: -wy, x: p.x, y: p.y, mods: modifiers(e) });
  }, { passive: false });

  window.vantor = { loadFiles, levels, open, state, ready, timing: () => Object.assign({}, timing) };
})();
