import { describe, expect, it, vi } from 'vitest';
import { returnHome, type TaskState } from '../navigation/state';
import { category, copy, group, junkItem, largeFile, scanState } from '../review/fixtures';
import { cleanAll, undoCleanup, type CleanupDeps } from './cleanup';
import { deferred, testContext } from './testContext';

const results = {
  junkResult: { categories: [category('user_cache', [junkItem('/home/u/.cache/a', 10), junkItem('/home/u/.cache/b', 20)])], total_size: 30, total_files: 2 },
  duplicatesResult: { groups: [group('group-1', [copy('/home/u/d1', 1, 7), copy('/home/u/d2', 2, 7)])], total_duplicates: 2, total_wasted_space: 7, total_groups: 1 },
  largeFilesResult: { files: [largeFile('/home/u/big.iso', 2_000_000_000)], total_size: 2_000_000_000, total_count: 1 },
};
const reviewed = { reviewedSections: ['junk', 'duplicates', 'large-files'] as TaskState['smartScan']['reviewedSections'] };

type Answer = (paths: string[], toTrash: boolean) => unknown;
const removeAll: Answer = (paths, toTrash) => ({
  deleted_count: paths.length,
  deleted_size: 100 * paths.length,
  failed: [],
  trashed: toTrash ? paths : [],
});

function deletingDeps(answer: Answer = removeAll) {
  const deps = {
    deleteFiles: vi.fn(async (paths: string[], toTrash: boolean, _fromDuplicateReview?: boolean) => answer(paths, toTrash)),
    restoreFromTrash: vi.fn(async (paths: string[]) => ({ restored_count: paths.length, restored_size: 1, restored: paths, failed: [] }) as unknown),
    wait: vi.fn(() => Promise.resolve()),
    track: vi.fn(),
  } satisfies CleanupDeps;
  return deps;
}

