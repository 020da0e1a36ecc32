// The disk explorer against the real explorer scan of a fixture home:
// progress, treemap, zoom and crumbs, reveal, rescan, the volume selector,
// Cancel with the cache rules, and the settings shortcut during a scan.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { clickTile, crumbs, fakeOpeners, findNode, holdScans } from '../lib/explorer.mjs';
import { makeHome, openApp, waitFor, waitForLog } from '../lib/harness.mjs';

const MB = 1_000_000;
const FILES = {
  'Movies/Home Videos/wedding.mov': 3 * MB,
  'Movies/Home Videos/party.mov': 2 * MB,
  'Movies/trailer.mov': Math.round(1.5 * MB),
  'Documents/report.pdf': Math.round(1.2 * MB),
  'Documents/notes.txt': 'small',
  'Downloads/setup.iso': Math.round(2.5 * MB),
};
const ACCEPTED = { pelmora_eula_accepted: 'true' };

async function openExplorer(t, { files = FILES, storage = ACCEPTED } = {}) {
  const home = await makeHome(t, files);
  const openers = await fakeOpeners(home);
  const app = await openApp(t, { home, storage, env: openers.env });
  const scans = await holdScans(app.page);
  return { ...app, scans, openers };
}

const diskExplorerButton = (page) => page.getByRole('button', { name: /Disk Explorer/ });
const explorerHeading = (page) => page.getByRole('heading', { name: 'Disk Explorer' });
const loadingTitle = (page) => page.getByText('Mapping Your Disk...');
const homeScreen = (page) => page.getByRole('button', { name: 'Settings', exact: true });

test('progress, then the treemap; zoom by click, back by crumb, reveal, rescan', async (t) => {
  const { page, home, scans, openers, problems } = await openExplorer(t);
  await diskExplorerButton(page).click();

  // The loading page shows the native progress reports while the scan is outstanding.
  await loadingTitle(page).waitFor();
  await page.locator('.progress-percent').waitFor();
  await checkAxe(page, 'explorer-loading');
  assert.match(await page.locator('.progress-figures').innerText(), /\d+ folders\s*•\s*\d+ files\s*•\s*[\d.]+ [KMG]?B/);
  assert.match(await page.locator('.progress-current').innerText(), /^Scanning: /);
  const { scanId, ...request } = scans.requests[0];
  assert.deepEqual(request, { targetPath: 'home', minSizeMb: 1, maxDepth: 8, forceRescan: false, rememberScan: true, keepScans: 10 });
  assert.match(scanId, /^explorer-/);
  await scans.release();

  // The treemap of the whole home folder.
  await explorerHeading(page).waitFor();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  const result = scans.answers[0];
  assert.deepEqual(await crumbs(page), ['Home']);
  assert.equal(await page.locator('.selected-size').innerText(), sizeText(result.total_size));
  assert.match(await page.locator('.legend-figures').innerText(), new RegExp(`^${result.total_files} files\\s*•\\s*${result.total_folders} folders\\s*•\\s*`));
  await checkAxe(page, 'disk-explorer');

  // Into Movies, then Home Videos; the crumbs follow and the size is the clicked node's.
  await clickTile(page, 'Movies');
  await waitFor(async () => (await crumbs(page)).join('/') === 'Home/Movies', { what: 'the Movies crumb' });
  const movies = findNode(result.root, path.join(home, 'Movies'));
  assert.equal(await page.locator('.selected-size').innerText(), sizeText(movies.size));
  await clickTile(page, 'Home Videos');
  await waitFor(async () => (await crumbs(page)).join('/') === 'Home/Movies/Home Videos', { what: 'the Home Videos crumb' });
  assert.equal(await page.locator('.crumb.active').innerText(), 'Home Videos');
  assert.equal(await page.locator('.crumb.active').isDisabled(), true);

  // Reveal shows the selected folder in the file manager.
  await page.getByRole('button', { name: 'Reveal' }).click();
  const revealed = `file://${encodeURI(path.join(home, 'Movies/Home Videos'))}`;
  await waitFor(async () => (await openers.calls()).some((call) => call.includes(revealed)), { what: 'the reveal call' });

  // Clicking the level shown zooms out one level; the first crumb goes back to the root.
  await clickTile(page, 'Home Videos');
  await waitFor(async () => (await crumbs(page)).join('/') === 'Home/Movies', { what: 'one level up' });
  await page.locator('.crumb', { hasText: 'Home' }).first().click();
  await waitFor(async () => (await crumbs(page)).join('/') === 'Home', { what: 'the root crumb' });

  // Rescan always scans again, from the root, through the loading page.
  await clickTile(page, 'Documents');
  await waitFor(async () => (await crumbs(page)).length === 2, { what: 'the Documents crumb' });
  await page.getByRole('button', { name: 'Rescan' }).click();
  await loadingTitle(page).waitFor();
  await scans.release();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  assert.deepEqual(await crumbs(page), ['Home']);
  assert.equal(scans.requests.length, 2);
  assert.equal(scans.requests[1].forceRescan, true);

  await waitForLog(home, 'Starting disk explorer scan for: home');
  assert.deepEqual(problems, []);
});

