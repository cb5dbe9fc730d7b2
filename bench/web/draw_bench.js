'use strict';
// The generated tree against three peer tree menus drawing the same tree on the same page, in
// one headless Chromium run (Debian's, through playwright-core; the peers come from npm into
// bench/web/node_modules and serve this benchmark only). Cases, each timed for every tree:
//  a) 10,001 entries: the root and 100 closed folders of 99 documents; drawn, wall and CPU;
//  b) a real mouse click on the +/- of a closed folder of 999 documents, on fresh pages:
//     input to next frame (Event Timing), and input to all 999 rows in place; beside them, in
//     the same run, the floor: a click on a page that only recolours one box;
//  c) a manual with 6,338 rows open at start; drawn, wall, CPU and element count;
//  d) 10,001 rows shown (the tree of a, every folder open): 200 presses of Down, the
//     main-thread CPU of each key and how many of them exceed one frame (16.7 ms);
//  e) 100,001 entries: the root and 100 closed folders of 999 documents; drawn, wall and CPU.
// With --open also, without a goal: web_bench's generated 10,001-node site with the folders it
// marks opened open.
//
// Wall: navigation start to the first animation frame in which the tree's last shown row (a
// virtual tree: its first row) is present, visible and laid out. CPU: the renderer main
// thread's own time (trace category "toplevel", thread time of every task) over the same span,
// or, for a key, from the end of the previous key's frame to the end of this key's frame.
//
//   node bench/web/draw_bench.js [--runs=5] [--clicks=10] [--only=a,b,c,d,e] [--open]
//                                [--json=FILE] [--smoke] [--build=DIR] [--trees=ours,...]
//                                [--trace=FILE]   (b: a Chromium trace of our first click)
//                                [--browser-ui]   (the browser's own popup page left on)
//
// --smoke draws tiny trees once, only to check that every page and case works.
// Needs tests/browser/node_modules and bench/web/node_modules (npm install in each; setup.sh
// installs the first) and a built dendrix-cli (found in build/, or set DENDRIX_CLI); --open
// also web_bench (WEB_BENCH).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(root, 'tests', 'browser', 'node_modules', 'playwright-core'));
const { dnx } = require(path.join(root, 'tests', 'browser', 'dnx.js'));

const argv = process.argv.slice(2);
const arg = (name, fallback) => {
  const i = argv.findIndex((a) => a === `--${name}` || a.startsWith(`--${name}=`));
  if (i < 0) return fallback;
  return argv[i].includes('=') ? argv[i].slice(name.length + 3) : argv[i + 1];
};
const smoke = argv.includes('--smoke');
const runs = Number(arg('runs', smoke ? 1 : 5));
const clickCount = Number(arg('clicks', smoke ? 1 : Math.max(10, runs)));
const keyCount = smoke ? 10 : 200;
const jsonFile = arg('json', '');
const traceFile = arg('trace', '');
const oldNames = { draw: 'a', click: 'b', keys: 'd' };
const only = arg('only', '') ? arg('only', '').split(',').map((p) => oldNames[p] || p) : null;
const buildDir = arg('build', process.env.DENDRIX_BUILD_DIR || path.join(root, 'build'));
const webBench = process.env.WEB_BENCH || path.join(buildDir, 'bench', 'web', 'web_bench');
const cli = process.env.DENDRIX_CLI || path.join(buildDir, 'app', 'dendrix-cli');
const modules = path.join(__dirname, 'node_modules');
// Headless Chromium 156 loads its address bar's popup (a page of its own, in a renderer of its
// own) beside every new tab: for about a second after a page loads, that renderer parses a few
// hundred scripts and takes a core from the page under test. No visitor's page shares a
// machine with that at every load, so it is switched off for every tree alike; --browser-ui
// keeps it, to compare.
const browserUi = argv.includes('--browser-ui');
const chromiumArgs = ['--no-sandbox', '--headless', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
  ...(browserUi ? [] : ['--disable-features=WebUIOmniboxPopup,WebUIOmniboxFullPopup,WebUIOmniboxAimPopup,PreloadTopChromeWebUI'])];
const frameMs = 1000 / 60;

