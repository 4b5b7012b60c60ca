// Starts RevLine in the page: takes the save lock (one tab plays at a time), downloads the
// program and its content with a real progress bar, loads the saves from the browser's
// storage, then runs the game's main with the page's parameters as its command line.
// Publishes window.revline for tests and tools.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const page = { scriptExit: null, started: false, saving: 0, persisted: 0, persistFailures: 0,
    fullscreenAsked: false, audioUnlocked: false, error: null, startMs: null, interactiveMs: null };

  // Past twice the CSS pixels a phone's GPU spends more on pixels than the eye gets back:
  // the picture is drawn at most at that ratio (?dpr=N picks another cap).
  const pixelRatioCap = Number(params.get('dpr')) || 2;
  const devicePixelRatio = window.devicePixelRatio || 1;
  if (devicePixelRatio > pixelRatioCap) {
    Object.defineProperty(window, 'devicePixelRatio', { get: () => pixelRatioCap, configurable: true });
  }

  function setStatus(text) { $('status').textContent = text; }
  function setProgress(fraction) { $('progress').style.width = (100 * Math.min(1, Math.max(0, fraction))).toFixed(1) + '%'; }
  function stopWith(text) {
    page.error = text;
    $('loading').classList.add('hidden');
    $('stopped-text').textContent = text;
    $('stopped').classList.remove('hidden');
  }

  // ---- what the page publishes --------------------------------------------------------------
  const call = (name, type, argTypes, args) => (page.started && window.Module && Module.ccall
    ? Module.ccall(name, type, argTypes || [], args || []) : null);
  window.revline = {
    get state() { return call('rl_web_state', 'string') || null; },
    get coins() { const c = call('rl_web_coins', 'number'); return c === null || c < 0 ? null : c; },
    get medals() { const m = call('rl_web_medals', 'number'); return m === null || m < 0 ? null : m; },
    get raceFinished() { return call('rl_web_race_finished', 'number') === 1; },
    // The player's result of the finished race (time, speed, points, win), or null.
    get raceResult() { const r = call('rl_web_race_result', 'string'); return r ? JSON.parse(r) : null; },
    // The race controls held now, as the rider reads them.
    get controls() {
      const held = call('rl_web_race_controls', 'number') || 0;
      return { clutch: (held & 1) !== 0, gas: (held & 2) !== 0, brake: (held & 4) !== 0 };
    },
    // The player's gear in a race, or null outside one.
    get gear() { const g = call('rl_web_race_gear', 'number'); return g === null || g < 0 ? null : g; },
    // The words on the control the pad's or the keys' focus frame is on, or null.
    get focused() { return call('rl_web_focused', 'string') || null; },
    get interactive() { return call('rl_web_interactive', 'number') === 1; },
    get scriptExit() { return page.scriptExit; },
    // True while saves are being copied to the browser's storage (or a copy is owed).
    get saving() { return page.saving > 0; },
    get persisted() { return page.persisted; },
    get error() { return page.error; },
    get timings() { return { startMs: page.startMs, interactiveMs: page.interactiveMs }; },
    get fullscreenAsked() { return page.fullscreenAsked; },
    get audioUnlocked() { return page.audioUnlocked; },
    // The sound output's state: 'running', 'suspended' (locked, or the tab hidden), or null.
    get audioState() { const ctx = audioContext(); return ctx ? ctx.state : null; },
    // The on-screen rectangle (CSS pixels) of the innermost control showing `text`, or null.
    rectOf(text) {
      const answer = call('rl_web_rect_of', 'string', ['string'], [String(text)]);
      if (!answer) return null;
      const [left, bottom, right, top] = answer.split(' ').map(Number);
      const box = canvas.getBoundingClientRect();
      const sx = box.width / canvas.width, sy = box.height / canvas.height;
      return { x: box.left + left * sx, y: box.top + (canvas.height - top) * sy,
        width: (right - left) * sx, height: (top - bottom) * sy };
    },
  };

  // ---- the command line ---------------------------------------------------------------------
  function commandLine(config) {
    const args = ['--data-dir', '/data', '--content-dir', '/content',
      '--width', String(Math.max(1, Math.round(innerWidth))), '--height', String(Math.max(1, Math.round(innerHeight)))];
    const server = params.get('server') || config.server;
    if (server) args.push('--server', server.replace('{host}', location.hostname));
    for (const name of ['driver', 'seed', 'ads', 'frames', 'frame-time', 'mission', 'bike', 'track', 'daytime']) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    }
    for (const flag of ['race', 'profile', 'dyno', 'no-shadows', 'no-msaa']) {
      if (params.has(flag)) args.push('--' + flag);
    }
    if (params.has('ui-script')) args.push('--ui-script', '/tmp/ui-script.txt');
    return args;
  }

  // ---- downloads with progress --------------------------------------------------------------
  async function download(files, sizes) {
    const total = files.reduce((sum, f) => sum + (sizes[f] || 0), 0) || 1;
    const loaded = {};
    const report = () => {
      const done = Object.values(loaded).reduce((a, b) => a + b, 0);
      setProgress(done / total);
      setStatus('Loading… ' + (done / 1048576).toFixed(1) + ' of ' + (total / 1048576).toFixed(1) + ' MB');
    };
    return Promise.all(files.map(async (file) => {
      const response = await fetch(file);
      if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
      const reader = response.body.getReader();
      const chunks = [];
      let length = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        length += value.length;
        loaded[file] = length;
        report();
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      return bytes.buffer;
    }));
  }

  async function fetchJson(url, fallback) {
    try {
      const response = await fetch(url, { cache: 'no-cache' });
      return response.ok ? await response.json() : fallback;
    } catch (e) { return fallback; }
  }

  // ---- saves in the browser's storage -------------------------------------------------------
  // The data folder is IndexedDB-backed: loaded whole before main runs, copied back after
  // every save the game completes. A copy asked for while one runs is made after it.
  let copying = false, owed = false;
  function persist() {
    if (copying) { owed = true; return; }
    copying = true;
    page.saving++;
    Module.FS.syncfs(false, (err) => {
      copying = false;
      page.saving--;
      if (err) {
        page.persistFailures++;
        Module.ccall('rl_web_persist_failed', null, ['string'],
          ['the browser did not store it: ' + (err.message || err.name || String(err))]);
      } else {
        page.persisted++;
      }
      if (owed) { owed = false; persist(); }
    });
  }
  // A copy still owed when the tab goes away is made at once (the browser may finish it).
  addEventListener('pagehide', () => { if (owed && !copying) persist(); });

  // ---- sound and full screen ----------------------------------------------------------------
  function audioContext() { return window.Module && Module.SDL2 && Module.SDL2.audioContext; }
  function onFirstGesture() {
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume();
    page.audioUnlocked = true;
    const root = document.documentElement;
    if (!page.fullscreenAsked && params.get('fullscreen') !== 'no' && root.requestFullscreen && !document.fullscreenElement) {
      page.fullscreenAsked = true;
      root.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
    }
  }
  for (const kind of ['touchend', 'mouseup', 'keydown']) addEventListener(kind, onFirstGesture, { capture: true });
  // No sound from a tab nobody looks at; back where it was when it returns.
  document.addEventListener('visibilitychange', () => {
    const ctx = audioContext();
    if (!ctx) return;
    if (document.hidden) ctx.suspend();
    else if (page.audioUnlocked) ctx.resume();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());

  // ---- typing ------------------------------------------------------------------------------
  // A canvas brings up no on-screen keyboard: a field of the page takes the focus while the
  // game wants text. Keys SDL sees itself (a desktop's keyboard: it makes text of their
  // presses) are not passed twice; what arrives without a key press (a phone's keyboard, an
  // input method) goes to the game here. Backspace and Enter reach SDL as keys either way.
  const field = document.createElement('input');
  Object.assign(field, { id: 'typing', type: 'text', autocomplete: 'off', spellcheck: false });
  field.setAttribute('autocapitalize', 'off');
  field.setAttribute('aria-hidden', 'true');
  document.body.appendChild(field);
  // One space stays in the field, so a phone keyboard's delete has something to delete.
  const rest = () => { field.value = ' '; };
  let pressed = false, deleteKey = false;
  field.addEventListener('keypress', () => { pressed = true; });
  field.addEventListener('keydown', (e) => { deleteKey = e.key === 'Backspace'; });
  field.addEventListener('input', (e) => {
    if (window.Module && Module.ccall) {
      if (e.inputType === 'deleteContentBackward') {
        if (!deleteKey) Module.ccall('rl_web_typed_backspace', null, [], []);
      } else if (!pressed && e.data) {
        Module.ccall('rl_web_typed', null, ['string'], [e.data]);
      }
    }
    pressed = deleteKey = false;
    rest();
  });
  rest();
  function softKeyboard(on) {
    if (on) field.focus({ preventScroll: true });
    else if (document.activeElement === field) field.blur();
  }

  // ---- start --------------------------------------------------------------------------------
  async function start() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:' && params.get('offline') !== 'no') {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    }
    const [sizes, config] = await Promise.all([fetchJson('files.json', {}), fetchJson('revline-config.json', {})]);
    let script = null;
    if (params.has('ui-script')) {
      const response = await fetch(params.get('ui-script'), { cache: 'no-cache' });
      if (!response.ok) throw new Error('the UI script ' + params.get('ui-script') + ' could not be loaded');
      script = await response.text();
    }
    const [wasm, data] = await download(['revline.wasm', 'revline.data'], sizes);
    setStatus('Starting…');
    const args = commandLine(config);
    window.Module = {
      canvas,
      arguments: args,
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      revlinePersist: persist,
      revlineSoftKeyboard: softKeyboard,
      // The run's exit code, told by its last frame.
      revlineRunEnded: (code) => { page.scriptExit = code; },
      preRun: [() => {
        Module.ENV.REVLINE_FONT_DIR = '/fonts';
        Module.FS.mkdir('/data');
        Module.FS.mount(Module.FS.filesystems.IDBFS, {}, '/data');
        if (script !== null) Module.FS.writeFile('/tmp/ui-script.txt', script);
        Module.addRunDependency('saves');
        Module.FS.syncfs(true, (err) => {
          if (err) console.warn('saves: the browser storage could not be read (' + err + '); starting afresh');
          Module.removeRunDependency('saves');
        });
      }],
      onRuntimeInitialized: () => {
        page.started = true;
        page.startMs = performance.now();
        $('loading').classList.add('hidden');
        const code = Module.callMain(args);
        // Back from main without frames to run: the run is over before it began (a malformed
        // script, a bad parameter). Otherwise the frames run and the last one tells.
        if (!Module.revlineLooping) {
          page.scriptExit = code;
          stopWith('RevLine stopped (exit code ' + code + '); the browser\'s console says why.');
          return;
        }
        const watch = () => {
          if (window.revline.interactive) {
            page.interactiveMs = performance.now();  // from the navigation's start
            return;
          }
          requestAnimationFrame(watch);
        };
        requestAnimationFrame(watch);
      },
      onAbort: (what) => stopWith('RevLine stopped: ' + what),
    };
    for (const src of ['revline-data.js', 'revline.js']) {
      await new Promise((resolve, reject) => {
        const tag = document.createElement('script');
        tag.src = src;
        tag.onload = resolve;
        tag.onerror = () => reject(new Error(src + ' could not be loaded'));
        document.body.appendChild(tag);
      });
    }
  }

  function begin() {
    start().catch((e) => stopWith('RevLine could not start: ' + (e && e.message ? e.message : e)));
  }
  // One tab plays at a time: two copies of the game would overwrite each other's saves. The
  // lock is held for the life of the tab. A second tab is told, and starts by itself once the
  // first one is gone (a reload's old page, too, lets go a moment after the new one asks).
  const forever = () => new Promise(() => {});
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('revline-saves', { ifAvailable: true }, (lock) => {
      if (lock) {
        begin();
        return forever();
      }
      stopWith('RevLine is already open in another tab or window of this browser. It starts here when that one ' +
        'is closed: two at once would overwrite each other\'s saves.');
      return navigator.locks.request('revline-saves', () => {
        page.error = null;
        $('stopped').classList.add('hidden');
        $('loading').classList.remove('hidden');
        begin();
        return forever();
      });
    });
  } else {
    begin();
  }
})();
