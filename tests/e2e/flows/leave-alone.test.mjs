// "Always leave alone" from a review row: the rule reaches the native side's
// settings file, and the next Smart Scan neither lists nor lets anyone
// select what it covers.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { beginSmartScan, openApp, XDG_UNSET } from '../lib/harness.mjs';

const MiB = 1024 * 1024;

const FILES = {
  'Videos/render.mov': Buffer.alloc(3 * MiB, 'e'),
  'Downloads/installer.iso': Buffer.alloc(3 * MiB, 'i'),
};

const SETTINGS = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });

async function openLargeFiles(page) {
  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await checkAxe(page, 'summary');
  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  await checkAxe(page, 'junk-review');
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('heading', { name: 'Duplicates', level: 1 }).waitFor();
  await checkAxe(page, 'duplicates-review');
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  await page.getByRole('heading', { name: 'Large Files', level: 1 }).waitFor();
}

test('a rule added from a review row keeps the row out of the next scan', async (t) => {
  const { page, home, problems } = await openApp(t, {
    files: FILES,
    env: XDG_UNSET,
    storage: { pelmora_eula_accepted: 'true', pelmora_settings: SETTINGS },
  });
  const iso = path.join(home, 'Downloads/installer.iso');
  const movie = path.join(home, 'Videos/render.mov');

  await openLargeFiles(page);
  const row = page.locator(`[data-path="${iso}"]`);
  await row.getByRole('button', { name: 'Always leave alone' }).click();
  await row.getByRole('button', { name: 'Left alone' }).waitFor();
  await page.getByText('0 files selected').waitFor(); // the click did not tick the row
  await checkAxe(page, 'large-files-left-alone');
  const saved = JSON.parse(readFileSync(path.join(home, '.config/pelmora/settings.json'), 'utf8'));
  assert.deepEqual(saved.excluded_folders, [iso]);

  // A new Smart Scan: the file is not listed, so it cannot be selected; the rest is.
  await page.reload();
  await openLargeFiles(page);
  await page.locator(`[data-path="${movie}"]`).waitFor();
  assert.equal(await page.locator(`[data-path="${iso}"]`).count(), 0);

  assert.deepEqual(problems, []);
});
