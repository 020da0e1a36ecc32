// The interface over the HTTP bridge: it starts, logs through the native
// side, and a settings change is stored and survives a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { openApp, waitFor, waitForLog } from '../lib/harness.mjs';

const theme = (page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
const storedTheme = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_settings') ?? 'null')?.general?.theme ?? null);

test('the interface starts through the bridge and logs to the native log', async (t) => {
  const { page, home, problems } = await openApp(t);
  await waitForLog(home, 'Pelmora starting - version 1.1.0');
  // The first screen of a first start (the agreement, or an access gate before it).
  const first = page.getByRole('heading', { level: 1 }).first();
  await checkAxe(page, await first.innerText());
  // The token moved from the address bar into the session.
  assert.equal(new URL(page.url()).hash, '');
  assert.match(await page.evaluate(() => JSON.stringify(Object.values(sessionStorage))), /[0-9a-f]{64}/);
  assert.deepEqual(problems, []);
});

test('a settings change survives a reload', async (t) => {
  const { page, problems } = await openApp(t, { storage: { pelmora_eula_accepted: 'true' } });
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await checkAxe(page, 'settings');
  await page.getByRole('button', { name: 'Light', exact: true }).click();
  await waitFor(async () => (await theme(page)) === 'light', { what: 'the light theme' });
  await checkAxe(page, 'settings');
  assert.equal(await storedTheme(page), 'light');

  await page.reload();
  // Once the interface is up again (its home screen), the theme is still light.
  await page.getByRole('button', { name: 'Settings', exact: true }).waitFor();
  assert.equal(await theme(page), 'light');
  assert.equal(await storedTheme(page), 'light');
  await checkAxe(page, 'home');
  assert.deepEqual(problems, []);
});
