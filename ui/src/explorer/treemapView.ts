// The part of the treemap input that is drawn for one level. The chart
// builds an element for every node it is given, hidden or not, and lays out
// the whole picture again for each label it measures, so its cost grows with
// the square of the tiles drawn: a whole home folder (tens of thousands of
// nodes) takes many seconds. A view of the largest tiles two levels below the
// level shown reads the same at a glance and draws at once; zooming in brings
// the hidden detail into its own view.
import { tileData, type TileData, type TreemapInput } from './treemapInput';

/** Levels drawn below the level shown. */
export const VIEW_DEPTH = 2;
/** Tiles drawn at most in one view. */
export const VIEW_TILES = 200;
/**
 * Share of the view below which a tile is too small to hold a readable
 * label (about 1,000 square pixels of a window-sized chart). Such tiles are
 * drawn without one, which also spares the chart from measuring its text;
 * the hover label still names them.
 */
export const LABEL_MIN_SHARE = 0.002;

export interface TreemapView {
  ids: string[];
  labels: string[];
  parents: string[];
  values: number[];
  colors: string[];
  customdata: TileData[];
}

/** Index into the input of the tile with this id, or null. */
export function tileIndex(input: TreemapInput, id: string): number | null {
  return input.indexById.get(id) ?? null;
}

/**
 * The level's node as the view's root, with its descendants up to `depth`
 * levels below it, at most `tiles` of them: the largest first, so a tile's
 * parent (never smaller, and earlier on a tie) is always in the view with it.
 * A level that names no node shows the root.
 */
export function treemapView(input: TreemapInput, level: string, depth = VIEW_DEPTH, tiles = VIEW_TILES): TreemapView {
  const view: TreemapView = { ids: [], labels: [], parents: [], values: [], colors: [], customdata: [] };
  if (input.ids.length === 0) return view;
  const children = input.childIndexes;
  const top = input.indexById.get(level) ?? 0;

  const candidates: number[] = [];
  let layer = [top];
  for (let d = 0; d <= depth && layer.length > 0; d += 1) {
    for (const i of layer) candidates.push(i);
    layer = d < depth ? layer.flatMap((i) => children[i]!) : [];
  }
  if (candidates.length > tiles) {
    candidates.sort((a, b) => input.values[b]! - input.values[a]! || a - b);
    candidates.length = tiles;
  }
  // Pre-order again, so every parent comes before its children.
  candidates.sort((a, b) => a - b);

  const labelMinimum = input.values[top]! * LABEL_MIN_SHARE;
  for (const i of candidates) {
    view.ids.push(input.ids[i]!);
    view.labels.push(input.values[i]! >= labelMinimum ? input.labels[i]! : '');
    view.parents.push(i === top ? '' : input.parents[i]!);
    view.values.push(input.values[i]!);
    view.colors.push(input.colors[i]!);
    view.customdata.push(tileData(input, i));
  }
  return view;
}
