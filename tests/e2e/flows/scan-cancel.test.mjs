// Cancel keeps the user where they were: a Smart Scan stays on its summary
// with what the finished phases found, and a first explorer scan goes home
// saying so.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { holdScans } from '../lib/explorer.mjs';
import { beginSmartScan, openApp } from '../lib/harness.mjs';

const FILES = {
  '.cache/com.example.viewer/thumbs.db': Buffer.alloc(300 * 1024, 'a'),
  'Documents/report.pdf': Buffer.alloc(1.2 * 1024 * 1024, 'r'),
  'Downloads/report.pdf': Buffer.alloc(1.2 * 1024 * 1024, 'r'),
};

test('Cancel during a Smart Scan stays on the summary with the junk found and the rest marked cancelled', async (t) => {
  const { page, problems } = await openApp(t, { files: FILES, storage: { pelmora_eula_accepted: 'true' } });
  let held;
  const asked = new Promise((resolve) => {
    // The duplicate scan is held at the page; once cancelled it answers as a
    // cancelled native scan does.
    void page.route('**/api/invoke/scan_duplicate_files', (route) => {
      held = route;
      resolve();
    });
  });
  let largeAsked = false;
  await page.route('**/api/invoke/scan_large_files', (route) => {
    largeAsked = true;
    return route.continue();
  });
  await beginSmartScan(page);
  await asked;
  await checkAxe(page, 'summary-scanning');
  await page.getByRole('button', { name: 'Cancel', exact: true }).click();
  await held.fulfill({ json: { ok: false, error: 'Scan cancelled' } });

  await page.getByRole('button', { name: 'Start Review' }).waitFor();
  assert.equal(await page.getByRole('heading', { name: 'Smart Scan' }).isVisible(), true);
  assert.match(await page.locator('[data-section="junk"]').innerText(), /across \d+ files?/);
  for (const section of ['duplicates', 'large-files']) {
    assert.match(await page.locator(`[data-section="${section}"]`).innerText(), /Scan cancelled/);
  }
  assert.equal(largeAsked, false);
  await checkAxe(page, 'summary-cancelled');
  assert.deepEqual(problems, []);
});

test('Cancel during the first explorer scan goes home and says "Scan cancelled"', async (t) => {
  const { page, problems } = await openApp(t, { files: FILES, storage: { pelmora_eula_accepted: 'true' } });
  await holdScans(page);
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.getByText('Mapping Your Disk...').waitFor();
  await checkAxe(page, 'explorer-loading');
  await page.getByRole('button', { name: 'Cancel', exact: true }).click();
  await page.getByRole('status').filter({ hasText: 'Scan cancelled' }).waitFor();
  assert.equal(await page.getByRole('button', { name: /Smart Scan/ }).isVisible(), true);
  await checkAxe(page, 'home-cancelled');

  // Starting anything clears the word.
  await page.getByRole('button', { name: /Smart Scan/ }).click();
  await page.getByRole('heading', { name: 'Smart Scan' }).waitFor();
  await page.getByRole('button', { name: '← Back' }).click();
  await page.getByRole('button', { name: /Disk Explorer/ }).waitFor();
  assert.equal(await page.getByText('Scan cancelled').count(), 0);
  assert.deepEqual(problems, []);
});
