// The first paint already has the stored theme: the page's own start-up
// script and base style set it before the interface's scripts run.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openApp } from '../lib/harness.mjs';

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
