import { describe, expect, it, vi } from 'vitest';
import { returnHome } from '../navigation/state';
import { category, copy, group, junkItem, largeFile, scanState } from '../review/fixtures';
import type { DuplicateScanResult, JunkScanResult, LargeFilesResult } from '../types/records';
import { cancelSmartScan, leaveSmartScan, MIN_PHASE_MS, PROGRESS_INTERVAL_MS, retryPhase, startSmartScan, type SmartScanDeps } from './smartScan';
import { deferred, settle, testContext } from './testContext';

const junk: JunkScanResult = {
  categories: [
    category('user_cache', [junkItem('/h/.cache/a', 10, 2)]),
    category('mail_attachments', [junkItem('/h/Mail/b', 5, 1)], false),
  ],
  total_size: 15,
  total_files: 3,
};
const duplicates: DuplicateScanResult = {
  groups: [group('group-1', [copy('/h/d1', 1, 7), copy('/h/d2', 2, 7)])],
  total_duplicates: 2,
  total_wasted_space: 7,
  total_groups: 1,
};
const large: LargeFilesResult = { files: [largeFile('/h/big', 500)], total_size: 500, total_count: 1 };

/**
 * Scans that answer when the test says so; waits that end at once unless
 * held; progress reports sent by the test to whoever listens.
 */
function fakeScans() {
  const pending = { junk: deferred<JunkScanResult>(), duplicates: deferred<DuplicateScanResult>(), large: deferred<LargeFilesResult>() };
  const listeners = new Set<(payload: unknown) => void>();
  let ids = 0;
  const deps = {
    scanJunk: vi.fn((_args: { scanId: string }) => pending.junk.promise),
    scanDuplicates: vi.fn((_args: { minSizeKb: number; scanId: string }) => pending.duplicates.promise),
    scanLargeFiles: vi.fn((_args: { minSizeMb: number; scanId: string }) => pending.large.promise),
    cancelScan: vi.fn(async (_scanId: string) => true),
    listenProgress: vi.fn((handler: (payload: unknown) => void) => {
      listeners.add(handler);
      return () => listeners.delete(handler);
    }),
    newScanId: vi.fn(() => `scan-${(ids += 1)}`),
    wait: vi.fn((_ms: number) => Promise.resolve()),
    now: vi.fn(() => 1000),
    track: vi.fn(),
  } satisfies SmartScanDeps;
  const report = (payload: unknown) => [...listeners].forEach((listener) => listener(payload));
  return { deps, pending, report, listeners };
}

const minimumWaits = (deps: ReturnType<typeof fakeScans>['deps']) =>
  deps.wait.mock.calls.filter(([ms]) => ms === MIN_PHASE_MS).length;

