// Takes the screenshots that the AppStream metainfo names, from the real
// interface in browser mode on a fixture home, at the window's page size.
// Run through packaging/screenshots, which gives the fixture an ordinary home
// path; writes data/screenshots/*.png.
import { mkdir, truncate, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
process.env.PELMORA_BINARY ??= path.resolve(process.argv[2] ?? path.join(root, 'build/pelmora'));
const { makeHome, openApp } = await import('../tests/e2e/lib/harness.mjs');

const MB = 1_000_000;
// Real bytes where the scans read content (duplicates) or count blocks (the
// treemap); sparse files where only the length is measured (junk).
const FILES = {
  'Videos/conference-talk.mkv': 184 * MB,
  'Videos/Family/summer.mp4': 121 * MB,
  'Downloads/debian-12.9.0-amd64-netinst.iso': 158 * MB,
  'Music/Live at the Hall.flac': 48 * MB,
  'Music/Sessions/take-3.wav': 31 * MB,
  'Pictures/Holiday 2025/IMG_2041.jpg': Buffer.alloc(6 * MB, 'p'),
  'Downloads/IMG_2041.jpg': Buffer.alloc(6 * MB, 'p'),
  'Documents/Taxes/return-2025.pdf': Buffer.alloc(3 * MB, 't'),
  'Documents/Old/return-2025.pdf': Buffer.alloc(3 * MB, 't'),
  'Documents/thesis.odt': 14 * MB,
  'Documents/notes.txt': 'shopping list',
};
const SPARSE = {
  '.cache/google-chrome/Default/Cache/data_1': 612 * MB,
  '.cache/thumbnails/large/thumbs.db': 143 * MB,
  '.cache/spotify/Storage/index.dat': 389 * MB,
  '.cache/pip/http/wheels.bin': 231 * MB,
  '.npm/_cacache/content-v2/sha512/pkg.tgz': 97 * MB,
  '.local/share/Trash/files/old-project.tar': 264 * MB,
  '.xsession-errors.old': 27 * MB,
};
const STORAGE = { pelmora_eula_accepted: 'true' };

const cleanups = [];
const t = { after: (fn) => cleanups.push(fn) };
const shot = (page, name) => page.screenshot({ path: path.join(root, 'data/screenshots', `${name}.png`) });

async function fixtureHome() {
  const home = process.env.PELMORA_SCREENSHOT_HOME ?? (await makeHome(t));
  for (const [rel, content] of Object.entries(FILES)) {
    const file = path.join(home, rel);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, typeof content === 'number' ? Buffer.alloc(content, rel) : content);
  }
  for (const [rel, size] of Object.entries(SPARSE)) {
    const file = path.join(home, rel);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, '');
    await truncate(file, size);
  }
  return home;
}

try {
  const env = { XDG_CACHE_HOME: undefined, XDG_DATA_HOME: undefined, XDG_CONFIG_HOME: undefined };
  const home = await fixtureHome();
  const { page } = await openApp(t, { home, storage: STORAGE, env });
  await page.getByRole('button', { name: /Smart Scan/ }).waitFor();
  await shot(page, 'home');

  await page.getByRole('button', { name: /Smart Scan/ }).click();
  await page.getByText('can be cleaned!').waitFor({ timeout: 120000 });
  await page.waitForTimeout(500);
  await shot(page, 'smart-scan');

  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  await page.locator('[data-category="user_cache"]').click();
  await page.waitForTimeout(300);
  await shot(page, 'junk-review');

  const explorer = await openApp(t, { home, storage: STORAGE, env });
  await explorer.page.getByRole('button', { name: /Disk Explorer/ }).click();
  await explorer.page.locator('.treemap-panel g.slice').first().waitFor({ timeout: 120000 });
  // No hover label over the map.
  await explorer.page.mouse.move(1, 1);
  await explorer.page.waitForTimeout(1000);
  await shot(explorer.page, 'disk-explorer');
} finally {
  for (const fn of cleanups.reverse()) await fn();
}
