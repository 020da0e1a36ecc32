import { describe, expect, it } from 'vitest';
import type { ScanProgress } from '../types/records';
import { demoExplorerResult } from '../services/demoData';
import { chartDescription, LEGEND, legendColor, progressFigures, progressPercent, resultFigures, scanningPath } from './figures';

const progress = (change: Partial<ScanProgress>): ScanProgress => ({
  current_folder: '/home/u/Movies',
  current_file: '/home/u/Movies/a.mov',
  folders_scanned: 1523,
  files_scanned: 12847,
  bytes_scanned: 85_000_000_000,
  percent_complete: 42.6,
  estimated_seconds_remaining: null,
  ...change,
});

describe('loading page figures', () => {
  it('counts with thousands separators and the size in decimal units', () => {
    expect(progressFigures(progress({}))).toEqual(['1,523 folders', '•', '12,847 files', '•', '85.0 GB']);
    expect(resultFigures({ root: null!, total_files: 1_234_567, total_folders: 0, total_size: 999 })).toEqual([
      '1,234,567 files',
      '•',
      '0 folders',
      '•',
      '999 B',
    ]);
  });

  it('shows the current file, else the folder, shortened to 60 characters', () => {
    expect(scanningPath(progress({}))).toBe('/home/u/Movies/a.mov');
    expect(scanningPath(progress({ current_file: null }))).toBe('/home/u/Movies');
    expect(scanningPath(progress({ current_file: '' }))).toBe('/home/u/Movies');
    const long = `/home/u/${'x'.repeat(100)}`;
    expect(scanningPath(progress({ current_file: long }))).toBe(`${long.slice(0, 20)}…${long.slice(-39)}`);
  });

  it.each([
    [42.6, 42.6],
    [-3, 0],
    [140, 100],
    [Number.NaN, 0],
  ])('percent %d fills %d of the bar', (percent, filled) => {
    expect(progressPercent(progress({ percent_complete: percent }))).toBe(filled);
  });
});

describe('legend', () => {
  it('colours each kind of the sample tree as the legend does, and every kind differently', () => {
    const colors = new Map(demoExplorerResult().root.children!.map((child) => [child.name, child.color]));
    expect(colors.get('Movies')).toBe(legendColor('Movies & Videos'));
    expect(colors.get('Documents')).toBe(legendColor('Documents'));
    expect(new Set(LEGEND.map((entry) => entry.color)).size).toBe(LEGEND.length);
    expect(legendColor('no such kind')).toBe(legendColor('Other'));
  });
});

describe('chart description', () => {
  const row = (name: string, sizeText: string) => ({ name, sizeText });
  it.each([
    [[], 'Treemap of Empty, 0 B. The list beside it names every entry.'],
    [[row('Movies', '3 GB')], 'Treemap of Empty, 0 B: Movies 3 GB. The list beside it names every entry.'],
    [
      [row('a', '4 GB'), row('b', '3 GB'), row('c', '2 GB'), row('d', '1 GB'), row('e', '1 MB')],
      'Treemap of Empty, 0 B: a 4 GB, b 3 GB, c 2 GB, and 2 more. The list beside it names every entry.',
    ],
  ])('names the largest entries of %j', (rows, text) => {
    expect(chartDescription('Empty', '0 B', rows)).toBe(text);
  });
});
