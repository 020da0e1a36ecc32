// The Smart Scan on a Linux-style home: the cache folder, the freedesktop
// Trash and a package cache are found in their categories, nothing of macOS's
// own folders is shown, and Clean empties the Trash the way the desktop does
// (the item and its info file go).
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { beginSmartScan, openApp, waitForLog, XDG_UNSET } from '../lib/harness.mjs';

const KiB = 1024;

const FILES = {
  '.cache/com.example.viewer/thumbs.db': Buffer.alloc(300 * KiB, 'a'),
  '.cache/pip/http/wheel.bin': Buffer.alloc(100 * KiB, 'b'),
  '.local/share/Trash/files/old-report.odt': Buffer.alloc(200 * KiB, 'c'),
  '.local/share/Trash/info/old-report.odt.trashinfo': '[Trash Info]\nPath=/home/ann/old-report.odt\n',
  '.local/share/Trash/info/gone.odt.trashinfo': '[Trash Info]\nPath=/home/ann/gone.odt\n',
  'Documents/notes.txt': 'keep me',
};

test('Linux home: caches, Trash and package caches are found, and Clean empties the Trash', async (t) => {
  const { page, home, problems } = await openApp(t, {
    files: FILES,
    env: XDG_UNSET,
    storage: { pelmora_eula_accepted: 'true' },
  });
  const at = (relative) => path.join(home, relative);

  await beginSmartScan(page);
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await waitForLog(home, 'Scan Everything: Complete');

  await page.getByRole('button', { name: 'Start Review' }).click();
  await page.getByRole('heading', { name: 'Junk Files', level: 1 }).waitFor();
  for (const id of ['user_cache', 'trash', 'dev_caches']) {
    const row = page.locator(`[data-category="${id}"]`);
    await row.waitFor();
    assert.equal(await row.getByRole('checkbox').isChecked(), true, `${id} is preselected`);
  }
  for (const id of ['ios_backups', 'mail_attachments', 'xcode_derived', 'simulator_devices', 'document_versions']) {
    assert.equal(await page.locator(`[data-category="${id}"]`).count(), 0, `${id} is not shown`);
  }
  await page.locator('[data-category="trash"]').click();
  await page.locator(`[data-path="${at('.local/share/Trash/files/old-report.odt')}"]`).waitFor();
  await checkAxe(page, 'junk-review-trash');

  await page.getByRole('button', { name: /Next: Duplicates/ }).click();
  await page.getByRole('button', { name: /Next: Large Files/ }).click();
  await page.getByRole('button', { name: /Finish Review/ }).click();
  const clean = page.getByRole('button', { name: /^Clean / });
  await clean.waitFor();
  await clean.click();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Clean', exact: true }).click();
  await page.getByText('cleaned!').waitFor({ timeout: 30000 });
  await checkAxe(page, 'summary-cleaned');

  const gone = [
    '.cache/com.example.viewer',
    '.cache/pip/http',
    '.local/share/Trash/files/old-report.odt',
    '.local/share/Trash/info/old-report.odt.trashinfo',
    '.local/share/Trash/info/gone.odt.trashinfo',
  ];
  for (const relative of gone) assert.equal(existsSync(at(relative)), false, `${relative} should be gone`);
  assert.equal(existsSync(at('Documents/notes.txt')), true);
  assert.equal(await page.getByText('items failed').count(), 0);
  assert.deepEqual(problems, []);
});
