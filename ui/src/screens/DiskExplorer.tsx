import { ComingSoon } from '../components/ComingSoon';
import type { TaskState } from '../navigation/state';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';

export interface DiskExplorerProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
  /** Only when the build is a development build and the setting is on. */
  showDebugPanel: boolean;
}

export function DiskExplorer({ actions }: DiskExplorerProps) {
  return (
    <ComingSoon title="Disk Explorer">
      <button type="button" className="btn" onClick={actions.goHome}>
        ← Back
      </button>
    </ComingSoon>
  );
}
