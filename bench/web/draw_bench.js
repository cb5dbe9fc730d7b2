'use strict';
// Drawing the generated tree in headless Chromium against the floor of a static page that
// holds the same rows, all shown, loaded in the same run; and one click that opens a folder
// of 1,000 children, layout included.
//
//   node bench/web/draw_bench.js [--runs=N] [--sizes=1000,10000,50000]
//
// Needs tests/browser/node_modules (scripts/setup.sh installs it), a built web_bench and
// dendrix-cli (found in build/, or set WEB_BENCH and DENDRIX_CLI).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(root, 'tests', 'browser', 'node_modules', 'playwright-core'));

const arg = (name, fallback) => {
  const found = process.argv.find((a) => a.startsWith(`--${name}=`));
  return found ? found.slice(name.length + 3) : fallback;
};
const runs = Number(arg('runs', 5));
const sizes = arg('sizes', '1000,10000,50000').split(',').map(Number);
const buildDir = arg('build', process.env.DENDRIX_BUILD_DIR || path.join(root, 'build'));
const webBench = process.env.WEB_BENCH || path.join(buildDir, 'bench', 'web', 'web_bench');
const cli = process.env.DENDRIX_CLI || path.join(buildDir, 'app', 'dendrix-cli');
const chromiumArgs = ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

const marker = '<script>initializeDocument()</script>\n</div>';
const measure = '<script>document.getElementById("menu").offsetHeight; window.drawnAt = performance.now();</script>';
const shippedPage = fs.readFileSync(path.join(root, 'resources', 'out', 'index.html'), 'utf8');
if (!shippedPage.includes(marker)) throw new Error('index.html no longer has the expected tree call');

function outFolder(dnx) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dendrix-draw-'));
  fs.cpSync(path.join(root, 'resources', 'out'), dir, { recursive: true });
  execFileSync(cli, ['build', dnx, '--out', dir]);
  // The shipped page, timed where the tree ends.
  fs.writeFileSync(path.join(dir, 'tree.html'), shippedPage.replace(marker, `${marker}\n${measure}`));
  return dir;
}

function project(count, dir) {
  const file = path.join(dir, `project-${count}.dnx`);
  execFileSync(webBench, ['--project', String(count), file]);
  return file;
}

// A folder of `children` documents (one in ten with a custom icon) among a few others.
function bigFolderProject(children, dir) {
  const nodes = [[0, 'Home', '0', '', '0', '0', '']];
  for (let f = 0; f < 3; f++) nodes.push([1, `Folder ${f}`, '0', '', '0', '0', '']);
  nodes.push([1, 'Big folder', '0', 'big.html', '0', '0', '']);
  for (let c = 0; c < children; c++) {
    nodes.push([2, `Document number ${c}`, '2', `docs/page-${c}.html`, '0', '-1', c % 10 ? '' : `ftv2doc_${1 + (c % 3)}.gif`]);
  }
  nodes.push([1, 'Last', '2', 'last.html', '0', '-1', '']);
  const col = (k) => nodes.map((n) => n[k]);
  const lines = ['Dendrix Project File', '2000', ...nodes.map((n) => '\t'.repeat(n[0]) + n[1]),
    '/---- * DNXP IMGs * ----/', ...col(2), '/---- * DNXP URLs * ----/', ...col(3), '/---- * DNXP Trgts * ----/',
    ...col(4), '/---- * DNXP OpenFolders * ----/', ...col(5), '/---- * DNXP Opt * ----/', 'main_frame',
    'Use_TextLinks', '#FFFFFF', '#000000', '#0000FF', '#0000FF', '#FF0000', '0', '0', '0', 'AUTO_CLOSE_NO',
    '/---- * DNXP Cust IMG * ----/', ...col(6), '/---- *END IMG* ----/'];
  const file = path.join(dir, 'big.dnx');
  fs.writeFileSync(file, `${lines.join('\r\n')}\r\n`);
  return { file, folderId: 4 };
}

async function timeLoad(context, url) {
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  const ms = await page.evaluate(() => window.drawnAt);
  const rows = await page.evaluate(() => document.querySelectorAll('#menu table').length);
  await page.close();
  return { ms, rows };
}

