// What the screen says, for a player who cannot see it: a copy of its words
// that a screen reader can walk, a polite live region that announces what
// changed after each key (a move in a sentence: who moved, which circles, whose
// turn), and "Read the screen", which announces all of it
// again without the program seeing a key. A key refused for a seat that is not
// this page's is said in the status line and announced.
(() => {
  const byId = (id) => document.getElementById(id);
  let lines = [];

  function announce(text) {
    const live = byId('announced');
    // The same words again are announced only if the region's text changes.
    live.textContent = live.textContent === text ? text + '\u00a0' : text;
  }

  Module.glimtokWords = {
    // Every line of the screen, a line end after each, and what changed since the last time.
    said(allLines, told) {
      lines = allLines.split('\n').slice(0, -1);
      byId('said').replaceChildren(...lines.map((line) =>
        Object.assign(document.createElement('li'), {textContent: line})));
      if (told) announce(told);
    },
    readAll: () => announce(lines.join(' ')),
    // A key refused: this page's person's, or the friend's, which peer.js tells the friend;
    // nothing when the turn it spoke of is over.
    refused(sentence, friends) {
      const peer = Module.glimtokPeer;
      if (friends) return peer && peer.refused && peer.refused(sentence);
      byId('status').textContent = sentence;
      if (sentence) announce(sentence);
    },
    // The lines the page was last told.
    lines: () => lines,
  };

  function ready() {
    byId('read').addEventListener('click', Module.glimtokWords.readAll);
    // Keys work at once: the page has them from its load on.
    byId('screen').focus();
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', ready);
  } else {
    ready();
  }
})();
