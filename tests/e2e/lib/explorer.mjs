// Helpers of the disk explorer flows: a gate that holds the real explorer
// scan's answer until the test lets it through, fake file-manager tools, and
// the treemap as the page shows it.
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './harness.mjs';

/**
 * Every `scan_disk_for_explorer` call still runs on the native side (and
 * sends its progress events), but its answer reaches the page only when
 * `release()` is called, so a flow can look at the loading page, cancel, or
 * open the settings while a scan is outstanding.
 */
export async function holdScans(page) {
  const gate = { requests: [], answers: [], waiting: [] };
  await page.route('**/api/invoke/scan_disk_for_explorer', async (route) => {
    gate.requests.push(route.request().postDataJSON());
    const response = await route.fetch({ timeout: 60000 });
    gate.answers.push((await response.json()).value);
    await new Promise((resolve) => gate.waiting.push(resolve));
    await route.fulfill({ response });
  });
  gate.release = async () => {
    await waitFor(() => gate.waiting.length > 0, { what: 'a finished explorer scan to release' });
    gate.waiting.shift()();
  };
  return gate;
}

/**
 * A folder of fake `gdbus` and `xdg-open` that record their arguments, one
 * call a line, so nothing real is opened. Answers { env, calls() }.
 */
export async function fakeOpeners(home) {
  const bin = path.join(home, '.fake-bin');
  const record = path.join(home, '.fake-calls');
  await mkdir(bin, { recursive: true });
  await writeFile(record, '');
  for (const tool of ['gdbus', 'xdg-open']) {
    const script = path.join(bin, tool);
    await writeFile(script, `#!/bin/sh\necho "${tool} $*" >> '${record}'\n`);
    await chmod(script, 0o755);
  }
  return {
    env: { PATH: `${bin}:${process.env.PATH}` },
    calls: async () => (await readFile(record, 'utf8')).split('\n').filter(Boolean),
  };
}

export const crumbs = (page) => page.locator('.crumbs .crumb').allInnerTexts();

/** Clicks the treemap tile labelled `label` (its label text; tiles react to clicks anywhere on them). */
export async function clickTile(page, label) {
  const text = page.locator(`.treemap-panel text.slicetext[data-unformatted="${label}"]`).first();
  await text.waitFor();
  const box = await text.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

/** The node of an explorer result with the given path. */
export function findNode(node, wanted) {
  if (node.path === wanted) return node;
  for (const child of node.children ?? []) {
    const found = findNode(child, wanted);
    if (found) return found;
  }
  return null;
}
