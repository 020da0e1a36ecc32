import { useRef, type KeyboardEvent } from 'react';

export interface RadioSegmentsProps<T extends string> {
  label: string;
  choices: ReadonlyArray<{ choice: T; label: string }>;
  value: T;
  onChoose: (choice: T) => void;
}

const STEPS: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

/**
 * A row of segments that work as one radio group: a single tab stop (the
 * chosen one), and the arrow keys move round the choices and choose.
 */
export function RadioSegments<T extends string>({ label, choices, value, onChoose }: RadioSegmentsProps<T>) {
  const buttons = useRef<Array<HTMLButtonElement | null>>([]);
  const current = Math.max(0, choices.findIndex((entry) => entry.choice === value));

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = STEPS[event.key];
    if (step === undefined || choices.length === 0) return;
    event.preventDefault();
    const next = (current + step + choices.length) % choices.length;
    onChoose(choices[next]!.choice);
    buttons.current[next]?.focus();
  };

  return (
    <div className="segmented" role="radiogroup" aria-label={label} onKeyDown={onKeyDown}>
      {choices.map(({ choice, label: text }, index) => (
        <button
          key={choice}
          ref={(element) => {
            buttons.current[index] = element;
          }}
          type="button"
          role="radio"
          className={`segment${choice === value ? ' active' : ''}`}
          aria-checked={choice === value}
          tabIndex={index === current ? 0 : -1}
          onClick={() => onChoose(choice)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
