// The page's settings kept in the browser's storage for the next visit (Mute, the
// opponent, remote play). A browser that refuses the site its data throws at any
// use of localStorage, the first read included: then each setting holds for this
// visit only, and the page says so once.
Module.glimtokKept = (() => {
  const visit = new Map();
  let refused = false;
  function refuse() {
    if (refused) return;
    refused = true;
    const show = () => { document.getElementById('unkept').hidden = false; };
    if (document.getElementById('unkept')) show();
    else addEventListener('DOMContentLoaded', show);
  }
  function storage() {
    try {
      return localStorage;
    } catch (error) {
      refuse();
      return null;
    }
  }
  return {
    // The value kept under the name, or null.
    get(name) {
      const kept = !refused && storage();
      if (kept) {
        try {
          return kept.getItem(name);
        } catch (error) {
          refuse();
        }
      }
      return visit.has(name) ? visit.get(name) : null;
    },
    set(name, value) {
      visit.set(name, String(value));
      const kept = !refused && storage();
      if (!kept) return;
      try {
        kept.setItem(name, value);
      } catch (error) {
        // A full storage keeps this one for the visit; a refused one all of them.
        if (error.name === 'SecurityError') refuse();
      }
    },
  };
})();
