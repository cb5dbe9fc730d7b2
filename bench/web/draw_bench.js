'use strict';
// The generated tree in headless Chromium against floors timed in the same run:
//  1. drawing a 10,001-entry site with closed sections (every folder closed at start), every
//     feature on, against jsTree 3.3.17 (npm, bench/web/node_modules, a floor only) drawing the
//     same tree with the same open folders on the same page; goal: at most 0.8 of jsTree's
//     time. With --open also, without a goal: the same site with the folders it marks opened open;
//  2. a real mouse click that opens a folder of 999 children, on fresh pages, from the input
//     to the next frame (Event Timing); goal: 16 ms or less in at least 9 of 10 clicks;
//  3. the arrow keys moving the focus over 10,000 shown rows; goal: every key within a frame.
//
//   node bench/web/draw_bench.js [--runs=10] [--only=draw|click|keys] [--open]
//
// Needs tests/browser/node_modules and bench/web/node_modules (npm install in each; setup.sh
// installs the first), a built web_bench and dendrix-cli (found in build/, or set WEB_BENCH
// and DENDRIX_CLI).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(root, 'tests', 'browser', 'node_modules', 'playwright-core'));
const { dnx } = require(path.join(root, 'tests', 'browser', 'dnx.js'));

const arg = (name, fallback) => {
  const found = process.argv.find((a) => a.startsWith(`--${name}=`));
  return found ? found.slice(name.length + 3) : fallback;
};
const runs = Number(arg('runs', 10));
const buildDir = arg('build', process.env.DENDRIX_BUILD_DIR || path.join(root, 'build'));
const webBench = process.env.WEB_BENCH || path.join(buildDir, 'bench', 'web', 'web_bench');
const cli = process.env.DENDRIX_CLI || path.join(buildDir, 'app', 'dendrix-cli');
const jstreeDir = path.join(__dirname, 'node_modules', 'jstree', 'dist');
const jqueryFile = path.join(__dirname, 'node_modules', 'jquery', 'dist', 'jquery.min.js');
const chromiumArgs = ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

const marker = '<script>initializeDocument()</script>';
const measure = '<script>document.getElementById("menu").offsetHeight; window.drawnAt = performance.now();</script>';
const shippedPage = fs.readFileSync(path.join(root, 'resources', 'out', 'index.html'), 'utf8');
if (!shippedPage.includes(marker)) throw new Error('index.html no longer has the expected tree call');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dendrix-draw-'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A project file in the work folder; `open` lists the absolute indexes marked opened.
function writeDnx(name, nodes, open = []) {
  const file = path.join(work, name);
  fs.writeFileSync(file, dnx(nodes, { open }));
  return file;
}

// The out folder of a project, with the shipped page timed where the tree ends. With
// `remember`, the script keeps open folders across pages (the project option's line).
function outFolder(dnx, remember) {
  const dir = fs.mkdtempSync(path.join(work, 'out-'));
  fs.cpSync(path.join(root, 'resources', 'out'), dir, { recursive: true });
  execFileSync(cli, ['build', dnx, '--out', dir]);
  if (remember) fs.appendFileSync(path.join(dir, 'Ramulet.js'), 'REMEMBERFOLDERS=1;\r\n');
  fs.writeFileSync(path.join(dir, 'tree.html'), shippedPage.replace(marker, `${marker}\n${measure}`));
  return dir;
}

async function timeLoad(context, url, rowSelector) {
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => window.drawnAt !== undefined, null, { timeout: 120000 });
  const ms = await page.evaluate(() => window.drawnAt);
  const rows = await page.evaluate((sel) => [...document.querySelectorAll(sel)].filter((e) => e.offsetHeight > 0).length,
    rowSelector);
  await page.close();
  return { ms, rows };
}

