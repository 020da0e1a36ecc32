// Measures, in Debian's Chromium against `pelmora serve`, the duplicates
// review with a generated answer of 100,000 groups: how long the summary
// takes to take in the answer, how long the review takes to open, how long
// "Keep: Newest" over every group takes, the frames while the list scrolls,
// and the page's memory and DOM size. The duplicate scan's answer is played
// by request routing (the other scans run for real on a tiny fixture home),
// so only the interface's own work is timed. It is a measurement, not a test:
// nothing asserts a time. Main-thread CPU time is printed beside the wall
// clock, which a busy machine stretches.
//
// Usage: PELMORA_BINARY=build/pelmora node tests/e2e/perf/duplicates-review.mjs [group-count] [runs]
// (after `scripts/build`, which embeds the interface). PROFILE=1 prints the
// phases' main-thread profiles; TRACE=1 prints where the slowest scrolled
// frames spent their time, thread by thread, from Chromium's trace
// (TRACE_FILE=<path> keeps the last run's trace).
import http from 'node:http';
import { openApp } from '../lib/harness.mjs';
import { syntheticDuplicates } from './duplicateGroups.mjs';
import { busyPerFrame, describeFrames, saveTrace, slowFrames, startTrace } from './frameTrace.mjs';

const groupCount = Number(process.argv[2] ?? 100000);
const runs = Number(process.argv[3] ?? 3);

const { result, files } = syntheticDuplicates(groupCount);
const answer = JSON.stringify({ ok: true, value: result });

// An answer this large does not fit through the browser's control pipe, so
// the held request is sent on to a small server of our own that answers it.
const answerServer = http.createServer((request, response) => {
  request.resume();
  request.on('end', () => {
    response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    response.end(answer);
  });
});
await new Promise((resolve) => answerServer.listen(0, '127.0.0.1', resolve));
const answerUrl = `http://127.0.0.1:${answerServer.address().port}/answer`;

