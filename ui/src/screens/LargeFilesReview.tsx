import { ComingSoon } from '../components/ComingSoon';
import type { TaskState } from '../navigation/state';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';

export interface LargeFilesReviewProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

export function LargeFilesReview({ actions }: LargeFilesReviewProps) {
  return (
    <ComingSoon title="Large Files">
      <button type="button" className="btn" onClick={() => actions.backToSummary('large-files')}>
        ← Back
      </button>
    </ComingSoon>
  );
}
