// The first run against a fixture home: permission and agreement screens, the
// three Smart Scan phases, one full review, Clean, and a look at the disk
// afterwards: exactly the selected files are gone, everything else is there.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { openApp, waitForLog } from '../lib/harness.mjs';

const KiB = 1024;
const MiB = 1024 * 1024;

/** Distinct content of a given size, so only the intended copies are identical. */
function content(seed, size) {
  return Buffer.alloc(size, seed);
}

const FILES = {
  // Junk: one safe category with two items, one unsafe category.
  'Library/Caches/com.example.editor/cache.db': content('a', 300 * KiB),
  'Library/Caches/com.example.browser/blob.bin': content('b', 200 * KiB),
  'Library/Mail Downloads/invoice.pdf': content('c', 50 * KiB),
  // Duplicates: two identical copies above the 1 MB threshold.
  'Documents/holiday.png': content('d', 1.5 * MiB),
  'Downloads/holiday.png': content('d', 1.5 * MiB),
  // A large file over the 2 MB threshold set below, and one that stays.
  'Movies/render.mov': content('e', 3 * MiB),
  'Movies/keep.mov': content('f', 2.5 * MiB),
  // Not touched by anything.
  'Documents/notes.txt': 'keep me',
};

const SETTINGS = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });

test('first run to the summary, one full review, Clean: exactly the selected files are gone', async (t) => {
  const { page, home, problems } = await openApp(t, { files: FILES, storage: { pelmora_settings: SETTINGS } });
  const at = (relative) => path.join(home, relative);

  // The access gate, where the platform has one, then the agreement.
  const agreement = page.getByRole('heading', { name: 'Welcome to Pelmora' });
  const permission = page.getByRole('heading', { name: 'Full Disk Access Required' });
  await Promise.race([agreement.waitFor(), permission.waitFor()]);
  if (await permission.isVisible()) {
    await page.getByRole('button', { name: "I've Enabled It" }).click();
  }
  await agreement.waitFor();
  const getStarted = page.getByRole('button', { name: 'Get Started' });
  assert.equal(await getStarted.isDisabled(), true);
  await checkAxe(page, 'agreement');
  await page.getByRole('checkbox').first().check();
  await getStarted.click();

  // The Smart Scan starts at once (no home screen) and runs its three phases.
  await page.getByRole('heading', { name: 'Smart Scan' }).waitFor();
  await page.getByText('found so far...').waitFor();
  await checkAxe(page, 'summary-scanning');
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await waitForLog(home, 'Scan Everything: Complete');
  const summary = await page.locator('.summary-rows').innerText();
  assert.match(summary, /across 3 files/);
  assert.match(summary, /wasted by 2 files/);
  assert.match(summary, /2 files over 2 MB/);
  await checkAxe(page, 'summary');

  // Junk: the safe cache category is preselected; one of its items is let go,
  // and the unsafe mail category is added after the warning.
  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  const cacheRow = page.locator('[data-category="user_cache"]');
  assert.equal(await cacheRow.getByRole('checkbox').isChecked(), true);
  await cacheRow.click();
  await page.locator(`[data-path="${at('Library/Caches/com.example.browser')}"]`).click();
  assert.equal(await cacheRow.getByRole('checkbox').evaluate((box) => box.indeterminate), true);
  await checkAxe(page, 'junk-review');

  // The warning holds the focus on Cancel: Enter selects nothing.
  const mailRow = page.locator('[data-category="mail_attachments"]');
  const warning = page.getByRole('heading', { name: 'Review Required' });
  await mailRow.getByRole('checkbox').click();
  await warning.waitFor();
  await checkAxe(page, 'junk-warning', BOTH_THEMES);
  await page.keyboard.press('Enter');
  await warning.waitFor({ state: 'detached' });
  assert.equal(await mailRow.getByRole('checkbox').isChecked(), false);
  await mailRow.getByRole('checkbox').click();
  await warning.waitFor();
  await page.getByRole('button', { name: 'I understand, select anyway' }).click();
  assert.equal(await mailRow.getByRole('checkbox').isChecked(), true);

  // Duplicates: keep the newest copy of every group.
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('heading', { name: 'Duplicate Groups' }).waitFor();
  await checkAxe(page, 'duplicates-review');
  await page.getByRole('button', { name: 'Keep: All', exact: true }).first().click();
  await page.getByRole('menuitem', { name: 'Newest' }).click();
  const checkedCopies = await page
    .locator('.review-table-row')
    .evaluateAll((rows) => rows.filter((row) => row.querySelector('input')?.checked).map((row) => row.dataset.path));
  assert.equal(checkedCopies.length, 1);
  const removedCopy = checkedCopies[0];
  const keptCopy = [at('Documents/holiday.png'), at('Downloads/holiday.png')].find((copy) => copy !== removedCopy);

  // Large files: one of the two.
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  await page.locator(`[data-path="${at('Movies/render.mov')}"]`).click();
  await page.getByText('1 file selected', { exact: true }).waitFor();
  await checkAxe(page, 'large-files-review');

  await page.getByRole('button', { name: /Finish Review/ }).click();
  const clean = page.getByRole('button', { name: /^Clean / });
  await clean.waitFor();
  await checkAxe(page, 'summary-reviewed');
  await clean.click();
  await page.getByRole('alertdialog').waitFor();
  await checkAxe(page, 'confirmation');
  await page.getByRole('alertdialog').getByRole('button', { name: 'Clean', exact: true }).click();
  await page.getByText('cleaned!').waitFor({ timeout: 30000 });
  await page.getByRole('button', { name: 'Done' }).waitFor();
  await checkAxe(page, 'summary-cleaned');

  const gone = [
    'Library/Caches/com.example.editor',
    'Library/Mail Downloads/invoice.pdf',
    path.relative(home, removedCopy),
    'Movies/render.mov',
  ];
  const kept = [
    'Library/Caches/com.example.browser/blob.bin',
    path.relative(home, keptCopy),
    'Movies/keep.mov',
    'Documents/notes.txt',
  ];
  for (const relative of gone) assert.equal(existsSync(at(relative)), false, `${relative} should be gone`);
  for (const relative of kept) assert.equal(existsSync(at(relative)), true, `${relative} should remain`);
  assert.equal(await page.getByText('items failed').count(), 0);

  // Done returns home.
  await page.getByRole('button', { name: 'Done' }).click();
  await page.getByRole('button', { name: /Smart Scan/ }).waitFor();
  await checkAxe(page, 'home');
  assert.deepEqual(problems, []);
});
