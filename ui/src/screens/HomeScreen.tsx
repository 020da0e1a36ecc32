import { ComingSoon } from '../components/ComingSoon';

export interface HomeScreenProps {
  onOpenSettings: () => void;
  onSmartScan: () => void;
  onDiskExplorer: () => void;
}

export function HomeScreen({ onOpenSettings, onSmartScan, onDiskExplorer }: HomeScreenProps) {
  return (
    <ComingSoon title="Pelmora">
      <div style={{ display: 'flex', gap: 8 }}>
        <button type="button" className="btn btn-primary" onClick={onSmartScan}>
          Smart Scan
        </button>
        <button type="button" className="btn btn-primary" onClick={onDiskExplorer}>
          Disk Explorer
        </button>
        <button type="button" className="btn" title="Settings" onClick={onOpenSettings}>
          Settings
        </button>
      </div>
    </ComingSoon>
  );
}
