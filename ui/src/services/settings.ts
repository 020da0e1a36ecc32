// The settings record: defaults, reading a stored record of any earlier form,
// and merging changes.
import { DEFAULT_SCANS_KEPT, MAX_SCAN_DEPTH, MOST_SCANS_KEPT } from '../settings/inputRules';
import { isThreshold, type Threshold } from './sizes';

export const SETTINGS_KEY = 'pelmora_settings';

/** "system" follows the desktop's light or dark preference. */
export type Theme = 'dark' | 'light' | 'system';
export type ShownTheme = 'dark' | 'light';

/** Where duplicates and large files go when cleaned; junk is always removed outright. */
export type DeletedFiles = 'trash' | 'permanent';

export interface Settings {
  diskExplorer: {
    minFileSize: Threshold;
    maxDepth: number;
    showDebugPanel: boolean;
    /** Each scan's summary is kept (on the native side) to show what changed next time. */
    rememberScans: boolean;
    /** How many of those summaries are kept per scanned place (1 to 100), the oldest forgotten first. */
    scansKept: number;
  };
  largeFiles: {
    minSize: Threshold;
  };
  duplicates: {
    minSize: Threshold;
    /** Fingerprints of files read stand in for reading them again in later scans. */
    rememberFingerprints: boolean;
  };
  general: {
    devModeEnabled: boolean;
    demoModeEnabled: boolean;
    theme: Theme;
    analyticsEnabled: boolean;
    analyticsConsentShown: boolean;
    debugLogging: boolean;
    deletedFiles: DeletedFiles;
  };
}

export type SettingsSection = keyof Settings;
export type SettingsUpdate = Partial<Settings>;

const DEFAULTS: Settings = {
  diskExplorer: {
    minFileSize: { value: 1, unit: 'MB' },
    maxDepth: 8,
    showDebugPanel: false,
    rememberScans: true,
    scansKept: DEFAULT_SCANS_KEPT,
  },
  largeFiles: { minSize: { value: 100, unit: 'MB' } },
  duplicates: { minSize: { value: 1, unit: 'MB' }, rememberFingerprints: true },
  general: {
    devModeEnabled: false,
    demoModeEnabled: false,
    theme: 'dark',
    analyticsEnabled: false,
    analyticsConsentShown: false,
    debugLogging: false,
    deletedFiles: 'trash',
  },
};

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze(DEFAULTS);

/** A fresh, independent copy of the defaults. */
export function defaultSettings(): Settings {
  return structuredClone(DEFAULT_SETTINGS) as Settings;
}

type Loose = Record<string, unknown>;

function section(record: Loose, key: string): Loose | null {
  const value = record[key];
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Loose) : null;
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/**
 * A threshold from a section: the older number-only form (in the unit it was
 * named for), else a valid threshold object, else nothing.
 */
function storedThreshold(from: Loose, oldKey: string, oldUnit: Threshold['unit'], key: string): Threshold | null {
  const old = from[oldKey];
  if (isNumber(old) && old >= 0) return { value: old, unit: oldUnit };
  const current = from[key];
  return isThreshold(current) ? { value: current.value, unit: current.unit } : null;
}

const GENERAL_FLAGS = [
  'devModeEnabled',
  'demoModeEnabled',
  'analyticsEnabled',
  'analyticsConsentShown',
  'debugLogging',
] as const;

/**
 * Takes over from a stored record only what is valid; everything else keeps
 * its default. The explorer's debug panel always starts hidden.
 */
