// Saved games in the page: a quick save is kept in the browser's storage, and a page
// opened again loads it with F9 and goes on to the very picture the saving run ended on.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { comparePictures, decodedColours, pageSuite, runPage, sourceDir, webBuild } from './harness.mjs';

pageSuite('saved games in the page', {}, (suite) => {
  before(() => {
    // F9 early (nothing to load in a fresh browser; the page opened again loads), F6 later.
    const demo = readFileSync(join(sourceDir, 'content/demos/door3.txt'), 'utf8');
    writeFileSync(join(suite.work.dir, 'saves.txt'), `${demo}\n50 down f9\n51 up f9\n300 down f6\n301 up f6\n`);
    copyFileSync(join(webBuild, 'ZAV.DAT'), join(suite.work.dir, 'ZAV.DAT'));
  });

  test('a quick save survives the page and loads to the same frames', async () => {
    const args = (shot) => ['DOOR3', '-headless', '-script', 'saves.txt', '-saves', 'slots', '-frames', '600', '-shot', shot];
    const saving = await runPage(suite.browser, suite.server.url, args('saving.png'));
    const loading = await runPage(suite.browser, suite.server.url, args('loading.png'));
    try {
      assert.equal(saving.status, 0, saving.console);
      assert.equal(loading.status, 0, loading.console);
      assert.deepEqual([...saving.errors, ...loading.errors], []);
      assert.match(saving.console, /cannot read the save slots\/quick\.sav/, 'a fresh browser has no quick save');
      assert.doesNotMatch(loading.console, /cannot read the save/, 'the page opened again found it');
      const frames = (text) => text.match(/Total frames drawn: (\d+)/)?.[1];
      assert.equal(frames(loading.console), frames(saving.console));
      const a = await decodedColours(loading.page, saving.shot);
      const b = await decodedColours(loading.page, loading.shot);
      const compared = comparePictures(a, b);
      assert.ok(compared.sameSize);
      assert.ok(compared.colours > 16, 'the picture shows the world');
      assert.equal(compared.differing, 0, 'pixels that differ from the saving run');
    } finally {
      await saving.page.close();
      await loading.page.close();
    }
  });
});
