import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTests } from '../bridge';
import { EventHandlers, type Transport } from '../bridge/transport';
import { initialTaskState, returnHome, type TaskState } from '../navigation/state';
import { demoExplorerResult } from '../services/demoData';
import { createScanCache, SCAN_CACHE_KEY } from '../services/scanCache';
import { defaultSettings } from '../services/settings';
import { MemoryStorage } from '../testing/memoryStorage';
import { recordingLogger } from '../testing/recordingLogger';
import type { ExplorerResult, ScanProgress } from '../types/records';
import type { TaskContext } from './context';
import {
  cancelExplorerScan,
  chooseVolume,
  DEMO_PROGRESS_INTERVAL_MS,
  openExplorer,
  revealInFinder,
  scanExplorer,
  selectExplorerPath,
} from './explorer';

/** A native side whose scans answer when the test says so. */
function fakeNative() {
  const events = new EventHandlers();
  const calls: Array<[string, Record<string, unknown>]> = [];
  const pending: Array<{ resolve: (value: unknown) => void; reject: (error: unknown) => void }> = [];
  const answers: Record<string, () => unknown> = {
    log_frontend: () => null,
    list_volumes: () => [{ name: 'Backup', path: '/media/u/Backup', total_space: 1, available_space: 1, is_home: false }],
    reveal_in_finder: () => null,
    cancel_scan: () => true,
  };
  const transport: Transport = {
    kind: 'http',
    invoke(cmd, args) {
      if (cmd !== 'log_frontend') calls.push([cmd, args]);
      if (cmd === 'scan_disk_for_explorer') {
        return new Promise((resolve, reject) => pending.push({ resolve, reject }));
      }
      const answer = answers[cmd];
      return answer ? Promise.resolve().then(answer) : Promise.reject(`unknown command ${cmd}`);
    },
    listen: (event, handler) => events.add(event, handler),
  };
  return {
    transport,
    calls,
    answers,
    scans: () => calls.filter(([cmd]) => cmd === 'scan_disk_for_explorer').map(([, args]) => args),
    scanIds: () => calls.filter(([cmd]) => cmd === 'scan_disk_for_explorer').map(([, args]) => String(args.scanId)),
    cancels: () => calls.filter(([cmd]) => cmd === 'cancel_scan').map(([, args]) => String(args.scanId)),
    listening: () => events.has('scan_progress'),
    /** A report of the scan with `scanId`: the latest scan's unless given, none for null. */
    progress(payload: ScanProgress, scanId?: string | null) {
      if (scanId === null) return events.emit('scan_progress', payload);
      events.emit('scan_progress', { ...payload, scan_id: scanId ?? this.scanIds().at(-1) });
    },
    finishScan: (value: unknown) => pending.shift()!.resolve(value),
    failScan: (error: string) => pending.shift()!.reject(error),
  };
}

function makeContext(storage = new MemoryStorage()) {
  let state: TaskState = initialTaskState();
  const settings = defaultSettings();
  let demo = false;
  const log = recordingLogger();
  const ctx: TaskContext = {
    getState: () => state,
    update: (change) => void (state = change(state)),
    getSettings: () => settings,
    updateSettings: () => {},
    isDemoMode: () => demo,
    cache: createScanCache(storage, recordingLogger()),
    log,
  };
  return { ctx, state: () => state, settings, log, storage, setDemo: (on: boolean) => void (demo = on) };
}

function tree(path: string, size: number): ExplorerResult {
  return {
    root: { name: 'Home', path, size, size_formatted: `${size} B`, is_dir: true, color: '#3D4250', children: [] },
    total_size: size,
    total_files: 2,
    total_folders: 1,
  };
}

