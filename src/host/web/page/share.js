// Sharing a match: the page's recording (the keys as the program read them,
// each after its wait) packed into a link that plays it on any page, loaded
// only when asked for. A code is a byte of version and kind, the recording
// deflated, and a check of both, in base64url, as the remote-play codes are.
(() => {
  const handle = window.glimtok;

  const kVersion = 1;
  const kRecording = 2;  // 0 and 1 are the remote-play codes' invitation and answer
  // What chat programs carry whole.
  const kLongestLink = 2000;
  // A recording as long as the longest key script that the page types.
  const kLongestRecording = 1 << 20;

  const kDamaged = 'This link\'s match is damaged (a character is wrong or missing), so the ' +
                   'page plays as usual: ask for the link again.';
  const kForeign = 'This link holds no match that this page can play (it was made by ' +
                   'another version of the page, or for playing together), so the page plays ' +
                   'as usual.';

  // Each key a key script can type: its code (scan code << 8 | character, in hex) and the
  // text that types it, as the replay tool's script_text writes it, for which a native
  // test checks this list (tests/web/share_key_texts_test.cpp).
  const kKeyTexts = [
    "0100 {Alt+Esc}", "011b {Esc}", "0221 !", "0231 1", "0332 2", "0340 @", "0423 #", "0433 3",
    "0524 $", "0534 4", "0625 %", "0635 5", "0736 6", "075e ^", "0826 &", "0837 7", "092a *",
    "0938 8", "0a28 (", "0a39 9", "0b29 )", "0b30 0", "0c2d -", "0c5f _", "0d2b +", "0d3d =",
    "0e00 {Alt+Backspace}", "0e08 {Backspace}", "0e7f {Ctrl+Backspace}", "0f00 {Shift+Tab}",
    "0f09 {Tab}", "1000 {Alt+Q}", "1011 {Ctrl+Q}", "1051 Q", "1071 q", "1100 {Alt+W}",
    "1117 {Ctrl+W}", "1157 W", "1177 w", "1200 {Alt+E}", "1205 {Ctrl+E}", "1245 E", "1265 e",
    "1300 {Alt+R}", "1312 {Ctrl+R}", "1352 R", "1372 r", "1400 {Alt+T}", "1414 {Ctrl+T}",
    "1454 T", "1474 t", "1500 {Alt+Y}", "1519 {Ctrl+Y}", "1559 Y", "1579 y", "1600 {Alt+U}",
    "1615 {Ctrl+U}", "1655 U", "1675 u", "1700 {Alt+I}", "1709 {Ctrl+I}", "1749 I", "1769 i",
    "1800 {Alt+O}", "180f {Ctrl+O}", "184f O", "186f o", "1900 {Alt+P}", "1910 {Ctrl+P}",
    "1950 P", "1970 p", "1a5b [", "1a7b {{", "1b5d ]", "1b7d }", "1c00 {Alt+Enter}",
    "1c0a {Ctrl+Enter}", "1c0d {Enter}", "1e00 {Alt+A}", "1e01 {Ctrl+A}", "1e41 A", "1e61 a",
    "1f00 {Alt+S}", "1f13 {Ctrl+S}", "1f53 S", "1f73 s", "2000 {Alt+D}", "2004 {Ctrl+D}",
    "2044 D", "2064 d", "2100 {Alt+F}", "2106 {Ctrl+F}", "2146 F", "2166 f", "2200 {Alt+G}",
    "2207 {Ctrl+G}", "2247 G", "2267 g", "2300 {Alt+H}", "2308 {Ctrl+H}", "2348 H", "2368 h",
    "2400 {Alt+J}", "240a {Ctrl+J}", "244a J", "246a j", "2500 {Alt+K}", "250b {Ctrl+K}",
    "254b K", "256b k", "2600 {Alt+L}", "260c {Ctrl+L}", "264c L", "266c l", "273a :", "273b ;",
    "2822 \"", "2827 '", "2960 `", "297e ~", "2b5c \\", "2b7c |", "2c00 {Alt+Z}", "2c1a {Ctrl+Z}",
    "2c5a Z", "2c7a z", "2d00 {Alt+X}", "2d18 {Ctrl+X}", "2d58 X", "2d78 x", "2e00 {Alt+C}",
    "2e03 {Ctrl+C}", "2e43 C", "2e63 c", "2f00 {Alt+V}", "2f16 {Ctrl+V}", "2f56 V", "2f76 v",
    "3000 {Alt+B}", "3002 {Ctrl+B}", "3042 B", "3062 b", "3100 {Alt+N}", "310e {Ctrl+N}",
    "314e N", "316e n", "3200 {Alt+M}", "320d {Ctrl+M}", "324d M", "326d m", "332c ,", "333c <",
    "342e .", "343e >", "352f /", "353f ?", "3920  ", "3b00 {F1}", "3c00 {F2}", "3d00 {F3}",
    "3e00 {F4}", "3f00 {F5}", "4000 {F6}", "4100 {F7}", "4200 {F8}", "4300 {F9}", "4400 {F10}",
    "4700 {Home}", "4800 {Up}", "4900 {PgUp}", "4b00 {Left}", "4d00 {Right}", "4f00 {End}",
    "5000 {Down}", "5100 {PgDn}", "5200 {Ins}", "5300 {Del}", "5400 {Shift+F1}",
    "5500 {Shift+F2}", "5600 {Shift+F3}", "5700 {Shift+F4}", "5800 {Shift+F5}", "5900 {Shift+F6}",
    "5a00 {Shift+F7}", "5b00 {Shift+F8}", "5c00 {Shift+F9}", "5d00 {Shift+F10}", "5e00 {Ctrl+F1}",
    "5f00 {Ctrl+F2}", "6000 {Ctrl+F3}", "6100 {Ctrl+F4}", "6200 {Ctrl+F5}", "6300 {Ctrl+F6}",
    "6400 {Ctrl+F7}", "6500 {Ctrl+F8}", "6600 {Ctrl+F9}", "6700 {Ctrl+F10}", "6800 {Alt+F1}",
    "6900 {Alt+F2}", "6a00 {Alt+F3}", "6b00 {Alt+F4}", "6c00 {Alt+F5}", "6d00 {Alt+F6}",
    "6e00 {Alt+F7}", "6f00 {Alt+F8}", "7000 {Alt+F9}", "7100 {Alt+F10}", "7300 {Ctrl+Left}",
    "7400 {Ctrl+Right}", "7500 {Ctrl+End}", "7600 {Ctrl+PgDn}", "7700 {Ctrl+Home}",
    "7800 {Alt+1}", "7900 {Alt+2}", "7a00 {Alt+3}", "7b00 {Alt+4}", "7c00 {Alt+5}",
    "7d00 {Alt+6}", "7e00 {Alt+7}", "7f00 {Alt+8}", "8000 {Alt+9}", "8100 {Alt+0}",
    "8400 {Ctrl+PgUp}", "8500 {F11}", "8600 {F12}", "8700 {Shift+F11}", "8800 {Shift+F12}",
    "8900 {Ctrl+F11}", "8a00 {Ctrl+F12}", "8b00 {Alt+F11}", "8c00 {Alt+F12}", "8d00 {Ctrl+Up}",
    "9100 {Ctrl+Down}", "9200 {Ctrl+Ins}", "9300 {Ctrl+Del}", "9400 {Ctrl+Tab}",
    "9700 {Alt+Home}", "9800 {Alt+Up}", "9900 {Alt+PgUp}", "9b00 {Alt+Left}", "9d00 {Alt+Right}",
    "9f00 {Alt+End}", "a000 {Alt+Down}", "a100 {Alt+PgDn}", "a200 {Alt+Ins}", "a300 {Alt+Del}",
    "a500 {Alt+Tab}",
  ];
  const keyTexts = new Map(kKeyTexts.map((entry) => [parseInt(entry.slice(0, 4), 16),
                                                         entry.slice(5)]));
  const kCtrlBreak = 1 << 16;
  const kCut = 0xFFFFFFFF;

  // The run's keys as the page kept them (web_host.cpp's page_key: the moment the run
  // started, then a code and a moment for each), as --record writes them: a key a line
  // after its wait since the key before, in whole milliseconds from the moments, so that
  // waits never drift. A key that no script can type is left out, and its time goes to
  // the next.
  function recording() {
    const played = Module.glimtokPage.played;
    if (played.length >= 2e6) {
      throw new RangeError('This session is too long to keep as a recording: ' +
                           'share a single match, after "Play again".');
    }
    let text = '';
    let last = 0;
    for (let i = 1; i + 1 < played.length; i += 2) {
      const key = played[i] === kCtrlBreak ? '{CtrlBreak}' : keyTexts.get(played[i]);
      if (key === undefined) continue;
      const moment = Math.max(Math.floor(played[i + 1] - played[0]), last);
      text += `{Wait ${moment - last}}${key}\n`;
      last = moment;
    }
    return text;
  }

  function checksum(bytes) {
    let hash = 0x811c9dc5;
    for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    return hash;
  }
  function toBase64Url(bytes) {
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
    try {
      return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')),
                             (c) => c.charCodeAt(0));
    } catch (error) {
      return null;
    }
  }

  async function piped(bytes, transform, largest) {
    const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      // A code that inflates without end is no recording of a match.
      if (size > largest) {
        reader.cancel();
        return null;
      }
      parts.push(value);
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  async function pack(recording) {
    const text = new TextEncoder().encode(recording);
    const deflated = await piped(text, new CompressionStream('deflate-raw'), Infinity);
    const bytes = new Uint8Array(1 + deflated.length + 4);
    bytes[0] = kVersion << 4 | kRecording;
    bytes.set(deflated, 1);
    const sum = checksum(bytes.subarray(0, 1 + deflated.length));
    bytes.set([sum >>> 24, sum >>> 16 & 255, sum >>> 8 & 255, sum & 255], 1 + deflated.length);
    return toBase64Url(bytes);
  }

  // The recording in a code, or an Error whose message is the one sentence that refuses it.
  async function unpack(code) {
    const bytes = fromBase64Url(code);
    if (!bytes || bytes.length < 6) throw new Error(kDamaged);
    const body = bytes.subarray(0, bytes.length - 4);
    const sum = bytes.subarray(bytes.length - 4);
    if (checksum(body) !== ((sum[0] << 24 | sum[1] << 16 | sum[2] << 8 | sum[3]) >>> 0)) {
      throw new Error(kDamaged);
    }
    if (body[0] !== (kVersion << 4 | kRecording)) throw new Error(kForeign);
    let text = null;
    try {
      text = await piped(body.subarray(1), new DecompressionStream('deflate-raw'),
                         kLongestRecording);
    } catch (error) {
      text = null;
    }
    // Only a key script's characters: printable ASCII and line ends.
    if (!text || text.some((byte) => byte > 0x7E || (byte < 0x20 && byte !== 10))) {
      throw new Error(kDamaged);
    }
    return new TextDecoder().decode(text);
  }

  function linkOf(code) {
    return location.href.replace(/#.*$/s, '') + '#watch=' + code;
  }

  // The link that plays this page's session since its start or the last "Play again".
  async function link() {
    const recording = await handle.recording();
    if (!recording) throw new Error('Nothing has been played yet, so there is nothing to share.');
    const whole = linkOf(await pack(recording));
    if (whole.length > kLongestLink) {
      throw new RangeError(`This session is too long for a link (${whole.length} characters, ` +
                           `${kLongestLink} at most): share a single match, after "Play again".`);
    }
    return whole;
  }

  const shared = document.getElementById('shared');
  const said = document.getElementById('shared-said');
  const field = document.getElementById('shared-link');

  function say(sentence, linkText) {
    shared.hidden = false;
    said.textContent = sentence;
    field.hidden = !linkText;
    field.value = linkText || '';
  }

  // "Share": the link copied where the browser lets the page, and shown to copy by hand.
  async function show() {
    let whole = null;
    try {
      whole = await link();
    } catch (error) {
      say(error.message);
      return;
    }
    let copied = false;
    try {
      await navigator.clipboard.writeText(whole);
      copied = true;
    } catch (error) {
      copied = false;
    }
    say(copied ? 'The link to this match is copied: it plays it on any page.'
               : 'Copy this link: it plays this match on any page.', whole);
    if (!copied) field.select();
    saveButton.hidden = typeof MediaRecorder !== 'function';
  }

  // "Save a video": the recording played again from the start, its pictures drawn sharp into
  // a 960x720 canvas and its sound into a stream beside the page's own, both recorded by the
  // browser's MediaRecorder into a WebM that the page then downloads; the last screen is
  // held for two seconds, as the replay tool's videos hold it.
  const kVideoWidth = 960;
  const kVideoHeight = 720;
  const kHoldMs = 2000;
  const saveButton = document.getElementById('save-video');

  // The speaker's pieces of wave, as the page plays them, played again into a stream.
  function soundStream() {
    const context = new AudioContext();
    const out = context.createMediaStreamDestination();
    const audio = Module.glimtokAudio;
    const {play, stop, cut} = audio;
    let sources = [];
    const at = (sample) => context.currentTime + Math.max(0, sample - audio.now()) / audio.rate();
    audio.play = (samples, start, loop) => {
      play(samples, start, loop);
      if (audio.now() < 0) return;
      const buffer = context.createBuffer(1, samples.length, audio.rate());
      const wave = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; ++i) wave[i] = samples[i] / 32768;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.connect(out);
      source.start(at(start));
      sources.push(source);
    };
    audio.stop = () => {
      stop();
      for (const source of sources) source.stop();
      sources = [];
    };
    audio.cut = (sample) => {
      cut(sample);
      for (const source of sources) if (source.loop) source.stop(at(sample));
    };
    const end = () => {
      Object.assign(audio, {play, stop, cut});
      context.close();
    };
    return {stream: out.stream, end};
  }

  async function saveVideo() {
    // Played again from the start, as "Play again" starts it: only once the game has ended.
    if (handle.state !== 'ended') {
      say('A video of the session can be saved once the game has ended (X at the title).');
      return;
    }
    let keys = '';
    try {
      keys = recording();
    } catch (error) {
      say(error.message);
      return;
    }
    const screen = document.getElementById('screen');
    const frame = Object.assign(document.createElement('canvas'),
                                {width: kVideoWidth, height: kVideoHeight});
    const draw = frame.getContext('2d', {alpha: false});
    draw.imageSmoothingEnabled = false;
    let drawing = 0;
    const paint = () => {
      draw.drawImage(screen, 0, 0, kVideoWidth, kVideoHeight);
      drawing = requestAnimationFrame(paint);
    };
    paint();
    const sound = soundStream();
    const stream = new MediaStream([...frame.captureStream(30).getVideoTracks(),
                                    ...sound.stream.getAudioTracks()]);
    const recorder = new MediaRecorder(stream, {mimeType: 'video/webm'});
    const parts = [];
    recorder.ondataavailable = (event) => parts.push(event.data);
    const stopped = new Promise((resolve) => {
      recorder.onstop = resolve;
    });
    say('Recording the match as a video: it plays again from the start.');
    saveButton.disabled = true;
    Module.glimtokSound.start();
    recorder.start();
    // "Play again" starts the run anew, which the recording's keys then play.
    document.getElementById('again').click();
    await play(keys);
    await new Promise((resolve) => {
      const settled = () => (handle.state === 'waiting' || handle.state === 'ended'
                                 ? setTimeout(resolve, kHoldMs) : setTimeout(settled, 50));
      settled();
    });
    recorder.stop();
    await stopped;
    cancelAnimationFrame(drawing);
    sound.end();
    const url = URL.createObjectURL(new Blob(parts, {type: 'video/webm'}));
    const link = Object.assign(document.createElement('a'), {href: url, download: 'glimtok.webm'});
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    saveButton.disabled = false;
    say('The video is saved (glimtok.webm).');
  }
  saveButton.onclick = saveVideo;

  // Plays a recording through the program's session, as --watch does: each key when its time
  // comes, counted from the run's start and from one key's moment to the next, typed as it
  // was recorded whatever this page's seats (a computer seated here neither moves nor
  // refuses); until the last is typed the viewer's keys and taps reach nothing. Resolves
  // once it is all typed.
  function play(recording) {
    if (Module.glimtokPage.call('glimtok_type', recording, 1) > 0) say(kDamaged);
    return new Promise((resolve) => {
      const typing = () => (Module._glimtok_watching() ? setTimeout(typing, 50) : resolve());
      typing();
    });
  }

  // The page opened from a link: the run starts and plays the link's recording, or,
  // damaged or foreign, the link is refused in one sentence and the page plays as usual.
  async function watch(start) {
    let recording = null;
    try {
      recording = await unpack(location.hash.slice('#watch='.length));
    } catch (error) {
      say(error.message);
    }
    start();
    if (recording !== null) play(recording);
  }

  Module.glimtokShare = {recording, shareLink: link, show, watch, saveVideo};
})();