const marker = '<script>initializeDocument()</script>';
const headScript = '<script src="Ramulet.js"></script>';
const shippedPage = fs.readFileSync(path.join(root, 'resources', 'out', 'index.html'), 'utf8');
if (!shippedPage.includes(marker) || !shippedPage.includes(headScript)) {
  throw new Error('index.html no longer has the expected script element and tree call');
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dendrix-draw-'));
const median = (xs) => {
  const s = xs.filter((x) => x !== null && !Number.isNaN(x)).sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
};

// ---------------------------------------------------------------------------------------------
// Trees: node lists [depth, caption, kind ('f' or 'd'), link] as tests/browser/dnx.js takes them.

function sections(folders, perFolder) {
  const nodes = [[0, 'Home', 'f', 'index.html']];
  for (let f = 0; f < folders; f++) {
    nodes.push([1, `Section ${f + 1}`, 'f', `s${f}/index.html`]);
    for (let d = 0; d < perFolder; d++) nodes.push([2, `Page ${f + 1}.${d + 1}`, 'd', `s${f}/p${d}.html`]);
  }
  return nodes;
}

const words = ['Installing', 'Configuring', 'Using', 'Troubleshooting', 'Reference for', 'Migrating',
  'Securing', 'Tuning', 'Monitoring', 'Extending', 'Understanding'];
const things = ['the server', 'user accounts', 'the command line', 'storage volumes', 'network interfaces',
  'backups and restores', 'the scheduler', 'log files', 'the web console', 'plug-ins', 'replication'];

// A manual: 11 parts, 8 chapters each, 6 sections each (528 pages) and 10 or 11 topics per
// section, four levels below the root, every folder open: 6,338 rows. `scale` shrinks it.
function manual(scale = 1) {
  const parts = Math.max(1, Math.round(11 * scale));
  const chapters = Math.max(1, Math.round(8 * scale));
  const nodes = [[0, 'Administrator\'s manual', 'f', 'index.html']];
  let section = 0;
  for (let p = 1; p <= parts; p++) {
    nodes.push([1, `Part ${p}: ${words[p % 11]} ${things[(p * 3) % 11]}`, 'f', `p${p}/index.html`]);
    for (let c = 1; c <= chapters; c++) {
      nodes.push([2, `${p}.${c} ${words[(p + c) % 11]} ${things[(c * 5 + p) % 11]}`, 'f', `p${p}/c${c}.html`]);
      for (let s = 1; s <= 6; s++, section++) {
        nodes.push([3, `${p}.${c}.${s} ${words[(c + s) % 11]} ${things[(p + s * 7) % 11]}`, 'f', `p${p}/c${c}s${s}.html`]);
        const topics = scale < 1 ? 2 : section < 430 ? 11 : 10;
        for (let t = 1; t <= topics; t++) {
          nodes.push([4, `${p}.${c}.${s}.${t} ${words[(s + t) % 11]} ${things[(c + t * 2) % 11]}`, 'd',
            `p${p}/c${c}s${s}.html#t${t}`]);
        }
      }
    }
  }
  return nodes;
}

// A closed folder of `count` documents between small folders, for the click.
function bigFolder(count) {
  const nodes = [[0, 'Home', 'f', 'index.html']];
  for (let f = 0; f < 3; f++) nodes.push([1, `Folder ${f + 1}`, 'f', '']);
  nodes.push([1, 'Big folder', 'f', 'big.html']);
  for (let c = 0; c < count; c++) nodes.push([2, `Document number ${c + 1}`, 'd', `docs/page-${c}.html`]);
  nodes.push([1, 'Last', 'd', 'last.html']);
  return nodes;
}

// Nodes and opened folders of a project file, for a project made elsewhere (web_bench).
function readDnx(file) {
  const lines = fs.readFileSync(file, 'latin1').split(/\r\n|\r|\n/);
  const section = (name) => {
    const at = lines.findIndex((l) => l === `/---- * DNXP ${name} * ----/`);
    return at < 0 ? [] : lines.slice(at + 1);
  };
  const tree = lines.slice(2, lines.findIndex((l) => l.startsWith('/---- *')));
  const kinds = section('IMGs');
  const urls = section('URLs');
  const opened = section('OpenFolders');
  const nodes = tree.map((l, i) => {
    const depth = l.length - l.replace(/^\t+/, '').length;
    return [depth, l.slice(depth), kinds[i] === '2' ? 'd' : 'f', urls[i] || ''];
  });
  return { nodes, open: nodes.map((n, i) => i).filter((i) => opened[i] === '1') };
}

// Parents, children and what the tree shows at start: the root is always open, and so is
// every ancestor of a folder marked opened, as our page and editor show it.
function shape(nodes, open) {
  const openSet = new Set(open);
  const items = nodes.map((n, i) => ({ i, caption: n[1], folder: n[2] !== 'd', link: n[3] || '',
    open: i === 0 || (n[2] !== 'd' && openSet.has(i)), children: [] }));
  const stack = [];
  for (const item of items) {
    const depth = nodes[item.i][0];
    stack.length = depth;
    if (depth > 0) stack[depth - 1].children.push(item);
    stack[depth] = item;
    if (item.open) for (const up of stack) up.open = true;
  }
  const shown = [];
  const todo = [items[0]];
  while (todo.length) {
    const item = todo.pop();
    shown.push(item.i);
    if (item.folder && item.open) for (let c = item.children.length - 1; c >= 0; c--) todo.push(item.children[c]);
  }
  return { items, shown };
}

// ---------------------------------------------------------------------------------------------
// Pages: the shipped page with our tree, and the same page with each peer in the menu's place.

const probe = `// Marks the frame in which the tree is drawn, and times a click's rows in place.
var bench = { drawnAt: undefined };
(function () {
  function frame() {
    requestAnimationFrame(function () {
      if (bench.ready && bench.ready()) {
        document.body.offsetHeight;
        performance.mark("drawn");
        bench.drawnAt = performance.now();
      } else {
        frame();
      }
    });
  }
  frame();
})();
function visible(e) { return !!e && e.checkVisibility() && e.getBoundingClientRect().height > 0; }
// From the press on a folder's +/-: the first frame from which the folder's last child is
// shown and the row after the folder stays where it ends (no batch or animation moves it).
// The browser's buffer keeps only events of 104 ms and more: shorter ones need an observer
// that is there before the click.
bench.watchClick = function (lastChild, after) {
  bench.events = [];
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) { bench.events.push({ name: e.name, startTime: e.startTime, duration: e.duration }); });
  }).observe({ type: "event", durationThreshold: 16 });
  document.addEventListener("pointerdown", function (event) {
    var downAt = event.timeStamp, since = 0, top = null, still = 0;
    bench.downAt = downAt;
    function check(now) {
      var last = bench.row(lastChild), next = bench.row(after), t;
      if (visible(last) && visible(next)) {
        t = next.getBoundingClientRect().top;
        if (t !== top) { top = t; since = now; still = 0; } else if (++still >= 3) { bench.placed = since - downAt; return; }
      }
      requestAnimationFrame(check);
    }
    requestAnimationFrame(check);
  }, { capture: true, once: true });
};
`;

// The floor of a click's first frame: a click that recolours one box, with the probe's frame
// loop running as it does on the trees' pages.
const floorPage = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Floor</title>
<style>#box { width: 24px; height: 24px; margin: 40px; background: #ccc; } #box.on { background: #333; }</style>
<script src="bench-probe.js"></script></head>
<body><div id="box"></div>
<script>
bench.ready = function () { return true; };
bench.row = function () { return null; };
bench.target = function () { return document.getElementById("box"); };
document.getElementById("box").addEventListener("mousedown", function () { this.classList.toggle("on"); });
</script></body></html>
`;

// Each tree's page script: when it is drawn, its rows by entry number, the +/- of a folder,
// the focused entry and how many rows it shows.
const adapters = {
  ours: (s) => `bench.row = function (i) { return document.getElementById("item" + i) || document.getElementById("folder" + i); };
// A runtime that draws only the rows near the view is drawn when its first rows show and
// the menu scrolls over room for every row (20 px a row: ours are 22 px or more).
bench.ready = function () {
  return visible(bench.row(${s.shown[s.shown.length - 1]})) || (visible(bench.row(${s.shown[Math.min(1, s.shown.length - 1)]}))
    && document.getElementById("menu").scrollHeight >= ${s.shown.length * 20});
};
bench.target = function (i) { return document.getElementById("nodeIcon" + i); };
bench.focused = function () {
  var e = document.activeElement, m;
  for (; e && e !== document.body; e = e.parentNode) if (e.id && (m = /^(item|folder)(\\d+)$/.exec(e.id))) return +m[2];
  return -1;
};
bench.focusFirst = function () {};
bench.shown = function () { return [].filter.call(document.querySelectorAll("#menu table[id]"), visible).length; };
// A runtime that draws only the rows near the view has no figure for all rows in place.
bench.virtual = function () { return typeof drawnList != "undefined"; };
`,
  jstree: (s) => `bench.row = function (i) { return document.getElementById("n" + i); };
bench.ready = function () { return bench.loaded && visible(bench.row(${s.shown[s.shown.length - 1]})); };
bench.target = function (i) { var li = bench.row(i); return li && li.querySelector(".jstree-ocl"); };
bench.focused = function () { var e = document.activeElement, li = e && e.closest && e.closest("#jt li"); return li ? +li.id.slice(1) : -1; };
bench.focusFirst = function () { document.getElementById("n0_anchor").focus(); };
bench.shown = function () { return [].filter.call(document.querySelectorAll("#jt li"), visible).length; };
`,
  fancytree: (s) => `function ftNode(i) { var t = bench.tree, n = t && t.getNodeByKey("n" + i); return n; }
bench.row = function (i) { var n = ftNode(i); return n && n.span; };
bench.ready = function () { return !!bench.tree && visible(bench.row(${s.shown[s.shown.length - 1]})); };
bench.target = function (i) { var r = bench.row(i); return r && r.querySelector(".fancytree-expander"); };
bench.focused = function () { var n = bench.tree.getFocusNode() || bench.tree.getActiveNode(); return n ? +n.key.slice(1) : -1; };
bench.focusFirst = function () { bench.tree.getFirstChild().setFocus(); };
bench.shown = function () { return [].filter.call(document.querySelectorAll("#ft .fancytree-node"), visible).length; };
`,
  // A virtual tree makes rows only for the view: its rows are found by their caption.
  wunderbaum: () => `bench.row = function (i) {
  var rows = document.querySelectorAll("#wb .wb-node-list .wb-row"), k;
  for (k = 0; k < rows.length; k++) {
    var title = rows[k].querySelector(".wb-title");
    if (title && title.textContent === benchCaptions[i]) return rows[k];
  }
  return null;
};
bench.ready = function () { return !!bench.tree && visible(document.querySelector("#wb .wb-node-list .wb-row")); };
bench.virtual = function () { return true; };
bench.target = function (i) { var r = bench.row(i); return r && r.querySelector(".wb-expander"); };
bench.focused = function () { var n = bench.tree.getFocusNode() || bench.tree.getActiveNode(); return n ? +n.key.slice(1) : -1; };
bench.focusFirst = function () { bench.tree.setFocus(); bench.tree.getFirstChild().setFocus(); };
bench.shown = function () { return bench.tree.count(true); };
`,
};

// The peers, each set up as its own documentation shows: its script and style sheet, the
// tree's data in its own format, and its defaults otherwise (jsTree and Fancytree animate an
// opening folder for 200 ms by default). Links open in the page's frame.
const peers = {
  wunderbaum: {
    name: 'Wunderbaum 0.14',
    files: [['wunderbaum/dist/wunderbaum.css', 'wunderbaum.css'], ['wunderbaum/dist/wunderbaum.umd.min.js', 'wunderbaum.umd.min.js'],
      ['bootstrap-icons/font/bootstrap-icons.min.css', 'bootstrap-icons.min.css'], ['bootstrap-icons/font/fonts', 'fonts']],
    head: '<link rel="stylesheet" href="bootstrap-icons.min.css"><link rel="stylesheet" href="wunderbaum.css">'
      + '<script src="wunderbaum.umd.min.js"></script>',
    body: '<div id="wb" class="wb-skeleton wb-initializing wb-fade-expander" style="height:100%"></div><script>'
      + 'new mar10.Wunderbaum({ element: document.getElementById("wb"), source: treeData,'
      + ' init: function (e) { bench.tree = e.tree; },'
      + ' click: function (e) { if (e.targetType === "title" && e.node.data.href) window.open(e.node.data.href, "main_frame"); } });'
      + '</script>',
    data: (item) => {
      const out = { title: item.caption, key: `n${item.i}` };
      if (item.link) out.href = item.link;
      if (item.folder) {
        out.type = 'folder';
        out.expanded = item.open;
        out.children = item.children.map(peers.wunderbaum.data);
      }
      return out;
    },
  },
  fancytree: {
    name: 'Fancytree 2.38',
    files: [['jquery/dist/jquery.min.js', 'jquery.min.js'],
      ['jquery.fancytree/dist/jquery.fancytree-all-deps.min.js', 'jquery.fancytree-all-deps.min.js'],
      ['jquery.fancytree/dist/skin-win8', 'skin-win8']],
    head: '<link rel="stylesheet" href="skin-win8/ui.fancytree.min.css"><script src="jquery.min.js"></script>'
      + '<script src="jquery.fancytree-all-deps.min.js"></script>',
    body: '<div id="ft"></div><script>$("#ft").fancytree({ source: treeData,'
      + ' init: function (event, data) { bench.tree = data.tree; },'
      + ' click: function (event, data) { if (data.targetType === "title" && data.node.data.href) window.open(data.node.data.href, "main_frame"); } });'
      + '</script>',
    data: (item) => {
      const out = { title: item.caption, key: `n${item.i}` };
      if (item.link) out.href = item.link;
      if (item.folder) {
        out.folder = true;
        out.expanded = item.open;
        out.children = item.children.map(peers.fancytree.data);
      }
      return out;
    },
  },
  jstree: {
    name: 'jsTree 3.3.17',
    files: [['jquery/dist/jquery.min.js', 'jquery.min.js'], ['jstree/dist/jstree.min.js', 'jstree.min.js'],
      ['jstree/dist/themes', 'themes']],
    head: '<link rel="stylesheet" href="themes/default/style.min.css"><script src="jquery.min.js"></script>'
      + '<script src="jstree.min.js"></script>',
    body: '<div id="jt"></div><script>$("#jt").on("ready.jstree", function () { bench.loaded = true; })'
      + '.jstree({ core: { data: treeData } });</script>',
    data: (item) => {
      const out = { id: `n${item.i}`, text: item.caption };
      if (item.link) out.a_attr = { href: item.link, target: 'main_frame' };
      if (item.folder) {
        out.state = { opened: item.open };
        out.children = item.children.map(peers.jstree.data);
      } else {
        out.icon = 'jstree-file';
      }
      return out;
    },
  },
};
// --trees=ours,jstree runs some of the trees only: quicker while working on one, no goal verdicts
// that need a peer.
const allTrees = ['ours', 'wunderbaum', 'fancytree', 'jstree'];
const trees = arg('trees', '') ? allTrees.filter((t) => t === 'ours' || arg('trees', '').split(',').includes(t)) : allTrees;
const treeNames = { ours: 'Dendrix', ...Object.fromEntries(Object.entries(peers).map(([k, p]) => [k, p.name])) };

// One out folder per tree shape: our build with the page for each tree beside it.
function site(name, nodes, open) {
  const s = shape(nodes, open);
  const dir = fs.mkdtempSync(path.join(work, `${name}-`));
  const project = path.join(work, `${name}.dnx`);
  fs.writeFileSync(project, dnx(nodes, { open, remember: true }));
  fs.cpSync(path.join(root, 'resources', 'out'), dir, { recursive: true });
  execFileSync(cli, ['build', project, '--out', dir]);
  fs.writeFileSync(path.join(dir, 'bench-probe.js'), probe);
  fs.writeFileSync(path.join(dir, 'bench-ours.js'), adapters.ours(s));
  fs.writeFileSync(path.join(dir, 'ours.html'), shippedPage.replace(headScript,
    `<script src="bench-probe.js"></script><script src="bench-ours.js"></script>${headScript}`));
  for (const [key, peer] of Object.entries(peers)) {
    for (const [from, to] of peer.files) fs.cpSync(path.join(modules, from), path.join(dir, to), { recursive: true });
    fs.writeFileSync(path.join(dir, `bench-${key}.js`), `${adapters[key](s)}var treeData = ${JSON.stringify([peer.data(s.items[0])])};\n`
      + (key === 'wunderbaum' ? `var benchCaptions = ${JSON.stringify(s.items.map((x) => x.caption))};\n` : ''));
    fs.writeFileSync(path.join(dir, `${key}.html`), shippedPage
      .replace(headScript, `<script src="bench-probe.js"></script>${peer.head}<script src="bench-${key}.js"></script>`)
      .replace(marker, peer.body));
  }
  fs.writeFileSync(path.join(dir, 'floor.html'), floorPage);
  return { dir, shape: s, url: (tree) => pathToFileURL(path.join(dir, `${tree}.html`)).href };
}

// ---------------------------------------------------------------------------------------------
// Measuring.

let browser;
const notes = [];

// Runs `fn` with a trace of the renderer's tasks and user timing marks.
async function traced(fn) {
  await browser.startTracing(undefined, { categories: ['toplevel', 'blink.user_timing', '__metadata'] });
  let result;
  let buffer;
  try {
    result = await fn();
  } finally {
    buffer = await browser.stopTracing();
  }
  return { result, events: JSON.parse(buffer.toString()).traceEvents || [] };
}

// The main thread's own time over [from, to] (trace microseconds), found by the thread that
// set the mark: the thread time of its top-level tasks, a task cut by an end counted pro rata.
function mainThreadTasks(events, markName) {
  const mark = events.find((e) => e.name === markName && String(e.cat).includes('blink.user_timing'));
  if (!mark) throw new Error(`the trace has no mark ${markName}`);
  const tasks = events.filter((e) => e.pid === mark.pid && e.tid === mark.tid && e.ph === 'X'
    && String(e.cat).split(',').includes('toplevel')).sort((x, y) => x.ts - y.ts);
  const outer = [];
  for (const t of tasks) if (!outer.length || t.ts >= outer[outer.length - 1].ts + outer[outer.length - 1].dur) outer.push(t);
  const markTs = (name) => {
    const m = events.find((e) => e.name === name && e.pid === mark.pid && String(e.cat).includes('blink.user_timing'));
    if (!m) throw new Error(`the trace has no mark ${name}`);
    return m.ts;
  };
  const cpu = (from, to) => {
    let sum = 0;
    for (const t of outer) {
      const overlap = Math.min(to, t.ts + t.dur) - Math.max(from, t.ts);
      if (overlap <= 0 || !t.dur) continue;
      sum += (t.tdur !== undefined ? t.tdur : t.dur) * (overlap / t.dur);
    }
    return sum / 1000;
  };
  return { markTs, cpu };
}

async function openPage(context, url) {
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'load', timeout: 300000 });
  await page.waitForFunction(() => bench.drawnAt !== undefined, null, { timeout: smoke ? 20000 : 300000, polling: 100 });
  return page;
}

// One load: wall and CPU to drawn, element count in the menu, rows shown.
async function loadOnce(context, url) {
  let page;
  const { result, events } = await traced(async () => {
    page = await openPage(context, url);
    return page.evaluate(() => ({ wall: bench.drawnAt, nodes: document.querySelectorAll('#menu *').length, shown: bench.shown() }));
  });
  await page.close();
  const trace = mainThreadTasks(events, 'drawn');
  const drawnTs = trace.markTs('drawn');
  return { ...result, cpu: trace.cpu(drawnTs - result.wall * 1000, drawnTs) };
}

async function drawCase(s, label) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const out = {};
  try {
    for (const tree of trees) {
      out[tree] = { wall: [], cpu: [] };
      console.error(`  ${label}: warming ${tree}`);
      const first = await loadOnce(context, s.url(tree));
      Object.assign(out[tree], { nodes: first.nodes, shown: first.shown });
    }
    for (let r = 0; r < runs; r++) {
      for (const tree of trees) {
        const one = await loadOnce(context, s.url(tree));
        out[tree].wall.push(one.wall);
        out[tree].cpu.push(one.cpu);
      }
    }
  } finally {
    await context.close();
  }
  for (const tree of trees) {
    const o = out[tree];
    o.wallMedian = median(o.wall);
    o.cpuMedian = median(o.cpu);
  }
  return { rowsShown: s.shape.shown.length, entries: s.shape.items.length, trees: out };
}

// The longest event of the click (its pointer, mouse and click events), input to next paint.
// The browser reports only events of 16 ms and more, in 8 ms steps: 0 stands for under 16 ms.
// Entries come after the paint that ends them: a few frames later they are all in.
async function nextFrameOfClick(page) {
  await page.evaluate(() => new Promise((resolve) => {
    let frames = 10;
    const tick = () => (--frames ? requestAnimationFrame(tick) : setTimeout(resolve, 50));
    requestAnimationFrame(tick);
  }));
  return page.evaluate(() => {
    const names = ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click'];
    return bench.events.filter((x) => names.includes(x.name) && x.startTime >= bench.downAt - 1)
      .reduce((m, x) => Math.max(m, x.duration), 0);
  });
}

// A fresh page as a visitor finds it a moment after its load, watching for the click on entry
// `target`'s +/- (the floor's box) and the rows it shows; `click` presses the mouse there.
async function readyToClick(context, url, target, [lastChild, after]) {
  const page = await openPage(context, url);
  await page.waitForTimeout(300);
  const box = await page.evaluateHandle((i) => bench.target(i), target).then((h) => h.asElement().boundingBox());
  await page.evaluate(([c, a]) => bench.watchClick(c, a), [lastChild, after]);
  return { page, click: () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2) };
}

async function clickCase(s, folder) {
  const children = s.shape.items[folder].children;
  const lastChild = children[children.length - 1].i;
  const after = lastChild + 1;
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const out = {};
  const floor = [];
  try {
    for (const tree of trees) out[tree] = { frame: [], placed: [] };
    for (let r = 0; r < clickCount; r++) {
      for (const tree of trees) {
        const { page, click } = await readyToClick(context, s.url(tree), folder, [lastChild, after]);
        if (traceFile && tree === 'ours' && r === 0) {
          // The performance panel's view of one click, to see where its first frame goes.
          await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline',
            'blink.user_timing', 'toplevel', 'latencyInfo', 'benchmark', 'viz'] });
          await click();
          await page.waitForTimeout(500);
          fs.writeFileSync(traceFile, await browser.stopTracing());
        } else {
          await click();
        }
        if (await page.evaluate(() => !!(bench.virtual && bench.virtual()))) {
          await page.waitForFunction((i) => !!bench.row(i), children[0].i, { timeout: 60000 });
          out[tree].placed.push(null);
        } else {
          // A tree that never draws the folder's last child (drawing near the view only) has no figure.
          const placed = await page.waitForFunction(() => bench.placed !== undefined, null, { timeout: 60000, polling: 50 })
            .then(() => page.evaluate(() => bench.placed), () => null);
          if (placed === null) notes.push(`b) ${treeNames[tree]}: the folder's last row was not drawn within 60 s`);
          out[tree].placed.push(placed);
        }
        out[tree].frame.push(await nextFrameOfClick(page));
        await page.close();
      }
      const { page, click } = await readyToClick(context, s.url('floor'), 0, [0, 0]);
      await click();
      floor.push(await nextFrameOfClick(page));
      await page.close();
    }
  } finally {
    await context.close();
  }
  const figures = (frame) => ({ frame, frameMedian: median(frame), within16: frame.filter((f) => f <= 16).length });
  for (const tree of trees) Object.assign(out[tree], figures(out[tree].frame), { placedMedian: median(out[tree].placed) });
  return { children: children.length, clicks: clickCount, trees: out, floor: figures(floor) };
}

