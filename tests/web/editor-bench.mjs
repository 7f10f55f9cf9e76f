// The zone editor's figures, for the benchmark report: a corner of the demo's hall dragged
// on the plan with the mouse for two seconds (an edit each frame), then the heights of a
// region changed ten times over; prints the edit-to-view times, the check's time in the
// worker and how long after an edit its results came, and the longest plan frame while
// dragging.
//   node tests/web/editor-bench.mjs
import { launch, openEditor, serve, sleep } from './harness.mjs';

const server = await serve();
const browser = await launch();
try {
  const page = await openEditor(browser, server.url);
  await page.evaluate(() => window.zavEditor.centre(128, 192, 2));
  await sleep(500);
  const start = await page.evaluate(() => window.zavEditor.toScreen(128, 192));
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (let i = 0; i < 120; ++i) {
    await page.mouse.move(start.x - 40 * Math.sin(i / 10), start.y + 20 * Math.cos(i / 7));
    await sleep(16);
  }
  await page.mouse.up();
  // The height edits start from the zone as it was, so that each check sees a zone that
  // builds (a dragged corner may leave one that does not, whose check ends at the build).
  await page.evaluate(() => window.zavEditor.undo());
  await sleep(1000);
  await page.evaluate(() => window.zavEditor.resetStats());
  for (let i = 0; i < 10; ++i) {
    await page.evaluate((h) => window.zavEditor.editKey('region', 'hall', 'ceilingHeight', h), 192 + 8 * (i % 2));
    await sleep(300);
  }
  await page.waitForFunction(() => window.zavEditor.checked(), { timeout: 10000 });
  const s = await page.evaluate(() => window.zavEditor.stats());
  // A room drawn with the mouse onto the hall's west wall, which changes the hall's outline.
  await page.evaluate(() => window.zavEditor.resetStats());
  await page.evaluate(() => window.zavEditor.centre(-32, 64, 2));
  await page.click('input[name=tool][value=draw]');
  for (const [x, y] of [[0, 32], [-128, 32], [-128, 96], [0, 96], [0, 32]]) {
    const at = await page.evaluate((a, b) => window.zavEditor.toScreen(a, b), x, y);
    await page.mouse.click(at.x, at.y);
    await sleep(30);
  }
  await page.waitForFunction(() => !window.zavEditor.busy() && window.zavEditor.stats().editToView.length > 0, { timeout: 10000 });
  const drawn = await page.evaluate(() => window.zavEditor.stats());
  const problems = await page.evaluate(() => window.zavEditor.problems().filter((p) => p.level !== 'warning').length);
  if (problems > 0) throw new Error(`the edited zone has ${problems} problem(s): its checks are no measure`);
  const median = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)] || 0;
  const max = (l) => (l.length ? Math.max(...l) : 0);
  const real = await page.evaluate(() => window.zavEditor.engineReal());
  // One line a figure: a name, the figure, what it measures.
  const note = real ? '' : ' (no editing engine in this build)';
  console.log(`editor, edit to view\t${median(s.editToView).toFixed(1)} ms\tfrom an edit on the plan to the engine's view of the rebuilt zone, median of ${s.editToView.length} edits (longest ${max(s.editToView).toFixed(1)} ms; the build ${median(s.build).toFixed(1)} ms)${note}`);
  console.log(`editor, a region drawn\t${drawn.editToView[0].toFixed(1)} ms\tfrom the click that closes a room drawn onto the hall's wall to the view (the build ${drawn.build[0].toFixed(1)} ms)${note}`);
  console.log(`editor, check in the worker\t${median(s.check).toFixed(0)} ms\tthe zone's checks in the page's worker; results ${median(s.checkReply).toFixed(0)} ms after the edit (longest ${max(s.checkReply).toFixed(0)} ms)${note}`);
  console.log(`editor, plan while dragging\t${s.longestDragFrame.toFixed(1)} ms\tthe longest frame of ${s.dragFrames.length} while a corner is dragged (median ${median(s.dragFrames).toFixed(1)} ms; the editor's own work in a frame ${median(s.dragWork).toFixed(1)} ms median, ${max(s.dragWork).toFixed(1)} ms longest)${note}`);
} finally {
  await browser.close();
  await server.close();
}
