// Writes the package's copyright file (Debian's machine-readable format) to
// standard output: packaging/copyright, which covers Pelmora itself, then one
// paragraph per library that the interface embedded in the programs may carry,
// listed from the interface's lock file: every package it needs at run time
// (its build and test tools are left out), with the licence its package states
// and, where the package has one, the text of its licence file.
// Usage: node packaging/copyright.mjs <packaging/copyright> <ui folder>
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

const [ownFile, uiDir] = process.argv.slice(2);
const lock = JSON.parse(readFileSync(path.join(uiDir, 'package-lock.json'), 'utf8'));

// A field's continuation lines: each indented by one space, an empty line as " .".
const continued = (text) =>
  text
    .replace(/\r\n?/g, '\n')
    .trim()
    .split('\n')
    .map((line) => (line.trim() === '' ? ' .' : ` ${line.trimEnd()}`))
    .join('\n');

// npm's SPDX expressions in the format's own syntax: "(MIT OR Apache-2.0)" is "MIT or Apache-2.0".
function licenceName(stated) {
  if (typeof stated !== 'string' || stated.trim() === '') return 'unknown';
  if (/^SEE LICEN[CS]E IN /i.test(stated)) return 'other';
  return stated.replace(/[()]/g, '').replace(/\s+OR\s+/g, ' or ').replace(/\s+AND\s+/g, ' and ').trim();
}

function licenceText(folder) {
  let names = [];
  try {
    names = readdirSync(folder);
  } catch {
    return null;
  }
  const file = names.sort().find((name) => /^(licen[cs]e|copying)(\.(md|txt|markdown))?$/i.test(name));
  return file ? readFileSync(path.join(folder, file), 'utf8') : null;
}

// The copyright notices of a licence text (the lines with a year), without
// their "Copyright (c)" words.
function holders(text, name) {
  const lines = (text ?? '')
    .split(/\r?\n/)
    .filter((line) => /^\s*(copyright\b|\(c\)|©)/i.test(line))
    .map((line) => line.replace(/^\s*(copyright\b|\(c\)|©|\s)+/i, '').trim())
    .filter((line) => /\d{4}/.test(line));
  return lines.length ? [...new Set(lines)].slice(0, 4) : [`the authors of ${name}`];
}

// Licences Debian ships whole in /usr/share/common-licenses are named there,
// not copied (Debian's policy; lintian counts a copy as an error).
const common = [
  { marks: [/Apache License/, /TERMS AND CONDITIONS FOR USE, REPRODUCTION/], file: 'Apache-2.0', title: 'Apache License, Version 2.0' },
  { marks: [/Mozilla Public License/, /Version 2\.0/, /1\. Definitions/], file: 'MPL-2.0', title: 'Mozilla Public License, Version 2.0' },
];
function shipped(text) {
  const known = common.find(({ marks }) => marks.every((mark) => mark.test(text)));
  if (!known) return text;
  return `On Debian systems the full text of the ${known.title} is in\n/usr/share/common-licenses/${known.file}.`;
}

const own = readFileSync(ownFile, 'utf8').trimEnd().split(/\n\s*\n/);
const out = [
  `${own[0]}\nComment: The interface, embedded in the programs, carries the libraries listed after\n` +
    ' Pelmora\'s own paragraph, from ui/package-lock.json: every package it needs at\n' +
    ' run time, with the licence the package states.',
  ...own.slice(1),
];

const entries = Object.entries(lock.packages ?? {})
  .filter(([key, meta]) => key.startsWith('node_modules/') && !meta.dev && !meta.devOptional)
  .sort(([a], [b]) => a.localeCompare(b));
for (const [key, meta] of entries) {
  const name = key.slice(key.lastIndexOf('node_modules/') + 'node_modules/'.length);
  const text = licenceText(path.join(uiDir, key));
  const lines = [
    `Files: ui/${key}/*`,
    `Copyright: ${holders(text, name).join('\n ')}`,
    `License: ${licenceName(meta.license)}`,
  ];
  lines.push(
    text
      ? continued(shipped(text))
      : ` ${name} ${meta.version} states the licence ${meta.license ?? 'nowhere'}; its package holds no licence file.`,
  );
  lines.push(`Comment: ${name} ${meta.version}`);
  out.push(lines.join('\n'));
}
process.stdout.write(`${out.join('\n\n')}\n`);
