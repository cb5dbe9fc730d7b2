'use strict';
// The generated tree in a real page: rows, start-up states, clicks, links, images, styles.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  launch, buildProject, fileUrl, openPage, rows, folderState, readDnx, dnx, here,
} = require('./support');

const samplePages = ['products.html', 'blue.html', 'red.html', 'gadgets.html', 'gadget.html', 'about.html',
  'help.html'];
const sampleCaptions = ['Site', 'Products', 'Widgets', 'Blue widget', 'Red widget', 'Gadgets', 'Gadget', 'About',
  'Bold "quoted" & it\'s', 'Contact', 'Empty folder', 'Help'];
const FOLDER = 'ftv2folderopen.gif';
const CLOSED = 'ftv2folderclosed.gif';

let browser;
let sampleDir;
before(async () => {
  browser = await launch();
  sampleDir = buildProject(path.join(here, 'data', 'sample.dnx'), samplePages);
});
after(async () => {
  await browser.close();
});

async function withPage(dir, fn, { mode0 = false, name = 'index.html' } = {}) {
  const context = await browser.newContext({ viewport: { width: 900, height: 700 } });
  if (mode0) {
    // A browser that offers neither element look-up nor layers: mode 0.
    await context.addInitScript(() => { Object.defineProperty(Document.prototype, 'getElementById', { value: undefined }); });
  }
  try {
    const { page, errors } = await openPage(context, fileUrl(dir, name));
    await fn(page, context);
    assert.deepEqual(errors, [], 'no script errors');
  } finally {
    await context.close();
  }
}

const shownIds = async (page) => (await rows(page)).filter((r) => r.shown).map((r) => r.id);

