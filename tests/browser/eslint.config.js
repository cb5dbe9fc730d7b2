'use strict';
// Lints the tree script runtime (resources/runtime/Ramulet.js) as the browser meets it: a
// classic script whose top-level routines are called from the rows' handlers, the page and
// the generated lines, written for any browser that runs ECMAScript 5.
const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  {
    files: ['resources/runtime/*.js'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 5,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        // Set by the generated option and data lines.
        USETEXTLINKS: 'writable', TFRAME: 'writable', DWIN: 'writable', auto_opened_folder: 'writable',
        bAUTOCLOSE: 'writable', foldersTree: 'writable', a1: 'writable',
      },
    },
    rules: {
      ...js.configs.recommended.rules,
      'no-unused-vars': ['error', { vars: 'local', caughtErrors: 'none' }],
    },
  },
];
