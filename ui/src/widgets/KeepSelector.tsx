import { ChevronDown } from 'lucide-react';
import { KEEP_CHOICES, STRATEGY_LABELS, type AppliedStrategy, type KeepStrategy } from '../review/keepStrategy';
import { useMenu } from './useMenu';

/** "Keep:" with the current strategy; a menu of the three that can be applied. */
export function KeepSelector({ strategy, onChoose }: { strategy: KeepStrategy; onChoose: (choice: AppliedStrategy) => void }) {
  const current = KEEP_CHOICES.indexOf(strategy as AppliedStrategy);
  const { open, setOpen, root, trigger, itemRef, onMenuKey, onTriggerKey, closeMenu } = useMenu(KEEP_CHOICES.length, Math.max(0, current));

  return (
    <div className="ui-keep" ref={root} onClick={(event) => event.stopPropagation()}>
      <span className="ui-keep-label">Keep:</span>
      <button
        ref={trigger}
        type="button"
        className="ui-keep-button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label={`Keep: ${STRATEGY_LABELS[strategy]}`}
        onClick={() => setOpen((shown) => !shown)}
        onKeyDown={onTriggerKey}
      >
        {STRATEGY_LABELS[strategy]}
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div className="ui-menu" role="menu" aria-label="Keep" onKeyDown={onMenuKey}>
          {KEEP_CHOICES.map((choice, index) => (
            <button
              key={choice}
              ref={itemRef(index)}
              type="button"
              role="menuitem"
              className={choice === strategy ? 'ui-menu-item ui-menu-item-current' : 'ui-menu-item'}
              onClick={() => {
                onChoose(choice);
                closeMenu();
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
