// The Smart Scan cleanup: the selected paths of each section go to
// delete_files, one section after the other (duplicates and large files to
// the Trash when the setting says so), and each section keeps its own result;
// Undo brings back what this cleanup moved to the Trash.
import { errorText, invoke } from '../bridge';
import { SECTIONS, type SectionCleanupStates, type SectionName, type SmartScanState, type TaskState } from '../navigation/state';
import { cleanupPlan, planIsEmpty } from '../review/cleanupPlan';
import { pathOutcomes, sendsToTrash, trashedPaths } from '../review/cleanupOutcome';
import { smartScanFigures } from '../review/figures';
import { trackEvent } from '../services/analytics';
import { delay } from '../services/demoMode';
import { filterProtectedPaths } from '../services/protectedPaths';
import type { DeleteResult, RestoreResult } from '../types/records';
import type { TaskContext } from './context';

export interface CleanupDeps {
  /** `fromDuplicateReview`: the native side then refuses copies in reference folders too. */
  deleteFiles(paths: string[], toTrash: boolean, fromDuplicateReview?: boolean): Promise<unknown>;
  restoreFromTrash(paths: string[]): Promise<unknown>;
  wait(ms: number): Promise<void>;
  track: typeof trackEvent;
}

export const nativeCleanup: CleanupDeps = {
  deleteFiles: (paths, toTrash, fromDuplicateReview = false) =>
    invoke('delete_files', { paths, toTrash, fromDuplicateReview }),
  restoreFromTrash: (paths) => invoke('restore_from_trash', { paths }),
  wait: delay,
  track: trackEvent,
};

const DEMO_DELAY_MS: Record<SectionName, number> = { junk: 600, duplicates: 500, 'large-files': 400 };

const NOTHING: DeleteResult = { deleted_count: 0, deleted_size: 0, failed: [], trashed: [] };

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((entry) => typeof entry === 'string');
}

/** The answer as a DeleteResult; anything else is the section's failure. */
function asDeleteResult(answer: unknown): DeleteResult {
  const candidate = answer as Partial<DeleteResult> | null;
  if (
    candidate &&
    isCount(candidate.deleted_count) &&
    isCount(candidate.deleted_size) &&
    isTextList(candidate.failed) &&
    (candidate.trashed === undefined || isTextList(candidate.trashed))
  ) {
    return {
      deleted_count: candidate.deleted_count,
      deleted_size: candidate.deleted_size,
      failed: candidate.failed,
      trashed: candidate.trashed ?? [],
    };
  }
  throw new Error('Unexpected answer from delete_files');
}

function asRestoreResult(answer: unknown): RestoreResult {
  const candidate = answer as Partial<RestoreResult> | null;
  if (
    candidate &&
    isCount(candidate.restored_count) &&
    isCount(candidate.restored_size) &&
    isTextList(candidate.restored) &&
    isTextList(candidate.failed)
  ) {
    return {
      restored_count: candidate.restored_count,
      restored_size: candidate.restored_size,
      restored: candidate.restored,
      failed: candidate.failed,
    };
  }
  throw new Error('Unexpected answer from restore_from_trash');
}

/** The scan with a section's answer applied path by path: removed entries, and failed ones with their reason. */
function recordOutcomes(scan: SmartScanState, sent: readonly string[], result: DeleteResult): SmartScanState {
  const outcome = pathOutcomes(sent, result);
  return {
    ...scan,
    removed: [...new Set([...scan.removed, ...outcome.removed])],
    failedPaths: { ...scan.failedPaths, ...outcome.failed },
  };
}

function startingStates(plan: Record<SectionName, string[]>): SectionCleanupStates {
  const states = {} as SectionCleanupStates;
  for (const section of SECTIONS) {
    states[section] = { status: plan[section].length > 0 ? 'cleaning' : 'idle', result: null };
  }
  return states;
}

