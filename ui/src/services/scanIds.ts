// Names for scan runs: the native side tags a run's progress reports with the
// name it was given, and stops the run that `cancel_scan` names, so two runs
// (two tabs, or a run left behind) must never share one.
export function newScanId(kind: string): string {
  const random =
    typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
      ? crypto.randomUUID()
      : `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  return `${kind}-${random}`;
}
