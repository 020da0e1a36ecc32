// Opt-in usage analytics. The client is only loaded when the build was given
// a project key and an endpoint; without them nothing is loaded and nothing is
// ever sent. Only the events of the catalogue below leave the machine.

export type ScanType = 'smart' | 'disk_explorer';

/** Every event the interface reports, with its properties (none where undefined). */
export interface AnalyticsCatalogue {
  app_opened: { version: string };
  permission_screen_viewed: undefined;
  permission_granted: undefined;
  permission_denied: undefined;
  eula_screen_viewed: undefined;
  eula_accepted: undefined;
  scan_started: { scan_type: ScanType };
  scan_completed: { scan_type: ScanType; duration_ms: number; items_found: number; space_recoverable_bytes: number };
  cleanup_completed: { scan_type: 'smart'; items_deleted: number; space_recovered_bytes: number; items_failed: number };
  settings_opened: undefined;
  theme_changed: { theme: 'dark' | 'light' | 'system' };
}

export type AnalyticsEvent = keyof AnalyticsCatalogue;
export type AnalyticsProperties = Record<string, string | number | boolean | null>;
type PropertiesOf<E extends AnalyticsEvent> = AnalyticsCatalogue[E] extends undefined
  ? [] | [Record<string, never>]
  : [AnalyticsCatalogue[E]];

const CATALOGUE: ReadonlySet<string> = new Set<AnalyticsEvent>([
  'app_opened',
  'permission_screen_viewed',
  'permission_granted',
  'permission_denied',
  'eula_screen_viewed',
  'eula_accepted',
  'scan_started',
  'scan_completed',
  'cleanup_completed',
  'settings_opened',
  'theme_changed',
]);

/** The part of the client this wrapper uses. */
export interface AnalyticsClient {
  init(key: string, options: Record<string, unknown>): unknown;
  identify(distinctId: string): void;
  capture(event: string, properties?: AnalyticsProperties): unknown;
  opt_out_capturing(): void;
  has_opted_out_capturing(): boolean;
}

/**
 * Client options: only the events captured by this wrapper and the user's
 * identification are sent. Everything the client could collect on its own
 * (clicks with on-screen text such as file names, page views, recordings,
 * errors) is off, and no code is fetched from the service.
 */
export function clientOptions(host: string, distinctId: string): Record<string, unknown> {
  return {
    api_host: host,
    person_profiles: 'identified_only',
    capture_pageview: false,
    capture_pageleave: false,
    persistence: 'localStorage',
    autocapture: false,
    rageclick: false,
    capture_dead_clicks: false,
    capture_heatmaps: false,
    capture_exceptions: false,
    capture_performance: false,
    disable_session_recording: true,
    disable_surveys: true,
    disable_product_tours: true,
    disable_conversations: true,
    disable_web_experiments: true,
    disable_external_dependency_loading: true,
    advanced_disable_flags: true,
    save_referrer: false,
    save_campaign_params: false,
    before_send: (event: { event?: string } | null) =>
      event && (CATALOGUE.has(event.event ?? '') || event.event === '$identify') ? event : null,
    loaded: (loaded: AnalyticsClient) => loaded.identify(distinctId),
  };
}

let started = false;
let startedWith: string | null = null;
let client: AnalyticsClient | null = null;

export function analyticsConfigured(): boolean {
  return Boolean(import.meta.env.VITE_POSTHOG_KEY && import.meta.env.VITE_POSTHOG_HOST);
}

export function isAnalyticsStarted(): boolean {
  return started;
}

/** The identifier analytics was started with, while started. */
export function analyticsDistinctId(): string | null {
  return started ? startedWith : null;
}

export async function startAnalytics(distinctId: string): Promise<void> {
  if (started) return;
  started = true;
  startedWith = distinctId;
  // Spelled out here so a build without a key drops the client entirely.
  if (!import.meta.env.VITE_POSTHOG_KEY || !import.meta.env.VITE_POSTHOG_HOST) return;
  if (client) return; // Started before: the client keeps its own opt-out.
  const module = await import('posthog-js');
  // Opted out while the client was loading: it is never switched on.
  if (!started || client) return;
  const posthog = module.default as unknown as AnalyticsClient;
  posthog.init(import.meta.env.VITE_POSTHOG_KEY, clientOptions(import.meta.env.VITE_POSTHOG_HOST, distinctId));
  client = posthog;
}

export function stopAnalytics(): void {
  if (!started) return;
  client?.opt_out_capturing();
  started = false;
  startedWith = null;
}

export function trackEvent<E extends AnalyticsEvent>(event: E, ...properties: PropertiesOf<E>): void {
  if (!started || !client || client.has_opted_out_capturing()) return;
  client.capture(event, (properties[0] ?? {}) as AnalyticsProperties);
}
