import { useEffect, useState } from 'react';
import { errorText, invoke } from '../bridge';
import { trackEvent } from '../services/analytics';
import { createLogger } from '../services/logger';
import { accessStepParts } from '../services/accessSteps';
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

export function PermissionScreen({ onGranted }: PermissionScreenProps) {
  const [checking, setChecking] = useState(false);
  const [stillMissing, setStillMissing] = useState(false);
  const [folder, setFolder] = useState<string | null>(null);

  const findFolder = async () => {
    try {
      const named = await invoke<string | null>('get_unreadable_folder');
      setFolder(typeof named === 'string' ? named : null);
    } catch (error) {
      log.warn(`Could not name the unreadable folder: ${errorText(error)}`);
    }
  };

  useEffect(() => {
    void findFolder();
  }, []);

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
      void findFolder();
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
          {folder ? (
            <>
              Pelmora could not open <code className="firstrun-path">{folder}</code>, so its scans would miss what
              that folder holds.
            </>
          ) : (
            <>
              Pelmora could not open one of the folders in your home folder, so its scans would miss what that folder
              holds.
            </>
          )}
        </p>
        <ol className="firstrun-steps">
          {accessStepParts(folder).map((parts, index) => (
            <li key={index}>
              <span className="firstrun-step-number">{index + 1}</span>
              <span>
                {parts.map((part, at) =>
                  part.command ? (
                    <code key={at} className="firstrun-command">
                      {part.text}
                    </code>
                  ) : (
                    <span key={at}>{part.text}</span>
                  ),
                )}
              </span>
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
