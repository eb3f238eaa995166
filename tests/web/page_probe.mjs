// What the measurements and the timed tests read inside the page and around
// its renderer: when the title was first waiting, every wake-up, each key and
// picture, the main thread's busy time, and the renderer's context switches.
import fs from 'node:fs';

// An init script: records, inside the page, when the program first waited for
// a key (the title is on the canvas then), every timer and animation-frame
// callback, each key press and each picture put on the canvas.
export function instrument() {
  window.measured = {wakeUps: 0, keys: [], puts: [], frames: []};
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const original = window[name];
    window[name] = function(callback, ...rest) {
      const counted = typeof callback === 'function'
          ? function(...args) { ++window.measured.wakeUps; return callback.apply(this, args); }
          : callback;
      return original.call(window, counted, ...rest);
    };
  }
  // The first animation frame after each key press: its picture must be on the canvas by then.
  addEventListener('keydown', (event) => {
    window.measured.keys.push(event.timeStamp);
    requestAnimationFrame((frame) => window.measured.frames.push(frame));
  }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    const result = put.apply(this, args);
    window.measured.puts.push(performance.now());
    return result;
  };
  let handle;
  Object.defineProperty(window, 'glimtok', {
    configurable: true,
    get: () => handle,
    set(value) {
      handle = value;
      let state = value.state;
      Object.defineProperty(value, 'state', {
        get: () => state,
        set(next) {
          if (next === 'waiting' && window.measured.titleAt === undefined) {
            window.measured.titleAt = performance.now();
          }
          state = next;
        },
      });
    },
  });
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Navigation to the title drawn, in a fresh context (nothing cached), with the
// WebAssembly memory then.
export async function navigateToTitle(browser, url, contextOptions) {
  const context = await browser.newContext(contextOptions);
  try {
    const page = await context.newPage();
    await page.addInitScript(instrument);
    await page.goto(url);
    await page.waitForFunction(() => window.measured.titleAt !== undefined, null,
                               {timeout: 10000});
    return await page.evaluate(() => ({ms: window.measured.titleAt,
                                       memory: Module.HEAPU8.length}));
  } finally {
    await context.close();
  }
}

// The main thread's busy time (task and script) over `seconds`, in ms.
export async function mainThreadBusy(page, seconds) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const read = async () => Object.fromEntries(
      (await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await read();
  await page.waitForTimeout(seconds * 1000);
  const after = await read();
  await session.detach();
  return {task: (after.TaskDuration - before.TaskDuration) * 1000,
          script: (after.ScriptDuration - before.ScriptDuration) * 1000};
}

// The processes that descend from this one, with their command lines.
function descendants() {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(+entry, +stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch {
      // gone meanwhile
    }
  }
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!mine.has(pid) && mine.has(parent)) {
        mine.add(pid);
        grew = true;
      }
    }
  }
  mine.delete(process.pid);
  return [...mine];
}

// The context switches of every thread of the renderers that this process's
// browsers run, summed.
export function rendererContextSwitches() {
  let total = 0;
  for (const pid of descendants()) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
        for (const kind of ['voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches']) {
          total += +(status.match(new RegExp(`^${kind}:\\s+(\\d+)`, 'm')) || [0, 0])[1];
        }
      }
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

// The renderers' context switches over `seconds` while the page sits as it is.
export async function contextSwitchesOver(page, seconds) {
  const before = rendererContextSwitches();
  await page.waitForTimeout(seconds * 1000);
  return rendererContextSwitches() - before;
}
