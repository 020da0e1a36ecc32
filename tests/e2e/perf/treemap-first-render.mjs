// Measures, in Debian's Chromium, how long the explorer takes from the
// arrival of a scan answer to the first drawn treemap, for a synthetic result
// of 20,000 nodes (and how long a zoom takes). The native side is played by
// request routing, so only the interface's own work is timed.
//
// Usage: node tests/e2e/perf/treemap-first-render.mjs [node-count] [runs]
// (after `npm run build` in ui/).
import { readFile } from 'node:fs/promises';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { syntheticResult } from './syntheticTree.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(here, '../../../ui/dist');
const origin = 'http://pelmora.test';
const nodeCount = Number(process.argv[2] ?? 20000);
const runs = Number(process.argv[3] ?? 5);

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.woff': 'font/woff', '.svg': 'image/svg+xml', '.png': 'image/png', '.jpg': 'image/jpeg' };

const { result, nodes } = syntheticResult(nodeCount);
const scanAnswer = JSON.stringify({ ok: true, value: result });

const answers = {
  'plugin:app|version': '1.1.0',
  check_full_disk_access: true,
  is_dev_mode: false,
  list_volumes: [],
  log_frontend: null,
};

async function measureOnce(context) {
  const page = await context.newPage();
  if (process.env.DEBUG) {
    page.on('console', (message) => console.log('console:', message.type(), message.text()));
    page.on('pageerror', (error) => console.log('page error:', String(error)));
  }
  let releaseScan;
  await page.route(`${origin}/**`, async (route) => {
    const url = new URL(route.request().url());
    if (url.pathname.startsWith('/api/invoke/')) {
      const cmd = decodeURIComponent(url.pathname.slice('/api/invoke/'.length));
      if (cmd === 'scan_disk_for_explorer') {
        await new Promise((resolve) => (releaseScan = resolve));
        return route.fulfill({ contentType: 'application/json', body: scanAnswer });
      }
      const value = cmd in answers ? answers[cmd] : null;
      return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ ok: true, value }) });
    }
    if (url.pathname === '/api/events') return route.fulfill({ status: 204, body: '' });
    const file = url.pathname === '/' ? '/index.html' : url.pathname;
    try {
      const body = await readFile(path.join(dist, file));
      return route.fulfill({ body, contentType: TYPES[path.extname(file)] ?? 'application/octet-stream' });
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
  });
  const cdp = await context.newCDPSession(page);
  // Thread time, so the figures hold on a busy machine too.
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const cpu = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const cpuSince = (before, after) => ({
    thread: (after.ThreadTime - before.ThreadTime) * 1000,
    script: (after.ScriptDuration - before.ScriptDuration) * 1000,
    layout: (after.LayoutDuration - before.LayoutDuration + after.RecalcStyleDuration - before.RecalcStyleDuration) * 1000,
  });
  await page.addInitScript(() => localStorage.setItem('pelmora_eula_accepted', 'true'));
  await page.goto(`${origin}/#token=perf`);
  await page.getByText('Disk Explorer', { exact: true }).first().click();
  await page.getByText('Mapping Your Disk...').waitFor();
  // A scan takes a while; by the time it answers the chart code has been fetched.
  await page.waitForTimeout(Number(process.env.SCAN_MS ?? 1500));
  let before = await cpu();
  releaseScan();
  try {
    await page.waitForFunction(() => performance.getEntriesByName('pelmora:treemap-drawn').length === 1, null, { timeout: 400000, polling: 100 });
  } catch (error) {
    await page.screenshot({ path: path.join(os.tmpdir(), 'pelmora-perf-failure.png') });
    throw error;
  }
  const { first, warmBefore } = await page.evaluate(() => {
    const result = performance.getEntriesByName('pelmora:explorer-result')[0];
    const drawn = performance.getEntriesByName('pelmora:treemap-drawn')[0];
    const warm = performance.getEntriesByName('pelmora:treemap-warm')[0];
    return { first: drawn.startTime - result.startTime, warmBefore: Boolean(warm && warm.startTime < result.startTime) };
  });
  const firstCpu = cpuSince(before, await cpu());
  const slices = await page.locator('.treemap-panel g.slice').count();

  // A zoom into the largest top-level folder, timed to the next painted frame.
  const zoom = await page.evaluate(async () => {
    const crumbs = () => document.querySelectorAll('.crumb').length;
    const before = crumbs();
    const tile = [...document.querySelectorAll('.treemap-panel g.slice')].find((g) => g.textContent?.includes('Movies'));
    const target = tile?.querySelector('path.surface') ?? tile;
    const started = performance.now();
    target?.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    while (crumbs() === before && performance.now() - started < 10000) await new Promise((r) => setTimeout(r, 1));
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - started;
  });

  // A rescan draws a new chart on a page that has drawn one before.
  await page.getByRole('button', { name: 'Rescan' }).click();
  await page.getByText('Mapping Your Disk...').waitFor();
  await page.waitForTimeout(500);
  before = await cpu();
  releaseScan();
  await page.waitForFunction(() => performance.getEntriesByName('pelmora:treemap-drawn').length === 2, null, { timeout: 400000, polling: 100 });
  const againCpu = cpuSince(before, await cpu());
  const again = await page.evaluate(() => {
    const result = performance.getEntriesByName('pelmora:explorer-result')[1];
    const drawn = performance.getEntriesByName('pelmora:treemap-drawn')[1];
    return drawn.startTime - result.startTime;
  });
  await page.close();
  return { first, warmBefore, zoom, again, slices, firstCpu, againCpu };
}

const profile = await mkdtemp(path.join(os.tmpdir(), 'pelmora-perf-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.PELMORA_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--no-first-run', '--disable-gpu'],
  viewport: { width: 1100, height: 750 },
  // No loading animations, so the main thread's time is the chart's own.
  reducedMotion: 'reduce',
});
try {
  const samples = [];
  for (let i = 0; i < runs; i += 1) samples.push(await measureOnce(context));
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log(`nodes: ${nodes}, tiles drawn: ${samples[0].slices}, chart warmed up before the answer: ${samples.filter((s) => s.warmBefore).length} of ${samples.length} runs`);
  console.log(`first render (answer to drawn chart), ms: ${samples.map((s) => s.first.toFixed(0)).join(' ')}; median ${median(samples.map((s) => s.first)).toFixed(0)}`);
  console.log(`rescan (answer to drawn chart), ms: ${samples.map((s) => s.again.toFixed(0)).join(' ')}; median ${median(samples.map((s) => s.again)).toFixed(0)}`);
  const cpuText = (key) => ['thread', 'script', 'layout'].map((k) => `${k} ${median(samples.map((s) => s[key][k])).toFixed(0)}`).join(', ');
  console.log(`first render main-thread CPU, ms (median): ${cpuText('firstCpu')}`);
  console.log(`rescan main-thread CPU, ms (median): ${cpuText('againCpu')}`);
  console.log(`zoom (click to next frame), ms: ${samples.map((s) => s.zoom.toFixed(0)).join(' ')}; median ${median(samples.map((s) => s.zoom)).toFixed(0)}`);
} finally {
  await context.close();
  await rm(profile, { recursive: true, force: true });
}
