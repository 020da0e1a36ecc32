import { Check, LoaderCircle, RotateCcw, Sparkles, TriangleExclamationPoint } from 'lucide-react';
import { useCallback, useState } from 'react';
import { DRAG_REGION_ATTRIBUTE } from '../widgets/dragRegions';
import type { TaskState } from '../navigation/state';
import { confirmationLines } from '../review/cleanupOutcome';
import { figuresTracker } from '../review/figures';
import type { ProgressView } from '../review/scanProgress';
import { summaryView, type Hero, type SectionRow, type SummaryAction, type UndoView } from '../review/summaryView';
import { createLogger } from '../services/logger';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';
import { ErrorBanner, UnreadableNotice } from '../widgets/Banners';
import { SCAN_CANCELLED } from '../tasks/smartScan';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { SectionIcon } from '../widgets/SectionIcon';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import '../widgets/widgets.css';
import '../widgets/pages.css';

export interface SmartScanSummaryProps {
  tasks: TaskState;
  actions: TaskActions;
  settings: Settings;
}

const log = createLogger('ScanEverything');

export function SmartScanSummary({ tasks, actions, settings }: SmartScanSummaryProps) {
  useFirstDisplay(() => log.info('Smart Scan results page viewed'));
  // Drawn again on every progress report: the figures follow the answers and selections only.
  const [figuresOf] = useState(figuresTracker);
  const view = summaryView(tasks, settings.largeFiles.minSize, figuresOf(tasks.smartScan));

  return (
    <div className="screen summary-screen">
      <header className="summary-header" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
        <button type="button" className="ui-back" onClick={actions.leaveSmartScan}>
          ← Back
        </button>
        <h1 className="summary-title">
          <Sparkles size={22} className="summary-title-icon" aria-hidden="true" />
          Smart Scan
        </h1>
      </header>
      <ErrorBanner error={tasks.error} />

      <div className="summary-content">
        <HeroArea hero={view.hero} />
        <UnreadableNotice notice={view.unreadable} />
        <div className="summary-rows">
          {view.rows.map((row) =>
            row.activity === 'failed' ? (
              <FailedSectionRow key={row.section} row={row} onRetry={() => actions.retryPhase(row.section)} />
            ) : (
              <SectionRowButton key={row.section} row={row} onOpen={() => actions.openSection(row.section)} />
            ),
          )}
        </div>
        <ActionArea
          action={view.action}
          cleaning={tasks.cleaning}
          actions={actions}
          confirmation={() => confirmationLines(tasks.smartScan, settings.general.deletedFiles)}
        />
      </div>
    </div>
  );
}

function HeroArea({ hero }: { hero: Hero }) {
  switch (hero.kind) {
    case 'cleaning':
      return (
        <div className="summary-hero" aria-live="polite">
          <LoaderCircle size={44} className="summary-spin" aria-hidden="true" />
          <div className="summary-hero-figure">Cleaning...</div>
        </div>
      );
    case 'cleaned':
      return (
        <div className="summary-hero" aria-live="polite">
          <div className="summary-hero-badge summary-hero-badge-done">
            <Check size={30} aria-hidden="true" />
          </div>
          <div className="summary-hero-figure">{hero.text}</div>
          {hero.failures && <div className="summary-hero-failures">{hero.failures}</div>}
          {hero.trash && <div className="summary-hero-sub summary-trash-note">{hero.trash}</div>}
        </div>
      );
    case 'complete':
      return (
        <div className="summary-hero" aria-live="polite">
          <div className="summary-hero-badge">
            <Sparkles size={30} aria-hidden="true" />
          </div>
          <div className="summary-hero-figure">{hero.found}</div>
          <div className="summary-hero-sub">{hero.selected}</div>
        </div>
      );
    case 'scanning':
      return (
        <div className="summary-hero" aria-live="polite">
          <div className="summary-rings" aria-hidden="true">
            <span />
            <span />
            <span />
            <Sparkles size={26} />
          </div>
          <div className="summary-hero-figure summary-hero-figure-live">{hero.found}</div>
        </div>
      );
  }
}

