// An ordinary account whose home holds a folder it cannot read: the Smart
// Scan names that folder instead of presenting what it could read as the
// whole. Root reads every folder, so this runs only as an
// ordinary account (scripts/as_tester runs it).
import assert from 'node:assert/strict';
import { chmod } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { openApp, makeHome } from '../lib/harness.mjs';

const asRoot = process.getuid?.() === 0;

test('a folder the account cannot read is named on the result screens', { skip: asRoot && 'root reads every folder' }, async (t) => {
  const home = await makeHome(t, {
    'Documents/notes.txt': 'keep me',
    'Documents/Private/diary.txt': 'secret',
  });
  const locked = path.join(home, 'Documents/Private');
  await chmod(locked, 0);
  try {
    await scanAndSeeTheNotice(t, home, locked);
  } finally {
    // The home's removal needs the folder open again.
    await chmod(locked, 0o700);
  }
});

async function scanAndSeeTheNotice(t, home, locked) {
  const { page, problems } = await openApp(t, { home });

  const agreement = page.getByRole('heading', { name: 'Welcome to Pelmora' });
  const permission = page.getByRole('button', { name: "I've Enabled It" });
  await Promise.race([agreement.waitFor(), permission.waitFor()]);
  if (await permission.isVisible()) await permission.click();
  await agreement.waitFor();
  await page.getByRole('checkbox').first().check();
  await page.getByRole('button', { name: 'Get Started' }).click();

  const notice = `1 folder could not be read: ${locked}`;
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await page.getByText(notice).waitFor();
  await checkAxe(page, 'summary-unreadable');
  assert.deepEqual(problems, []);
}
