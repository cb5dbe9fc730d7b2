'use strict';
// Shared set-up of the browser tests: builds a project with dendrix-cli into a temporary copy
// of the out folder and opens its page in headless Chromium (Debian's, via playwright-core)
// or Firefox ESR (puppeteer-core).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const http = require('node:http');
const { chromium } = require('playwright-core');
const { dnx } = require('./dnx');

const here = __dirname;
const root = path.resolve(here, '..', '..');
const cli = process.env.DENDRIX_CLI || path.join(root, 'build', 'app', 'dendrix-cli');
const outSource = process.env.DENDRIX_OUT_DIR || path.join(root, 'resources', 'out');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

const chromiumArgs = ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

function launch() {
  return chromium.launch({ executablePath: chromiumPath, args: chromiumArgs });
}

// Every folder a test makes lives under one per-process folder, removed when the process ends.
const workRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'dendrix-browser-'));
process.on('exit', () => fs.rmSync(workRoot, { recursive: true, force: true }));

// A fresh copy of the shipped out folder, with small content pages for the links to load.
function makeOutFolder(pages = []) {
  const dir = fs.mkdtempSync(path.join(workRoot, 'out-'));
  fs.cpSync(outSource, dir, { recursive: true });
  for (const name of ['Ramulet.js', 'Ramuletstyle.css']) fs.rmSync(path.join(dir, name), { force: true });
  for (const name of pages) {
    fs.writeFileSync(path.join(dir, name), `<!DOCTYPE html><title>${name}</title><p id="page">${name}</p>`);
  }
  return dir;
}

// Runs `dendrix-cli build`; returns { status, stdout, stderr }.
function runBuild(project, outDir) {
  try {
    const stdout = execFileSync(cli, ['build', project, '--out', outDir], { encoding: 'utf8', stdio: 'pipe' });
    return { status: 0, stdout, stderr: '' };
  } catch (e) {
    return { status: e.status, stdout: String(e.stdout), stderr: String(e.stderr) };
  }
}

// Builds a project (a path, or .dnx text written to a temporary file) into a new out folder,
// set to `theme` first by `dendrix-cli options --theme` when it is not the classic one.
function buildProject(project, pages = [], { theme = 'classic' } = {}) {
  const dir = makeOutFolder(pages);
  let file = project;
  if (!fs.existsSync(project) || theme !== 'classic') {
    file = path.join(dir, 'project.dnx');
    if (fs.existsSync(project)) fs.copyFileSync(project, file);
    else fs.writeFileSync(file, project, 'latin1');
  }
  if (theme !== 'classic') execFileSync(cli, ['options', file, '--theme', theme], { stdio: 'pipe' });
  const result = runBuild(file, dir);
  if (result.status !== 0) throw new Error(`dendrix-cli build failed (${result.status}): ${result.stderr}`);
  return dir;
}

function fileUrl(dir, name = 'index.html') {
  return pathToFileURL(path.join(dir, name)).href;
}

// Opens a page, collecting uncaught script errors and console errors.
async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  return { page, errors };
}

// The rows of the tree in page order: entry number, kind, shown, caption text.
// Mode 0 rows carry no id; their kind shows in the icon's id.
function rows(page, selector = '#menu table') {
  return page.$$eval(selector, (tables) => tables.map((t, i) => ({
    id: t.id ? Number(t.id.replace(/^\D+/, '')) : i,
    kind: t.querySelector('img[id^="folderIcon"]') ? 'folder' : 'item',
    shown: getComputedStyle(t).display !== 'none',
    caption: t.rows[0].cells[1].textContent,
    height: t.getBoundingClientRect().height,
  })));
}

// Open state as the page shows it: folder icon and connector images.
function folderState(page, id) {
  return page.evaluate((n) => {
    const file = (el) => (el ? el.getAttribute('src') || el.src : null);
    const base = (s) => (s ? s.replace(/^.*\//, '') : null);
    return {
      icon: base(file(document.querySelector(`#folderIcon${n}`))),
      node: base(file(document.querySelector(`#nodeIcon${n}`))),
      isOpen: indexOfEntries[n].isOpen,
    };
  }, id);
}

// Serves a folder over HTTP on a free local port (pages in a frame are same-origin only
// over HTTP); `delays` maps a regular expression on the path to milliseconds to wait.
function serve(dir, delays = []) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.gif': 'image/gif' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, path.normalize(name));
    const wait = delays.filter(([re]) => re.test(name)).reduce((t, [, ms]) => Math.max(t, ms), 0);
    setTimeout(() => {
      fs.readFile(file, (err, data) => {
        if (err) {
          res.writeHead(404);
          res.end();
          return;
        }
        res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
        res.end(data);
      });
    }, wait);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: (name = 'index.html') => `http://127.0.0.1:${server.address().port}/${name}`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Headless Firefox ESR (Debian's) through puppeteer-core over WebDriver BiDi.
// `prefs` are extra Firefox preferences, e.g. a colour scheme, which BiDi cannot emulate.
function launchFirefox(prefs = {}) {
  // eslint-disable-next-line global-require
  const puppeteer = require('puppeteer-core');
  return puppeteer.launch({
    browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
    extraPrefsFirefox: prefs,
  });
}

// The two engines behind one small interface: open(viewport) gives { page, close } where page
// has goto, evaluate(fn, arg), keyboard, mouse, click, $eval, $$eval, screenshot and reload.
const engines = [
  {
    name: 'chromium',
    launch,
    async open(browser, { width = 1280, height = 800, mobile = false } = {}) {
      const context = await browser.newContext({ viewport: { width, height }, isMobile: mobile, hasTouch: mobile });
      const page = await context.newPage();
      return { page, context, close: () => context.close() };
    },
  },
  {
    name: 'firefox',
    launch: launchFirefox,
    async open(browser, { width = 1280, height = 800 } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height });
      return { page, context, close: () => context.close() };
    },
  },
];

// Polls a page until fn(arg) is true.
async function until(page, fn, arg, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function readDnx(name) {
  return fs.readFileSync(path.join(here, 'data', name), 'latin1');
}

module.exports = {
  launch, buildProject, makeOutFolder, runBuild, fileUrl, openPage, rows, folderState, readDnx, dnx, here,
  serve, engines, until,
};
