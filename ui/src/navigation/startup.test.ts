import { describe, expect, it } from 'vitest';
import { TransportError } from '../bridge/transport';
import { MemoryStorage } from '../testing/memoryStorage';
import { recordingLogger } from '../testing/recordingLogger';
import { EULA_KEY, runStartup } from './startup';

function storageWith(eula?: string): MemoryStorage {
  const storage = new MemoryStorage();
  if (eula !== undefined) storage.setItem(EULA_KEY, eula);
  return storage;
}

describe('runStartup', () => {
  it('reports version, agreement and access in order', async () => {
    const log = recordingLogger();
    const outcome = await runStartup({
      getVersion: async () => '1.1.0',
      checkFullDiskAccess: async () => true,
      storage: storageWith('true'),
      log,
    });
    expect(outcome).toEqual({ version: '1.1.0', agreementAccepted: true, hasFullDiskAccess: true, failure: null });
    expect(log.lines).toEqual([
      ['info', 'Pelmora starting - version 1.1.0'],
      ['info', 'EULA accepted: true'],
      ['info', 'Full Disk Access: granted'],
    ]);
  });

  it.each([[undefined], ['yes'], ['TRUE'], ['true ']])('agreement flag %o does not count', async (flag) => {
    const log = recordingLogger();
    const outcome = await runStartup({
      getVersion: async () => '1.1.0',
      checkFullDiskAccess: async () => false,
      storage: storageWith(flag),
      log,
    });
    expect(outcome.agreementAccepted).toBe(false);
    expect(log.lines).toContainEqual(['info', 'EULA accepted: false']);
    expect(log.lines).toContainEqual(['info', 'Full Disk Access: not granted']);
  });

  it('a failing version query only warns; a failing access check means not granted', async () => {
    const log = recordingLogger();
    const outcome = await runStartup({
      getVersion: () => Promise.reject('command plugin:app|version not found'),
      checkFullDiskAccess: () => Promise.reject('probe failed'),
      storage: storageWith('true'),
      log,
    });
    expect(outcome).toEqual({ version: null, agreementAccepted: true, hasFullDiskAccess: false, failure: null });
    expect(log.lines).toContainEqual(['warn', 'Could not get app version']);
    expect(log.lines).toContainEqual(['error', 'Failed to check permissions: probe failed']);
  });

  it('an unreachable native side is a start-up failure, not a missing permission', async () => {
    const unreachable = () => Promise.reject(new TransportError('Could not reach the native side'));
    const outcome = await runStartup({
      getVersion: unreachable,
      checkFullDiskAccess: unreachable,
      storage: null,
      log: recordingLogger(),
    });
    expect(outcome.failure).toBe('Could not reach the native side');
    expect(outcome.hasFullDiskAccess).toBe(false);
  });

  it('only a literal true grants access', async () => {
    const outcome = await runStartup({
      getVersion: async () => '1.1.0',
      checkFullDiskAccess: async () => 'true',
      storage: null,
      log: recordingLogger(),
    });
    expect(outcome.hasFullDiskAccess).toBe(false);
  });
});
