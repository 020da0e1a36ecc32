// Export from each review screen and from the explorer's current level, in
// browser mode: the downloaded CSV and JSON hold the fixture home's files with
// their full paths and sizes in bytes, names with commas, quotes and
// non-ASCII letters included.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { BOTH_THEMES, checkAxe } from '../lib/axe.mjs';
import { clickTile, crumbs } from '../lib/explorer.mjs';
import { beginSmartScan, openApp, waitFor, waitForLog, XDG_UNSET } from '../lib/harness.mjs';

const KiB = 1024;
const MiB = 1024 * 1024;
const ACCEPTED = { pelmora_eula_accepted: 'true' };
const DAY = '\\d{4}-\\d{2}-\\d{2}';

/**
 * Chooses `format` in the menu of the Export button named `label`, with the
 * mouse or with the keyboard (the menu opens on its first entry, CSV, and
 * the arrows move to the next); answers the saved file.
 */
async function exportFile(t, page, label, format, { byKeyboard = false } = {}) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'pelmora-e2e-export-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  const downloaded = page.waitForEvent('download');
  const button = page.getByRole('button', { name: label });
  if (byKeyboard) {
    await button.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('menuitem', { name: 'CSV', exact: true }).waitFor();
    if (format === 'JSON') await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
  } else {
    await button.click();
    await checkAxe(page, 'export-menu', BOTH_THEMES);
    await page.getByRole('menuitem', { name: format, exact: true }).click();
  }
  const download = await downloaded;
  const file = path.join(folder, download.suggestedFilename());
  await download.saveAs(file);
  return { name: download.suggestedFilename(), text: await readFile(file, 'utf8') };
}

const records = (csv) => csv.split('\r\n');
const pathsAndSizes = (list) => list.map((entry) => [entry.path, entry.size]);

test('each review screen exports its list as CSV and JSON', async (t) => {
  const files = {
    '.cache/Größe, "x"/blob.bin': Buffer.alloc(300 * KiB, 'a'),
    'Documents/Fotos é/holiday.png': Buffer.alloc(1.5 * MiB, 'd'),
    'Downloads/holiday, copy.png': Buffer.alloc(1.5 * MiB, 'd'),
    'Movies/render "final", ü.mov': Buffer.alloc(3 * MiB, 'e'),
    'Movies/keep.mov': Buffer.alloc(2.5 * MiB, 'f'),
  };
  const settings = JSON.stringify({ largeFiles: { minSize: { value: 2, unit: 'MB' } } });
  const { page, home, problems } = await openApp(t, {
    files,
    env: XDG_UNSET,
    storage: { ...ACCEPTED, pelmora_settings: settings },
  });
  const at = (relative) => path.join(home, relative);

  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await waitForLog(home, 'Scan Everything: Complete');
  await checkAxe(page, 'summary');
  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  await checkAxe(page, 'junk-review');

  // Junk: one record per item, under its category.
  const cacheItem = at('.cache/Größe, "x"');
  const junkCsv = await exportFile(t, page, 'Export junk', 'CSV');
  assert.match(junkCsv.name, new RegExp(`^pelmora-junk-${DAY}\\.csv$`));
  const junkLines = records(junkCsv.text);
  assert.equal(junkLines[0], 'category_id,category,safe_to_delete,path,name,size,file_count,is_directory,item_type');
  const cacheLine = junkLines.find((line) => line.startsWith('user_cache,'));
  assert.ok(cacheLine, junkCsv.text);
  const quoted = `"${cacheItem.replaceAll('"', '""')}"`;
  assert.ok(cacheLine.includes(`,${quoted},"Größe, ""x""",`), cacheLine);
  const junkJson = JSON.parse((await exportFile(t, page, 'Export junk', 'JSON')).text);
  const cache = junkJson.find((category) => category.id === 'user_cache');
  assert.deepEqual(cache.items.map((item) => item.path), [cacheItem]);
  // The item's size in the CSV is the record's own figure in bytes, at least the file inside it.
  const itemSize = cache.items[0].size;
  assert.ok(itemSize >= 300 * KiB, String(itemSize));
  assert.ok(cacheLine.includes(`,${itemSize},1,true,`), cacheLine);

  // Duplicates: both copies, each a record of its own group.
  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('heading', { name: 'Duplicate Groups' }).waitFor();
  await checkAxe(page, 'duplicates-review');
  const copies = [at('Documents/Fotos é/holiday.png'), at('Downloads/holiday, copy.png')];
  const dupCsv = await exportFile(t, page, 'Export duplicates', 'CSV');
  assert.match(dupCsv.name, new RegExp(`^pelmora-duplicates-${DAY}\\.csv$`));
  const dupLines = records(dupCsv.text);
  assert.equal(dupLines[0], 'group_id,hash,path,name,size,created,created_timestamp');
  const dupRows = dupLines.slice(1, -1);
  assert.equal(dupRows.length, 2);
  assert.equal(new Set(dupRows.map((line) => line.split(',')[0])).size, 1, 'one group');
  assert.ok(dupRows.some((line) => line.includes(`,${copies[0]},holiday.png,${1.5 * MiB},`)), dupCsv.text);
  assert.ok(dupRows.some((line) => line.includes(`,"${copies[1]}","holiday, copy.png",${1.5 * MiB},`)), dupCsv.text);
  const dupJson = JSON.parse((await exportFile(t, page, 'Export duplicates', 'JSON')).text);
  assert.equal(dupJson.length, 1);
  assert.deepEqual(pathsAndSizes(dupJson[0].files).sort(), copies.map((copy) => [copy, 1.5 * MiB]).sort());
  assert.equal(dupJson[0].wasted_space, 1.5 * MiB);

  // Large files: in the shown order, largest first.
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  await page.locator(`[data-path="${at('Movies/keep.mov')}"]`).waitFor();
  await checkAxe(page, 'large-files-review');
  const largeCsv = await exportFile(t, page, 'Export large files', 'CSV');
  assert.match(largeCsv.name, new RegExp(`^pelmora-large-files-${DAY}\\.csv$`));
  const largeLines = records(largeCsv.text);
  assert.equal(largeLines[0], 'path,name,size,last_accessed,last_modified,file_type');
  const render = at('Movies/render "final", ü.mov');
  assert.ok(largeLines[1].startsWith(`"${render.replaceAll('"', '""')}","render ""final"", ü.mov",${3 * MiB},`), largeLines[1]);
  assert.ok(largeLines[2].startsWith(`${at('Movies/keep.mov')},keep.mov,${2.5 * MiB},`), largeLines[2]);
  assert.deepEqual(largeLines.slice(3), ['']);
  const largeJson = JSON.parse((await exportFile(t, page, 'Export large files', 'JSON')).text);
  assert.deepEqual(pathsAndSizes(largeJson), [
    [render, 3 * MiB],
    [at('Movies/keep.mov'), 2.5 * MiB],
  ]);
  assert.deepEqual(Object.keys(largeJson[0]).sort(), [
    'file_type',
    'icon',
    'last_accessed',
    'last_modified',
    'name',
    'path',
    'size',
    'size_formatted',
  ]);

  // The page never left the interface for a download.
  await page.getByRole('heading', { name: 'Large Files', level: 1 }).waitFor();
  assert.deepEqual(problems, []);
});

