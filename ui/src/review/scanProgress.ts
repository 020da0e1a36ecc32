// The progress reports of the Smart Scan's phase scans: which reports belong
// to the scan on screen, and the text shown under its row.
import { formatSize } from '../services/sizes';
import type { FileScanProgress } from '../types/records';
import { formatCount } from './text';

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

/**
 * The report when it belongs to the scan `scanId`; null for reports of any
 * other scan (an explorer walk, another tab's run, a run left behind) and for
 * anything malformed.
 */
export function readProgress(payload: unknown, scanId: string): FileScanProgress | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const report = payload as Partial<FileScanProgress>;
  if (report.scan_id !== scanId || !isCount(report.files_scanned)) return null;
  const scan = report.scan === 'junk' || report.scan === 'large_files' || report.scan === 'duplicates' ? report.scan : null;
  if (scan === null) return null;
  const progress: FileScanProgress = {
    scan_id: scanId,
    scan,
    files_scanned: report.files_scanned,
    current_folder: typeof report.current_folder === 'string' ? report.current_folder : '',
  };
  if (isCount(report.bytes_hashed) && isCount(report.bytes_to_hash)) {
    progress.bytes_hashed = report.bytes_hashed;
    progress.bytes_to_hash = report.bytes_to_hash;
  }
  if (isCount(report.files_read) && isCount(report.files_from_store)) {
    progress.files_read = report.files_read;
    progress.files_from_store = report.files_from_store;
  }
  return progress;
}

export interface ProgressView {
  files: string;
  folder: string;
  /** Duplicates, once there is something to hash: the bytes read so far. */
  hashing: { text: string; percent: number } | null;
  /** Duplicates, once files were read or taken from the fingerprint store. */
  reading: string | null;
}

export function progressView(progress: FileScanProgress): ProgressView {
  const files = `${formatCount(progress.files_scanned)} ${progress.files_scanned === 1 ? 'file' : 'files'} examined`;
  const total = progress.bytes_to_hash ?? 0;
  let hashing: ProgressView['hashing'] = null;
  if (total > 0) {
    const done = Math.min(progress.bytes_hashed ?? 0, total);
    const percent = Math.floor((done / total) * 100);
    hashing = { text: `Comparing ${formatSize(done)} of ${formatSize(total)} (${percent}%)`, percent };
  }
  const read = progress.files_read ?? 0;
  const stored = progress.files_from_store ?? 0;
  const reading =
    read + stored > 0 ? `${formatCount(read)} ${read === 1 ? 'file' : 'files'} read, ${formatCount(stored)} from earlier scans` : null;
  return { files, folder: progress.current_folder, hashing, reading };
}
