// The explorer scan cache: results per scan target ("home" or a volume path),
// always kept in memory, written to local storage only while "Cache Scans"
// is on. Entries never expire.
import type { ExplorerResult } from '../types/records';
import type { Logger } from './logger';

export const SCAN_CACHE_KEY = 'pelmora_scan_cache';

export interface ScanCache {
  get(target: string): ExplorerResult | undefined;
  has(target: string): boolean;
  targets(): string[];
  /** Keeps a result; with `persist` the whole map is written to storage too. */
  put(target: string, result: ExplorerResult, persist: boolean): void;
  /** Replaces the in-memory map with the stored one, when there is one. */
  loadFromStorage(): void;
}

function looksLikeResult(value: unknown): value is ExplorerResult {
  if (typeof value !== 'object' || value === null) return false;
  const { root, total_size } = value as { root?: unknown; total_size?: unknown };
  return typeof root === 'object' && root !== null && typeof total_size === 'number';
}

/** The usable entries of a stored cache text; throws when the text is not a stored cache. */
export function parseStoredCache(text: string): Map<string, ExplorerResult> {
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    throw new Error('stored scan cache is not an object');
  }
  const entries = new Map<string, ExplorerResult>();
  for (const [target, result] of Object.entries(parsed)) {
    if (looksLikeResult(result)) entries.set(target, result);
  }
  return entries;
}

export function createScanCache(storage: Storage | null, log: Logger): ScanCache {
  let entries = new Map<string, ExplorerResult>();

  return {
    get: (target) => entries.get(target),
    has: (target) => entries.has(target),
    targets: () => [...entries.keys()],
    put(target, result, persist) {
      entries.set(target, result);
      if (!persist) return;
      try {
        if (!storage) throw new Error('local storage is not available');
        storage.setItem(SCAN_CACHE_KEY, JSON.stringify(Object.fromEntries(entries)));
        log.debug('Saved scan cache to localStorage');
      } catch (error) {
        log.error(`Failed to save scan cache: ${String(error)}`);
      }
    },
    loadFromStorage() {
      let text: string | null;
      try {
        text = storage ? storage.getItem(SCAN_CACHE_KEY) : null;
      } catch (error) {
        console.error('Failed to load scan cache:', error);
        return;
      }
      if (text === null) return;
      try {
        entries = parseStoredCache(text);
        log.debug(`Loaded scan cache from localStorage: ${[...entries.keys()].join(', ')}`);
      } catch (error) {
        console.error('Failed to load scan cache:', error);
      }
    },
  };
}

/** Number of stored results; 0 when nothing (or nothing readable) is stored. */
export function countStoredScans(storage: Storage | null): number {
  const text = storage?.getItem(SCAN_CACHE_KEY) ?? null;
  if (text === null) return 0;
  try {
    const parsed: unknown = JSON.parse(text);
    return typeof parsed === 'object' && parsed !== null ? Object.keys(parsed).length : 0;
  } catch (error) {
    console.error('Failed to load cache count:', error);
    return 0;
  }
}

/** Removes the stored results only; the in-memory map of this run keeps its entries. */
export function clearStoredScans(storage: Storage | null): void {
  storage?.removeItem(SCAN_CACHE_KEY);
}
