// The settings store used by the root component: the current record, its
// updates, the open state of the settings screen and the build's dev flag.
import { useCallback, useEffect, useState } from 'react';
import { invoke, listen, setWindowTheme } from '../bridge';
import { listenForSettingsShortcut } from '../settings/shortcut';
import { createLogger } from './logger';
import {
  applyTheme,
  defaultSettings,
  loadSettings,
  mergeSettings,
  parseStoredSettings,
  saveSettings,
  SETTINGS_KEY,
  type Settings,
  type SettingsUpdate,
  watchSystemTheme,
} from './settings';

const log = createLogger('Settings');

export interface SettingsStore {
  settings: Settings;
  updateSettings: (update: SettingsUpdate) => void;
  /** Every section back to its default and the stored record removed. */
  resetSettings: () => void;
  showSettings: boolean;
  setShowSettings: (show: boolean) => void;
  isDevMode: boolean;
}

export function browserStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function useSettingsStore(): SettingsStore {
  const [settings, setSettings] = useState<Settings>(() => loadSettings(browserStorage()));
  const [showSettings, setShowSettings] = useState(false);
  const [isDevMode, setIsDevMode] = useState(false);

  const updateSettings = useCallback((update: SettingsUpdate) => {
    setSettings((current) => {
      const next = mergeSettings(current, update);
      saveSettings(browserStorage(), next);
      return next;
    });
  }, []);

  const resetSettings = useCallback(() => {
    setSettings(defaultSettings());
    try {
      browserStorage()?.removeItem(SETTINGS_KEY);
    } catch (error) {
      console.error('Failed to save settings:', error);
    }
  }, []);

  // The application menu's Settings item.
  useEffect(() => listen('show-settings', () => setShowSettings(true)), []);
  // Its shortcut, for a browser tab, which has no such menu.
  useEffect(() => listenForSettingsShortcut(window, () => setShowSettings(true)), []);

  // Another window of the same storage changed the record.
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key !== SETTINGS_KEY || event.newValue === null) return;
      setSettings(parseStoredSettings(event.newValue, 'Failed to parse settings:'));
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);

  const theme = settings.general.theme;
  useEffect(() => {
    // The window's own menu bar and dialogs follow the page's colours.
    const apply = () => {
      applyTheme(theme);
      void setWindowTheme(document.documentElement.getAttribute('data-theme') !== 'light');
    };
    apply();
    return theme === 'system' ? watchSystemTheme(apply) : undefined;
  }, [theme]);

  // Asked at start and whenever the settings screen opens or closes.
  useEffect(() => {
    let live = true;
    invoke<boolean>('is_dev_mode')
      .then((answer) => {
        if (live) setIsDevMode(answer === true);
      })
      .catch((error) => log.debug(`Could not ask for development mode: ${String(error)}`));
    return () => {
      live = false;
    };
  }, [showSettings]);

  return { settings, updateSettings, resetSettings, showSettings, setShowSettings, isDevMode };
}
