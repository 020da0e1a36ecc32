// What the settings screen's controls do beyond editing the record: native
// switches, the log folder, analytics, the stored cache and reset.
import { errorText, getVersion, invoke } from '../bridge';
import { isAnalyticsStarted, startAnalytics, stopAnalytics, trackEvent } from '../services/analytics';
import { createLogger } from '../services/logger';
import { clearStoredScans, countStoredScans } from '../services/scanCache';
import type { Settings, SettingsUpdate, Theme } from '../services/settings';
import { sectionUpdate } from './sectionUpdate';

const log = createLogger('Settings');

/** The figures the screen reads afresh each time it opens; null until they arrive. */
export interface SettingsFigures {
  cacheCount: number;
  logPath: string | null;
  version: string | null;
  /** Whether this run logs at debug level. */
  debugLogging: boolean | null;
  /** The stored switch, which the next start follows; the record may be older than it. */
  debugSwitch?: boolean | null;
}

export type FigureChange = (change: Partial<SettingsFigures>) => void;

function storedScanCount(storage: Storage | null): number {
  try {
    return countStoredScans(storage);
  } catch (error) {
    console.error('Failed to load cache count:', error);
    return 0;
  }
}

/** Opening the screen. Each answer arrives on its own; failures leave "Loading..." in place. */
export function openSettings(storage: Storage | null, set: FigureChange): void {
  log.info('Settings page opened');
  trackEvent('settings_opened');
  set({ cacheCount: storedScanCount(storage) });
  invoke<string>('get_log_path')
    .then((logPath) => set({ logPath }))
    .catch((error) => console.error('Failed to get log path:', error));
  getVersion()
    .then((version) => set({ version }))
    .catch((error) => console.error('Failed to get version:', error));
  // The mode this run logs in, which the stored switch may differ from until a restart.
  invoke<boolean>('is_debug_logging_enabled')
    .then((enabled) => set({ debugLogging: enabled === true }))
    .catch((error) => console.error('Failed to get debug logging state:', error));
  invoke<boolean>('get_debug_logging_switch')
    .then((on) => {
      if (typeof on === 'boolean') set({ debugSwitch: on });
    })
    .catch((error) => console.error('Failed to read the debug logging switch:', error));
}

/**
 * The record's copy of the switch, brought in line with the stored switch
 * (changed before this version, by hand, or kept through a settings reset);
 * null when they already agree or the switch is not known yet.
 */
export function debugSwitchSync(settings: Settings, stored: boolean | null | undefined): SettingsUpdate | null {
  if (typeof stored !== 'boolean' || stored === settings.general.debugLogging) return null;
  return sectionUpdate(settings, 'general', { debugLogging: stored });
}

export function themeUpdate(settings: Settings, theme: Theme): SettingsUpdate {
  trackEvent('theme_changed', { theme });
  return sectionUpdate(settings, 'general', { theme });
}

/**
 * The switch is the user's choice, kept in the record, and follows only a
 * change the native side accepted; the running mode changes at the next start.
 */
export async function setDebugLogging(
  enabled: boolean,
  settings: Settings,
  updateSettings: (update: SettingsUpdate) => void,
): Promise<void> {
  try {
    await invoke('set_debug_logging', { enabled });
    updateSettings(sectionUpdate(settings, 'general', { debugLogging: enabled }));
    log.info(`Debug logging ${enabled ? 'enabled' : 'disabled'} - takes effect on restart`);
  } catch (error) {
    console.error('Failed to set debug logging:', error);
  }
}

/** "Forget them now": the fingerprint store emptied; what to show beside the button. */
export async function forgetFingerprints(): Promise<string> {
  try {
    await invoke('clear_fingerprints');
    log.info('File fingerprints forgotten');
    return 'Forgotten';
  } catch (error) {
    log.error(`Failed to forget file fingerprints: ${errorText(error)}`);
    return errorText(error);
  }
}

export async function openLogFolder(): Promise<void> {
  try {
    await invoke('open_log_folder');
  } catch (error) {
    console.error('Failed to open log folder:', error);
  }
}

/** "Share Analytics": stored at once; the client starts with the machine's identity, or stops. */
export async function setAnalytics(
  enabled: boolean,
  settings: Settings,
  updateSettings: (update: SettingsUpdate) => void,
): Promise<void> {
  updateSettings(sectionUpdate(settings, 'general', { analyticsEnabled: enabled }));
  if (!enabled) {
    stopAnalytics();
    return;
  }
  try {
    const distinctId = await invoke<string>('get_hardware_info');
    await startAnalytics(distinctId);
  } catch (error) {
    console.error('Failed to initialize analytics:', errorText(error));
  }
}

/** "Clear": the stored results go; this run's in-memory results stay. */
export function clearCache(storage: Storage | null, set: FigureChange): void {
  try {
    clearStoredScans(storage);
  } catch (error) {
    console.error('Failed to clear scan cache:', error);
  }
  set({ cacheCount: storedScanCount(storage) });
}

/** "Reset": every section back to its default and analytics stopped; the agreement and the stored cache stay. */
export function resetAll(resetSettings: () => void): void {
  resetSettings();
  if (isAnalyticsStarted()) stopAnalytics();
  log.info('All settings reset to defaults');
}
