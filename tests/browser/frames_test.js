// Every frame the page shows is the frame vantor-tool render draws for the state it reports:
// levels loose and inside archives, of the demo game and of a game made by the tests, through
// keys, the wheel, dragging, every zoom step and the overlays.
'use strict';

const assert = require('node:assert/strict');
const { test, before, after } = require('node:test');
const b = require('./support');

let browser;
before(async () => {
  browser = await b.launch();
});
after(async () => {
  await browser.close();
});

// Where canvas pixel (x, y) is on the page.
async function canvasPoint(page, x, y) {
  const box = await (await page.$('#view')).boundingBox();
  return { x: box.x + x + 0.5, y: box.y + y + 0.5 };
}
async function moveTo(page, x, y) {
  const p = await canvasPoint(page, x, y);
  await page.mouse.move(p.x, p.y);
}
async function press(page, key) {
  await page.keyboard.press(key);
}
async function withKey(page, modifier, action) {
  await page.keyboard.down(modifier);
  await action();
  await page.keyboard.up(modifier);
}

// The inputs of a walk through a level, each followed by a comparison of the frames. `check`,
// when given, says what the step must have changed.
const walk = [
  ['Right', (p) => press(p, 'ArrowRight'), (s, t) => assert.ok(t.col > s.col)],
  ['Down', (p) => press(p, 'ArrowDown'), (s, t) => assert.ok(t.row > s.row)],
  ['Left', (p) => press(p, 'ArrowLeft'), (s, t) => assert.ok(t.col < s.col)],
  ['wheel down', async (p) => {
    await moveTo(p, 200, 150);
    await p.mouse.wheel({ deltaY: 100 });
  }, (s, t) => assert.ok(t.row > s.row)],
  ['Shift+wheel', (p) => withKey(p, 'Shift', () => p.mouse.wheel({ deltaY: 100 })),
    (s, t) => assert.ok(t.col > s.col)],
  ['wheel up', (p) => p.mouse.wheel({ deltaY: -100 }), (s, t) => assert.ok(t.row < s.row)],
  ['Ctrl+wheel up', (p) => withKey(p, 'Control', () => p.mouse.wheel({ deltaY: -100 })),
    (s, t) => assert.equal(t.zoom, '2')],
  ['Ctrl+wheel down', (p) => withKey(p, 'Control', () => p.mouse.wheel({ deltaY: 100 })),
    (s, t) => assert.equal(t.zoom, '1')],
  ['drag', async (p) => {
    await moveTo(p, 300, 200);
    await p.mouse.down();
    await moveTo(p, 250, 180);
    await moveTo(p, 200, 150);
    await p.mouse.up();
  }, (s, t) => assert.ok(t.col > s.col && t.row > s.row)],
  ['F7', (p) => press(p, 'F7'), (s, t) => assert.equal(t.zoom, '3')],
  ['F8', (p) => press(p, 'F8'), (s, t) => assert.equal(t.zoom, '4')],
  ['F6', (p) => press(p, 'F6'), (s, t) => assert.equal(t.zoom, '2')],
  ['F5', (p) => press(p, 'F5'), (s, t) => assert.equal(t.zoom, '1')],
  ['-', (p) => press(p, 'Minus'), (s, t) => assert.equal(t.zoom, '1/2')],
  ['- again', (p) => press(p, 'Minus'), (s, t) => assert.equal(t.zoom, '1/4')],
  ['- to 1/8', (p) => press(p, 'Minus'), (s, t) => assert.equal(t.zoom, '1/8')],
  ['Right at 1/8', (p) => press(p, 'ArrowRight')],
  ['G at 1/8', (p) => press(p, 'KeyG'), (s, t) => assert.equal(t.grid, true)],
  ['+', (p) => withKey(p, 'Shift', () => press(p, 'Equal')), (s, t) => assert.equal(t.zoom, '1/4')],
  ['=', (p) => press(p, 'Equal'), (s, t) => assert.equal(t.zoom, '1/2')],
  ['keypad +', (p) => press(p, 'NumpadAdd'), (s, t) => assert.equal(t.zoom, '1')],
  ['G off', (p) => press(p, 'KeyG'), (s, t) => assert.equal(t.grid, false)],
  ['Tab', (p) => press(p, 'Tab'), (s, t) => assert.equal(t.mode, 1)],
  ['Tab again', (p) => press(p, 'Tab'), (s, t) => assert.equal(t.mode, 2)],
  ['I', async (p) => {
    await moveTo(p, 44, 36);
    await press(p, 'KeyI');
  }, (s, t) => assert.ok(Array.isArray(t.inspect))],
  ['pointer moves', (p) => moveTo(p, 120, 90), (s, t) => assert.notDeepEqual(t.inspect, s.inspect)],
  ['Tab back to sprites', (p) => press(p, 'Tab'), (s, t) => assert.equal(t.mode, 0)],
  ['I off', (p) => press(p, 'KeyI'), (s, t) => assert.equal(t.inspect, null)],
  ['B', (p) => press(p, 'KeyB'), (s, t) => assert.equal(t.backdrop, true)],
  ['A over the backdrop', (p) => press(p, 'KeyA'), (s, t) => assert.equal(t.attributes, true)],
  ['Right with both', (p) => press(p, 'ArrowRight')],
  ['B off', (p) => press(p, 'KeyB'), (s, t) => assert.equal(t.backdrop, undefined)],
  ['A off', (p) => press(p, 'KeyA'), (s, t) => assert.equal(t.attributes, undefined)],
  ['H', (p) => press(p, 'KeyH'), (s, t) => assert.equal(t.help, 1)],
  ['Escape closes the help', (p) => press(p, 'Escape'), (s, t) => assert.equal(t.help, null)],
  ['PageUp', (p) => press(p, 'PageUp'), (s, t) => assert.notEqual(t.level, s.level)],
  ['PageDown', (p) => press(p, 'PageDown'), (s, t) => assert.notEqual(t.level, s.level)],
];

