import { describe, expect, it } from 'vitest';
import { distinguishingPaths } from './pathDisplay';

describe('distinguishing paths', () => {
  it.each([
    ['copies in sibling folders', ['/home/ann/Downloads/a.png', '/home/ann/Documents/a.png'], ['…/Downloads/a.png', '…/Documents/a.png']],
    ['copies named apart in one folder keep the folder', ['/home/ann/Pics/a.png', '/home/ann/Pics/b.png'], ['…/Pics/a.png', '…/Pics/b.png']],
    [
      'a difference deep in the middle',
      ['/home/ann/A/deep/er/x.iso', '/home/ann/B/deep/er/x.iso'],
      ['…/A/…/x.iso', '…/B/…/x.iso'],
    ],
    ['paths that differ from the root stay whole', ['/mnt/usb/f.txt', '/home/ann/f.txt'], ['/mnt/usb/f.txt', '/home/ann/f.txt']],
    ['one shared folder is not worth an ellipsis', ['/data/x/f', '/data/y/f'], ['/data/x/f', '/data/y/f']],
    [
      'copies at different depths',
      ['/home/ann/Music/song.mp3', '/home/ann/Music/old/2019/song.mp3', '/home/ann/Backup/Music/song.mp3'],
      ['…/Music/song.mp3', '…/Music/old/2019/song.mp3', '…/Backup/Music/song.mp3'],
    ],
    ['a single path', ['/home/ann/a.png'], ['/home/ann/a.png']],
  ])('%s', (_name, paths, expected) => {
    expect(distinguishingPaths(paths)).toEqual(expected);
  });
});
