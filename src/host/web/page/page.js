// The page around the program: the canvas, keys and taps, Web Audio, the end
// of a run, and window.glimtok, the handle for tests and embedding.
(() => {
  const canvas = document.getElementById('screen');
  const cursor = document.getElementById('cursor');
  const screen = canvas.getContext('2d', {alpha: false});
  const ended = document.getElementById('ended');
  const mute = document.getElementById('muted');
  const states = ['starting', 'waiting', 'busy', 'ended'];
  let ready = false;
  let wakeUp = null;
  let timer = 0;
  let image = null;
  const lines = ['', ''];

  // Calls into the program, also while it is suspended at a key read or a
  // delay. Strings go on the heap: the stack is small, and below its top lie
  // the suspended run's frames.
  function call(name, ...args) {
    const strings = [];
    try {
      return Module['_' + name](...args.map((arg) => {
        if (typeof arg !== 'string') return arg;
        const size = lengthBytesUTF8(arg) + 1;
        const at = _malloc(size);
        strings.push(at);
        stringToUTF8(arg, at, size);
        return at;
      }));
    } finally {
      strings.forEach((at) => _free(at));
    }
  }

  // The longest key script that type() takes: a megabyte of keys is more than any
  // match needs, and its keys, kept until read, stay within the page's first memory.
  const kLongestScript = 1 << 20;
  const kindOf = (value) => (value === null ? 'null' : typeof value);
  // A character as a message shows it: itself where it can be seen, and its code point.
  function nameOf(character) {
    const code = 'U+' + character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
    return /[\p{L}\p{N}\p{P}\p{S}]/u.test(character) ? `"${character}" (${code})` : code;
  }

  const handle = window.glimtok = {
    state: 'starting',
    exitCode: null,
    // The screen as palette indices, one per source pixel, without the cursor.
    picture() {
      const at = ready && Module._glimtok_picture() >> 2;
      if (!at) return null;
      const [graphics, width, height, row, column, pixels] = HEAP32.subarray(at, at + 6);
      return {mode: graphics ? 'graphics' : 'text', width, height, cursor: {row, column},
              pixels: HEAPU8.slice(pixels, pixels + width * height)};
    },
    // Types a key script as the replay tool does, each key once the one before is read:
    // true when typed, false once the run has ended or while a shared match plays.
    type(script) {
      if (typeof script !== 'string') {
        throw new TypeError(`glimtok.type takes a key script as a string, not ${kindOf(script)}`);
      }
      if (!ready) {
        throw new Error('glimtok.type: the page is still starting; ' +
                        'call it once glimtok.state is no longer "starting"');
      }
      if (script.length > kLongestScript) {
        throw new RangeError(`glimtok.type takes a key script of at most ${kLongestScript} ` +
                             `characters; this one has ${script.length}`);
      }
      const bad = script.search(/\r(?!\n)|[^\x20-\x7E\r\n]/u);
      if (bad >= 0) {
        throw new SyntaxError(`key script, character ${[...script.slice(0, bad)].length + 1}: ` +
                              `${nameOf(String.fromCodePoint(script.codePointAt(bad)))} ` +
                              'is not a key that can be typed');
      }
      if (handle.state === 'ended') return false;
      const at = call('glimtok_type', script, 0);
      if (at > 0) {
        throw new SyntaxError(`key script, character ${at}: ` +
                              UTF8ToString(Module._glimtok_script_error()));
      }
      return at === 0;
    },
    // What the screen says: its lines in reading order.
    said: () => (ready ? UTF8ToString(Module._glimtok_said()).split('\n').filter(Boolean) : []),
    speakerLog: () => UTF8ToString(Module._glimtok_speaker_log()).split('\n').filter(Boolean),
  };

  function wake() {
    clearTimeout(timer);
    timer = 0;
    const resolve = wakeUp;
    wakeUp = null;
    if (resolve) resolve();
  }

  Module.glimtokPage = {
    sleep: (timeoutMs) => new Promise((resolve) => {
      wakeUp = resolve;
      // Whole milliseconds, rounded up: a timer that fires early only sleeps again.
      if (timeoutMs >= 0) timer = setTimeout(() => Module.glimtokPage.wake(), Math.ceil(timeoutMs));
    }),
    wake,
    setState(state, exitCode) {
      if (states[state] === 'ended') {
        handle.exitCode = exitCode;
        ended.hidden = false;
      }
      handle.state = states[state];
      sound.programWaits(handle.state === 'waiting' || handle.state === 'ended');
      if (handle.state === 'waiting' || handle.state === 'ended') {
        // The host tells the page the screen's words before it waits.
        Module.glimtokKeys.show(handle.state === 'ended' ? [] : Module.glimtokWords.lines());
        // A circle shaded under a still pointer is no target any more.
        showPointer();
      }
    },
    present(pixels, width, height, first, end) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
          image.width !== width || image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                              width, height);
      }
      screen.putImageData(image, 0, 0, 0, first, width, end - first);
    },
    // The text cursor's cell and colour (0xRRGGBB), row -1 for none; it blinks by itself.
    cursor(row, column, rgb) {
      cursor.hidden = row < 0;
      cursor.style.left = column / 80 * 100 + '%';
      cursor.style.top = (row * 8 + 6) / 200 * 100 + '%';
      cursor.style.background = '#' + rgb.toString(16).padStart(6, '0');
    },
    // Standard output and error also go to the console, a line at a time.
    write(error, text) {
      const parts = (lines[+error] + text).split('\n');
      lines[+error] = parts.pop();
      for (const line of parts) (error ? console.error : console.log)(line);
    },
    call,
    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else {
        const request = document.documentElement.requestFullscreen;
        if (request) request.call(document.documentElement).catch(() => {});
      }
    },
  };

  // Sound (audio.js): allowed from the first key or tap on; silent while muted or hidden.
  const sound = Module.glimtokSound;
  const kept = Module.glimtokKept;
  mute.checked = kept.get('glimtok.mute') === '1';
  sound.setMuted(mute.checked);
  mute.addEventListener('change', () => {
    kept.set('glimtok.mute', mute.checked ? '1' : '0');
    sound.setMuted(mute.checked);
  });

  // A friend's game waits for this key over the link: it leaves before the sound opens
  // (which may take a millisecond), and the program here runs only once this returns.
  function press(key, code, modifiers) {
    const outcome = ready && call('glimtok_key_down', key, code, modifiers);
    if (Module.glimtokPeer) Module.glimtokPeer.key(key, code, modifiers, outcome);
    sound.start();
    return outcome & 1;
  }
  // On a control, Enter and Space act on it and Tab moves on (the translator leaves Tab to
  // the browser); in a field of text every key is the field's.
  const kTextFields = 'textarea, select, input:not([type=checkbox], [type=radio], ' +
                      '[type=button], [type=submit], [type=reset])';
  function keyForControl(event) {
    const target = event.target;
    if (!(target instanceof HTMLElement) || target === document.body) return false;
    if (target.isContentEditable || target.matches(kTextFields)) return true;
    return target.matches('button, input, a[href], summary') &&
           ['Enter', 'NumpadEnter', 'Space'].includes(event.code);
  }
  addEventListener('keydown', (event) => {
    if (keyForControl(event)) return;
    const modifiers = event.shiftKey | event.ctrlKey << 1 | event.altKey << 2 |
                      event.metaKey << 3 | event.getModifierState('AltGraph') << 4;
    if (press(event.key, event.code, modifiers)) event.preventDefault();
  });
  // A tap on an on-screen key is a typed key like any other.
  document.getElementById('keys').addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const key = button.dataset.key;
    event.preventDefault();
    press(key, key >= 'a' ? 'Key' + key.toUpperCase() : 'Digit' + key, 0);
  });

  // A click or a tap on the picture types what it points at (a circle, a line that names
  // a key), and the mouse pointer is a hand there. Once peer.js is loaded it answers for a
  // guest's page, from the host's screen. `type` 0 only asks what the point would type.
  let hovered = null;
  function point(event, type) {
    const box = canvas.getBoundingClientRect();
    const x = (event.clientX - box.left) / box.width * canvas.width;
    const y = (event.clientY - box.top) / box.height * canvas.height;
    const peer = Module.glimtokPeer;
    if (!peer) return call('glimtok_point', x, y, type);
    return type ? peer.pointed(x, y) || call('glimtok_point', x, y, type) : peer.pointerKey(x, y);
  }
  const showPointer = () => {
    canvas.style.cursor = hovered && ready && point(hovered, 0) ? 'pointer' : '';
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (!ready || event.button) return;
    sound.start();
    point(event, 1);
  });
  canvas.addEventListener('pointermove', (event) => {
    hovered = event.pointerType === 'mouse' ? event : null;
    showPointer();
  });
  canvas.addEventListener('pointerleave', () => {
    hovered = null;
    showPointer();
  });

  // The picture is the largest 4:3 box in the frame, a whole number of device
  // pixels; the letterbox around it is the page's background.
  const frame = document.getElementById('frame');
  const picture = document.getElementById('picture');
  // Layout places boxes in 1/64 CSS pixels: the largest size up to `size`
  // device pixels that a box can have exactly.
  function laidOut(size) {
    for (let s = size; s > size - 256 && s > 0; --s) {
      const units = s / devicePixelRatio * 64;
      if (Math.abs(units - Math.round(units)) < 1e-6) return s;
    }
    return size;
  }
  function resize(entry) {
    const box = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    const css = frame.getBoundingClientRect();
    let width = Math.floor(css.width * devicePixelRatio);
    let height = Math.floor(css.height * devicePixelRatio);
    // The device pixel box is exact where the browser reports it truly; not
    // where the pixel ratio is emulated.
    if (box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1) {
      width = box.inlineSize;
      height = box.blockSize;
    }
    if (width * 3 >= height * 4) {
      width = Math.floor(height * 4 / 3);
    } else {
      height = Math.floor(width * 3 / 4);
    }
    picture.style.width = laidOut(width) / devicePixelRatio + 'px';
    picture.style.height = laidOut(height) / devicePixelRatio + 'px';
  }
  function observeSize() {
    const observer = new ResizeObserver(([entry]) => resize(entry));
    try {
      observer.observe(frame, {box: 'device-pixel-content-box'});
    } catch (error) {
      observer.observe(frame);
    }
    resize(null);
  }
  observeSize();

  function start() {
    // The session's keys from now on (web_host.cpp's page_key), and when it began.
    Module.glimtokPage.played = [performance.now()];
    handle.state = 'starting';
    handle.exitCode = null;
    ended.hidden = true;
    call('glimtok_run');
  }
  document.getElementById('again').addEventListener('click', start);
  const fullscreen = document.getElementById('fullscreen');
  fullscreen.hidden = !document.fullscreenEnabled;
  fullscreen.addEventListener('click', () => Module.glimtokPage.toggleFullscreen());
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
  });

  // Playing with someone elsewhere, and sharing a match: their code loads only when asked for.
  const loaded = {};
  const load = (file, name) => (loaded[file] = loaded[file] || new Promise((resolve, reject) => {
    document.head.append(Object.assign(document.createElement('script'), {
      type: 'module', src: file, integrity: glimtokIntegrity[file] || '',
      onload: () => resolve(Module[name]), onerror: reject}));
  }));
  const withPeer = (name) => (...args) => load('peer.js', 'glimtokPeer')
      .then((code) => code[name](...args));
  const withShare = (name) => (...args) => load('share.js', 'glimtokShare')
      .then((code) => code[name](...args));
  handle.peer = 'none';
  for (const name of ['invite', 'join', 'accept']) handle[name] = withPeer(name);
  document.getElementById('elsewhere').onclick = withPeer('open');
  // The session since the start or the last "Play again", as --record writes it, and its link.
  for (const name of ['recording', 'shareLink']) handle[name] = withShare(name);
  document.getElementById('share').onclick = withShare('show');

  // Offline and installable once the site's files are cached (sw.js); from disk there is no
  // worker to be had.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    // Refused, as with the site's data, the page plays online only.
    addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }

  Module.onRuntimeInitialized = () => {
    ready = true;
    // A link to join another page's game: this page shows that one's program, not its own.
    if (location.hash.startsWith('#join=')) {
      withPeer('open')(location.hash.slice(6));
    } else if (location.hash.startsWith('#watch=')) {
      // A link that plays a match: the run starts once its recording is read, or refused.
      withShare('watch')(start).catch(start);
    } else {
      start();
    }
  };
})();
