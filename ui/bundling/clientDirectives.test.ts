import { describe, expect, it } from 'vitest';
import icon from '../node_modules/lucide-react/dist/esm/Icon.mjs?raw';
import context from '../node_modules/lucide-react/dist/esm/context.mjs?raw';
import { blankClientDirective } from './clientDirectives';

describe('blankClientDirective', () => {
  it.each([
    ['alone', '"use client";\nexport const a = 1;\n'],
    ['after "use strict" and a licence comment', '"use strict";\n/** @license x */\n\'use client\'\nexport {};\n'],
    ['after a line comment, without a semicolon', '// note\n"use client"\nexport {};\n'],
  ])('blanks the directive %s, keeping every other character in place', (_, code) => {
    expect(blankClientDirective(code)).toBe(code.replace(/["']use client["'];?/, (mark) => ' '.repeat(mark.length)));
  });

  it.each([
    ['past the prologue', 'import x from "y";\n"use client";\n'],
    ['inside an expression', 'const s = "use client";\n'],
    ['of another kind', '"use server";\nexport {};\n'],
  ])('leaves a module alone when the text is %s', (_, code) => {
    expect(blankClientDirective(code)).toBeNull();
  });

  it('takes the mark off the lucide-react modules the bundler warned about', () => {
    for (const code of [icon, context]) {
      expect(code).toMatch(/^["']use strict["'];\s*["']use client["']/);
      expect(blankClientDirective(code)).not.toMatch(/use client/);
    }
  });
});
