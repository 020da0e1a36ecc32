import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../testing/memoryStorage';
import { recordingLogger } from '../testing/recordingLogger';
import type { ExplorerResult } from '../types/records';
import { clearStoredScans, countStoredScans, createScanCache, SCAN_CACHE_KEY } from './scanCache';

afterEach(() => vi.restoreAllMocks());

function result(name: string, size: number): ExplorerResult {
  return {
    root: { name, path: `/${name}`, size, size_formatted: `${size} B`, is_dir: true, color: '#3D4250', children: [] },
    total_size: size,
    total_files: 1,
    total_folders: 1,
  };
}

describe('scan cache', () => {
  it('keeps results in memory and writes storage only when persisting', () => {
    const storage = new MemoryStorage();
    const log = recordingLogger();
    const cache = createScanCache(storage, log);
    cache.put('home', result('home', 1), false);
    expect(cache.get('home')).toEqual(result('home', 1));
    expect(storage.getItem(SCAN_CACHE_KEY)).toBeNull();

    cache.put('/media/usb', result('usb', 2), true);
    expect(JSON.parse(storage.getItem(SCAN_CACHE_KEY)!)).toEqual({
      home: result('home', 1),
      '/media/usb': result('usb', 2),
    });
    expect(log.lines).toContainEqual(['debug', 'Saved scan cache to localStorage']);
  });

  it('a full storage keeps the in-memory entry and logs the failure', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    const log = recordingLogger();
    const cache = createScanCache(storage, log);
    cache.put('home', result('home', 1), true);
    expect(cache.has('home')).toBe(true);
    expect(log.lines).toContainEqual(['error', 'Failed to save scan cache: Error: QuotaExceededError']);
  });

  it('loading replaces the in-memory map with the stored one', () => {
    const storage = new MemoryStorage();
    storage.setItem(SCAN_CACHE_KEY, JSON.stringify({ home: result('stored', 7), '/mnt/x': result('x', 3) }));
    const log = recordingLogger();
    const cache = createScanCache(storage, log);
    cache.put('/media/other', result('other', 1), false);
    cache.loadFromStorage();
    expect(cache.targets()).toEqual(['home', '/mnt/x']);
    expect(cache.get('home')?.root.name).toBe('stored');
    expect(log.lines).toContainEqual(['debug', 'Loaded scan cache from localStorage: home, /mnt/x']);
  });

  it.each(['{broken', '[1,2]', '"text"', 'null'])('corrupt stored cache %s is ignored', (text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const storage = new MemoryStorage();
    storage.setItem(SCAN_CACHE_KEY, text);
    const cache = createScanCache(storage, recordingLogger());
    cache.put('home', result('home', 1), false);
    cache.loadFromStorage();
    expect(cache.targets()).toEqual(['home']);
    expect(error).toHaveBeenCalledWith('Failed to load scan cache:', expect.anything());
  });

  it('stored entries that are not results are dropped', () => {
    const storage = new MemoryStorage();
    storage.setItem(SCAN_CACHE_KEY, JSON.stringify({ home: result('home', 1), bad: { root: null }, worse: 5 }));
    const cache = createScanCache(storage, recordingLogger());
    cache.loadFromStorage();
    expect(cache.targets()).toEqual(['home']);
  });

  it('clearing storage leaves the in-memory map; counting follows storage', () => {
    const storage = new MemoryStorage();
    const cache = createScanCache(storage, recordingLogger());
    cache.put('home', result('home', 1), true);
    cache.put('/mnt/x', result('x', 1), true);
    expect(countStoredScans(storage)).toBe(2);
    clearStoredScans(storage);
    expect(countStoredScans(storage)).toBe(0);
    expect(cache.has('home')).toBe(true);
    // Nothing stored now, so loading changes nothing.
    cache.loadFromStorage();
    expect(cache.targets()).toEqual(['home', '/mnt/x']);
  });
});
