// The explorer's list beside the treemap, used with the keyboard alone; the
// list and the treemap following each other (a row pointed at or focused
// outlines its tile, a tile under the pointer marks its row); and the
// legend's colours against the tiles the real scan coloured.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { crumbs } from '../lib/explorer.mjs';
import { openApp, waitFor } from '../lib/harness.mjs';

const MB = 1_000_000;
const FILES = {
  'Movies/Home Videos/wedding.mov': 3 * MB,
  'Movies/trailer.mov': Math.round(1.5 * MB),
  'Downloads/setup.iso': Math.round(2.5 * MB),
  'Documents/report.pdf': Math.round(1.2 * MB),
};

// The server's own log folder (.local) sits in the fixture home too.
const rowNames = async (page) =>
  (await page.locator('.explorer-list .explorer-row-name').allInnerTexts()).filter((name) => !name.startsWith('.'));
const focusedRow = (page) => page.locator('.explorer-row[aria-selected="true"] .explorer-row-name').innerText();
const row = (page, name) =>
  page.locator('.explorer-row').filter({ has: page.locator('.explorer-row-name', { hasText: new RegExp(`^${name}$`) }) });

/** The label of the tile the outline is drawn over (its box, to the pixel), or null without an outline. */
const markedTile = (page) =>
  page.evaluate(() => {
    const mark = document.querySelector('.treemap-tile-mark')?.getBoundingClientRect();
    if (!mark) return null;
    const near = (a, b) => Math.abs(a - b) <= 1;
    for (const slice of document.querySelectorAll('.treemap-panel g.slice')) {
      const tile = slice.querySelector('path.surface')?.getBoundingClientRect();
      if (tile && near(tile.left, mark.left) && near(tile.top, mark.top) && near(tile.right, mark.right) && near(tile.bottom, mark.bottom)) {
        return slice.querySelector('text.slicetext')?.getAttribute('data-unformatted') ?? '';
      }
    }
    return 'no tile under the outline';
  });
const markedBecomes = (page, label) =>
  waitFor(async () => (await markedTile(page)) === label, { what: `the outline on ${label}` }).catch(async (error) => {
    throw new Error(`${error.message}; it is on ${await markedTile(page)}`);
  });

async function openExplorer(t) {
  const app = await openApp(t, { files: FILES, storage: { pelmora_eula_accepted: 'true' } });
  await app.page.getByRole('button', { name: /Disk Explorer/ }).click();
  await app.page.locator('.treemap-panel g.slice').first().waitFor({ timeout: 30000 });
  return app;
}

test('the list: largest first; arrows move, Enter zooms in, Backspace goes up, and the treemap follows', async (t) => {
  const { page, problems } = await openExplorer(t);
  assert.deepEqual(await rowNames(page), ['Movies', 'Downloads', 'Documents']);
  assert.match(await page.locator('.explorer-row').first().innerText(), /Movies\s+4\.5 MB\s+2 items/);

  // No row pointed at: no tile outlined.
  assert.equal(await markedTile(page), null);
  await page.getByRole('listbox').focus();
  assert.equal(await focusedRow(page), 'Movies');
  await markedBecomes(page, 'Movies');
  await page.keyboard.press('ArrowDown');
  await markedBecomes(page, 'Downloads');
  // The pointer over a row outlines its tile before the keyboard's; off the list, the keyboard's again.
  await row(page, 'Documents').hover();
  await markedBecomes(page, 'Documents');
  await page.locator('.explorer-title').hover();
  await markedBecomes(page, 'Downloads');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedRow(page), 'Documents');
  await markedBecomes(page, 'Documents');
  await checkAxe(page, 'explorer-list-focused');
  const last = (await page.locator('.explorer-list .explorer-row-name').allInnerTexts()).at(-1);
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focusedRow(page), last);
  await page.keyboard.press('Home');
  await page.keyboard.press('Enter');
  await waitFor(async () => (await crumbs(page)).join('/').endsWith('/Movies'), { what: 'the Movies level' });
  assert.deepEqual(await rowNames(page), ['Home Videos', 'trailer.mov']);
  await waitFor(
    async () => (await page.locator('.treemap-panel text.slicetext').allTextContents()).some((text) => text.includes('Home Videos')),
    { what: 'the treemap at the Movies level' },
  );
  assert.equal(await focusedRow(page), 'Home Videos');
  // The outline follows to the new level's tiles.
  await markedBecomes(page, 'Home Videos');

  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal((await crumbs(page)).at(-1), 'Movies');

  // Into Home Videos and back up: the folder just left keeps the focus.
  await page.keyboard.press('Home');
  await page.keyboard.press('Enter');
  await waitFor(async () => (await crumbs(page)).at(-1) === 'Home Videos', { what: 'the Home Videos level' });
  await page.keyboard.press('Backspace');
  await waitFor(async () => (await crumbs(page)).at(-1) === 'Movies', { what: 'the Movies level again' });
  assert.equal(await focusedRow(page), 'Home Videos');

  await page.keyboard.press('Backspace');
  await waitFor(async () => (await crumbs(page)).length === 1, { what: 'the root level' });
  assert.deepEqual(await rowNames(page), ['Movies', 'Downloads', 'Documents']);
  assert.equal(await focusedRow(page), 'Movies');

  // The focus leaves the list: the outline goes with it.
  await page.keyboard.press('Shift+Tab');
  await markedBecomes(page, null);
  // The other way round: the tile under the pointer marks its row.
  const tile = await page.locator('.treemap-panel text.slicetext[data-unformatted="Downloads"]').boundingBox();
  await page.mouse.move(tile.x + tile.width / 2, tile.y + tile.height / 2);
  await waitFor(async () => (await row(page, 'Downloads').getAttribute('class')).includes('hovered'), {
    what: 'the Downloads row marked',
  });
  assert.deepEqual(problems, []);
});

test("the legend's swatches have the colours of the tiles of their kind", async (t) => {
  const { page, problems } = await openExplorer(t);
  const tileFill = (label) =>
    page
      .locator('.treemap-panel g.slice', { has: page.locator(`text.slicetext[data-unformatted="${label}"]`) })
      .first()
      .locator('path.surface')
      .evaluate((surface) => getComputedStyle(surface).fill);
  const swatch = (label) =>
    page
      .locator('.legend-entry', { hasText: label })
      .locator('.legend-swatch')
      .evaluate((box) => getComputedStyle(box).backgroundColor);
  for (const [tile, key] of [
    ['Movies', 'Movies & Videos'],
    ['Downloads', 'Downloads'],
    ['Documents', 'Documents'],
  ]) {
    assert.equal(await tileFill(tile), await swatch(key), tile);
  }
  assert.deepEqual(problems, []);
});
