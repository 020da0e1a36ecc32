import { invoke } from '../bridge';
import { ComingSoon } from '../components/ComingSoon';

export interface PermissionScreenProps {
  /** Called once the access check answers true; the root moves on. */
  onGranted: () => void;
}

export function PermissionScreen({ onGranted }: PermissionScreenProps) {
  const check = () => {
    invoke<boolean>('check_full_disk_access')
      .then((granted) => {
        if (granted === true) onGranted();
      })
      .catch((error) => console.error('Failed to check permissions:', error));
  };
  return (
    <ComingSoon title="Full Disk Access Required">
      <button type="button" className="btn btn-primary" onClick={check}>
        I've Enabled It
      </button>
    </ComingSoon>
  );
}
