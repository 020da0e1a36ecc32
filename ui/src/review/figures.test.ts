import { describe, expect, it } from 'vitest';
import { category, copy, group, junkItem, largeFile, scanState } from './fixtures';
import { figuresTracker, runTotals, smartScanFigures } from './figures';
import { applyListStrategy } from './keepStrategy';

const GB = 1_000_000_000;
const junkResult = {
  categories: [category('user_cache', [junkItem('/h/c/a', 300, 3), junkItem('/h/c/b', 200, 2)]), category('trash', [junkItem('/h/t/x', 50, 1)])],
  total_size: 550,
  total_files: 6,
};
const duplicatesResult = {
  groups: [group('g1', [copy('/d/1', 1, 40), copy('/d/2', 2, 40)])],
  total_duplicates: 2,
  total_wasted_space: 40,
  total_groups: 1,
};
const largeFilesResult = { files: [largeFile('/l/big.iso', 2 * GB), largeFile('/l/other.mov', 5 * GB)], total_size: 7 * GB, total_count: 2 };

describe('Smart Scan figures', () => {
  const base = scanState({
    junkResult,
    duplicatesResult,
    largeFilesResult,
    selectedJunkCategories: ['user_cache'],
    selectedJunkItems: ['/h/c/a', '/h/t/x'],
    selectedDuplicates: ['/d/2'],
  }).smartScan;

  it('sums each section once per path', () => {
    const figures = smartScanFigures(base);
    expect(figures.sections.junk).toEqual({ size: 550, count: 6 });
    expect(figures.sections.duplicates).toEqual({ size: 40, count: 1 });
    expect(figures.sections['large-files']).toEqual({ size: 0, count: 0 });
    expect(figures.found).toBe(590);
    expect(figures.selected).toBe(590);
  });

  it('a selected 2 GB large file raises both found and selected by 2 GB', () => {
    const before = smartScanFigures(base);
    const after = smartScanFigures({ ...base, selectedLargeFiles: ['/l/big.iso'] });
    expect(after.found - before.found).toBe(2 * GB);
    expect(after.selected - before.selected).toBe(2 * GB);
    expect(after.sections['large-files']).toEqual({ size: 2 * GB, count: 1 });
  });

  it('missing results count 0', () => {
    const empty = scanState().smartScan;
    expect(smartScanFigures(empty)).toMatchObject({ found: 0, selected: 0 });
    expect(runTotals({ junkResult: null, duplicatesResult, largeFilesResult: null })).toEqual({
      items_found: 2,
      space_recoverable_bytes: 40,
    });
    expect(runTotals(base)).toEqual({ items_found: 10, space_recoverable_bytes: 550 + 40 + 7 * GB });
  });
});

// Not a timing: a shared, busy machine needs room for work at this size.
describe('the summary\'s figures over 100,000 duplicate groups', { timeout: 60_000 }, () => {
  // Two or three copies each, of a size that differs per group, all older than the first.
  const groups = Array.from({ length: 100_000 }, (_, g) =>
    group(`g${g}`, Array.from({ length: 2 + (g % 2) }, (_, c) => copy(`/d${c}/photo-${g}.jpg`, 1000 - c, 1000 + (g % 7)))),
  );
  const result = {
    groups,
    total_duplicates: groups.reduce((sum, one) => sum + one.files.length, 0),
    total_wasted_space: groups.reduce((sum, one) => sum + one.wasted_space, 0),
    total_groups: groups.length,
  };
  const newest = applyListStrategy(groups, 'newest');
  const state = scanState({ duplicatesResult: result, selectedDuplicates: newest }).smartScan;

  it('are worked out from the answer and the selection, and again only when one of them changes', () => {
    const figuresOf = figuresTracker();
    const figures = figuresOf(state);
    // "Newest" keeps one copy of each group: every other copy is wasted space.
    expect(figures.sections.duplicates).toEqual({ size: result.total_wasted_space, count: result.total_duplicates - groups.length });
    expect(figures).toEqual(smartScanFigures(state));

    // A progress report changes neither: the very same figures come back.
    const progress = { scan_id: 's', scan: 'large_files' as const, files_scanned: 5, current_folder: '/d0' };
    expect(figuresOf({ ...state, progress })).toBe(figures);
    // Another section's choice leaves the duplicates' figure as it was.
    const withLarge = figuresOf({ ...state, selectedLargeFiles: ['/l/none'] });
    expect(withLarge).not.toBe(figures);
    expect(withLarge.sections.duplicates).toBe(figures.sections.duplicates);

    // A copy let go of is counted out at once.
    const last = groups.at(-1)!;
    const fewer = figuresOf({ ...state, selectedDuplicates: newest.filter((path) => path !== last.files[1]!.path) });
    expect(fewer.sections.duplicates).toEqual({ size: result.total_wasted_space - last.size, count: newest.length - 1 });
    expect(fewer.selected).toBe(figures.selected - last.size);
  });
});
