// Opt-in usage analytics. The client is only loaded when the build was given
// a project key; without one nothing is loaded and nothing is ever sent.

export type AnalyticsEvent =
  | 'app_opened'
  | 'permission_screen_viewed'
  | 'permission_granted'
  | 'permission_denied'
  | 'eula_screen_viewed'
  | 'eula_accepted'
  | 'scan_started'
  | 'scan_completed'
  | 'cleanup_completed'
  | 'settings_opened'
  | 'theme_changed';

export type AnalyticsProperties = Record<string, string | number | boolean | null>;

interface AnalyticsClient {
  init(key: string, options: Record<string, unknown>): unknown;
  identify(distinctId: string): void;
  capture(event: string, properties?: AnalyticsProperties): unknown;
  opt_out_capturing(): void;
  has_opted_out_capturing(): boolean;
}


let started = false;
let client: AnalyticsClient | null = null;

export function analyticsConfigured(): boolean {
  return Boolean(import.meta.env.VITE_POSTHOG_KEY && import.meta.env.VITE_POSTHOG_HOST);
}

export function isAnalyticsStarted(): boolean {
  return started;
}

export async function startAnalytics(distinctId: string): Promise<void> {
  if (started) return;
  started = true;
  // Spelled out here so a build without a key drops the client entirely.
  if (!import.meta.env.VITE_POSTHOG_KEY || !import.meta.env.VITE_POSTHOG_HOST) return;
  const module = await import('posthog-js');
  const posthog = module.default as unknown as AnalyticsClient;
  posthog.init(import.meta.env.VITE_POSTHOG_KEY, {
    api_host: import.meta.env.VITE_POSTHOG_HOST,
    person_profiles: 'identified_only',
    capture_pageview: false,
    persistence: 'localStorage',
    loaded: (loaded: AnalyticsClient) => loaded.identify(distinctId),
  });
  client = posthog;
}

export function stopAnalytics(): void {
  if (!started) return;
  client?.opt_out_capturing();
  started = false;
}

export function trackEvent(event: AnalyticsEvent, properties: AnalyticsProperties = {}): void {
  if (!started || !client || client.has_opted_out_capturing()) return;
  client.capture(event, properties);
}