describe('cleanup', () => {
  it('with only large files selected, junk and duplicates stay idle', async () => {
    const { ctx, state } = testContext(scanState({ ...results, ...reviewed, selectedLargeFiles: ['/home/u/big.iso'] }));
    const statuses: string[][] = [];
    const update = ctx.update;
    ctx.update = (change) => {
      update(change);
      const cleanup = state().sectionCleanup;
      statuses.push([cleanup.junk.status, cleanup.duplicates.status, cleanup['large-files'].status]);
    };
    const deps = deletingDeps();
    await cleanAll(ctx, deps);
    expect(deps.deleteFiles.mock.calls).toEqual([[['/home/u/big.iso'], true, false]]);
    expect(statuses[0]).toEqual(['idle', 'idle', 'cleaning']);
    expect(statuses.at(-1)).toEqual(['idle', 'idle', 'done']);
    expect(state()).toMatchObject({ cleaning: false, deleteResult: { deleted_count: 1, deleted_size: 100, failed: [] } });
    expect(state().smartScan.selectedLargeFiles).toEqual([]);
    expect(deps.track).toHaveBeenCalledWith('cleanup_completed', {
      scan_type: 'smart',
      items_deleted: 1,
      space_recovered_bytes: 100,
      items_failed: 0,
    });
  });

  it('deletes the sections in order; a section that fails as a whole does not stop the others', async () => {
    const { ctx, state } = testContext(
      scanState({
        ...results,
        ...reviewed,
        selectedJunkCategories: ['user_cache'],
        selectedDuplicates: ['/home/u/d2'],
        selectedLargeFiles: ['/home/u/big.iso'],
      }),
    );
    const deps = deletingDeps((paths) => {
      if (paths[0] === '/home/u/d2') throw 'Cannot delete protected system path: /x';
      return { deleted_count: paths.length, deleted_size: 5, failed: paths[0] === '/home/u/big.iso' ? ['/home/u/big.iso: Permission denied (os error 13)'] : [] };
    });
    await cleanAll(ctx, deps);
    expect(deps.deleteFiles.mock.calls.map(([paths]) => paths)).toEqual([
      ['/home/u/.cache/a', '/home/u/.cache/b'],
      ['/home/u/d2'],
      ['/home/u/big.iso'],
    ]);
    // Only the duplicate review asks the native side to keep reference copies.
    expect(deps.deleteFiles.mock.calls.map((call) => call[2])).toEqual([false, true, false]);
    const cleanup = state().sectionCleanup;
    expect(cleanup.duplicates).toEqual({
      status: 'done',
      result: { deleted_count: 0, deleted_size: 0, failed: ['Cannot delete protected system path: /x'], trashed: [] },
    });
    expect(cleanup.junk.result).toEqual({ deleted_count: 2, deleted_size: 5, failed: [], trashed: [] });
    // Each path's fate is kept for the review lists: removed, or held back with its reason.
    expect(state().smartScan.removed).toEqual(['/home/u/.cache/a', '/home/u/.cache/b']);
    expect(state().smartScan.failedPaths).toEqual({
      '/home/u/d2': 'Cannot delete protected system path: /x',
      '/home/u/big.iso': 'Permission denied (os error 13)',
    });
    // The failed section is not part of the overall result.
    expect(state().deleteResult).toEqual({ deleted_count: 3, deleted_size: 10, failed: ['/home/u/big.iso: Permission denied (os error 13)'] });
    expect(state().error).toBeNull();
  });

  it('drops a home folder before deleting and does not report it', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { ctx, state } = testContext(scanState({ ...results, ...reviewed, selectedJunkItems: ['/Users/demo', '/home/u/.cache/a'] }));
    const deps = deletingDeps();
    await cleanAll(ctx, deps);
    expect(deps.deleteFiles.mock.calls).toEqual([[['/home/u/.cache/a'], false, false]]);
    expect(state().deleteResult?.failed).toEqual([]);
    expect(warn).toHaveBeenCalledWith('[SECURITY] Blocked deletion of protected paths:', ['/Users/demo']);
    warn.mockRestore();
  });

  it('does nothing without a selection or while already cleaning', async () => {
    const deps = deletingDeps();
    await cleanAll(testContext(scanState({ ...results, ...reviewed })).ctx, deps);
    await cleanAll(testContext(scanState({ ...results, ...reviewed, selectedLargeFiles: ['/home/u/big.iso'] }, { cleaning: true })).ctx, deps);
    expect(deps.deleteFiles).not.toHaveBeenCalled();
  });

  it('removes nothing more once the user has gone home', async () => {
    const { ctx, state } = testContext(
      scanState({ ...results, ...reviewed, selectedJunkCategories: ['user_cache'], selectedLargeFiles: ['/home/u/big.iso'] }),
    );
    const junkDone = deferred<unknown>();
    const deps = deletingDeps();
    deps.deleteFiles.mockImplementationOnce(() => junkDone.promise);
    const cleaning = cleanAll(ctx, deps);
    ctx.update(returnHome);
    junkDone.resolve({ deleted_count: 2, deleted_size: 30, failed: [] });
    await cleaning;
    expect(deps.deleteFiles).toHaveBeenCalledTimes(1);
    expect(state().sectionCleanup.junk.status).toBe('idle');
    expect(deps.track).not.toHaveBeenCalled();
  });

  it('demo mode deletes nothing and reports the selected sizes', async () => {
    const { ctx, state, flags } = testContext(
      scanState({ ...results, ...reviewed, selectedJunkItems: ['/home/u/.cache/b'], selectedDuplicates: ['/home/u/d1'] }),
    );
    flags.demo = true;
    const deps = deletingDeps();
    await cleanAll(ctx, deps);
    expect(deps.deleteFiles).not.toHaveBeenCalled();
    expect(deps.wait.mock.calls).toEqual([[600], [500]]);
    expect(state().sectionCleanup.junk.result).toEqual({ deleted_count: 1, deleted_size: 20, failed: [], trashed: [] });
    expect(state().sectionCleanup.duplicates.result?.trashed).toEqual(['/home/u/d1']);
    expect(state().deleteResult).toEqual({ deleted_count: 2, deleted_size: 27, failed: [] });
  });

  it.each([
    ['trash', [false, true, true]],
    ['permanent', [false, false, false]],
  ] as const)('with Deleted files "%s", junk is removed for good and the others follow the setting', async (setting, flags) => {
    const { ctx, settings } = testContext(
      scanState({ ...results, ...reviewed, selectedJunkItems: ['/home/u/.cache/a'], selectedDuplicates: ['/home/u/d1'], selectedLargeFiles: ['/home/u/big.iso'] }),
    );
    settings.general.deletedFiles = setting;
    const deps = deletingDeps();
    await cleanAll(ctx, deps);
    expect(deps.deleteFiles.mock.calls.map(([, toTrash]) => toTrash)).toEqual(flags);
  });
});

