// Figures derived from a Smart Scan: what each section has selected, what was
// found, and the totals reported when a run completes.
import type { SectionName, SmartScanState } from '../navigation/state';
import type { DuplicateScanResult, LargeFilesResult } from '../types/records';
import { selectedJunkItems } from './junkSelection';

export interface Figure {
  size: number;
  count: number;
}

/** Junk counts files: the sum of `file_count` over the selected items. */
export function junkFigure(state: SmartScanState): Figure {
  const items = selectedJunkItems(state.junkResult, state);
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

export function smartScanFigures(state: SmartScanState): SmartScanFigures {
  const sections = {
    junk: junkFigure(state),
    duplicates: duplicatesFigure(state.duplicatesResult, state.selectedDuplicates),
    'large-files': largeFilesFigure(state.largeFilesResult, state.selectedLargeFiles),
  };
  const found =
    (state.junkResult?.total_size ?? 0) + (state.duplicatesResult?.total_wasted_space ?? 0) + sections['large-files'].size;
  const selected = sections.junk.size + sections.duplicates.size + sections['large-files'].size;
  return { sections, found, selected };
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
