// Which single screen the root shows: the first whose condition holds.
import type { SmartScanState, TaskName } from './state';

export type ScreenId =
  | 'startup'
  | 'permission'
  | 'agreement'
  | 'settings'
  | 'explorer-loading'
  | 'disk-explorer'
  | 'junk-review'
  | 'duplicates-review'
  | 'large-files-review'
  | 'smart-scan-summary'
  | 'home';

export interface ScreenConditions {
  starting: boolean;
  hasFullDiskAccess: boolean;
  agreementAccepted: boolean;
  showSettings: boolean;
  explorerScanning: boolean;
  hasResult: boolean;
  selectedTask: TaskName | null;
  hasExplorerResult: boolean;
  /** The explorer's last scan failed: its screen shows the error in place of a result. */
  explorerFailed: boolean;
  smartScan: Pick<SmartScanState, 'phase' | 'activeDetailView' | 'junkResult' | 'duplicatesResult' | 'largeFilesResult'>;
}

function reviewScreen(smartScan: ScreenConditions['smartScan']): ScreenId {
  switch (smartScan.activeDetailView) {
    case 'junk':
      return smartScan.junkResult ? 'junk-review' : 'smart-scan-summary';
    case 'duplicates':
      return smartScan.duplicatesResult ? 'duplicates-review' : 'smart-scan-summary';
    case 'large-files':
      return smartScan.largeFilesResult ? 'large-files-review' : 'smart-scan-summary';
    default:
      return 'smart-scan-summary';
  }
}

export function selectScreen(c: ScreenConditions): ScreenId {
  if (c.starting) return 'startup';
  if (!c.hasFullDiskAccess) return 'permission';
  if (!c.agreementAccepted) return 'agreement';
  if (c.showSettings) return 'settings';
  if (c.explorerScanning) return 'explorer-loading';
  if (c.hasResult && c.selectedTask === 'disk-explorer' && (c.hasExplorerResult || c.explorerFailed)) {
    return 'disk-explorer';
  }
  if (c.hasResult && c.selectedTask === 'scan-everything' && c.smartScan.phase !== 'idle') {
    return reviewScreen(c.smartScan);
  }
  return 'home';
}
