import { describe, expect, it } from 'vitest';
import type { ExplorerResult, TreemapNode } from '../types/records';
import {
  changeLegend,
  changeText,
  changesView,
  comparedHeader,
  GROWTH_COLORS,
  growthClass,
  rowsByChange,
  scanTimeText,
} from './changes';
import { levelRows } from './listView';
import { buildTreemapInput } from './treemapInput';
import { treemapView } from './treemapView';

function node(name: string, size: number, previous: number | null, children: TreemapNode[] | null = null): TreemapNode {
  return {
    name,
    path: `/home/u/${name}`,
    size,
    size_formatted: `${size} B`,
    is_dir: true,
    color: '#525A6B',
    children,
    previous_size: previous,
  };
}

function result(): ExplorerResult {
  const root = node('', 10_000_000_000, 7_000_000_000, [
    node('Downloads', 6_000_000_000, 2_800_000_000),
    node('Videos', 3_000_000_000, null),
    node('Music', 700_000_000, 1_000_000_000),
    node('Documents', 300_000_000, 300_000_000),
  ]);
  root.path = '/home/u';
  root.previous_scan_time = new Date(2026, 11, 12, 14, 2).getTime();
  return { root, total_size: root.size, total_files: 4, total_folders: 5, unreadable_folder_count: 0, unreadable_folders: [] };
}

describe('change texts', () => {
  it.each([
    [3_200_000_000, 0, '+3.2 GB', 'grown'],
    [700_000_000, 1_000_000_000, '-300.0 MB', 'shrunk'],
    [5, null, 'new', 'new'],
    [42, 42, 'no change', 'unchanged'],
  ] as const)('%d against %s reads %s', (size, previous, text, kind) => {
    expect(changeText(size, previous)).toBe(text);
    expect(growthClass(size, previous)).toBe(kind);
  });

  it('names the scan compared with, its year only when not this one', () => {
    const now = new Date(2026, 11, 17, 9, 0);
    expect(comparedHeader(result().root, now)).toBe('Compared with the scan of 12 December, 14:02 (+3.0 GB)');
    expect(scanTimeText(new Date(2025, 10, 7, 8, 5).getTime(), now)).toBe('7 November 2025, 08:05');
    expect(comparedHeader({ ...result().root, previous_scan_time: null }, now)).toBeNull();
  });
});

describe('the changes view', () => {
  const input = buildTreemapInput(result());

  it('colours tiles by growth and writes each change beside its label and size', () => {
    const view = changesView(treemapView(input, ''), input);
    const at = (path: string) => view.ids.indexOf(path);
    expect(view.colors[at('/home/u/Downloads')]).toBe(GROWTH_COLORS.grown);
    expect(view.colors[at('/home/u/Videos')]).toBe(GROWTH_COLORS.new);
    expect(view.colors[at('/home/u/Music')]).toBe(GROWTH_COLORS.shrunk);
    expect(view.colors[at('/home/u/Documents')]).toBe(GROWTH_COLORS.unchanged);
    expect(view.labels[at('/home/u/Downloads')]).toBe('Downloads +3.2 GB');
    expect(view.customdata[at('/home/u/Music')]!.size_formatted).toBe('700.0 MB (-300.0 MB)');
  });

  it('sums the legend per class and orders the list by growth', () => {
    const rows = levelRows(input, '');
    const legend = changeLegend(rows.map((row) => input.nodes[row.index]!));
    expect(legend.map((entry) => `${entry.label}: ${entry.amount}`)).toEqual([
      'Grown: +3.2 GB in 1 entry',
      'Shrunk: -300.0 MB in 1 entry',
      'New: 3.0 GB in 1 entry',
      'Unchanged: 1 entry',
    ]);
    expect(changeLegend([]).map((entry) => entry.amount)).toEqual(['none', 'none', 'none', 'none']);
    expect(rowsByChange(rows, input).map((row) => row.name)).toEqual(['Downloads', 'Videos', 'Documents', 'Music']);
  });
});
