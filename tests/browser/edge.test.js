'use strict';
// Texts and shapes only a damaged or hand-made project brings, and pages that use the
// script in other ways than the shipped one.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  launch, buildProject, makeOutFolder, runBuild, fileUrl, openPage, rows, folderState, readDnx, here,
} = require('./support');

let browser;
let context;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

async function open(dir, name = 'index.html') {
  context = await browser.newContext();
  return openPage(context, fileUrl(dir, name));
}

test('odd targets, quotes in the frame and icon names, a document with children, two top-level nodes', async () => {
  const dir = buildProject(path.join(here, 'data', 'edge.dnx'), ['f.html', 'd.html', 'c.html', 'g.html']);
  const { page, errors } = await open(dir);
  try {
    // The odd icon file does not exist; nothing else may fail.
    assert.deepEqual(errors.filter((e) => !/Failed to load resource/.test(e)), []);
    assert.equal(await page.evaluate(() => typeof window.hacked), 'undefined', 'a Target runs no code');
    // Entry numbers stay absolute indexes: the document's children hang under its folder,
    // the second top-level node under the root.
    const all = await rows(page);
    // The second top-level node is closed: its child's row comes when it opens.
    assert.deepEqual(all.map((r) => [r.id, r.caption]), [[0, 'Root'], [1, 'Folder'], [2, 'Doc with children'],
      [3, 'Child doc'], [4, 'Child folder'], [5, 'Grandchild'], [6, 'After'], [7, 'Second top']]);
    assert.deepEqual(all.filter((r) => r.shown).map((r) => r.id), [0, 1, 2, 3, 4, 5, 6, 7]);
    await page.click('#nodeIcon7');
    assert.deepEqual((await rows(page)).filter((r) => r.shown).map((r) => [r.id, r.caption]).slice(-2),
      [[7, 'Second top'], [8, 'Under second']]);
    assert.equal((await folderState(page, 4)).isOpen, true);
    // A double quote in the frame name stays inside its attribute, for folders and documents.
    assert.equal(await page.$eval('#item3 a', (a) => a.getAttribute('target')), 'fr"ame & co');
    assert.equal(await page.$eval('#folderIcon1', (i) => i.closest('a').getAttribute('target')), 'fr"ame & co');
    // Non-numeric and signed targets: numeric comparison with 0 decides.
    assert.equal(await page.$eval('#item2 a', (a) => a.getAttribute('target')), '_blank');
    assert.equal(await page.$eval('#item5 a', (a) => a.getAttribute('target')), 'fr"ame & co');
    assert.equal(await page.$eval('#item6 a', (a) => a.getAttribute('target')), '_blank');
    assert.equal(await page.$eval('#itemIcon2', (i) => i.getAttribute('src')), 'odd\\"name%27.gif');
    const frame = page.frame({ name: 'fr"ame & co' });
    assert.equal(frame, null, 'the shipped page has no frame of that name');
  } finally {
    await context.close();
  }
});

test('initializeDocument after the page has loaded adds the rows at the end and keeps the page', async () => {
  const dir = buildProject(path.join(here, 'data', 'sample.dnx'));
  fs.writeFileSync(path.join(dir, 'late.html'), `<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="Ramulet.js"></script></head>
<body><p id="before">Page text</p><p id="hideme">Hidden later</p>
<script>window.addEventListener('load', function () { setTimeout(function () { initializeDocument(); window.drawn = true; }, 0); });</script>
</body></html>`);
  const { page, errors } = await open(dir, 'late.html');
  try {
    await page.waitForFunction(() => window.drawn === true);
    assert.deepEqual(errors, []);
    assert.equal(await page.$eval('#before', (p) => p.textContent), 'Page text');
    const all = await rows(page, 'body table');
    assert.equal(all.length, 11);
    assert.equal(await page.evaluate(() => document.body.lastElementChild.contains(document.getElementById('folder11') || document.getElementById('item11'))), true);
    await page.click('#nodeIcon5');
    assert.equal((await folderState(page, 5)).isOpen, true);
    // hideLayer works on today's documents.
    await page.evaluate(() => hideLayer('hideme'));
    assert.equal(await page.$eval('#hideme', (p) => getComputedStyle(p).visibility), 'hidden');
  } finally {
    await context.close();
  }
});

test('quirks-mode page: rows are 24 pixels high as well', async () => {
  const dir = buildProject(path.join(here, 'data', 'sample.dnx'));
  fs.writeFileSync(path.join(dir, 'quirks.html'),
    '<html><head><link rel="stylesheet" href="Ramuletstyle.css"><script src="Ramulet.js"></script></head>'
    + '<body><script>initializeDocument()</script></body></html>');
  fs.writeFileSync(path.join(dir, 'standards.html'),
    '<!DOCTYPE html><html><head><link rel="stylesheet" href="Ramuletstyle.css"><script src="Ramulet.js"></script>'
    + '</head><body><script>initializeDocument()</script></body></html>');
  for (const name of ['quirks.html', 'standards.html']) {
    const { page, errors } = await open(dir, name);
    try {
      assert.deepEqual(errors, []);
      const shown = (await rows(page, 'body table')).filter((r) => r.shown);
      assert.equal(shown.length, 11);
      for (const r of shown) assert.equal(r.height, 24, `${name} row ${r.id}`);
    } finally {
      await context.close();
    }
  }
});

test('dendrix-cli build: empty tree, missing out folder', () => {
  const empty = readDnx('sample.dnx').replace(/^2000\r\n[\s\S]*?\/---- \* DNXP IMGs/m, '2000\r\n/---- * DNXP IMGs')
    .replace(/(URLs \* ----\/\r\n)[\s\S]*?(\/---- \* DNXP Trgts)/, '$1$2')
    .replace(/(Trgts \* ----\/\r\n)[\s\S]*?(\/---- \* DNXP OpenFolders)/, '$1$2')
    .replace(/(OpenFolders \* ----\/\r\n)[\s\S]*?(\/---- \* DNXP Opt)/, '$1$2')
    .replace(/(Cust IMG \* ----\/\r\n)[\s\S]*?(\/---- \*END)/, '$1$2')
    .replace(/(IMGs \* ----\/\r\n)[\s\S]*?(\/---- \* DNXP URLs)/, '$1$2');
  const dir = makeOutFolder();
  const project = path.join(dir, 'empty.dnx');
  fs.writeFileSync(project, empty, 'latin1');
  let result = runBuild(project, dir);
  assert.equal(result.status, 1);
  assert.equal(result.stderr.trim(), 'No items to build!');
  assert.equal(fs.existsSync(path.join(dir, 'Ramulet.js')), false);

  const missing = path.join(dir, 'no-such-folder');
  result = runBuild(path.join(here, 'data', 'sample.dnx'), missing);
  assert.equal(result.status, 1);
  assert.equal(result.stderr.trim(),
               `Cannot create file ${missing}/Ramulet.js: No such file or directory. The previous Ramulet.js, Ramuletstyle.css and Ramuletmap.html were kept.`);
  assert.equal(fs.existsSync(missing), false, 'the out folder is never created');
});
