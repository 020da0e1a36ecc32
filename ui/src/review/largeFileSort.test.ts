import { describe, expect, it } from 'vitest';
import { largeFile } from './fixtures';
import { sortLargeFiles, type LargeFileSort } from './largeFileSort';

const files = [
  largeFile('/h/b.iso', 300, '2025-03-01'),
  largeFile('/h/a.mov', 500, 'Unknown'),
  largeFile('/h/c.zip', 300, '2024-12-31'),
  largeFile('/h/d.bin', 100, '2025-03-01'),
];

const names = (order: LargeFileSort) => sortLargeFiles(files, order).map((file) => file.name);

describe('sortLargeFiles', () => {
  it.each<[LargeFileSort, string[]]>([
    // Equal sizes and dates keep the listed order in both directions.
    ['size-desc', ['a.mov', 'b.iso', 'c.zip', 'd.bin']],
    ['size-asc', ['d.bin', 'b.iso', 'c.zip', 'a.mov']],
    // "Unknown" sorts by its text among the dates.
    ['accessed-asc', ['c.zip', 'b.iso', 'd.bin', 'a.mov']],
    ['accessed-desc', ['a.mov', 'b.iso', 'd.bin', 'c.zip']],
    ['name-asc', ['a.mov', 'b.iso', 'c.zip', 'd.bin']],
    ['name-desc', ['d.bin', 'c.zip', 'b.iso', 'a.mov']],
  ])('%s', (order, expected) => {
    expect(names(order)).toEqual(expected);
  });

  it('leaves the listed order alone', () => {
    sortLargeFiles(files, 'name-desc');
    expect(files.map((file) => file.name)).toEqual(['b.iso', 'a.mov', 'c.zip', 'd.bin']);
  });
});