// Presses of Down from the tree's first row, each followed by a frame; a key's CPU is the
// main thread's time from the end of the previous key's frame to the end of its own.
async function keysCase(s) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const out = {};
  try {
    for (const tree of trees) {
      console.error(`  d: ${tree}`);
      const page = await openPage(context, s.url(tree));
      await page.waitForTimeout(300);
      await page.keyboard.press('Tab');
      let viaTab = true;
      if (await page.evaluate(() => bench.focused()) < 0) {
        viaTab = false;
        await page.evaluate(() => bench.focusFirst());
      }
      const start = await page.evaluate(() => bench.focused());
      const afterFrame = (i) => page.evaluate((n) => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => {
        performance.mark(`key${n}`);
        resolve();
      }, 0))), i);
      const { result: end, events } = await traced(async () => {
        await afterFrame(0);
        for (let k = 1; k <= keyCount; k++) {
          await page.keyboard.press('ArrowDown');
          await afterFrame(k);
        }
        return page.evaluate(() => bench.focused());
      });
      const trace = mainThreadTasks(events, 'key0');
      const perKey = [];
      for (let k = 1; k <= keyCount; k++) perKey.push(trace.cpu(trace.markTs(`key${k - 1}`), trace.markTs(`key${k}`)));
      out[tree] = { viaTab, start, end, moved: end - start, perKey, cpuMedian: median(perKey),
        overFrame: perKey.filter((c) => c > frameMs).length };
      await page.close();
    }
  } finally {
    await context.close();
  }
  return { rowsShown: s.shape.shown.length, keys: keyCount, trees: out };
}

