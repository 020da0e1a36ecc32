import { describe, expect, it } from 'vitest';
import type { TaskState } from '../navigation/state';
import { category, copy, group, junkItem, scanState } from './fixtures';
import { backToSummary, nextSection, openSection, startReview } from './navigation';
import { summaryAction } from './summaryView';
import { smartScanFigures } from './figures';

const results = {
  junkResult: { categories: [category('user_cache', [junkItem('/j')]), category('trash', [])], total_size: 100, total_files: 1 },
  duplicatesResult: { groups: [group('group-1', [copy('/d1', 1), copy('/d2', 2)])], total_duplicates: 2, total_wasted_space: 1000, total_groups: 1 },
  largeFilesResult: { files: [], total_size: 0, total_count: 0 },
};

const action = (state: TaskState) => summaryAction(state, smartScanFigures(state.smartScan)).kind;

describe('review navigation', () => {
  it('walks junk, duplicates, large files and ends on the summary with Clean or nothing selected', () => {
    let state = scanState(results);
    expect(action(state)).toBe('start-review');
    state = startReview(state);
    expect(state.smartScan.activeDetailView).toBe('junk');
    expect(state.activeJunkCategory).toBe('user_cache');
    state = nextSection(state, 'junk');
    expect(state.smartScan.activeDetailView).toBe('duplicates');
    expect(state.activeDuplicateGroup).toBe('group-1');
    state = nextSection(state, 'duplicates');
    expect(state.smartScan.activeDetailView).toBe('large-files');
    state = nextSection(state, 'large-files');
    expect(state.smartScan.activeDetailView).toBe('summary');
    expect(state.smartScan.reviewedSections).toEqual(['junk', 'duplicates', 'large-files']);
    expect(action(state)).toBe('nothing-selected');
    state = { ...state, smartScan: { ...state.smartScan, selectedDuplicates: ['/d1'] } };
    expect(summaryAction(state, smartScanFigures(state.smartScan))).toEqual({ kind: 'clean', label: 'Clean 1.0 KB' });
  });

  it('after reviewing only junk, "Continue Review" opens duplicates', () => {
    const state = backToSummary(startReview(scanState(results)), 'junk');
    expect(state.smartScan.activeDetailView).toBe('summary');
    expect(action(state)).toBe('continue-review');
    expect(startReview(state).smartScan.activeDetailView).toBe('duplicates');
  });

  it('the forward button opens the next section even when it was reviewed before', () => {
    const state = scanState({ ...results, reviewedSections: ['duplicates'] });
    expect(nextSection(state, 'junk').smartScan.activeDetailView).toBe('duplicates');
  });

  it('a failed scan counts as reviewed, so the review can still reach Clean', () => {
    let state = scanState({ ...results, junkResult: null, selectedLargeFiles: ['/l'] });
    // Its row leaves the summary shown.
    expect(openSection(state, 'junk').smartScan.activeDetailView).toBe('summary');
    state = startReview(state);
    expect(state.smartScan.activeDetailView).toBe('duplicates');
    expect(state.smartScan.reviewedSections).toEqual(['junk']);
    state = nextSection(nextSection(state, 'duplicates'), 'large-files');
    expect(action(state)).toBe('clean');
  });

  it('a section still scanning is not opened', () => {
    const state = scanState({ junkResult: results.junkResult, phase: 'scanning-duplicates' });
    const next = nextSection({ ...state, smartScan: { ...state.smartScan, activeDetailView: 'junk' } }, 'junk');
    expect(next.smartScan.activeDetailView).toBe('summary');
    expect(next.smartScan.reviewedSections).toEqual(['junk']);
  });
});
