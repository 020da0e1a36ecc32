import { describe, expect, it } from 'vitest';
import { category, copy, group, junkItem, largeFile, scanState } from './fixtures';
import { runTotals, smartScanFigures } from './figures';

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
