import { ChevronRight, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { LICENSE_AGREEMENT, PRIVACY_POLICY, type LegalDocument } from '../legal/documents';
import { analyticsConfigured, trackEvent } from '../services/analytics';
import { createLogger } from '../services/logger';
import { Logo } from '../widgets/Logo';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import '../widgets/widgets.css';
import '../widgets/pages.css';

export interface AgreementScreenProps {
  /** "Get Started": the root stores the flag and the analytics choice, then starts a Smart Scan. */
  onAccept: (shareAnalytics: boolean) => void;
  /** Whether this build can send usage data at all. */
  canShare?: boolean;
}

const log = createLogger('EULA');

export function AgreementScreen({ onAccept, canShare = analyticsConfigured() }: AgreementScreenProps) {
  const [agreed, setAgreed] = useState(false);
  const [share, setShare] = useState(false);
  const [reading, setReading] = useState<LegalDocument | null>(null);
  const [accepting, setAccepting] = useState(false);
  // Closing a document puts the focus back on the link that opened it (the
  // form is drawn afresh, so by which document it was).
  const links = useRef(new Map<LegalDocument, HTMLButtonElement | null>());
  const lastRead = useRef<LegalDocument | null>(null);
  useEffect(() => {
    if (reading === null && lastRead.current) links.current.get(lastRead.current)?.focus();
    lastRead.current = reading;
  }, [reading]);

  useFirstDisplay(() => {
    log.info('EULA screen viewed');
    trackEvent('eula_screen_viewed');
  });

  const closeDocument = useCallback(() => setReading(null), []);

  const documentLink = (document: LegalDocument) => (
    <button
      type="button"
      className="firstrun-link"
      ref={(link) => {
        links.current.set(document, link);
      }}
      onClick={() => open(document)}
    >
      {document.title}
    </button>
  );

  const open = (document: LegalDocument) => {
    log.debug(`Viewing ${document.title}`);
    setReading(document);
  };

  return (
    <div className="screen firstrun-screen">
      {reading ? (
        <DocumentCard document={reading} onClose={closeDocument} />
      ) : (
        <div className="firstrun-card">
          <Logo size={64} />
          <h1 className="firstrun-title">Welcome to Pelmora</h1>
          <p className="firstrun-text">Please review and accept to continue</p>
          <div className="firstrun-choices">
            <label className="firstrun-choice">
              <input type="checkbox" className="ui-check" checked={agreed} onChange={(event) => setAgreed(event.target.checked)} />
              <span>
                I agree to the{' '}
                {documentLink(LICENSE_AGREEMENT)} and {documentLink(PRIVACY_POLICY)}
              </span>
            </label>
            {/* A build without an analytics key sends nothing: the choice would be empty. */}
            {canShare && (
              <label className="firstrun-choice">
                <input type="checkbox" className="ui-check" checked={share} onChange={(event) => setShare(event.target.checked)} />
                <span>Help improve Pelmora by sharing anonymous usage data</span>
              </label>
            )}
          </div>
          <button
            type="button"
            className="btn btn-primary firstrun-start"
            disabled={!agreed || accepting}
            onClick={() => {
              setAccepting(true);
              onAccept(canShare && share);
            }}
          >
            Get Started
            <ChevronRight size={18} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}

/** The document read in place of the form; Escape closes it like "Back". */
function DocumentCard({ document, onClose }: { document: LegalDocument; onClose: () => void }) {
  const text = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // The text scrolls, so it takes the focus: the arrow keys read on at once.
    text.current?.focus();
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', escape);
    return () => window.removeEventListener('keydown', escape);
  }, [onClose]);
  return (
    <article className="firstrun-document" aria-labelledby="firstrun-document-title">
      <header className="firstrun-document-head">
        <h1 id="firstrun-document-title">{document.title}</h1>
        <button type="button" className="firstrun-close" aria-label="Close" title="Close" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      <div
        className="firstrun-document-text"
        ref={text}
        tabIndex={0}
        role="region"
        aria-label={`${document.title} text`}
      >
        {document.paragraphs.map((paragraph, index) =>
          /^\d+\. /.test(paragraph) ? (
            <h2 key={index}>{paragraph}</h2>
          ) : (
            <p key={index} className={index === 0 ? 'firstrun-document-version' : undefined}>
              {paragraph}
            </p>
          ),
        )}
      </div>
      <footer className="firstrun-document-foot">
        <button type="button" className="btn" onClick={onClose}>
          Back
        </button>
      </footer>
    </article>
  );
}
