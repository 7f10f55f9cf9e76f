// The guide's pictures of the zone editor (docs/screenshots/editor-*.png), taken in
// headless Chromium from the web build:
//   node tests/web/editor-screenshots.mjs
import { join } from 'node:path';
import { launch, openEditor, serve, sleep, sourceDir } from './harness.mjs';

const out = (name) => join(sourceDir, 'docs/screenshots', `editor-${name}.png`);
const server = await serve();
const browser = await launch();
try {
  const page = await openEditor(browser, server.url, { height: 860 });
  await sleep(1500);
  await page.screenshot({ path: out('overview') });

  const click = async (x, y) => {
    const s = await page.evaluate((a, b) => window.zavEditor.toScreen(a, b), x, y);
    await page.mouse.click(s.x, s.y);
    await sleep(40);
  };
  await page.evaluate(() => window.zavEditor.centre(90, 120, 1.1));
  await page.click('input[name=tool][value=draw]');
  for (const [x, y] of [[0, 32], [-128, 32], [-128, 96], [0, 96], [0, 32]]) await click(x, y);
  for (const [x, y] of [[-96, 48], [-32, 48], [-32, 80], [-96, 80], [-96, 48]]) await click(x, y);
  await page.click('input[name=tool][value=select]');
  await page.evaluate(() => window.zavEditor.editKey('region', 'room2', 'floorHeight', -16));
  await page.evaluate(() => window.zavEditor.setPose({ x: 40, y: 64, z: null, angle: 180, pitch: -20 }));
  await click(-64, 64);
  await sleep(800);
  await page.screenshot({ path: out('draw') });

  await page.evaluate(() => window.zavEditor.chooseTexture('BRICK'));
  const box = await (await page.$('#view')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height * 0.3);
  await sleep(800);
  await page.screenshot({ path: out('paint') });
} finally {
  await browser.close();
  await server.close();
}
