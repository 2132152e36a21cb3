// What cannot be shown is said in one line on the page, in the words the tool prints, and the
// page goes on working: a damaged level, a missing tile sheet, files that are no game's.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { test, before, after } = require('node:test');
const b = require('./support');

let browser;
before(async () => {
  browser = await b.launch();
});
after(async () => {
  await browser.close();
});

// The lines vantor-tool render prints on standard error for a level, without the program's
// name: what the readers found, then the line that says the level could not be drawn.
function toolLines(level) {
  try {
    execFileSync(process.env.VANTOR_TOOL,
      ['render', path.basename(level), path.join(b.tempDir('err'), 'o.png')],
      { cwd: path.dirname(level), stdio: ['ignore', 'ignore', 'pipe'], encoding: 'latin1' });
  } catch (e) {
    return e.stderr.split('\n').filter((l) => l).map((l) => l.replace(/^vantor-tool: /, ''));
  }
  assert.fail(`vantor-tool render ${level} did not fail`);
}

test('a damaged level and files of no game: one line each, and the shown level stays', async () => {
  const { broken } = b.testGames();
  const page = await b.openPage(browser);
  assert.deepEqual(await b.loadGame(page, broken), ['BROKEN.MNI', 'GOOD.MNI']);
  assert.equal(await b.message(page),
    'BAD.STN: is not an archive; NOTES.TXT: is not a file of the game (a level, its graphics or ' +
    'an archive)');

  // Nothing is shown yet: the line says why, and nothing runs.
  await b.open(page, 'BROKEN.MNI');
  const brokenLines = toolLines(path.join(broken, 'BROKEN.MNI'));
  assert.equal(brokenLines.length, 2);
  assert.equal(await b.message(page), brokenLines[0]);
  assert.equal(await b.state(page), null);

  const good = await b.open(page, 'GOOD.MNI');
  assert.equal(good.level, 'GOOD.MNI');
  assert.equal(await b.message(page), '');
  await b.expectRenderedFrame(page, broken, 'GOOD.MNI');

  // In the running viewer the damaged level is refused in the same words, GOOD.MNI stays shown
  // and takes keys.
  await b.open(page, 'BROKEN.MNI');
  assert.equal(await b.message(page), brokenLines[0]);
  assert.match(brokenLines[0], /^BROKEN\.MNI: cell word 1079 /);
  assert.equal((await b.state(page)).level, 'GOOD.MNI');
  await page.focus('#view');
  await page.keyboard.press('F6');
  const zoomed = await b.expectRenderedFrame(page, broken, 'F6 after the refusal');
  assert.equal(zoomed.zoom, '2');

  // A name that is no file of the game.
  await b.open(page, 'NONE.MNI');
  assert.equal(await b.message(page), 'NONE.MNI: no such file');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a game without its tile sheet: the line names the sheet, and another game opens', async () => {
  const { notiles, demo } = b.testGames();
  const page = await b.openPage(browser);
  assert.deepEqual(await b.loadGame(page, notiles), ['A1.MNI']);
  await b.open(page, 'A1.MNI');
  assert.deepEqual(toolLines(path.join(notiles, 'A1.MNI')), ['TILES.MNI: cannot be read as a tile sheet',
    'A1.MNI: the graphics of its folder could not be loaded']);
  assert.equal(await b.message(page), 'TILES.MNI: cannot be read as a tile sheet');
  assert.equal(await b.state(page), null);

  // The same page takes the next game and shows its levels.
  await b.loadGame(page, demo);
  const st = await b.open(page, 'A1.MNI');
  assert.equal(st.level, 'A1.MNI');
  assert.equal(await b.message(page), '');
  await b.expectRenderedFrame(page, demo, 'the demo after the failed game');
  await page.close();
});
