import { FolderOpen } from 'lucide-react';
import { errorText, invoke, isBrowserMode } from '../bridge';
import { hostActionLabel } from '../services/hostActions';
import type { Logger } from '../services/logger';

/** Shows the file in the file manager; the row it sits in is not toggled. */
export function RevealButton({ path, log, tabIndex }: { path: string; log: Logger; tabIndex?: number }) {
  const reveal = (event: React.MouseEvent) => {
    event.stopPropagation();
    invoke('reveal_in_finder', { path }).catch((error: unknown) => log.warn(`Failed to reveal in Finder: ${errorText(error)}`));
  };
  const label = hostActionLabel('Reveal', 'Show in the file manager', isBrowserMode());
  return (
    <button type="button" className="ui-reveal" title={label.title} aria-label={label.text} tabIndex={tabIndex} onClick={reveal}>
      <FolderOpen size={14} aria-hidden="true" />
      <span className="ui-reveal-text">{label.text}</span>
    </button>
  );
}
