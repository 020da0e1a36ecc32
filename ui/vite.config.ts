import { defineConfig, type Plugin } from 'vitest/config';
import { dropClientDirectives } from './bundling/clientDirectives.ts';

// plotly.js pulls in the map trace's style sheet unconditionally; the treemap
// never needs it.
function dropMapStyles(): Plugin {
  const empty = '\0pelmora-empty-style';
  return {
    name: 'pelmora-drop-map-styles',
    enforce: 'pre',
    resolveId(id) {
      return id === 'maplibre-gl/dist/maplibre-gl.css' ? empty : null;
    },
    load(id) {
      return id === empty ? '' : null;
    },
  };
}

export default defineConfig({
  // Relative asset paths: the same build is served from the desktop shell's
  // custom scheme and from the loopback server of browser mode.
  base: './',
  plugins: [dropMapStyles(), dropClientDirectives()],
  build: {
    outDir: 'dist',
    target: 'es2022',
    // The treemap chart is loaded on demand and is large by nature.
    chunkSizeWarningLimit: 2500,
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.ts', 'bundling/**/*.test.ts'],
  },
});
