// The page's sound: Web Audio for the speaker (Module.glimtokAudio, which the
// program calls), awake only while it sounds. Sound is allowed from the first
// key or tap on (browsers allow it from then); an audio context is opened for
// a tone and closed once the program has waited a second in silence, and at
// once when muted or hidden. Closed, not suspended: a suspended context still
// wakes its threads about a hundred times a second. The program sees one
// stream of samples across the contexts.
(() => {
  // Long enough that a cue's own rests never put it to sleep.
  const kSleepAfterMs = 1000;
  let allowed = false;
  let audio = null;
  let streamStart = 0;  // the stream sample at which this context's time 0 lies
  let sources = [];
  let muted = false;
  let waiting = false;
  let sleepTimer = 0;

  const wanted = () => allowed && !muted && !document.hidden;
  const position = () => streamStart + Math.round(audio.currentTime * audio.sampleRate);
  // Awake for a tone: true when there is an open context.
  function wake() {
    clearTimeout(sleepTimer);
    sleepTimer = 0;
    if (!audio) {
      try {
        audio = new AudioContext({latencyHint: 'interactive'});
      } catch (error) {
        return false;
      }
    }
    if (audio.state === 'suspended') audio.resume().catch(() => {});
    return true;
  }
  function sleep() {
    clearTimeout(sleepTimer);
    sleepTimer = 0;
    if (!audio) return;
    streamStart = position();
    audio.close().catch(() => {});
    audio = null;
  }
  // Asleep a while after the last sound, once the program waits: a delay's silence may
  // still lead to a tone of the same cue, laid out on the running clock.
  function sleepSoon() {
    if (!audio || sleepTimer || sources.length || !waiting) return;
    sleepTimer = setTimeout(() => {
      sleepTimer = 0;
      if (!sources.length && waiting) sleep();
    }, kSleepAfterMs);
  }
  function stopSounds() {
    for (const source of sources) source.stop();
    sources = [];
  }

  Module.glimtokSound = {
    // A key or a tap: sound is allowed, and the context opens once the key's picture is
    // put (opening may take a millisecond), or sooner for the key's own tone.
    start() {
      allowed = true;
      if (audio) {
        if (wanted() && wake()) sleepSoon();
      } else {
        setTimeout(() => {
          if (wanted() && wake()) sleepSoon();
        });
      }
    },
    setMuted(on) {
      muted = on;
      if (on) {
        stopSounds();
        sleep();
      }
    },
    programWaits(on) {
      waiting = on;
      if (on) sleepSoon();
    },
  };
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) return;
    stopSounds();
    sleep();
  });

  // The program's speaker: the stream position in samples (negative while there is no
  // sound to be had), and pieces of wave to play at a stream sample.
  Module.glimtokAudio = {
    now: () => (wanted() && wake() ? position() : -1),
    rate: () => audio.sampleRate,
    play(samples, start, loop) {
      if (!wake()) return;
      const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
      const wave = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; ++i) wave[i] = samples[i] / 32768;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.connect(audio.destination);
      source.onended = () => {
        sources = sources.filter((s) => s !== source);
        sleepSoon();
      };
      source.start(Math.max(0, start - streamStart) / audio.sampleRate);
      sources.push(source);
    },
    stop() {
      stopSounds();
      sleepSoon();
    },
    cut(sample) {
      for (const source of sources) {
        if (source.loop) source.stop(Math.max(0, sample - streamStart) / audio.sampleRate);
      }
    },
  };
})();
