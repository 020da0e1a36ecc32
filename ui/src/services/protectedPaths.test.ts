import { afterEach, describe, expect, it, vi } from 'vitest';
import { filterProtectedPaths, isProtectedPath, normalizePath } from './protectedPaths';

afterEach(() => vi.restoreAllMocks());

describe('isProtectedPath', () => {
  it.each([
    '/',
    '//',
    '///',
    '',
    '/Library',
    '/Library/',
    '/System',
    '/Applications',
    '/Users',
    '/Users/',
    '/usr',
    '/bin',
    '/sbin',
    '/etc',
    '/var',
    '/private',
    '/cores',
    '/opt',
    '/tmp',
    '/Volumes',
    '/Users/demo',
    '/Users/demo/',
    '/Users/demo//',
    // Linux system folders and home folders
    '/home',
    '/home/ann',
    '/home/ann/',
    '/root',
    '/boot',
    '/dev',
    '/proc',
    '/sys',
    '/run',
    '/lib',
    '/lib32',
    '/lib64',
    '/libx32',
    '/srv',
    '/media',
    '/mnt',
    '/snap',
    '/nix',
    // lexical tricks that end on a protected folder
    '/Users/ann/../../System',
    '/home/ann/./',
    '//usr//',
    // everything inside the Linux system trees
    '/usr/lib',
    '/usr/local',
    '/etc/ssl/',
    '/boot/vmlinuz',
    '/lib64/ld.so',
    '/libexec/x',
    '/opt/app/cache',
    '/srv/data',
    '/var/lib/dpkg',
    '/var/log/syslog',
    '/var/tmp',
    '/var/crash',
    '/var/tmp/../lib',
    '/proc/self',
    '/sys/kernel',
    '/dev/shm/x',
    '/run/user',
    '/run/user/1000/x',
    '/run/media',
    '/snap/core/1',
  ])('%s is protected', (path) => {
    expect(isProtectedPath(path)).toBe(true);
  });

  it.each([
    '/Users/demo/Downloads/file.zip',
    '/Library/Caches/x',
    '/home/ann/.cache',
    '/home/ann/.cache/pip',
    '/tmp/build',
    '/media/ann/USB/big.iso',
    '/Users/ann/../ann/Downloads',
    '/homework',
    '/System2',
    '/var/tmp/build',
    '/var/crash/app.crash',
    '/run/media/ann/USB/old.iso',
    '/mnt/backup/old',
    '/usrx',
    '/variable/x',
    '/running/x',
    'docker:dangling_images',
    'docker:buildcache',
  ])('%s passes', (path) => {
    expect(isProtectedPath(path)).toBe(false);
  });
});

describe('normalizePath', () => {
  it.each([
    ['//', '/'],
    ['/a//b/', '/a/b'],
    ['/a/./b/../c', '/a/c'],
    ['/..', '/'],
    ['relative/dir/', 'relative/dir'],
  ])('%s -> %s', (path, normal) => {
    expect(normalizePath(path)).toBe(normal);
  });
});

describe('filterProtectedPaths', () => {
  it('keeps allowed paths in order and warns once with the blocked ones', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const paths = ['/Users/demo/Downloads/file.zip', '/Users/demo/', '/Library/Caches/x', '/Library', '/home/ann'];
    expect(filterProtectedPaths(paths)).toEqual(['/Users/demo/Downloads/file.zip', '/Library/Caches/x']);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('[SECURITY] Blocked deletion of protected paths:', [
      '/Users/demo/',
      '/Library',
      '/home/ann',
    ]);
  });

  it('says nothing when nothing is blocked', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(filterProtectedPaths(['/tmp/x', 'docker:containers'])).toEqual(['/tmp/x', 'docker:containers']);
    expect(warn).not.toHaveBeenCalled();
  });
});
