'use strict';
// The menu as site owners choose it today, in Chromium and in Firefox: the modern theme and its
// pane, pointer targets, the keyboard faults of earlier runtimes, captions whose markup may
// format but never run, very deep trees, the content frame's title, and the accessibility
// rules for both themes in light and dark.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  buildProject, dnx, here, serve, engines, until,
} = require('./support');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const samplePages = ['products.html', 'blue.html', 'red.html', 'gadgets.html', 'gadget.html', 'about.html', 'help.html'];
const sample = path.join(here, 'data', 'sample.dnx');

// A page of the site that shows the tree itself.
function treePage(dir, name) {
  fs.writeFileSync(path.join(dir, name), `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>${name}</title>
<link rel="stylesheet" href="Ramuletstyle.css"><script src="Ramulet.js"></script></head>
<body><nav aria-label="Site"><script>initializeDocument()</script></nav><main><p id="page">${name}</p></main></body></html>`);
}

const focused = (page) => page.evaluate(() => {
  const row = document.activeElement && document.activeElement.closest('table[id]');
  return row ? Number(row.id.replace(/^\D+/, '')) : null;
});
const tabStop = (page) => page.$$eval('.ramulet [tabindex="0"]', (e) => e.map((x) => x.closest('table').id));

// Pointer targets of the shown rows as the mouse meets them: each link or tree item, with the
// box of the points where a click reaches it. A target is at least 24 by 24, or the 24-pixel
// circle on its centre meets no other target and no other such circle (WCAG 2.2, 2.5.8).
function targetFaults(page) {
  return page.evaluate(() => {
    const found = new Map();
    const area = document.querySelector('.ramulet').getBoundingClientRect();
    for (let y = Math.max(0, Math.floor(area.top) - 2); y < Math.min(area.bottom + 2, window.innerHeight); y++) {
      for (let x = Math.max(0, Math.floor(area.left) - 12); x < area.right; x++) {
        const hit = document.elementFromPoint(x + 0.5, y + 0.5);
        const target = hit && hit.closest('.ramulet a[href], .ramulet [role=treeitem]');
        if (!target) continue;
        const box = found.get(target)
          || { name: `${target.closest('table').id} ${target.getAttribute('role') || target.className || 'icon link'}`, l: x, t: y, r: x + 1, b: y + 1 };
        box.l = Math.min(box.l, x); box.t = Math.min(box.t, y); box.r = Math.max(box.r, x + 1); box.b = Math.max(box.b, y + 1);
        found.set(target, box);
      }
    }
    const boxes = [...found.values()];
    const small = (b) => b.r - b.l < 24 || b.b - b.t < 24;
    const centre = (b) => [(b.l + b.r) / 2, (b.t + b.b) / 2];
    const distance = ([x, y], b) => Math.hypot(Math.max(b.l - x, 0, x - b.r), Math.max(b.t - y, 0, y - b.b));
    const faults = [];
    for (const a of boxes.filter(small)) {
      for (const b of boxes) {
        if (a === b) continue;
        const near = distance(centre(a), b) < 12 - 0.01
          || (small(b) && Math.hypot(centre(a)[0] - centre(b)[0], centre(a)[1] - centre(b)[1]) < 24 - 0.01);
        if (near) faults.push(`${a.name} ${a.r - a.l}x${a.b - a.t} meets ${b.name}`);
      }
    }
    return { count: boxes.length, faults };
  });
}

