// The explorer scan cache of the running interface, with the rule for when
// the stored copy replaces it.
import { useEffect, useMemo, useRef } from 'react';
import { createLogger } from './logger';
import { createScanCache, type ScanCache } from './scanCache';
import { browserStorage } from './settingsStore';

/**
 * The stored results replace the in-memory ones at start and each time
 * "Cache Scans" is switched on; switching it off leaves both alone.
 */
export function useScanCache(cacheScans: boolean): ScanCache {
  const cache = useMemo(() => createScanCache(browserStorage(), createLogger('DiskExplorer')), []);
  const previous = useRef<boolean | null>(null);
  useEffect(() => {
    if (previous.current === null || (cacheScans && !previous.current)) cache.loadFromStorage();
    previous.current = cacheScans;
  }, [cache, cacheScans]);
  return cache;
}
