// The list beside the treemap: the shown level's children, largest first,
// and what each key does in it. The list and the treemap share one level,
// so moving through the list moves the treemap with it.
import { formatSize } from '../services/sizes';
import type { TreemapInput } from './treemapInput';
import type { TreemapView } from './treemapView';

export interface ListRow {
  /** The entry's id in the treemap input (its path, made unique). */
  id: string;
  index: number;
  name: string;
  path: string;
  size: number;
  sizeText: string;
  /** The tile's colour, so a row reads as the tile it stands for. */
  color: string;
  /** Share of the level's size, 0 to 1. */
  share: number;
  /** Entries directly inside a folder; null for a file. */
  items: number | null;
  /** A folder with entries inside, which Enter zooms into. */
  canOpen: boolean;
  /** Left alone by the user's rules: shown greyed, never entered or offered for cleaning. */
  excluded: boolean;
}

/** The index of the level's entry; a level that names nothing is the root. */
export function levelIndex(input: TreemapInput, level: string): number {
  return input.indexById.get(level) ?? 0;
}

export function levelRows(input: TreemapInput, level: string): ListRow[] {
  if (input.ids.length === 0) return [];
  const top = levelIndex(input, level);
  const total = input.values[top]!;
  const children = [...input.childIndexes[top]!];
  children.sort((a, b) => input.values[b]! - input.values[a]! || a - b);
  return children.map((index) => {
    const node = input.nodes[index]!;
    const inside = input.childIndexes[index]!.length;
    const size = input.values[index]!;
    return {
      id: input.ids[index]!,
      index,
      name: node.name,
      path: node.path,
      size,
      sizeText: formatSize(size),
      color: input.colors[index]!,
      share: total > 0 ? size / total : 0,
      items: node.is_dir ? inside : null,
      canOpen: node.is_dir && inside > 0,
      excluded: node.excluded === true,
    };
  });
}

export type ListAction =
  | { kind: 'focus'; row: number }
  | { kind: 'open'; row: number }
  | { kind: 'up' }
  | { kind: 'none' };

const PAGE = 10;

/**
 * What a key does with `focused` (a row, or -1 before any) among `count`
 * rows: arrows, Home, End and the page keys move, Enter zooms into a folder,
 * Backspace goes one level up.
 */
export function listKeyAction(key: string, focused: number, rows: readonly ListRow[]): ListAction {
  const last = rows.length - 1;
  const clamp = (row: number) => Math.max(0, Math.min(last, row));
  switch (key) {
    case 'ArrowDown':
      return last < 0 ? { kind: 'none' } : { kind: 'focus', row: clamp(focused + 1) };
    case 'ArrowUp':
      return last < 0 ? { kind: 'none' } : { kind: 'focus', row: clamp(focused < 0 ? 0 : focused - 1) };
    case 'PageDown':
      return last < 0 ? { kind: 'none' } : { kind: 'focus', row: clamp(focused + PAGE) };
    case 'PageUp':
      return last < 0 ? { kind: 'none' } : { kind: 'focus', row: clamp(focused - PAGE) };
    case 'Home':
      return last < 0 ? { kind: 'none' } : { kind: 'focus', row: 0 };
    case 'End':
      return last < 0 ? { kind: 'none' } : { kind: 'focus', row: last };
    case 'Enter':
      return rows[focused]?.canOpen ? { kind: 'open', row: focused } : { kind: 'none' };
    case 'Backspace':
      return { kind: 'up' };
    default:
      return { kind: 'none' };
  }
}

/**
 * The row of the level that holds a tile: the tile itself, or the entry of
 * the level it lies inside; null for the level's own tile or one outside it.
 */
export function rowOfTile(input: TreemapInput, level: string, id: string): string | null {
  const top = levelIndex(input, level);
  let index = input.indexById.get(id);
  while (index !== undefined && index >= 0) {
    const parent = input.parentIndex[index]!;
    if (parent === top) return input.ids[index]!;
    index = parent;
  }
  return null;
}

/** The rows the user points at in the list: under the pointer, and where the keyboard is while the list has the focus. */
export interface PointedRows {
  hovered: string | null;
  focused: string | null;
}

export const NO_POINTED_ROWS: PointedRows = { hovered: null, focused: null };

/**
 * The tile the chart marks for the list (the reverse of rowOfTile): the row
 * under the pointer, else the keyboard's row; null when that row has no tile
 * in the view (too small to be drawn among the largest) or names the level
 * itself, whose tile is the whole chart.
 */
export function tileOfRow(view: Pick<TreemapView, 'ids' | 'parents'>, pointed: PointedRows): string | null {
  const row = pointed.hovered ?? pointed.focused;
  if (row === null) return null;
  const index = view.ids.indexOf(row);
  return index >= 0 && view.parents[index] !== '' ? row : null;
}
