// Replays a recording with -timedemo in the page in headless Chromium and prints the
// page's timedemo line, for the benchmark report:
//   node tests/web/timedemo.mjs RECORDING [ZONE] [LAPS]
// With LAPS above 1 the page replays it that many times over, each lap a fresh engine from
// the module the first lap compiled, and prints each lap's line: the first is the cold
// figure, the later ones run the browser's optimised code from their first frame.
import { basename, dirname, resolve } from 'node:path';
import { launch, runPage, serve } from './harness.mjs';

const [recording, zone = 'ZAV', lapsText = '1'] = process.argv.slice(2);
const laps = Math.max(1, Number(lapsText) || 1);
if (!recording) {
  console.error('usage: node tests/web/timedemo.mjs RECORDING [ZONE] [LAPS]');
  process.exit(2);
}
const server = await serve(dirname(resolve(recording)));
const browser = await launch();
try {
  const run = await runPage(browser, server.url, [zone, '-headless', '-timedemo', basename(recording)], 600000,
    laps > 1 ? { laps } : {});
  const lines = run.console.split('\n').filter((l) => l.startsWith('timedemo: '));
  if (run.status !== 0 || lines.length !== laps) {
    console.error(run.console);
    process.exitCode = 1;
  } else {
    for (const line of lines) console.log(line);
  }
} finally {
  await browser.close();
  await server.close();
}
