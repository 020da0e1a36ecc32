// The explorer result as the six parallel lists the treemap chart draws.
import type { ExplorerResult, TreemapNode } from '../types/records';
import { shortenName, shortenPath } from './shorten';

/** What the hover label shows of a tile. */
export interface TileData {
  name: string;
  path: string;
  display_path: string;
  size_formatted: string;
  is_dir: boolean;
}

export interface TreemapInput {
  ids: string[];
  labels: string[];
  parents: string[];
  values: number[];
  colors: string[];
  customdata: TileData[];
  /** The node behind each entry, for click handling. */
  nodes: TreemapNode[];
  /** Index of each entry's parent; -1 for the root. */
  parentIndex: number[];
  /** Indexes of each entry's children, in order. */
  childIndexes: number[][];
  /** Index of the entry with each id. */
  indexById: Map<string, number>;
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
  const input: TreemapInput = {
    ids: [],
    labels: [],
    parents: [],
    values: [],
    colors: [],
    customdata: [],
    nodes: [],
    parentIndex: [],
    childIndexes: [],
    indexById: new Map(),
  };
  if (!result) return input;

  const { parentIndex, childIndexes, indexById } = input;
  const stack: Array<[TreemapNode, number]> = [[result.root, -1]];
  while (stack.length > 0) {
    const [node, parent] = stack.pop()!;
    const index = input.ids.length;
    let id = node.path;
    if (indexById.has(id)) id = `${node.path}\u0000${index}`;
    indexById.set(id, index);

    input.ids.push(id);
    input.labels.push(node.name);
    input.parents.push(parent < 0 ? '' : input.ids[parent]!);
    input.values.push(Number.isFinite(node.size) && node.size > 0 ? node.size : 0);
    input.colors.push(node.color);
    input.customdata.push({
      name: shortenName(node.name),
      path: node.path,
      display_path: shortenPath(node.path),
      size_formatted: node.size_formatted,
      is_dir: node.is_dir,
    });
    input.nodes.push(node);
    parentIndex.push(parent);
    childIndexes.push([]);
    if (parent >= 0) childIndexes[parent]!.push(index);

    const children = node.children ?? [];
    for (let i = children.length - 1; i >= 0; i -= 1) stack.push([children[i]!, index]);
  }

  // Children come after their parent in pre-order, so a backward pass sees
  // every child's final value before its parent's.
  const childSums = new Array<number>(input.values.length).fill(0);
  for (let i = input.values.length - 1; i >= 0; i -= 1) {
    const value = Math.max(input.values[i]!, childSums[i]!);
    input.values[i] = value;
    const parent = parentIndex[i]!;
    if (parent >= 0) childSums[parent] = childSums[parent]! + value;
  }
  return input;
}
