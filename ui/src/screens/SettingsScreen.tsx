// The settings screen: every user setting, the native debug-logging switch,
// the log folder, the stored explorer cache, and development tools.
import {
  ChartColumn,
  ChevronLeft,
  Copy,
  Database,
  EyeOff,
  FlaskConical,
  FolderOpen,
  Info,
  Map as MapIcon,
  Monitor,
  Moon,
  Palette,
  RotateCcw,
  Shield,
  Trash2,
  Sun,
  Wrench,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { isBrowserMode, openUrl } from '../bridge';
import { DRAG_REGION_ATTRIBUTE } from '../widgets/dragRegions';
import { WEBSITE_URL } from '../settings/about';
import { explorerMinimumFrom, minimumOfOneFrom, scanDepthFrom, scansKeptFrom, scansKeptProblem } from '../settings/inputRules';
import { LeaveAloneRules } from '../settings/LeaveAloneRules';
import { forgetScanSummaries } from '../settings/scanHistory';
import { sectionUpdate } from '../settings/sectionUpdate';
import '../settings/settings.css';
import {
  clearCache,
  debugSwitchSync,
  forgetFingerprints,
  openLogFolder,
  openSettings,
  resetAll,
  setAnalytics,
  setDebugLogging,
  themeUpdate,
  type SettingsFigures,
} from '../settings/settingsActions';
import { hostActionLabel } from '../services/hostActions';
import type { DeletedFiles, Settings, SettingsUpdate, Theme } from '../services/settings';
import { browserStorage } from '../services/settingsStore';
import { SIZE_UNITS, type SizeUnit, type Threshold } from '../services/sizes';
import { countOf } from '../review/text';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { RadioSegments } from '../widgets/RadioSegments';
import { AgreementScreen } from './AgreementScreen';
import { PermissionScreen } from './PermissionScreen';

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

function Section({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  return (
    <section className="settings-section card" aria-label={title}>
      <h2 className="settings-section-title">
        <span className="settings-section-icon">
          <Icon size={18} />
        </span>
        {title}
      </h2>
      {children}
    </section>
  );
}

function Row({ label, description, children }: { label: string; description: ReactNode; children: ReactNode }) {
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <div className="settings-row-label">{label}</div>
        <div className="settings-row-description">{description}</div>
      </div>
      <div className="settings-row-control">{children}</div>
    </div>
  );
}

function Switch({ on, label, onChange, disabled }: { on: boolean; label: string; onChange: (on: boolean) => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      disabled={disabled}
      className={`switch${on ? ' on' : ''}`}
      onClick={() => onChange(!on)}
    >
      <span className="switch-knob" />
    </button>
  );
}

/**
 * Shows what was typed while the field has focus, so an intermediate text
 * (an empty field, "0.") can be typed through; every keystroke still stores
 * the value its rule gives, and leaving the field shows what was stored.
 */
function NumberField({
  value,
  min,
  step,
  label,
  onType,
}: {
  value: number;
  min: number;
  step: number;
  label: string;
  onType: (text: string) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      type="number"
      className="settings-number"
      aria-label={label}
      min={min}
      step={step}
      value={draft ?? String(value)}
      onChange={(event) => {
        setDraft(event.target.value);
        onType(event.target.value);
      }}
      onBlur={() => setDraft(null)}
    />
  );
}

/** A whole number of at least 1, followed by what it counts. */
function CountField({
  value,
  label,
  unit,
  onType,
}: {
  value: number;
  label: string;
  unit: string;
  onType: (text: string) => void;
}) {
  return (
    <div className="settings-threshold">
      <NumberField value={value} min={1} step={1} label={label} onType={onType} />
      <span className="muted">{unit}</span>
    </div>
  );
}

function ThresholdField({
  threshold,
  min,
  step,
  label,
  rule,
  onChange,
}: {
  threshold: Threshold;
  min: number;
  step: number;
  label: string;
  rule: (text: string) => number;
  onChange: (threshold: Threshold) => void;
}) {
  return (
    <div className="settings-threshold">
      <NumberField
        value={threshold.value}
        min={min}
        step={step}
        label={label}
        onType={(text) => onChange({ value: rule(text), unit: threshold.unit })}
      />
      <select
        className="settings-unit"
        aria-label={`${label} unit`}
        value={threshold.unit}
        onChange={(event) => onChange({ value: threshold.value, unit: event.target.value as SizeUnit })}
      >
        {SIZE_UNITS.map((unit) => (
          <option key={unit} value={unit}>
            {unit}
          </option>
        ))}
      </select>
    </div>
  );
}

/** The first-run screens replayed over the settings; nothing is stored. */
function OnboardingTest({ onClose }: { onClose: () => void }) {
  const [step, setStep] = useState<'permission' | 'agreement'>('permission');
  return (
    <div className="onboarding-overlay" role="dialog" aria-modal="true" aria-label="Test Onboarding Flow">
      <button type="button" className="onboarding-close" aria-label="Close" onClick={onClose}>
        ✕
      </button>
      {step === 'permission' ? (
        <PermissionScreen onGranted={() => setStep('agreement')} />
      ) : (
        <AgreementScreen onAccept={onClose} />
      )}
    </div>
  );
}

const LOADING = 'Loading...';

const THEMES: ReadonlyArray<{ theme: Theme; label: string; icon: LucideIcon }> = [
  { theme: 'dark', label: 'Dark', icon: Moon },
  { theme: 'light', label: 'Light', icon: Sun },
  { theme: 'system', label: 'System', icon: Monitor },
];

const DELETED_FILES: ReadonlyArray<{ choice: DeletedFiles; label: string }> = [
  { choice: 'trash', label: 'Move to Trash' },
  { choice: 'permanent', label: 'Delete permanently' },
];

export function SettingsScreen({ settings, updateSettings, resetSettings, isDevMode, onBack }: SettingsScreenProps) {
  const [figures, setFigures] = useState<SettingsFigures>({
    cacheCount: 0,
    logPath: null,
    version: null,
    debugLogging: null,
  });
  const [testingOnboarding, setTestingOnboarding] = useState(false);
  const [fingerprintsNote, setFingerprintsNote] = useState<string | null>(null);
  const [confirmingReset, setConfirmingReset] = useState(false);
  const cancelReset = useCallback(() => setConfirmingReset(false), []);
  const [forgotten, setForgotten] = useState<string | null>(null);
  const [scansKeptNote, setScansKeptNote] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    openSettings(browserStorage(), (change) => {
      if (live) setFigures((current) => ({ ...current, ...change }));
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    const sync = debugSwitchSync(settings, figures.debugSwitch);
    if (sync) updateSettings(sync);
    // Once per answer of the switch, not on every change of the record.
  }, [figures.debugSwitch]);

  const setFigure = (change: Partial<SettingsFigures>) => setFigures((current) => ({ ...current, ...change }));
  const { diskExplorer, general } = settings;
  const theme = general.theme;
  const debugOn = general.debugLogging;
  const openLogs = hostActionLabel('Open', 'Open the log folder in the file manager', isBrowserMode());
  const debugPending = figures.debugLogging !== null && figures.debugLogging !== debugOn;

  const flagSwitch = (label: string, on: boolean, change: (on: boolean) => SettingsUpdate) => (
    <Switch on={on} label={label} onChange={(next) => updateSettings(change(next))} />
  );

  const minimumRow = (section: 'largeFiles' | 'duplicates', label: string, description: string, fieldLabel: string) => (
    <Row label={label} description={description}>
      <ThresholdField
        threshold={settings[section].minSize}
        min={1}
        step={1}
        label={fieldLabel}
        rule={minimumOfOneFrom}
        onChange={(minSize) => updateSettings(sectionUpdate(settings, section, { minSize }))}
      />
    </Row>
  );

  return (
    <div className="screen settings-screen">
      <header className="settings-header" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
        <button type="button" className="btn btn-ghost settings-back" onClick={onBack}>
          <ChevronLeft size={18} />
          Back
        </button>
        <h1 className="settings-title">Settings</h1>
      </header>

      <div className="settings-sections">
        <Section icon={Palette} title="Appearance">
          <Row label="Theme" description="Choose light or dark mode, or follow the system">
            <div className="segmented" role="group" aria-label="Theme">
              {THEMES.map(({ theme: choice, label, icon: Icon }) => (
                <button
                  key={choice}
                  type="button"
                  className={`segment${theme === choice ? ' active' : ''}`}
                  aria-pressed={theme === choice}
                  onClick={() => updateSettings(themeUpdate(settings, choice))}
                >
                  <Icon size={15} /> {label}
                </button>
              ))}
            </div>
          </Row>
        </Section>

        <Section icon={MapIcon} title="Disk Explorer">
          <Row label="Minimum File Size" description="Files smaller than this will be grouped">
            <ThresholdField
              threshold={diskExplorer.minFileSize}
              min={0.01}
              step={0.1}
              label="Explorer minimum file size"
              rule={explorerMinimumFrom}
              onChange={(minFileSize) => updateSettings(sectionUpdate(settings, 'diskExplorer', { minFileSize }))}
            />
          </Row>
          <Row label="Maximum Scan Depth" description="How deep to scan folder hierarchies">
            <CountField
              value={diskExplorer.maxDepth}
              label="Maximum scan depth"
              unit="levels"
              onType={(text) => updateSettings(sectionUpdate(settings, 'diskExplorer', { maxDepth: scanDepthFrom(text) }))}
            />
          </Row>
        </Section>

        <Section icon={ChartColumn} title="Large Files">
          {minimumRow('largeFiles', 'Minimum Size', 'Files larger than this will be shown', 'Large file minimum size')}
        </Section>

        <Section icon={Copy} title="Duplicates">
          {minimumRow('duplicates', 'Minimum File Size', 'Only check files larger than this', 'Duplicate minimum file size')}
          <Row
            label="Remember file fingerprints to speed up later scans"
            description="Files unchanged since an earlier scan are not read again"
          >
            {flagSwitch('Remember file fingerprints to speed up later scans', settings.duplicates.rememberFingerprints, (on) =>
              sectionUpdate(settings, 'duplicates', { rememberFingerprints: on }),
            )}
          </Row>
          <Row label="File Fingerprints" description={fingerprintsNote ?? 'Remembered in the cache folder'}>
            <button
              type="button"
              className="btn btn-small btn-danger"
              onClick={() => void forgetFingerprints().then(setFingerprintsNote)}
            >
              Forget them now
            </button>
          </Row>
        </Section>

        <Section icon={EyeOff} title="Leave alone">
          <LeaveAloneRules />
        </Section>

        <Section icon={Trash2} title="Cleaning">
          <Row
            label="Deleted Files"
            description="Where cleaned duplicates and large files go. Junk is always removed permanently: emptying caches into the Trash would free nothing."
          >
            <RadioSegments
              label="Deleted files"
              choices={DELETED_FILES}
              value={general.deletedFiles}
              onChoose={(choice) => updateSettings(sectionUpdate(settings, 'general', { deletedFiles: choice }))}
            />
          </Row>
        </Section>

        <Section icon={Database} title="Cache">
          <Row label="Cache Scans" description="Persist scan cache for faster reloads">
            {flagSwitch('Cache Scans', general.devModeEnabled, (on) => sectionUpdate(settings, 'general', { devModeEnabled: on }))}
          </Row>
          <Row
            label="Cached Scans"
            description={figures.cacheCount > 0 ? countOf(figures.cacheCount, 'cached scan') : 'No cached scans'}
          >
            <button
              type="button"
              className="btn btn-small btn-danger"
              disabled={figures.cacheCount === 0}
              onClick={() => clearCache(browserStorage(), setFigure)}
            >
              Clear
            </button>
          </Row>
        </Section>

        {isDevMode && (
          <Section icon={FlaskConical} title="Development">
            <Row label="Demo Mode" description="Use mock data for screenshots and recordings">
              {flagSwitch('Demo Mode', general.demoModeEnabled, (on) => sectionUpdate(settings, 'general', { demoModeEnabled: on }))}
            </Row>
            <Row label="Treemap Debug Panel" description="Show debug info in Disk Explorer">
              {flagSwitch('Treemap Debug Panel', diskExplorer.showDebugPanel, (on) =>
                sectionUpdate(settings, 'diskExplorer', { showDebugPanel: on }),
              )}
            </Row>
            <Row label="Test Onboarding Flow" description="Test permissions and EULA screens">
              <button type="button" className="btn btn-small" onClick={() => setTestingOnboarding(true)}>
                Test
              </button>
            </Row>
          </Section>
        )}

        <Section icon={Shield} title="Privacy">
          <Row label="Share Analytics" description="Help improve Pelmora by sharing anonymous usage data">
            <Switch
              on={general.analyticsEnabled}
              label="Share Analytics"
              onChange={(on) => void setAnalytics(on, settings, updateSettings)}
            />
          </Row>
          <Row
            label="Remember scan summaries"
            description="Keep each Disk Explorer scan's folder sizes in your cache folder, to show what changed since"
          >
            {flagSwitch('Remember scan summaries', diskExplorer.rememberScans, (on) =>
              sectionUpdate(settings, 'diskExplorer', { rememberScans: on }),
            )}
          </Row>
          <Row
            label="Scans kept per folder"
            description={
              scansKeptNote ? (
                <span className="settings-rule-problem" role="alert">
                  {scansKeptNote}
                </span>
              ) : (
                'How many summaries of each scanned place are kept, from 1 to 100; the oldest go first'
              )
            }
          >
            <CountField
              value={diskExplorer.scansKept}
              label="Scans kept per folder"
              unit="scans"
              onType={(text) => {
                setScansKeptNote(scansKeptProblem(text));
                updateSettings(sectionUpdate(settings, 'diskExplorer', { scansKept: scansKeptFrom(text) }));
              }}
            />
          </Row>
          <Row
            label="Scan summaries"
            description={forgotten ?? `The last ${countOf(diskExplorer.scansKept, 'scan')} of each place, on this computer only`}
          >
            <button
              type="button"
              className="btn btn-small btn-danger"
              onClick={() => void forgetScanSummaries().then(setForgotten)}
            >
              Forget them now
            </button>
          </Row>
        </Section>

        <Section icon={Wrench} title="Advanced">
          <Row
            label="Debug Logging"
            description={
              <>
                Enable verbose logs for troubleshooting (includes file paths).
                {figures.debugLogging === true ? ' Debug logs: pelmora-debug.log.*' : ' Standard logs: pelmora.log.*'}
                {debugPending && <span className="settings-pending"> Takes effect after restart.</span>}
              </>
            }
          >
            <Switch
              on={debugOn}
              label="Debug Logging"
              onChange={(on) => void setDebugLogging(on, settings, updateSettings)}
            />
          </Row>
          <Row label="Log Files" description={<span className="mono settings-log-path">{figures.logPath ?? LOADING}</span>}>
            <button type="button" className="btn btn-small" title={openLogs.title} onClick={() => void openLogFolder()}>
              <FolderOpen size={15} /> {openLogs.text}
            </button>
          </Row>
          <Row label="Reset All Settings" description="Restore to defaults">
            <button type="button" className="btn btn-small btn-danger" onClick={() => setConfirmingReset(true)}>
              <RotateCcw size={15} /> Reset
            </button>
          </Row>
        </Section>

        <Section icon={Info} title="About">
          <Row label="Version" description="Include this when contacting support">
            <span className="mono">{figures.version ?? LOADING}</span>
          </Row>
          <Row label="Website" description={WEBSITE_URL.replace(/^https?:\/\//, '')}>
            <a
              className="settings-link"
              href={WEBSITE_URL}
              target="_blank"
              rel="noopener noreferrer"
              onClick={(event) => {
                event.preventDefault();
                openUrl(WEBSITE_URL).catch((error) => console.error('Failed to open website:', error));
              }}
            >
              Visit
            </a>
          </Row>
        </Section>
      </div>

      {testingOnboarding && <OnboardingTest onClose={() => setTestingOnboarding(false)} />}
      {confirmingReset && (
        <ConfirmDialog
          title="Reset all settings?"
          cancelLabel="Cancel"
          confirmLabel="Reset"
          onCancel={cancelReset}
          onConfirm={() => {
            setConfirmingReset(false);
            resetAll(resetSettings);
          }}
        >
          <p>Every setting goes back to its default. The stored scans and your agreement stay.</p>
        </ConfirmDialog>
      )}
    </div>
  );
}
