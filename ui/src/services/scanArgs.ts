// Arguments of the scan commands, derived from the settings.
import type { Settings } from './settings';
import { toKilobytes, toMegabytes, wholeUnitsAtLeast } from './sizes';

/** `scan_large_files` takes whole mebibytes. */
export function largeFileScanArgs(settings: Settings): { minSizeMb: number } {
  return { minSizeMb: wholeUnitsAtLeast(toMegabytes(settings.largeFiles.minSize)) };
}

/** `scan_duplicate_files` takes whole kibibytes, and whether to use the fingerprint store. */
export function duplicateScanArgs(settings: Settings): { minSizeKb: number; rememberFingerprints: boolean } {
  return {
    minSizeKb: wholeUnitsAtLeast(toKilobytes(settings.duplicates.minSize)),
    rememberFingerprints: settings.duplicates.rememberFingerprints,
  };
}

/**
 * `scan_disk_for_explorer` takes a fractional threshold as it is; it compares
 * with the stored scan of time `compareWith` (the latest when absent) and
 * remembers this one, keeping as many per place as the settings say, unless
 * they say not to.
 */
export function explorerScanArgs(
  settings: Settings,
  targetPath: string,
  forceRescan: boolean,
  scanId: string,
  compareWith?: number,
) {
  return {
    targetPath,
    minSizeMb: toMegabytes(settings.diskExplorer.minFileSize),
    maxDepth: settings.diskExplorer.maxDepth ?? 8,
    forceRescan,
    scanId,
    rememberScan: settings.diskExplorer.rememberScans !== false,
    keepScans: settings.diskExplorer.scansKept,
    ...(compareWith === undefined ? {} : { compareWith }),
  };
}
