import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../testing/memoryStorage';
import {
  applyTheme,
  DEFAULT_SETTINGS,
  defaultSettings,
  loadSettings,
  mergeSettings,
  migrateSettings,
  parseStoredSettings,
  saveSettings,
  SETTINGS_KEY,
  shownTheme,
  systemPrefersLight,
  watchSystemTheme,
} from './settings';

afterEach(() => vi.restoreAllMocks());

describe('migrateSettings', () => {
  it('takes over a complete valid record unchanged except the debug panel', () => {
    const stored = {
      diskExplorer: {
        minFileSize: { value: 0.5, unit: 'GB' },
        maxDepth: 3,
        showDebugPanel: true,
        rememberScans: false,
        scansKept: 25,
      },
      largeFiles: { minSize: { value: 2, unit: 'GB' } },
      duplicates: { minSize: { value: 64, unit: 'KB' }, rememberFingerprints: false },
      general: {
        devModeEnabled: true,
        demoModeEnabled: true,
        theme: 'light',
        analyticsEnabled: true,
        analyticsConsentShown: true,
        debugLogging: true,
        deletedFiles: 'permanent',
      },
    };
    expect(migrateSettings(stored)).toEqual({
      ...stored,
      diskExplorer: { ...stored.diskExplorer, showDebugPanel: false },
    });
  });

  it.each([
    ['largeFiles.minSizeMB 250', { largeFiles: { minSizeMB: 250 } }, 'largeFiles', { minSize: { value: 250, unit: 'MB' } }],
    [
      'diskExplorer.minFileSizeMB 5 (older form wins over a new one)',
      { diskExplorer: { minFileSizeMB: 5, minFileSize: { value: 9, unit: 'GB' } } },
      'diskExplorer',
      { minFileSize: { value: 5, unit: 'MB' }, maxDepth: 8, showDebugPanel: false, rememberScans: true, scansKept: 10 },
    ],
    ...[0, 101, 2.5, '10', -1].map(
      (scansKept) =>
        [`scansKept ${JSON.stringify(scansKept)} keeps the default`, { diskExplorer: { scansKept } }, 'diskExplorer', DEFAULT_SETTINGS.diskExplorer] as const,
    ),
    [
      'duplicates.minSizeKB 512',
      { duplicates: { minSizeKB: 512 } },
      'duplicates',
      { minSize: { value: 512, unit: 'KB' }, rememberFingerprints: true },
    ],
    [
      'rememberFingerprints of the wrong type',
      { duplicates: { rememberFingerprints: 'no' } },
      'duplicates',
      DEFAULT_SETTINGS.duplicates,
    ],
    ['showDebugPanel true', { diskExplorer: { showDebugPanel: true } }, 'diskExplorer', DEFAULT_SETTINGS.diskExplorer],
  ] as const)('%s', (_name, stored, section, expected) => {
    expect(migrateSettings(stored)[section]).toEqual(expected);
  });

  it.each(['blue', '', 7, null, 'Light', 'System'])('theme %o loads as dark', (theme) => {
    expect(migrateSettings({ general: { theme } }).general.theme).toBe('dark');
  });

  it.each(['dark', 'light', 'system'])('theme %s is kept', (theme) => {
    expect(migrateSettings({ general: { theme } }).general.theme).toBe(theme);
  });

  it.each([
    { value: '100', unit: 'MB' },
    { value: 100, unit: 'TB' },
    { value: 100 },
    { unit: 'MB' },
    { value: -5, unit: 'MB' },
    'big',
    [100, 'MB'],
    null,
  ])('malformed threshold %o keeps the default', (threshold) => {
    const migrated = migrateSettings({
      diskExplorer: { minFileSize: threshold },
      largeFiles: { minSize: threshold },
      duplicates: { minSize: threshold },
    });
    expect(migrated.diskExplorer.minFileSize).toEqual({ value: 1, unit: 'MB' });
    expect(migrated.largeFiles.minSize).toEqual({ value: 100, unit: 'MB' });
    expect(migrated.duplicates.minSize).toEqual({ value: 1, unit: 'MB' });
  });

  it('ignores values of the wrong type and unknown keys', () => {
    const migrated = migrateSettings({
      diskExplorer: { maxDepth: '12' },
      general: { devModeEnabled: 'yes', analyticsEnabled: 1, debugLogging: true, extra: 1 },
      somethingElse: { a: 1 },
    });
    expect(migrated).toEqual({
      ...defaultSettings(),
      general: { ...DEFAULT_SETTINGS.general, debugLogging: true },
    });
    expect(migrated).not.toHaveProperty('somethingElse');
  });

  it.each([
    ['a record from before the choice existed', {}, 'trash'],
    ['permanent', { deletedFiles: 'permanent' }, 'permanent'],
    ['an unknown word', { deletedFiles: 'shred' }, 'trash'],
    ['a flag of the wrong type', { deletedFiles: true }, 'trash'],
  ])('deleted files from %s', (_name, general, expected) => {
    expect(migrateSettings({ general: { theme: 'light', ...general } }).general).toMatchObject({
      theme: 'light',
      deletedFiles: expected,
    });
  });

  it.each([-1, 2.5, Number.NaN, 4_294_967_296])('maxDepth %s keeps 8', (maxDepth) => {
    expect(migrateSettings({ diskExplorer: { maxDepth } }).diskExplorer.maxDepth).toBe(8);
  });

  it.each([null, 'text', 42, [], true])('a stored %o gives the defaults', (stored) => {
    expect(migrateSettings(stored)).toEqual(defaultSettings());
  });

  it('never shares objects with the defaults', () => {
    const migrated = migrateSettings({});
    migrated.largeFiles.minSize.value = 5;
    expect(DEFAULT_SETTINGS.largeFiles.minSize.value).toBe(100);
    expect(migrateSettings({}).largeFiles.minSize.value).toBe(100);
  });
});