test('Cancel: a scan that ended before the cancel still fills the cache; during a rescan it shows the cached result', async (t) => {
  const { page, scans, problems } = await openExplorer(t);
  await diskExplorerButton(page).click();
  await loadingTitle(page).waitFor();
  // The native scan has answered (the gate holds the answer), so the cancel finds nothing to stop.
  await waitFor(() => scans.waiting.length > 0, { what: 'the native answer' });
  await page.getByRole('button', { name: 'Cancel' }).click();
  await homeScreen(page).waitFor();
  await checkAxe(page, 'home-cancelled');

  // Its answer reaches the page afterwards and is kept for the next visit.
  await scans.release();
  await diskExplorerButton(page).click();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  assert.equal(scans.requests.length, 1);

  await page.getByRole('button', { name: 'Rescan' }).click();
  await loadingTitle(page).waitFor();
  await page.getByRole('button', { name: 'Cancel' }).click();
  await explorerHeading(page).waitFor();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  await scans.release();
  assert.equal(scans.requests.length, 2);
  assert.deepEqual(problems, []);
});

test('Ctrl+, opens the settings during a scan and on the explorer; Back returns to the screen before', async (t) => {
  const { page, scans, problems } = await openExplorer(t);
  await diskExplorerButton(page).click();
  await loadingTitle(page).waitFor();

  await page.keyboard.press('Control+Comma');
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await checkAxe(page, 'settings');
  await page.getByRole('button', { name: 'Back' }).click();
  await loadingTitle(page).waitFor();

  await scans.release();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  await clickTile(page, 'Movies');
  await waitFor(async () => (await crumbs(page)).join('/') === 'Home/Movies', { what: 'the Movies crumb' });

  await page.keyboard.press('Control+Comma');
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await page.getByRole('button', { name: 'Back' }).click();
  await explorerHeading(page).waitFor();
  assert.deepEqual(await crumbs(page), ['Home', 'Movies']);
  assert.deepEqual(problems, []);
});

test('the volume selector lists Home Directory first and closes on a press outside', async (t) => {
  const { page, scans, problems } = await openExplorer(t);
  await diskExplorerButton(page).click();
  await scans.release();
  await explorerHeading(page).waitFor();

  await page.getByRole('button', { name: /Home Directory/ }).click();
  const entries = await page.getByRole('menuitemradio').allInnerTexts();
  await checkAxe(page, 'explorer-volume-menu', BOTH_THEMES);
  assert.equal(entries[0], 'Home Directory');
  assert.equal(await page.getByRole('menuitemradio', { name: 'Home Directory' }).getAttribute('aria-checked'), 'true');
  // A press outside closes the menu.
  await page.locator('.explorer-title').click();
  await waitFor(async () => (await page.getByRole('menuitemradio').count()) === 0, { what: 'the menu to close' });
  assert.deepEqual(problems, []);
});

test('a scan that fails shows its error on the explorer screen, and Try again maps the disk', async (t) => {
  const { page, home, problems } = await openApp(t, { files: FILES, storage: ACCEPTED });
  // A depth the command refuses: the native side answers with its own error text.
  const refuse = (route) =>
    route.continue({ postData: JSON.stringify({ ...route.request().postDataJSON(), maxDepth: -1 }) });
  await page.route('**/api/invoke/scan_disk_for_explorer', refuse);
  await diskExplorerButton(page).click();
  await waitForLog(home, 'Disk explorer scan failed: invalid args `maxDepth` for command `scan_disk_for_explorer`');
  const failure = page.locator('.explorer-failure');
  await failure.waitFor();
  await explorerHeading(page).waitFor();
  assert.match(await failure.innerText(), /Could not map Home Directory[\s\S]*invalid args `maxDepth`/);
  assert.equal(await homeScreen(page).count(), 0);
  await checkAxe(page, 'explorer-failure');

  await page.unroute('**/api/invoke/scan_disk_for_explorer', refuse);
  await failure.getByRole('button', { name: 'Try again' }).click();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  assert.equal(await failure.count(), 0);
  assert.deepEqual(problems, []);
});

/** The interface's own size text (decimal units, one decimal). */
function sizeText(bytes) {
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit += 1;
  }
  return `${unit === 0 ? value.toFixed(0) : value.toFixed(1)} ${units[unit]}`;
}
