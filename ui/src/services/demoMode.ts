import type { Settings } from './settings';

/** Sample data instead of scans and deletions: only in a development build, and only when asked for. */
export function isDemoMode(isDevMode: boolean, settings: Settings): boolean {
  return isDevMode && settings.general.demoModeEnabled;
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