async function walkThrough(page, game, steps) {
  let before = await b.expectRenderedFrame(page, game, 'opened');
  for (const [label, input, check] of steps) {
    await input(page);
    const after = await b.expectRenderedFrame(page, game, label);
    if (check) check(before, after);
    before = after;
  }
}

test('the demo game: a loose level through every input, then one inside the archive', async () => {
  const { demo } = b.testGames();
  const page = await b.openPage(browser);
  const levels = await b.loadGame(page, demo);
  assert.deepEqual(levels, ['A1.MNI', 'A2.MNI', 'A3.MNI', 'DEMO.VOL/A1.MNI', 'DEMO.VOL/A2.MNI',
    'DEMO.VOL/A3.MNI']);
  // A2 is 128 cells wide: there is room to scroll every way, and a level before and after it.
  const st = await b.open(page, 'A2.MNI');
  assert.equal(st.level, 'A2.MNI');
  assert.equal(await page.title(), 'VANTOR Level Viewer v1.1 - A2.MNI');
  await page.focus('#view');
  await walkThrough(page, demo, walk);

  await b.open(page, 'DEMO.VOL/A3.MNI');
  await walkThrough(page, demo, [
    ['Right', (p) => press(p, 'ArrowRight')],
    ['F6', (p) => press(p, 'F6')],
    ['I', (p) => press(p, 'KeyI')],
    ['PageDown at the last: the band says so', (p) => press(p, 'PageDown'),
      (s, t) => assert.equal(t.folderEnd, 'last')],
    ['I off: the next key ends the notice', (p) => press(p, 'KeyI'),
      (s, t) => assert.equal(t.folderEnd, null)],
    // Without the band the caption says it, and the frame stays as it is.
    ['PageDown at the last', async (p) => {
      await press(p, 'PageDown');
      await b.ready(p);
      assert.equal(await p.title(),
        'VANTOR Level Viewer v1.1 - A3.MNI - last level of the folder');
    }, (s, t) => assert.equal(t.level, 'DEMO.VOL/A3.MNI')],
  ]);
  await page.close();
});

test('a game made by the tests: case-blind order, an archive with its own tiles, clicks', async () => {
  const { made } = b.testGames();
  const page = await b.openPage(browser);
  assert.deepEqual(await b.loadGame(page, made), ['edge.mni', 'MADE.STN/INNER.MNI', 'WIDE.MNI']);

  await b.open(page, 'edge.mni');
  await page.focus('#view');
  await walkThrough(page, made, [
    // An actor of type 31 stands on cell 0,0.
    ['click on an actor', async (p) => {
      await moveTo(p, 3, 3);
      await p.mouse.down();
      await p.mouse.up();
    }, (s, t) => assert.equal(t.highlight, 31)],
    ['click on a cell without one', async (p) => {
      await moveTo(p, 300, 300);
      await p.mouse.down();
      await p.mouse.up();
    }, (s, t) => assert.equal(t.highlight, null)],
    ['H in a small zoom', (p) => press(p, 'F8')],
    ['B', (p) => press(p, 'KeyB'), (s, t) => assert.equal(t.backdrop, true)],
    ['A over the backdrop', (p) => press(p, 'KeyA'), (s, t) => assert.equal(t.attributes, true)],
    ['Right with both', (p) => press(p, 'ArrowRight')],
    ['B off', (p) => press(p, 'KeyB'), (s, t) => assert.equal(t.backdrop, undefined)],
    ['A off', (p) => press(p, 'KeyA'), (s, t) => assert.equal(t.attributes, undefined)],
    ['H', (p) => press(p, 'KeyH'), (s, t) => assert.equal(t.help, 1)],
  ]);

  await b.open(page, 'WIDE.MNI');
  await walkThrough(page, made, [
    ['zoom out to 1/8', async (p) => {
      // From zoom 4 (F8 in the level before: the zoom stays). Each press is a step once the
      // frame of the last one is drawn (presses within one pass of the loop make one step, as
      // on the desktop).
      await press(p, 'F5');
      for (let i = 0; i < 3; ++i) {
        await press(p, 'Minus');
        await b.ready(p);
      }
    }, (s, t) => assert.equal(t.zoom, '1/8')],
    ['G', (p) => press(p, 'KeyG')],
  ]);

  // The level in the archive is drawn with the archive's own tiles.
  const inner = await b.open(page, 'MADE.STN/INNER.MNI');
  assert.equal(inner.level, 'MADE.STN/INNER.MNI');
  await walkThrough(page, made, [['Down', (p) => press(p, 'ArrowDown')]]);
  await page.close();
});

test('a held arrow repeats, as on the desktop, and stops when it is let go', async () => {
  const { demo } = b.testGames();
  const page = await b.openPage(browser);
  await b.loadGame(page, demo);
  const start = await b.open(page, 'A3.MNI');
  await page.focus('#view');
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction((col) => window.vantor.state().col >= col + 3 * 2, {}, start.col);
  await page.keyboard.up('ArrowRight');
  await b.ready(page);
  const held = await b.state(page);
  // No step after the release: the next frames show the same place.
  await press(page, 'KeyG');
  const after = await b.expectRenderedFrame(page, demo, 'G after the release');
  assert.equal(after.col, held.col);
  await page.close();
});