// The static floor: the page with the tree's own rows written into it, every row shown.
async function writeStaticPage(context, dir) {
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(dir, 'tree.html')).href, { waitUntil: 'load', timeout: 120000 });
  const rows = await page.evaluate(() => {
    for (const t of document.querySelectorAll('#menu table')) t.style.display = 'block';
    for (const s of document.querySelectorAll('#menu script')) s.remove();
    for (const i of document.querySelectorAll('#menu img[data-src]')) {
      i.setAttribute('src', i.getAttribute('data-src'));
      i.removeAttribute('data-src');
    }
    return document.getElementById('menu').innerHTML;
  });
  await page.close();
  const html = shippedPage.replace('<script src="Ramulet.js"></script>\n', '').replace(marker, `${rows}</div>\n${measure}`);
  fs.writeFileSync(path.join(dir, 'static.html'), html);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dendrix-draw-projects-'));
  const results = [];
  for (const n of sizes) {
    const dir = outFolder(project(n, work));
    const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
    await writeStaticPage(context, dir);
    const treeUrl = pathToFileURL(path.join(dir, 'tree.html')).href;
    const staticUrl = pathToFileURL(path.join(dir, 'static.html')).href;
    await timeLoad(context, treeUrl);  // warm-up of both, so that files come from the cache
    await timeLoad(context, staticUrl);
    const tree = [];
    const floor = [];
    let rows = 0;
    for (let r = 0; r < runs; r++) {
      const t = await timeLoad(context, treeUrl);
      const s = await timeLoad(context, staticUrl);
      if (t.rows !== n || s.rows !== n) throw new Error(`expected ${n} rows, got ${t.rows} and ${s.rows}`);
      tree.push(t.ms);
      floor.push(s.ms);
      rows = t.rows;
    }
    results.push({ n: rows, tree: median(tree), floor: median(floor) });
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  // One click on the connector of a closed folder of 1,000 children, layout included: on a
  // fresh page a real mouse click, timed by the browser from the input to the next frame
  // drawn (Event Timing, 8 ms steps); then closing and opening again, each timed from the
  // mouse-down to the end of the forced style and layout.
  const big = bigFolderProject(1000, work);
  const dir = outFolder(big.file);
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  const firstInputs = [];
  const handlers = [];
  const reopen = [];
  for (let r = 0; r < runs; r++) {
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(dir, 'tree.html')).href, { waitUntil: 'load' });
    await page.waitForTimeout(500);
    const box = await page.locator(`#nodeIcon${big.folderId}`).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    // The mouse-down's entry (the one that opens the folder); entries under 16 ms are not
    // reported, so its absence means the frame came within 16 ms.
    await page.waitForTimeout(300);
    const first = await page.evaluate(({ id }) => new Promise((resolve) => {
      if (indexOfEntries[id].isOpen !== true) throw new Error('folder did not open');
      new PerformanceObserver((list) => {
        const e = list.getEntries().find((x) => x.name === 'mousedown');
        resolve(e ? { frame: e.duration, handler: e.processingEnd - e.processingStart } : { frame: 8, handler: 0 });
      }).observe({ type: 'event', buffered: true, durationThreshold: 16 });
      setTimeout(() => resolve({ frame: 8, handler: 0 }), 1000);
    }), { id: big.folderId });
    firstInputs.push(first.frame);
    handlers.push(first.handler);
    reopen.push(...await page.evaluate(async ({ id }) => {
      const anchor = document.getElementById(`nodeIcon${id}`).parentNode;
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const press = () => {
        const t0 = performance.now();
        anchor.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
        document.body.offsetHeight;
        return performance.now() - t0;
      };
      const opens = [];
      for (let i = 0; i < 3; i++) {
        press();
        await frame();
        opens.push(press());
        await frame();
      }
      return opens;
    }, { id: big.folderId }));
    await page.close();
  }
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
  fs.rmSync(work, { recursive: true, force: true });

  console.log('\nDrawing the tree (median of %d runs, navigation start to laid-out tree):', runs);
  let met = true;
  for (const r of results) {
    const ratio = r.tree / r.floor;
    met = met && ratio <= 0.7;
    console.log('  %s entries: tree %s ms, static page %s ms, ratio %s (goal <= 0.70)',
      String(r.n).padStart(6), r.tree.toFixed(1).padStart(7), r.floor.toFixed(1).padStart(7), ratio.toFixed(2));
  }
  const frame = median(firstInputs);
  const again = median(reopen);
  met = met && frame <= 16 && again <= 16;
  console.log('Opening a folder of 1,000 children, %d fresh pages: mouse-down to next frame, median %s ms '
    + '(each: %s; "<16" is not reported by the browser), its handler %s ms; opening again, mouse-down to '
    + 'laid out %s ms (goal <= 16 ms)', runs, frame <= 8 ? '<16' : frame.toFixed(0),
  firstInputs.map((f) => (f <= 8 ? '<16' : f.toFixed(0))).join(' '), median(handlers).toFixed(1), again.toFixed(1));
  console.log(`Goals: ${met ? 'met' : 'NOT met'}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
