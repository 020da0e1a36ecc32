// The duplicate preview of a big picture in browser mode: its bytes must
// arrive uncompressed and whole. The time from the request to the drawn
// picture is printed, never asserted: as the page saw it (the request's start
// to the first frame painted with the picture) and as the test driver saw it
// (which adds the driver's own round trips and polling).
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { deflateSync } from 'node:zlib';
import { openApp } from '../lib/harness.mjs';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A valid RGB PNG of noise, which no compressor shrinks: about 3 bytes a pixel on disk. */
function noisePng(side) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 8; // bits per sample
  header[9] = 2; // RGB
  const row = 1 + side * 3;
  const pixels = randomBytes(row * side);
  for (let y = 0; y < side; y++) pixels[y * row] = 0; // filter: none
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels, { level: 1 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/**
 * Runs in the page: notes when the preview picture is first painted (the
 * browser's element timing, else the frame after its load event), and
 * exposes the request's times in whole milliseconds once both are known.
 */
function watchPreviewPaint() {
  let painted = null;
  let request = null;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.identifier === 'preview') painted ??= entry.renderTime || null;
    }
  }).observe({ type: 'element', buffered: true });
  // An observer, not the timeline: a long scan may have filled its buffer.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (new URL(entry.name).pathname === '/api/preview') request ??= entry;
    }
  }).observe({ type: 'resource' });
  new MutationObserver((_, watcher) => {
    const img = document.querySelector('.review-preview img');
    if (!img) return;
    watcher.disconnect();
    img.setAttribute('elementtiming', 'preview');
    const afterLoad = () => requestAnimationFrame(() => setTimeout(() => (painted ??= performance.now())));
    if (img.complete) afterLoad();
    else img.addEventListener('load', afterLoad, { once: true });
  }).observe(document.body, { subtree: true, childList: true });
  window.__previewTimes = () => {
    if (!request || painted === null) return null;
    return {
      received: Math.round(request.responseEnd - request.startTime),
      painted: Math.round(painted - request.startTime),
    };
  };
}

test('a 6 MB picture preview arrives uncompressed and whole, and is drawn', async (t) => {
  const picture = noisePng(1420);
  assert.ok(picture.length > 5.5 * 1024 * 1024, `fixture picture is ${picture.length} bytes`);
  const { page, problems } = await openApp(t, {
    files: { 'Pictures/beach.png': picture, 'Downloads/beach.png': picture },
    storage: {
      pelmora_eula_accepted: 'true',
      pelmora_settings: JSON.stringify({ largeFiles: { minSize: { value: 1, unit: 'GB' } } }),
    },
  });

  const permission = page.getByRole('heading', { name: 'Full Disk Access Required' });
  const home = page.getByRole('button', { name: /Smart Scan/ });
  await Promise.race([home.waitFor(), permission.waitFor()]);
  if (await permission.isVisible()) await page.getByRole('button', { name: "I've Enabled It" }).click();
  await home.waitFor();
  await checkAxe(page, 'home');
  await home.click();
  await page.getByText('can be cleaned!').waitFor({ timeout: 60000 });
  await checkAxe(page, 'summary');
  await page.evaluate(watchPreviewPaint);
  let requestedAt = null;
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/api/preview') requestedAt ??= performance.now();
  });
  const previewAnswer = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/preview', {
    timeout: 60000,
  });
  // The review opens at the first section with findings, which may already be the duplicates.
  await page.getByRole('button', { name: 'Start Review' }).click();
  const duplicates = page.getByRole('heading', { name: 'Duplicate Groups' });
  const next = page.getByRole('button', { name: /Next: Duplicates/ });
  await Promise.race([duplicates.waitFor(), next.waitFor()]);
  if (!(await duplicates.isVisible())) await next.click();

  const image = page.locator('.review-preview img');
  await image.waitFor({ timeout: 60000 });
  await page.waitForFunction(
    () => {
      const img = document.querySelector('.review-preview img');
      return img instanceof HTMLImageElement && img.complete && img.naturalWidth > 0;
    },
    null,
    { timeout: 60000 },
  );
  const drawnAt = performance.now();
  assert.notEqual(requestedAt, null);
  await checkAxe(page, 'duplicates-preview');

  const answer = await previewAnswer;
  assert.equal(answer.status(), 200);
  const headers = await answer.allHeaders();
  const offered = (await answer.request().allHeaders())['accept-encoding'] ?? '';
  assert.equal(headers['content-encoding'], undefined, `the browser offered "${offered}"`);
  assert.equal(headers['content-type'], 'image/png');
  // What the picture shows is exactly the file (the driver keeps no copy of a fetched body).
  const shown = await image.evaluate(async (img) => {
    const bytes = await (await fetch(img.src)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    const hex = [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
    return { size: bytes.byteLength, sha256: hex };
  });
  const sha256 = createHash('sha256').update(picture).digest('hex');
  assert.deepEqual(shown, { size: picture.length, sha256 });
  assert.deepEqual(
    await image.evaluate((img) => [img.naturalWidth, img.naturalHeight]),
    [1420, 1420],
  );

  // The interface's own scripts are not compressed either.
  const script = await page.evaluate(() => document.querySelector('script[src]')?.getAttribute('src'));
  const scriptAnswer = await page.request.get(new URL(script, page.url()).href, {
    headers: { 'Accept-Encoding': 'br, gzip' },
  });
  assert.equal(scriptAnswer.headers()['content-encoding'], undefined);

  const inPage = await page.waitForFunction(() => window.__previewTimes?.(), null, { timeout: 10000 });
  const { received, painted } = await inPage.jsonValue();
  console.log(
    `image preview: ${(picture.length / 1024 / 1024).toFixed(1)} MB picture received ${received} ms and ` +
      `painted ${painted} ms after its request in the page; the test driver saw it drawn ` +
      `${Math.round(drawnAt - requestedAt)} ms after its request`,
  );
  assert.deepEqual(problems, []);
});
