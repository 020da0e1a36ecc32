// In browser mode the page may be on another computer than Pelmora: web
// links open in a new tab of that browser, and the buttons that open
// something on Pelmora's computer say so.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { fakeOpeners } from '../lib/explorer.mjs';
import { makeHome, openApp } from '../lib/harness.mjs';

test('"Visit" opens a new tab; "Open" and "Reveal" name the computer running Pelmora', async (t) => {
  const home = await makeHome(t, { 'Movies/clip.mov': 2_000_000 });
  const openers = await fakeOpeners(home);
  const { page, context, problems } = await openApp(t, {
    home,
    storage: { pelmora_eula_accepted: 'true' },
    env: openers.env,
  });
  // The website itself is not fetched.
  await context.route('https://**', (route) => route.fulfill({ body: 'site' }));
  await checkAxe(page, 'home');
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await checkAxe(page, 'settings');

  const opened = context.waitForEvent('page');
  await page.getByRole('link', { name: 'Visit' }).click();
  const tab = await opened;
  assert.match(tab.url(), /^https:\/\//);
  assert.deepEqual(await openers.calls(), []);

  const open = page.getByRole('button', { name: /^Open/ });
  assert.equal((await open.innerText()).trim(), 'Open on host');
  assert.match(await open.getAttribute('title'), /on the computer running Pelmora/);

  await page.getByRole('button', { name: 'Back' }).click();
  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  const reveal = page.getByRole('button', { name: /^Reveal/ });
  await reveal.waitFor({ timeout: 30000 });
  assert.equal((await reveal.innerText()).trim(), 'Reveal on host');
  await page.locator('.treemap-panel g.slice').first().waitFor();
  await checkAxe(page, 'disk-explorer');
  assert.match(await reveal.getAttribute('title'), /on the computer running Pelmora/);
  assert.deepEqual(problems, []);
});
