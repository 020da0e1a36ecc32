// Which rows of a long list are drawn: only those in view and a few beyond,
// with the space of the others kept by two spacers so the scroll bar stays
// true. Rows may differ in height (a failure line under a path); those not
// measured yet count with the typical height.

/** Start of every row and, last, the end of the list: `count + 1` offsets. */
export function rowOffsets(count: number, typical: number, measured: ReadonlyMap<number, number>): Float64Array {
  const offsets = new Float64Array(count + 1);
  let at = 0;
  for (let index = 0; index < count; index += 1) {
    offsets[index] = at;
    at += measured.get(index) ?? typical;
  }
  offsets[count] = at;
  return offsets;
}

/** The row that holds the pixel `y` (the last row for anything past the end). */
export function rowAt(offsets: Float64Array, y: number): number {
  const count = offsets.length - 1;
  if (count <= 0) return 0;
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle]! <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

export interface RowWindow {
  /** First row drawn. */
  start: number;
  /** One past the last row drawn. */
  end: number;
  /** Height of the rows above the window. */
  before: number;
  /** Height of the rows below it. */
  after: number;
}

/**
 * The rows to draw for a view of `height` pixels scrolled to `top` (from the
 * first row's start), with `overscan` more on each side so a quick scroll or
 * an arrow key never shows a blank.
 */
export function rowWindow(offsets: Float64Array, top: number, height: number, overscan: number): RowWindow {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0, before: 0, after: 0 };
  const first = rowAt(offsets, Math.max(0, top));
  const last = rowAt(offsets, Math.max(0, top + Math.max(height, 1) - 1));
  const start = Math.max(0, first - overscan);
  const end = Math.min(count, last + 1 + overscan);
  return { start, end, before: offsets[start]!, after: offsets[count]! - offsets[end]! };
}

export function sameWindow(a: RowWindow, b: RowWindow): boolean {
  return a.start === b.start && a.end === b.end && a.before === b.before && a.after === b.after;
}

/**
 * Where to scroll (from the first row's start) so that `row` is in full view,
 * moving as little as possible; null when it already is.
 */
export function scrollToShow(offsets: Float64Array, row: number, top: number, height: number): number | null {
  const count = offsets.length - 1;
  if (row < 0 || row >= count) return null;
  const rowTop = offsets[row]!;
  const rowBottom = offsets[row + 1]!;
  if (rowTop < top) return rowTop;
  if (rowBottom > top + height) return Math.max(0, rowBottom - height);
  return null;
}
