// How the tests and the measurements start Debian's Chromium: headless, no GPU,
// nothing fetched from the network, and without its sandbox only where it
// cannot have one (as root).
export function chromiumArguments() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}
