'use strict';
// Exits 0 when every package that package.json names is installed, so set-up can skip npm.
const fs = require('node:fs');
const path = require('node:path');

const { dependencies } = require('./package.json');
const missing = Object.keys(dependencies)
  .filter((name) => !fs.existsSync(path.join(__dirname, 'node_modules', name, 'package.json')));
process.exit(missing.length ? 1 : 0);
