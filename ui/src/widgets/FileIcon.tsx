import { useState } from 'react';

/**
 * A file's icon: a picture when the native side gave one, else its emoji.
 * A picture that fails to load falls back to a plain document emoji.
 */
export function FileIcon({ icon, isPicture, fallback = '📄' }: { icon: string; isPicture: boolean; fallback?: string }) {
  const [broken, setBroken] = useState(false);
  if (isPicture && !broken) {
    return <img className="ui-file-icon" src={icon} alt="" onError={() => setBroken(true)} />;
  }
  return (
    <span className="ui-file-icon ui-emoji" aria-hidden="true">
      {isPicture ? fallback : icon}
    </span>
  );
}
