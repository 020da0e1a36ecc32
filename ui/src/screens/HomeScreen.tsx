import { HardDrive, Settings, Sparkles } from 'lucide-react';
import { DRAG_REGION_ATTRIBUTE } from '../widgets/dragRegions';
import { createLogger } from '../services/logger';
import { Logo } from '../widgets/Logo';
import { Reassurance } from '../widgets/Reassurance';
import { useFirstDisplay } from '../widgets/useFirstDisplay';
import '../widgets/widgets.css';
import '../widgets/pages.css';

export interface HomeScreenProps {
  onOpenSettings: () => void;
  onSmartScan: () => void;
  onDiskExplorer: () => void;
  /** What just ended here, such as "Scan cancelled". */
  notice?: string | null;
}

const log = createLogger('HomePage');

export function HomeScreen({ onOpenSettings, onSmartScan, onDiskExplorer, notice = null }: HomeScreenProps) {
  useFirstDisplay(() => log.info('Home page viewed'));

  return (
    <div className="screen home-screen">
      <div className="home-drag" {...{ [DRAG_REGION_ATTRIBUTE]: '' }} />
      <button type="button" className="home-settings" title="Settings" aria-label="Settings" onClick={onOpenSettings}>
        <Settings size={20} aria-hidden="true" />
      </button>

      <div className="home-content">
        <Logo size={76} />
        {notice && (
          <p className="home-notice" role="status">
            {notice}
          </p>
        )}
        <h1 className="home-headline">
          Free Up <span className="home-orange">Gigabytes</span>
          <br />
          In <span className="home-purple">Seconds</span>
        </h1>

        <div className="home-tasks">
          <button
            type="button"
            className="home-task home-task-smart"
            onClick={() => {
              log.info('Smart Scan selected');
              onSmartScan();
            }}
          >
            <span className="home-task-icon">
              <Sparkles size={28} aria-hidden="true" />
            </span>
            <span className="home-task-title">Smart Scan</span>
            <span className="home-task-sub">Junk · Duplicates · Large Files</span>
          </button>
          <button
            type="button"
            className="home-task home-task-explorer"
            onClick={() => {
              log.info('Disk Explorer selected');
              onDiskExplorer();
            }}
          >
            <span className="home-task-icon">
              <HardDrive size={28} aria-hidden="true" />
            </span>
            <span className="home-task-title">Disk Explorer</span>
            <span className="home-task-sub">Visual storage map</span>
          </button>
        </div>

        <Reassurance />
      </div>
    </div>
  );
}
