// The sort orders of the large-file list.
import type { LargeFile } from '../types/records';

export type LargeFileSort = 'size-desc' | 'size-asc' | 'accessed-desc' | 'accessed-asc' | 'name-asc' | 'name-desc';

export const SORT_OPTIONS: ReadonlyArray<{ value: LargeFileSort; label: string }> = [
  { value: 'size-desc', label: 'Size (Largest)' },
  { value: 'size-asc', label: 'Size (Smallest)' },
  { value: 'accessed-desc', label: 'Accessed (Newest)' },
  { value: 'accessed-asc', label: 'Accessed (Oldest)' },
  { value: 'name-asc', label: 'Name (A-Z)' },
  { value: 'name-desc', label: 'Name (Z-A)' },
];

export function isLargeFileSort(value: string): value is LargeFileSort {
  return SORT_OPTIONS.some((option) => option.value === value);
}

const COMPARE: Record<string, (a: LargeFile, b: LargeFile) => number> = {
  size: (a, b) => a.size - b.size,
  // Dates are year-month-day texts (or "Unknown"), so text order is date order.
  accessed: (a, b) => a.last_accessed.localeCompare(b.last_accessed),
  name: (a, b) => a.name.localeCompare(b.name),
};

/** A sorted copy; equal entries keep their listed order in both directions. */
export function sortLargeFiles(files: readonly LargeFile[], order: LargeFileSort): LargeFile[] {
  const [key, direction] = order.split('-') as [string, 'asc' | 'desc'];
  const compare = COMPARE[key]!;
  return [...files].sort(direction === 'asc' ? compare : (a, b) => compare(b, a));
}
