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

const STEPS = ['Open Settings', 'Find Pelmora', 'Toggle ON'];

export function PermissionScreen({ onGranted }: PermissionScreenProps) {
  const [checking, setChecking] = useState(false);
  const [stillMissing, setStillMissing] = useState(false);

  useFirstDisplay(() => {
    log.info('Permission screen viewed');
    trackEvent('permission_screen_viewed');
  });

  const openSettings = async () => {
    log.debug('Opening system preferences for Full Disk Access');
    try {
      await invoke('request_full_disk_access');
      await invoke('open_full_disk_access_preferences');
    } catch (error) {
      log.error(`Failed to open system preferences: ${errorText(error)}`);
    }
  };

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
          Pelmora needs Full Disk Access to analyze your storage.
          <br />
          This is a one-time setup.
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
          <button type="button" className="btn" onClick={() => void openSettings()}>
            Open System Settings
          </button>
          <button type="button" className="btn btn-primary" disabled={checking} onClick={() => void check()}>
            I've Enabled It
          </button>
        </div>
        {stillMissing && (
          <p className="firstrun-note" role="status">
            Full Disk Access is still off. Turn it on for Pelmora, then try again.
          </p>
        )}
      </div>
    </div>
  );
}
