// The Smart Scan cleanup as the user meets it: Clean asks first (and nothing
// goes before the answer), duplicates and large files land in the fixture
// home's freedesktop Trash while junk goes for good, each review screen tells
// its own section's outcome, and Undo puts the moved files back on disk.
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { beginSmartScan, openApp, reviewAllSections, waitFor, XDG_UNSET } from '../lib/harness.mjs';

const KiB = 1024;
const MiB = 1024 * 1024;

const FILES = {
  '.cache/com.example.viewer/thumbs.db': Buffer.alloc(300 * KiB, 'a'),
  'Documents/holiday.png': Buffer.alloc(1.5 * MiB, 'd'),
  'Downloads/holiday.png': Buffer.alloc(1.5 * MiB, 'd'),
  'Videos/render.mov': Buffer.alloc(3 * MiB, 'e'),
  'Documents/notes.txt': 'keep me',
};

const SETTINGS = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });

test('Clean asks first; confirmed, it trashes duplicates and large files, each screen tells its own outcome, Undo restores', async (t) => {
  const { page, home, problems } = await openApp(t, {
    files: FILES,
    env: XDG_UNSET,
    storage: { pelmora_eula_accepted: 'true', pelmora_settings: SETTINGS },
  });
  const at = (relative) => path.join(home, relative);
  const trashFiles = () => readdirSync(at('.local/share/Trash/files'));
  const everythingThere = () => {
    for (const relative of Object.keys(FILES)) assert.equal(existsSync(at(relative)), true, `${relative} is still there`);
  };

  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await checkAxe(page, 'summary');

  // Junk keeps its preselected cache; duplicates keep the newest copy; one large file.
  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  await checkAxe(page, 'junk-review');
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('button', { name: 'Keep: All', exact: true }).first().click();
  await page.getByRole('menuitem', { name: 'Newest' }).waitFor();
  await checkAxe(page, 'duplicates-keep-menu', BOTH_THEMES);
  await page.getByRole('menuitem', { name: 'Newest' }).click();
  const removedCopy = await page
    .locator('.review-table-row')
    .evaluateAll((rows) => rows.filter((row) => row.querySelector('input')?.checked).map((row) => row.dataset.path));
  assert.equal(removedCopy.length, 1);
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  await page.locator(`[data-path="${at('Videos/render.mov')}"]`).click();
  await checkAxe(page, 'large-files-review');
  await page.getByRole('button', { name: /Finish Review/ }).click();
  await checkAxe(page, 'summary-reviewed');

  const clean = page.getByRole('button', { name: /^Clean \d/ });
  const dialog = page.getByRole('alertdialog');

  // The dialog says what happens to each section; Cancel holds the focus.
  await clean.click();
  await dialog.waitFor();
  const lines = await dialog.locator('li').allInnerTexts();
  assert.equal(lines.length, 3, lines.join('\n'));
  assert.match(lines[0], /^\d+ junk files?, .+ — deleted permanently$/);
  assert.equal(lines[1], '1 duplicate copy, 1.6 MB — moved to Trash');
  assert.equal(lines[2], '1 large file, 3.1 MB — moved to Trash');
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Cancel');
  await checkAxe(page, 'confirmation');

  // Escape, Enter on the focused Cancel, and the Cancel button each leave everything in place.
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await clean.click();
  await page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'detached' });
  await clean.click();
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached' });
  everythingThere();

  await clean.click();
  await dialog.getByRole('button', { name: 'Clean', exact: true }).click();
  await page.getByText('cleaned!').waitFor({ timeout: 30000 });
  await page.getByText('2 items were moved to the Trash: the space is freed when the Trash is emptied.').waitFor();
  await checkAxe(page, 'summary-cleaned', BOTH_THEMES);

  assert.equal(existsSync(at('.cache/com.example.viewer')), false, 'junk is removed');
  assert.equal(existsSync(removedCopy[0]), false, 'the older copy left its folder');
  assert.equal(existsSync(at('Videos/render.mov')), false, 'the large file left its folder');
  assert.deepEqual(trashFiles().sort(), ['holiday.png', 'render.mov'], 'junk never goes to the Trash');
  const info = readdirSync(at('.local/share/Trash/info'));
  assert.deepEqual(info.sort(), ['holiday.png.trashinfo', 'render.mov.trashinfo']);

  // Each screen shows its own section's result, and removed rows cannot be chosen again.
  await page.locator('[data-section="large-files"]').click();
  await page.getByText('Moved 3.1 MB to the Trash (1 file)').waitFor();
  const movie = page.locator(`[data-path="${at('Videos/render.mov')}"]`);
  assert.equal(await movie.getByText('In Trash').count(), 1);
  assert.equal(await movie.getByRole('checkbox').count(), 0);
  await checkAxe(page, 'large-files-cleaned');
  await movie.click();
  await page.getByText('0 files selected').waitFor();
  await page.getByRole('button', { name: '← Back' }).click();

  await page.locator('[data-section="junk"]').click();
  await page.getByText(/^Cleaned up .+ \(\d+ items?\)$/).waitFor();
  await checkAxe(page, 'junk-cleaned');
  assert.equal(await page.getByText(/Moved .* to the Trash/).count(), 0, 'the junk screen shows only the junk result');
  await page.getByRole('button', { name: '← Back' }).click();

  // Undo: exactly the moved files come back where they were.
  await page.getByRole('button', { name: 'Undo' }).click();
  await page.getByText('Restored 2 items (4.7 MB) to where they were.').waitFor();
  await checkAxe(page, 'summary-restored', BOTH_THEMES);
  assert.equal(existsSync(removedCopy[0]), true);
  assert.equal(existsSync(at('Videos/render.mov')), true);
  assert.equal(existsSync(at('.cache/com.example.viewer')), false, 'junk is not part of the undo');
  assert.deepEqual(trashFiles(), []);
  assert.equal(await page.getByRole('button', { name: 'Undo' }).count(), 0);

  // Restored entries are ordinary rows again.
  await page.locator('[data-section="large-files"]').click();
  await movie.getByRole('checkbox').waitFor();
  assert.equal(await movie.getByText('In Trash').count(), 0);
  assert.deepEqual(problems, []);
});

