import { describe, expect, it } from 'vitest';
import { category, junkItem, scanState } from './fixtures';
import { cleanupPlan, planIsEmpty } from './cleanupPlan';

describe('cleanupPlan', () => {
  it('lists whole categories in result order, then single items, each path once', () => {
    const junkResult = {
      categories: [category('a', [junkItem('/a/1'), junkItem('/a/2')]), category('b', [junkItem('/b/1')]), category('c', [junkItem('/c/1')])],
      total_size: 0,
      total_files: 0,
    };
    const state = scanState({
      junkResult,
      selectedJunkCategories: ['c', 'a'],
      selectedJunkItems: ['/b/1', '/a/2'],
      selectedDuplicates: ['/d/1', '/d/1'],
    }).smartScan;
    expect(cleanupPlan(state)).toEqual({ junk: ['/a/1', '/a/2', '/c/1', '/b/1'], duplicates: ['/d/1'], 'large-files': [] });
  });

  it('is empty only when nothing is selected anywhere', () => {
    expect(planIsEmpty(cleanupPlan(scanState().smartScan))).toBe(true);
    expect(planIsEmpty(cleanupPlan(scanState({ selectedLargeFiles: ['/l'] }).smartScan))).toBe(false);
  });
});