function Dots() {
  return (
    <span className="summary-dots" aria-hidden="true">
      <i />
      <i />
      <i />
    </span>
  );
}

function ScanProgressLines({ progress }: { progress: ProgressView }) {
  return (
    <span className="summary-progress" data-testid="scan-progress">
      <span className="summary-progress-files">{progress.files}</span>
      {progress.hashing && (
        <span className="summary-progress-hashing">
          <span
            className="summary-progress-bar"
            role="progressbar"
            aria-label="Compared so far"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={progress.hashing.percent}
          >
            <span style={{ width: `${progress.hashing.percent}%` }} />
          </span>
          {progress.hashing.text}
        </span>
      )}
      {progress.reading && <span className="summary-progress-reading">{progress.reading}</span>}
      {progress.folder && (
        <span className="summary-progress-folder" title={progress.folder}>
          {progress.folder}
        </span>
      )}
    </span>
  );
}

/** A phase that failed: its error in place of figures, and a way to scan it again. */
function FailedSectionRow({ row, onRetry }: { row: SectionRow; onRetry: () => void }) {
  return (
    <div
      className="summary-row summary-row-scan-failed"
      style={{ ['--section-color' as string]: row.color }}
      data-section={row.section}
      role="group"
      aria-label={row.title}
    >
      <span className="summary-row-icon">
        <SectionIcon section={row.section} size={22} />
      </span>
      <span className="summary-row-text">
        <span className="summary-row-title">{row.title}</span>
        <span className="summary-row-line summary-row-error" role="alert">
          <TriangleExclamationPoint size={14} aria-hidden="true" />
          <span>{row.failure === SCAN_CANCELLED ? SCAN_CANCELLED : `Scan failed: ${row.failure}`}</span>
        </span>
      </span>
      {row.canRetry && (
        <button type="button" className="btn summary-retry" onClick={onRetry}>
          <RotateCcw size={15} aria-hidden="true" />
          Try again
        </button>
      )}
    </div>
  );
}

function SectionRowButton({ row, onOpen }: { row: SectionRow; onOpen: () => void }) {
  const busy = row.activity !== 'idle';
  return (
    <button
      type="button"
      className={`summary-row${busy ? ' summary-row-busy' : ''}`}
      style={{ ['--section-color' as string]: row.color }}
      disabled={busy}
      data-section={row.section}
      onClick={onOpen}
    >
      <span className="summary-row-icon">
        {row.activity === 'cleaning' ? (
          <LoaderCircle size={22} className="summary-spin" aria-hidden="true" />
        ) : (
          <SectionIcon section={row.section} size={22} />
        )}
        {row.reviewed && row.activity === 'idle' && (
          <span className="summary-row-reviewed" title="Reviewed">
            <Check size={10} strokeWidth={3.5} aria-hidden="true" />
          </span>
        )}
      </span>
      <span className="summary-row-text">
        <span className="summary-row-title">{row.title}</span>
        <span className="summary-row-line">
          {row.activity === 'scanning' ? (
            <>
              <Dots /> Scanning...
            </>
          ) : row.activity === 'waiting' ? (
            'Waiting to scan'
          ) : row.activity === 'cleaning' ? (
            <>
              <Dots /> Cleaning
            </>
          ) : (
            row.found
          )}
        </span>
        {row.progress && <ScanProgressLines progress={row.progress} />}
      </span>
      {!busy && (
        <span className="summary-row-side">
          {row.cleaned ? (
            <>
              {row.cleaned.deleted && (
                <span className="summary-row-cleaned">
                  <Check size={16} aria-hidden="true" />
                  {row.cleaned.deleted}
                </span>
              )}
              {row.cleaned.restored && (
                <span className="summary-row-restored">
                  <RotateCcw size={16} aria-hidden="true" />
                  Restored
                </span>
              )}
              {row.cleaned.failed && (
                <span className="summary-row-failed">
                  <TriangleExclamationPoint size={16} aria-hidden="true" />
                  {row.cleaned.failed}
                </span>
              )}
            </>
          ) : (
            <>
              <span className="summary-row-selected">{row.selected}</span>
              <span className="summary-row-selected-label">selected</span>
            </>
          )}
        </span>
      )}
      {(row.activity === 'scanning' || row.activity === 'cleaning') && (
        <span className="summary-row-progress" aria-hidden="true" />
      )}
    </button>
  );
}

