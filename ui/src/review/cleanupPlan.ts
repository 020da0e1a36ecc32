// The paths one cleanup sends for deletion, section by section.
import type { SectionName, SmartScanState } from '../navigation/state';

export type CleanupPlan = Record<SectionName, string[]>;

/**
 * Every item of every whole-selected category (result order), then the single
 * items as selected; each path once.
 */
export function junkPaths(state: Pick<SmartScanState, 'junkResult' | 'selectedJunkCategories' | 'selectedJunkItems'>): string[] {
  const wholes = new Set(state.selectedJunkCategories);
  const paths = new Set<string>();
  for (const category of state.junkResult?.categories ?? []) {
    if (!wholes.has(category.id)) continue;
    for (const item of category.items) paths.add(item.path);
  }
  for (const path of state.selectedJunkItems) paths.add(path);
  return [...paths];
}

export function cleanupPlan(state: SmartScanState): CleanupPlan {
  return {
    junk: junkPaths(state),
    duplicates: [...new Set(state.selectedDuplicates)],
    'large-files': [...new Set(state.selectedLargeFiles)],
  };
}

export function planIsEmpty(plan: CleanupPlan): boolean {
  return Object.values(plan).every((paths) => paths.length === 0);
}

/** Whether the plan would be empty, without building it (the summary asks on every drawing). */
export function nothingSelected(state: SmartScanState): boolean {
  return state.selectedDuplicates.length === 0 && state.selectedLargeFiles.length === 0 && junkPaths(state).length === 0;
}
