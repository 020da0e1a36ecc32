// Chromium's own trace of a measured phase, read back to say where the time
// of the slowest frames went: on which thread (the page's main thread, the
// compositor, the raster workers, the display compositor) and in what
// (style, layout, paint, raster, drawing). The page marks the frames it
// counts with performance.mark(`${prefix}<n>`), so the intervals here are
// the ones the flow reports.
import { writeFile } from 'node:fs/promises';

const CATEGORIES = [
  'toplevel',
  'blink.user_timing',
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'cc',
  'viz',
  'gpu',
  'benchmark',
].join(',');

// Tasks that only wrap others: their length is the thread's busy time.
const WRAPPERS = new Set(['ThreadControllerImpl::RunTask', 'RunTask', 'ThreadPool_RunTask', 'TaskGraphRunner::RunTask']);

/** Starts tracing through a CDP session; answers a function that stops it and answers the events. */
export async function startTrace(cdp) {
  await cdp.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReturnAsStream' });
  return async () => {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    const { stream } = await complete;
    let text = '';
    for (;;) {
      const chunk = await cdp.send('IO.read', { handle: stream });
      text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
      if (chunk.eof) break;
    }
    await cdp.send('IO.close', { handle: stream });
    const parsed = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : parsed.traceEvents;
  };
}

/** Names each thread "process/thread" from the trace's metadata. */
function threadNames(events) {
  const processes = new Map();
  const threads = new Map();
  for (const event of events) {
    if (event.ph !== 'M') continue;
    if (event.name === 'process_name') processes.set(event.pid, event.args.name);
    if (event.name === 'thread_name') threads.set(`${event.pid}:${event.tid}`, event.args.name);
  }
  const name = (pid, tid) => {
    const thread = (threads.get(`${pid}:${tid}`) ?? String(tid)).replace(/\d+$/, '');
    return `${processes.get(pid) ?? pid}/${thread}`;
  };
  return name;
}

/** Microseconds covered by [start, end] spans that may nest or overlap (wrappers wrap wrappers). */
function covered(spans) {
  let total = 0;
  let reached = -Infinity;
  for (const [start, end] of [...spans].sort((a, b) => a[0] - b[0])) {
    if (end <= reached) continue;
    total += end - Math.max(start, reached);
    reached = end;
  }
  return total;
}

/**
 * The `worst` longest intervals between consecutive marks named
 * `${prefix}<n>`, each with, per thread, the busy time and the events that
 * took the most of it (totals of complete events, nested ones included).
 */
export function slowFrames(events, prefix, worst = 5) {
  const marks = events
    .filter((event) => event.name?.startsWith(prefix) && event.cat?.includes('blink.user_timing'))
    .map((event) => ({ n: Number(event.name.slice(prefix.length)), ts: event.ts }))
    .filter((mark) => Number.isFinite(mark.n))
    .sort((a, b) => a.n - b.n);
  // A mark may appear as a begin and an end event; keep the first of each.
  const first = [];
  for (const mark of marks) if (first.at(-1)?.n !== mark.n) first.push(mark);
  const intervals = [];
  for (let i = 1; i < first.length; i += 1) {
    intervals.push({ n: first[i].n, from: first[i - 1].ts, to: first[i].ts, ms: (first[i].ts - first[i - 1].ts) / 1000 });
  }
  const chosen = [...intervals].sort((a, b) => b.ms - a.ms).slice(0, worst);
  const name = threadNames(events);
  const complete = events.filter((event) => event.ph === 'X' && event.dur > 0);
  return chosen.map((interval) => {
    const perThread = new Map();
    for (const event of complete) {
      const start = Math.max(event.ts, interval.from);
      const end = Math.min(event.ts + event.dur, interval.to);
      if (end <= start) continue;
      const key = name(event.pid, event.tid);
      const entry = perThread.get(key) ?? { tasks: [], by: new Map() };
      if (WRAPPERS.has(event.name)) entry.tasks.push([start, end]);
      else entry.by.set(event.name, (entry.by.get(event.name) ?? 0) + (end - start) / 1000);
      perThread.set(key, entry);
    }
    const threads = [...perThread]
      .map(([thread, { tasks, by }]) => ({
        thread,
        busy: covered(tasks) / 1000,
        top: [...by].sort((a, b) => b[1] - a[1]).slice(0, 6),
      }))
      .filter((entry) => entry.busy >= 1 || entry.top.some(([, ms]) => ms >= 1))
      .sort((a, b) => b.busy - a.busy);
    return { ...interval, threads };
  });
}

/**
 * Per thread, the time a counted frame took on average over all frames after
 * mark `${prefix}<first>`: busy (wall time inside tasks) and CPU (the
 * thread's own clock in the same tasks, which other processes on a busy
 * machine do not stretch).
 */
export function busyPerFrame(events, prefix, first) {
  const marks = events
    .filter((event) => event.name?.startsWith(prefix) && event.cat?.includes('blink.user_timing'))
    .map((event) => ({ n: Number(event.name.slice(prefix.length)), ts: event.ts }))
    .filter((mark) => mark.n >= first);
  if (marks.length < 2) return [];
  const from = Math.min(...marks.map((mark) => mark.ts));
  const to = Math.max(...marks.map((mark) => mark.ts));
  const frames = new Set(marks.map((mark) => mark.n)).size - 1;
  const name = threadNames(events);
  const tasks = new Map();
  for (const event of events) {
    if (event.ph !== 'X' || !WRAPPERS.has(event.name) || event.ts < from || event.ts >= to) continue;
    const key = name(event.pid, event.tid);
    tasks.set(key, [...(tasks.get(key) ?? []), event]);
  }
  return [...tasks]
    .map(([thread, list]) => {
      let wall = 0;
      let cpu = 0;
      let reached = -Infinity;
      for (const event of list.sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
        if (event.ts < reached) continue;
        wall += event.dur;
        cpu += event.tdur ?? event.dur;
        reached = event.ts + event.dur;
      }
      return { thread, wall: wall / 1000 / frames, cpu: cpu / 1000 / frames };
    })
    .filter((entry) => entry.wall >= 0.1)
    .sort((a, b) => b.cpu - a.cpu);
}

/** The slow frames as text. */
export function describeFrames(frames) {
  return frames
    .map((frame) => {
      const lines = frame.threads.map(
        ({ thread, busy, top }) =>
          `     ${thread}: busy ${busy.toFixed(1)} ms; ${top.map(([what, ms]) => `${what} ${ms.toFixed(1)}`).join(', ')}`,
      );
      return `   frame ${frame.n}: ${frame.ms.toFixed(1)} ms\n${lines.join('\n')}`;
    })
    .join('\n');
}

/** Keeps the trace for chrome://tracing or the DevTools performance panel. */
export async function saveTrace(events, file) {
  await writeFile(file, JSON.stringify({ traceEvents: events }));
}
