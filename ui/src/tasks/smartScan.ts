// Smart Scan: the three scans in sequence and the review navigation.
//
// Every phase scan runs under an id of its own, so the Cancel of the running
// page stops exactly that scan and the progress shown is that scan's alone.
// A run left by returning home may still answer (a cancelled scan answers
// "Scan cancelled"): every run takes a new task generation when it starts
// (returning home takes one as well) and applies an answer only while the
// state still carries that generation; a run left behind starts no further
// scans.
import { errorText, invoke, listen } from '../bridge';
import {
  idleSectionCleanup,
  initialSmartScan,
  returnHome,
  SECTIONS,
  type SectionName,
  type SmartScanPhase,
  type SmartScanState,
  type TaskState,
} from '../navigation/state';
import * as review from '../review/navigation';
import { runTotals } from '../review/figures';
import { preselectSafeJunk } from '../review/junkSelection';
import { readProgress } from '../review/scanProgress';
import { trackEvent } from '../services/analytics';
import { demoDuplicatesResult, demoJunkResult, demoLargeFilesResult } from '../services/demoData';
import { delay } from '../services/demoMode';
import { duplicateScanArgs, largeFileScanArgs } from '../services/scanArgs';
import { newScanId } from '../services/scanIds';
import type { Settings } from '../services/settings';
import type { DuplicateScanResult, FileScanProgress, JunkScanResult, LargeFilesResult } from '../types/records';
import type { TaskContext } from './context';

/** Each phase stays on screen at least this long, so the run can be followed. */
export const MIN_PHASE_MS = 1500;
/** Progress reports arrive about ten times a second; the row is redrawn at most this often. */
export const PROGRESS_INTERVAL_MS = 250;
const DEMO_PHASE_MS = 500;

export interface SmartScanDeps {
  scanJunk(args: { scanId: string }): Promise<JunkScanResult>;
  scanDuplicates(args: { minSizeKb: number; rememberFingerprints: boolean; scanId: string }): Promise<DuplicateScanResult>;
  scanLargeFiles(args: { minSizeMb: number; scanId: string }): Promise<LargeFilesResult>;
  cancelScan(scanId: string): Promise<unknown>;
  /** Listens to every "scan_progress" report; answers the function that stops listening. */
  listenProgress(handler: (payload: unknown) => void): () => void;
  newScanId(): string;
  wait(ms: number): Promise<void>;
  now(): number;
  track: typeof trackEvent;
}

export const nativeSmartScan: SmartScanDeps = {
  scanJunk: (args) => invoke<JunkScanResult>('scan_junk_files', args),
  scanDuplicates: (args) => invoke<DuplicateScanResult>('scan_duplicate_files', args),
  scanLargeFiles: (args) => invoke<LargeFilesResult>('scan_large_files', args),
  cancelScan: (scanId) => invoke('cancel_scan', { scanId }),
  listenProgress: (handler) => listen('scan_progress', handler),
  newScanId: () => newScanId('smart'),
  wait: delay,
  now: () => Date.now(),
  track: trackEvent,
};

type ScanChange = (scan: SmartScanState) => SmartScanState;
type Run = ReturnType<typeof runScope>;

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

type SectionResult = JunkScanResult | DuplicateScanResult | LargeFilesResult;

interface PhaseSpec {
  running: SmartScanPhase;
  next: SmartScanPhase;
  started: string;
  failure: string;
  scan(deps: SmartScanDeps, settings: Settings, scanId: string): Promise<SectionResult>;
  begin?(scan: SmartScanState, settings: Settings): SmartScanState;
  store(scan: SmartScanState, result: SectionResult): SmartScanState;
}