interface ActionAreaProps {
  action: SummaryAction;
  cleaning: boolean;
  actions: TaskActions;
  /** What the cleanup will do, section by section, read when the dialog opens. */
  confirmation: () => string[];
}

function ActionArea({ action, cleaning, actions, confirmation }: ActionAreaProps) {
  const [confirming, setConfirming] = useState<string[] | null>(null);
  const cancel = useCallback(() => setConfirming(null), []);
  switch (action.kind) {
    case 'none':
      return null;
    case 'cancel':
      return (
        <div className="summary-actions">
          <button type="button" className="btn summary-main-button" onClick={actions.cancelSmartScan}>
            Cancel
          </button>
        </div>
      );
    case 'done':
      return (
        <div className="summary-actions">
          {action.undo && <UndoArea undo={action.undo} onUndo={actions.undoCleanup} />}
          <button type="button" className="btn btn-primary summary-main-button" onClick={actions.goHome}>
            Done
          </button>
        </div>
      );
    case 'start-review':
      return (
        <div className="summary-actions">
          <p className="summary-hint">Review each section, pick what goes, and free up space.</p>
          <button type="button" className="btn btn-primary summary-main-button" onClick={actions.startReview}>
            Start Review
          </button>
        </div>
      );
    case 'continue-review':
      return (
        <div className="summary-actions">
          <button type="button" className="btn btn-primary summary-main-button" onClick={actions.startReview}>
            Continue Review
          </button>
        </div>
      );
    case 'nothing-selected':
      return (
        <div className="summary-actions">
          <p className="summary-hint">Nothing selected to clean</p>
        </div>
      );
    case 'clean':
      return (
        <div className="summary-actions">
          <button
            type="button"
            className="btn btn-primary summary-main-button"
            disabled={cleaning}
            onClick={() => setConfirming(confirmation())}
          >
            {cleaning ? (
              <>
                <LoaderCircle size={18} className="summary-spin" aria-hidden="true" /> Cleaning...
              </>
            ) : (
              action.label
            )}
          </button>
          {confirming && (
            <ConfirmDialog
              title="Clean these files?"
              cancelLabel="Cancel"
              confirmLabel="Clean"
              onCancel={cancel}
              onConfirm={() => {
                setConfirming(null);
                actions.cleanAll();
              }}
            >
              <ul className="summary-confirm-lines">
                {confirming.map((line) => (
                  <li key={line}>{line}</li>
                ))}
              </ul>
            </ConfirmDialog>
          )}
        </div>
      );
  }
}

function UndoArea({ undo, onUndo }: { undo: UndoView; onUndo: () => void }) {
  if (undo.status !== 'done') {
    return (
      <button type="button" className="btn summary-undo-button" disabled={undo.status === 'restoring'} onClick={onUndo}>
        {undo.status === 'restoring' ? (
          <LoaderCircle size={16} className="summary-spin" aria-hidden="true" />
        ) : (
          <RotateCcw size={16} aria-hidden="true" />
        )}
        {undo.status === 'restoring' ? 'Restoring...' : 'Undo'}
      </button>
    );
  }
  return (
    <div className="summary-undo-outcome" role="status">
      {undo.restored && (
        <div className="summary-undo-restored">
          <Check size={16} aria-hidden="true" />
          {undo.restored}
        </div>
      )}
      {undo.failed && (
        <div className="summary-undo-failed">
          <TriangleExclamationPoint size={16} aria-hidden="true" />
          <span>{undo.failed}</span>
          {undo.failures.length > 0 && (
            <details className="ui-banner-details">
              <summary>Show details</summary>
              <ul>
                {undo.failures.map((line, index) => (
                  <li key={index}>{line}</li>
                ))}
              </ul>
            </details>
          )}
        </div>
      )}
    </div>
  );
}
