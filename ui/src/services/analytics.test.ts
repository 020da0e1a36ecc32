import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const client = vi.hoisted(() => {
  let optedOut = false;
  const fake = {
    init: vi.fn((_key: string, options: { loaded: (c: unknown) => void }) => options.loaded(fake)),
    identify: vi.fn(),
    capture: vi.fn(),
    opt_out_capturing: vi.fn(() => {
      optedOut = true;
    }),
    has_opted_out_capturing: () => optedOut,
    reset() {
      optedOut = false;
      for (const fn of [fake.init, fake.identify, fake.capture, fake.opt_out_capturing]) fn.mockClear();
    },
  };
  return fake;
});
vi.mock('posthog-js', () => ({ default: client }));

async function freshWrapper() {
  vi.resetModules();
  return import('./analytics');
}

describe('analytics wrapper', () => {
  beforeEach(() => client.reset());
  afterEach(() => vi.unstubAllEnvs());

  it('never loads the client in a build without a key', async () => {
    vi.stubEnv('VITE_POSTHOG_KEY', '');
    vi.stubEnv('VITE_POSTHOG_HOST', 'http://127.0.0.1:9');
    const analytics = await freshWrapper();
    await analytics.startAnalytics('MACHINE-ID');
    analytics.trackEvent('scan_started', { scan_type: 'smart' });
    expect(analytics.analyticsConfigured()).toBe(false);
    expect(client.init).not.toHaveBeenCalled();
    expect(client.capture).not.toHaveBeenCalled();
  });

  describe('with a key', () => {
    beforeEach(() => {
      vi.stubEnv('VITE_POSTHOG_KEY', 'phc_test');
      vi.stubEnv('VITE_POSTHOG_HOST', 'http://127.0.0.1:9');
    });

    it('sends nothing before it is started', async () => {
      const analytics = await freshWrapper();
      analytics.trackEvent('scan_started', { scan_type: 'smart' });
      expect(client.init).not.toHaveBeenCalled();
      expect(client.capture).not.toHaveBeenCalled();
    });

    it('starts once, identifies the machine, captures, and stops for good', async () => {
      const analytics = await freshWrapper();
      await analytics.startAnalytics('MACHINE-ID');
      await analytics.startAnalytics('OTHER');
      expect(client.init).toHaveBeenCalledTimes(1);
      const [key, options] = client.init.mock.calls[0]!;
      expect(key).toBe('phc_test');
      expect(options).toMatchObject({
        api_host: 'http://127.0.0.1:9',
        person_profiles: 'identified_only',
        capture_pageview: false,
        autocapture: false,
        persistence: 'localStorage',
        disable_session_recording: true,
        disable_external_dependency_loading: true,
      });
      expect(client.identify).toHaveBeenCalledWith('MACHINE-ID');

      analytics.trackEvent('cleanup_completed', { scan_type: 'smart', items_deleted: 2, space_recovered_bytes: 10, items_failed: 0 });
      expect(client.capture).toHaveBeenCalledWith('cleanup_completed', {
        scan_type: 'smart',
        items_deleted: 2,
        space_recovered_bytes: 10,
        items_failed: 0,
      });

      analytics.stopAnalytics();
      expect(client.opt_out_capturing).toHaveBeenCalled();
      analytics.trackEvent('settings_opened');
      // Switched on again: the client's opt-out holds, nothing more is sent.
      await analytics.startAnalytics('MACHINE-ID');
      analytics.trackEvent('settings_opened');
      expect(client.capture).toHaveBeenCalledTimes(1);
      expect(client.init).toHaveBeenCalledTimes(1);
    });

    it('a stop while the client loads keeps it from ever starting', async () => {
      const analytics = await freshWrapper();
      const starting = analytics.startAnalytics('MACHINE-ID');
      analytics.stopAnalytics();
      await starting;
      analytics.trackEvent('eula_accepted');
      expect(client.init).not.toHaveBeenCalled();
      expect(client.capture).not.toHaveBeenCalled();
    });

    it('lets only catalogue events and the identification through', async () => {
      const analytics = await freshWrapper();
      const { before_send: filter } = analytics.clientOptions('h', 'id') as { before_send: (e: unknown) => unknown };
      expect(filter({ event: 'scan_completed' })).toEqual({ event: 'scan_completed' });
      expect(filter({ event: '$identify' })).toEqual({ event: '$identify' });
      expect(filter({ event: '$autocapture' })).toBeNull();
      expect(filter({ event: '$pageleave' })).toBeNull();
    });
  });
});
