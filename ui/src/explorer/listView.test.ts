import { describe, expect, it } from 'vitest';
import type { ExplorerResult, TreemapNode } from '../types/records';
import { levelRows, listKeyAction, NO_POINTED_ROWS, rowOfTile, tileOfRow, type ListRow } from './listView';
import { buildTreemapInput } from './treemapInput';
import { treemapView } from './treemapView';

function node(path: string, size: number, children: TreemapNode[] | null = null): TreemapNode {
  const name = path.slice(path.lastIndexOf('/') + 1);
  return { name, path, size, size_formatted: `${size} B`, is_dir: children !== null, color: '#525A6B', children };
}

const result: ExplorerResult = {
  root: node('/h', 1000, [
    node('/h/notes.txt', 100),
    node('/h/Movies', 600, [node('/h/Movies/a.mov', 400), node('/h/Movies/b.mov', 200)]),
    node('/h/Empty', 0, []),
    node('/h/setup.iso', 300),
  ]),
  total_size: 1000,
  total_files: 4,
  total_folders: 3,
};
const input = buildTreemapInput(result);

describe('levelRows', () => {
  it("lists the level's children largest first with share, items and whether Enter opens them", () => {
    expect(levelRows(input, '/h').map(({ name, sizeText, share, items, canOpen }) => [name, sizeText, share, items, canOpen])).toEqual([
      ['Movies', '600 B', 0.6, 2, true],
      ['setup.iso', '300 B', 0.3, null, false],
      ['notes.txt', '100 B', 0.1, null, false],
      ['Empty', '0 B', 0, 0, false],
    ]);
  });

  it('follows the level: a folder lists its own entries, an unknown level the root', () => {
    expect(levelRows(input, '/h/Movies').map((row) => [row.name, row.share])).toEqual([
      ['a.mov', 400 / 600],
      ['b.mov', 200 / 600],
    ]);
    expect(levelRows(input, '').map((row) => row.name)[0]).toBe('Movies');
    expect(levelRows(input, '/h/Empty')).toEqual([]);
    expect(levelRows(buildTreemapInput(null), '')).toEqual([]);
  });
});

describe('rowOfTile', () => {
  it.each([
    ['/h', '/h/Movies/a.mov', '/h/Movies'],
    ['/h', '/h/setup.iso', '/h/setup.iso'],
    ['/h/Movies', '/h/Movies/b.mov', '/h/Movies/b.mov'],
    ['/h', '/h', null],
    ['/h/Movies', '/h/notes.txt', null],
    ['/h', '/nowhere', null],
  ])('at level %s, tile %s is the row %s', (level, tile, row) => {
    expect(rowOfTile(input, level, tile)).toBe(row);
  });
});

describe('tileOfRow', () => {
  // The largest three tiles only: a level's smallest entries may have none.
  const top = treemapView(input, '/h', 2, 3);
  it.each([
    ['the hovered row', { hovered: '/h/setup.iso', focused: null }, '/h', '/h/setup.iso'],
    ['the hovered row before the focused one', { hovered: '/h/setup.iso', focused: '/h/Movies' }, '/h', '/h/setup.iso'],
    ['the focused row with nothing hovered', { hovered: null, focused: '/h/Movies' }, '/h', '/h/Movies'],
    ['inside a folder', { hovered: null, focused: '/h/Movies/b.mov' }, '/h/Movies', '/h/Movies/b.mov'],
    ['no tile for the level itself', { hovered: '/h/Movies', focused: null }, '/h/Movies', null],
    ['no tile for a row left out of the view', { hovered: '/h/notes.txt', focused: null }, 'top', null],
    ['nothing pointed at', NO_POINTED_ROWS, '/h', null],
  ])('%s', (_case, pointed, level, tile) => {
    const view = level === 'top' ? top : treemapView(input, level);
    expect(tileOfRow(view, pointed)).toBe(tile);
  });
  // The reverse mapping agrees: a row's tile leads back to the row.
  it('is undone by rowOfTile', () => {
    const view = treemapView(input, '/h');
    for (const row of levelRows(input, '/h')) {
      const tile = tileOfRow(view, { hovered: row.id, focused: null });
      expect(tile === null ? null : rowOfTile(input, '/h', tile)).toBe(row.id);
    }
  });
});

describe('listKeyAction', () => {
  const rows = levelRows(input, '/h');
  const twelve = Array.from({ length: 12 }, (_, i) => ({ ...rows[1]!, id: `r${i}` }) as ListRow);

  it.each([
    ['ArrowDown', -1, rows, { kind: 'focus', row: 0 }],
    ['ArrowDown', 1, rows, { kind: 'focus', row: 2 }],
    ['ArrowDown', 3, rows, { kind: 'focus', row: 3 }],
    ['ArrowUp', -1, rows, { kind: 'focus', row: 0 }],
    ['ArrowUp', 2, rows, { kind: 'focus', row: 1 }],
    ['ArrowUp', 0, rows, { kind: 'focus', row: 0 }],
    ['Home', 3, rows, { kind: 'focus', row: 0 }],
    ['End', 0, rows, { kind: 'focus', row: 3 }],
    ['PageDown', 0, twelve, { kind: 'focus', row: 10 }],
    ['PageDown', 5, twelve, { kind: 'focus', row: 11 }],
    ['PageUp', 5, twelve, { kind: 'focus', row: 0 }],
    ['Enter', 0, rows, { kind: 'open', row: 0 }],
    ['Enter', 1, rows, { kind: 'none' }],
    ['Enter', 3, rows, { kind: 'none' }],
    ['Enter', -1, rows, { kind: 'none' }],
    ['Backspace', 2, rows, { kind: 'up' }],
    ['Backspace', -1, [], { kind: 'up' }],
    ['ArrowDown', -1, [], { kind: 'none' }],
    ['a', 0, rows, { kind: 'none' }],
  ] as const)('%s from row %i', (key, focused, list, action) => {
    expect(listKeyAction(key, focused, list)).toEqual(action);
  });
});
