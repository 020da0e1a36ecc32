// Scoped logger: every line goes to the console and to the native diagnostic
// log through the "log_frontend" command.
import { invoke } from '../bridge';

export type LogLevel = 'info' | 'warn' | 'error' | 'debug';

export interface Logger {
  info(message: string, subContext?: string): void;
  warn(message: string, subContext?: string): void;
  error(message: string, subContext?: string): void;
  debug(message: string, subContext?: string): void;
}

export type LogSender = (level: LogLevel, message: string, context: string) => Promise<unknown>;

const sendToNative: LogSender = (level, message, context) => invoke('log_frontend', { level, message, context });

/** Logging never throws: a line the native side did not take is reported on the console only. */
export function createLogger(scope: string, send: LogSender = sendToNative): Logger {
  const write = (level: LogLevel, message: string, subContext?: string) => {
    const context = subContext ? `${scope}:${subContext}` : scope;
    try {
      console[level](`[${context}] ${message}`);
      send(level, message, context).catch((error: unknown) => {
        console.error('Failed to send log to backend:', error);
      });
    } catch (error) {
      console.error('Failed to send log to backend:', error);
    }
  };
  return {
    info: (message, subContext) => write('info', message, subContext),
    warn: (message, subContext) => write('warn', message, subContext),
    error: (message, subContext) => write('error', message, subContext),
    debug: (message, subContext) => write('debug', message, subContext),
  };
}
