// The keys the browser keeps for itself (F5, F11, F12) in the page: the menu's "Keys the
// browser keeps" does what the game binds to them. Chosen there, the position readout (F5)
// shows over the top of the picture, and chosen again it goes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageSuite, press as pressIn, quitByTheMenu, sleep } from './harness.mjs';

pageSuite('the keys the browser keeps', {}, (suite) => {
  test('the menu does what F5 does in the game: the position readout', async () => {
    const page = await suite.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const press = (key) => pressIn(page, key, 80, 120);
    // The top rows of the picture, where the readout is drawn, as the canvas shows them.
    // Rows of the picture as the canvas shows them, in short: the readout is drawn over the
    // top rows (its two first rows are its own: the game's line is drawn below them), and
    // the floor's rows near the bottom show the world (and the menu, while it is open).
    const rows = (y, h) => page.$eval('#screen', (c, y0, h0) => {
      const data = c.getContext('2d').getImageData(0, y0, 160, h0).data;
      let hash = 0;
      for (const v of data) hash = (Math.imul(hash, 31) + v) | 0;
      return `${c.width} x ${c.height} ${hash}`;
    }, y, h);
    const top = () => rows(0, 2);
    const below = () => rows(150, 40);
    // Esc, from Resume up past New game, round past Quit to "Keys the browser keeps", its
    // second line (the table's order: free the picture caches, then the readout).
    const chooseReadout = async () => {
      await press('Escape');
      for (let i = 0; i < 3; ++i) await press('ArrowUp');
      await press('Enter');
      await press('ArrowDown');
      await press('Enter');
      await sleep(400);
    };
    try {
      await page.goto(`${suite.server.url}zav.html?args=ZAV`);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      // Past the start-up's text screen, the world drawn.
      await page.waitForFunction(() => document.getElementById('screen').width === 320);
      await sleep(500);
      const without = await top(), world = await below();
      await chooseReadout();
      assert.equal(await below(), world, 'the menu has closed');
      assert.notEqual(await top(), without, 'the readout shows');
      await chooseReadout();
      assert.equal(await below(), world, 'the menu has closed');
      assert.equal(await top(), without, 'and goes when chosen again');
      await quitByTheMenu(page);
      await page.waitForFunction(() => document.title.startsWith('zav: exit'));
      assert.equal(await page.title(), 'zav: exit 0');
    } finally {
      await page.close();
    }
    assert.deepEqual(errors, []);
  });
});
