import { ChevronDown } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { KEEP_CHOICES, STRATEGY_LABELS, type AppliedStrategy, type KeepStrategy } from '../review/keepStrategy';

/** "Keep:" with the current strategy; a menu of the three that can be applied. */
export function KeepSelector({ strategy, onChoose }: { strategy: KeepStrategy; onChoose: (choice: AppliedStrategy) => void }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const close = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', close);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', close);
      document.removeEventListener('keydown', escape);
    };
  }, [open]);

  return (
    <div className="ui-keep" ref={root} onClick={(event) => event.stopPropagation()}>
      <span className="ui-keep-label">Keep:</span>
      <button
        type="button"
        className="ui-keep-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
      >
        {STRATEGY_LABELS[strategy]}
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div className="ui-menu" role="menu">
          {KEEP_CHOICES.map((choice) => (
            <button
              key={choice}
              type="button"
              role="menuitem"
              className={choice === strategy ? 'ui-menu-item ui-menu-item-current' : 'ui-menu-item'}
              onClick={() => {
                onChoose(choice);
                setOpen(false);
              }}
            >
              {STRATEGY_LABELS[choice]}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
