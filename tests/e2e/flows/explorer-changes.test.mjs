// What grew since the previous scan: after a rescan of a changed fixture
// home the explorer offers "Changes", colours the tiles by growth with a
// legend of amounts, and the list shows (and orders by) each entry's change.
import assert from 'node:assert/strict';
import { appendFile, mkdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { openApp, waitFor } from '../lib/harness.mjs';

const MB = 1_000_000;
const FILES = {
  'Downloads/setup.iso': 2 * MB,
  'Movies/trailer.mov': 3 * MB,
  'Documents/report.pdf': Math.round(1.5 * MB),
};

const rowText = (page, name) =>
  page.locator('.explorer-row').filter({ has: page.locator('.explorer-row-name', { hasText: new RegExp(`^${name}$`) }) }).innerText();

test('after a rescan of a changed home: the Changes toggle, its legend and the Change column', async (t) => {
  const { page, home, problems } = await openApp(t, {
    files: FILES,
    storage: { pelmora_eula_accepted: 'true' },
    env: { XDG_CACHE_HOME: undefined },
  });
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.locator('.treemap-panel g.slice').first().waitFor({ timeout: 30000 });
  // The first scan has nothing to compare with.
  assert.equal(await page.getByRole('button', { name: 'Changes' }).count(), 0);

  // Grow a folder, remove one, add one.
  await appendFile(path.join(home, 'Downloads/setup.iso'), Buffer.alloc(3 * MB, 'y'));
  await rm(path.join(home, 'Movies'), { recursive: true });
  await mkdir(path.join(home, 'Videos'));
  await writeFile(path.join(home, 'Videos/clip.mp4'), Buffer.alloc(4 * MB, 'v'));

  await page.getByRole('button', { name: 'Rescan' }).click();
  const toggle = page.getByRole('button', { name: 'Changes' });
  await toggle.waitFor({ timeout: 30000 });
  assert.equal(await toggle.getAttribute('aria-pressed'), 'false');
  assert.match(
    await page.locator('.changes-header').innerText(),
    /^Compared with the scan of \d{1,2} (January|February|March|April|May|June|July|August|September|October|November|December), \d\d:\d\d \(\+[\d.]+ MB\)$/,
  );
  // Off by default: no change column yet.
  assert.equal(await page.locator('.explorer-row-change').count(), 0);

  await toggle.click();
  assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
  const legend = await page.getByRole('list', { name: 'Changes legend' }).innerText();
  // The fixture home also holds the server's own log and cache folders.
  assert.match(legend, /Grown\s+\+3\.0 MB in \d+ entr/);
  // New: the 4 MB clip, and the cache folder the first scan's summary went into.
  assert.match(legend, /New\s+4\.\d MB in \d+ entr/);
  assert.match(legend, /Unchanged\s+\d+ entr/);
  await checkAxe(page, 'explorer-changes', BOTH_THEMES);

  // The change is text in the list, not colour alone.
  assert.match(await rowText(page, 'Downloads'), /\+3\.0 MB/);
  assert.match(await rowText(page, 'Videos'), /new/);
  assert.match(await rowText(page, 'Documents'), /no change/);
  await waitFor(
    async () => (await page.locator('.treemap-panel text.slicetext').allTextContents()).some((text) => text.includes('+3.0 MB')),
    { what: 'a tile label with its change' },
  );

  // Ordered by growth: Videos (all 4 MB new) before Downloads (+3 MB), before the unchanged.
  await page.getByRole('group', { name: 'Order of the list' }).getByRole('button', { name: 'Change' }).click();
  const names = (await page.locator('.explorer-list .explorer-row-name').allInnerTexts()).filter((name) => !name.startsWith('.'));
  assert.deepEqual(names.slice(0, 2), ['Videos', 'Downloads']);
  await checkAxe(page, 'explorer-changes-by-growth');
  assert.deepEqual(problems, []);
});
