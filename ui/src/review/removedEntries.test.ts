import { describe, expect, it } from 'vitest';
import { changeScan } from './navigation';
import { category, copy, group, junkItem, scanState } from './fixtures';
import { toggleCategory, toggleItem } from './junkSelection';
import { applyGroupStrategy, togglePath } from './keepStrategy';
import { entryFate, remainingCategory, remainingGroup } from './removedEntries';

const cache = category('cache', [junkItem('/c/a', 10), junkItem('/c/b', 20), junkItem('/c/c', 30)]);
const junkResult = { categories: [cache], total_size: 60, total_files: 3 };

describe('removed entries', () => {
  const after = scanState({ junkResult, removed: ['/c/a', '/d/old', '/l/big'], failedPaths: { '/l/busy': 'Device or resource busy' } });

  it('can never be selected again, whichever way the selection is changed', () => {
    const cases: [string, Parameters<typeof changeScan>[0], Partial<typeof after.smartScan>][] = [
      ['a large file', (scan) => ({ selectedLargeFiles: togglePath(scan.selectedLargeFiles, '/l/big') }), { selectedLargeFiles: [] }],
      ['a duplicate copy', (scan) => ({ selectedDuplicates: togglePath(scan.selectedDuplicates, '/d/old') }), { selectedDuplicates: [] }],
      ['a junk item', (scan) => toggleItem(cache, '/c/a', scan), { selectedJunkItems: [], selectedJunkCategories: [] }],
      // A whole category turns into the items it still has.
      ['a whole category', (scan) => toggleCategory(cache, scan), { selectedJunkCategories: [], selectedJunkItems: ['/c/b', '/c/c'] }],
    ];
    for (const [name, change, expected] of cases) {
      expect(changeScan(change)(after).smartScan, name).toMatchObject(expected);
    }
  });

  it('leave the keep strategies choosing among the copies still there', () => {
    const photos = group('g', [copy('/d/old', 1), copy('/d/mid', 2), copy('/d/new', 3)]);
    const left = remainingGroup(photos, new Set(['/d/new']));
    // Keeping the newest copy left keeps /d/mid rather than removing every copy.
    expect(applyGroupStrategy([], left, 'newest')).toEqual(['/d/old']);
    expect(remainingCategory(cache, new Set(['/c/a'])).items.map((item) => item.path)).toEqual(['/c/b', '/c/c']);
  });

  it('each path reads as present, removed (to the Trash or for good) or failed with its reason', () => {
    const trashed = new Set(['/d/old']);
    expect(['/c/b', '/c/a', '/d/old', '/l/busy'].map((path) => entryFate(after.smartScan, trashed, path))).toEqual([
      { kind: 'present' },
      { kind: 'removed', trashed: false },
      { kind: 'removed', trashed: true },
      { kind: 'failed', reason: 'Device or resource busy' },
    ]);
  });
});