/** With PROFILE set: the functions that took the most main-thread time in a phase. */
async function profiled(cdp, label, work) {
  if (!process.env.PROFILE) return work();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.start');
  const value = await work();
  const { profile } = await cdp.send('Profiler.stop');
  const self = new Map();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const gaps = profile.timeDeltas;
  profile.samples.forEach((id, index) => {
    const frame = byId.get(id).callFrame;
    const key = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}:${frame.columnNumber}`;
    self.set(key, (self.get(key) ?? 0) + (gaps[index] ?? 0) / 1000);
  });
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 12);
  console.error(`-- ${label}: most self time\n${top.map(([key, ms]) => `   ${ms.toFixed(0).padStart(6)} ms  ${key}`).join('\n')}`);
  return value;
}

/** A node:test-like context whose clean-ups run when asked. */
function context() {
  const cleanups = [];
  return { after: (fn) => cleanups.push(fn), close: async () => { for (const fn of cleanups.reverse()) await fn(); } };
}

/** In the page: runs `act`, then waits until `done()` holds and the next frame is painted; answers milliseconds. */
const TIMED = `async (act, done) => {
  const started = performance.now();
  act();
  while (!done()) await new Promise((r) => requestAnimationFrame(r));
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  return performance.now() - started;
}`;

async function measureOnce() {
  const t = context();
  try {
    const { page, context: browser } = await openApp(t, {
      files: { 'Documents/note.txt': 'hello' },
      storage: { pelmora_eula_accepted: 'true' },
    });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    page.on('crash', () => console.error('the page crashed'));
    if (process.env.DEBUG) page.on('console', (message) => console.error('console:', message.text()));
    let release;
    const held = new Promise((resolve) => (release = resolve));
    let asked = false;
    await page.route('**/api/invoke/scan_duplicate_files', async (route) => {
      asked = true;
      await held;
      await page.evaluate(() => performance.mark('pelmora:duplicates-answer'));
      await route.continue({ url: answerUrl });
    });
    const cdp = await browser.newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const cpuSince = (before, after) => (after.ThreadTime - before.ThreadTime) * 1000;

    await page.getByRole('button', { name: /Smart Scan/ }).click();
    while (!asked) await new Promise((r) => setTimeout(r, 50));
    // Past the phase's shortest showing, so the answer is taken in at once.
    await new Promise((r) => setTimeout(r, 1700));
    let before = await metrics();
    release();
    const taken = await profiled(cdp, 'answer to summary', () => page.evaluate(async () => {
      const row = () => document.querySelector('[data-section="duplicates"]');
      while (!/wasted by [1-9]/.test(row()?.textContent ?? '')) await new Promise((r) => requestAnimationFrame(r));
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      return performance.now() - performance.getEntriesByName('pelmora:duplicates-answer')[0].startTime;
    }));
    const takenCpu = cpuSince(before, await metrics());
    await page.getByText('can be cleaned!').waitFor({ timeout: 120000 });

    if (process.env.DEBUG) console.error('summary shown');
    before = await metrics();
    const open = await page.evaluate(
      `(${TIMED})(() => document.querySelector('[data-section="duplicates"]').click(), () => document.querySelector('[data-group]') !== null)`,
    );
    const openCpu = cpuSince(before, await metrics());

    if (process.env.DEBUG) console.error('review open');
    await page.locator('.review-panel-head .ui-keep-button').click();
    before = await metrics();
    const newest = await page.evaluate(
      `(${TIMED})(() => [...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent === 'Newest').click(),
        () => document.querySelector('.review-panel-head .ui-keep-button')?.textContent === 'Newest')`,
    );
    const newestCpu = cpuSince(before, await metrics());
    const selected = await page.locator('.review-selection').innerText();

    // Scrolling: a fast wheel through the list, then jumps to its middle and end.
    const stopTrace = process.env.TRACE ? await startTrace(cdp) : null;
    before = await metrics();
    const frames = await profiled(cdp, 'scrolling', () => page.evaluate(async (marked) => {
      const list = document.querySelector('[role=listbox][aria-label="Duplicate groups"]');
      const gaps = [];
      let last = await new Promise((r) => requestAnimationFrame(r));
      let counted = 0;
      const step = async (move) => {
        move();
        const now = await new Promise((r) => requestAnimationFrame(r));
        gaps.push(now - last);
        last = now;
        // Each counted frame's end, for the trace (frame n is the gap before mark n).
        if (marked) performance.mark(`scroll-frame-${(counted += 1)}`);
      };
      // Frames with nothing to do: what the machine gives at the moment.
      for (let i = 0; i < 60; i += 1) await step(() => {});
      const idle = gaps.splice(0);
      for (let i = 0; i < 300; i += 1) await step(() => (list.scrollTop += 480));
      for (const to of [0.5, 0.25, 1, 0]) await step(() => (list.scrollTop = list.scrollHeight * to));
      for (let i = 0; i < 60; i += 1) await step(() => (list.scrollTop -= 480));
      const drawn = list.querySelectorAll('[role=option]').length;
      const tabStops = list.querySelectorAll('[tabindex="0"]').length;
      return { gaps, idle, drawn, tabStops };
    }, Boolean(stopTrace)));
    const scrollCpu = cpuSince(before, await metrics()) / (frames.gaps.length + frames.idle.length);
    if (stopTrace) {
      const events = await stopTrace();
      // Marks 1-60 end the idle frames; the scrolled ones follow the 60th.
      const scrolled = events.filter((event) => !/^scroll-frame-([1-9]|[1-5]\d)$/.test(event.name ?? ''));
      console.error(`-- slowest scrolled frames (trace)\n${describeFrames(slowFrames(scrolled, 'scroll-frame-', 5))}`);
      const busy = busyPerFrame(events, 'scroll-frame-', 60);
      console.error(`-- busy time per scrolled frame (trace)\n${busy.map(({ thread, wall, cpu }) => `   busy ${wall.toFixed(2).padStart(6)} ms, CPU ${cpu.toFixed(2).padStart(6)} ms  ${thread}`).join('\n')}`);
      if (process.env.TRACE_FILE) await saveTrace(events, process.env.TRACE_FILE);
    }
    // Gaps 300-303 are the jumps: the frame after one draws a whole new
    // window of rows, as dragging the scroll bar's thumb does.
    const jumps = frames.gaps.slice(300, 304);
    const wheel = [...frames.gaps.slice(0, 300), ...frames.gaps.slice(304)];
    const sorted = [...frames.gaps].sort((a, b) => a - b);
    const p95 = sorted[Math.floor(sorted.length * 0.95)];
    const idleSorted = [...frames.idle].sort((a, b) => a - b);
    const idleP95 = idleSorted[Math.floor(idleSorted.length * 0.95)];

    await cdp.send('HeapProfiler.collectGarbage');
    const after = await metrics();
    const domNodes = await page.evaluate(() => document.getElementsByTagName('*').length);
    return {
      taken,
      takenCpu,
      open,
      openCpu,
      newest,
      newestCpu,
      selected,
      maxFrame: sorted[sorted.length - 1],
      wheelMax: Math.max(...wheel),
      jumpMax: Math.max(...jumps),
      // Frames come at 16.7 ms steps: three steps (50.0 ms) are not over 50.
      over50: frames.gaps.filter((gap) => gap > 51).length,
      idleMax: Math.max(...frames.idle),
      p95,
      idleP95,
      scrollCpu,
      drawn: frames.drawn,
      tabStops: frames.tabStops,
      heapMb: after.JSHeapUsedSize / 1e6,
      heapTotalMb: after.JSHeapTotalSize / 1e6,
      domNodes,
    };
  } catch (error) {
    console.error('measurement failed:', error);
    throw error;
  } finally {
    await t.close().catch(() => {});
  }
}

const samples = [];
try {
  for (let i = 0; i < runs; i += 1) samples.push(await measureOnce());
} finally {
  answerServer.close();
}
const median = (key) => [...samples.map((s) => s[key])].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
const list = (key) => samples.map((s) => s[key].toFixed(0)).join(' ');
const line = (label, key) => console.log(`${label}: ${list(key)}; median ${median(key).toFixed(0)}`);
console.log(`groups: ${groupCount}, files: ${files}, answer: ${(answer.length / 1e6).toFixed(1)} MB of JSON`);
line('answer to summary updated, ms', 'taken');
line('  main-thread CPU, ms', 'takenCpu');
line('review opened (click to first painted frame), ms', 'open');
line('  main-thread CPU, ms', 'openCpu');
line('"Keep: Newest" over every group (click to painted frame), ms', 'newest');
line('  main-thread CPU, ms', 'newestCpu');
console.log(`after "Newest": ${samples[0].selected.replace(/\s+/g, ' ')}`);
line('scrolling, longest frame, ms', 'maxFrame');
line('  by the wheel (360 frames), ms', 'wheelMax');
line('  the frame after a jump (4 frames), ms', 'jumpMax');
line('  frames over 50 ms (of 364)', 'over50');
line('scrolling, 95th percentile frame, ms', 'p95');
line('  the same with nothing scrolled (the machine at the time), ms', 'idleP95');
line('  the longest with nothing scrolled, ms', 'idleMax');
line('  main-thread CPU per frame while scrolling, ms', 'scrollCpu');
console.log(`group rows drawn: ${samples.map((s) => s.drawn).join(' ')}; tab stops in the list: ${samples.map((s) => s.tabStops).join(' ')}`);
line('JS heap used after GC, MB', 'heapMb');
line('JS heap total, MB', 'heapTotalMb');
line('DOM elements on the page', 'domNodes');
