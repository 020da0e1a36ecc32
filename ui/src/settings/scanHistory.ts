// "Forget them now": the remembered scan summaries go, on the native side.
import { errorText, invoke } from '../bridge';

/** What the settings screen says after forgetting: how many went, or why none did. */
export function forgottenText(answer: unknown): string {
  const count = typeof answer === 'number' && Number.isFinite(answer) ? answer : 0;
  if (count === 0) return 'No scan summaries were remembered';
  return count === 1 ? 'Forgot 1 scan summary' : `Forgot ${count} scan summaries`;
}

export async function forgetScanSummaries(): Promise<string> {
  try {
    return forgottenText(await invoke<number>('clear_scan_history'));
  } catch (error) {
    return `Could not forget the scan summaries: ${errorText(error)}`;
  }
}
