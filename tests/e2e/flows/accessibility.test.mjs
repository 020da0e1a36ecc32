// Every screen, in both themes, through axe-core: every rule of the WCAG 2
// A and AA sets and the best practices. The walk goes the way a user does,
// from the access gate and the agreement through a Smart Scan and its
// reviews to the explorer and the settings.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { axeFindings, axeProblems } from '../lib/axe.mjs';
import { holdScans } from '../lib/explorer.mjs';
import { openApp } from '../lib/harness.mjs';

const KiB = 1024;
const MiB = 1024 * 1024;
const FILES = {
  'Library/Caches/com.example.editor/cache.db': Buffer.alloc(300 * KiB, 'a'),
  'Library/Mail Downloads/invoice.pdf': Buffer.alloc(50 * KiB, 'c'),
  'Documents/holiday.png': Buffer.alloc(1.5 * MiB, 'd'),
  'Downloads/holiday.png': Buffer.alloc(1.5 * MiB, 'd'),
  'Movies/render.mov': Buffer.alloc(3 * MiB, 'e'),
};
const SETTINGS = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });

/** Everything axe finds is printed; what a screen must not have fails the test. */
async function audit(page, screen) {
  const findings = await axeFindings(page, screen);
  for (const finding of findings) console.log(`axe: ${finding.text}`);
  return axeProblems(findings);
}

test('every screen passes axe-core in both themes', async (t) => {
  const { page, problems } = await openApp(t, { files: FILES, storage: { pelmora_settings: SETTINGS } });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const found = [];

  // The access gate is shown where access is missing: play that answer.
  const noAccess = (route) => route.fulfill({ json: { ok: true, value: false } });
  await page.route('**/api/invoke/check_full_disk_access', noAccess);
  await page.reload();
  await page.getByRole('heading', { name: 'Full Disk Access Required' }).waitFor();
  found.push(...(await audit(page, 'permission')));
  await page.unroute('**/api/invoke/check_full_disk_access', noAccess);
  await page.getByRole('button', { name: "I've Enabled It" }).click();

  await page.getByRole('heading', { name: 'Welcome to Pelmora' }).waitFor();
  found.push(...(await audit(page, 'agreement')));
  // This build has no analytics key, so there is no sharing choice to offer.
  assert.equal(await page.getByRole('checkbox').count(), 1);
  // The licence: its text takes the focus and scrolls by keyboard; Escape closes it
  // and the focus goes back to its link.
  await page.getByRole('button', { name: 'License Agreement' }).click();
  const text = page.getByRole('region', { name: 'License Agreement text' });
  await text.waitFor();
  assert.equal(await text.evaluate((element) => element === document.activeElement), true);
  await page.keyboard.press('PageDown');
  await page.waitForFunction(() => document.querySelector('.firstrun-document-text')?.scrollTop > 0);
  found.push(...(await audit(page, 'licence')));
  await page.keyboard.press('Escape');
  await page.getByRole('heading', { name: 'Welcome to Pelmora' }).waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'License Agreement');
  await page.getByRole('checkbox').first().check();
  await page.getByRole('button', { name: 'Get Started' }).click();

  await page.getByRole('heading', { name: 'Smart Scan' }).waitFor();
  found.push(...(await audit(page, 'smart-scan-running')));
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  found.push(...(await audit(page, 'smart-scan-summary')));

  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  found.push(...(await audit(page, 'junk-review')));
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('heading', { name: 'Duplicate Groups' }).waitFor();
  found.push(...(await audit(page, 'duplicates-review')));
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  await page.locator('.review-table-row').first().waitFor();
  found.push(...(await audit(page, 'large-files-review')));

  // A fresh start lands on the home screen now that the agreement is stored.
  await page.reload();
  const settingsButton = page.getByRole('button', { name: 'Settings', exact: true });
  await settingsButton.waitFor();
  found.push(...(await audit(page, 'home')));
  await settingsButton.click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  found.push(...(await audit(page, 'settings')));
  await page.getByRole('button', { name: 'Back' }).click();

  const scans = await holdScans(page);
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.locator('.progress-percent').waitFor();
  found.push(...(await audit(page, 'explorer-loading')));
  await scans.release();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  found.push(...(await audit(page, 'disk-explorer')));

  await page.unroute('**/api/invoke/scan_disk_for_explorer');
  await page.route('**/api/invoke/scan_disk_for_explorer', (route) =>
    route.fulfill({ json: { ok: false, error: 'Permission denied (os error 13)' } }),
  );
  await page.getByRole('button', { name: 'Rescan' }).click();
  await page.locator('.explorer-failure').waitFor();
  found.push(...(await audit(page, 'explorer-failure')));

  assert.deepEqual(found, [], `accessibility problems:\n${found.join('\n')}`);
  assert.deepEqual(problems, []);
});
