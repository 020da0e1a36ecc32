// Size texts and threshold conversions shared by the screens.

export const SIZE_UNITS = ['B', 'KB', 'MB', 'GB'] as const;
export type SizeUnit = (typeof SIZE_UNITS)[number];

/** A user-set size limit; units are binary (1 KB = 1024 B). */
export interface Threshold {
  value: number;
  unit: SizeUnit;
}

/**
 * A threshold is usable when its value is a finite, non-negative number and
 * its unit one of the four known. A negative or infinite value could only
 * come from a damaged record and would make every scan fail.
 */
export function isThreshold(candidate: unknown): candidate is Threshold {
  if (typeof candidate !== 'object' || candidate === null) return false;
  const { value, unit } = candidate as { value?: unknown; unit?: unknown };
  return (
    typeof value === 'number' &&
    Number.isFinite(value) &&
    value >= 0 &&
    typeof unit === 'string' &&
    (SIZE_UNITS as readonly string[]).includes(unit)
  );
}

const DISPLAY_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;

/** Decimal size text: 1.5 GB, 999 B, 1.0 KB. */
export function formatSize(bytes: number): string {
  let value = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  let unit = 0;
  while (value >= 1000 && unit < DISPLAY_UNITS.length - 1) {
    value /= 1000;
    unit += 1;
  }
  const text = unit === 0 ? value.toFixed(0) : value.toFixed(1);
  return `${text} ${DISPLAY_UNITS[unit]}`;
}

const MEBIBYTES_PER_UNIT: Record<SizeUnit, number> = {
  B: 1 / 1_048_576,
  KB: 1 / 1024,
  MB: 1,
  GB: 1024,
};

/** The threshold in mebibytes; 1 when it is missing or malformed. */
export function toMegabytes(threshold: unknown): number {
  if (!isThreshold(threshold)) return 1;
  const { value, unit } = threshold;
  // Divisions kept as divisions so 512 KB gives exactly 0.5.
  if (unit === 'B') return value / 1_048_576;
  if (unit === 'KB') return value / 1024;
  return value * MEBIBYTES_PER_UNIT[unit];
}

/** The threshold in kibibytes; 1024 when it is missing or malformed. */
export function toKilobytes(threshold: unknown): number {
  if (!isThreshold(threshold)) return 1024;
  const { value, unit } = threshold;
  switch (unit) {
    case 'B':
      return value / 1024;
    case 'KB':
      return value;
    case 'MB':
      return value * 1024;
    case 'GB':
      return value * 1_048_576;
  }
}

/** "100 MB"; "100 MB" as well when the threshold is missing or malformed. */
export function thresholdLabel(threshold: unknown): string {
  if (!isThreshold(threshold)) return '100 MB';
  return `${threshold.value} ${threshold.unit}`;
}

/**
 * Rounds a fractional amount up to the next whole number, for the scans that
 * take whole units: a scan never fails on a fraction and never lists files
 * below what the user set. Values a hair above a whole number through binary
 * arithmetic (0.1 * 3 and the like) count as that whole number.
 */
export function wholeUnitsAtLeast(amount: number): number {
  if (!Number.isFinite(amount) || amount <= 0) return 0;
  const nearest = Math.round(amount);
  if (Math.abs(amount - nearest) <= 1e-9 * Math.max(1, amount)) return nearest;
  return Math.ceil(amount);
}
