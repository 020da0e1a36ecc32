import { useState } from 'react';
import { errorText, invoke } from '../bridge';
import { trackEvent } from '../services/analytics';
import { createLogger } from '../services/logger';
import { Logo } from '../widgets/Logo';
import { Reassurance } from '../widgets/Reassurance';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import '../widgets/widgets.css';
import '../widgets/pages.css';

export interface PermissionScreenProps {
  /** Called once the access check answers true; the root moves on. */
  onGranted: () => void;
}

const log = createLogger('Permissions');

// Linux has no settings pane for this: the folder's own permissions decide.
const STEPS = [
  'Find the folder that is not yours to read: ls -l ~ shows owners and permissions',
  'Give your account read access: chmod u+rx on the folder, or sudo chown $USER if another account owns it',
  'Come back and check again',
];

export function PermissionScreen({ onGranted }: PermissionScreenProps) {
  const [checking, setChecking] = useState(false);
  const [stillMissing, setStillMissing] = useState(false);

  useFirstDisplay(() => {
    log.info('Permission screen viewed');
    trackEvent('permission_screen_viewed');
  });

  const check = async () => {
    setChecking(true);
    try {
      const granted = (await invoke('check_full_disk_access')) === true;
      if (granted) {
        log.info('Full Disk Access granted');
        trackEvent('permission_granted');
        onGranted();
        return;
      }
      log.info('Full Disk Access denied');
      trackEvent('permission_denied');
      setStillMissing(true);
    } catch (error) {
      log.error(`Failed to check permissions: ${errorText(error)}`);
    } finally {
      setChecking(false);
    }
  };

  return (
    <div className="screen firstrun-screen">
      <div className="firstrun-card">
        <Logo size={64} />
        <div className="firstrun-brand">Pelmora</div>
        <h1 className="firstrun-title">Full Disk Access Required</h1>
        <p className="firstrun-text">
          Pelmora could not open one of the folders in your home folder, so its scans would miss what that folder
          holds.
        </p>
        <ol className="firstrun-steps">
          {STEPS.map((step, index) => (
            <li key={step}>
              <span className="firstrun-step-number">{index + 1}</span> {step}
            </li>
          ))}
        </ol>
        <Reassurance />
        <div className="firstrun-buttons">
          <button type="button" className="btn btn-primary" disabled={checking} onClick={() => void check()}>
            I've Enabled It
          </button>
        </div>
        {stillMissing && (
          <p className="firstrun-note" role="status">
            The folder still cannot be read. Check its owner and permissions, then try again.
          </p>
        )}
      </div>
    </div>
  );
}
