// The page around the viewer: the file input and dropped files, the level buttons, the canvas
// sized to the window, the caption as the title, the report in a dialog, the keys the page
// keeps from the browser, and a page that works on after the viewer has ended.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { test, before, after } = require('node:test');
const b = require('./support');

let browser;
before(async () => {
  browser = await b.launch();
});
after(async () => {
  await browser.close();
});

async function levelButtons(page) {
  return page.$$eval('#levels button', (list) => list.map((x) => x.textContent));
}

// The canvas's size, and the room below the bar in whole pixels.
async function canvasRoom(page) {
  return page.evaluate(() => {
    const c = document.getElementById('view');
    const bar = document.getElementById('bar');
    return {
      canvas: [c.width, c.height],
      room: [Math.floor(window.innerWidth), Math.floor(window.innerHeight - bar.offsetHeight)],
    };
  });
}

test('files from the input, a level from its button, the canvas as large as the window', async () => {
  const { made } = b.testGames();
  const page = await b.openPage(browser, 700, 500);
  const input = await page.$('#open-files');
  await input.uploadFile(...b.filesOf(made).map((n) => path.join(made, n)));
  await page.waitForFunction(() => document.querySelectorAll('#levels button').length > 0);
  assert.deepEqual(await levelButtons(page), ['edge.mni', 'MADE.STN/INNER.MNI', 'WIDE.MNI']);

  await page.click('#levels button[data-level="WIDE.MNI"]');
  await page.waitForFunction(() => window.vantor.state() !== null);
  await b.ready(page);
  assert.equal(await page.title(), 'VANTOR Level Viewer v1.1 - WIDE.MNI');
  let size = await canvasRoom(page);
  assert.deepEqual(size.canvas, size.room);
  await b.expectRenderedFrame(page, made, 'WIDE.MNI from its button');

  // The window grows, and shrinks below the viewer's smallest window.
  for (const [w, h] of [[1001, 703], [150, 200]]) {
    await page.setViewport({ width: w, height: h });
    await page.waitForFunction((want) => window.vantor.state().width === want,
      {}, Math.max(w, 160));
    const st = await b.expectRenderedFrame(page, made, `window ${w}x${h}`);
    size = await canvasRoom(page);
    assert.deepEqual([st.width, st.height],
      [Math.max(size.room[0], 160), Math.max(size.room[1], 120)]);
  }
  await page.close();
});

test('dropped files are a game too', async () => {
  const { demo } = b.testGames();
  const page = await b.openPage(browser);
  const files = b.filesOf(demo).map((name) => ({
    name, data: require('node:fs').readFileSync(path.join(demo, name)).toString('base64'),
  }));
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const f of list) {
      transfer.items.add(new File([Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0))], f.name));
    }
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
      cancelable: true }));
  }, files);
  await page.waitForFunction(() => window.vantor.levels().length === 6);
  assert.deepEqual(await levelButtons(page), await page.evaluate(() => window.vantor.levels()));
  await page.close();
});

test('the keys of the viewer stay in the page; F1 shows the report; Escape ends the viewer', async () => {
  const { demo } = b.testGames();
  const page = await b.openPage(browser);
  await b.loadGame(page, demo);
  await b.open(page, 'A1.MNI');
  await page.focus('#view');
  await page.evaluate(() => {
    window.seen = [];
    window.addEventListener('keydown', (e) => window.seen.push([e.code, e.defaultPrevented]));
    window.addEventListener('wheel', (e) => window.seen.push(['wheel', e.defaultPrevented]));
  });
  for (const key of ['Tab', 'F5', 'KeyQ']) {
    await page.keyboard.press(key);
    await b.ready(page);
  }
  await page.mouse.move(100, 200);
  await page.keyboard.down('Control');
  await page.mouse.wheel({ deltaY: -100 });
  await page.keyboard.up('Control');
  await b.ready(page);
  const seen = await page.evaluate(() => window.seen.filter((s) => s[0] !== 'ControlLeft'));
  assert.deepEqual(seen, [['Tab', true], ['F5', true], ['KeyQ', false], ['wheel', true]]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'view');
  await b.expectRenderedFrame(page, demo, 'after Tab, F5 and Ctrl+wheel');

  await page.keyboard.press('F1');
  await page.waitForSelector('#report[open]');
  assert.equal(await page.$eval('#report-text', (e) => e.textContent), b.levelReport(demo, 'A1.MNI'));
  assert.equal(await page.$eval('#report-title', (e) => e.textContent),
    'VANTOR Level Viewer v1.1 - A1.MNI');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#report:not([open])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'view');
  await page.keyboard.press('F6');
  assert.equal((await b.expectRenderedFrame(page, demo, 'F6 after the report')).zoom, '2');

  // Escape without the help panel ends the viewer, as on the desktop; the page opens the next
  // level all the same.
  await page.keyboard.press('Escape');
  await b.ready(page);
  const st = await b.open(page, 'A2.MNI');
  assert.equal(st.level, 'A2.MNI');
  await b.expectRenderedFrame(page, demo, 'A2 after Escape');
  assert.deepEqual(page.errors, []);
  await page.close();
});
