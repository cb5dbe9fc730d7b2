'use strict';
// The tree as visitors meet it, in Chromium and in Firefox: keyboard, screen-reader roles and
// states, the current page, remembered folders, narrow screens, accessibility rules, and the
// faults of earlier runtimes (clipped captions, captions that broke later rows).
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  buildProject, readDnx, dnx, here, serve, engines, until,
} = require('./support');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const samplePages = ['products.html', 'blue.html', 'red.html', 'gadgets.html', 'about.html', 'help.html'];

// A page of the site that shows the tree itself, as every page of a frameless site would.
function treePage(dir, name, head = '') {
  fs.writeFileSync(path.join(dir, name), `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>${name}</title>
${head}<link rel="stylesheet" href="Ramuletstyle.css"><script src="Ramulet.js"></script></head>
<body><nav aria-label="Site"><script>initializeDocument()</script></nav><main><p id="page">${name}</p></main></body></html>`);
}

// The sample project, with the web options' section when `web` gives its two lines.
function sampleSite(web = null) {
  const project = web ? `${readDnx('sample.dnx')}/---- * DNXP Web * ----/\r\n${web.join('\r\n')}\r\n/---- *END WEB* ----/\r\n`
    : path.join(here, 'data', 'sample.dnx');
  const dir = buildProject(project, samplePages);
  treePage(dir, 'gadget.html');
  return dir;
}

// Entry number of the focused row, or null.
const focused = (page) => page.evaluate(() => {
  const row = document.activeElement && document.activeElement.closest('table[id]');
  return row ? Number(row.id.replace(/^\D+/, '')) : null;
});
const openFolders = (page) => page.evaluate(() => indexOfEntries.filter((e) => e.children && e.isOpen).map((e) => e.id));
// Waits until the content frame's address matches `pattern`.
const frameReaches = (page, pattern) => until(page, (source) => {
  try {
    return new RegExp(source).test(document.querySelector('iframe').contentWindow.location.href);
  } catch (e) {
    return false;
  }
}, pattern.source);
const currentMark = (page) => page.evaluate(() => [...document.querySelectorAll('[aria-current]')].map((e) => [
  Number(e.closest('table').id.replace(/^\D+/, '')), e.getAttribute('aria-current'),
  e.closest('td').classList.contains('RamuletCurrent')]));

