import { describe, expect, it, vi } from 'vitest';
import { createDesktopTransport } from './desktop';

function setup() {
  const win = {} as Window;
  const posted: Array<{ id: number; cmd: string; args: unknown }> = [];
  const transport = createDesktopTransport(win, {
    postMessage: (message) => void posted.push(JSON.parse(message)),
  });
  return { win, posted, transport };
}

describe('desktop transport', () => {
  it('posts id, command and arguments and settles each call by its id', async () => {
    const { win, posted, transport } = setup();
    const first = transport.invoke('get_disk_info', {});
    const second = transport.invoke('delete_files', { paths: ['/tmp/x'] });
    expect(posted).toEqual([
      { id: 1, cmd: 'get_disk_info', args: {} },
      { id: 2, cmd: 'delete_files', args: { paths: ['/tmp/x'] } },
    ]);
    win.__pelmoraResolve!(2, false, 'Cannot delete protected system path: /tmp');
    win.__pelmoraResolve!(1, true, [{ name: 'Disk' }]);
    await expect(first).resolves.toEqual([{ name: 'Disk' }]);
    await expect(second).rejects.toBe('Cannot delete protected system path: /tmp');
  });

  it('ignores answers for unknown or already settled ids', async () => {
    const { win, transport } = setup();
    const call = transport.invoke('is_dev_mode', {});
    win.__pelmoraResolve!(99, true, 'stray');
    win.__pelmoraResolve!(1, true, false);
    win.__pelmoraResolve!(1, true, true);
    await expect(call).resolves.toBe(false);
  });

  it('delivers events to their listeners until they unlisten', () => {
    const { win, transport } = setup();
    const progress = vi.fn();
    const settings = vi.fn();
    const stop = transport.listen('scan_progress', progress);
    transport.listen('show-settings', settings);
    win.__pelmoraEmit!('scan_progress', { percent_complete: 5 });
    stop();
    win.__pelmoraEmit!('scan_progress', { percent_complete: 10 });
    win.__pelmoraEmit!('show-settings', null);
    expect(progress).toHaveBeenCalledTimes(1);
    expect(progress).toHaveBeenCalledWith({ percent_complete: 5 });
    expect(settings).toHaveBeenCalledWith(null);
  });
});
