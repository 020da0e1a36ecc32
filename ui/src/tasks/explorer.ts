// Disk explorer task: volume list, scans (with the scan cache), cancel,
// zoom level and reveal.
import { errorText, invoke, listen } from '../bridge';
import { revealTarget } from '../explorer/navigation';
import { returnHome, type NodeInfo, type TaskState } from '../navigation/state';
import { trackEvent } from '../services/analytics';
import { demoExplorerResult, demoProgress } from '../services/demoData';
import { delay } from '../services/demoMode';
import type { Logger } from '../services/logger';
import { explorerScanArgs } from '../services/scanArgs';
import { newScanId } from '../services/scanIds';
import type { DiskVolume, ExplorerResult, ScanProgress } from '../types/records';
import type { TaskContext } from './context';

/** User-timing mark set when a scan's answer arrives. */
export const EXPLORER_RESULT_MARK = 'pelmora:explorer-result';

/** Simulated progress in demo mode: 21 reports, one every 75 ms. */
export const DEMO_PROGRESS_STEPS = 20;
export const DEMO_PROGRESS_INTERVAL_MS = 75;

/**
 * The scan whose answer belongs on screen. Each native scan runs under its
 * own id: its progress reports carry the id, and Cancel stops exactly it.
 */
/** A map on screen, to go back to when the scan that replaced it is cancelled. */
interface ShownMap {
  volume: string;
  result: ExplorerResult;
  selectedPath: string;
  selectedNode: TaskState['selectedNode'];
}

interface ActiveScan {
  id: string;
  generation: number;
  stopListening: () => void;
  previous: ShownMap | null;
}

const activeScans = new WeakMap<TaskContext, ActiveScan>();
/** The volume of the map on screen and the level it shows. */
const shownMaps = new WeakMap<TaskContext, Omit<ShownMap, 'result'>>();

/** Stops a scan that no longer belongs on screen; its "Scan cancelled" answer is then ignored. */
function cancelScan(ctx: TaskContext, scan: ActiveScan): void {
  endScan(ctx, scan);
  if (ctx.isDemoMode()) return;
  invoke('cancel_scan', { scanId: scan.id }).catch((error: unknown) =>
    ctx.log.warn(`Failed to cancel scan ${scan.id}: ${errorText(error)}`),
  );
}

function beginScan(ctx: TaskContext): ActiveScan {
  const older = activeScans.get(ctx);
  if (older) cancelScan(ctx, older);
  const state = ctx.getState();
  const shown = shownMaps.get(ctx);
  const previous = state.explorerResult && shown ? { ...shown, result: state.explorerResult } : null;
  const scan: ActiveScan = { id: newScanId('explorer'), generation: state.generation, stopListening: () => {}, previous };
  activeScans.set(ctx, scan);
  return scan;
}

function isCurrent(ctx: TaskContext, scan: ActiveScan): boolean {
  return activeScans.get(ctx) === scan && ctx.getState().generation === scan.generation;
}

function endScan(ctx: TaskContext, scan: ActiveScan): void {
  scan.stopListening();
  if (activeScans.get(ctx) === scan) activeScans.delete(ctx);
}

/** A report of `scanId`'s own scan; other scans (another tab's, one left behind) report too. */
export function ownProgress(payload: unknown, scanId: string): ScanProgress | null {
  if (typeof payload !== 'object' || payload === null) return null;
  return (payload as { scan_id?: unknown }).scan_id === scanId ? (payload as ScanProgress) : null;
}

/** A result on screen means the explorer's last step worked; an older error text no longer applies. */
function showResult(ctx: TaskContext, result: ExplorerResult, volume?: string): void {
  if (volume !== undefined) {
    const { selectedPath, selectedNode } = ctx.getState();
    shownMaps.set(ctx, { volume, selectedPath, selectedNode });
  }
  ctx.update((state) => ({
    ...state,
    error: null,
    selectedTask: 'disk-explorer',
    hasResult: true,
    explorerScanning: false,
    explorerResult: result,
    progress: null,
  }));
}

/** The explorer screen with the error and "Try again" in place of the treemap. */
function showFailure(ctx: TaskContext, error: string): void {
  ctx.update((state) => ({
    ...state,
    error,
    selectedTask: 'disk-explorer',
    hasResult: true,
    explorerScanning: false,
    explorerResult: null,
    progress: null,
  }));
}

function showLoadingPage(ctx: TaskContext): void {
  ctx.update((state) => ({
    ...state,
    selectedTask: 'disk-explorer',
    explorerScanning: true,
    error: null,
    explorerResult: null,
    progress: null,
  }));
}

function setProgress(ctx: TaskContext, progress: ScanProgress): void {
  ctx.update((state) => ({ ...state, progress }));
}

function trackCompleted(result: ExplorerResult, startedAt: number): void {
  trackEvent('scan_completed', {
    scan_type: 'disk_explorer',
    duration_ms: Math.round(performance.now() - startedAt),
    items_found: result.total_files + result.total_folders,
    space_recoverable_bytes: result.total_size,
  });
}

async function loadVolumes(ctx: TaskContext): Promise<void> {
  try {
    const volumes = await invoke<DiskVolume[]>('list_volumes');
    if (!Array.isArray(volumes)) throw new Error('unexpected answer');
    ctx.update((state) => ({ ...state, volumes }));
  } catch (error) {
    console.error('Failed to load volumes:', error);
  }
}

