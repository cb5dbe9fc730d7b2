'use strict';
// Pictures of the sample site as visitors see it, for a person to look at: Chromium and
// Firefox, 1280 and 360 px wide, light and dark, and the focus after a keyboard-only walk.
//
//   node tests/browser/screenshots.js <folder>
const fs = require('node:fs');
const path = require('node:path');
const { buildProject, here, serve, engines } = require('./support');

async function main() {
  const out = path.resolve(process.argv[2] || 'screenshots');
  fs.mkdirSync(out, { recursive: true });
  const dir = buildProject(path.join(here, 'data', 'sample.dnx'), ['products.html', 'blue.html', 'gadgets.html']);
  const server = await serve(dir);
  try {
    for (const engine of engines) {
      const browser = await engine.launch();
      try {
        for (const width of [1280, 360]) {
          for (const scheme of ['light', 'dark']) {
            const { page, close } = await engine.open(browser, { width, height: 640, mobile: width < 400 });
            if (page.emulateMedia) await page.emulateMedia({ colorScheme: scheme });
            else await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
            await page.goto(server.url());
            if (width < 400) await page.click('#menu-button');
            const name = `${engine.name}-${width}-${scheme}`;
            await page.screenshot({ path: path.join(out, `${name}.png`) });
            // Keyboard only: into the tree, down to Gadgets, open it, into it.
            await page.keyboard.press('Tab');
            if (width < 400) await page.keyboard.press('Tab');
            for (const key of ['ArrowDown', 'ArrowDown', 'ArrowLeft', 'ArrowDown', 'ArrowRight', 'ArrowRight']) {
              await page.keyboard.press(key);
            }
            await page.screenshot({ path: path.join(out, `${name}-keys.png`) });
            await close();
          }
        }
      } finally {
        await browser.close();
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
