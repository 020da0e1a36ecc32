import type { ReactNode } from 'react';

/** A plain panel for a screen that is not built yet. */
export function ComingSoon({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="screen">
      <div className="placeholder card">
        <h1>{title}</h1>
        <p>Coming soon.</p>
        {children}
      </div>
    </div>
  );
}
