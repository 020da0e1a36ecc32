import { ComingSoon } from '../components/ComingSoon';
import type { TaskState } from '../navigation/state';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';

export interface SmartScanSummaryProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

export function SmartScanSummary({ actions }: SmartScanSummaryProps) {
  return (
    <ComingSoon title="Smart Scan">
      <button type="button" className="btn" onClick={actions.goHome}>
        ← Back
      </button>
    </ComingSoon>
  );
}
