import { describe, expect, it } from 'vitest';
import { countOf, createdTexts, entryLabel, failureLines, fileCount, isIconUrl, isPreviewable } from './text';

describe('review texts', () => {
  it('lists at most ten failures and counts the rest', () => {
    const failed = Array.from({ length: 13 }, (_, index) => `/f${index}: Permission denied (os error 13)`);
    const lines = failureLines(failed);
    expect(lines).toHaveLength(11);
    expect(lines[9]).toBe('/f9: Permission denied (os error 13)');
    expect(lines[10]).toBe('...and 3 more');
    expect(failureLines(failed.slice(0, 10))).toHaveLength(10);
  });

  it('writes file counts with separators and the singular for one', () => {
    expect(fileCount(1)).toBe('1 file');
    expect(fileCount(12847)).toBe('12,847 files');
  });

  it.each([
    ['IMG_1.JPG', true],
    ['photo.heif', true],
    ['scan.tif', true],
    ['archive.tar.gz', false],
    ['jpg', false],
    ['notes.jpg.txt', false],
  ])('%s previewable: %s', (name, expected) => {
    expect(isPreviewable(name)).toBe(expected);
  });

  it.each([
    ['data:image/png;base64,AA', true],
    ['/usr/share/icons/x.png', true],
    ['https://example.com/i.png', true],
    ['📄', false],
  ])('%s is a picture address: %s', (icon, expected) => {
    expect(isIconUrl(icon)).toBe(expected);
  });

  it('counts with the singular for one and a given plural', () => {
    expect(countOf(1, 'copy', 'copies')).toBe('1 copy');
    expect(countOf(2300, 'copy', 'copies')).toBe('2,300 copies');
    expect(countOf(0, 'group')).toBe('0 groups');
  });

  it('names a copy by its folder, so two copies never share a name', () => {
    expect(entryLabel('Delete', 'IMG.jpg', '/home/a/Photos/IMG.jpg')).toBe('Delete IMG.jpg in /home/a/Photos');
    expect(entryLabel('Delete', 'IMG.jpg', '/IMG.jpg')).toBe('Delete IMG.jpg in /');
  });

  it('shows the time of day only where creation days tie', () => {
    const at = (created: string, created_timestamp: number) => ({ created, created_timestamp });
    // 2024-03-11 08:00:05 and 17:30:00 UTC, then a copy of another day.
    expect(createdTexts([at('2024-03-11', 1710144005), at('2024-03-11', 1710178200), at('2024-03-12', 1710230400)])).toEqual([
      { day: '2024-03-11', time: '08:00:05 UTC' },
      { day: '2024-03-11', time: '17:30:00 UTC' },
      { day: '2024-03-12', time: null },
    ]);
    expect(createdTexts([at('Unknown', 0), at('Unknown', 0)])).toEqual([
      { day: 'Unknown', time: null },
      { day: 'Unknown', time: null },
    ]);
  });
});