/** From the home screen: the volume list, and the selected volume from the cache or a scan. */
export async function openExplorer(ctx: TaskContext): Promise<void> {
  ctx.update((state) => ({ ...state, selectedTask: 'disk-explorer', homeNotice: null }));
  void loadVolumes(ctx);
  await scanExplorer(ctx, ctx.getState().selectedVolume, false);
}

async function runDemoScan(ctx: TaskContext, scan: ActiveScan, startedAt: number): Promise<void> {
  ctx.log.info('Demo mode: using mock disk explorer data');
  showLoadingPage(ctx);
  for (let step = 0; step <= DEMO_PROGRESS_STEPS; step += 1) {
    if (step > 0) await delay(DEMO_PROGRESS_INTERVAL_MS);
    if (!isCurrent(ctx, scan)) return;
    setProgress(ctx, demoProgress(step));
  }
  const result = demoExplorerResult();
  showResult(ctx, result);
  trackCompleted(result, startedAt);
  endScan(ctx, scan);
}

/**
 * Shows the explorer result of `target` ("home" or a volume path): from the
 * scan cache unless `forceRescan`, otherwise from a native scan with the
 * loading page and its progress.
 */
export async function scanExplorer(
  ctx: TaskContext,
  target: string,
  forceRescan: boolean,
  compareWith?: number,
): Promise<void> {
  ctx.log.info(`Starting disk explorer scan for: ${target}`, forceRescan ? 'forceRescan' : undefined);
  trackEvent('scan_started', { scan_type: 'disk_explorer' });
  const startedAt = performance.now();
  const scan = beginScan(ctx);

  if (ctx.isDemoMode()) {
    await runDemoScan(ctx, scan, startedAt);
    return;
  }

  const cached = forceRescan ? undefined : ctx.cache.get(target);
  if (cached) {
    ctx.log.debug(`Using cached scan data for: ${target}`);
    showResult(ctx, cached, target);
    endScan(ctx, scan);
    return;
  }

  showLoadingPage(ctx);
  scan.stopListening = listen('scan_progress', (payload) => {
    const progress = ownProgress(payload, scan.id);
    if (progress && isCurrent(ctx, scan)) setProgress(ctx, progress);
  });

  try {
    const result = await invoke<ExplorerResult>(
      'scan_disk_for_explorer',
      explorerScanArgs(ctx.getSettings(), target, forceRescan, scan.id, compareWith),
    );
    performance.mark(EXPLORER_RESULT_MARK);
    // A scan that finished before its cancel arrived still answers: keep it,
    // so the next visit of the target shows it at once.
    ctx.cache.put(target, result, ctx.getSettings().general.devModeEnabled);
    if (isCurrent(ctx, scan)) {
      showResult(ctx, result, target);
      trackCompleted(result, startedAt);
    }
  } catch (error) {
    const text = errorText(error);
    // A cancelled scan is no longer current, so its answer shows nothing.
    if (isCurrent(ctx, scan)) {
      ctx.log.error(`Disk explorer scan failed: ${text}`);
      showFailure(ctx, text);
    }
  } finally {
    if (isCurrent(ctx, scan)) ctx.update((state) => ({ ...state, explorerScanning: false, progress: null }));
    endScan(ctx, scan);
  }
}

/**
 * Stops the running scan and leaves the loading page: shows the cached
 * result of the selected volume, else the map shown before the scan (with
 * its volume and level), else returns home saying so.
 */
export function cancelExplorerScan(ctx: TaskContext): void {
  const scan = activeScans.get(ctx);
  if (scan) cancelScan(ctx, scan);
  const target = ctx.getState().selectedVolume;
  const cached = ctx.cache.get(target);
  ctx.log.info(`Disk explorer scan cancelled for: ${target}`);
  const previous = scan?.previous ?? null;
  if (cached) showResult(ctx, cached, target);
  else if (previous) {
    ctx.update((state) => ({
      ...state,
      selectedVolume: previous.volume,
      selectedPath: previous.selectedPath,
      selectedNode: previous.selectedNode,
    }));
    showResult(ctx, previous.result, previous.volume);
  } else ctx.update((state) => ({ ...returnHome(state), homeNotice: 'Scan cancelled' }));
}

export function selectExplorerPath(ctx: TaskContext, path: string, node: NodeInfo | null): void {
  const shown = shownMaps.get(ctx);
  if (shown) shownMaps.set(ctx, { ...shown, selectedPath: path, selectedNode: node });
  ctx.update((state) => ({ ...state, selectedPath: path, selectedNode: node }));
}

/** A new scan target: the level and the selection start again at the root. */
export function chooseVolume(target: string): (state: TaskState) => TaskState {
  return (state) => ({ ...state, selectedVolume: target, selectedPath: '', selectedNode: null });
}

/** Before a rescan: back to the root level with nothing selected. */
export function resetExplorerLevel(state: TaskState): TaskState {
  return { ...state, selectedPath: '', selectedNode: null };
}

/** Shows `path` in the file manager; the small-entries tile reveals its folder. */
export async function revealInFinder(path: string, log: Logger): Promise<void> {
  const target = revealTarget(path);
  log.debug(`Revealing in Finder: ${target}`);
  try {
    await invoke('reveal_in_finder', { path: target });
  } catch (error) {
    log.warn(`Failed to reveal in Finder: ${target} - ${errorText(error)}`);
  }
}
