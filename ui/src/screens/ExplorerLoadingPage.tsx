import { ComingSoon } from '../components/ComingSoon';
import type { ScanProgress } from '../types/records';

export interface ExplorerLoadingPageProps {
  progress: ScanProgress | null;
  /** Closes the page; shows the cached result of the target, or returns home. */
  onCancel: () => void;
}

export function ExplorerLoadingPage({ onCancel }: ExplorerLoadingPageProps) {
  return (
    <ComingSoon title="Mapping Your Disk...">
      <button type="button" className="btn" onClick={onCancel}>
        Cancel
      </button>
    </ComingSoon>
  );
}