describe('sample project', () => {
  test('one row per shown entry in pre-order, with the start-up states; a folder\'s rows come when it opens', async () => {
    await withPage(sampleDir, async (page) => {
      let all = await rows(page);
      // Gadget (6) lies in the closed Gadgets: its row is not drawn until Gadgets opens.
      assert.deepEqual(all.map((r) => r.id), [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11]);
      assert.deepEqual(all.map((r) => r.caption), sampleCaptions.filter((c, i) => i !== 6));
      assert.deepEqual(all.map((r) => r.kind), ['folder', 'folder', 'folder', 'item', 'item', 'folder',
        'folder', 'item', 'item', 'folder', 'item']);
      // Widgets is marked opened below the closed Products, so Products opens too;
      // Gadgets and the empty folder stay closed, hiding Gadget.
      assert.deepEqual(await shownIds(page), [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11]);
      assert.deepEqual(await folderState(page, 0), { icon: FOLDER, node: null, isOpen: true });
      assert.deepEqual(await folderState(page, 1), { icon: FOLDER, node: 'ftv2mnode.gif', isOpen: true });
      assert.deepEqual(await folderState(page, 2), { icon: FOLDER, node: 'ftv2mnode.gif', isOpen: true });
      assert.deepEqual(await folderState(page, 5), { icon: CLOSED, node: 'ftv2plastnode.gif', isOpen: false });
      assert.deepEqual(await folderState(page, 7), { icon: FOLDER, node: 'ftv2mnode.gif', isOpen: true });
      assert.deepEqual(await folderState(page, 10), { icon: CLOSED, node: 'ftv2plastnode.gif', isOpen: false });
      assert.equal(await page.evaluate(() => browserVersion), 1);
      await page.click('#nodeIcon5');
      all = await rows(page);
      assert.deepEqual(all.map((r) => r.id), [...sampleCaptions.keys()]);
      assert.deepEqual(all.map((r) => r.caption), sampleCaptions);
    });
  });

  test('connector clicks close and open folders; child folders come back closed', async () => {
    await withPage(sampleDir, async (page) => {
      assert.equal(await page.$('#item6'), null);
      await page.click('#nodeIcon5');
      assert.deepEqual(await page.$$eval('#item6 td:first-child > span', (pads) => pads.map((p) => p.className)),
        ['RamuletLines', 'RamuletBlank', 'RamuletLastJoin']);
      assert.deepEqual(await page.$$eval('#item6 img', (imgs) => imgs.map((i) => i.getAttribute('src'))), ['ftv2doc_1.gif']);
      assert.deepEqual(await folderState(page, 5), { icon: FOLDER, node: 'ftv2mlastnode.gif', isOpen: true });
      assert.ok((await shownIds(page)).includes(6));
      await page.click('#nodeIcon1');
      assert.deepEqual(await shownIds(page), [0, 1, 7, 8, 9, 10, 11]);
      assert.deepEqual(await folderState(page, 1), { icon: CLOSED, node: 'ftv2pnode.gif', isOpen: false });
      await page.click('#nodeIcon1');
      assert.deepEqual(await shownIds(page), [0, 1, 2, 5, 7, 8, 9, 10, 11]);
      assert.equal((await folderState(page, 2)).icon, CLOSED);
      assert.equal((await folderState(page, 5)).isOpen, false);
      // A folder without children opens and closes too.
      await page.click('#nodeIcon10');
      assert.equal((await folderState(page, 10)).isOpen, true);
    });
  });

  test('a closed folder\'s icon opens it and loads its link into main_frame', async () => {
    await withPage(sampleDir, async (page) => {
      const frame = page.frame({ name: 'main_frame' });
      await Promise.all([frame.waitForNavigation(), page.click('#folderIcon5')]);
      assert.match(frame.url(), /gadgets\.html$/);
      assert.equal((await folderState(page, 5)).isOpen, true);
      assert.ok((await shownIds(page)).includes(6));
      // Clicked again while open it stays open.
      await page.click('#folderIcon5');
      assert.equal((await folderState(page, 5)).isOpen, true);
      // A folder without a link opens on its icon and loads nothing.
      await page.click('#nodeIcon7');
      await page.click('#folderIcon7');
      assert.equal((await folderState(page, 7)).isOpen, true);
      assert.match(frame.url(), /gadgets\.html$/);
    });
  });

  test('target-0 documents load into main_frame, target-1 documents open a new window', async () => {
    await withPage(sampleDir, async (page, context) => {
      const frame = page.frame({ name: 'main_frame' });
      await Promise.all([frame.waitForNavigation(), page.click('text=Blue widget')]);
      assert.match(frame.url(), /blue\.html$/);
      const [popup] = await Promise.all([context.waitForEvent('page'), page.click('#itemIcon4')]);
      await popup.waitForLoadState();
      assert.match(popup.url(), /red\.html$/);
      assert.match(frame.url(), /blue\.html$/);
      // Captions are links too (text links on); a document without a link has none.
      assert.equal(await page.$eval('#item9', (t) => t.querySelectorAll('a[href]').length), 0);
      assert.equal(await page.$eval('#item11 td:nth-child(2) a', (a) => a.getAttribute('target')), '_blank');
    });
  });

  test('icons and connectors are shown; rows are 24 pixels high, a pointer target\'s least height, and join', async () => {
    await withPage(sampleDir, async (page) => {
      await page.click('#nodeIcon5');
      const images = await page.$$eval('#menu img', (imgs) => imgs.map((i) => ({
        src: i.getAttribute('src'), ok: i.complete && i.naturalWidth > 0, w: i.naturalWidth, h: i.naturalHeight,
        shown: i.getBoundingClientRect().height > 0,
      })));
      const shown = images.filter((i) => i.shown);
      assert.ok(shown.length > 12);
      for (const img of shown) {
        assert.ok(img.ok, `${img.src} loaded`);
        assert.equal(img.h, 22, `${img.src} is 22 high`);
        if (!/folder|doc/.test(img.src)) assert.equal(img.w, 16, `${img.src} is 16 wide`);
      }
      const icon = (n) => page.$eval(`#itemIcon${n}`, (i) => i.getAttribute('src'));
      assert.equal(await icon(3), 'ftv2doc_1.gif');
      assert.equal(await icon(4), 'ftv2doc_2.gif');
      assert.equal(await icon(6), 'ftv2doc_1.gif');
      assert.equal(await icon(8), 'ftv2doc_3.gif');
      assert.equal(await icon(9), 'ftv2doc.gif');
      const visible = (await rows(page)).filter((r) => r.shown);
      for (const r of visible) assert.equal(r.height, 24, `row ${r.id} height`);
      // Consecutive rows touch: no gap between the connectors of one row and the next.
      const tops = await page.$$eval('table[id^="folder"], table[id^="item"]', (ts) => ts
        .filter((t) => getComputedStyle(t).display !== 'none').map((t) => t.getBoundingClientRect().top));
      for (let i = 1; i < tops.length; i++) assert.equal(tops[i] - tops[i - 1], 24);
    });
  });

  test('a caption\'s HTML takes effect and both quote characters show as typed', async () => {
    await withPage(sampleDir, async (page) => {
      assert.equal(await page.$eval('#item8 b', (b) => b.textContent), 'Bold');
      assert.equal(await page.$eval('#item8', (t) => t.rows[0].cells[1].textContent), 'Bold "quoted" & it\'s');
    });
  });

  test('the style sheet\'s colours and decorations reach the tree', async () => {
    await withPage(sampleDir, async (page) => {
      const style = (sel) => page.$eval(sel, (e) => {
        const s = getComputedStyle(e);
        return { color: s.color, decoration: s.textDecorationLine, background: s.backgroundColor };
      });
      assert.equal((await style('body')).background, 'rgb(240, 248, 255)');
      assert.equal((await style('#item9 td:nth-child(2)')).color, 'rgb(51, 51, 51)');
      const link = '#item11 td:nth-child(2) a';
      assert.deepEqual((await style(link)).color, 'rgb(0, 0, 204)');
      assert.equal((await style(link)).decoration, 'underline');
      await page.hover(link);
      assert.equal((await style(link)).color, 'rgb(204, 0, 0)');
      assert.equal((await style(link)).decoration, 'overline');
      // Browsers never report :visited styles, so that rule is checked in the file.
      const css = fs.readFileSync(path.join(sampleDir, 'Ramuletstyle.css'), 'latin1');
      assert.equal(css, 'BODY {background-color: #F0F8FF}\r\nA:link {text-decoration: underline; color: #0000CC}\r\n'
        + 'A:visited {text-decoration: line-through; color: #800080}\r\n'
        + 'A:hover {text-decoration: overline; color: #CC0000}\r\nTD {color: #333333}\r\n');
    });
  });

  test('mode 0 leaves the whole tree drawn open and nothing opens or closes', async () => {
    await withPage(sampleDir, async (page) => {
      assert.equal(await page.$$eval('table[id]', (t) => t.length), 0, 'mode 0 rows carry no id');
      assert.equal(await page.evaluate(() => browserVersion), 0);
      const all = await rows(page);
      assert.deepEqual(all.map((r) => r.caption), sampleCaptions);
      assert.ok(all.every((r) => r.shown && r.height === 24));
      const icons = await page.$$eval('img[id^="folderIcon"]', (imgs) => imgs.map((i) => i.getAttribute('src')));
      assert.deepEqual(icons, Array(6).fill(FOLDER));
      // Connectors are bare anchors; a folder without a link ignores its icon.
      assert.equal(await page.$$eval('a[onmousedown*="clickOnNode"]', (a) => a.length), 0);
      await page.click('#folderIcon7');
      await page.click('#folderIcon0');
      assert.ok((await rows(page)).every((r) => r.shown));
    }, { mode0: true });
  });
});

