// The Smart Scan cleanup: the selected paths of each section go to
// delete_files, one section after the other, and each section keeps its own
// result.
import { errorText, invoke } from '../bridge';
import { SECTIONS, type SectionCleanupStates, type SectionName, type TaskState } from '../navigation/state';
import { cleanupPlan, planIsEmpty } from '../review/cleanupPlan';
import { smartScanFigures } from '../review/figures';
import { trackEvent } from '../services/analytics';
import { delay } from '../services/demoMode';
import { filterProtectedPaths } from '../services/protectedPaths';
import type { DeleteResult } from '../types/records';
import type { TaskContext } from './context';

export interface CleanupDeps {
  deleteFiles(paths: string[]): Promise<unknown>;
  wait(ms: number): Promise<void>;
  track: typeof trackEvent;
}

export const nativeCleanup: CleanupDeps = {
  deleteFiles: (paths) => invoke('delete_files', { paths }),
  wait: delay,
  track: trackEvent,
};

const DEMO_DELAY_MS: Record<SectionName, number> = { junk: 600, duplicates: 500, 'large-files': 400 };

const NOTHING: DeleteResult = { deleted_count: 0, deleted_size: 0, failed: [] };

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

/** The answer as a DeleteResult; anything else is the section's failure. */
function asDeleteResult(answer: unknown): DeleteResult {
  const candidate = answer as Partial<DeleteResult> | null;
  if (
    candidate &&
    isCount(candidate.deleted_count) &&
    isCount(candidate.deleted_size) &&
    Array.isArray(candidate.failed) &&
    candidate.failed.every((entry) => typeof entry === 'string')
  ) {
    return { deleted_count: candidate.deleted_count, deleted_size: candidate.deleted_size, failed: candidate.failed };
  }
  throw new Error('Unexpected answer from delete_files');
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
      let result: DeleteResult;
      try {
        if (demo) {
          await deps.wait(DEMO_DELAY_MS[section]);
          result = { deleted_count: allowed.length, deleted_size: demoSizes[section].size, failed: [] };
        } else {
          result = allowed.length > 0 ? asDeleteResult(await deps.deleteFiles(allowed)) : NOTHING;
        }
        overall.deleted_count += result.deleted_count;
        overall.deleted_size += result.deleted_size;
        overall.failed.push(...result.failed);
      } catch (error) {
        // The section failed as a whole: shown with the section, not counted overall.
        ctx.log.error(`Failed to delete ${section}: ${errorText(error)}`);
        result = { deleted_count: 0, deleted_size: 0, failed: [errorText(error)] };
      }
      change((latest) => ({
        ...latest,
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
