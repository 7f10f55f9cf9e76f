// Replays a recording with -timedemo in the page in headless Chromium and prints the
// page's timedemo line, for the benchmark report:
//   node tests/web/timedemo.mjs RECORDING [ZONE]
import { basename, dirname, resolve } from 'node:path';
import { launch, runPage, serve } from './harness.mjs';

const [recording, zone = 'ZAV'] = process.argv.slice(2);
if (!recording) {
  console.error('usage: node tests/web/timedemo.mjs RECORDING [ZONE]');
  process.exit(2);
}
const server = await serve(dirname(resolve(recording)));
const browser = await launch();
try {
  const run = await runPage(browser, server.url, [zone, '-headless', '-timedemo', basename(recording)], 600000);
  const line = run.console.split('\n').find((l) => l.startsWith('timedemo: '));
  if (run.status !== 0 || !line) {
    console.error(run.console);
    process.exitCode = 1;
  } else {
    console.log(line);
  }
} finally {
  await browser.close();
  await server.close();
}