describe('Smart Scan run', () => {
  it('runs the three phases in turn, preselects safe junk and reports the run', async () => {
    const { ctx, state, log, settings } = testContext();
    settings.largeFiles.minSize = { value: 1.5, unit: 'GB' };
    const { deps, pending } = fakeScans();
    const run = startSmartScan(ctx, deps);

    expect(state()).toMatchObject({ selectedTask: 'scan-everything', hasResult: true, error: null });
    expect(state().smartScan.phase).toBe('scanning-junk');
    expect(deps.track).toHaveBeenCalledWith('scan_started', { scan_type: 'smart' });
    expect(deps.scanDuplicates).not.toHaveBeenCalled();

    pending.junk.resolve(junk);
    await settle();
    expect(state().smartScan).toMatchObject({
      phase: 'scanning-duplicates',
      junkResult: junk,
      selectedJunkCategories: ['user_cache'],
      selectedJunkItems: ['/h/.cache/a'],
    });
    expect(deps.scanJunk).toHaveBeenCalledWith({ scanId: 'scan-1' });
    expect(deps.scanDuplicates).toHaveBeenCalledWith({ minSizeKb: 1024, rememberFingerprints: true, scanId: 'scan-2' });

    pending.duplicates.resolve(duplicates);
    await settle();
    expect(state().smartScan.phase).toBe('scanning-large-files');
    expect(deps.scanLargeFiles).toHaveBeenCalledWith({ minSizeMb: 1536, scanId: 'scan-3' });
    expect(state().smartScan.largeFilesMinMb).toBe(1536);

    deps.now.mockReturnValue(5200);
    pending.large.resolve(large);
    await run;
    expect(state().smartScan).toMatchObject({
      phase: 'complete',
      largeFilesResult: large,
      selectedDuplicates: [],
      selectedLargeFiles: [],
      scanId: null,
      failures: {},
    });
    expect(minimumWaits(deps)).toBe(3);
    expect(deps.track).toHaveBeenLastCalledWith('scan_completed', {
      scan_type: 'smart',
      duration_ms: 4200,
      items_found: 6,
      space_recoverable_bytes: 522,
    });
    expect(log.lines.map(([, line]) => line)).toEqual([
      'Starting Scan Everything',
      'Scan Everything: Phase 1 - Scanning junk files',
      'Scan Everything: Phase 2 - Scanning duplicates',
      'Scan Everything: Phase 3 - Scanning large files',
      'Scan Everything: Complete',
    ]);
  });

  it('a failed phase ends at once without the minimum time and the run still completes', async () => {
    const { ctx, state, log } = testContext();
    const { deps, pending } = fakeScans();
    // The minimum time never ends: only failures can move the run on.
    deps.wait.mockImplementation(() => new Promise(() => {}));
    const run = startSmartScan(ctx, deps);
    pending.junk.reject('Could not find home directory');
    pending.duplicates.reject('boom');
    pending.large.reject('bang');
    await run;
    expect(state().smartScan).toMatchObject({
      phase: 'complete',
      junkResult: null,
      duplicatesResult: null,
      largeFilesResult: null,
      failures: { junk: 'Could not find home directory', duplicates: 'boom', 'large-files': 'bang' },
    });
    expect(log.lines.filter(([level]) => level === 'error').map(([, line]) => line)).toEqual([
      'Failed to scan junk files: Could not find home directory',
      'Failed to scan duplicates: boom',
      'Failed to scan large files: bang',
    ]);
  });

  it('answers of a run left by returning home never change a newer run', async () => {
    const { ctx, state } = testContext();
    const first = fakeScans();
    const abandoned = startSmartScan(ctx, first.deps);
    ctx.update(returnHome);

    const second = fakeScans();
    void startSmartScan(ctx, second.deps);
    const newer = state().generation;
    first.pending.junk.resolve(junk);
    await abandoned;

    expect(state().generation).toBe(newer);
    expect(state().smartScan).toMatchObject({ phase: 'scanning-junk', junkResult: null, selectedJunkCategories: [] });
    // The old run starts nothing more.
    expect(first.deps.scanDuplicates).not.toHaveBeenCalled();
    expect(first.deps.track).not.toHaveBeenCalledWith('scan_completed', expect.anything());
  });

  it('demo mode uses the sample results and calls no scan', async () => {
    const { ctx, state, flags } = testContext();
    flags.demo = true;
    const { deps } = fakeScans();
    await startSmartScan(ctx, deps);
    expect(deps.scanJunk).not.toHaveBeenCalled();
    expect(deps.wait.mock.calls).toEqual([[500], [500], [500]]);
    const scan = state().smartScan;
    expect(scan.phase).toBe('complete');
    expect(scan.junkResult?.categories).toHaveLength(13);
    expect(scan.duplicatesResult?.groups.map((g) => g.id).sort()).toEqual(['group-1', 'group-2', 'group-3', 'group-4', 'group-5']);
    expect(scan.largeFilesResult?.files).toHaveLength(10);
    expect(scan.selectedJunkCategories.length).toBeGreaterThan(0);
  });
});

describe('Smart Scan progress', () => {
  const report = (scanId: string, files: number, extra: object = {}) => ({
    scan_id: scanId,
    scan: 'duplicates',
    files_scanned: files,
    current_folder: '/h/Pictures',
    ...extra,
  });

  it("shows only the running phase's own reports, at most one per interval, the newest at its end", async () => {
    const { ctx, state } = testContext();
    const scans = fakeScans();
    const interval = deferred<void>();
    scans.deps.wait.mockImplementation((ms) => (ms === PROGRESS_INTERVAL_MS ? interval.promise : Promise.resolve()));
    void startSmartScan(ctx, scans.deps);
    scans.pending.junk.resolve(junk);
    await settle();
    expect(state().smartScan.scanId).toBe('scan-2');

    // Another run's scan, a report of the finished junk phase and a malformed one change nothing.
    scans.report(report('explorer-7', 99));
    scans.report(report('scan-1', 98));
    scans.report({ scan_id: 'scan-2', scan: 'duplicates', files_scanned: 'many' });
    expect(state().smartScan.progress).toBeNull();

    scans.report(report('scan-2', 10));
    scans.report(report('scan-2', 20));
    scans.report(report('scan-2', 30, { bytes_hashed: 5, bytes_to_hash: 50 }));
    expect(state().smartScan.progress?.files_scanned).toBe(10);
    interval.resolve();
    await settle();
    expect(state().smartScan.progress).toMatchObject({ files_scanned: 30, bytes_hashed: 5, bytes_to_hash: 50 });

    // The phase ends: its reports are no longer shown or listened to.
    scans.pending.duplicates.resolve(duplicates);
    await settle();
    expect(state().smartScan).toMatchObject({ phase: 'scanning-large-files', scanId: 'scan-3', progress: null });
    expect(scans.listeners.size).toBe(1);
    scans.report(report('scan-2', 40));
    expect(state().smartScan.progress).toBeNull();
  });
});