describe('auto-close', () => {
  let dir;
  before(() => {
    dir = buildProject(readDnx('sample.dnx').replace('AUTO_CLOSE_NO', 'AUTO_CLOSE_YES'), samplePages);
  });

  test('the start-up openings close only the folder opened before, sparing its ancestors', async () => {
    await withPage(dir, async (page) => {
      // Openings 1, 2 (inside 1), 7: the third closes Widgets (2) alone; Products stays open.
      assert.deepEqual(await shownIds(page), [0, 1, 2, 5, 7, 8, 9, 10, 11]);
      assert.equal((await folderState(page, 1)).isOpen, true);
      assert.equal((await folderState(page, 2)).isOpen, false);
      assert.equal((await folderState(page, 7)).isOpen, true);
      assert.equal(await page.evaluate(() => auto_opened_folder), 7);
    });
  });

  test('opening a folder closes exactly the folder opened before it, unless it holds the new one', async () => {
    await withPage(dir, async (page) => {
      await page.click('#nodeIcon2');
      assert.deepEqual(await shownIds(page), [0, 1, 2, 3, 4, 5, 7, 11]);
      await page.click('#nodeIcon5');
      assert.deepEqual(await shownIds(page), [0, 1, 2, 5, 6, 7, 11]);
      // Opening About after Gadgets (inside Products) closes Gadgets, not Products.
      await page.click('#nodeIcon7');
      assert.deepEqual(await shownIds(page), [0, 1, 2, 5, 7, 8, 9, 10, 11]);
      // Closing by hand changes nothing else; reopening Products closes About.
      await page.click('#nodeIcon1');
      assert.deepEqual(await shownIds(page), [0, 1, 7, 8, 9, 10, 11]);
      await page.click('#nodeIcon1');
      assert.deepEqual(await shownIds(page), [0, 1, 2, 5, 7, 11]);
    });
  });

  test('start-up lines 2, 3 (inside 2), 6 leave 2 and 6 open', async () => {
    const project = dnx([[0, 'R'], [1, 'X', 'd'], [1, 'A'], [2, 'A1'], [3, 'A1a', 'd'], [2, 'A2', 'd'], [1, 'B'],
      [2, 'B1', 'd']], { open: [3, 6], autoClose: true });
    await withPage(buildProject(project), async (page) => {
      assert.deepEqual(await page.evaluate(() => indexOfEntries.filter((e) => e.children && e.isOpen).map((e) => e.id)),
        [0, 2, 6]);
      assert.equal(await page.evaluate(() => auto_opened_folder), 6);
    });
  });
});

