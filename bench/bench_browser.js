// The web page in headless Chromium (software rendering): the first frame after open() of a
// full level, a frame after a key (from the key's event to its frame on the canvas), and the
// size of the page's code. Prints the figures as the other benchmarks do and appends them to
// VANTOR_BENCH_FIGURES when it is set.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const b = require('../tests/browser/support');

function median(values) {
  const v = [...values].sort((x, y) => x - y);
  return v[Math.floor(v.length / 2)];
}

function figure(what, value, goal, met, reference) {
  const verdict = met === null ? '' : met ? 'met' : 'MISSED';
  return `${what.padEnd(44)} ${value.padStart(14)}   goal ${goal.padEnd(12)} ${verdict.padEnd(7)} ` +
    `reference: ${reference}`;
}

async function keyFrames(page, keys, runs) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    await page.keyboard.press(keys[i % keys.length]);
    await b.ready(page);
    times.push((await page.evaluate(() => window.vantor.timing())).lastInputMs);
  }
  return times;
}

(async () => {
  const { demo } = b.testGames();
  const browser = await b.launch();
  const lines = [];
  try {
    // A3 is a full level: 256 x 127 cells, every cell word there.
    const opens = [];
    for (let i = 0; i < 7; ++i) {
      const page = await b.openPage(browser, 1280, 760);
      await b.loadGame(page, demo);
      await b.open(page, 'A3.MNI');
      opens.push((await page.evaluate(() => window.vantor.timing())).lastOpenMs);
      await page.close();
    }
    const open = median(opens);
    lines.push(figure('web: first frame after open (full level)', `${open.toFixed(1)} ms`,
      '<= 150 ms', open <= 150, `median of 7 fresh pages, worst ${Math.max(...opens).toFixed(1)} ms`));

    const page = await b.openPage(browser, 1280, 760);
    await b.loadGame(page, demo);
    const st = await b.open(page, 'A3.MNI');
    await page.focus('#view');
    const size = `${st.width}x${st.height}`;
    const atOne = await keyFrames(page, ['ArrowRight', 'ArrowLeft', 'Tab'], 30);
    const one = median(atOne);
    lines.push(figure('web: frame after a key, zoom 1', `${one.toFixed(1)} ms`, '<= 16 ms',
      one <= 16, `median of 30 (arrows, Tab) at ${size}, worst ${Math.max(...atOne).toFixed(1)} ms`));
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Minus');
      await b.ready(page);
    }
    const atEighth = await keyFrames(page, ['ArrowRight', 'ArrowLeft', 'Tab'], 30);
    const eighth = median(atEighth);
    lines.push(figure('web: frame after a key, zoom 1/8', `${eighth.toFixed(1)} ms`, '<= 16 ms',
      eighth <= 16,
      `median of 30 at ${size}, the whole level in view, worst ${Math.max(...atEighth).toFixed(1)} ms`));
    await page.close();
  } finally {
    await browser.close();
  }

  const dir = process.env.VANTOR_PAGE;
  const bytes = ['vantor.wasm', 'vantor.js'].map((n) => fs.statSync(path.join(dir, n)).size);
  const total = bytes[0] + bytes[1];
  lines.push(figure('web: size of vantor.wasm + vantor.js', `${(total / 1048576).toFixed(2)} MB`,
    '<= 1.5 MB', total <= 1.5 * 1048576,
    `${(bytes[0] / 1024).toFixed(0)} KiB + ${(bytes[1] / 1024).toFixed(0)} KiB, uncompressed`));

  console.log('\n== bench_browser: figures ==');
  for (const l of lines) console.log(l);
  if (process.env.VANTOR_BENCH_FIGURES) {
    fs.appendFileSync(process.env.VANTOR_BENCH_FIGURES, lines.map((l) => l + '\n').join(''));
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
