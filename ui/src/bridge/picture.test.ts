import { afterEach, describe, expect, it, vi } from 'vitest';
import { readPicture, releasePicture, setTransportForTests } from './index';
import type { Transport } from './transport';

function transport(extra: Partial<Transport> = {}): Transport & { invoke: ReturnType<typeof vi.fn> } {
  return {
    kind: 'desktop',
    invoke: vi.fn(async () => 'data:image/png;base64,iVBO'),
    listen: () => () => {},
    ...extra,
  } as Transport & { invoke: ReturnType<typeof vi.fn> };
}

afterEach(() => setTransportForTests(null));

describe('pictures', () => {
  it('the window gets the data address of read_image_base64', async () => {
    const window = transport();
    setTransportForTests(window);
    await expect(readPicture('/p/a.png')).resolves.toBe('data:image/png;base64,iVBO');
    expect(window.invoke).toHaveBeenCalledWith('read_image_base64', { path: '/p/a.png' });
  });

  it('a transport that carries bytes gives an object address holding them, until released', async () => {
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0xff]);
    const http = transport({ kind: 'http', picture: async () => new Blob([bytes], { type: 'image/png' }) });
    setTransportForTests(http);
    const src = await readPicture('/p/a.png');
    expect(http.invoke).not.toHaveBeenCalled();
    expect(new Uint8Array(await (await fetch(src)).arrayBuffer())).toEqual(bytes);
    releasePicture(src);
    await expect(fetch(src)).rejects.toThrow();
    // A data address holds nothing to free.
    expect(() => releasePicture('data:image/png;base64,')).not.toThrow();
  });

  it("a file that cannot be read rejects with the command's text either way", async () => {
    setTransportForTests(transport({ invoke: vi.fn(async () => Promise.reject('File does not exist: /x.png')) }));
    await expect(readPicture('/x.png')).rejects.toBe('File does not exist: /x.png');
    setTransportForTests(
      transport({ kind: 'http', picture: async () => Promise.reject('File does not exist: /x.png') }),
    );
    await expect(readPicture('/x.png')).rejects.toBe('File does not exist: /x.png');
  });
});