describe('deep rows', () => {
  // C1's and C2's three folders above them all have later siblings: three line columns in a run;
  // Az1's folder is the last: a blank column.
  const project = dnx([[0, 'R'], [1, 'A'], [2, 'B'], [3, 'C'], [4, 'C1', 'd'], [4, 'C2', 'd'], [3, 'Cz', 'd'],
    [2, 'Bz', 'd'], [1, 'Az'], [2, 'Az1', 'd'], [2, 'Az2', 'd']], { open: [1, 2, 3, 8] });

  test('columns and connectors are a few elements that draw exactly what one picture a column draws', async () => {
    await withPage(buildProject(project), async (page) => {
      const pictures = (src, n = 1) => Array(n).fill(src);
      for (const [id, pads, drawn] of [
        [4, ['RamuletLines', 'RamuletJoin'], [...pictures('ftv2vertline.gif', 3), 'ftv2node.gif']],
        [5, ['RamuletLines', 'RamuletLastJoin'], [...pictures('ftv2vertline.gif', 3), 'ftv2lastnode.gif']],
        [9, ['RamuletBlank', 'RamuletJoin'], ['ftv2blank.gif', 'ftv2node.gif']],
        [10, ['RamuletBlank', 'RamuletLastJoin'], ['ftv2blank.gif', 'ftv2lastnode.gif']],
      ]) {
        const cell = await page.$(`#item${id} td:first-child`);
        // The row asks for no picture but its icon.
        assert.deepEqual(await cell.$$eval('span', (s) => s.map((p) => p.className)), pads, `item${id}`);
        assert.deepEqual(await cell.$$eval('img', (s) => s.map((i) => i.getAttribute('src'))), ['ftv2doc.gif'], `item${id}`);
        await page.waitForFunction(() => [...document.querySelectorAll('#menu img')].every((i) => i.complete));
        const drawnNow = await cell.screenshot();
        await cell.evaluate((td, srcs) => {
          for (const pad of [...td.querySelectorAll('span')]) pad.remove();
          td.insertAdjacentHTML('afterbegin', srcs.map((src) => `<img alt="" src=${src} width=16 height=22>`).join(''));
        }, drawn);
        await page.waitForFunction(() => [...document.querySelectorAll('#menu img')].every((i) => i.complete));
        assert.ok(drawnNow.equals(await cell.screenshot()), `item${id} looks like ${drawn.join(' ')}`);
      }
    });
  });
});

describe('opening a large folder', () => {
  const nodes = [[0, 'R'], [1, 'A']];
  for (let i = 0; i < 60; i++) nodes.push([2, `A${i}`, 'd']);
  nodes.push([1, 'B']);

  test('the first frame gets a few of its rows, the next frame the rest of the view, each in its place', async () => {
    await withPage(buildProject(dnx(nodes)), async (page) => {
      const drawn = () => page.$$eval('#menu table[id]', (ts) => ts.map((t) => Number(t.id.replace(/\D+/, ''))));
      assert.deepEqual(await drawn(), [0, 1, 62]);
      assert.deepEqual(await page.evaluate(() => {
        clickOnNode(1);
        return [...document.querySelectorAll('#menu table[id]')].map((t) => Number(t.id.replace(/\D+/, '')));
      }), [0, 1, 2, 3, 4, 5]);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))));
      const ids = await drawn();
      assert.ok(ids.length > 25 && ids.every((id, k) => id === k), `rows ${ids.join(' ')}`);
      const tops = await page.$$eval('#menu table[id]', (ts) => ts.map((t) => t.getBoundingClientRect().top));
      for (let k = 1; k < tops.length; k++) assert.equal(tops[k] - tops[0], 24 * k, `row ${k} in its place`);
      const last = await page.evaluate(() => { const box = document.getElementById('menu'); box.scrollTop = box.scrollHeight; return box.scrollHeight; });
      assert.ok(last >= 63 * 24, 'the menu scrolls over every row');
    });
  });

  test('rows laid out ahead while the browser is idle leave the tree as it was; the folder then opens as usual', async () => {
    const project = dnx([[0, 'R'], [1, 'A'], [2, '<b>Bold</b> page', 'd'], [2, 'A2'], [3, 'A2a', 'd'], [1, 'B', 'd']]);
    await withPage(buildProject(project), async (page) => {
      const state = () => page.evaluate(() => [treeBox.innerHTML, captionsToFill.length, drawnList.map((e) => e.id).join()]);
      const start = await state();
      await page.evaluate(() => rehearseRows());
      assert.deepEqual(await state(), start);
      await page.click('#nodeIcon1');
      assert.equal(await page.$eval('#item2 [role=treeitem]', (a) => a.innerHTML), '<b>Bold</b> page');
      assert.equal(await page.$$eval('#item2, #folder3', (rows) => rows.length), 2);
    });
  });
});
