'use strict';
// Pictures of the sample site as visitors see it, for a person to look at: both themes,
// Chromium and Firefox, 1280 and 360 px wide, light and dark, and the focus after a
// keyboard-only walk.
//
//   node tests/browser/screenshots.js <folder>
const fs = require('node:fs');
const path = require('node:path');
const { buildProject, here, serve, engines } = require('./support');

async function main() {
  const out = path.resolve(process.argv[2] || 'screenshots');
  fs.mkdirSync(out, { recursive: true });
  const pages = ['products.html', 'blue.html', 'gadgets.html'];
  const dir = buildProject(path.join(here, 'data', 'sample.dnx'), pages);
  fs.cpSync(buildProject(path.join(here, 'data', 'sample.dnx'), pages, { theme: 'modern' }), path.join(dir, 'modern'),
    { recursive: true });
  const server = await serve(dir);
  try {
    for (const engine of engines) {
      for (const scheme of ['light', 'dark']) {
        // Firefox over BiDi cannot emulate the scheme: it starts with it instead.
        const browser = engine.name === 'firefox'
          ? await engine.launch({ 'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1 })
          : await engine.launch();
        try {
          for (const [theme, width] of [['classic', 1280], ['classic', 360], ['modern', 1280], ['modern', 360]]) {
            const { page, close } = await engine.open(browser, { width, height: 640, mobile: width < 400 });
            if (page.emulateMedia) await page.emulateMedia({ colorScheme: scheme });
            await page.goto(server.url(theme === 'modern' ? 'modern/index.html' : 'index.html'));
            if (width < 400) await page.click('#menu-button');
            const name = `${theme}-${engine.name}-${width}-${scheme}`;
            await page.screenshot({ path: path.join(out, `${name}.png`) });
            // Keyboard only: into the tree (the menu button, when shown, has the focus after
            // its click), down to Widgets, close it, down to Gadgets, open it, into it.
            await page.keyboard.press('Tab');
            for (const key of ['ArrowDown', 'ArrowDown', 'ArrowLeft', 'ArrowDown', 'ArrowRight', 'ArrowRight']) {
              await page.keyboard.press(key);
            }
            await page.screenshot({ path: path.join(out, `${name}-keys.png`) });
            // Home to Site, down to Products, * opens its siblings; End to Help, and Enter opens it
            // in a new window, as its target says.
            for (const key of ['Home', 'ArrowDown', '*']) await page.keyboard.press(key);
            await page.screenshot({ path: path.join(out, `${name}-star.png`) });
            for (const key of ['End', 'Enter']) await page.keyboard.press(key);
            await new Promise((r) => { setTimeout(r, 300); });
            await page.screenshot({ path: path.join(out, `${name}-enter.png`) });
            // The mouse: Gadgets' connector closes it, Empty folder's icon opens it.
            if (await page.$eval('#menu-button', (b) => b.getAttribute('aria-expanded') === 'false')) {
              await page.click('#menu-button');
            }
            await page.click('#nodeIcon5');
            // In the modern theme the caption's link covers the icon: the same click.
            await page.click(theme === 'modern' ? '#folder10 [role=treeitem]' : '#folderIcon10');
            await new Promise((r) => { setTimeout(r, 300); });
            await page.screenshot({ path: path.join(out, `${name}-mouse.png`) });
            await close();
          }
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    await server.close();
  }
  console.log(`pictures in ${out}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
