// What the browser tests share: headless Chromium showing the page from build/web (served to
// it by the test itself, with no network), the games they load, the canvas's pixels, and the
// frame vantor-tool render draws for the state the page reports.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const PAGE = process.env.VANTOR_PAGE;
const TOOL = process.env.VANTOR_TOOL;
const GAMES = process.env.VANTOR_GAMES;
const CHROMIUM = process.env.VANTOR_CHROMIUM || '/usr/bin/chromium';
const TMP = process.env.VANTOR_TEST_TMP || os.tmpdir();
// The page's address; every request is answered from build/web, none leaves the browser.
const ORIGIN = 'http://127.0.0.1:9';

function tempDir(tag) {
  fs.mkdirSync(TMP, { recursive: true });
  return fs.mkdtempSync(path.join(TMP, tag + '-'));
}

// The demo game and the games the tests make, written once per test file.
let games = null;
function testGames() {
  if (!games) {
    const dir = tempDir('games');
    execFileSync(TOOL, ['make-demo', path.join(dir, 'demo')]);
    execFileSync(GAMES, [dir]);
    games = {
      demo: path.join(dir, 'demo'),
      made: path.join(dir, 'made'),
      broken: path.join(dir, 'broken'),
      notiles: path.join(dir, 'notiles'),
    };
  }
  return games;
}

async function launch() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: CHROMIUM, headless: true, args, userDataDir: tempDir('profile'),
  });
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// A new tab showing the page at width x height CSS pixels; every error of the page fails.
async function openPage(browser, width = 800, height = 600) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = new URL(request.url());
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    const file = path.join(PAGE, name);
    if (url.origin !== ORIGIN || name.includes('/') || !fs.existsSync(file)) {
      request.respond({ status: 404, body: '' });
      return;
    }
    request.respond({ status: 200, contentType: TYPES[path.extname(file)] || 'application/octet-stream',
      body: fs.readFileSync(file) });
  });
  await page.setViewport({ width, height });
  await page.goto(ORIGIN + '/');
  await page.waitForFunction(() => window.vantor !== undefined);
  return page;
}

// Every file under `dir`, by its path inside it.
function filesOf(dir, prefix = '') {
  const out = [];
  for (const entry of fs.readdirSync(path.join(dir, prefix), { withFileTypes: true })) {
    const name = prefix ? prefix + '/' + entry.name : entry.name;
    if (entry.isDirectory()) out.push(...filesOf(dir, name));
    else out.push(name);
  }
  return out;
}

// Gives the page the game in `dir` through window.vantor.loadFiles; returns levels().
async function loadGame(page, dir) {
  const files = filesOf(dir).map((name) => ({
    name, data: fs.readFileSync(path.join(dir, name)).toString('base64'),
  }));
  return page.evaluate(async (list) => {
    const decoded = list.map((f) => ({
      name: f.name, data: Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0)),
    }));
    return window.vantor.loadFiles(decoded);
  }, files);
}

const state = (page) => page.evaluate(() => window.vantor.state());
const ready = (page) => page.evaluate(() => window.vantor.ready());
const message = (page) => page.$eval('#message', (e) => e.textContent);

async function open(page, name) {
  await page.evaluate((n) => window.vantor.open(n), name);
  return state(page);
}