for (const engine of engines) {
  describe(engine.name, () => {
    let browser;
    let server;
    let classic;
    let modern;
    before(async () => {
      browser = await engine.launch();
      classic = buildProject(sample, samplePages);
      modern = buildProject(sample, samplePages, { theme: 'modern' });
      for (const dir of [classic, modern]) treePage(dir, 'gadget.html');
      fs.mkdirSync(path.join(classic, 'modern'));
      fs.cpSync(modern, path.join(classic, 'modern'), { recursive: true });
      server = await serve(classic);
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

    test('every pointer target is 24 px or spaced as WCAG 2.2 2.5.8 allows, in both themes', async () => {
      for (const name of ['index.html', 'modern/index.html']) {
        await withPage(server.url(name), async (page) => {
          await page.evaluate(() => { for (const e of indexOfEntries) if (e.children) e.setState(true); });
          const { count, faults } = await targetFaults(page);
          assert.ok(count >= 15, `${name}: ${count} targets found`);
          assert.deepEqual(faults, [], name);
        });
      }
    });

    test('closing a folder by its +/- box moves the tab stop off the rows it hides', async () => {
      await withPage(server.url(), async (page) => {
        await page.keyboard.press('Tab');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        assert.equal(await focused(page), 3);
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), null, 'the focus left the tree');
        await page.click('#nodeIcon2');
        assert.deepEqual(await tabStop(page), ['folder2']);
        // Back from the page after the tree, the tab stop is the folder.
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await focused(page), 2);
      });
    });

    test('the box that scrolls the menu is not a tab stop of its own', async () => {
      await withPage(server.url(), async (page) => {
        await page.evaluate(() => { for (const e of indexOfEntries) if (e.children) e.setState(true); });
        assert.ok(await page.$eval('#menu', (m) => m.scrollHeight > m.clientHeight), 'the menu overflows');
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), 0, 'the first Tab reaches the tree');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.tagName), 'IFRAME', 'the next one the page');
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await focused(page), 0, 'and back');
      }, { width: 800, height: 160 });
    });

    test('Space acts as Enter and scrolls nothing', async () => {
      await withPage(server.url(), async (page) => {
        await page.evaluate(() => { for (const e of indexOfEntries) if (e.children) e.setState(true); });
        await page.keyboard.press('Tab');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        const scroll = () => page.$eval('#menu', (m) => m.scrollTop);
        const before = await scroll();
        await page.keyboard.press(' ');
        assert.equal(await page.evaluate(() => indexOfEntries[2].isOpen), false, 'a folder without link closes');
        await page.keyboard.press(' ');
        assert.equal(await page.evaluate(() => indexOfEntries[2].isOpen), true, 'and opens');
        assert.equal(await scroll(), before);
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press(' ');
        await until(page, () => { try { return /blue\.html$/.test(document.querySelector('iframe').contentWindow.location.href); } catch (e) { return false; } });
        assert.equal(await focused(page), 3);
      }, { width: 800, height: 200 });
    });

    test('when the focus leaves the tree the current page\'s row is its tab stop and in view again', async () => {
      await withPage(server.url('gadget.html'), async (page) => {
        assert.deepEqual(await tabStop(page), ['item6']);
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), 6);
        await page.keyboard.press('Home');
        assert.equal(await focused(page), 0);
        const inView = () => page.$eval('#item6', (t) => {
          const r = t.getBoundingClientRect();
          return r.top >= 0 && r.bottom <= window.innerHeight;
        });
        assert.equal(await inView(), false, 'Home scrolled the current page out of view');
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), null, 'the focus left the tree');
        await until(page, () => document.querySelector('#item6 [role=treeitem]').getAttribute('tabindex') === '0');
        assert.deepEqual(await tabStop(page), ['item6']);
        assert.equal(await inView(), true);
      }, { width: 800, height: 100 });
    });

    test('captions format, but nothing in them runs; a caption without text is named by its link', async () => {
      const project = dnx([[0, 'Site'],
        [1, 'Script<script>window.ran = "script"</script>', 'd', 'a.html'],
        [1, '<img src="none.gif" onerror="window.ran = \'img\'" alt="">Image', 'd', 'b.html'],
        [1, '<b onclick="window.ran = \'click\'" id="bold">Bold</b> &amp; <i>it</i>', 'd', 'c.html'],
        [1, '<a href="javascript:window.ran = \'href\'" id="js">Link</a>', 'd'],
        [1, '<svg onload="window.ran = \'svg\'"></svg><iframe srcdoc="<script>parent.ran = 1</script>"></iframe>Frames', 'd'],
        [1, '<noscript><p title="</noscript><img src=x onerror=window.ran=\'mxss\'>"></p></noscript>After', 'd'],
        [1, '<b></b>', 'd', 'empty.html'],
        [1, '<i> </i>', 'd'],
        [1, '<img src="ftv2doc.gif" alt="Pictured">', 'd']]);
      const dir = buildProject(project, ['a.html', 'b.html', 'c.html', 'empty.html']);
      const local = await serve(dir);
      try {
        await withPage(local.url(), async (page) => {
          await new Promise((r) => { setTimeout(r, 300); });
          await page.click('#bold');
          await page.evaluate(() => { const a = document.getElementById('js'); if (a) a.click(); });
          assert.equal(await page.evaluate(() => window.ran), undefined);
          assert.deepEqual(await page.$$eval('.ramulet script, .ramulet iframe, .ramulet svg, .ramulet [onerror], .ramulet [onclick]',
            (e) => e.length), 0);
          assert.equal(await page.$eval('#item3 b', (b) => b.textContent), 'Bold');
          assert.equal(await page.$eval('#item3 [role=treeitem]', (e) => e.textContent), 'Bold & it');
          assert.equal(await page.$eval('#item2 [role=treeitem] img', (i) => i.getAttribute('src')), 'none.gif', 'pictures stay');
          const names = await page.$$eval('[role=treeitem]', (items) => items.map((e) => [e.textContent, e.getAttribute('aria-label')]));
          // Browsers differ on a noscript element in a document that runs no script; either way
          // its text is all that comes of it.
          assert.match(names[6][0], /After$/);
          names.splice(6, 1);
          assert.deepEqual(names.slice(4), [['Link', null], ['Frames', null], ['', 'empty.html'],
            [' ', 'Untitled'], ['', null]]);
        });
      } finally {
        await local.close();
      }
    });

    test('a chain of 20,000 folders draws and works', async () => {
      const dir = buildProject(dnx([[0, 'Site'], [1, 'x']]));
      const script = path.join(dir, 'Ramulet.js');
      const lines = ['foldersTree = gFld("Site", "")', 'a1 = insFld(foldersTree, gFld("Level 1", ""))'];
      for (let i = 2; i <= 20000; i++) lines.push(`a${i} = insFld(a${i - 1}, gFld("Level ${i}", ""))`);
      lines.push('insDoc(a20000, gLnk(0, "Bottom", "bottom.html"))');
      const text = fs.readFileSync(script, 'latin1');
      fs.writeFileSync(script, `${text.slice(0, text.indexOf('foldersTree = gFld('))}${lines.join('\r\n')}\r\n`, 'latin1');
      await withPage(`file://${dir}/index.html`, async (page) => {
        assert.equal(await page.evaluate(() => nEntries), 20002);
        assert.equal(await page.evaluate(() => indexOfEntries[20001].level), 20001);
        await page.keyboard.press('Tab');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        assert.equal(await focused(page), 2);
        // With every folder of the chain open, End reaches the deepest row, scrolled to and drawn.
        await page.evaluate(() => { for (let i = 2; i <= 20000; i++) clickOnNode(i); });
        await page.keyboard.press('End');
        assert.equal(await focused(page), 20001);
        assert.equal(await page.$$eval('#item20001 td:first-child *', (e) => e.length) < 60, true, 'a deep row stays small');
        assert.ok(await page.$$eval('.ramulet table', (t) => t.length) < 200, 'only rows near the view are drawn');
        await page.evaluate(() => clickOnNode(1));
        assert.deepEqual(await page.evaluate(() => [indexOfEntries[1].isOpen, indexOfEntries[2].isOpen,
          indexOfEntries[20000].isOpen, !!document.getElementById('folder20000')]), [false, false, false, false]);
        assert.equal(await focused(page), 1, 'the focus left the hidden row for its folder');
        await page.keyboard.press('End');
        assert.equal(await focused(page), 1);
      });
    });

    test('the content frame\'s title follows its page', async () => {
      await withPage(server.url(), async (page) => {
        await until(page, () => document.querySelector('iframe').title === 'Welcome');
        await page.click('#item3 td:last-child a');
        await until(page, () => document.querySelector('iframe').title === 'blue.html');
      });
    });

    test('modern theme: rows are full-width targets with bands, icons in the text colour, long captions cut and shown', async () => {
      await withPage(server.url('modern/index.html'), async (page) => {
        assert.equal(await page.evaluate(() => document.documentElement.className), 'modern');
        assert.equal(await page.$eval('.ramulet', (t) => t.className), 'ramulet modern');
        const heights = await page.$$eval('.ramulet table[id]', (ts) => ts.filter((t) => t.offsetHeight)
          .map((t) => t.getBoundingClientRect().height));
        assert.ok(heights.every((h) => h >= 24), `rows ${heights}`);
        // The far right end of a document's row follows its link.
        const box = await page.$eval('#item3', (t) => { const r = t.getBoundingClientRect(); return [r.right - 6, r.top + r.height / 2]; });
        await page.mouse.click(box[0], box[1]);
        await until(page, () => { try { return /blue\.html$/.test(document.querySelector('iframe').contentWindow.location.href); } catch (e) { return false; } });
        // A band under the pointer, another under the focus.
        const band = (id) => page.$eval(`#${id} tr`, (tr) => getComputedStyle(tr).backgroundColor);
        const plain = await band('item9');
        await page.mouse.move(...(await page.$eval('#item9', (t) => { const r = t.getBoundingClientRect(); return [r.left + 40, r.top + 5]; })));
        const hovered = await band('item9');
        assert.notEqual(hovered, plain, 'hover band');
        await page.focus('#item11 [role=treeitem]');
        assert.notEqual(await band('item11'), plain, 'focus band');
        assert.notEqual(await band('item11'), hovered);
        // The pictures: the standard ones are shapes painted in the text colour.
        const icons = await page.$$eval('#folderIcon1, #nodeIcon1, #itemIcon9', (imgs) => imgs.map((i) => {
          const s = getComputedStyle(i);
          return [s.backgroundColor === s.color, /svg/.test(s.maskImage || s.webkitMaskImage)];
        }));
        assert.deepEqual(icons, [[true, true], [true, true], [true, true]]);
        assert.equal(await page.$eval('#itemIcon3', (i) => getComputedStyle(i).maskImage || 'none'), 'none',
          'a project\'s own icon stays its picture');
      });
      // A caption longer than the pane ends in an ellipsis and shows whole on hover and focus.
      const long = 'A caption far longer than the menu pane is wide, so that it cannot show whole on one line';
      const dir = buildProject(dnx([[0, 'Site'], [1, long, 'd', 'long.html'], [1, 'Short', 'd', 'short.html']]), [], { theme: 'modern' });
      await withPage(`file://${dir}/index.html`, async (page) => {
        const cell = () => page.$eval('#item1 td:last-child', (td) => [getComputedStyle(td).textOverflow, td.scrollWidth > td.clientWidth]);
        assert.deepEqual(await cell(), ['ellipsis', true]);
        assert.equal(await page.$eval('#menu', (m) => m.scrollWidth <= m.clientWidth), true, 'no sideways scrolling');
        await page.hover('#item1 [role=treeitem]');
        assert.equal(await page.$eval('#item1 td:last-child', (td) => td.title), long);
        await page.focus('#item1 [role=treeitem]');
        assert.equal((await cell())[1], false, 'whole while focused');
      });
    });

    test('modern theme: the project\'s colours apply where set', async () => {
      const dir = buildProject(sample, samplePages, { theme: 'modern' });
      await withPage(`file://${dir}/index.html`, async (page) => {
        const look = (sel) => page.$eval(sel, (e) => [getComputedStyle(e).color, getComputedStyle(e).textDecorationLine]);
        assert.deepEqual(await look('#item11 [role=treeitem]'), ['rgb(0, 0, 204)', 'underline']);
        assert.deepEqual(await look('#item9 [role=treeitem]'), ['rgb(51, 51, 51)', 'none']);
        assert.equal(await page.$eval('#menu', (m) => getComputedStyle(m).backgroundColor), 'rgb(240, 248, 255)');
      });
    });

    test('modern pane: dragged wider, moved by the arrow keys, kept in the tab', async () => {
      await withPage(server.url('modern/index.html'), async (page) => {
        const width = () => page.$eval('#menu', (m) => m.getBoundingClientRect().width);
        assert.equal(await width(), 280);
        const edge = await page.$eval('#splitter', (s) => { const r = s.getBoundingClientRect(); return [r.left + r.width / 2, 300]; });
        await page.mouse.move(edge[0], edge[1]);
        await page.mouse.down();
        await page.mouse.move(edge[0] + 60, edge[1], { steps: 4 });
        await page.mouse.move(edge[0] + 120, edge[1], { steps: 4 });
        await page.mouse.up();
        assert.ok(Math.abs(await width() - 400) <= 1, `dragged to ${await width()}`);
        assert.ok(Math.abs(await page.$eval('#page', (m) => m.getBoundingClientRect().left) - 401) <= 1);
        await page.focus('#splitter');
        await page.keyboard.press('ArrowLeft');
        const kept = await width();
        assert.ok(Math.abs(kept - 384) <= 1);
        assert.equal(await page.$eval('#splitter', (s) => s.getAttribute('aria-valuenow')), String(Math.round(kept)));
        await page.reload();
        assert.equal(await width(), kept);
      });
      // The classic page keeps its fixed pane.
      await withPage(server.url(), async (page) => {
        assert.equal(await page.$eval('#splitter', (s) => s.offsetWidth), 0);
      });
    });
  });
}

