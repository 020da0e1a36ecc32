import { afterEach, describe, expect, it, vi } from 'vitest';
import { createLogger, type LogLevel } from './logger';

afterEach(() => vi.restoreAllMocks());

describe('createLogger', () => {
  it('writes the console at the same level and sends level, message and context', () => {
    const sent: Array<[LogLevel, string, string]> = [];
    const send = async (level: LogLevel, message: string, context: string) => void sent.push([level, message, context]);
    const consoles = (['info', 'warn', 'error', 'debug'] as const).map((level) =>
      vi.spyOn(console, level).mockImplementation(() => {}),
    );
    const log = createLogger('DiskExplorer', send);
    log.info('Starting');
    log.warn('Slow', 'forceRescan');
    log.error('Broken');
    log.debug('Detail', 'Treemap');
    expect(sent).toEqual([
      ['info', 'Starting', 'DiskExplorer'],
      ['warn', 'Slow', 'DiskExplorer:forceRescan'],
      ['error', 'Broken', 'DiskExplorer'],
      ['debug', 'Detail', 'DiskExplorer:Treemap'],
    ]);
    expect(consoles[0]).toHaveBeenCalledWith('[DiskExplorer] Starting');
    expect(consoles[1]).toHaveBeenCalledWith('[DiskExplorer:forceRescan] Slow');
    expect(consoles[3]).toHaveBeenCalledWith('[DiskExplorer:Treemap] Detail');
  });

  it('a failed send goes to the console only and never throws', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const log = createLogger('App', () => Promise.reject('bridge down'));
    expect(() => log.info('hello')).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(error).toHaveBeenCalledWith('Failed to send log to backend:', 'bridge down');

    const throwing = createLogger('App', () => {
      throw new Error('no bridge');
    });
    expect(() => throwing.info('hello')).not.toThrow();
  });
});
