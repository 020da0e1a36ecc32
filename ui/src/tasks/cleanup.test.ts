import { describe, expect, it, vi } from 'vitest';
import { returnHome, type TaskState } from '../navigation/state';
import { category, copy, group, junkItem, largeFile, scanState } from '../review/fixtures';
import { cleanAll, type CleanupDeps } from './cleanup';
import { deferred, testContext } from './testContext';

const results = {
  junkResult: { categories: [category('user_cache', [junkItem('/home/u/.cache/a', 10), junkItem('/home/u/.cache/b', 20)])], total_size: 30, total_files: 2 },
  duplicatesResult: { groups: [group('group-1', [copy('/home/u/d1', 1, 7), copy('/home/u/d2', 2, 7)])], total_duplicates: 2, total_wasted_space: 7, total_groups: 1 },
  largeFilesResult: { files: [largeFile('/home/u/big.iso', 2_000_000_000)], total_size: 2_000_000_000, total_count: 1 },
};
const reviewed = { reviewedSections: ['junk', 'duplicates', 'large-files'] as TaskState['smartScan']['reviewedSections'] };

function deletingDeps(answer: (paths: string[]) => unknown = (paths) => ({ deleted_count: paths.length, deleted_size: 100 * paths.length, failed: [] })) {
  const deps = {
    deleteFiles: vi.fn(async (paths: string[]) => answer(paths)),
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
    expect(deps.deleteFiles.mock.calls).toEqual([[['/home/u/big.iso']]]);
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
    const cleanup = state().sectionCleanup;
    expect(cleanup.duplicates).toEqual({ status: 'done', result: { deleted_count: 0, deleted_size: 0, failed: ['Cannot delete protected system path: /x'] } });
    expect(cleanup.junk.result).toEqual({ deleted_count: 2, deleted_size: 5, failed: [] });
    // The failed section is not part of the overall result.
    expect(state().deleteResult).toEqual({ deleted_count: 3, deleted_size: 10, failed: ['/home/u/big.iso: Permission denied (os error 13)'] });
    expect(state().error).toBeNull();
  });

  it('drops a home folder before deleting and does not report it', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { ctx, state } = testContext(scanState({ ...results, ...reviewed, selectedJunkItems: ['/Users/demo', '/home/u/.cache/a'] }));
    const deps = deletingDeps();
    await cleanAll(ctx, deps);
    expect(deps.deleteFiles.mock.calls).toEqual([[['/home/u/.cache/a']]]);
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
    expect(state().sectionCleanup.junk.result).toEqual({ deleted_count: 1, deleted_size: 20, failed: [] });
    expect(state().deleteResult).toEqual({ deleted_count: 2, deleted_size: 27, failed: [] });
  });
});
