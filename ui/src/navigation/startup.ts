// The checks made before the first real screen.
import { errorText, TransportError } from '../bridge';
import type { Logger } from '../services/logger';

export const EULA_KEY = 'pelmora_eula_accepted';

export interface StartupDeps {
  getVersion: () => Promise<string>;
  checkFullDiskAccess: () => Promise<unknown>;
  storage: Storage | null;
  log: Logger;
}

export interface StartupOutcome {
  version: string | null;
  agreementAccepted: boolean;
  hasFullDiskAccess: boolean;
  /** Set when the native side could not be reached at all. */
  failure: string | null;
}

export function readAgreementAccepted(storage: Storage | null): boolean {
  try {
    return storage?.getItem(EULA_KEY) === 'true';
  } catch {
    return false;
  }
}

export async function runStartup({ getVersion, checkFullDiskAccess, storage, log }: StartupDeps): Promise<StartupOutcome> {
  let version: string | null = null;
  let failure: string | null = null;
  try {
    version = await getVersion();
    log.info(`Pelmora starting - version ${version}`);
  } catch {
    log.warn('Could not get app version');
  }

  const agreementAccepted = readAgreementAccepted(storage);
  log.info(`EULA accepted: ${agreementAccepted}`);

  let hasFullDiskAccess = false;
  try {
    hasFullDiskAccess = (await checkFullDiskAccess()) === true;
    log.info(`Full Disk Access: ${hasFullDiskAccess ? 'granted' : 'not granted'}`);
  } catch (error) {
    log.error(`Failed to check permissions: ${errorText(error)}`);
    if (error instanceof TransportError) failure = error.message;
  }
  return { version, agreementAccepted, hasFullDiskAccess, failure };
}