for (const engine of engines) {
  describe(engine.name, () => {
    let browser;
    let server;
    let dir;
    before(async () => {
      browser = await engine.launch();
      dir = sampleSite();
      server = await serve(dir);
    });
    after(async () => {
      await server.close();
      await browser.close();
    });

    async function withPage(url, fn, viewport) {
      const { page, context, close } = await engine.open(browser, viewport);
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      page.on('console', (m) => { if (m.type() === 'error' && !/Failed to load resource|404/.test(m.text())) errors.push(m.text()); });
      try {
        await page.goto(url);
        await fn(page, context);
        assert.deepEqual(errors, [], 'no script errors');
      } finally {
        await close();
      }
    }

    test('keyboard walk: one tab stop, arrows, Home/End, type-ahead, *, Enter', async () => {
      await withPage(server.url(), async (page) => {
        assert.equal(await page.$$eval('[role=treeitem][tabindex="0"]', (e) => e.length), 1);
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), 0, 'Tab enters the tree at the root');
        const expanded = () => page.evaluate(() => indexOfEntries.filter((e) => e.children && e.navObj)
          .every((e) => e.navObj.querySelector('[role=treeitem]').getAttribute('aria-expanded') === String(e.isOpen)));
        const press = async (key, expected, what) => {
          await page.keyboard.press(key);
          assert.equal(await focused(page), expected, `${what || key}`);
          assert.ok(await expanded(), `aria-expanded follows the folders after ${what || key}`);
        };
        await press('ArrowDown', 1);
        await press('ArrowDown', 2);
        await press('ArrowDown', 3);
        await press('ArrowUp', 2);
        await press('ArrowLeft', 2, 'Left closes an open folder');
        assert.deepEqual(await openFolders(page), [0, 1, 7]);
        await press('ArrowDown', 5, 'Down skips the rows of a closed folder');
        await press('ArrowUp', 2);
        await press('ArrowLeft', 1, 'Left on a closed folder goes to its parent');
        await press('ArrowRight', 2, 'Right on an open folder goes to its first child');
        await press('ArrowRight', 2, 'Right opens a closed folder');
        assert.deepEqual(await openFolders(page), [0, 1, 2, 7]);
        await press('ArrowRight', 3);
        await press('ArrowRight', 3, 'Right on a document does nothing');
        await press('End', 11);
        await press('Home', 0);
        await press('ArrowUp', 0, 'Up on the first row stays');
        await press('g', 5, 'type-ahead');
        await press('g', 5, 'the same letter again with no other match');
        await new Promise((r) => setTimeout(r, 600));
        await press('c', 9, 'type-ahead on another letter, a moment later');
        await page.keyboard.press('Home');
        await page.keyboard.type('co');
        assert.equal(await focused(page), 9, 'two letters typed together');
        await press('ArrowUp', 8);
        await press('ArrowLeft', 7);
        await press('ArrowUp', 5);
        await press('*', 5, '* opens the siblings');
        assert.deepEqual(await openFolders(page), [0, 1, 2, 5, 7]);
        // Only the focused row is in the tab order.
        assert.deepEqual(await page.$$eval('#menu [tabindex="0"]', (e) => e.map((x) => x.closest('table').id)), ['folder5']);
        assert.deepEqual(await page.$$eval('#menu a:not([tabindex])', (e) => e.length), 0);
        // Enter on a folder without link opens and closes it; on a link it follows it.
        await page.keyboard.press('Home');
        await press('ArrowDown', 1);
        await press('ArrowDown', 2);
        await press('Enter', 2, 'Enter on a folder without link');
        assert.deepEqual(await openFolders(page), [0, 1, 5, 7]);
        await press('Enter', 2);
        assert.deepEqual(await openFolders(page), [0, 1, 2, 5, 7]);
        await press('ArrowDown', 3);
        await page.keyboard.press('Enter');
        await frameReaches(page, /blue\.html$/);
        // The followed page is the current one.
        await until(page, () => document.querySelectorAll('[aria-current=page]').length === 1);
        assert.deepEqual(await currentMark(page), [[3, 'page', true]]);
        // A folder with a link closed: Enter opens it and follows the link.
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        assert.equal(await focused(page), 5);
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await openFolders(page), [0, 1, 2, 7]);
        await page.keyboard.press('Enter');
        await frameReaches(page, /gadgets\.html$/);
        assert.deepEqual(await openFolders(page), [0, 1, 2, 5, 7]);
        // The focus ring: two colours, so one of them stands out on any background.
        const ring = await page.evaluate(() => {
          const s = getComputedStyle(document.activeElement);
          return [s.outlineStyle, s.outlineWidth, s.boxShadow.includes('255, 255, 255')];
        });
        assert.deepEqual(ring, ['solid', '2px', true]);
      });
    });

    test('the current page: a page of the site showing the tree, and the content frame', async () => {
      // Gadget lies inside the closed Gadgets: its page opens the folder and is marked.
      await withPage(server.url('gadget.html'), async (page) => {
        assert.deepEqual(await currentMark(page), [[6, 'page', true]]);
        assert.deepEqual(await openFolders(page), [0, 1, 2, 5, 7]);
        assert.equal(await page.$eval('#item6 [role=treeitem]', (e) => e.getAttribute('tabindex')), '0');
        const look = await page.$eval('#item6 td:last-child', (td) => getComputedStyle(td).fontWeight);
        assert.ok(Number(look) >= 700 || look === 'bold', 'a visible default look');
      });
      // Framed: the frame's first page and every later navigation, including a query that
      // does not match and a fragment that does not count.
      fs.writeFileSync(path.join(dir, 'framed.html'), fs.readFileSync(path.join(dir, 'index.html'), 'utf8')
        .replace('src="welcome.html"', 'src="gadgets.html#top"'));
      await withPage(server.url('framed.html'), async (page) => {
        await until(page, () => document.querySelectorAll('[aria-current]').length === 1);
        assert.deepEqual(await currentMark(page), [[5, 'page', true]]);
        await page.click('#item3 td:last-child a');
        await until(page, () => !!document.querySelector('#item3 [aria-current=page]'));
        assert.deepEqual(await currentMark(page), [[3, 'page', true]]);
        await page.evaluate(() => { document.querySelector('iframe').src = 'about.html?x=1'; });
        await until(page, () => document.querySelectorAll('[aria-current]').length === 0);
        await page.evaluate(() => { document.querySelector('iframe').src = 'index.html'; });
        await until(page, () => document.querySelector('iframe').contentDocument.readyState === 'complete'
          && document.querySelector('iframe').contentWindow.location.pathname.endsWith('/index.html'));
        assert.deepEqual(await currentMark(page), []);
      });
    });

    test('remembered folders come back after a reload and on the next page of the site', async () => {
      const site = sampleSite(['REMEMBER_FOLDERS_YES', '#FFEE00']);
      treePage(site, 'blocked.html', '<script>Object.defineProperty(window, "sessionStorage", { get() { throw new Error("denied"); } });</script>');
      const local = await serve(site);
      try {
        await withPage(local.url(), async (page) => {
          assert.deepEqual(await openFolders(page), [0, 1, 2, 7], 'first visit: the project\'s states');
          await page.click('#nodeIcon5');
          await page.click('#nodeIcon7');
          await page.click('#nodeIcon2');
          assert.deepEqual(await openFolders(page), [0, 1, 5]);
          await page.reload();
          assert.deepEqual(await openFolders(page), [0, 1, 5]);
          await page.goto(local.url('gadget.html'));
          assert.deepEqual(await openFolders(page), [0, 1, 5]);
          // The project's highlight colour overrides the tree's own look of the current page.
          assert.equal(await page.$eval('#item6 td:last-child', (td) => getComputedStyle(td).backgroundColor),
            'rgb(255, 238, 0)');
          // Storage refused: the project's states, and no error.
          await page.goto(local.url('blocked.html'));
          assert.deepEqual(await openFolders(page), [0, 1, 2, 7]);
        });
      } finally {
        await local.close();
      }
    });

    test('captions show whole on every load while icons arrive late', async () => {
      const slow = await serve(dir, [[/folder|doc/, 150]]);
      try {
        for (let load = 0; load < (engine.name === 'chromium' ? 8 : 2); load++) {
          await withPage(slow.url(), async (page) => {
            await until(page, () => [...document.images].every((i) => i.complete));
            const clipped = await page.evaluate(() => [...document.querySelectorAll('#menu table[id]')]
              .filter((t) => t.offsetHeight > 0)
              .filter((t) => {
                const cell = t.rows[0].cells[1];
                return cell.getBoundingClientRect().right > t.getBoundingClientRect().right + 0.5
                  || cell.scrollWidth > cell.clientWidth + 0.5;
              }).map((t) => t.id));
            assert.deepEqual(clipped, [], `load ${load}`);
          });
        }
      } finally {
        await slow.close();
      }
    });

    test('apostrophes reach the visitor as apostrophes, in captions, links and icon names', async () => {
      const project = dnx([[0, 'Site'], [1, "Don't", 'd', "it's.html", '0', "a'b.gif"], [1, 'Plain', 'd', 'p.html']]);
      const site = buildProject(project, ["it's.html"]);
      fs.copyFileSync(path.join(site, 'ftv2doc_1.gif'), path.join(site, "a'b.gif"));
      const local = await serve(site);
      try {
        await withPage(local.url(), async (page) => {
          assert.equal(await page.$eval('#item1 td:last-child', (td) => td.textContent), "Don't");
          await until(page, () => document.getElementById('itemIcon1').complete);
          assert.ok(await page.$eval('#itemIcon1', (i) => i.naturalWidth > 0), 'the icon is fetched as named');
          await page.click('#item1 td:last-child a');
          await until(page, () => { try { return document.querySelector('iframe').contentDocument.getElementById('page').textContent === "it's.html"; } catch (e) { return false; } });
          await until(page, () => document.querySelectorAll('[aria-current=page]').length === 1);
          assert.deepEqual(await currentMark(page), [[1, 'page', true]]);
        });
      } finally {
        await local.close();
      }
    });

    test('a large folder: only rows near the view are drawn, scrolling and keys draw the rest, closing keeps the focus', async () => {
      const nodes = [[0, 'Site'], [1, 'Big']];
      for (let i = 0; i < 700; i++) nodes.push([2, `Page ${i}`, 'd', `p${i}.html`]);
      nodes.push([1, 'After', 'd', 'after.html']);
      const site = buildProject(dnx(nodes));
      await withPage(`file://${site}/index.html`, async (page) => {
        const ids = () => page.$$eval('#menu table[id]', (t) => t.map((x) => Number(x.id.replace(/^\D+/, ''))));
        const inView = (id) => page.evaluate((n) => {
          const r = document.getElementById(`item${n}`), m = document.getElementById('menu').getBoundingClientRect();
          return !!r && r.getBoundingClientRect().top >= m.top && r.getBoundingClientRect().bottom <= m.bottom;
        }, id);
        assert.deepEqual(await ids(), [0, 1, 702]);
        await page.click('#nodeIcon1');
        // The click's own frame gets the first few rows; the next frame fills the view.
        await until(page, () => document.querySelectorAll('#menu table[id]').length > 20);
        let drawn = await ids();
        assert.ok(drawn.length > 20 && drawn.length < 80, `${drawn.length} rows drawn`);
        assert.deepEqual(drawn, [...Array(drawn.length).keys()], 'from the top, in tree order');
        // The menu scrolls over room for every row, and each item tells its place among all.
        const pitch = await page.$eval('#item5', (t) => t.getBoundingClientRect().height);
        assert.ok(await page.$eval('#menu', (m, h) => Math.abs(m.scrollHeight - 703 * h) < 3 * h, pitch));
        assert.deepEqual(await page.$eval('#item5 [role=treeitem]', (e) => ['aria-level', 'aria-setsize', 'aria-posinset']
          .map((a) => e.getAttribute(a))), ['3', '700', '4']);
        // Scrolled to the middle, the rows there are drawn in their place and the far ones go;
        // the row holding the tab stop stays.
        await page.$eval('#menu', (m, h) => { m.scrollTop = 350 * h; }, pitch);
        await until(page, () => !!document.getElementById('item352'));
        assert.equal(await inView(352), true);
        drawn = await ids();
        assert.ok(drawn.length < 80 && !drawn.includes(100), `${drawn}`);
        assert.equal(await page.$$eval('#menu [tabindex="0"]', (e) => e.length), 1);
        // A printout holds every shown row.
        await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
        assert.equal((await ids()).length, 703);
        await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
        assert.ok((await ids()).length < 80);
        // The tab stop's row, kept beside the drawn ones, goes back to its place when it takes
        // the focus; keys move over rows not drawn yet: End and Up, each row scrolled to and drawn.
        await page.focus('#menu [tabindex="0"]');
        const stop = await focused(page);
        assert.equal(await page.evaluate((n) => {
          const r = (document.getElementById(`item${n}`) || document.getElementById(`folder${n}`)).getBoundingClientRect();
          const m = document.getElementById('menu').getBoundingClientRect();
          return r.top >= m.top && r.bottom <= m.bottom;
        }, stop), true, `row ${stop} in view`);
        await page.keyboard.press('End');
        assert.equal(await focused(page), 702, 'End reaches the last row at once');
        await page.keyboard.press('ArrowUp');
        assert.equal(await focused(page), 701);
        assert.equal(await inView(701), true);
        // Closed by mouse while a row inside has the focus: the focus and the Tab stop move to it.
        await page.keyboard.press('Home');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        assert.equal(await focused(page), 3);
        await page.click('#nodeIcon1');
        assert.deepEqual(await ids(), [0, 1, 702]);
        assert.equal(await focused(page), 1);
        assert.deepEqual(await page.$$eval('#menu [tabindex="0"]', (e) => e.map((x) => x.closest('table').id)), ['folder1']);
        await page.keyboard.press('ArrowRight');
        assert.equal(await page.evaluate(() => indexOfEntries[1].isOpen), true);
      });
    });

    test('a broken caption stays broken in its own row', async () => {
      const project = dnx([[0, '<!--'], [1, '<b>open bold'], [1, 'Plain', 'd', 'p.html'], [1, '<i x="', 'd'],
        [1, 'After</table></td>', 'd'], [1, 'Last & <u>fine</u>', 'd']]);
      const broken = buildProject(project);
      await withPage(`file://${broken}/index.html`, async (page) => {
        const all = await page.$$eval('#menu table[id]', (ts) => ts.map((t) => [t.id, t.rows[0].cells[1].textContent,
          t.querySelectorAll('b').length]));
        assert.deepEqual(all, [['folder0', '', 0], ['folder1', 'open bold', 1], ['item2', 'Plain', 0], ['item3', '', 0],
          ['item4', 'After', 0], ['item5', 'Last & fine', 0]]);
        assert.equal(await page.$eval('#item5 u', (u) => u.textContent), 'fine');
      });
    });

    test('accessibility rules (WCAG 2.2 AA) pass on the shipped page and the site map, wide and narrow', async () => {
      for (const [name, width] of [['index.html', 1280], ['index.html', 360], ['Ramuletmap.html', 1280],
        ['Ramuletmap.html', 360]]) {
        await withPage(server.url(name), async (page) => {
          await page.evaluate(axeSource);
          const result = await page.evaluate(() => window.axe.run(document, {
            runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21aa', 'wcag22aa'] },
          }));
          const violations = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
          assert.deepEqual(violations, [], `${name} at ${width} px`);
        }, { width, height: 800 });
      }
    });

    test('narrow screen: the menu is a panel that a button opens and a followed link closes', async () => {
      await withPage(server.url(), async (page) => {
        assert.equal(await page.evaluate(() => document.documentElement.clientWidth), 360);
        const state = () => page.evaluate(() => [document.getElementById('menu-button').getAttribute('aria-expanded'),
          document.getElementById('menu').offsetHeight > 0]);
        assert.deepEqual(await state(), ['false', false]);
        await page.click('#menu-button');
        assert.deepEqual(await state(), ['true', true]);
        const width = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.equal(width, 360, 'nothing wider than the screen');
        await page.click('#item3 td:last-child a');
        assert.deepEqual(await state(), ['false', false]);
        await frameReaches(page, /blue\.html$/);
      }, { width: 360, height: 740, mobile: true });
    });

    if (engine.name === 'chromium') {
      test('without scripts the page offers the site map, which lists every entry with its link', async () => {
        const context = await browser.newContext({ javaScriptEnabled: false });
        try {
          const page = await context.newPage();
          await page.goto(server.url());
          await page.click('#menu noscript a, #menu a[href="Ramuletmap.html"]');
          await page.waitForURL(/Ramuletmap\.html$/);
          const entries = await page.$$eval('nav li', (li) => li.map((l) => [l.firstChild.textContent,
            l.firstChild.getAttribute ? l.firstChild.getAttribute('target') : null]));
          assert.equal(entries.length, 12);
          // Shown as a whole page, the site map has no frame of the tree's target name: its links
          // stay in its window, and only a document meant for a new window opens one.
          assert.deepEqual(entries.slice(3, 5), [['Blue widget', null], ['Red widget', '_blank']]);
          assert.deepEqual(entries[8], ['Bold "quoted" & it\'s', null]);
          const opened = [];
          context.on('page', (p) => opened.push(p));
          await page.click('nav a:text-is("Blue widget")');
          await page.waitForURL(/blue\.html$/);
          assert.equal(opened.length, 0, 'no window of its own');
        } finally {
          await context.close();
        }
      });

      test('touch: every target of a row is at least 24 by 24 and the lines join', async () => {
        await withPage(server.url(), async (page) => {
          await page.click('#menu-button');
          const rows = await page.$$eval('#menu table[id]', (ts) => ts.filter((t) => t.offsetHeight > 0).map((t) => ({
            top: t.getBoundingClientRect().top,
            height: t.getBoundingClientRect().height,
            targets: [...t.querySelectorAll('a[href], [role=treeitem]')].map((a) => {
              const r = a.getBoundingClientRect();
              return [Math.round(r.width), Math.round(r.height)];
            }),
          })));
          assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
          for (const r of rows) {
            for (const [w, h] of r.targets) assert.ok(w >= 24 && h >= 24, `target ${w}x${h}`);
          }
          for (let i = 1; i < rows.length; i++) assert.equal(rows[i].top, rows[i - 1].top + rows[i - 1].height);
        }, { width: 360, height: 740, mobile: true });
      });

      test('the accessibility tree: a named tree of items with levels, sizes and states', async () => {
        await withPage(server.url(), async (page, context) => {
          const cdp = await context.newCDPSession(page);
          const { nodes } = await cdp.send('Accessibility.getFullAXTree');
          const prop = (n, name) => (n.properties || []).find((p) => p.name === name)?.value.value;
          const tree = nodes.filter((n) => n.role?.value === 'tree');
          assert.equal(tree.length, 1);
          assert.equal(tree[0].name.value, 'Site');
          const items = nodes.filter((n) => n.role?.value === 'treeitem' && !n.ignored)
            .map((n) => [n.name.value, prop(n, 'level'), prop(n, 'expanded')]);
          assert.deepEqual(items, [['Site', 1, true], ['Products', 2, true], ['Widgets', 3, true],
            ['Blue widget', 4, undefined], ['Red widget', 4, undefined], ['Gadgets', 3, false], ['About', 2, true],
            ['Bold "quoted" & it\'s', 3, undefined], ['Contact', 3, undefined], ['Empty folder', 3, false],
            ['Help', 2, undefined]]);
          // Chromium leaves size and position out of this view; they are on the items.
          assert.deepEqual(await page.$$eval('[role=treeitem]', (e) => e.map((i) => `${i.getAttribute('aria-posinset')}/${i.getAttribute('aria-setsize')}`)),
            ['1/1', '1/3', '1/2', '1/2', '2/2', '2/2', '2/3', '1/3', '2/3', '3/3', '3/3']);
          // Decorative images and the mouse-only links are not in the tree.
          assert.equal(nodes.filter((n) => !n.ignored && ['image', 'img', 'link'].includes(n.role?.value)
            && n.name?.value === '').length, 0);
        });
      });
    }
  });
}
