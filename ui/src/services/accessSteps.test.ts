import { describe, expect, it } from 'vitest';
import { accessStepParts, accessSteps, shellQuoted } from './accessSteps';

describe('shellQuoted', () => {
  it.each([
    ['/home/ann/Library/Mail', "'/home/ann/Library/Mail'"],
    ['/home/ann/My Mail', "'/home/ann/My Mail'"],
    ["/home/ann/it's", "'/home/ann/it'\\''s'"],
    ['/home/ann/$HOME;rm -rf ~', "'/home/ann/$HOME;rm -rf ~'"],
  ])('%s pastes as one word', (path, quoted) => {
    expect(shellQuoted(path)).toBe(quoted);
  });
});

describe('accessSteps', () => {
  it('names the folder in the commands when it is known', () => {
    const steps = accessSteps('/home/ann/Library/Mail');
    expect(steps[0]).toContain("ls -ld '/home/ann/Library/Mail'");
    expect(steps[1]).toContain("chmod u+rx '/home/ann/Library/Mail'");
    expect(steps[1]).toContain('sudo chown "$USER" \'/home/ann/Library/Mail\'');
  });

  it('falls back to finding the folder when none is named', () => {
    const steps = accessSteps(null);
    expect(steps[0]).toContain('ls -l ~');
    expect(steps.join(' ')).not.toContain("'");
  });
});

describe('accessStepParts', () => {
  it('sets every command apart from the prose around it', () => {
    const commands = accessStepParts('/home/ann/My Mail').flatMap((parts) => parts.filter((part) => part.command).map((part) => part.text));
    expect(commands).toEqual(["ls -ld '/home/ann/My Mail'", "chmod u+rx '/home/ann/My Mail'", 'sudo chown "$USER" \'/home/ann/My Mail\'']);
  });
});