const PHASES: Record<SectionName, PhaseSpec> = {
  junk: {
    running: 'scanning-junk',
    next: 'scanning-duplicates',
    started: 'Scan Everything: Phase 1 - Scanning junk files',
    failure: 'Failed to scan junk files',
    scan: (deps, _settings, scanId) => deps.scanJunk({ scanId }),
    store: (scan, result) => {
      const junk = result as JunkScanResult;
      return { ...scan, junkResult: junk, ...preselectSafeJunk(junk) };
    },
  },
  duplicates: {
    running: 'scanning-duplicates',
    next: 'scanning-large-files',
    started: 'Scan Everything: Phase 2 - Scanning duplicates',
    failure: 'Failed to scan duplicates',
    scan: (deps, settings, scanId) => deps.scanDuplicates({ ...duplicateScanArgs(settings), scanId }),
    store: (scan, result) => ({ ...scan, duplicatesResult: result as DuplicateScanResult }),
  },
  'large-files': {
    running: 'scanning-large-files',
    next: 'complete',
    started: 'Scan Everything: Phase 3 - Scanning large files',
    failure: 'Failed to scan large files',
    scan: (deps, settings, scanId) => deps.scanLargeFiles({ ...largeFileScanArgs(settings), scanId }),
    // The scan takes whole MiB: what it was given is what the screens name.
    begin: (scan, settings) => ({ ...scan, largeFilesMinMb: largeFileScanArgs(settings).minSizeMb }),
    store: (scan, result) => ({ ...scan, largeFilesResult: result as LargeFilesResult }),
  },
};

/**
 * The reports of one scan, shown at most once per interval: the first at
 * once, later ones as the newest report when the interval ends.
 */
function progressFeed(deps: SmartScanDeps, run: Run, scanId: string) {
  let cooling = false;
  let pending: FileScanProgress | null = null;
  const show = (progress: FileScanProgress) => {
    run.change((scan) => (scan.scanId === scanId ? { ...scan, progress } : scan));
    cooling = true;
    void deps.wait(PROGRESS_INTERVAL_MS).then(() => {
      cooling = false;
      const latest = pending;
      pending = null;
      if (latest) show(latest);
    });
  };
  return (payload: unknown) => {
    const progress = readProgress(payload, scanId);
    if (!progress) return;
    if (cooling) pending = progress;
    else show(progress);
  };
}

type Outcome = { ok: true; result: SectionResult } | { ok: false; error: string };

/**
 * One phase scan under a new id, shown no sooner than the minimum time. A
 * failure ends the phase at once and is logged.
 */
async function scanSection(ctx: TaskContext, deps: SmartScanDeps, run: Run, section: SectionName): Promise<Outcome> {
  const spec = PHASES[section];
  const scanId = deps.newScanId();
  const settings = ctx.getSettings();
  run.change((scan) => ({ ...(spec.begin?.(scan, settings) ?? scan), scanId, progress: null }));
  const stopListening = deps.listenProgress(progressFeed(deps, run, scanId));
  try {
    const [result] = await Promise.all([spec.scan(deps, settings, scanId), deps.wait(MIN_PHASE_MS)]);
    return { ok: true, result };
  } catch (error) {
    const text = errorText(error);
    ctx.log.error(`${spec.failure}: ${text}`);
    return { ok: false, error: text };
  } finally {
    stopListening();
    run.change((scan) => (scan.scanId === scanId ? { ...scan, scanId: null, progress: null } : scan));
  }
}

function storeOutcome(section: SectionName, outcome: Outcome): ScanChange {
  return (scan) => {
    const failures = { ...scan.failures };
    delete failures[section];
    if (outcome.ok) return PHASES[section].store({ ...scan, failures }, outcome.result);
    return { ...scan, failures: { ...failures, [section]: outcome.error } };
  };
}

async function runDemo(ctx: TaskContext, deps: SmartScanDeps, run: Run): Promise<void> {
  const results: Record<SectionName, () => SectionResult> = {
    junk: demoJunkResult,
    duplicates: demoDuplicatesResult,
    'large-files': demoLargeFilesResult,
  };
  for (const section of SECTIONS) {
    await deps.wait(DEMO_PHASE_MS);
    if (!run.current()) return;
    run.change((scan) => ({ ...PHASES[section].store(scan, results[section]()), phase: PHASES[section].next }));
  }
  ctx.log.info('Demo mode: Scan Everything Complete');
}

