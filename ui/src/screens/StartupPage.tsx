import { DRAG_REGION_ATTRIBUTE } from '../widgets/dragRegions';

export interface StartupPageProps {
  /** Why start-up could not finish (the native side was out of reach), or null while it runs. */
  failure: string | null;
  onRetry: () => void;
}

export function StartupPage({ failure, onRetry }: StartupPageProps) {
  return (
    <div className="screen screen-centered" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
      {failure === null ? (
        <>
          <div className="spinner" role="status" aria-label="Starting" />
          <p className="muted">Starting Pelmora...</p>
        </>
      ) : (
        <div className="card placeholder" role="alert">
          <h1>Pelmora could not start</h1>
          <p className="error-text">{failure}</p>
          <button type="button" className="btn btn-primary" onClick={onRetry}>
            Try Again
          </button>
        </div>
      )}
    </div>
  );
}
