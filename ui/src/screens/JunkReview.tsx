import { ComingSoon } from '../components/ComingSoon';
import type { TaskState } from '../navigation/state';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';

export interface JunkReviewProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

export function JunkReview({ actions }: JunkReviewProps) {
  return (
    <ComingSoon title="Junk Files">
      <button type="button" className="btn" onClick={() => actions.backToSummary('junk')}>
        ← Back
      </button>
    </ComingSoon>
  );
}
