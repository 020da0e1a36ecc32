// Which remembered scans the explorer offers to compare with: only those made
// with the same settings and rules as the scan shown, since the native side
// refuses to compare the others (their sizes would differ for that alone).
import type { StoredScan } from '../types/records';

/** The stored scans a scan remembered under `settings` can be compared with, in their order. */
export function comparableScans(scans: unknown, settings: string | null | undefined): StoredScan[] {
  if (!Array.isArray(scans)) return [];
  return (scans as StoredScan[]).filter((scan) => (scan.settings ?? null) === (settings ?? null));
}