// The same tree for jsTree: captions as text, links, targets, icons and the folders that the
// generated tree shows open after its start-up.
async function writeJstreePage(context, dir) {
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(dir, 'tree.html')).href, { waitUntil: 'load', timeout: 120000 });
  const data = await page.evaluate(() => {
    const node = (e) => {
      const out = { text: String(e.desc) };
      if (e.children) {
        if (e.hreference) out.a_attr = { href: e.hreference, target: TFRAME };
        out.state = { opened: e.isOpen };
        out.children = e.children.map(node);
      } else {
        if (e.url) out.a_attr = { href: e.url, target: TFRAME };
        out.icon = 'ftv2doc.gif';
      }
      return out;
    };
    return [node(foldersTree)];
  });
  await page.close();
  fs.copyFileSync(jqueryFile, path.join(dir, 'jquery.min.js'));
  fs.copyFileSync(path.join(jstreeDir, 'jstree.min.js'), path.join(dir, 'jstree.min.js'));
  fs.cpSync(path.join(jstreeDir, 'themes'), path.join(dir, 'themes'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'jstree-data.js'), `var treeData = ${JSON.stringify(data)};\n`);
  const head = '<link rel="stylesheet" href="themes/default/style.min.css"><script src="jquery.min.js"></script>'
    + '<script src="jstree.min.js"></script><script src="jstree-data.js"></script>';
  const tree = '<div id="jt"></div><script>$("#jt").on("ready.jstree", function () { document.getElementById("menu")'
    + '.offsetHeight; window.drawnAt = performance.now(); }).jstree({ core: { data: treeData } });</script>';
  fs.writeFileSync(path.join(dir, 'jstree.html'), shippedPage.replace('<script src="Ramulet.js"></script>', head)
    .replace(marker, tree));
}

// The generated site with every folder closed at start: only the root's children are shown.
function closedSections() {
  const text = fs.readFileSync(path.join(work, 'site.dnx'), 'latin1');
  const closed = text.replace(/(OpenFolders \* ----\/\r\n)([\s\S]*?)(\/---- \* DNXP Opt)/,
    (m, head, states, tail) => head + states.replace(/^1$/mg, '0') + tail);
  const file = path.join(work, 'closed.dnx');
  fs.writeFileSync(file, closed, 'latin1');
  return file;
}

async function drawAgainstJstree(browser, project) {
  const dir = outFolder(project, true);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await writeJstreePage(context, dir);
  const treeUrl = pathToFileURL(path.join(dir, 'tree.html')).href;
  const jstreeUrl = pathToFileURL(path.join(dir, 'jstree.html')).href;
  await timeLoad(context, treeUrl, '#menu table[id]');  // warm-up, so that both come from the cache
  await timeLoad(context, jstreeUrl, '#jt li');
  const tree = [];
  const floor = [];
  let shown = [0, 0];
  for (let r = 0; r < runs; r++) {
    const t = await timeLoad(context, treeUrl, '#menu table[id]');
    const j = await timeLoad(context, jstreeUrl, '#jt li');
    tree.push(t.ms);
    floor.push(j.ms);
    shown = [t.rows, j.rows];
  }
  await context.close();
  return { tree: median(tree), floor: median(floor), shown };
}

// Opening a closed folder of 999 children with a real mouse click on a fresh page. The
// browser reports input-to-next-frame durations of 16 ms and more (in 8 ms steps); a click
// without an entry came within 16 ms.
async function openBigFolder(browser) {
  const nodes = [[0, 'Home', 'f', 'index.html']];
  for (let f = 0; f < 3; f++) nodes.push([1, `Folder ${f}`, 'f', '']);
  nodes.push([1, 'Big folder', 'f', 'big.html']);
  for (let c = 0; c < 999; c++) {
    nodes.push([2, `Document number ${c}`, 'd', `docs/page-${c}.html`, '0', c % 10 ? '' : `ftv2doc_${1 + (c % 3)}.gif`]);
  }
  nodes.push([1, 'Last', 'd', 'last.html']);
  const dir = outFolder(writeDnx('big.dnx', nodes), true);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const clicks = [];
  for (let r = 0; r < runs; r++) {
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(dir, 'tree.html')).href, { waitUntil: 'load' });
    await page.waitForTimeout(300);
    const box = await page.locator('#nodeIcon4').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForTimeout(300);
    clicks.push(await page.evaluate(() => new Promise((resolve) => {
      if (indexOfEntries[4].isOpen !== true) throw new Error('folder did not open');
      new PerformanceObserver((list) => {
        const e = list.getEntries().find((x) => x.name === 'mousedown' || x.name === 'pointerdown');
        resolve(e ? e.duration : 0);
      }).observe({ type: 'event', buffered: true, durationThreshold: 16 });
      setTimeout(() => resolve(0), 1000);
    })));
    // All 999 rows are drawn a moment later.
    await page.waitForFunction(() => document.querySelectorAll('#menu table[id]').length === 1005, null, { timeout: 120000 }).catch(async () => { throw new Error(`rows drawn: ${await page.evaluate(() => document.querySelectorAll('#menu table[id]').length)}`); });
    await page.close();
  }
  await context.close();
  return clicks;
}

