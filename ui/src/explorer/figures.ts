// Texts of the loading page and the legend.
import { formatCount } from '../review/text';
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
    `${formatCount(progress.folders_scanned)} folders`,
    '•',
    `${formatCount(progress.files_scanned)} files`,
    '•',
    formatSize(progress.bytes_scanned),
  ];
}

/** "12,847 files", "•", "1,523 folders", "•", "85.0 GB". */
export function resultFigures(result: ExplorerResult): string[] {
  return [
    `${formatCount(result.total_files)} files`,
    '•',
    `${formatCount(result.total_folders)} folders`,
    '•',
    formatSize(result.total_size),
  ];
}

/** The fixed colour key under the chart. */
export const LEGEND: ReadonlyArray<{ label: string; color: string }> = [
  { label: 'Applications', color: '#3B82F6' },
  { label: 'Documents', color: '#10B981' },
  { label: 'Downloads', color: '#F59E0B' },
  { label: 'Desktop', color: '#8B5CF6' },
  { label: 'Pictures', color: '#EC4899' },
  { label: 'Movies', color: '#EF4444' },
  { label: 'Music', color: '#06B6D4' },
  { label: 'Library', color: '#6366F1' },
  { label: 'Developer', color: '#F97316' },
];
