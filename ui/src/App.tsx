// The root component: start-up, the navigation state, and the choice of the
// one screen to show.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText, getVersion, invoke } from './bridge';
import { DragStrip } from './widgets/DragStrip';
import { selectScreen } from './navigation/screenSelection';
import { runStartup, EULA_KEY } from './navigation/startup';
import { initialTaskState, returnHome, type TaskState } from './navigation/state';
import { startAnalytics, trackEvent } from './services/analytics';
import { isDemoMode } from './services/demoMode';
import { createLogger } from './services/logger';
import { DEFAULT_SETTINGS } from './services/settings';
import { browserStorage, useSettingsStore } from './services/settingsStore';
import { useScanCache } from './services/useScanCache';
import { createTaskActions } from './tasks/actions';
import type { TaskContext } from './tasks/context';
import { AgreementScreen } from './screens/AgreementScreen';
import { DiskExplorer } from './screens/DiskExplorer';
import { DuplicatesReview } from './screens/DuplicatesReview';
import { ExplorerLoadingPage } from './screens/ExplorerLoadingPage';
import { HomeScreen } from './screens/HomeScreen';
import { JunkReview } from './screens/JunkReview';
import { LargeFilesReview } from './screens/LargeFilesReview';
import { PermissionScreen } from './screens/PermissionScreen';
import { SettingsScreen } from './screens/SettingsScreen';
import { SmartScanSummary } from './screens/SmartScanSummary';
import { StartupPage } from './screens/StartupPage';

const log = createLogger('App');

interface Boot {
  starting: boolean;
  failure: string | null;
  version: string | null;
  hasFullDiskAccess: boolean;
  agreementAccepted: boolean;
}

const BOOTING: Boot = {
  starting: true,
  failure: null,
  version: null,
  hasFullDiskAccess: false,
  agreementAccepted: false,
};

async function startAnalyticsWithVersion(version: string | null, events: 'app_opened' | 'eula_accepted'): Promise<void> {
  try {
    const distinctId = await invoke<string>('get_hardware_info');
    const appVersion = version ?? (await getVersion());
    await startAnalytics(distinctId);
    if (events === 'eula_accepted') trackEvent('eula_accepted');
    trackEvent('app_opened', { version: appVersion });
  } catch (error) {
    log.warn(`Failed to initialize analytics: ${errorText(error)}`);
  }
}

export function App() {
  const store = useSettingsStore();
  const { settings, updateSettings, resetSettings, showSettings, setShowSettings, isDevMode } = store;
  const [boot, setBoot] = useState<Boot>(BOOTING);
  const [tasks, setTasks] = useState<TaskState>(initialTaskState);

  // Latest values for the task actions, which outlive any one render.
  const tasksRef = useRef(tasks);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const demoRef = useRef(false);
  demoRef.current = isDemoMode(isDevMode, settings);

  const cache = useScanCache(settings.general.devModeEnabled);

  const update = useCallback((change: (state: TaskState) => TaskState) => {
    tasksRef.current = change(tasksRef.current);
    setTasks(tasksRef.current);
  }, []);

  const goHome = useCallback(() => update(returnHome), [update]);

  const actions = useMemo(() => {
    const ctx: TaskContext = {
      getState: () => tasksRef.current,
      update,
      getSettings: () => settingsRef.current,
      updateSettings,
      isDemoMode: () => demoRef.current,
      cache,
      log,
    };
    return createTaskActions(ctx, goHome);
  }, [update, updateSettings, cache, goHome]);

  const start = useCallback(async () => {
    setBoot(BOOTING);
    const outcome = await runStartup({
      getVersion,
      checkFullDiskAccess: () => invoke('check_full_disk_access'),
      storage: browserStorage(),
      log,
    });
    setBoot({ ...outcome, starting: outcome.failure !== null });
    if (outcome.failure === null && settingsRef.current.general.analyticsEnabled) {
      void startAnalyticsWithVersion(outcome.version, 'app_opened');
    }
  }, []);

  useEffect(() => {
    void start();
  }, [start]);

  const acceptAgreement = useCallback(
    (shareAnalytics: boolean) => {
      try {
        browserStorage()?.setItem(EULA_KEY, 'true');
      } catch (error) {
        console.error('Failed to store the agreement:', error);
      }
      const general = settingsRef.current.general;
      updateSettings({
        general: { ...DEFAULT_SETTINGS.general, ...general, analyticsEnabled: shareAnalytics, analyticsConsentShown: true },
      });
      // Analytics first, so the run's own "scan_started" is not lost; it never
      // fails, so the scan starts either way, straight from this screen.
      const proceed = () => {
        setBoot((current) => ({ ...current, agreementAccepted: true }));
        actions.startSmartScan();
      };
      if (shareAnalytics) void startAnalyticsWithVersion(boot.version, 'eula_accepted').then(proceed);
      else proceed();
    },
    [actions, boot.version, updateSettings],
  );

  const screen = selectScreen({
    starting: boot.starting,
    hasFullDiskAccess: boot.hasFullDiskAccess,
    agreementAccepted: boot.agreementAccepted,
    showSettings,
    explorerScanning: tasks.explorerScanning,
    hasResult: tasks.hasResult,
    selectedTask: tasks.selectedTask,
    hasExplorerResult: tasks.explorerResult !== null,
    explorerFailed: tasks.error !== null,
    smartScan: tasks.smartScan,
  });

  const taskProps = { tasks, actions, settings };
  let content;
  switch (screen) {
    case 'startup':
      content = <StartupPage failure={boot.failure} onRetry={() => void start()} />;
      break;
    case 'permission':
      content = <PermissionScreen onGranted={() => setBoot((current) => ({ ...current, hasFullDiskAccess: true }))} />;
      break;
    case 'agreement':
      content = <AgreementScreen onAccept={acceptAgreement} />;
      break;
    case 'settings':
      content = (
        <SettingsScreen
          settings={settings}
          updateSettings={updateSettings}
          resetSettings={resetSettings}
          isDevMode={isDevMode}
          onBack={() => setShowSettings(false)}
        />
      );
      break;
    case 'explorer-loading':
      content = <ExplorerLoadingPage progress={tasks.progress} onCancel={actions.cancelExplorerScan} />;
      break;
    case 'disk-explorer':
      content = <DiskExplorer {...taskProps} showDebugPanel={isDevMode && settings.diskExplorer.showDebugPanel} />;
      break;
    case 'junk-review':
      content = <JunkReview {...taskProps} />;
      break;
    case 'duplicates-review':
      content = <DuplicatesReview {...taskProps} />;
      break;
    case 'large-files-review':
      content = <LargeFilesReview {...taskProps} />;
      break;
    case 'smart-scan-summary':
      content = <SmartScanSummary {...taskProps} />;
      break;
    case 'home':
      content = (
        <HomeScreen
          onOpenSettings={() => setShowSettings(true)}
          onSmartScan={actions.startSmartScan}
          onDiskExplorer={actions.openExplorer}
          notice={tasks.homeNotice}
        />
      );
      break;
  }

  return (
    <>
      <DragStrip />
      <main className="app-main">{content}</main>
    </>
  );
}
