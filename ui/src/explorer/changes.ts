// What changed since an earlier scan: each entry's growth class and change
// text, the colours the treemap takes while "Changes" is on, the legend's
// amounts, the list's order by growth and the header naming the scan
// compared with. Growth is always written out as a sign and an amount, so
// nothing rests on the colours alone.
import { formatSize } from '../services/sizes';
import type { TreemapNode } from '../types/records';
import type { ListRow } from './listView';
import type { TreemapInput } from './treemapInput';
import type { TreemapView } from './treemapView';

export type GrowthClass = 'grown' | 'shrunk' | 'new' | 'unchanged';

/**
 * Tile colours by growth, told apart by colour-blind eyes too (orange against
 * blue, purple for new, grey for unchanged) and dark enough to carry the
 * white tile labels in both themes.
 */
export const GROWTH_COLORS: Record<GrowthClass, string> = {
  grown: '#B45309',
  shrunk: '#1D4ED8',
  new: '#7E22CE',
  unchanged: '#4B5563',
};

export const GROWTH_LABELS: Record<GrowthClass, string> = {
  grown: 'Grown',
  shrunk: 'Shrunk',
  new: 'New',
  unchanged: 'Unchanged',
};

/** The previous size, or null when the earlier scan did not list the entry. */
export function previousSize(node: TreemapNode): number | null {
  const previous = node.previous_size;
  return typeof previous === 'number' && Number.isFinite(previous) ? previous : null;
}

export function growthClass(size: number, previous: number | null): GrowthClass {
  if (previous === null) return 'new';
  if (size > previous) return 'grown';
  if (size < previous) return 'shrunk';
  return 'unchanged';
}

/** Bytes gained since (all of an entry new since); negative when it shrank. */
export function growth(size: number, previous: number | null): number {
  return size - (previous ?? 0);
}

/** "+3.2 GB", "-300.0 MB", "new", "no change". */
export function changeText(size: number, previous: number | null): string {
  if (previous === null) return 'new';
  const delta = size - previous;
  if (delta === 0) return 'no change';
  return `${delta > 0 ? '+' : '-'}${formatSize(Math.abs(delta))}`;
}

const MONTHS = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

/** "12 December, 14:02" in local time; the year is added when it is not this one. */
export function scanTimeText(time: number, now: Date = new Date()): string {
  const at = new Date(time);
  const year = at.getFullYear() === now.getFullYear() ? '' : ` ${at.getFullYear()}`;
  const hours = String(at.getHours()).padStart(2, '0');
  const minutes = String(at.getMinutes()).padStart(2, '0');
  return `${at.getDate()} ${MONTHS[at.getMonth()]}${year}, ${hours}:${minutes}`;
}

/** "Compared with the scan of 12 December, 14:02 (+3.2 GB)". */
export function comparedHeader(root: TreemapNode, now: Date = new Date()): string | null {
  const time = root.previous_scan_time;
  if (typeof time !== 'number') return null;
  return `Compared with the scan of ${scanTimeText(time, now)} (${changeText(root.size, previousSize(root))})`;
}

export interface LegendEntry {
  growthClass: GrowthClass;
  label: string;
  color: string;
  /** "+1.2 GB in 3 entries", "2 entries", "none". */
  amount: string;
}

/** The legend for the entries of a level: how much grew, shrank, arrived, and how many stayed. */
export function changeLegend(nodes: readonly TreemapNode[]): LegendEntry[] {
  const totals: Record<GrowthClass, { bytes: number; count: number }> = {
    grown: { bytes: 0, count: 0 },
    shrunk: { bytes: 0, count: 0 },
    new: { bytes: 0, count: 0 },
    unchanged: { bytes: 0, count: 0 },
  };
  for (const node of nodes) {
    const previous = previousSize(node);
    const total = totals[growthClass(node.size, previous)];
    total.bytes += Math.abs(growth(node.size, previous));
    total.count += 1;
  }
  const entries = (n: number) => (n === 1 ? '1 entry' : `${n} entries`);
  const amounts: Record<GrowthClass, string> = {
    grown: `+${formatSize(totals.grown.bytes)} in ${entries(totals.grown.count)}`,
    shrunk: `-${formatSize(totals.shrunk.bytes)} in ${entries(totals.shrunk.count)}`,
    new: `${formatSize(totals.new.bytes)} in ${entries(totals.new.count)}`,
    unchanged: entries(totals.unchanged.count),
  };
  return (Object.keys(totals) as GrowthClass[]).map((key) => ({
    growthClass: key,
    label: GROWTH_LABELS[key],
    color: GROWTH_COLORS[key],
    amount: totals[key].count === 0 ? 'none' : amounts[key],
  }));
}

/**
 * The view coloured by growth: every tile its class's colour, every label
 * and hover size followed by its change, so the sign and amount read
 * without the colours.
 */
export function changesView(view: TreemapView, input: TreemapInput): TreemapView {
  const colors: string[] = [];
  const labels: string[] = [];
  const customdata = view.customdata.map((data, i) => {
    const index = input.indexById.get(view.ids[i]!);
    const node = index === undefined ? null : input.nodes[index]!;
    if (!node) {
      colors.push(view.colors[i]!);
      labels.push(view.labels[i]!);
      return data;
    }
    const previous = previousSize(node);
    const change = changeText(node.size, previous);
    colors.push(GROWTH_COLORS[growthClass(node.size, previous)]);
    labels.push(view.labels[i] ? `${view.labels[i]} ${change}` : '');
    return { ...data, size_formatted: `${data.size_formatted} (${change})` };
  });
  return { ...view, colors, labels, customdata };
}

export type ListOrder = 'size' | 'change';

export interface ChangeCell {
  text: string;
  growthClass: GrowthClass;
}

/** The change of a list row's entry. */
export function rowChange(row: ListRow, input: TreemapInput): ChangeCell {
  const previous = previousSize(input.nodes[row.index]!);
  return { text: changeText(row.size, previous), growthClass: growthClass(row.size, previous) };
}

/** Rows by growth, most first (an entry new since counts all its size); ties keep their order. */
export function rowsByChange(rows: readonly ListRow[], input: TreemapInput): ListRow[] {
  const gained = (row: ListRow) => growth(row.size, previousSize(input.nodes[row.index]!));
  return rows
    .map((row, order) => ({ row, order, gained: gained(row) }))
    .sort((a, b) => b.gained - a.gained || a.order - b.order)
    .map((entry) => entry.row);
}
