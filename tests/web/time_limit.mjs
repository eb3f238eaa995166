// A limit on one case of a test, so that a page or a server that spins fails its case
// within a minute instead of holding the whole test until ctest ends it.
export const kCaseLimitMs = 60000;

const kLate = Symbol('late');

// Awaits run(); past limitMs it records a fault naming the case and goes on, leaving
// the case to be ended with its browser. A throw from run() reaches the caller.
export async function withinLimit(name, faults, run, limitMs = kCaseLimitMs) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, limitMs, kLate); });
  try {
    if (await Promise.race([run(), late]) === kLate) {
      faults.push(`${name}: still running after ${limitMs / 1000} s`);
    }
  } finally {
    clearTimeout(timer);
  }
}
