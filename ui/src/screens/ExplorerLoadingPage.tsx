// Shown while the explorer scan runs: the native progress reports, and a way out.
import { Map as MapIcon } from 'lucide-react';
import { useEffect } from 'react';
import { preloadTreemap } from '../charts/TreemapChart';
import { DRAG_REGION_ATTRIBUTE } from '../widgets/dragRegions';
import { progressFigures, progressPercent, scanningPath } from '../explorer/figures';
import '../explorer/explorer.css';
import type { ScanProgress } from '../types/records';

export interface ExplorerLoadingPageProps {
  progress: ScanProgress | null;
  /** Closes the page; shows the cached result of the target, or returns home. */
  onCancel: () => void;
}

export function ExplorerLoadingPage({ progress, onCancel }: ExplorerLoadingPageProps) {
  useEffect(preloadTreemap, []);
  const percent = progress ? progressPercent(progress) : 0;
  return (
    <div className="screen screen-centered explorer-loading" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
      <div className="loading-rings" aria-hidden="true">
        <span className="ring" />
        <span className="ring" />
        <span className="ring" />
        <MapIcon size={40} className="loading-icon" />
      </div>
      <h1 className="loading-title">Mapping Your Disk...</h1>

      {progress ? (
        <div className="loading-progress">
          <div
            className="progress-track"
            role="progressbar"
            aria-label="Scan progress"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(percent)}
          >
            <div className="progress-fill" style={{ width: `${percent}%` }} />
          </div>
          <div className="progress-percent">{Math.round(percent)}%</div>
          <div className="progress-current" title={progress.current_file || progress.current_folder}>
            <span className="muted">Scanning:</span> <span className="mono">{scanningPath(progress)}</span>
          </div>
          <div className="progress-figures">
            {progressFigures(progress).map((text, index) => (
              <span key={index}>{text}</span>
            ))}
          </div>
        </div>
      ) : (
        <div className="loading-progress">
          <div className="progress-track indeterminate" role="progressbar" aria-label="Initializing">
            <div className="progress-fill" />
          </div>
          <div className="muted">Initializing...</div>
        </div>
      )}

      <button type="button" className="btn" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}
