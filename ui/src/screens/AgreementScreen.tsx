import { ComingSoon } from '../components/ComingSoon';

export interface AgreementScreenProps {
  /** "Get Started": the root stores the flag and the analytics choice, then starts a Smart Scan. */
  onAccept: (shareAnalytics: boolean) => void;
}

export function AgreementScreen({ onAccept }: AgreementScreenProps) {
  return (
    <ComingSoon title="Welcome to Pelmora">
      <button type="button" className="btn btn-primary" onClick={() => onAccept(false)}>
        Get Started
      </button>
    </ComingSoon>
  );
}
