import { describe, expect, it } from 'vitest';
import { confirmationLines, pathOutcomes } from './cleanupOutcome';
import { category, copy, group, junkItem, largeFile, scanState } from './fixtures';

describe('cleanup confirmation', () => {
  const scan = scanState({
    junkResult: { categories: [category('c', [junkItem('/j/a', 1000), junkItem('/j/b', 500)])], total_size: 1500, total_files: 2 },
    duplicatesResult: { groups: [group('g', [copy('/d/1', 1, 3_000_000), copy('/d/2', 2, 3_000_000)])], total_duplicates: 2, total_wasted_space: 3_000_000, total_groups: 1 },
    largeFilesResult: { files: [largeFile('/l/1', 2_000_000_000)], total_size: 2_000_000_000, total_count: 1 },
    selectedJunkCategories: ['c'],
    selectedDuplicates: ['/d/1'],
    selectedLargeFiles: ['/l/1'],
  }).smartScan;

  it.each([
    ['trash', ['2 junk files, 1.5 KB — deleted permanently', '1 duplicate copy, 3.0 MB — moved to Trash', '1 large file, 2.0 GB — moved to Trash']],
    ['permanent', ['2 junk files, 1.5 KB — deleted permanently', '1 duplicate copy, 3.0 MB — deleted permanently', '1 large file, 2.0 GB — deleted permanently']],
  ] as const)('with Deleted files "%s" lists each section and its fate; junk never goes to the Trash', (setting, lines) => {
    expect(confirmationLines(scan, setting)).toEqual(lines);
  });

  it('counts junk in files, as its review does, and gives emptying the Trash a line of its own', () => {
    const trash = category('trash', [junkItem('/h/.local/share/Trash/files/a', 800, 3), junkItem('/h/.local/share/Trash/files/b', 400, 1)]);
    const caches = category('c', [junkItem('/j/a', 1000, 5), junkItem('/j/b', 500, 2)]);
    const withTrash = { ...scan, junkResult: { categories: [caches, trash], total_size: 2700, total_files: 11 }, selectedDuplicates: [], selectedLargeFiles: [] };
    expect(confirmationLines({ ...withTrash, selectedJunkCategories: ['c', 'trash'] }, 'trash')).toEqual([
      '7 junk files, 1.5 KB — deleted permanently',
      'Empty the Trash: 2 items, 1.2 KB — cannot be undone',
    ]);
    expect(confirmationLines({ ...withTrash, selectedJunkCategories: ['trash'] }, 'trash')).toEqual([
      'Empty the Trash: 2 items, 1.2 KB — cannot be undone',
    ]);
  });

  it('leaves out sections with nothing selected', () => {
    expect(confirmationLines({ ...scan, selectedJunkCategories: [], selectedLargeFiles: [] }, 'trash')).toEqual([
      '1 duplicate copy, 3.0 MB — moved to Trash',
    ]);
  });
});

describe('path outcomes of a deletion answer', () => {
  it.each([
    [
      'a failure names its path, even a path holding ": "',
      ['/h/a', '/h/b: c', '/h/b'],
      { deleted_count: 1, deleted_size: 1, failed: ['/h/b: c: Permission denied'] },
      { removed: ['/h/a', '/h/b'], failed: { '/h/b: c': 'Permission denied' } },
    ],
    [
      'a refusal of the whole request holds back every path',
      ['/h/a', '/h/b'],
      { deleted_count: 0, deleted_size: 0, failed: ['Cannot delete protected system path: /'] },
      { removed: [], failed: { '/h/a': 'Cannot delete protected system path: /', '/h/b': 'Cannot delete protected system path: /' } },
    ],
    [
      'an unknown text beside removed paths holds back nothing',
      ['/h/a'],
      { deleted_count: 1, deleted_size: 1, failed: ['something odd'] },
      { removed: ['/h/a'], failed: {} },
    ],
  ])('%s', (_name, sent, result, expected) => {
    expect(pathOutcomes(sent, result)).toEqual(expected);
  });
});
