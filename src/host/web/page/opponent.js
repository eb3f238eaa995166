// The computer at one seat of the match: chosen beside Mute, remembered, and
// handed to the program, which seats it when the next match starts.
(() => {
  const kLevels = [['', 'a person'], ['casual', 'the computer, casual'],
                   ['perfect', 'the computer, perfect']];
  const kSeats = [['two', 'as Player Two'], ['one', 'as Player One']];
  const kStored = 'glimtok.opponent';

  function menu(id, label, choices) {
    const select = document.createElement('select');
    select.id = id;
    select.setAttribute('aria-label', label);
    // No destructuring: the page's minifier would break it.
    for (const choice of choices) select.add(new Option(choice[1], choice[0]));
    return select;
  }
  const level = menu('opponent-level', 'Opponent', kLevels);
  const seat = menu('opponent-seat', 'Seat of the computer', kSeats);
  const control = document.createElement('label');
  control.id = 'opponent';
  control.append('Opponent: ', level, ' ', seat);
  const mute = document.getElementById('mute');
  mute.after(control);

  // "two:perfect", or nothing for a person.
  const stored = (Module.glimtokKept.get(kStored) || '').split(':');
  if (kSeats.some((choice) => choice[0] === stored[0])) seat.value = stored[0];
  if (kLevels.some((choice) => choice[0] && choice[0] === stored[1])) level.value = stored[1];
  function shown() {
    seat.disabled = !level.value;
  }
  shown();

  let ready = false;
  function tell() {
    if (!ready) return;
    const seed = crypto.getRandomValues(new Uint32Array(1))[0];
    Module._glimtok_choose_opponent(seat.value === 'one' ? 1 : 2,
                                    {casual: 1, perfect: 2}[level.value] || 0, seed);
  }
  for (const select of [level, seat]) {
    select.addEventListener('change', () => {
      Module.glimtokKept.set(kStored, level.value ? seat.value + ':' + level.value : '');
      shown();
      tell();
      // The keys are the game's again once the choice is made.
      select.blur();
    });
  }
  // The choice reaches the program before its first run starts.
  const startPage = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    ready = true;
    tell();
    startPage();
  };
})();
