// The partial plotly.js bundle is assembled from its own modules, which ship
// without type declarations.
declare module 'plotly.js/lib/core' {
  const Plotly: {
    register(modules: unknown[]): void;
    newPlot(element: HTMLElement, data: unknown[], layout?: unknown, config?: unknown): Promise<unknown>;
    purge(element: HTMLElement): void;
  } & Record<string, unknown>;
  export default Plotly;
}

declare module 'plotly.js/lib/treemap' {
  const treemap: unknown;
  export default treemap;
}
