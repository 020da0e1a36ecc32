// One of plotly.js's dependencies (has-hover) reads `global`, the Node name
// for the global object, while it loads; browsers only know `globalThis`.
const scope = globalThis as { global?: unknown };
scope.global ??= globalThis;

export {};
