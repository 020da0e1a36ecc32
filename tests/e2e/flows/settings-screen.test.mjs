// The settings screen against the real native side: input rules, values
// that survive a reload, the stored explorer cache and "Clear", debug
// logging with its restart note, the log folder, Reset and what it keeps,
// and the development tools of a development build.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { fakeOpeners, holdScans } from '../lib/explorer.mjs';
import { logFolder, makeHome, openApp, waitFor, waitForLog } from '../lib/harness.mjs';

const ACCEPTED = { pelmora_eula_accepted: 'true' };
const FILES = { 'Movies/clip.mov': 2_000_000, 'Documents/a.pdf': 1_500_000 };

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_settings') ?? 'null'));
const storedKeys = (page) => page.evaluate(() => Object.keys(localStorage).sort());
const openSettings = async (page) => {
  await page.getByRole('button', { name: 'Settings', exact: true }).waitFor();
  await checkAxe(page, 'home');
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await checkAxe(page, 'settings');
};
const field = (page, label) => page.getByRole('spinbutton', { name: label, exact: true });
const toggle = (page, label) => page.getByRole('switch', { name: label, exact: true });
const row = (page, label) => page.locator('.settings-row', { has: page.locator('.settings-row-label', { hasText: label }) });

test('inputs follow their rules and survive a reload', async (t) => {
  const { page, problems } = await openApp(t, { storage: ACCEPTED });
  await openSettings(page);

  await field(page, 'Large file minimum size').fill('0');
  await field(page, 'Explorer minimum file size').fill('0');
  await field(page, 'Maximum scan depth').fill('3.7');
  await field(page, 'Duplicate minimum file size').fill('2.5');
  await page.getByRole('combobox', { name: 'Duplicate minimum file size unit' }).selectOption('GB');
  await page.getByRole('button', { name: 'Light', exact: true }).click();

  await waitFor(async () => (await stored(page))?.general?.theme === 'light', { what: 'the stored record' });
  await checkAxe(page, 'settings');
  const record = await stored(page);
  assert.deepEqual(record.largeFiles.minSize, { value: 1, unit: 'MB' });
  assert.deepEqual(record.diskExplorer.minFileSize, { value: 0.01, unit: 'MB' });
  assert.equal(record.diskExplorer.maxDepth, 3);
  assert.deepEqual(record.duplicates.minSize, { value: 2.5, unit: 'GB' });

  await page.reload();
  await openSettings(page);
  assert.equal(await field(page, 'Large file minimum size').inputValue(), '1');
  assert.equal(await field(page, 'Explorer minimum file size').inputValue(), '0.01');
  assert.equal(await field(page, 'Maximum scan depth').inputValue(), '3');
  assert.equal(await page.getByRole('combobox', { name: 'Duplicate minimum file size unit' }).inputValue(), 'GB');
  assert.equal(await page.getByRole('button', { name: 'Light', exact: true }).getAttribute('aria-pressed'), 'true');
  // The home screen in the light theme, on the way back.
  await page.getByRole('button', { name: 'Back' }).click();
  await checkAxe(page, 'home');
  assert.deepEqual(problems, []);
});

test('the stored cache: counted, cleared while this run keeps its results, and kept by Reset', async (t) => {
  const { page, problems } = await openApp(t, { files: FILES, storage: ACCEPTED });
  const scans = await holdScans(page);
  await openSettings(page);
  assert.equal(await row(page, 'Cached Scans').locator('.settings-row-description').innerText(), 'No cached scans');
  assert.equal(await page.getByRole('button', { name: 'Clear' }).isDisabled(), true);
  await toggle(page, 'Cache Scans').click();
  await page.getByRole('button', { name: 'Back' }).click();

  // One explorer scan, stored because "Cache Scans" is on.
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await scans.release();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  await page.getByRole('button', { name: '← Back' }).click();
  await openSettings(page);
  assert.equal(await row(page, 'Cached Scans').locator('.settings-row-description').innerText(), '1 cached scan');

  // Reset: defaults everywhere, the stored record gone, the agreement and the stored cache kept.
  await page.getByRole('button', { name: 'Light', exact: true }).click();
  // Reset asks first; Cancel changes nothing.
  await page.getByRole('button', { name: 'Reset' }).click();
  const question = page.getByRole('alertdialog', { name: 'Reset all settings?' });
  await question.waitFor();
  await checkAxe(page, 'settings-reset-question', BOTH_THEMES);
  await question.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), 'light');
  await page.getByRole('button', { name: 'Reset' }).click();
  await question.getByRole('button', { name: 'Reset' }).click();
  await waitFor(async () => !(await storedKeys(page)).includes('pelmora_settings'), { what: 'the record removed' });
  assert.deepEqual(await storedKeys(page), ['pelmora_eula_accepted', 'pelmora_scan_cache']);
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), 'dark');
  assert.equal(await toggle(page, 'Cache Scans').getAttribute('aria-checked'), 'false');
  assert.equal(await field(page, 'Explorer minimum file size').inputValue(), '1');
  assert.equal(await field(page, 'Maximum scan depth').inputValue(), '8');
  assert.equal(await field(page, 'Large file minimum size').inputValue(), '100');
  assert.equal(await field(page, 'Duplicate minimum file size').inputValue(), '1');

  // Clear removes the stored copy only: this run still shows the result without scanning.
  await page.getByRole('button', { name: 'Clear' }).click();
  assert.equal(await row(page, 'Cached Scans').locator('.settings-row-description').innerText(), 'No cached scans');
  assert.equal(await page.getByRole('button', { name: 'Clear' }).isDisabled(), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('pelmora_scan_cache')), null);
  await page.getByRole('button', { name: 'Back' }).click();
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  assert.equal(scans.requests.length, 1);
  assert.deepEqual(problems, []);
});

