import { ChevronRight, X } from 'lucide-react';
import { useState } from 'react';
import { LICENSE_AGREEMENT, PRIVACY_POLICY, type LegalDocument } from '../legal/documents';
import { trackEvent } from '../services/analytics';
import { createLogger } from '../services/logger';
import { Logo } from '../widgets/Logo';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import '../widgets/widgets.css';
import '../widgets/pages.css';

export interface AgreementScreenProps {
  /** "Get Started": the root stores the flag and the analytics choice, then starts a Smart Scan. */
  onAccept: (shareAnalytics: boolean) => void;
}

const log = createLogger('EULA');

export function AgreementScreen({ onAccept }: AgreementScreenProps) {
  const [agreed, setAgreed] = useState(false);
  const [share, setShare] = useState(false);
  const [reading, setReading] = useState<LegalDocument | null>(null);
  const [accepting, setAccepting] = useState(false);

  useFirstDisplay(() => {
    log.info('EULA screen viewed');
    trackEvent('eula_screen_viewed');
  });

  const open = (document: LegalDocument) => {
    log.debug(`Viewing ${document.title}`);
    setReading(document);
  };

  return (
    <div className="screen firstrun-screen">
      {reading ? (
        <DocumentCard document={reading} onClose={() => setReading(null)} />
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
                <button type="button" className="firstrun-link" onClick={() => open(LICENSE_AGREEMENT)}>
                  License Agreement
                </button>{' '}
                and{' '}
                <button type="button" className="firstrun-link" onClick={() => open(PRIVACY_POLICY)}>
                  Privacy Policy
                </button>
              </span>
            </label>
            <label className="firstrun-choice">
              <input type="checkbox" className="ui-check" checked={share} onChange={(event) => setShare(event.target.checked)} />
              <span>Help improve Pelmora by sharing anonymous usage data</span>
            </label>
          </div>
          <button
            type="button"
            className="btn btn-primary firstrun-start"
            disabled={!agreed || accepting}
            onClick={() => {
              setAccepting(true);
              onAccept(share);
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

function DocumentCard({ document, onClose }: { document: LegalDocument; onClose: () => void }) {
  return (
    <article className="firstrun-document" aria-labelledby="firstrun-document-title">
      <header className="firstrun-document-head">
        <h1 id="firstrun-document-title">{document.title}</h1>
        <button type="button" className="firstrun-close" aria-label="Close" title="Close" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      <div className="firstrun-document-text">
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
