import { EyeOff } from 'lucide-react';
import { useState } from 'react';
import { errorText } from '../bridge';
import type { Logger } from '../services/logger';
import { alwaysLeaveAlone } from '../services/userRules';

type Saving = { state: 'idle' } | { state: 'saving' } | { state: 'done' } | { state: 'failed'; error: string };

/**
 * "Always leave alone": the file or folder joins the excluded folders, so no
 * later scan lists it and no cleanup removes it. The row is not toggled.
 */
export function LeaveAloneButton({
  path,
  log,
  onLeftAlone,
  tabIndex,
}: {
  path: string;
  log: Logger;
  onLeftAlone?: (path: string) => void;
  tabIndex?: number;
}) {
  const [saving, setSaving] = useState<Saving>({ state: 'idle' });
  const leave = (event: React.MouseEvent) => {
    event.stopPropagation();
    if (saving.state === 'saving' || saving.state === 'done') return;
    setSaving({ state: 'saving' });
    alwaysLeaveAlone(path)
      .then(() => {
        setSaving({ state: 'done' });
        onLeftAlone?.(path);
      })
      .catch((error: unknown) => {
        log.warn(`Failed to add a rule: ${errorText(error)}`);
        setSaving({ state: 'failed', error: errorText(error) });
      });
  };
  const text = saving.state === 'done' ? 'Left alone' : 'Always leave alone';
  const title =
    saving.state === 'failed'
      ? `Not saved: ${saving.error}`
      : saving.state === 'done'
        ? 'Excluded by your rules: later scans leave it out'
        : 'Never scan or clean this again (Settings, Leave alone)';
  return (
    <button
      type="button"
      className="ui-reveal ui-leave-alone"
      title={title}
      aria-label={text}
      disabled={saving.state === 'saving' || saving.state === 'done'}
      tabIndex={tabIndex}
      onClick={leave}
    >
      <EyeOff size={14} aria-hidden="true" />
      <span className="ui-reveal-text">{text}</span>
    </button>
  );
}
