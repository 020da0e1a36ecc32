// Each explorer scan runs under its own id: the loading page shows only its
// own scan's progress while another tab scans, and Cancel stops that scan by
// its id and returns without an error.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { checkAxe } from '../lib/axe.mjs';
import { holdScans } from '../lib/explorer.mjs';
import { invoke, openApp, waitFor } from '../lib/harness.mjs';

const MB = 1_000_000;
const FILES = {
  'Movies/trailer.mov': Math.round(1.5 * MB),
  'Documents/report.pdf': Math.round(1.2 * MB),
  'OtherTab/Deep/Folder/archive.zip': 2 * MB,
};

test("the loading page shows only its own scan's progress; Cancel stops that scan by its id", async (t) => {
  const { page, server, home, problems } = await openApp(t, { files: FILES, storage: { pelmora_eula_accepted: 'true' } });
  const scans = await holdScans(page);
  const cancels = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/api/invoke/cancel_scan')) cancels.push(request.postDataJSON());
  });

  await page.getByRole('button', { name: /Disk Explorer/ }).click();
  await page.getByText('Mapping Your Disk...').waitFor();
  await waitFor(() => scans.waiting.length > 0, { what: 'the page scan to end natively' });
  const ownId = scans.requests[0].scanId;
  assert.match(ownId, /^explorer-/);
  const progress = page.locator('.loading-progress');
  await page.locator('.progress-percent').waitFor();
  const shown = await progress.innerText();
  await checkAxe(page, 'explorer-loading');

  // Another tab's scan: its reports reach this page's event stream too.
  await page.evaluate((token) => {
    window.otherReports = [];
    const source = new EventSource(`/api/events?token=${token}`);
    source.addEventListener('scan_progress', (message) => {
      const report = JSON.parse(message.data);
      if (report.scan_id === 'other-tab') window.otherReports.push(report);
    });
    return new Promise((resolve) => (source.onopen = resolve));
  }, server.token);
  const other = await invoke(server, 'scan_disk_for_explorer', {
    targetPath: path.join(home, 'OtherTab'),
    scanId: 'other-tab',
  });
  assert.equal(other.json.ok, true);
  await waitFor(() => page.evaluate(() => window.otherReports.some((report) => report.percent_complete === 100)), {
    what: "the other tab's final report",
  });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.equal(await progress.innerText(), shown);
  assert.doesNotMatch(shown, /OtherTab/);

  await page.getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: 'Settings', exact: true }).waitFor();
  assert.deepEqual(cancels, [{ scanId: ownId }]);
  assert.equal(await page.getByRole('alert').count(), 0);
  await checkAxe(page, 'home');
  assert.deepEqual(problems, []);
});
