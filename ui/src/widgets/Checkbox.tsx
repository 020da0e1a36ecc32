import { useEffect, useRef } from 'react';

export interface CheckboxProps {
  checked: boolean;
  /** Shown as a dash: some but not all of what the box stands for is chosen. */
  partial?: boolean;
  onToggle: () => void;
  label: string;
  /** -1 inside a list row, which is the list's one tab stop. */
  tabIndex?: number;
  /** Nothing to choose (an empty category). */
  disabled?: boolean;
}

/**
 * A check box inside a clickable row: its own click toggles once and does not
 * reach the row.
 */
export function Checkbox({ checked, partial = false, onToggle, label, tabIndex, disabled }: CheckboxProps) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = partial;
  }, [partial]);
  return (
    <input
      ref={box}
      type="checkbox"
      className="ui-check"
      aria-label={label}
      tabIndex={tabIndex}
      disabled={disabled}
      checked={checked}
      onChange={onToggle}
      onClick={(event) => event.stopPropagation()}
    />
  );
}
