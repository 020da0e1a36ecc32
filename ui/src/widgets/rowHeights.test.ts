import { describe, expect, it } from 'vitest';
import { RowHeights } from './rowHeights';
import { rowOffsets } from './windowing';

const ROWS = 100_000;

/** Records rows `from` to `to` (excluded) at `height`; answers how many asked for new offsets. */
function recordRange(heights: RowHeights, from: number, to: number, height: number): number {
  let changes = 0;
  for (let row = from; row < to; row += 1) if (heights.record(row, height)) changes += 1;
  return changes;
}

describe('row heights of a windowed list', () => {
  it('follows the rows when the first ones were measured before the font came in', () => {
    const heights = new RowHeights();
    recordRange(heights, 0, 16, 55);
    expect(heights.typical).toBe(55);
    // The font arrives: the same rows measure again, taller.
    recordRange(heights, 0, 16, 57);
    expect(heights.typical).toBe(57);
    // Scrolling on: rows of the usual height change nothing.
    expect(recordRange(heights, 16, 2_000, 57)).toBe(0);
    const offsets = rowOffsets(ROWS, heights.typical!, heights.measured);
    expect(offsets[ROWS]).toBe(ROWS * 57);
  });

  it('places a row of another height by its own height and keeps the usual one for the rest', () => {
    const heights = new RowHeights();
    recordRange(heights, 0, 10, 40);
    expect(heights.record(3, 72)).toBe(true);
    expect(heights.record(3, 72.2)).toBe(false);
    expect(heights.typical).toBe(40);
    const offsets = rowOffsets(ROWS, heights.typical!, heights.measured);
    expect(offsets[4]).toBe(3 * 40 + 72);
    expect(offsets[ROWS]).toBe(ROWS * 40 + 32);
    // Back to the usual height (a failure line gone).
    expect(heights.record(3, 40)).toBe(true);
    expect(rowOffsets(ROWS, heights.typical!, heights.measured)[ROWS]).toBe(ROWS * 40);
  });

  it.each([
    ['no guess', null, 46, true],
    ['a guess of the same height (the previous list)', 46, 46, false],
    ['a wrong guess', 52, 46, true],
  ])('the first measurement with %s asks for new offsets: %s', (_, guess, height, expected) => {
    const heights = new RowHeights(guess);
    expect(heights.record(0, height)).toBe(expected);
    expect(heights.typical).toBe(height);
  });

  it('keeps the usual height on a tie, so offsets do not flip back and forth', () => {
    const heights = new RowHeights();
    recordRange(heights, 0, 4, 40);
    recordRange(heights, 4, 8, 60);
    expect(heights.typical).toBe(40);
    expect(heights.record(8, 60)).toBe(true);
    expect(heights.typical).toBe(60);
  });
});
