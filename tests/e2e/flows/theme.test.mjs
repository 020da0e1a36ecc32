// The first paint already has the stored theme: the page's own start-up
// script and base style set it before the interface's scripts run.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { openApp, waitFor } from '../lib/harness.mjs';

const DARK = { theme: 'dark', background: 'rgb(10, 10, 15)', color: 'rgb(255, 255, 255)' };
const LIGHT = { theme: 'light', background: 'rgb(245, 245, 247)', color: 'rgb(29, 29, 31)' };

async function firstPaint(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.body);
    return {
      theme: document.documentElement.getAttribute('data-theme'),
      background: style.backgroundColor,
      color: style.color,
    };
  });
}

test('first paint uses the stored theme, before the interface script runs', async (t) => {
  const { page } = await openApp(t);
  // Hold every script file back: what is painted now comes from the page alone.
  await page.route('**/*.js', (route) => route.abort());

  const cases = [
    ['light', JSON.stringify({ general: { theme: 'light' } }), LIGHT],
    ['dark', JSON.stringify({ general: { theme: 'dark' } }), DARK],
    ['an unknown theme', JSON.stringify({ general: { theme: 'blue' } }), DARK],
    ['a record that is not JSON', '{general', DARK],
    ['no record', null, DARK],
  ];
  for (const [what, stored, expected] of cases) {
    await page.evaluate((value) => {
      if (value === null) localStorage.removeItem('pelmora_settings');
      else localStorage.setItem('pelmora_settings', value);
    }, stored);
    await page.reload({ waitUntil: 'domcontentloaded' });
    assert.deepEqual(await firstPaint(page), expected, what);
    assert.equal(await page.locator('#root').innerHTML(), '', `${what}: the interface script ran`);
  }
});

test('the "System" theme follows the desktop, at first paint and while running', async (t) => {
  const { page, problems } = await openApp(t, { storage: { pelmora_eula_accepted: 'true' } });
  await page.emulateMedia({ colorScheme: 'light' });
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByRole('button', { name: 'System', exact: true }).click();
  const shown = () => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  await waitFor(async () => (await shown()) === 'light', { what: 'the light desktop' });
  await checkAxe(page, 'settings');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_settings')).general.theme), 'system');

  await page.emulateMedia({ colorScheme: 'dark' });
  await waitFor(async () => (await shown()) === 'dark', { what: 'the dark desktop' });
  await checkAxe(page, 'settings');

  // Before any interface script runs, the page alone takes the desktop's choice.
  await page.route('**/*.js', (route) => route.abort());
  for (const [scheme, expected] of [['light', LIGHT], ['dark', DARK]]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.reload({ waitUntil: 'domcontentloaded' });
    assert.deepEqual(await firstPaint(page), expected, scheme);
  }
  assert.deepEqual(problems, []);
});
