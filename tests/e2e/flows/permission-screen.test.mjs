// The access gate on Linux names the folder that could not be read and gives
// the commands for that folder. The server runs as root here, which reads
// every folder, so the two answers of a locked folder are played by routes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { openApp } from '../lib/harness.mjs';

test('the permission screen names the unreadable folder and how to open it up', async (t) => {
  const { page, home, problems } = await openApp(t, { files: { 'Library/Mail/inbox.mbox': 'mail' } });
  const locked = `${home}/Library/Mail`;
  const noAccess = (route) => route.fulfill({ json: { ok: true, value: false } });
  const named = (route) => route.fulfill({ json: { ok: true, value: locked } });
  await page.route('**/api/invoke/check_full_disk_access', noAccess);
  await page.route('**/api/invoke/get_unreadable_folder', named);
  await page.reload();

  await page.getByRole('heading', { name: 'Full Disk Access Required' }).waitFor();
  await page.getByText(locked, { exact: true }).waitFor();
  const steps = await page.locator('.firstrun-steps').innerText();
  assert.ok(steps.includes(`chmod u+rx '${locked}'`), steps);
  assert.doesNotMatch(steps, /System Settings|Privacy/);
  await checkAxe(page, 'permission');

  // Still locked: the screen stays and says so.
  await page.getByRole('button', { name: "I've Enabled It" }).click();
  await page.getByRole('status').waitFor();
  await checkAxe(page, 'permission-still-locked');

  // Opened up: the real answers take over and the user moves on.
  await page.unroute('**/api/invoke/check_full_disk_access', noAccess);
  await page.unroute('**/api/invoke/get_unreadable_folder', named);
  await page.getByRole('button', { name: "I've Enabled It" }).click();
  await page.getByRole('heading', { name: 'Full Disk Access Required' }).waitFor({ state: 'detached' });
  await page.getByRole('heading', { name: 'Welcome to Pelmora' }).waitFor();
  await checkAxe(page, 'agreement');
  assert.deepEqual(problems, []);
});
