import { Eye, ShieldCheck } from 'lucide-react';

/** The two promises shown on the home and permission screens. */
export function Reassurance() {
  return (
    <div className="home-reassurance">
      <div className="home-promise">
        <ShieldCheck size={20} aria-hidden="true" />
        <div>
          <div className="home-promise-title">100% Private</div>
          <div className="home-promise-sub">Runs locally, no cloud</div>
        </div>
      </div>
      <div className="home-promise">
        <Eye size={20} aria-hidden="true" />
        <div>
          <div className="home-promise-title">You're in Control</div>
          <div className="home-promise-sub">Review before deleting</div>
        </div>
      </div>
    </div>
  );
}
