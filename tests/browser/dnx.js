'use strict';
// Project files written from a compact list of nodes, for the browser tests and the drawing
// benchmark (bench/web/draw_bench.js); no browser or other module needed.

// A project file from nodes [depth, caption, kind ('f' folder, the default, or 'd'), link, target, icon].
// `open` lists the absolute indexes marked opened; `remember` and `highlight` are the web options.
function dnx(nodes, { open = [], autoClose = false, textLinks = true, frame = 'main_frame', remember = false, highlight = '' } = {}) {
  const col = (k, fallback) => nodes.map((n) => (n[k] === undefined ? fallback : n[k]));
  const lines = ['Dendrix Project File', '2000', ...nodes.map((n) => '\t'.repeat(n[0]) + n[1]),
    '/---- * DNXP IMGs * ----/', ...nodes.map((n) => (n[2] === 'd' ? '2' : '0')),
    '/---- * DNXP URLs * ----/', ...col(3, ''), '/---- * DNXP Trgts * ----/', ...col(4, '0'),
    '/---- * DNXP OpenFolders * ----/', ...nodes.map((n, i) => (open.includes(i) ? '1' : '0')),
    '/---- * DNXP Opt * ----/', frame, textLinks ? 'Use_TextLinks' : 'NO_TextLinks',
    '#FFFFFF', '#000000', '#0000FF', '#0000FF', '#FF0000', '0', '0', '0', autoClose ? 'AUTO_CLOSE_YES' : 'AUTO_CLOSE_NO',
    '/---- * DNXP Cust IMG * ----/', ...col(5, ''), '/---- *END IMG* ----/'];
  if (remember || highlight) {
    lines.push('/---- * DNXP Web * ----/', remember ? 'REMEMBER_FOLDERS_YES' : 'REMEMBER_FOLDERS_NO', highlight,
      '/---- *END WEB* ----/');
  }
  return `${lines.join('\r\n')}\r\n`;
}

module.exports = { dnx };
