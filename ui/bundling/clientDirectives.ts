import type { Plugin } from 'vite';

// Some libraries (lucide-react) mark their modules "use client" for React
// Server Components, which tells a server renderer where client code begins.
// This interface has no server rendering: every module runs in the page, so
// the mark means nothing here, and a bundle could not keep it per module
// anyway. It is taken off those libraries' modules before bundling; any other
// directive still reaches the bundler and its warnings.

// One piece of a module's directive prologue: blank space, a comment, or a
// string statement such as "use strict"; the prologue ends where none fits.
const PROLOGUE_PIECE = /\s+|\/\/[^\n]*|\/\*[\s\S]*?\*\/|(["'])([^"'\\\n]*)\1;?/y;

/**
 * The module with its "use client" directive blanked out (same length, so
 * every position and source map stays right), or null when its prologue has
 * none.
 */
export function blankClientDirective(code: string): string | null {
  const piece = new RegExp(PROLOGUE_PIECE);
  for (let found = piece.exec(code); found; found = piece.exec(code)) {
    if (found[2] !== 'use client') continue;
    return code.slice(0, found.index) + ' '.repeat(found[0].length) + code.slice(piece.lastIndex);
  }
  return null;
}

export function dropClientDirectives(): Plugin {
  return {
    name: 'pelmora-drop-client-directives',
    transform: {
      filter: { id: /\/node_modules\//, code: 'use client' },
      handler(code) {
        const blanked = blankClientDirective(code);
        return blanked === null ? null : { code: blanked, map: null };
      },
    },
  };
}
