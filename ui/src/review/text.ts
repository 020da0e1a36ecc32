// Small text rules shared by the review screens.

// One formatter for all: toLocaleString builds a new one per call, which
// showed in the profile of a scrolled list (two counts per drawn row).
const COUNT_FORMAT = new Intl.NumberFormat('en-US');

/** Whole numbers with thousands separators: 12,847. */
export function formatCount(count: number): string {
  return COUNT_FORMAT.format(count);
}

/** "1 file", "2 files". */
export function fileCount(count: number): string {
  return `${formatCount(count)} ${count === 1 ? 'file' : 'files'}`;
}

export const FAILURES_SHOWN = 10;

/** The first failures in full, then one line for the rest. */
export function failureLines(failed: readonly string[]): string[] {
  if (failed.length <= FAILURES_SHOWN) return [...failed];
  return [...failed.slice(0, FAILURES_SHOWN), `...and ${failed.length - FAILURES_SHOWN} more`];
}

const PREVIEW_EXTENSIONS = new Set(['.jpg', '.jpeg', '.png', '.gif', '.webp', '.bmp', '.tiff', '.tif', '.heic', '.heif']);

/** Picture files, by the text from the name's last ".". */
export function isPreviewable(name: string): boolean {
  const dot = name.lastIndexOf('.');
  return dot >= 0 && PREVIEW_EXTENSIONS.has(name.slice(dot).toLowerCase());
}

/** An icon text that is a picture address rather than an emoji. */
export function isIconUrl(icon: string): boolean {
  return icon.startsWith('data:') || icon.startsWith('/') || /^https?:\/\//i.test(icon);
}

/** A threshold in whole MiB as the user reads it: "1 MB", "500 MB", "1.5 GB". */
export function megabytesLabel(megabytes: number): string {
  if (megabytes < 1024) return `${megabytes} MB`;
  return `${Math.round((megabytes / 1024) * 100) / 100} GB`;
}

/** "1 item", "2 items": a count with the noun it counts. */
export function countOf(count: number, one: string, many = `${one}s`): string {
  return `${formatCount(count)} ${count === 1 ? one : many}`;
}

/**
 * The name of a row's control for assistive technology: copies share their
 * file name, so the folder says which one ("Delete IMG_1.jpg in /a/Photos").
 */
export function entryLabel(verb: string, name: string, path: string): string {
  const slash = path.lastIndexOf('/');
  const folder = slash > 0 ? path.slice(0, slash) : '/';
  return `${verb} ${name} in ${folder}`;
}

/**
 * The "Created" texts of a group's copies, oldest first: the day, and where
 * two copies show the same day, each one's time of day as well (in UTC, as
 * the day is), so the user can tell which one "Newest" keeps.
 */
export function createdTexts(
  files: readonly { created: string; created_timestamp: number }[],
): Array<{ day: string; time: string | null }> {
  const days = files.map((file) => file.created);
  const tied = new Set(days.filter((day, index) => days.indexOf(day) !== index));
  return files.map((file) => {
    const known = Number.isFinite(file.created_timestamp) && file.created_timestamp > 0;
    if (!tied.has(file.created) || !known) return { day: file.created, time: null };
    return { day: file.created, time: `${new Date(file.created_timestamp * 1000).toISOString().slice(11, 19)} UTC` };
  });
}
