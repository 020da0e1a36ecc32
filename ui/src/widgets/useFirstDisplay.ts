import { useEffect, useRef } from 'react';

/** Runs once when the screen is first shown (screens are created anew each time). */
export function useFirstDisplay(effect: () => void): void {
  const done = useRef(false);
  const latest = useRef(effect);
  latest.current = effect;
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    latest.current();
  }, []);
}