// The canvas's pixels, RGBA, row by row.
async function canvasPixels(page) {
  const shot = await page.evaluate(() => {
    const c = document.getElementById('view');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  return { width: shot.width, height: shot.height, data: Buffer.from(shot.data, 'base64') };
}

// The pixels of a PNG as RGBA (colour types 2 and 6 at 8 bits a channel, type 3 at 1, 2, 4 or
// 8 bits a pixel, no interlacing: what vantor-tool writes).
function decodePng(bytes) {
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0, palette = null, alpha = null;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      assert.ok(depth === 8 || (type === 3 && [1, 2, 4].includes(depth)),
        `a PNG of 8 bits a channel or a palette of 1, 2, 4 or 8 bits, not ${depth} of type ${type}`);
      assert.equal(body[12], 0, 'a PNG without interlacing');
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') alpha = body;
    else if (kind === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[type];
  assert.ok(channels, 'a PNG of colour type 2, 3 or 6');
  const raw = zlib.inflateSync(Buffer.concat(idat));
  // Filters work on bytes, a pixel's bytes apart (one byte below 8 bits).
  const stride = Math.ceil((width * channels * depth) / 8);
  const step = Math.max(1, (channels * depth) / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= step ? rows[y * stride + x - step] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= step && y > 0 ? rows[(y - 1) * stride + x - step] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 255;
    }
  }
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    if (channels === 1) {
      const x = i % width, y = (i - x) / width;
      const bit = x * depth;
      const k = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      data[4 * i] = palette[3 * k];
      data[4 * i + 1] = palette[3 * k + 1];
      data[4 * i + 2] = palette[3 * k + 2];
      data[4 * i + 3] = alpha && k < alpha.length ? alpha[k] : 255;
    } else {
      for (let ch = 0; ch < 3; ++ch) data[4 * i + ch] = rows[channels * i + ch];
      data[4 * i + 3] = channels === 4 ? rows[4 * i + 3] : 255;
    }
  }
  return { width, height, data };
}

// The file vantor-tool reads for a level the page names: its path in the game, through an
// archive as through a folder.
function levelFile(gameDir, name) {
  return path.join(gameDir, name);
}

// vantor-tool render of the state the page reports, as RGBA pixels.
function renderState(gameDir, st) {
  const out = path.join(tempDir('render'), 'frame.png');
  const args = ['render', levelFile(gameDir, st.level), out, '--size', `${st.width},${st.height}`,
    '--zoom', st.zoom, '--mode', String(st.mode), '--view', `${st.col},${st.row}`];
  if (st.grid) args.push('--grid');
  if (st.highlight !== null) args.push('--highlight', String(st.highlight));
  if (st.inspect !== null) args.push('--inspect', st.inspect === 'none' ? 'none' : st.inspect.join(','));
  if (st.help !== null) args.push('--keys-page', String(st.help));
  if (st.folderEnd !== null) args.push('--folder-end', st.folderEnd);
  if (st.backdrop) args.push('--backdrop');
  if (st.attributes) args.push('--attributes');
  execFileSync(TOOL, args, { stdio: ['ignore', 'ignore', 'ignore'] });
  const frame = decodePng(fs.readFileSync(out));
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  return { frame, args };
}

// The canvas shows exactly the frame vantor-tool render draws for the page's state.
async function expectRenderedFrame(page, gameDir, step) {
  await ready(page);
  const st = await state(page);
  const shown = await canvasPixels(page);
  const { frame, args } = renderState(gameDir, st);
  const where = `${step}: ${JSON.stringify(st)}`;
  assert.deepEqual([shown.width, shown.height], [frame.width, frame.height], where);
  if (!shown.data.equals(frame.data)) {
    let differing = 0, first = -1;
    for (let i = 0; i < frame.data.length; i += 4) {
      if (shown.data.readUInt32BE(i) !== frame.data.readUInt32BE(i)) {
        if (first < 0) first = i / 4;
        ++differing;
      }
    }
    assert.fail(`${where}: ${differing} pixels differ from vantor-tool ${args.join(' ')}, ` +
      `the first at ${first % frame.width},${Math.floor(first / frame.width)}`);
  }
  assert.deepEqual(page.errors, [], where);
  return st;
}

// The level report as vantor-tool info prints it, without its last line feed.
function levelReport(gameDir, name) {
  return execFileSync(TOOL, ['info', levelFile(gameDir, name)], { encoding: 'latin1' })
    .replace(/\n$/, '');
}

module.exports = {
  testGames, launch, openPage, loadGame, state, ready, message, open, canvasPixels,
  expectRenderedFrame, levelReport, tempDir, filesOf,
};