const progress = (percent: number): ScanProgress => ({
  current_folder: '/home/u',
  current_file: null,
  folders_scanned: 1,
  files_scanned: 2,
  bytes_scanned: 3,
  percent_complete: percent,
  estimated_seconds_remaining: null,
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let native: ReturnType<typeof fakeNative>;

beforeEach(() => {
  native = fakeNative();
  setTransportForTests(native.transport);
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  setTransportForTests(null);
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('explorer scan', () => {
  it('opens with the volume list, shows progress while the scan runs, then the result, cached', async () => {
    const { ctx, state, settings } = makeContext();
    settings.diskExplorer.minFileSize = { value: 512, unit: 'KB' };
    settings.diskExplorer.maxDepth = 3;
    const opening = openExplorer(ctx);

    expect(state().explorerScanning).toBe(true);
    expect(state().selectedTask).toBe('disk-explorer');
    expect(native.scans()).toEqual([
      { targetPath: 'home', minSizeMb: 0.5, maxDepth: 3, forceRescan: false, scanId: expect.stringMatching(/^explorer-/), rememberScan: true, keepScans: 10 },
    ]);
    await flush();
    expect(state().volumes.map((v) => v.name)).toEqual(['Backup']);

    native.progress(progress(10));
    native.progress(progress(40));
    expect(state().progress?.percent_complete).toBe(40);
    // Another scan's reports (another tab's) and reports without an id are not this scan's.
    native.progress(progress(70), 'explorer-of-another-tab');
    native.progress(progress(80), null);
    expect(state().progress?.percent_complete).toBe(40);

    const answer = tree('/home/u', 10);
    native.finishScan(answer);
    await opening;
    expect(state()).toMatchObject({ explorerScanning: false, hasResult: true, explorerResult: answer, progress: null });
    expect(native.listening()).toBe(false);
    expect(ctx.cache.get('home')).toBe(answer);

    // Late events of a finished scan change nothing.
    native.progress(progress(99));
    expect(state().progress).toBeNull();
  });

  it('answers a scanned target from the cache, and a rescan always scans', async () => {
    const { ctx, state } = makeContext();
    const first = scanExplorer(ctx, '/media/u/Backup', false);
    native.finishScan(tree('/media/u/Backup', 1));
    await first;
    ctx.update(returnHome);

    ctx.update((state) => ({ ...state, error: 'an earlier failure' }));
    await scanExplorer(ctx, '/media/u/Backup', false);
    expect(native.scans()).toHaveLength(1);
    expect(state().error).toBeNull();
    expect(state().explorerScanning).toBe(false);
    expect(state().explorerResult?.total_size).toBe(1);

    const rescan = scanExplorer(ctx, '/media/u/Backup', true);
    expect(state().explorerScanning).toBe(true);
    expect(state().explorerResult).toBeNull();
    expect(native.scans()[1]).toMatchObject({ forceRescan: true });
    native.finishScan(tree('/media/u/Backup', 2));
    await rescan;
    expect(state().explorerResult?.total_size).toBe(2);
  });

  it('persists the cache only while "Cache Scans" is on', async () => {
    const { ctx, settings, storage } = makeContext();
    let scan = scanExplorer(ctx, 'home', false);
    native.finishScan(tree('/home/u', 1));
    await scan;
    expect(storage.getItem(SCAN_CACHE_KEY)).toBeNull();

    settings.general.devModeEnabled = true;
    scan = scanExplorer(ctx, '/mnt/data', false);
    native.finishScan(tree('/mnt/data', 2));
    await scan;
    expect(Object.keys(JSON.parse(storage.getItem(SCAN_CACHE_KEY)!))).toEqual(['home', '/mnt/data']);
  });

  it('a failed scan stays on the explorer with its error, and Try again scans anew', async () => {
    const { ctx, state, log } = makeContext();
    const scan = openExplorer(ctx);
    native.failScan('Could not find home directory');
    await scan;
    expect(state()).toMatchObject({
      explorerScanning: false,
      hasResult: true,
      selectedTask: 'disk-explorer',
      explorerResult: null,
      error: 'Could not find home directory',
    });
    expect(native.listening()).toBe(false);
    expect(log.lines).toContainEqual(['error', 'Disk explorer scan failed: Could not find home directory']);

    const again = scanExplorer(ctx, 'home', true);
    expect(state()).toMatchObject({ explorerScanning: true, error: null });
    native.finishScan(tree('/home/u', 3));
    await again;
    expect(state()).toMatchObject({ error: null, explorerResult: { total_size: 3 } });
  });

  it('a failed volume list leaves the selector with the home folder only', async () => {
    const { ctx, state } = makeContext();
    delete native.answers.list_volumes;
    void openExplorer(ctx);
    await flush();
    expect(state().volumes).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Failed to load volumes:', 'unknown command list_volumes');
  });
});

describe('cancel', () => {
  it('stops the native scan by its id and returns home; the "Scan cancelled" answer shows no error', async () => {
    const { ctx, state, log } = makeContext();
    const scan = openExplorer(ctx);
    const [scanId] = native.scanIds();
    cancelExplorerScan(ctx);
    expect(native.cancels()).toEqual([scanId]);
    expect(state()).toMatchObject({ explorerScanning: false, selectedTask: null, hasResult: false, homeNotice: 'Scan cancelled' });
    expect(native.listening()).toBe(false);

    native.failScan('Scan cancelled');
    await scan;
    expect(state()).toMatchObject({ selectedTask: null, error: null, explorerScanning: false });
    expect(log.lines.filter(([level]) => level === 'error')).toEqual([]);
  });

  it('a scan that finished before its cancel arrived still lands in the cache', async () => {
    const { ctx, state } = makeContext();
    const scan = openExplorer(ctx);
    cancelExplorerScan(ctx);

    const late = tree('/home/u', 7);
    native.finishScan(late);
    await scan;
    expect(ctx.cache.get('home')).toBe(late);
    expect(state()).toMatchObject({ explorerScanning: false, selectedTask: null, explorerResult: null });

    // The next visit shows it at once.
    await openExplorer(ctx);
    expect(native.scans()).toHaveLength(1);
    expect(state().explorerResult).toBe(late);
  });

  it('during a rescan of a cached target shows the cached result and keeps showing it', async () => {
    const { ctx, state } = makeContext();
    const cached = tree('/media/u/Backup', 1);
    ctx.cache.put('/media/u/Backup', cached, false);
    ctx.update(chooseVolume('/media/u/Backup'));
    const rescan = scanExplorer(ctx, '/media/u/Backup', true);
    cancelExplorerScan(ctx);
    expect(state()).toMatchObject({ explorerScanning: false, hasResult: true, explorerResult: cached, selectedTask: 'disk-explorer' });

    native.finishScan(tree('/media/u/Backup', 2));
    await rescan;
    expect(state().explorerResult).toBe(cached);
    expect(ctx.cache.get('/media/u/Backup')?.total_size).toBe(2);
  });

  it('during the first scan of another volume goes back to the map shown before, at its level', async () => {
    const { ctx, state } = makeContext();
    const opened = openExplorer(ctx);
    const home = tree('/home/u', 5);
    native.finishScan(home);
    await opened;
    selectExplorerPath(ctx, '/home/u/Documents', null);

    ctx.update(chooseVolume('/mnt/data'));
    const other = scanExplorer(ctx, '/mnt/data', false);
    cancelExplorerScan(ctx);
    expect(state()).toMatchObject({
      selectedTask: 'disk-explorer',
      explorerScanning: false,
      explorerResult: home,
      selectedVolume: 'home',
      selectedPath: '/home/u/Documents',
      homeNotice: null,
    });
    native.failScan('Scan cancelled');
    await other;
    expect(state().explorerResult).toBe(home);
  });

  it('a newer scan stops the older one; each shows only its own progress and answer', async () => {
    const { ctx, state } = makeContext();
    const older = scanExplorer(ctx, 'home', false);
    const newer = scanExplorer(ctx, '/mnt/data', false);
    const [olderId, newerId] = native.scanIds();
    expect(olderId).not.toBe(newerId);
    expect(native.cancels()).toEqual([olderId]);

    native.progress(progress(90), olderId);
    expect(state().progress).toBeNull();
    native.progress(progress(20), newerId);
    expect(state().progress?.percent_complete).toBe(20);

    native.failScan('Scan cancelled');
    await older;
    expect(state()).toMatchObject({ explorerScanning: true, error: null });
    expect(native.listening()).toBe(true);
    native.finishScan(tree('/mnt/data', 2));
    await newer;
    expect(state().explorerResult?.root.path).toBe('/mnt/data');
  });
});

describe('demo mode', () => {
  it('plays 21 progress reports over 1.5 s and shows the sample tree without scanning', async () => {
    vi.useFakeTimers();
    const { ctx, state, setDemo } = makeContext();
    setDemo(true);
    const seen: number[] = [];
    const update = ctx.update;
    ctx.update = (change) => {
      update(change);
      const percent = state().progress?.percent_complete;
      if (percent !== undefined && seen[seen.length - 1] !== percent) seen.push(percent);
    };
    const scan = scanExplorer(ctx, 'home', false);
    expect(state().explorerScanning).toBe(true);
    await vi.advanceTimersByTimeAsync(DEMO_PROGRESS_INTERVAL_MS * 20);
    await scan;
    expect(seen).toEqual(Array.from({ length: 21 }, (_, i) => i * 5));
    expect(state().explorerResult).toEqual(demoExplorerResult());
    expect(state().explorerScanning).toBe(false);
    expect(native.scans()).toEqual([]);
  });
});

describe('reveal', () => {
  it('reveals the folder of the small-items tile and logs a failure', async () => {
    const log = recordingLogger();
    await revealInFinder('/home/u/Movies/[small items]', log);
    expect(native.calls).toContainEqual(['reveal_in_finder', { path: '/home/u/Movies' }]);

    native.answers.reveal_in_finder = () => {
      throw 'No such file or directory (os error 2)';
    };
    await revealInFinder('/home/u/gone', log);
    expect(log.lines).toContainEqual(['warn', 'Failed to reveal in Finder: /home/u/gone - No such file or directory (os error 2)']);
  });
});
