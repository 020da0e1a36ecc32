// Settings changes as complete sections: the defaults, then the current
// section, then the change, since a section given replaces the stored one.
import { DEFAULT_SETTINGS, type Settings, type SettingsSection, type SettingsUpdate } from '../services/settings';

export function sectionUpdate<K extends SettingsSection>(
  settings: Settings,
  section: K,
  change: Partial<Settings[K]>,
): SettingsUpdate {
  const next = { ...DEFAULT_SETTINGS[section], ...settings[section], ...change } as Settings[K];
  return { [section]: next } as SettingsUpdate;
}
