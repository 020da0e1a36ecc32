import { ComingSoon } from '../components/ComingSoon';
import { DEFAULT_SETTINGS, type Settings, type SettingsUpdate } from '../services/settings';

export interface SettingsScreenProps {
  settings: Settings;
  /** Pass complete sections: defaults, then the current section, then the change. */
  updateSettings: (update: SettingsUpdate) => void;
  /** "Reset All Settings": defaults in memory, the stored record removed. */
  resetSettings: () => void;
  isDevMode: boolean;
  /** Closes the screen; the root shows what was shown before. */
  onBack: () => void;
}

export function SettingsScreen({ settings, updateSettings, onBack }: SettingsScreenProps) {
  const setTheme = (theme: 'dark' | 'light') =>
    updateSettings({ general: { ...DEFAULT_SETTINGS.general, ...settings.general, theme } });
  return (
    <ComingSoon title="Settings">
      <div style={{ display: 'flex', gap: 8 }}>
        <button type="button" className="btn" onClick={() => setTheme('dark')}>
          Dark
        </button>
        <button type="button" className="btn" onClick={() => setTheme('light')}>
          Light
        </button>
      </div>
      <button type="button" className="btn" onClick={onBack}>
        Back
      </button>
    </ComingSoon>
  );
}
