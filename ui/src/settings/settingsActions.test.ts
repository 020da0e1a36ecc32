import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTransportForTests } from '../bridge';
import type { Transport } from '../bridge/transport';
import { isAnalyticsStarted, startAnalytics, stopAnalytics } from '../services/analytics';
import { SCAN_CACHE_KEY } from '../services/scanCache';
import { defaultSettings, mergeSettings, type Settings, type SettingsUpdate } from '../services/settings';
import { MemoryStorage } from '../testing/memoryStorage';
import { sectionUpdate } from './sectionUpdate';
import {
  clearCache,
  debugSwitchSync,
  forgetFingerprints,
  openSettings,
  resetAll,
  setAnalytics,
  setDebugLogging,
  themeUpdate,
  type SettingsFigures,
} from './settingsActions';

function fakeNative(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  const transport: Transport = {
    kind: 'http',
    invoke: async (cmd, args) => {
      if (cmd === 'log_frontend') return null;
      calls.push([cmd, args]);
      const answer = answers[cmd];
      if (!answer) throw `no answer for ${cmd}`;
      return answer(args);
    },
    listen: () => () => {},
  };
  setTransportForTests(transport);
  return calls;
}

function figureRecorder() {
  const figures: Partial<SettingsFigures> = {};
  return { figures, set: (change: Partial<SettingsFigures>) => Object.assign(figures, change) };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  setTransportForTests(null);
  stopAnalytics();
  vi.restoreAllMocks();
});

describe('sectionUpdate', () => {
  it('passes a complete section: defaults, then the current section, then the change', () => {
    const current = defaultSettings();
    current.general.theme = 'light';
    current.general.devModeEnabled = true;
    // A section missing a key (an older record in memory) still comes out complete.
    delete (current.diskExplorer as Partial<Settings['diskExplorer']>).showDebugPanel;

    expect(sectionUpdate(current, 'general', { analyticsEnabled: true }).general).toEqual({
      ...defaultSettings().general,
      theme: 'light',
      devModeEnabled: true,
      analyticsEnabled: true,
    });
    expect(sectionUpdate(current, 'diskExplorer', { maxDepth: 3 }).diskExplorer).toEqual({
      minFileSize: { value: 1, unit: 'MB' },
      maxDepth: 3,
      showDebugPanel: false,
      rememberScans: true,
      scansKept: 10,
    });
    expect(themeUpdate(current, 'dark').general?.theme).toBe('dark');
  });
});

describe('opening', () => {
  it('reads the stored cache count, the log folder, the version and the running debug mode', async () => {
    fakeNative({
      get_log_path: () => '/home/u/.local/state/pelmora/logs',
      'plugin:app|version': () => '1.1.0',
      is_debug_logging_enabled: () => true,
      get_debug_logging_switch: () => false,
    });
    const storage = new MemoryStorage();
    storage.setItem(SCAN_CACHE_KEY, JSON.stringify({ home: {}, '/mnt/data': {} }));
    const { figures, set } = figureRecorder();
    openSettings(storage, set);
    expect(figures.cacheCount).toBe(2);
    await flush();
    expect(figures).toEqual({
      cacheCount: 2,
      logPath: '/home/u/.local/state/pelmora/logs',
      version: '1.1.0',
      debugLogging: true,
      debugSwitch: false,
    });
  });

  it('leaves a figure that never arrives unset', async () => {
    fakeNative({ 'plugin:app|version': () => '1.1.0' });
    const { figures, set } = figureRecorder();
    openSettings(new MemoryStorage(), set);
    await flush();
    expect(figures).toEqual({ cacheCount: 0, version: '1.1.0' });
  });
});

describe('debug logging', () => {
  it('follows the switch only when the native side accepted the change', async () => {
    const calls = fakeNative({ set_debug_logging: () => null });
    const settings = defaultSettings();
    const updates: SettingsUpdate[] = [];
    await setDebugLogging(true, settings, (update) => updates.push(update));
    expect(calls).toEqual([['set_debug_logging', { enabled: true }]]);
    expect(updates).toEqual([{ general: { ...settings.general, debugLogging: true } }]);

    fakeNative({});
    await setDebugLogging(false, settings, (update) => updates.push(update));
    expect(updates).toHaveLength(1);
    expect(console.error).toHaveBeenCalledWith('Failed to set debug logging:', 'no answer for set_debug_logging');
  });
});

describe('cache', () => {
  it('"Clear" removes the stored results only', () => {
    const storage = new MemoryStorage();
    storage.setItem(SCAN_CACHE_KEY, JSON.stringify({ home: {}, '/mnt/data': {} }));
    storage.setItem('pelmora_settings', '{}');
    const { figures, set } = figureRecorder();
    clearCache(storage, set);
    expect(figures.cacheCount).toBe(0);
    expect(storage.getItem(SCAN_CACHE_KEY)).toBeNull();
    expect(storage.getItem('pelmora_settings')).toBe('{}');
  });
});

describe('file fingerprints', () => {
  it('"Forget them now" empties the store and says so, or says why not', async () => {
    const calls = fakeNative({ clear_fingerprints: () => null });
    expect(await forgetFingerprints()).toBe('Forgotten');
    expect(calls).toEqual([['clear_fingerprints', {}]]);

    fakeNative({
      clear_fingerprints: () => {
        throw 'Could not forget the file fingerprints: the store is busy';
      },
    });
    expect(await forgetFingerprints()).toBe('Could not forget the file fingerprints: the store is busy');
  });
});

describe('analytics', () => {
  it('switching on stores the choice and starts with the machine identity; off stops at once', async () => {
    const calls = fakeNative({ get_hardware_info: () => 'MACHINE-ID' });
    let settings = defaultSettings();
    const update = (change: SettingsUpdate) => void (settings = mergeSettings(settings, change));

    await setAnalytics(true, settings, update);
    expect(settings.general.analyticsEnabled).toBe(true);
    expect(calls).toEqual([['get_hardware_info', {}]]);
    expect(isAnalyticsStarted()).toBe(true);

    await setAnalytics(false, settings, update);
    expect(settings.general.analyticsEnabled).toBe(false);
    expect(isAnalyticsStarted()).toBe(false);
  });

  it('a missing machine identity leaves analytics stopped but the choice stored', async () => {
    fakeNative({});
    let settings = defaultSettings();
    await setAnalytics(true, settings, (change) => void (settings = mergeSettings(settings, change)));
    expect(settings.general.analyticsEnabled).toBe(true);
    expect(isAnalyticsStarted()).toBe(false);
    expect(console.error).toHaveBeenCalledWith('Failed to initialize analytics:', 'no answer for get_hardware_info');
  });
});

describe('reset', () => {
  it('hands over to the store and stops running analytics', async () => {
    fakeNative({});
    await startAnalytics('MACHINE-ID');
    const resetSettings = vi.fn();
    resetAll(resetSettings);
    expect(resetSettings).toHaveBeenCalledTimes(1);
    expect(isAnalyticsStarted()).toBe(false);
  });
});

describe('debugSwitchSync', () => {
  it.each([
    [false, true, { debugLogging: true }],
    [true, false, { debugLogging: false }],
    [true, true, null],
    [false, null, null],
    [false, undefined, null],
  ])('record %s, stored switch %s', (recorded, stored, change) => {
    const settings = defaultSettings();
    settings.general.debugLogging = recorded;
    const update = debugSwitchSync(settings, stored);
    expect(update).toEqual(change && { general: { ...settings.general, ...change } });
  });
});
