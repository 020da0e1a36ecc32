// Texts of the loading page and the legend.
import { countOf } from '../review/text';
import { formatSize } from '../services/sizes';
import type { ExplorerResult, ScanProgress } from '../types/records';
import { shortenScanningPath } from './shorten';

/** The filled share of the progress bar, 0 to 100. */
export function progressPercent(progress: ScanProgress): number {
  const percent = progress.percent_complete;
  return Number.isFinite(percent) ? Math.min(100, Math.max(0, percent)) : 0;
}

/** The current file, or the folder while no file is being measured, shortened. */
export function scanningPath(progress: ScanProgress): string {
  const current = progress.current_file ? progress.current_file : progress.current_folder;
  return shortenScanningPath(current);
}

/** "1,523 folders", "•", "12,847 files", "•", "85.0 GB". */
export function progressFigures(progress: ScanProgress): string[] {
  return [
    countOf(progress.folders_scanned, 'folder'),
    '•',
    countOf(progress.files_scanned, 'file'),
    '•',
    formatSize(progress.bytes_scanned),
  ];
}

/** "12,847 files", "•", "1,523 folders", "•", "85.0 GB". */
export function resultFigures(result: ExplorerResult): string[] {
  return [
    countOf(result.total_files, 'file'),
    '•',
    countOf(result.total_folders, 'folder'),
    '•',
    formatSize(result.total_size),
  ];
}

/**
 * The colour key under the chart: the colours the native scan gives the
 * tiles of each folder kind (matched anywhere in a path, first kind first).
 */
export const LEGEND: ReadonlyArray<{ label: string; color: string }> = [
  { label: 'Applications', color: '#5B7FBF' },
  { label: 'Documents', color: '#4A9A7C' },
  { label: 'Downloads', color: '#C97B3A' },
  { label: 'Desktop', color: '#8B7BB8' },
  { label: 'Pictures', color: '#B86B8A' },
  { label: 'Movies & Videos', color: '#B85C5C' },
  { label: 'Music', color: '#5A9EA8' },
  { label: 'Library', color: '#7A7DB8' },
  { label: 'Hidden & caches', color: '#6B7280' },
  { label: 'Developer', color: '#D97B4A' },
  { label: 'Other', color: '#525A6B' },
];

/** The key's colour of a label, for sample data drawn like a real scan. */
export function legendColor(label: string): string {
  return LEGEND.find((entry) => entry.label === label)?.color ?? LEGEND[LEGEND.length - 1]!.color;
}

/**
 * What the treemap shows, for assistive technology: the level, its size and
 * its largest entries; the list beside the chart names every entry.
 */
export function chartDescription(levelName: string, sizeText: string, rows: readonly { name: string; sizeText: string }[]): string {
  const largest = rows.slice(0, 3).map((row) => `${row.name} ${row.sizeText}`);
  const more = rows.length > 3 ? `, and ${rows.length - 3} more` : '';
  const inside = largest.length > 0 ? `: ${largest.join(', ')}${more}` : '';
  return `Treemap of ${levelName}, ${sizeText}${inside}. The list beside it names every entry.`;
}
