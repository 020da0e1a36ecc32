// The real desktop window under Xvfb (tests/e2e/run starts this inside
// xvfb-run): the embedded page loads from pelmora://app/, reads the local
// storage kept in the fixture home's data folder, its calls reach the
// command registry and come back (the interface's own start-up record lands
// in the native log), Ctrl+, opens the settings screen, and Ctrl+Q quits.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { makeHome, nativeLog, startPelmora, waitFor, waitForLog } from '../lib/harness.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args)).stdout.trim();

/**
 * Puts entries into the window's local storage before it starts: WebKit keeps
 * the interface's origin (pelmora://app) in one SQLite file of the data
 * folder, values as UTF-16LE. This spares the smoke test the first-run
 * screens, which the browser flows cover.
 */
async function seedLocalStorage(home, entries) {
  const dir = path.join(home, '.local/share/pelmora/localstorage');
  await mkdir(dir, { recursive: true });
  const hex = (text) => Buffer.from(text, 'utf16le').toString('hex');
  const quote = (text) => `'${text.replaceAll("'", "''")}'`;
  const rows = Object.entries(entries).map(([key, value]) => `(${quote(key)}, X'${hex(value)}')`);
  await run('sqlite3', [
    path.join(dir, 'pelmora_app_0.localstorage'),
    'CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);' +
      `INSERT INTO ItemTable VALUES ${rows.join(', ')};`,
  ]);
}

function startWindow(t, home) {
  // The web view's data belongs in the fixture home, not in the caller's folders.
  return startPelmora(t, [], { ...process.env, HOME: home, XDG_DATA_HOME: undefined, XDG_CACHE_HOME: undefined, XDG_STATE_HOME: undefined });
}

test('the window loads the interface, bridges calls, opens Settings on Ctrl+, and quits', async (t) => {
  assert.ok(process.env.DISPLAY, 'run this under xvfb-run (tests/e2e/run does)');
  const home = await makeHome(t);
  await seedLocalStorage(home, { pelmora_eula_accepted: 'true' });
  const app = startWindow(t, home);
  const explain = async (step, promise) => {
    try {
      return await promise;
    } catch (error) {
      throw new Error(`${step}: ${error.message}\n--- window output ---\n${app.output()}\n--- native log ---\n${await nativeLog(home)}`);
    }
  };

  // The page came from the embedded assets and its calls were answered.
  await explain('start-up', waitForLog(home, 'Pelmora starting - version 1.1.0', { timeoutMs: 90000 }));
  // It read the local storage of the data folder.
  await explain('stored agreement', waitForLog(home, 'EULA accepted: true'));

  const window = (await xdotool('search', '--sync', '--onlyvisible', '--name', '^Pelmora$')).split('\n')[0];
  const geometry = await xdotool('getwindowgeometry', window);
  const [width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).slice(1).map(Number);
  assert.ok(width >= 1100 && height >= 750, `the window is ${width}x${height}`);

  await xdotool('windowfocus', '--sync', window);
  await xdotool('key', '--clearmodifiers', 'ctrl+comma');
  await explain('Ctrl+,', waitForLog(home, 'Settings page opened'));

  await xdotool('key', '--clearmodifiers', 'ctrl+q');
  const exit = await explain('Ctrl+Q', waitFor(app.exited, { what: 'the window to quit', timeoutMs: 30000 }));
  assert.deepEqual(exit, { code: 0, signal: null });
});