export async function cleanAll(ctx: TaskContext, deps: CleanupDeps = nativeCleanup): Promise<void> {
  const state = ctx.getState();
  if (state.cleaning) return;
  const plan = cleanupPlan(state.smartScan);
  if (planIsEmpty(plan)) return;

  const generation = state.generation;
  const current = () => ctx.getState().generation === generation;
  const change = (apply: (state: TaskState) => TaskState) =>
    ctx.update((latest) => (latest.generation === generation ? apply(latest) : latest));
  const demo = ctx.isDemoMode();
  const deletedFiles = ctx.getSettings().general.deletedFiles;
  const demoSizes = smartScanFigures(state.smartScan).sections;

  change((latest) => ({
    ...latest,
    cleaning: true,
    error: null,
    deleteResult: null,
    sectionCleanup: startingStates(plan),
  }));
  ctx.log.info(
    `Starting cleanup - ${plan.junk.length} junk items, ${plan.duplicates.length} duplicates, ${plan['large-files'].length} large files`,
  );

  const overall: DeleteResult = { deleted_count: 0, deleted_size: 0, failed: [] };
  try {
    for (const section of SECTIONS) {
      const paths = plan[section];
      if (paths.length === 0) continue;
      // The user went home mid-way: nothing more is removed for a run no longer shown.
      if (!current()) {
        ctx.log.info('Cleanup stopped: the Smart Scan was left');
        return;
      }
      const allowed = filterProtectedPaths(paths);
      const toTrash = sendsToTrash(section, deletedFiles);
      let result: DeleteResult;
      try {
        if (demo) {
          await deps.wait(DEMO_DELAY_MS[section]);
          result = {
            deleted_count: allowed.length,
            deleted_size: demoSizes[section].size,
            failed: [],
            trashed: toTrash ? allowed : [],
          };
        } else {
          result = allowed.length > 0 ? asDeleteResult(await deps.deleteFiles(allowed, toTrash, section === 'duplicates')) : NOTHING;
        }
        overall.deleted_count += result.deleted_count;
        overall.deleted_size += result.deleted_size;
        overall.failed.push(...result.failed);
      } catch (error) {
        // The section failed as a whole: shown with the section, not counted overall.
        ctx.log.error(`Failed to delete ${section}: ${errorText(error)}`);
        result = { deleted_count: 0, deleted_size: 0, failed: [errorText(error)], trashed: [] };
      }
      change((latest) => ({
        ...latest,
        smartScan: recordOutcomes(latest.smartScan, allowed, result),
        sectionCleanup: { ...latest.sectionCleanup, [section]: { status: 'done', result } },
      }));
    }

    if (!current()) return;
    change((latest) => ({
      ...latest,
      deleteResult: { ...overall, failed: [...overall.failed] },
      smartScan: {
        ...latest.smartScan,
        selectedJunkCategories: [],
        selectedJunkItems: [],
        selectedDuplicates: [],
        selectedLargeFiles: [],
      },
    }));
    ctx.log.info(
      `Cleanup complete - ${overall.deleted_count} items deleted, ${overall.deleted_size} bytes freed, ${overall.failed.length} failed`,
    );
    deps.track('cleanup_completed', {
      scan_type: 'smart',
      items_deleted: overall.deleted_count,
      space_recovered_bytes: overall.deleted_size,
      items_failed: overall.failed.length,
    });
  } catch (error) {
    change((latest) => ({ ...latest, error: errorText(error) }));
  } finally {
    change((latest) => ({ ...latest, cleaning: false }));
  }
}

/**
 * Undo of the cleanup shown: everything it moved to the Trash goes back where
 * it was, and those entries are no longer shown as removed. Offered once.
 */
export async function undoCleanup(ctx: TaskContext, deps: CleanupDeps = nativeCleanup): Promise<void> {
  const state = ctx.getState();
  const paths = trashedPaths(state);
  if (state.cleaning || state.smartScan.undo.status !== 'idle' || paths.length === 0) return;
  const generation = state.generation;
  const setUndo = (undo: SmartScanState['undo'], restored: readonly string[] = []) =>
    ctx.update((latest) => {
      if (latest.generation !== generation) return latest;
      const back = new Set(restored);
      const removed = latest.smartScan.removed.filter((path) => !back.has(path));
      return { ...latest, smartScan: { ...latest.smartScan, undo, removed } };
    });

  ctx.log.info(`Undo: restoring ${paths.length} items from the Trash`);
  setUndo({ status: 'restoring', result: null, error: null });
  try {
    let result: RestoreResult;
    if (ctx.isDemoMode()) {
      const size = SECTIONS.reduce((sum, section) => {
        const done = state.sectionCleanup[section].result;
        return sum + (done?.trashed?.length ? done.deleted_size : 0);
      }, 0);
      result = { restored_count: paths.length, restored_size: size, restored: paths, failed: [] };
    } else {
      result = asRestoreResult(await deps.restoreFromTrash(paths));
    }
    ctx.log.info(`Undo complete - ${result.restored_count} items restored, ${result.failed.length} failed`);
    setUndo({ status: 'done', result, error: null }, result.restored);
  } catch (error) {
    const text = errorText(error);
    ctx.log.error(`Undo failed: ${text}`);
    setUndo({ status: 'done', result: null, error: text });
  }
}