test('a failed phase shows its error with Try again, and a second try shows its figures', async (t) => {
  const { page, problems } = await openApp(t, {
    files: FILES,
    env: XDG_UNSET,
    storage: { pelmora_eula_accepted: 'true', pelmora_settings: SETTINGS },
  });
  let calls = 0;
  await page.route('**/api/invoke/scan_duplicate_files', async (route) => {
    calls += 1;
    if (calls === 1) {
      await route.fulfill({ json: { ok: false, error: 'Permission denied: Pictures' } });
    } else {
      await route.continue();
    }
  });

  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  const row = page.locator('[data-section="duplicates"]');
  await row.getByText('Scan failed: Permission denied: Pictures').waitFor();
  assert.doesNotMatch(await row.innerText(), /wasted by/, 'no figures for a failed phase');
  await checkAxe(page, 'summary-phase-failed');

  await row.getByRole('button', { name: 'Try again' }).click();
  await row.getByText('wasted by 2 files').waitFor({ timeout: 60000 });
  assert.equal(calls, 2);
  // The section scanned again is reviewed like the others.
  await reviewAllSections(page);
  await page.getByRole('button', { name: /^Clean \d/ }).waitFor();
  assert.deepEqual(problems, []);
});

test('the running phase shows its own progress, and Cancel stops that scan and stays on the summary', async (t) => {
  const { page, problems } = await openApp(t, {
    files: FILES,
    env: XDG_UNSET,
    storage: { pelmora_eula_accepted: 'true', pelmora_settings: SETTINGS },
  });
  // The duplicate scan runs natively (and reports), but its answer is held back:
  // the phase stays on screen for as long as the test needs.
  let scanId = null;
  let release = null;
  await page.route('**/api/invoke/scan_duplicate_files', async (route) => {
    scanId = JSON.parse(route.request().postData() ?? '{}').scanId;
    const response = await route.fetch();
    release = () => route.fulfill({ response });
  });
  const cancelled = page.waitForRequest('**/api/invoke/cancel_scan');

  await beginSmartScan(page);
  const row = page.locator('[data-section="duplicates"]');
  await row.getByText(/\d+ files? examined/).waitFor({ timeout: 60000 });
  assert.match(scanId, /^smart-/);
  await row.getByText(/Comparing .+ of .+ \(\d+%\)/).waitFor();
  await checkAxe(page, 'summary-scanning');
  assert.equal(await page.locator('[data-section="large-files"]').getByText('Waiting to scan').count(), 1);

  await page.getByRole('button', { name: 'Cancel', exact: true }).click();
  assert.deepEqual(JSON.parse((await cancelled).postData() ?? '{}'), { scanId });
  // The scan's own answer ends the run: what junk found stays, the phases
  // that did not finish read "Scan cancelled", and no other scan starts.
  await waitFor(() => release);
  await release();
  await page.getByRole('button', { name: 'Start Review' }).waitFor();
  assert.equal(await page.getByRole('heading', { name: 'Smart Scan' }).count(), 1);
  assert.match(await page.locator('[data-section="junk"]').innerText(), /across \d+ files?/);
  assert.match(await page.locator('[data-section="large-files"]').innerText(), /Scan cancelled/);
  await checkAxe(page, 'summary-cancelled');
  assert.deepEqual(problems, []);
});