describe('undo', () => {
  async function cleanedToTrash() {
    const context = testContext(
      scanState({ ...results, ...reviewed, selectedJunkItems: ['/home/u/.cache/a'], selectedDuplicates: ['/home/u/d1', '/home/u/d2'], selectedLargeFiles: ['/home/u/big.iso'] }),
    );
    const deps = deletingDeps((paths, toTrash) =>
      paths[0] === '/home/u/d1'
        ? { deleted_count: 1, deleted_size: 7, failed: ['/home/u/d2: Device or resource busy'], trashed: ['/home/u/d1'] }
        : removeAll(paths, toTrash),
    );
    await cleanAll(context.ctx, deps);
    return { ...context, deps };
  }

  it('restores exactly what this cleanup moved to the Trash, and those entries are no longer removed', async () => {
    const { ctx, state, deps } = await cleanedToTrash();
    expect(state().smartScan.removed).toEqual(['/home/u/.cache/a', '/home/u/d1', '/home/u/big.iso']);
    deps.restoreFromTrash.mockResolvedValueOnce({
      restored_count: 1,
      restored_size: 7,
      restored: ['/home/u/d1'],
      failed: ['/home/u/big.iso: A file now exists at the original path'],
    });
    await undoCleanup(ctx, deps);
    expect(deps.restoreFromTrash.mock.calls).toEqual([[['/home/u/d1', '/home/u/big.iso']]]);
    expect(state().smartScan.undo).toMatchObject({ status: 'done', error: null, result: { restored: ['/home/u/d1'] } });
    expect(state().smartScan.removed).toEqual(['/home/u/.cache/a', '/home/u/big.iso']);
    // Offered once.
    await undoCleanup(ctx, deps);
    expect(deps.restoreFromTrash).toHaveBeenCalledTimes(1);
  });

  it('a refused or malformed answer is shown as the undo failure; nothing is taken as restored', async () => {
    for (const answer of [Promise.reject('Trash not found'), Promise.resolve({ restored: 'all' })]) {
      const { ctx, state, deps } = await cleanedToTrash();
      deps.restoreFromTrash.mockReturnValueOnce(answer);
      await undoCleanup(ctx, deps);
      expect(state().smartScan.undo.status).toBe('done');
      expect(state().smartScan.undo.error).toMatch(/Trash not found|Unexpected answer/);
      expect(state().smartScan.removed).toHaveLength(3);
    }
  });

  it('is not offered after a permanent cleanup', async () => {
    const { ctx, settings } = testContext(scanState({ ...results, ...reviewed, selectedLargeFiles: ['/home/u/big.iso'] }));
    settings.general.deletedFiles = 'permanent';
    const deps = deletingDeps();
    await cleanAll(ctx, deps);
    await undoCleanup(ctx, deps);
    expect(deps.restoreFromTrash).not.toHaveBeenCalled();
  });
});
