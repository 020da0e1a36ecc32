import { ChevronRight } from 'lucide-react';
import type { ReactNode } from 'react';
import { isBrowserMode } from '../bridge';
import { DRAG_REGION_ATTRIBUTE } from './dragRegions';
import type { SectionName } from '../navigation/state';
import { formatSize } from '../services/sizes';
import { SECTION_INFO } from '../review/summaryView';
import { SectionIcon } from './SectionIcon';
import './widgets.css';

export interface ReviewFrameProps {
  section: SectionName;
  /** The selected count, already written out (with separators). */
  selectedCount: string;
  selectedSize: number;
  forwardLabel: string;
  onBack: () => void;
  onForward: () => void;
  banners: ReactNode;
  children: ReactNode;
}

/** Header, banners and body shared by the three review screens. */
export function ReviewFrame(props: ReviewFrameProps) {
  const { section, selectedCount, selectedSize, forwardLabel, onBack, onForward, banners, children } = props;
  const { title, color } = SECTION_INFO[section];
  return (
    // "Reveal on host" in browser mode needs a wider column than "Reveal".
    <div className="screen review-screen" style={isBrowserMode() ? { ['--reveal-column' as string]: '124px' } : undefined}>
      <header className="review-header" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
        <button type="button" className="ui-back" onClick={onBack}>
          ← Back
        </button>
        <h1 className="review-title">
          <span className="review-title-icon" style={{ color, background: `color-mix(in srgb, ${color} 13%, transparent)` }}>
            <SectionIcon section={section} size={20} />
          </span>
          {title}
        </h1>
        <div className="review-selection" aria-live="polite">
          <span>
            {selectedCount} {selectedCount === '1' ? 'file' : 'files'} selected
          </span>
          <span className="review-dot">•</span>
          <span className="review-selection-size">{formatSize(selectedSize)}</span>
        </div>
        <button type="button" className="btn btn-primary review-forward" onClick={onForward}>
          {forwardLabel}
          <ChevronRight size={18} aria-hidden="true" />
        </button>
      </header>
      {banners}
      <div className="review-body">{children}</div>
    </div>
  );
}

/** The centred note of a list with nothing in it. */
export function EmptyState({ picture, heading, text }: { picture: ReactNode; heading?: string; text: string }) {
  return (
    <div className="review-empty">
      <div className="review-empty-picture">{picture}</div>
      {heading && <h2>{heading}</h2>}
      <p>{text}</p>
    </div>
  );
}
