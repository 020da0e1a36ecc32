import { defineConfig } from 'vitest/config';

export default defineConfig({
  // Relative asset paths: the same build is served from the desktop shell's
  // custom scheme and from the loopback server of browser mode.
  base: './',
  build: {
    outDir: 'dist',
    target: 'es2022',
    // The treemap chart is loaded on demand and is large by nature.
    chunkSizeWarningLimit: 2500,
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.ts'],
  },
});
