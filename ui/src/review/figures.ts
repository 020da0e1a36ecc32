// Figures derived from a Smart Scan: what each section has selected, what was
// found, and the totals reported when a run completes.
import type { SectionName, SmartScanState } from '../navigation/state';
import { rememberLast } from '../services/rememberLast';
import type { DuplicateScanResult, JunkScanResult, LargeFilesResult } from '../types/records';
import { selectedJunkItems, type JunkSelection } from './junkSelection';

export interface Figure {
  size: number;
  count: number;
}

/** Junk counts files: the sum of `file_count` over the selected items. */
export function junkFigure(result: JunkScanResult | null, selection: JunkSelection): Figure {
  const items = selectedJunkItems(result, selection);
  return {
    size: items.reduce((sum, item) => sum + item.size, 0),
    count: items.reduce((sum, item) => sum + item.file_count, 0),
  };
}

export function duplicatesFigure(result: DuplicateScanResult | null, selected: readonly string[]): Figure {
  const chosen = new Set(selected);
  const counted = new Set<string>();
  let size = 0;
  for (const group of result?.groups ?? []) {
    for (const file of group.files) {
      if (!chosen.has(file.path) || counted.has(file.path)) continue;
      counted.add(file.path);
      size += file.size;
    }
  }
  return { size, count: selected.length };
}

export function largeFilesFigure(result: LargeFilesResult | null, selected: readonly string[]): Figure {
  const chosen = new Set(selected);
  const size = (result?.files ?? []).reduce((sum, file) => sum + (chosen.has(file.path) ? file.size : 0), 0);
  return { size, count: selected.length };
}

export interface SmartScanFigures {
  sections: Record<SectionName, Figure>;
  /** Junk and duplicates as found; large files only once selected. */
  found: number;
  selected: number;
}

function figuresOf(
  sections: SmartScanFigures['sections'],
  junkFound: number,
  duplicatesFound: number,
): SmartScanFigures {
  const found = junkFound + duplicatesFound + sections['large-files'].size;
  const selected = sections.junk.size + sections.duplicates.size + sections['large-files'].size;
  return { sections, found, selected };
}

export function smartScanFigures(state: SmartScanState): SmartScanFigures {
  return figuresOf(
    {
      junk: junkFigure(state.junkResult, state),
      duplicates: duplicatesFigure(state.duplicatesResult, state.selectedDuplicates),
      'large-files': largeFilesFigure(state.largeFilesResult, state.selectedLargeFiles),
    },
    state.junkResult?.total_size ?? 0,
    state.duplicatesResult?.total_wasted_space ?? 0,
  );
}

/**
 * smartScanFigures for a screen that is drawn again on every progress report:
 * each section's figure is worked out again only when its answer or its
 * selection changed, so a summary over 100,000 duplicate groups does not
 * walk them all for each drawing. One tracker per screen.
 */
export function figuresTracker(): (state: SmartScanState) => SmartScanFigures {
  const junk = rememberLast((result: JunkScanResult | null, categories: string[], items: string[]) =>
    junkFigure(result, { selectedJunkCategories: categories, selectedJunkItems: items }),
  );
  const duplicates = rememberLast(duplicatesFigure);
  const large = rememberLast(largeFilesFigure);
  const whole = rememberLast((junkFigure: Figure, duplicatesFigure: Figure, largeFigure: Figure, junkFound: number, duplicatesFound: number) =>
    figuresOf({ junk: junkFigure, duplicates: duplicatesFigure, 'large-files': largeFigure }, junkFound, duplicatesFound),
  );
  return (state) =>
    whole(
      junk(state.junkResult, state.selectedJunkCategories, state.selectedJunkItems),
      duplicates(state.duplicatesResult, state.selectedDuplicates),
      large(state.largeFilesResult, state.selectedLargeFiles),
      state.junkResult?.total_size ?? 0,
      state.duplicatesResult?.total_wasted_space ?? 0,
    );
}

/** The totals of a finished run for "scan_completed"; a missing result counts 0. */
export function runTotals(state: Pick<SmartScanState, 'junkResult' | 'duplicatesResult' | 'largeFilesResult'>) {
  return {
    items_found:
      (state.junkResult?.total_files ?? 0) +
      (state.duplicatesResult?.total_duplicates ?? 0) +
      (state.largeFilesResult?.total_count ?? 0),
    space_recoverable_bytes:
      (state.junkResult?.total_size ?? 0) +
      (state.duplicatesResult?.total_wasted_space ?? 0) +
      (state.largeFilesResult?.total_size ?? 0),
  };
}
