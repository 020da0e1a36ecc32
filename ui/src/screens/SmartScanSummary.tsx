import { Check, LoaderCircle, Sparkles, TriangleExclamationPoint } from 'lucide-react';
import { DRAG_REGION_ATTRIBUTE } from '../components/dragRegions';
import type { TaskState } from '../navigation/state';
import { summaryView, type Hero, type SectionRow, type SummaryAction } from '../review/summaryView';
import { createLogger } from '../services/logger';
import type { Settings } from '../services/settings';
import type { TaskActions } from '../tasks/actions';
import { ErrorBanner } from '../widgets/Banners';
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
  const view = summaryView(tasks, settings.largeFiles.minSize);

  return (
    <div className="screen summary-screen">
      <header className="summary-header" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
        <button type="button" className="ui-back" onClick={actions.goHome}>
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
        <div className="summary-rows">
          {view.rows.map((row) => (
            <SectionRowButton key={row.section} row={row} onOpen={() => actions.openSection(row.section)} />
          ))}
        </div>
        <ActionArea action={view.action} cleaning={tasks.cleaning} actions={actions} />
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
              <Dots /> Scanning
            </>
          ) : row.activity === 'cleaning' ? (
            <>
              <Dots /> Cleaning
            </>
          ) : (
            row.found
          )}
        </span>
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
      {busy && <span className="summary-row-progress" aria-hidden="true" />}
    </button>
  );
}

function ActionArea({ action, cleaning, actions }: { action: SummaryAction; cleaning: boolean; actions: TaskActions }) {
  switch (action.kind) {
    case 'none':
      return null;
    case 'done':
      return (
        <div className="summary-actions">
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
            onClick={actions.cleanAll}
          >
            {cleaning ? (
              <>
                <LoaderCircle size={18} className="summary-spin" aria-hidden="true" /> Cleaning...
              </>
            ) : (
              action.label
            )}
          </button>
        </div>
      );
  }
}
