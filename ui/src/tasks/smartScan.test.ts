import { describe, expect, it, vi } from 'vitest';
import { returnHome } from '../navigation/state';
import { category, copy, group, junkItem, largeFile } from '../review/fixtures';
import type { DuplicateScanResult, JunkScanResult, LargeFilesResult } from '../types/records';
import { MIN_PHASE_MS, startSmartScan, type SmartScanDeps } from './smartScan';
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

/** Scans that answer when the test says so; waits that end at once unless held. */
function fakeScans() {
  const pending = { junk: deferred<JunkScanResult>(), duplicates: deferred<DuplicateScanResult>(), large: deferred<LargeFilesResult>() };
  const deps = {
    scanJunk: vi.fn(() => pending.junk.promise),
    scanDuplicates: vi.fn(() => pending.duplicates.promise),
    scanLargeFiles: vi.fn(() => pending.large.promise),
    wait: vi.fn(() => Promise.resolve()),
    now: vi.fn(() => 1000),
    track: vi.fn(),
  } satisfies SmartScanDeps;
  return { deps, pending };
}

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
    expect(deps.scanDuplicates).toHaveBeenCalledWith({ minSizeKb: 1024 });

    pending.duplicates.resolve(duplicates);
    await settle();
    expect(state().smartScan.phase).toBe('scanning-large-files');
    expect(deps.scanLargeFiles).toHaveBeenCalledWith({ minSizeMb: 1536 });

    deps.now.mockReturnValue(5200);
    pending.large.resolve(large);
    await run;
    expect(state().smartScan).toMatchObject({ phase: 'complete', largeFilesResult: large, selectedDuplicates: [], selectedLargeFiles: [] });
    expect(deps.wait.mock.calls).toEqual([[MIN_PHASE_MS], [MIN_PHASE_MS], [MIN_PHASE_MS]]);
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
    expect(state().smartScan).toMatchObject({ phase: 'complete', junkResult: null, duplicatesResult: null, largeFilesResult: null });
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