describe('Smart Scan cancel and retry', () => {
  it('Back stops the running phase by its id and returns home; its late answer starts nothing', async () => {
    const { ctx, state } = testContext();
    const scans = fakeScans();
    const run = startSmartScan(ctx, scans.deps);
    scans.pending.junk.resolve(junk);
    await settle();

    leaveSmartScan(ctx, scans.deps);
    expect(scans.deps.cancelScan).toHaveBeenCalledWith('scan-2');
    expect(state()).toMatchObject({ selectedTask: null, hasResult: false, error: null });
    scans.pending.duplicates.reject('Scan cancelled');
    await run;
    expect(scans.deps.scanLargeFiles).not.toHaveBeenCalled();
    expect(state()).toMatchObject({ selectedTask: null, error: null });
    expect(state().smartScan.phase).toBe('idle');
  });

  it.each([
    ['answers "Scan cancelled"', false],
    ['had already answered', true],
  ])('Cancel stays on the summary with what finished phases found when the running phase %s', async (_name, answered) => {
    const { ctx, state } = testContext();
    const scans = fakeScans();
    const run = startSmartScan(ctx, scans.deps);
    scans.pending.junk.resolve(junk);
    await settle();

    cancelSmartScan(ctx, scans.deps);
    expect(scans.deps.cancelScan).toHaveBeenCalledWith('scan-2');
    if (answered) scans.pending.duplicates.resolve(duplicates);
    else scans.pending.duplicates.reject('Scan cancelled');
    await run;
    expect(scans.deps.scanLargeFiles).not.toHaveBeenCalled();
    expect(state()).toMatchObject({ selectedTask: 'scan-everything', hasResult: true, error: null });
    expect(state().smartScan).toMatchObject({
      phase: 'complete',
      junkResult: junk,
      duplicatesResult: answered ? duplicates : null,
      failures: answered ? { 'large-files': 'Scan cancelled' } : { duplicates: 'Scan cancelled', 'large-files': 'Scan cancelled' },
    });
  });

  it('a failed phase scanned again stores its result, to be reviewed; a cancelled retry keeps the run', async () => {
    const { ctx, state } = testContext();
    const scans = fakeScans();
    const run = startSmartScan(ctx, scans.deps);
    scans.pending.junk.resolve(junk);
    scans.pending.duplicates.reject('Permission denied');
    scans.pending.large.resolve(large);
    await run;
    ctx.update((s) => ({ ...s, smartScan: { ...s.smartScan, reviewedSections: ['junk', 'duplicates'] } }));

    scans.pending.duplicates = deferred();
    const retry = retryPhase(ctx, 'duplicates', scans.deps);
    expect(state().smartScan).toMatchObject({ retrying: 'duplicates', scanId: 'scan-4', reviewedSections: ['junk'] });
    // Cancel during a retry stops the scan but stays on the summary.
    cancelSmartScan(ctx, scans.deps);
    expect(scans.deps.cancelScan).toHaveBeenLastCalledWith('scan-4');
    scans.pending.duplicates.reject('Scan cancelled');
    await retry;
    expect(state()).toMatchObject({ selectedTask: 'scan-everything', hasResult: true });
    expect(state().smartScan).toMatchObject({ retrying: null, failures: { duplicates: 'Scan cancelled' }, largeFilesResult: large });

    scans.pending.duplicates = deferred();
    const second = retryPhase(ctx, 'duplicates', scans.deps);
    scans.pending.duplicates.resolve(duplicates);
    await second;
    expect(state().smartScan).toMatchObject({ retrying: null, failures: {}, duplicatesResult: duplicates, phase: 'complete' });
    expect(scans.deps.scanDuplicates).toHaveBeenLastCalledWith({ minSizeKb: 1024, rememberFingerprints: true, scanId: 'scan-5' });
  });

  it('only a failed phase of a completed run, before any cleanup, is scanned again', async () => {
    const cases = [
      scanState({ failures: {} }),
      scanState({ phase: 'scanning-large-files', failures: { junk: 'x' } }),
      scanState({ failures: { junk: 'x' } }, {
        sectionCleanup: { junk: { status: 'idle', result: null }, duplicates: { status: 'done', result: null }, 'large-files': { status: 'idle', result: null } },
      }),
    ];
    for (const initial of cases) {
      const { ctx } = testContext(initial);
      const scans = fakeScans();
      await retryPhase(ctx, 'junk', scans.deps);
      expect(scans.deps.scanJunk).not.toHaveBeenCalled();
    }
  });
});
