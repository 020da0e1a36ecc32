// The large-file list used by keyboard and by the handful: Select all and
// none, a Shift-click range, and the arrow keys and Space on a visible focus.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { beginSmartScan, openApp } from '../lib/harness.mjs';

const MiB = 1024 * 1024;

// Distinct sizes, so "Size (Largest)" gives a known order: e, d, c, b, a.
const FILES = Object.fromEntries(
  ['a', 'b', 'c', 'd', 'e'].map((name, index) => [`Videos/${name}.mov`, Buffer.alloc((3 + index) * MiB, name)]),
);

const SETTINGS = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });

test('large files: Select all and none, Shift-click range, arrows and Space', async (t) => {
  const { page, problems } = await openApp(t, {
    files: FILES,
    storage: { pelmora_eula_accepted: 'true', pelmora_settings: SETTINGS },
  });
  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('button', { name: /Next: Large Files/ }).click();

  const rows = page.locator('.review-table-row');
  const checked = () =>
    rows.evaluateAll((all) =>
      all.filter((row) => row.querySelector('input')?.checked).map((row) => row.dataset.path.split('/').pop()),
    );
  await rows.first().waitFor();
  assert.equal(await rows.count(), 5);
  await checkAxe(page, 'large-files-review');

  await page.getByRole('button', { name: 'Select all' }).click();
  assert.deepEqual(await checked(), ['e.mov', 'd.mov', 'c.mov', 'b.mov', 'a.mov']);
  await page.getByText('5 files selected').waitFor();
  await page.getByRole('button', { name: 'Select none' }).click();
  assert.deepEqual(await checked(), []);

  // A click, then a Shift-click three rows down: the four rows between are chosen.
  await rows.nth(0).click();
  await rows.nth(3).click({ modifiers: ['Shift'] });
  assert.deepEqual(await checked(), ['e.mov', 'd.mov', 'c.mov', 'b.mov']);

  // The focus sits on the row clicked last; arrows move it, Space toggles.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  assert.deepEqual(await checked(), ['e.mov', 'd.mov', 'c.mov', 'b.mov', 'a.mov']);
  await page.keyboard.press('Home');
  await page.keyboard.press('Space');
  assert.deepEqual(await checked(), ['d.mov', 'c.mov', 'b.mov', 'a.mov']);
  const focus = await page.evaluate(() => {
    const row = document.activeElement;
    return { path: row?.dataset.path?.split('/').pop(), outline: getComputedStyle(row).outlineStyle };
  });
  assert.deepEqual(focus, { path: 'e.mov', outline: 'solid' });
  await checkAxe(page, 'large-files-chosen');
  assert.deepEqual(problems, []);
});