// Light and dark, wide and narrow, both themes: no accessibility rule is broken, and the
// modern palette's captions stand out from their background by 4.5:1 at least.
for (const engine of engines) {
  for (const scheme of ['light', 'dark']) {
    describe(`${engine.name} ${scheme}`, () => {
      let browser;
      let server;
      before(async () => {
        browser = engine.name === 'firefox'
          ? await engine.launch({ 'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1 })
          : await engine.launch();
        const dir = buildProject(sample, samplePages);
        // The theme's own palette: the sample with the default colours, which a project's
        // own colours would replace.
        const ownColours = '#F0F8FF\r\n#333333\r\n#0000CC\r\n#800080\r\n#CC0000\r\n';
        const text = fs.readFileSync(sample, 'latin1');
        assert.ok(text.includes(ownColours));
        const plain = text.replace(ownColours, '#FFFFFF\r\n#000000\r\n#0000FF\r\n#0000FF\r\n#FF0000\r\n');
        fs.cpSync(buildProject(plain, samplePages, { theme: 'modern' }), path.join(dir, 'modern'), { recursive: true });
        // And the project's own colours, a light back that replaces the dark palette's too.
        fs.cpSync(buildProject(sample, samplePages, { theme: 'modern' }), path.join(dir, 'own'), { recursive: true });
        server = await serve(dir);
      });
      after(async () => {
        await server.close();
        await browser.close();
      });

      test('accessibility rules (WCAG 2.2 AA) pass for both themes at 1280 and 360 px', async () => {
        for (const name of ['index.html', 'modern/index.html']) {
          for (const width of [1280, 360]) {
            const { page, close } = await engine.open(browser, { width, height: 800, mobile: width < 400 });
            try {
              if (page.emulateMedia) await page.emulateMedia({ colorScheme: scheme });
              await page.goto(server.url(name));
              assert.equal(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches), scheme === 'dark');
              if (width < 400) await page.click('#menu-button');
              await page.evaluate(axeSource);
              const result = await page.evaluate(() => window.axe.run(document, {
                runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21aa', 'wcag22aa'] },
              }));
              const violations = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
              assert.deepEqual(violations, [], `${name} at ${width} px`);
            } finally {
              await close();
            }
          }
        }
      });

      test('modern captions at 4.5:1 or more on their rows, plain, hovered and focused: palette and own colours', async () => {
        for (const name of ['modern/index.html', 'own/index.html']) {
          const { page, close } = await engine.open(browser, { width: 1280, height: 800 });
          try {
            if (page.emulateMedia) await page.emulateMedia({ colorScheme: scheme });
            await page.goto(server.url(name));
            const ratios = async () => page.evaluate(() => {
              const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
              const lum = (c) => c.map((v) => { const s = v / 255; return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; })
                .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
              const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
              const back = (el) => {
                for (let e = el; e; e = e.parentElement) {
                  const c = getComputedStyle(e).backgroundColor;
                  if (c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent') return rgb(c);
                }
                return [255, 255, 255];
              };
              return [...document.querySelectorAll('.ramulet [role=treeitem]')].map((e) => ratio(rgb(getComputedStyle(e).color), back(e.closest('tr'))));
            });
            const plain = await ratios();
            // Hovered and focused rows of each kind: a folder, a document link, a plain caption.
            for (const [hovered, focus] of [['#item9', '#item11'], ['#folder7', '#item3'], ['#item3', '#folder1']]) {
              await page.hover(`${hovered} [role=treeitem]`);
              await page.focus(`${focus} [role=treeitem]`);
              for (const r of await ratios()) assert.ok(r >= 4.5, `${name}: contrast ${r.toFixed(2)} with ${hovered} hovered, ${focus} focused`);
            }
            for (const r of plain) assert.ok(r >= 4.5, `${name}: contrast ${r.toFixed(2)}`);
            assert.equal(plain.length, 11);
          } finally {
            await close();
          }
        }
      });
    });
  }
}