test("the explorer exports the current level's entries, largest first, also by keyboard", async (t) => {
  const MB = 1_000_000;
  const { page, home, problems } = await openApp(t, {
    files: {
      'Movies/trailer.mov': 3 * MB,
      'Documents/report, ü.pdf': 2 * MB,
      'Documents/draft.pdf': Math.round(1.5 * MB),
    },
    storage: ACCEPTED,
  });
  const at = (relative) => path.join(home, relative);
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.locator('.treemap-panel g.slice').first().waitFor();
  await checkAxe(page, 'disk-explorer');

  const top = await exportFile(t, page, 'Export this level', 'CSV');
  assert.match(top.name, new RegExp(`^pelmora-disk-usage-${DAY}\\.csv$`));
  const topLines = records(top.text);
  assert.equal(topLines[0], 'path,name,size,is_dir');
  const sizeOf = (line) => Number(line.split(',').at(-2));
  assert.ok(topLines[1].startsWith(`${at('Documents')},Documents,`), top.text);
  assert.ok(topLines[2].startsWith(`${at('Movies')},Movies,`), top.text);
  assert.ok(sizeOf(topLines[1]) >= 3.5 * MB && sizeOf(topLines[2]) >= 3 * MB, top.text);
  const sizes = topLines.slice(1, -1).map(sizeOf);
  assert.deepEqual(sizes, [...sizes].sort((a, b) => b - a));

  await clickTile(page, 'Documents');
  await waitFor(async () => (await crumbs(page)).join('/') === 'Home/Documents', { what: 'the Documents crumb' });
  const level = JSON.parse((await exportFile(t, page, 'Export this level', 'JSON', { byKeyboard: true })).text);
  // The menu closed and gave the focus back to its button.
  assert.equal(await page.getByRole('menuitem').count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Export this level');
  assert.deepEqual(
    level.map((node) => [node.path, node.is_dir]),
    [
      [at('Documents/report, ü.pdf'), false],
      [at('Documents/draft.pdf'), false],
    ],
  );
  assert.ok(level[0].size >= 2 * MB && level[1].size >= 1.5 * MB);
  assert.deepEqual(problems, []);
});
