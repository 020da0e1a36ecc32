// What the settings fields store for what was typed. A field never stores a
// value the scans cannot take: an empty or unreadable field gives the least
// value allowed instead.

/** The largest depth the explorer scan accepts (an unsigned 32-bit count). */
export const MAX_SCAN_DEPTH = 4_294_967_295;

function typedNumber(text: string): number {
  const trimmed = text.trim();
  return trimmed === '' ? Number.NaN : Number(trimmed);
}

/** Explorer minimum: the typed number, at least 0.01 (0.01 for empty, zero or unreadable). */
export function explorerMinimumFrom(text: string): number {
  const value = typedNumber(text);
  return Number.isFinite(value) && value >= 0.01 ? value : 0.01;
}

/** Scan depth: the typed number rounded down, at least 1 (1 for empty or unreadable). */
export function scanDepthFrom(text: string): number {
  const value = typedNumber(text);
  if (Number.isNaN(value)) return 1;
  return Math.min(MAX_SCAN_DEPTH, Math.max(1, Math.floor(value)));
}

/** Large-file and duplicate minimums: the typed number, at least 1 (1 for empty or unreadable). */
export function minimumOfOneFrom(text: string): number {
  const value = typedNumber(text);
  return Number.isFinite(value) && value >= 1 ? value : 1;
}

/** How many scans of a place the native history keeps, at most. */
export const MOST_SCANS_KEPT = 100;
export const DEFAULT_SCANS_KEPT = 10;

/** Scans kept per place: the typed number rounded down, within 1 to 100 (1 for empty or unreadable). */
export function scansKeptFrom(text: string): number {
  const value = typedNumber(text);
  if (Number.isNaN(value)) return 1;
  return Math.min(MOST_SCANS_KEPT, Math.max(1, Math.floor(value)));
}

/** What is wrong with a typed number of scans to keep, or null when it is kept as typed. */
export function scansKeptProblem(text: string): string | null {
  const value = typedNumber(text);
  if (Number.isInteger(value) && value >= 1 && value <= MOST_SCANS_KEPT) return null;
  return `Enter a whole number from 1 to ${MOST_SCANS_KEPT}; ${scansKeptFrom(text)} is kept`;
}
