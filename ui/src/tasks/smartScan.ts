// Smart Scan: the three scans in sequence and the review navigation.
//
// Native scans cannot be cancelled, so a run that the user left by returning
// home may still answer. Every run takes a new task generation when it starts
// (returning home takes one as well) and applies an answer only while the
// state still carries that generation; a run left behind starts no further
// scans.
import { errorText, invoke } from '../bridge';
import { idleSectionCleanup, initialSmartScan, type SectionName, type SmartScanState, type TaskState } from '../navigation/state';
import * as review from '../review/navigation';
import { runTotals } from '../review/figures';
import { preselectSafeJunk } from '../review/junkSelection';
import { trackEvent } from '../services/analytics';
import { demoDuplicatesResult, demoJunkResult, demoLargeFilesResult } from '../services/demoData';
import { delay } from '../services/demoMode';
import { duplicateScanArgs, largeFileScanArgs } from '../services/scanArgs';
import type { DuplicateScanResult, JunkScanResult, LargeFilesResult } from '../types/records';
import type { TaskContext } from './context';

/** Each phase stays on screen at least this long, so the run can be followed. */
export const MIN_PHASE_MS = 1500;
const DEMO_PHASE_MS = 500;

export interface SmartScanDeps {
  scanJunk(): Promise<JunkScanResult>;
  scanDuplicates(args: { minSizeKb: number }): Promise<DuplicateScanResult>;
  scanLargeFiles(args: { minSizeMb: number }): Promise<LargeFilesResult>;
  wait(ms: number): Promise<void>;
  now(): number;
  track: typeof trackEvent;
}

export const nativeSmartScan: SmartScanDeps = {
  scanJunk: () => invoke<JunkScanResult>('scan_junk_files'),
  scanDuplicates: (args) => invoke<DuplicateScanResult>('scan_duplicate_files', args),
  scanLargeFiles: (args) => invoke<LargeFilesResult>('scan_large_files', args),
  wait: delay,
  now: () => Date.now(),
  track: trackEvent,
};

type ScanChange = (scan: SmartScanState) => SmartScanState;

/** Applies changes to the run's state only while the run is the current one. */
function runScope(ctx: TaskContext, generation: number) {
  const current = () => ctx.getState().generation === generation;
  const change = (apply: ScanChange) =>
    ctx.update((state) => (state.generation === generation ? { ...state, smartScan: apply(state.smartScan) } : state));
  return { current, change };
}

function beginRun(state: TaskState): TaskState {
  return {
    ...state,
    generation: state.generation + 1,
    selectedTask: 'scan-everything',
    error: null,
    hasResult: true,
    smartScan: { ...initialSmartScan(), phase: 'scanning-junk' },
    sectionCleanup: idleSectionCleanup(),
    cleaning: false,
    deleteResult: null,
    activeJunkCategory: null,
    activeDuplicateGroup: null,
  };
}

function withJunk(result: JunkScanResult | null): ScanChange {
  return (scan) => ({
    ...scan,
    junkResult: result,
    ...(result ? preselectSafeJunk(result) : {}),
    phase: 'scanning-duplicates',
  });
}

function withDuplicates(result: DuplicateScanResult | null): ScanChange {
  return (scan) => ({ ...scan, duplicatesResult: result, phase: 'scanning-large-files' });
}

function withLargeFiles(result: LargeFilesResult | null): ScanChange {
  return (scan) => ({ ...scan, largeFilesResult: result, phase: 'complete' });
}

/**
 * One phase: the scan's answer, shown no sooner than the minimum time. A
 * failure ends the phase at once and is logged; the run goes on without it.
 */
async function phase<T>(ctx: TaskContext, deps: SmartScanDeps, scan: () => Promise<T>, failure: string): Promise<T | null> {
  try {
    const [result] = await Promise.all([scan(), deps.wait(MIN_PHASE_MS)]);
    return result;
  } catch (error) {
    ctx.log.error(`${failure}: ${errorText(error)}`);
    return null;
  }
}

async function runDemo(ctx: TaskContext, deps: SmartScanDeps, run: ReturnType<typeof runScope>): Promise<void> {
  const steps: ScanChange[] = [
    withJunk(demoJunkResult()),
    withDuplicates(demoDuplicatesResult()),
    withLargeFiles(demoLargeFilesResult()),
  ];
  for (const step of steps) {
    await deps.wait(DEMO_PHASE_MS);
    if (!run.current()) return;
    run.change(step);
  }
  ctx.log.info('Demo mode: Scan Everything Complete');
}

export async function startSmartScan(ctx: TaskContext, deps: SmartScanDeps = nativeSmartScan): Promise<void> {
  ctx.log.info('Starting Scan Everything');
  deps.track('scan_started', { scan_type: 'smart' });
  const started = deps.now();

  let generation = 0;
  ctx.update((state) => {
    const next = beginRun(state);
    generation = next.generation;
    return next;
  });
  const run = runScope(ctx, generation);

  if (ctx.isDemoMode()) {
    await runDemo(ctx, deps, run);
    return;
  }

  const settings = ctx.getSettings();
  ctx.log.info('Scan Everything: Phase 1 - Scanning junk files');
  const junk = await phase(ctx, deps, deps.scanJunk, 'Failed to scan junk files');
  if (!run.current()) return;
  run.change(withJunk(junk));

  ctx.log.info('Scan Everything: Phase 2 - Scanning duplicates');
  const duplicates = await phase(ctx, deps, () => deps.scanDuplicates(duplicateScanArgs(settings)), 'Failed to scan duplicates');
  if (!run.current()) return;
  run.change(withDuplicates(duplicates));

  ctx.log.info('Scan Everything: Phase 3 - Scanning large files');
  const largeFiles = await phase(ctx, deps, () => deps.scanLargeFiles(largeFileScanArgs(settings)), 'Failed to scan large files');
  if (!run.current()) return;
  run.change(withLargeFiles(largeFiles));
  if (largeFiles) ctx.log.info('Scan Everything: Complete');

  deps.track('scan_completed', {
    scan_type: 'smart',
    duration_ms: deps.now() - started,
    ...runTotals({ junkResult: junk, duplicatesResult: duplicates, largeFilesResult: largeFiles }),
  });
}

export function startReview(ctx: TaskContext): void {
  ctx.update(review.startReview);
}

export function openSection(ctx: TaskContext, section: SectionName): void {
  ctx.update((state) => review.openSection(state, section));
}

export function nextSection(ctx: TaskContext, section: SectionName): void {
  ctx.update((state) => review.nextSection(state, section));
}

export function backToSummary(ctx: TaskContext, section: SectionName): void {
  ctx.update((state) => review.backToSummary(state, section));
}