// ---------------------------------------------------------------------------------------------
// Report.

const fmt = (v, digits = 0) => (v === null || v === undefined || Number.isNaN(v) ? '–'
  : v.toLocaleString('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits }));

function report(results) {
  const rows = [];
  const goals = [];
  const add = (label, caseKey, pick, digits, { lowerIsBetter = true, show } = {}) => {
    const c = results[caseKey];
    if (!c) return;
    const values = Object.fromEntries(trees.map((t) => [t, pick(c.trees[t], t)]));
    const peerValues = trees.slice(1).map((t) => values[t]).filter((v) => v !== null && v !== undefined);
    const best = peerValues.length ? Math.min(...peerValues) : null;
    const met = best === null || values.ours === null ? null : lowerIsBetter && values.ours <= best;
    rows.push({ label, values, best, met, digits, show,
      text: trees.map((t) => (show ? show(c.trees[t], values[t]) : fmt(values[t], digits))) });
  };
  const frame = (o, v) => (v === 0 ? '<16' : fmt(v));
  const frames = (list) => list.map((f) => (f ? f.toFixed(0) : '<16')).join(' ');
  add('a) 10,001 entries, 100 closed folders: drawn, wall ms', 'a', (o) => o.wallMedian);
  add('a) … main-thread CPU ms', 'a', (o) => o.cpuMedian);
  add('b) click on a closed 999-child folder → next frame, ms', 'b', (o) => o.frameMedian, 0, { show: frame });
  add('b) … → all 999 rows in place, ms', 'b', (o) => o.placedMedian, 0,
    { show: (o, v) => (v === null ? '(virtual)' : fmt(v)) });
  add('c) 6,338 rows open at start: drawn, wall ms', 'c', (o) => o.wallMedian);
  add('c) … main-thread CPU ms', 'c', (o) => o.cpuMedian);
  add('c) … elements in the menu', 'c', (o) => o.nodes);
  add('d) 10,001 rows shown: Down key, median CPU ms', 'd', (o) => o.cpuMedian, 1, { show: (o, v) => fmt(v, 1) });
  add(`d) … keys over one frame (of ${keyCount})`, 'd', (o) => o.overFrame);
  add('e) 100,001 entries, closed: drawn, wall ms', 'e', (o) => o.wallMedian);
  add('e) … main-thread CPU ms', 'e', (o) => o.cpuMedian);
  add('site) web_bench\'s 10,001-node site, marked folders open: wall ms (no goal)', 'site', (o) => o.wallMedian);
  add('site) … main-thread CPU ms (no goal)', 'site', (o) => o.cpuMedian);

  const head = ['', ...trees.map((t) => treeNames[t]), 'best peer', 'ours/best', 'goal'];
  const table = rows.map((r) => [r.label, ...r.text, r.show ? r.show(null, r.best) : fmt(r.best, r.digits),
    r.best ? (r.values.ours / r.best).toFixed(2) : '–', r.label.includes('no goal') ? '' : r.met === null ? '–' : r.met ? 'met' : 'NOT met']);
  const widths = head.map((h, i) => Math.max(h.length, ...table.map((r) => String(r[i]).length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join('  ');
  console.log(line(head));
  for (const r of table) console.log(line(r));

  const everyCase = rows.filter((r) => !r.label.includes('no goal') && r.met !== null);
  if (everyCase.length) {
    goals.push({ goal: 'every case at or below the best peer', met: everyCase.every((r) => r.met),
      detail: `${everyCase.filter((r) => r.met).length} of ${everyCase.length} figures` });
  }
  if (results.b) {
    const o = results.b.trees.ours;
    goals.push({ goal: 'a folder opens to its first frame within 16 ms in 9 of 10 clicks', met: o.within16 * 10 >= 9 * o.frame.length,
      detail: `${o.within16} of ${o.frame.length} clicks (${frames(o.frame)}); `
        + `the floor in the same run ${results.b.floor.within16} of ${results.b.floor.frame.length} (${frames(results.b.floor.frame)})` });
  }
  if (results.d) {
    const o = results.d.trees.ours;
    goals.push({ goal: `every key within one frame over ${fmt(results.d.rowsShown)} rows`, met: o.overFrame === 0,
      detail: `${o.overFrame} of ${keyCount} keys over ${frameMs.toFixed(1)} ms CPU; focus moved ${o.moved} rows` });
  }
  console.log('');
  for (const g of goals) console.log(`${g.met ? 'met    ' : 'NOT met'}  ${g.goal}: ${g.detail}`);
  if (results.d) {
    for (const t of trees) {
      const o = results.d.trees[t];
      if (!o.viaTab) notes.push(`${treeNames[t]}: Tab did not reach a row; the first row was focused by its API`);
      if (o.moved !== keyCount) notes.push(`${treeNames[t]}: focus moved ${o.moved} rows for ${keyCount} keys`);
    }
  }
  for (const k of ['a', 'c', 'e', 'site']) {
    if (!results[k]) continue;
    for (const t of trees.filter((x) => x !== 'wunderbaum')) {
      const o = results[k].trees[t];
      if (o.shown !== results[k].rowsShown) notes.push(`${k}) ${treeNames[t]} shows ${o.shown} rows, ${results[k].rowsShown} expected`);
    }
  }
  for (const n of notes) console.log(`note: ${n}`);
  return { rows: rows.map((r) => ({ label: r.label, ...r.values, bestPeer: r.best, met: r.met })), goals, notes };
}

async function main() {
  const want = (k) => !only || only.includes(k);
  const scale = smoke ? 0.01 : 1;
  const n = (x) => Math.max(2, Math.round(x * scale));
  const results = {};
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
  try {
    if (want('a')) {
      console.error('a) drawing 10,001 entries, folders closed');
      results.a = await drawCase(site('a', sections(n(100), n(99)), []), 'a');
    }
    if (want('b')) {
      console.error('b) opening a folder of 999 documents');
      results.b = await clickCase(site('b', bigFolder(n(999)), []), 4);
    }
    if (want('c')) {
      console.error('c) drawing a manual open at start');
      const nodes = manual(smoke ? 0.1 : 1);
      results.c = await drawCase(site('c', nodes, nodes.map((x, i) => i).filter((i) => nodes[i][2] === 'f')), 'c');
    }
    if (want('d')) {
      console.error('d) Down over every row shown');
      const nodes = sections(n(100), n(99));
      results.d = await keysCase(site('d', nodes, nodes.map((x, i) => i).filter((i) => nodes[i][2] === 'f')));
    }
    if (want('e')) {
      console.error('e) drawing 100,001 entries, folders closed');
      results.e = await drawCase(site('e', sections(n(100), n(999)), []), 'e');
    }
    if (argv.includes('--open')) {
      console.error('site) web_bench\'s site with its marked folders open');
      const file = path.join(work, 'generated.dnx');
      execFileSync(webBench, ['--project', smoke ? '200' : '10001', file]);
      const { nodes, open } = readDnx(file);
      results.site = await drawCase(site('site', nodes, open), 'site');
    }
  } finally {
    await browser.close();
    if (!process.env.KEEP_WORK) fs.rmSync(work, { recursive: true, force: true });
  }
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`Dendrix against its peers, one Chromium run, ${smoke ? 'smoke (tiny trees)' : `medians of ${runs} loads, ${clickCount} clicks`}; `
    + `load average at the end ${load}, ${os.cpus().length} cores`);
  const summary = report(results);
  if (jsonFile) {
    fs.writeFileSync(jsonFile, `${JSON.stringify({ runs, clicks: clickCount, keys: keyCount, smoke, load, trees: treeNames,
      cases: results, table: summary.rows, goals: summary.goals, notes: summary.notes }, null, 1)}\n`);
  }
  if (smoke) {
    const missing = summary.rows.filter((r) => !r.label.includes('in place') && trees.some((t) => r[t] === null || r[t] === undefined));
    if (missing.length) throw new Error(`no figure for ${missing.map((r) => r.label).join('; ')}`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