export function migrateSettings(stored: unknown): Settings {
  const result = defaultSettings();
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return result;
  const record = stored as Loose;

  const explorer = section(record, 'diskExplorer');
  if (explorer) {
    const minFileSize = storedThreshold(explorer, 'minFileSizeMB', 'MB', 'minFileSize');
    if (minFileSize) result.diskExplorer.minFileSize = minFileSize;
    // A depth the scan cannot take (negative, fractional, beyond its 32-bit
    // count) would make every scan fail.
    const depth = explorer.maxDepth;
    if (isNumber(depth) && Number.isInteger(depth) && depth >= 0 && depth <= MAX_SCAN_DEPTH) {
      result.diskExplorer.maxDepth = depth;
    }
    if (typeof explorer.rememberScans === 'boolean') result.diskExplorer.rememberScans = explorer.rememberScans;
    const kept = explorer.scansKept;
    if (isNumber(kept) && Number.isInteger(kept) && kept >= 1 && kept <= MOST_SCANS_KEPT) {
      result.diskExplorer.scansKept = kept;
    }
  }

  const largeFiles = section(record, 'largeFiles');
  if (largeFiles) {
    const minSize = storedThreshold(largeFiles, 'minSizeMB', 'MB', 'minSize');
    if (minSize) result.largeFiles.minSize = minSize;
  }

  const duplicates = section(record, 'duplicates');
  if (duplicates) {
    const minSize = storedThreshold(duplicates, 'minSizeKB', 'KB', 'minSize');
    if (minSize) result.duplicates.minSize = minSize;
    if (typeof duplicates.rememberFingerprints === 'boolean') {
      result.duplicates.rememberFingerprints = duplicates.rememberFingerprints;
    }
  }

  const general = section(record, 'general');
  if (general) {
    for (const flag of GENERAL_FLAGS) {
      const value = general[flag];
      if (typeof value === 'boolean') result.general[flag] = value;
    }
    if (general.theme === 'dark' || general.theme === 'light' || general.theme === 'system') {
      result.general.theme = general.theme;
    }
    if (general.deletedFiles === 'trash' || general.deletedFiles === 'permanent') {
      result.general.deletedFiles = general.deletedFiles;
    }
  }
  return result;
}

/**
 * Reads a stored text into a settings record; corrupt text gives the
 * defaults. `null` (nothing stored) gives the defaults quietly.
 */
export function parseStoredSettings(text: string | null, failureMessage = 'Failed to load settings:'): Settings {
  if (text === null) return defaultSettings();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error(failureMessage, error);
    return defaultSettings();
  }
  try {
    return migrateSettings(parsed);
  } catch (error) {
    console.error('Failed to migrate settings, using defaults:', error);
    return defaultSettings();
  }
}

/** Each section given replaces the current one entirely. */
export function mergeSettings(current: Settings, update: SettingsUpdate): Settings {
  const next = { ...current };
  for (const key of Object.keys(update) as SettingsSection[]) {
    const value = update[key];
    if (value !== undefined) (next as Record<SettingsSection, unknown>)[key] = value;
  }
  return next;
}

/** Writes the record; a failure (full or blocked storage) is reported, not thrown. */
export function saveSettings(storage: Storage | null, settings: Settings): void {
  try {
    if (!storage) throw new Error('local storage is not available');
    storage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch (error) {
    console.error('Failed to save settings:', error);
  }
}

export function loadSettings(storage: Storage | null): Settings {
  let text: string | null = null;
  try {
    text = storage ? storage.getItem(SETTINGS_KEY) : null;
  } catch (error) {
    console.error('Failed to load settings:', error);
  }
  return parseStoredSettings(text);
}

const LIGHT_QUERY = '(prefers-color-scheme: light)';

/** The desktop's preference, where the engine tells it; dark otherwise. */
export function systemPrefersLight(win: Pick<Window, 'matchMedia'> | undefined = globalThis.window): boolean {
  return typeof win?.matchMedia === 'function' && win.matchMedia(LIGHT_QUERY).matches;
}

/** The colours to show for a stored theme; anything unknown shows dark. */
export function shownTheme(theme: string | undefined, prefersLight: boolean): ShownTheme {
  if (theme === 'system') return prefersLight ? 'light' : 'dark';
  return theme === 'light' ? 'light' : 'dark';
}

/** Sets the theme on the document root so every token follows it. */
export function applyTheme(
  theme: string | undefined,
  root: HTMLElement = document.documentElement,
  prefersLight: boolean = systemPrefersLight(),
): void {
  root.setAttribute('data-theme', shownTheme(theme, prefersLight));
}

/** Calls `onChange` whenever the desktop switches between light and dark; answers the stop. */
export function watchSystemTheme(onChange: () => void, win: Pick<Window, 'matchMedia'> = window): () => void {
  if (typeof win.matchMedia !== 'function') return () => {};
  const query = win.matchMedia(LIGHT_QUERY);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
