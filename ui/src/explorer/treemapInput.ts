// The explorer result as the parallel lists the treemap chart draws.
import type { ExplorerResult, TreemapNode } from '../types/records';
import { formatSize } from '../services/sizes';
import { shortenName, shortenPath } from './shorten';

/** What the hover label shows of a tile. */
export interface TileData {
  name: string;
  path: string;
  display_path: string;
  size_formatted: string;
  is_dir: boolean;
}

/** Tiles of what the user's rules leave alone are greyed. */
export const EXCLUDED_COLOR = '#3A3D44';

export interface TreemapInput {
  ids: string[];
  labels: string[];
  parents: string[];
  values: number[];
  colors: string[];
  /** The node behind each entry, for click handling and its hover data. */
  nodes: TreemapNode[];
  /** Index of each entry's parent; -1 for the root. */
  parentIndex: number[];
  /** Indexes of each entry's children, in order. */
  childIndexes: ReadonlyArray<readonly number[]>;
  /** Index of the entry with each id. */
  indexById: Map<string, number>;
}

const NO_CHILDREN: readonly number[] = Object.freeze([]);

/**
 * The hover data of an entry: the name shortened to 50 characters and the
 * path to 80. Made on demand, since only the tiles drawn need it.
 */
export function tileData(input: TreemapInput, index: number): TileData {
  const node = input.nodes[index]!;
  return {
    name: shortenName(node.name),
    path: node.path,
    display_path: shortenPath(node.path),
    // The interface's own size text, as everywhere else on the screen.
    size_formatted: formatSize(node.size),
    is_dir: node.is_dir,
  };
}

/**
 * Depth-first, pre-order: the root, then each child with its whole subtree,
 * in `children` order. Walked with an explicit stack, so a very deep tree
 * cannot overflow the call stack.
 *
 * Two repairs keep the chart drawable, since one flaw makes the chart drop
 * the whole trace: a path seen twice (a real entry named like the
 * small-items node) gets a distinct id, and a branch smaller than the sum of
 * its children (a damaged cached result) is raised to that sum.
 */
export function buildTreemapInput(result: ExplorerResult | null): TreemapInput {
  const ids: string[] = [];
  const labels: string[] = [];
  const parents: string[] = [];
  const values: number[] = [];
  const colors: string[] = [];
  const nodes: TreemapNode[] = [];
  const parentIndex: number[] = [];
  const childIndexes: Array<readonly number[]> = [];
  const indexById = new Map<string, number>();
  const input: TreemapInput = { ids, labels, parents, values, colors, nodes, parentIndex, childIndexes, indexById };
  if (!result) return input;

  // Two stacks rather than one of pairs: no allocation per node.
  const stackNodes: TreemapNode[] = [result.root];
  const stackParents: number[] = [-1];
  while (stackNodes.length > 0) {
    const node = stackNodes.pop()!;
    const parent = stackParents.pop()!;
    const index = ids.length;
    let id = node.path;
    if (indexById.has(id)) id = `${node.path}\u0000${index}`;
    indexById.set(id, index);

    ids.push(id);
    labels.push(node.name);
    parents.push(parent < 0 ? '' : ids[parent]!);
    values.push(Number.isFinite(node.size) && node.size > 0 ? node.size : 0);
    colors.push(node.excluded ? EXCLUDED_COLOR : node.color);
    nodes.push(node);
    parentIndex.push(parent);
    childIndexes.push(NO_CHILDREN);
    if (parent >= 0) {
      const siblings = childIndexes[parent]!;
      if (siblings === NO_CHILDREN) childIndexes[parent] = [index];
      else (siblings as number[]).push(index);
    }

    const children = node.children;
    if (children) {
      for (let i = children.length - 1; i >= 0; i -= 1) {
        stackNodes.push(children[i]!);
        stackParents.push(index);
      }
    }
  }

  // Children come after their parent in pre-order, so a backward pass sees
  // every child's final value before its parent's.
  const childSums = new Float64Array(values.length);
  for (let i = values.length - 1; i >= 0; i -= 1) {
    const value = Math.max(values[i]!, childSums[i]!);
    values[i] = value;
    const parent = parentIndex[i]!;
    if (parent >= 0) childSums[parent] = childSums[parent]! + value;
  }
  return input;
}
