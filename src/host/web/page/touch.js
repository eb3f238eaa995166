// The on-screen keys: only those the screen names, read from what it says
// (`<1> Two Player Mode`, `Press "X" to return`, the circles' letters), the
// commands with their meanings, the letters in the board's rows of 3, 5 and 7.
(() => {
  const buttons = [...document.querySelectorAll('#keys button')];
  // A key the screen names, and what it does: the words after it, up to the next key.
  const kNamedKey = /<(\w)>|"(\w)"/g;
  const kBoardLine = /^[A-O]( [A-O])*$/;
  function namedKeys(lines) {
    const named = new Map();
    for (const line of lines) {
      if (kBoardLine.test(line)) {
        for (const letter of line.split(' ')) named.set(letter.toLowerCase(), '');
        continue;
      }
      const found = [...line.matchAll(kNamedKey)];
      found.forEach((match, i) => {
        const end = i + 1 < found.length ? found[i + 1].index : line.length;
        const meaning = line.slice(match.index + match[0].length, end)
                            .replace(/^\s*(to|for)\s+/, '').replace(/\s+or\s*$/, '')
                            .replace(/[.\s]+$/, '').trim();
        named.set((match[1] || match[2]).toLowerCase(), meaning);
      });
    }
    return named;
  }
  Module.glimtokKeys = {
    // The screen's lines (none once the game has ended: then no key is named).
    show(lines) {
      const named = namedKeys(lines);
      for (const button of buttons) {
        const key = button.dataset.key;
        const meaning = button.querySelector('.meaning');
        if (meaning) {
          button.hidden = !named.has(key);
          meaning.textContent = named.get(key) || '';
        } else {
          button.classList.toggle('unnamed', !named.has(key));
        }
      }
    },
  };
})();
