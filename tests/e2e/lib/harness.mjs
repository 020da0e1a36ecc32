// Shared helpers of the end-to-end flows: a fixture home, `pelmora serve`
// started on it, Debian's Chromium driven by playwright-core, plain HTTP
// requests, and the native log of the fixture home.
//
// Every helper that starts something registers its own clean-up with the
// node:test context it is given, so a flow never leaks a server or a browser.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const BINARY = process.env.PELMORA_BINARY;
if (!BINARY) throw new Error('PELMORA_BINARY is not set: run the flows through tests/e2e/run');

const CHROMIUM = process.env.PELMORA_CHROMIUM ?? '/usr/bin/chromium';

/** Waits until `check` answers something truthy; fails after `timeoutMs`. */
export async function waitFor(check, { timeoutMs = 15000, intervalMs = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

/**
 * A fresh fixture home folder. `files` maps relative paths to contents
 * (a string, or a number of bytes to fill).
 */
export async function makeHome(t, files = {}) {
  const home = await mkdtemp(path.join(os.tmpdir(), 'pelmora-e2e-home-'));
  t.after(() => rm(home, { recursive: true, force: true }));
  for (const [rel, content] of Object.entries(files)) {
    const file = path.join(home, rel);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, typeof content === 'number' ? Buffer.alloc(content, 'x') : content);
  }
  return home;
}

/** The native log folder of a fixture home (XDG_STATE_HOME left unset by startServer). */
export function logFolder(home) {
  return path.join(home, '.local/state/pelmora/logs');
}

/** Every native log line written so far in the fixture home (all days, all files). */
export async function nativeLog(home) {
  const dir = logFolder(home);
  let names = [];
  try {
    names = await readdir(dir);
  } catch {
    return '';
  }
  const texts = await Promise.all(names.sort().map((name) => readFile(path.join(dir, name), 'utf8')));
  return texts.join('');
}

/**
 * Starts `pelmora serve --port 0` (or `args`) with HOME set to `home` and
 * waits for the printed address. Environment entries set to undefined are
 * removed. Answers { url, origin, port, token, home, output() }.
 */
export async function startServer(t, { home, env = {}, args = ['serve', '--port', '0'] } = {}) {
  home ??= await makeHome(t);
  // The log and the debug switch follow these; the fixture home keeps its own.
  const own = { XDG_STATE_HOME: undefined, XDG_CONFIG_HOME: undefined };
  const app = startPelmora(t, args, { ...process.env, HOME: home, ...own, ...env });
  const match = await waitFor(
    () => {
      if (app.exited()) throw new Error(`pelmora serve exited early (${JSON.stringify(app.exited())}):\n${app.output()}`);
      return /http:\/\/127\.0\.0\.1:(\d+)\/#token=([0-9a-f]+)/.exec(app.output());
    },
    { what: 'the browser-mode address' },
  );
  const [url, port, token] = match;
  return { url, port: Number(port), token, origin: `http://127.0.0.1:${port}`, home, output: app.output };
}

/**
 * Starts the binary with `args` and `env` (entries set to undefined are
 * removed), collecting its output; it is ended with SIGTERM after the test
 * unless it has exited. Answers { exited(), output() }.
 */
export function startPelmora(t, args, env) {
  const fullEnv = { ...env };
  for (const [key, value] of Object.entries(fullEnv)) if (value === undefined) delete fullEnv[key];
  const child = spawn(BINARY, args, { env: fullEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  let exited = null;
  child.on('exit', (code, signal) => (exited = { code, signal }));
  t.after(async () => {
    if (exited) return;
    const gone = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await gone;
  });
  return { exited: () => exited, output: () => output };
}

/** Debian's Chromium, headless, with a fresh profile of its own. */
export async function launchBrowser(t) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'pelmora-e2e-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--no-first-run', '--disable-gpu'],
    viewport: { width: 1100, height: 750 },
  });
  t.after(async () => {
    await context.close();
    await rm(profile, { recursive: true, force: true });
  });
  return context;
}

/**
 * The whole set-up most flows want: a server on a fixture home and a page
 * with the interface loaded. `storage` entries are put into local storage
 * before the interface's own scripts run on the first load only (for
 * example { pelmora_eula_accepted: 'true' }).
 */
export async function openApp(t, { home, files, storage = {}, env } = {}) {
  home ??= await makeHome(t, files);
  const server = await startServer(t, { home, env });
  const context = await launchBrowser(t);
  if (Object.keys(storage).length) {
    await context.addInitScript((entries) => {
      if (location.protocol !== 'http:' || sessionStorage.getItem('pelmora-e2e-seeded')) return;
      sessionStorage.setItem('pelmora-e2e-seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
  }
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(server.url);
  return { server, context, page, home, problems };
}

/** Waits until the native log of `home` contains `text`. */
export async function waitForLog(home, text, options = {}) {
  return waitFor(async () => (await nativeLog(home)).includes(text), { what: `log line "${text}"`, ...options });
}

/**
 * One plain HTTP request (no browser), with full control over the headers,
 * Host and Origin included. Answers { status, headers, text, json }.
 */
export function request(port, { method = 'GET', path: target = '/', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port, method, path: target, headers, setHost: !('Host' in headers) },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => (text += chunk));
        res.on('end', () => {
          let json;
          try {
            json = JSON.parse(text);
          } catch {
            json = undefined;
          }
          resolve({ status: res.statusCode, headers: res.headers, text, json });
        });
      },
    );
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/** POST /api/invoke/<cmd> with the server's token unless headers say otherwise. */
export function invoke(server, cmd, args = {}, headers = { 'X-Pelmora-Token': server.token }) {
  return request(server.port, {
    method: 'POST',
    path: `/api/invoke/${cmd}`,
    headers: { 'Content-Type': 'application/json', ...headers },
    body: typeof args === 'string' ? args : JSON.stringify(args),
  });
}

/** Environment entries that make the native side use the fixture home's own XDG folders. */
export const XDG_UNSET = {
  XDG_CACHE_HOME: undefined,
  XDG_DATA_HOME: undefined,
  XDG_CONFIG_HOME: undefined,
  XDG_STATE_HOME: undefined,
};

/**
 * From a freshly opened page to a running Smart Scan: past the access gate
 * where the platform has one, then the agreement (accepted) or the home
 * screen's Smart Scan button.
 */
export async function beginSmartScan(page) {
  const agreement = page.getByRole('heading', { name: 'Welcome to Pelmora' });
  const permission = page.getByRole('heading', { name: 'Full Disk Access Required' });
  const scanButton = page.getByRole('button', { name: /Smart Scan/ });
  await Promise.race([agreement.waitFor(), permission.waitFor(), scanButton.waitFor()]);
  if (await permission.isVisible()) {
    await page.getByRole('button', { name: "I've Enabled It" }).click();
    await Promise.race([agreement.waitFor(), scanButton.waitFor()]);
  }
  if (await agreement.isVisible()) {
    await page.getByRole('checkbox').first().check();
    await page.getByRole('button', { name: 'Get Started' }).click();
  } else {
    await scanButton.click();
  }
  await page.getByRole('heading', { name: 'Smart Scan' }).waitFor();
}

/** From the summary of a finished scan: every review screen in turn, back to the summary. */
export async function reviewAllSections(page) {
  await page.getByRole('button', { name: 'Start Review' }).click();
  for (const forward of [/Next: Duplicates/, /Next: Large Files/, /Finish Review/]) {
    const button = page.getByRole('button', { name: forward });
    await button.click();
  }
}
