import { describe, expect, it } from 'vitest';
import { failureLines, fileCount, isIconUrl, isPreviewable } from './text';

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
});