describe('reading and writing', () => {
  it('corrupt text gives the defaults and reports it', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(parseStoredSettings('{not json')).toEqual(defaultSettings());
    expect(error).toHaveBeenCalledWith('Failed to load settings:', expect.anything());
  });

  it('round-trips through storage', () => {
    const storage = new MemoryStorage();
    const settings = mergeSettings(defaultSettings(), {
      general: { ...DEFAULT_SETTINGS.general, theme: 'light' },
    });
    saveSettings(storage, settings);
    expect(JSON.parse(storage.getItem(SETTINGS_KEY)!)).toEqual(settings);
    expect(loadSettings(storage)).toEqual(settings);
  });

  it('a failed write is reported and does not throw', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const storage = new MemoryStorage();
    storage.failWrites = true;
    expect(() => saveSettings(storage, defaultSettings())).not.toThrow();
    expect(error).toHaveBeenCalledWith('Failed to save settings:', expect.anything());
  });

  it('nothing stored gives the defaults quietly', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(loadSettings(new MemoryStorage())).toEqual(defaultSettings());
    expect(error).not.toHaveBeenCalled();
  });
});

describe('theme', () => {
  it.each([
    ['system', true, 'light'],
    ['system', false, 'dark'],
    ['light', false, 'light'],
    ['dark', true, 'dark'],
    ['blue', true, 'dark'],
    [undefined, true, 'dark'],
  ] as const)('%s with a light desktop %s shows %s', (theme, prefersLight, shown) => {
    expect(shownTheme(theme, prefersLight)).toBe(shown);
    const attributes = new Map<string, string>();
    const root = { setAttribute: (name: string, value: string) => attributes.set(name, value) };
    applyTheme(theme, root as unknown as HTMLElement, prefersLight);
    expect(attributes.get('data-theme')).toBe(shown);
  });

  it("follows the desktop's changes until stopped", () => {
    const listeners = new Set<() => void>();
    const query = {
      matches: false,
      addEventListener: (_: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
    };
    const win = { matchMedia: () => query as unknown as MediaQueryList };
    expect(systemPrefersLight(win)).toBe(false);
    const onChange = vi.fn();
    const stop = watchSystemTheme(onChange, win);
    query.matches = true;
    listeners.forEach((listener) => listener());
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(systemPrefersLight(win)).toBe(true);
    stop();
    expect(listeners.size).toBe(0);
  });
});

describe('mergeSettings', () => {
  it('replaces whole sections and leaves the others', () => {
    const current = defaultSettings();
    const next = mergeSettings(current, { largeFiles: { minSize: { value: 3, unit: 'GB' } }, general: undefined });
    expect(next.largeFiles.minSize).toEqual({ value: 3, unit: 'GB' });
    expect(next.general).toBe(current.general);
    expect(next.diskExplorer).toBe(current.diskExplorer);
    expect(current.largeFiles.minSize.value).toBe(100);
  });
});