export async function startSmartScan(ctx: TaskContext, deps: SmartScanDeps = nativeSmartScan): Promise<void> {
  ctx.log.info('Starting Scan Everything');
  deps.track('scan_started', { scan_type: 'smart' });
  const started = deps.now();

  let generation = 0;
  ctx.update((state) => {
    const next = { ...beginRun(state), homeNotice: null };
    generation = next.generation;
    return next;
  });
  const run = runScope(ctx, generation);

  if (ctx.isDemoMode()) {
    await runDemo(ctx, deps, run);
    return;
  }

  for (const section of SECTIONS) {
    ctx.log.info(PHASES[section].started);
    const outcome = await scanSection(ctx, deps, run, section);
    if (!run.current()) return;
    if (cancelledRuns.get(ctx) === generation) {
      // A phase that answered before the cancel reached it keeps its result.
      run.change((scan) => endCancelled(section)(outcome.ok ? storeOutcome(section, outcome)(scan) : scan));
      ctx.log.info('Scan Everything: Cancelled');
      return;
    }
    run.change((scan) => ({ ...storeOutcome(section, outcome)(scan), phase: PHASES[section].next }));
  }
  const scan = ctx.getState().smartScan;
  if (scan.largeFilesResult) ctx.log.info('Scan Everything: Complete');

  deps.track('scan_completed', {
    scan_type: 'smart',
    duration_ms: deps.now() - started,
    ...runTotals(scan),
  });
}

/**
 * Scans a failed phase again once the run is complete and nothing has been
 * cleaned; the section is then reviewed like any other.
 */
export async function retryPhase(ctx: TaskContext, section: SectionName, deps: SmartScanDeps = nativeSmartScan): Promise<void> {
  const state = ctx.getState();
  if (!review.canRetryPhase(state, section)) return;
  const run = runScope(ctx, state.generation);
  ctx.log.info(`Scan Everything: scanning ${section} again`);
  run.change((latest) => ({
    ...latest,
    retrying: section,
    reviewedSections: latest.reviewedSections.filter((name) => name !== section),
  }));
  const outcome = await scanSection(ctx, deps, run, section);
  run.change((latest) => ({ ...storeOutcome(section, outcome)(latest), retrying: null }));
}

function stopRunningScan(ctx: TaskContext, deps: SmartScanDeps): void {
  const scanId = ctx.getState().smartScan.scanId;
  if (!scanId) return;
  ctx.log.info(`Cancelling scan ${scanId}`);
  deps.cancelScan(scanId).catch((error: unknown) => ctx.log.warn(`Failed to cancel scan ${scanId}: ${errorText(error)}`));
}

/**
 * The Cancel of a running scan: stops it natively and stays. During the run
 * the phases not finished end as "Scan cancelled" (each can be scanned again)
 * and what finished phases found is kept; a phase scanned again just keeps a
 * failure.
 */
export function cancelSmartScan(ctx: TaskContext, deps: SmartScanDeps = nativeSmartScan): void {
  const state = ctx.getState();
  if (state.smartScan.retrying === null) cancelledRuns.set(ctx, state.generation);
  stopRunningScan(ctx, deps);
}

const cancelledRuns = new WeakMap<TaskContext, number>();
export const SCAN_CANCELLED = 'Scan cancelled';

/** Every phase from `section` on that has no result ends as cancelled. */
function endCancelled(section: SectionName): ScanChange {
  return (scan) => {
    const failures = { ...scan.failures };
    for (const later of SECTIONS.slice(SECTIONS.indexOf(section))) {
      const found = later === 'junk' ? scan.junkResult : later === 'duplicates' ? scan.duplicatesResult : scan.largeFilesResult;
      if (found === null) failures[later] ??= SCAN_CANCELLED;
    }
    return { ...scan, failures, phase: 'complete' };
  };
}

/** Leaving the run: a scan still running is stopped, as nothing would show its answer. */
export function leaveSmartScan(ctx: TaskContext, deps: SmartScanDeps = nativeSmartScan): void {
  stopRunningScan(ctx, deps);
  ctx.update(returnHome);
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
