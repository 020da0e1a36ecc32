import { describe, expect, it } from 'vitest';
import { category, junkItem } from './fixtures';
import { changeItems } from './junkSelection';
import { movedFocus, selectAll, selectNone, selectRange } from './listSelection';

const rows = ['/a', '/b', '/c', '/d', '/e'];
const none = new Set<string>();

describe('list selection', () => {
  it('all adds every row still there, keeping other lists; none clears only this list', () => {
    expect(selectAll(['/x'], rows, new Set(['/c']))).toEqual(['/x', '/a', '/b', '/d', '/e']);
    expect(selectNone(['/x', '/b', '/d'], rows)).toEqual(['/x']);
  });

  it.each([
    ['selects forward from a selected anchor', ['/b'], '/b', '/d', ['/b', '/c', '/d']],
    ['selects backward from a selected anchor', ['/d'], '/d', '/b', ['/d', '/b', '/c']],
    ['clears the range from an unselected anchor', ['/a', '/c', '/d', '/e'], '/b', '/d', ['/a', '/e']],
    ['ignores an anchor no longer listed', ['/a'], '/gone', '/c', ['/a']],
  ])('a Shift-click range %s', (_name, selected, anchor, target, expected) => {
    expect(selectRange(selected, rows, anchor, target, none)).toEqual(expected);
  });

  it('a range never reaches a removed row', () => {
    expect(selectRange(['/a'], rows, '/a', '/c', new Set(['/b']))).toEqual(['/a', '/c']);
  });

  it.each([
    ['ArrowDown', 1, 2],
    ['ArrowDown', 4, 4],
    ['ArrowUp', 0, 0],
    ['ArrowUp', 3, 2],
    ['Home', 3, 0],
    ['End', 1, 4],
    ['PageDown', 1, 4],
    ['PageUp', 4, 0],
    ['a', 1, null],
  ] as const)('%s from row %i moves the focus to %s', (key, index, expected) => {
    expect(movedFocus(key, index, rows.length)).toBe(expected);
  });

  it('a range or Select none in a junk category selected as a whole takes part of it', () => {
    const cache = category('cache', rows.map((path) => junkItem(path)));
    const whole = { selectedJunkCategories: ['cache', 'logs'], selectedJunkItems: ['/x'] };
    expect(changeItems(cache, whole, (items) => selectRange(items, rows, '/a', '/c', new Set(['/b'])))).toEqual({
      selectedJunkCategories: ['logs'],
      selectedJunkItems: ['/x', '/a', '/b', '/c', '/d', '/e'],
    });
    expect(changeItems(cache, whole, (items) => selectNone(items, rows.slice(0, 2)))).toEqual({
      selectedJunkCategories: ['logs'],
      selectedJunkItems: ['/x', '/c', '/d', '/e'],
    });
  });
});
