// Usage analytics and the agreement's sharing box, with an interface built
// with an analytics key whose endpoint is a local recording server. Accepting
// without sharing sends nothing at all; accepting with sharing sends only
// events of the catalogue, never a path.
//
// The interface files of that build are served in place of the embedded ones
// on the server's own origin; every command still goes to `pelmora serve`.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { launchBrowser, makeHome, startServer, waitFor } from '../lib/harness.mjs';

const UI = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../ui');
const KEY = 'phc_pelmora_e2e_recording';
const CATALOGUE = new Set([
  'app_opened',
  'permission_screen_viewed',
  'permission_granted',
  'permission_denied',
  'eula_screen_viewed',
  'eula_accepted',
  'scan_started',
  'scan_completed',
  'cleanup_completed',
  'settings_opened',
  'theme_changed',
]);

/** Every request that reaches it, with its body decoded where the client packed it. */
async function startRecorder() {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const raw = Buffer.concat(chunks);
      let text = raw.toString('utf8');
      try {
        text = zlib.gunzipSync(raw).toString('utf8');
      } catch {
        if (text.startsWith('data=')) text = Buffer.from(decodeURIComponent(text.slice(5)), 'base64').toString('utf8');
      }
      if (req.method !== 'OPTIONS') requests.push({ method: req.method, url: req.url, text });
      res.writeHead(req.method === 'OPTIONS' ? 204 : 200, {
        'Access-Control-Allow-Origin': req.headers.origin ?? '*',
        'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? '*',
        'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
        'Content-Type': 'application/json',
      });
      res.end(req.method === 'OPTIONS' ? '' : '{"status":1}');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { requests, url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

/** Captured events: name, distinct id and properties, from every batch received. */
function events(requests) {
  const found = [];
  for (const { text } of requests) {
    let body;
    try {
      body = JSON.parse(text);
    } catch {
      continue;
    }
    for (const event of [body].flat().flatMap((entry) => entry?.batch ?? [entry])) {
      if (event?.event) found.push(event);
    }
  }
  return found;
}

function run(command, args, options) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { ...options, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve(output) : reject(new Error(`${command} failed:\n${output}`))));
  });
}

let recorder;
let dist;

before(async () => {
  recorder = await startRecorder();
  dist = await mkdtemp(path.join(os.tmpdir(), 'pelmora-e2e-analytics-ui-'));
  await run('npx', ['vite', 'build', '--outDir', dist, '--emptyOutDir', '--logLevel', 'error'], {
    cwd: UI,
    env: { ...process.env, VITE_POSTHOG_KEY: KEY, VITE_POSTHOG_HOST: recorder.url },
  });
});

after(async () => {
  recorder?.close();
  if (dist) await rm(dist, { recursive: true, force: true });
});

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

/** The keyed interface build on the server's origin; the API goes through. */
async function openKeyedApp(t, home) {
  const server = await startServer(t, { home });
  const context = await launchBrowser(t);
  await context.route(`${server.origin}/**`, async (route) => {
    const { pathname } = new URL(route.request().url());
    if (pathname.startsWith('/api/')) return route.continue();
    const file = path.join(dist, pathname === '/' ? 'index.html' : path.normalize(pathname));
    try {
      const body = await readFile(file);
      return route.fulfill({ body, contentType: TYPES[path.extname(file)] ?? 'application/octet-stream' });
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
  });
  // The client drops the events of browsers that say they are headless or
  // driven by automation; this one passes for an ordinary browser.
  await context.addInitScript(() => {
    const agent = navigator.userAgent.replace('HeadlessChrome', 'Chrome');
    Object.defineProperty(Navigator.prototype, 'userAgent', { get: () => agent });
    Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined });
    Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false });
  });
  // Chromium keeps a page from reaching another loopback port on its own;
  // the test passes the client's requests on to the recorder unchanged.
  await context.route(`${recorder.url}/**`, async (route) => route.fulfill({ response: await route.fetch() }));
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(server.url);
  return { server, page, problems };
}

async function acceptAgreement(page, { share }) {
  const agreement = page.getByRole('heading', { name: 'Welcome to Pelmora' });
  const permission = page.getByRole('button', { name: "I've Enabled It" });
  await Promise.race([agreement.waitFor(), permission.waitFor()]);
  if (await permission.isVisible()) await permission.click();
  await agreement.waitFor();
  // This build has a key, so the agreement offers the sharing choice.
  await checkAxe(page, 'agreement-with-sharing');
  const boxes = page.getByRole('checkbox');
  await boxes.nth(0).check();
  if (share) await boxes.nth(1).check();
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await checkAxe(page, 'summary');
}

test('accepting without sharing sends no analytics request at all', async (t) => {
  const home = await makeHome(t, { 'Documents/a.txt': 'a', 'Documents/b.txt': 'a' });
  const { page, problems } = await openKeyedApp(t, home);
  const before = recorder.requests.length;
  await acceptAgreement(page, { share: false });
  // Longer than the client's send interval.
  await page.waitForTimeout(5000);
  assert.deepEqual(recorder.requests.slice(before), []);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_settings')).general);
  assert.equal(stored.analyticsEnabled, false);
  assert.equal(stored.analyticsConsentShown, true);
  assert.deepEqual(problems, []);
});

test('accepting with sharing sends catalogue events only, without paths', async (t) => {
  const home = await makeHome(t, { 'Documents/secret-plans.txt': 'x' });
  const { server, page, problems } = await openKeyedApp(t, home);
  const before = recorder.requests.length;
  await acceptAgreement(page, { share: true });

  const wanted = ['eula_accepted', 'app_opened', 'scan_started', 'scan_completed'];
  const received = await waitFor(
    () => {
      const seen = events(recorder.requests.slice(before));
      return wanted.every((name) => seen.some((event) => event.event === name)) && seen;
    },
    { timeoutMs: 30000, what: `analytics events ${wanted.join(', ')}` },
  ).catch((error) => {
    const seen = recorder.requests.slice(before).map((request) => `${request.method} ${request.url} ${request.text.slice(0, 300)}`);
    throw new Error(`${error.message}; the recorder received:\n${seen.join('\n') || '(nothing)'}`);
  });

  const machine = (await (await fetch(`${server.origin}/api/invoke/get_hardware_info`, {
    method: 'POST',
    headers: { 'X-Pelmora-Token': server.token, 'Content-Type': 'application/json', Origin: server.origin },
    body: '{}',
  })).json()).value;
  for (const event of received) {
    assert.ok(CATALOGUE.has(event.event) || event.event === '$identify', `unexpected event ${event.event}`);
    if (CATALOGUE.has(event.event)) assert.equal(event.properties?.distinct_id, machine, event.event);
  }
  const completed = received.find((event) => event.event === 'scan_completed').properties;
  assert.equal(completed.scan_type, 'smart');
  assert.equal(typeof completed.duration_ms, 'number');
  assert.equal(received.find((event) => event.event === 'app_opened').properties.version, '1.1.0');

  const everything = recorder.requests.slice(before).map((request) => request.url + request.text).join('\n');
  assert.equal(everything.includes(home), false, 'a path of the home folder was sent');
  assert.equal(everything.includes('secret-plans'), false, 'a file name was sent');
  assert.deepEqual(problems, []);
});
