// Middle-shortening of long names and paths: the start and the end of a path
// say most about it, so the cut goes in between.

const SURROGATE = /[\uD800-\uDFFF]/;

/**
 * `text` when it has at most `max` characters; otherwise its first
 * ⌊(max − 1) × headShare⌋ characters, "…", and enough of its end to make
 * `max` characters in all. Counts code points, so no character is split.
 */
export function shortenMiddle(text: string, max: number, headShare: number): string {
  // UTF-16 length bounds the character count, so most texts need no split.
  if (text.length <= max) return text;
  const kept = max - 1;
  const head = Math.floor(kept * headShare);
  const tail = kept - head;
  // Without surrogate pairs every UTF-16 unit is one character.
  if (!SURROGATE.test(text)) return `${text.slice(0, head)}…${tail > 0 ? text.slice(-tail) : ''}`;
  const chars = Array.from(text);
  if (chars.length <= max) return text;
  return `${chars.slice(0, head).join('')}…${tail > 0 ? chars.slice(-tail).join('') : ''}`;
}

/** Names in the treemap's hover label. */
export const shortenName = (name: string) => shortenMiddle(name, 50, 0.3);

/** Paths in the treemap's hover label. */
export const shortenPath = (path: string) => shortenMiddle(path, 80, 0.3);

/** The path on the loading page's "Scanning:" line. */
export const shortenScanningPath = (path: string) => shortenMiddle(path, 60, 0.35);