// Arrow keys over 10,000 shown rows: 100 open folders of 99 documents each.
async function keysOverShownRows(browser) {
  const nodes = [[0, 'Home', 'f', 'index.html']];
  const open = [];
  for (let f = 0; f < 100; f++) {
    open.push(nodes.length);
    nodes.push([1, `Section ${f}`, 'f', `s${f}/index.html`]);
    for (let d = 0; d < 99; d++) nodes.push([2, `Page ${f}.${d}`, 'd', `s${f}/p${d}.html`]);
  }
  const dir = outFolder(writeDnx('shown.dnx', nodes, open), true);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(dir, 'tree.html')).href, { waitUntil: 'load', timeout: 120000 });
  const shown = await page.evaluate(() => [...document.querySelectorAll('#menu table[id]')].filter((t) => t.offsetHeight > 0).length);
  await page.keyboard.press('Tab');
  const keys = [];
  for (let i = 0; i < 150; i++) keys.push('ArrowDown');
  keys.push('End', 'ArrowUp', 'ArrowUp', 'Home', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'ArrowLeft', 'ArrowRight');
  for (let i = 0; i < 40; i++) keys.push('ArrowDown');
  keys.push('p', 'End');
  for (let i = 0; i < 40; i++) keys.push('ArrowUp');
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  }
  await page.waitForTimeout(300);
  const slow = await page.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((list) => resolve(list.getEntries().filter((x) => x.name === 'keydown' && x.duration > 16).map((x) => x.duration)))
      .observe({ type: 'event', buffered: true, durationThreshold: 16 });
    setTimeout(() => resolve([]), 1000);
  }));
  const focusedRow = await page.evaluate(() => document.activeElement.closest('table').id);
  await context.close();
  return { shown, keys: keys.length, slow, focusedRow };
}

async function main() {
  execFileSync(webBench, ['--project', '10001', path.join(work, 'site.dnx')]);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
  try {
    const part = process.argv.find((a) => a.startsWith('--only='))?.slice(7);
    const run = async (name, fn, fallback) => {
      if (part && part !== name) return fallback;
      console.error(`${name}...`);
      return fn(browser);
    };
    const none = { tree: NaN, floor: NaN, shown: [0, 0] };
    const draw = await run('draw', (b) => drawAgainstJstree(b, closedSections()), none);
    const ratio = draw.tree / draw.floor;
    console.log('Drawing 10,001 entries with closed sections (median of %d loads, navigation start to laid-out '
      + 'tree): Dendrix %s ms (%d rows shown), jsTree 3.3.17 %s ms (%d rows shown), ratio %s (goal <= 0.80)',
    runs, draw.tree.toFixed(1), draw.shown[0], draw.floor.toFixed(1), draw.shown[1], ratio.toFixed(2));
    const drawOpen = process.argv.includes('--open')
      ? await run('draw', (b) => drawAgainstJstree(b, path.join(work, 'site.dnx')), none) : null;
    if (drawOpen) {
      console.log('  the same site with the folders it marks opened open: Dendrix %s ms (%d rows shown), jsTree %s ms '
        + '(%d rows shown), ratio %s (no goal)', drawOpen.tree.toFixed(1), drawOpen.shown[0], drawOpen.floor.toFixed(1),
      drawOpen.shown[1], (drawOpen.tree / drawOpen.floor).toFixed(2));
    }
    const clicks = await run('click', openBigFolder, []);
    const keys = await run('keys', keysOverShownRows, { shown: 0, keys: 0, slow: [], focusedRow: '' });
    const fast = clicks.filter((c) => c <= 16).length;
    console.log('Opening a folder of 999 children, %d fresh pages, mouse-down to next frame: %s ms; %d of %d within '
      + '16 ms (goal: 9 of 10)', runs, clicks.map((c) => (c ? c.toFixed(0) : '<16')).join(' '), fast, runs);
    console.log('Keys over %d shown rows: %d keys, %d took more than a frame (%s), focus ended on %s', keys.shown,
      keys.keys, keys.slow.length, keys.slow.map((d) => `${d} ms`).join(' ') || 'none', keys.focusedRow);
    const met = ratio <= 0.8 && fast * 10 >= 9 * runs && keys.slow.length === 0;
    console.log(`Goals: ${met ? 'met' : 'NOT met'}`);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
