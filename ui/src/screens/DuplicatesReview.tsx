import { ComingSoon } from '../components/ComingSoon';
import type { TaskState } from '../navigation/state';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';

export interface DuplicatesReviewProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

export function DuplicatesReview({ actions }: DuplicatesReviewProps) {
  return (
    <ComingSoon title="Duplicates">
      <button type="button" className="btn" onClick={() => actions.backToSummary('duplicates')}>
        ← Back
      </button>
    </ComingSoon>
  );
}
