// A whole review by keyboard alone, with axe-core on every screen on the
// way: each list is one tab stop with the arrows inside it, the Keep menu
// moves by arrows, the confirmation keeps the focus in itself and names
// emptying the Trash on a line of its own, and the "Deleted files" choice is
// one radio group.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { beginSmartScan, openApp, XDG_UNSET } from '../lib/harness.mjs';

const KiB = 1024;
const MiB = 1024 * 1024;
const FILES = {
  '.cache/com.example.viewer/thumbs.db': Buffer.alloc(300 * KiB, 'a'),
  '.cache/com.example.editor/index.db': Buffer.alloc(200 * KiB, 'b'),
  '.local/share/Trash/files/old-notes.txt': Buffer.alloc(40 * KiB, 't'),
  '.local/share/Trash/info/old-notes.txt.trashinfo': '[Trash Info]\nPath=/tmp/old-notes.txt\nDeletionDate=2026-01-02T03:04:05\n',
  'Pictures/IMG_0001.jpg': Buffer.alloc(1.5 * MiB, 'p'),
  'Documents/Photos/IMG_0001.jpg': Buffer.alloc(1.5 * MiB, 'p'),
  'Documents/report.pdf': Buffer.alloc(1.2 * MiB, 'r'),
  'Downloads/report.pdf': Buffer.alloc(1.2 * MiB, 'r'),
  'Videos/render.mov': Buffer.alloc(3 * MiB, 'e'),
};
const SETTINGS = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });

const active = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return {
      text: element?.textContent?.trim() ?? '',
      role: element?.getAttribute('role') ?? element?.tagName.toLowerCase(),
      inDialog: Boolean(element?.closest('[role=alertdialog]')),
      list: element?.closest('[role=list], [role=listbox]')?.getAttribute('aria-label') ?? null,
    };
  });
const tabStops = (list) => list.evaluate((element) => element.querySelectorAll('[tabindex="0"], input:not([tabindex]), button:not([tabindex])').length);

test('a review by keyboard alone: one tab stop per list, arrows within, a trapped confirmation', async (t) => {
  const { page, problems } = await openApp(t, {
    files: FILES,
    env: XDG_UNSET,
    storage: { pelmora_eula_accepted: 'true', pelmora_settings: SETTINGS },
  });
  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await checkAxe(page, 'summary');

  // Junk: the categories are one tab stop; arrows move and show each category's items.
  await page.getByRole('button', { name: 'Start Review' }).click();
  const categories = page.getByRole('list', { name: 'Junk categories' });
  await categories.waitFor();
  assert.equal(await tabStops(categories), 1);
  await categories.locator('[tabindex="0"]').focus();
  const first = await page.evaluate(() => document.activeElement?.dataset.category);
  await page.keyboard.press('ArrowDown');
  const second = await page.evaluate(() => document.activeElement?.dataset.category);
  assert.notEqual(second, first);
  assert.equal(await categories.locator(`[data-category="${second}"]`).getAttribute('aria-current'), 'true');
  await page.keyboard.press('Home');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.category), first);
  const items = page.locator('[role=list][aria-label^="Items of"]');
  if (await items.count()) assert.equal(await tabStops(items), 1);
  // An empty category cannot be ticked.
  for (const box of await categories.getByRole('checkbox').all()) {
    const row = box.locator('xpath=ancestor::*[@data-category][1]');
    if ((await row.innerText()).includes('Empty')) assert.equal(await box.isDisabled(), true);
  }
  await checkAxe(page, 'junk-review');

  // Duplicates: the groups are one listbox stop; each copy's box names its folder.
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  const groups = page.getByRole('listbox', { name: 'Duplicate groups' });
  await groups.waitFor();
  assert.equal(await groups.getByRole('option').count(), 2);
  assert.equal(await tabStops(groups), 1);
  await groups.locator('[tabindex="0"]').focus();
  await page.keyboard.press('ArrowDown');
  assert.equal(await groups.getByRole('option').nth(1).getAttribute('aria-selected'), 'true');
  assert.deepEqual(await active(page).then(({ role, list }) => ({ role, list })), { role: 'option', list: 'Duplicate groups' });
  const names = await page.locator('[role=list][aria-label^="Copies of"]').getByRole('checkbox').evaluateAll((boxes) =>
    boxes.map((box) => box.getAttribute('aria-label')),
  );
  assert.equal(new Set(names).size, names.length, names.join(' | '));
  assert.ok(names.every((name) => / in \//.test(name)), names.join(' | '));

  // The Keep menu of the whole list, by arrows: opens on the current choice, Enter applies.
  const keep = page.getByRole('button', { name: 'Keep: All' }).first();
  await keep.focus();
  await page.keyboard.press('ArrowDown');
  assert.deepEqual((await active(page)).text, 'All');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual((await active(page)).text, 'Newest');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Keep: Newest' }).first().waitFor();
  assert.equal((await active(page)).text, 'Newest');
  await page.getByText('2 files selected').waitFor();
  await checkAxe(page, 'duplicates-review');

  // Large files: the table's rows are one stop; Space ticks the focused row.
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  const files = page.getByRole('list', { name: 'Large files' });
  await files.waitFor();
  assert.equal(await tabStops(files), 1);
  await files.locator('[tabindex="0"]').focus();
  await page.keyboard.press('Space');
  await page.getByText('1 file selected', { exact: true }).waitFor();
  await checkAxe(page, 'large-files-review');
  await page.getByRole('button', { name: /Finish Review/ }).click();

  // The confirmation: the Trash on its own line, focus on Cancel and kept inside.
  const clean = page.getByRole('button', { name: /^Clean \d/ });
  await clean.focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  const lines = await dialog.locator('li').allInnerTexts();
  assert.ok(lines.some((line) => /^Empty the Trash: 1 item, .+ — cannot be undone$/.test(line)), lines.join('\n'));
  assert.ok(lines.some((line) => /^\d+ junk files?, .+ — deleted permanently$/.test(line)), lines.join('\n'));
  assert.equal((await active(page)).text, 'Cancel');
  for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    assert.equal((await active(page)).inDialog, true, `focus left the dialog after ${key}`);
  }
  await checkAxe(page, 'confirmation', BOTH_THEMES);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  assert.match((await active(page)).text, /^Clean \d/);

  // Settings: "Deleted files" is one radio group with one stop.
  await page.getByRole('button', { name: '← Back' }).click();
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  const group = page.getByRole('radiogroup', { name: 'Deleted files' });
  await group.waitFor();
  assert.equal(await tabStops(group), 1);
  await group.getByRole('radio', { checked: true }).focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await group.getByRole('radio', { name: 'Delete permanently' }).getAttribute('aria-checked'), 'true');
  assert.equal((await active(page)).text, 'Delete permanently');
  await checkAxe(page, 'settings');

  assert.deepEqual(problems, []);
});