test('debug logging shows the stored switch and when it takes effect; the log folder is shown and opened; the version', async (t) => {
  const home = await makeHome(t);
  const openers = await fakeOpeners(home);
  const { page, problems } = await openApp(t, { home, storage: ACCEPTED, env: openers.env });
  await openSettings(page);

  const logs = logFolder(home);
  await row(page, 'Log Files').getByText(logs, { exact: true }).waitFor();
  await row(page, 'Version').getByText('1.1.0', { exact: true }).waitFor();
  assert.match(await row(page, 'Debug Logging').innerText(), /Standard logs: pelmora\.log\.\*/);

  assert.doesNotMatch(await row(page, 'Debug Logging').innerText(), /restart/);
  await toggle(page, 'Debug Logging').click();
  await waitFor(async () => (await toggle(page, 'Debug Logging').getAttribute('aria-checked')) === 'true', { what: 'the switch on' });
  await waitForLog(home, 'Debug logging enabled - takes effect on restart');
  assert.ok(existsSync(path.join(home, '.config/pelmora/debug_logging')));
  // This run still logs in standard mode until a restart, and says so.
  const debugRow = row(page, 'Debug Logging');
  await waitFor(async () => /Takes effect after restart/.test(await debugRow.innerText()), { what: 'the restart note' });
  assert.match(await debugRow.innerText(), /Standard logs: pelmora\.log\.\*/);

  // The switch shows the stored choice after a reload, not the running mode.
  await page.reload();
  await openSettings(page);
  await waitFor(async () => /Takes effect after restart/.test(await debugRow.innerText()), { what: 'the restart note again' });
  assert.equal(await toggle(page, 'Debug Logging').getAttribute('aria-checked'), 'true');

  // Switched back, it matches the running mode again.
  await toggle(page, 'Debug Logging').click();
  await waitFor(async () => (await toggle(page, 'Debug Logging').getAttribute('aria-checked')) === 'false', { what: 'the switch off' });
  assert.doesNotMatch(await debugRow.innerText(), /restart/);

  // A switch stored outside this screen (an earlier version, by hand) is what the screen shows.
  writeFileSync(path.join(home, '.config/pelmora/debug_logging'), 'enabled');
  await page.reload();
  await openSettings(page);
  await waitFor(async () => (await toggle(page, 'Debug Logging').getAttribute('aria-checked')) === 'true', { what: 'the stored switch shown' });
  await waitFor(async () => /Takes effect after restart/.test(await debugRow.innerText()), { what: 'the restart note for the stored switch' });

  await row(page, 'Log Files').getByRole('button', { name: 'Open' }).click();
  await waitFor(async () => (await openers.calls()).includes(`xdg-open ${logs}`), { what: 'the log folder opened' });
  assert.deepEqual(problems, []);
});

test('a development build: demo mode plays the sample scan, and the treemap debug panel', async (t) => {
  const { page, problems } = await openApp(t, { storage: ACCEPTED });
  // The release binary under test answers false; this flag is all a development build changes.
  await page.route('**/api/invoke/is_dev_mode', (route) => route.fulfill({ json: { ok: true, value: true } }));
  const scans = await holdScans(page);
  await openSettings(page);
  await toggle(page, 'Demo Mode').click();
  await toggle(page, 'Treemap Debug Panel').click();
  await checkAxe(page, 'settings-development');
  await page.getByRole('button', { name: 'Back' }).click();

  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.locator('.progress-percent').waitFor();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  assert.equal(scans.requests.length, 0);

  const panel = page.locator('.explorer-debug');
  await checkAxe(page, 'explorer-demo-debug-panel');
  assert.match(await panel.innerText(), /selectedPath: \(empty\)/);
  assert.match(await panel.innerText(), /root path: \/Users\/demo/);
  await page.getByRole('button', { name: 'Test Click (Downloads)' }).click();
  await waitFor(async () => /selectedPath: "\/Users\/demo\/Downloads"/.test(await panel.innerText()), { what: 'the debug click' });
  assert.match(await panel.innerText(), /breadcrumbs: "Home" → "Downloads"/);
  assert.deepEqual(problems, []);
});
