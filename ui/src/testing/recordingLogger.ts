import type { Logger, LogLevel } from '../services/logger';

/** A logger that keeps its lines, for asserting what was logged. */
export function recordingLogger(): Logger & { lines: Array<[LogLevel, string]> } {
  const lines: Array<[LogLevel, string]> = [];
  return {
    lines,
    info: (message) => void lines.push(['info', message]),
    warn: (message) => void lines.push(['warn', message]),
    error: (message) => void lines.push(['error', message]),
    debug: (message) => void lines.push(['debug', message]),
  };
}
