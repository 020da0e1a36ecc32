import type { ReactNode } from 'react';
import { DRAG_REGION_ATTRIBUTE } from './dragRegions';

/** A plain panel for a screen that is not built yet. */
export function ComingSoon({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="screen" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
      <div className="placeholder card">
        <h1>{title}</h1>
        <p>Coming soon.</p>
        {children}
      </div>
    </div>
  );
}
