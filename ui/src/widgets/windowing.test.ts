import { describe, expect, it } from 'vitest';
import { rowAt, rowOffsets, rowWindow, scrollToShow } from './windowing';

const ROWS = 100_000;
const HEIGHT = 40;

describe('windowing a list of 100,000 rows', () => {
  const even = rowOffsets(ROWS, HEIGHT, new Map());

  it('draws the rows in view and the overscan only, with spacers for the rest', () => {
    const top = rowWindow(even, 0, 400, 5);
    expect(top).toEqual({ start: 0, end: 15, before: 0, after: (ROWS - 15) * HEIGHT });

    const middle = rowWindow(even, 50_000 * HEIGHT + 10, 400, 5);
    expect(middle.start).toBe(49_995);
    expect(middle.end).toBe(50_016);
    expect(middle.before + (middle.end - middle.start) * HEIGHT + middle.after).toBe(ROWS * HEIGHT);

    const bottom = rowWindow(even, ROWS * HEIGHT - 400, 400, 5);
    expect(bottom.end).toBe(ROWS);
    expect(bottom.after).toBe(0);
  });

  it('scrolled past the end (a list that just got shorter) still draws its last rows', () => {
    const window = rowWindow(rowOffsets(10, HEIGHT, new Map()), 5_000, 400, 2);
    expect(window).toEqual({ start: 7, end: 10, before: 7 * HEIGHT, after: 0 });
    expect(rowWindow(rowOffsets(0, HEIGHT, new Map()), 0, 400, 2)).toEqual({ start: 0, end: 0, before: 0, after: 0 });
  });

  it('places rows after a taller measured one by its real height', () => {
    const offsets = rowOffsets(ROWS, HEIGHT, new Map([[3, 100]]));
    expect(offsets[4]).toBe(3 * HEIGHT + 100);
    expect(offsets[ROWS]).toBe(ROWS * HEIGHT + 60);
    expect(rowAt(offsets, 3 * HEIGHT + 99)).toBe(3);
    expect(rowAt(offsets, 3 * HEIGHT + 100)).toBe(4);
    expect(rowAt(offsets, 1e12)).toBe(ROWS - 1);
  });

  it.each([
    ['in view', 12, 400, null],
    ['above the view', 5, 400, 5 * HEIGHT],
    ['below the view', 30, 400, 31 * HEIGHT - 400],
    ['the last row from the top', ROWS - 1, 0, ROWS * HEIGHT - 400],
    ['outside the list', ROWS, 0, null],
  ])('scrolls as little as needed to show a row %s', (_, row, top, expected) => {
    expect(scrollToShow(even, row, top, 400)).toBe(expected);
  });
});
