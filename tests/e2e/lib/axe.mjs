// axe-core over the page as shown. Every rule of the WCAG 2 A and AA sets and
// axe's best practices runs; `axeProblems` keeps what a screen must not
// have: anything serious or critical, and the moderate findings whose fix is
// plain (landmarks, regions, headings).
//
// Flows call `checkAxe(page, screen)` on each screen they reach: it runs axe
// once per screen and theme in a flow file (a screen visited again costs
// nothing) and fails the flow with what it found.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];
const MODERATE_KEPT_OUT = new Set([
  'region',
  'landmark-one-main',
  'landmark-unique',
  'landmark-no-duplicate-main',
  'page-has-heading-one',
  'heading-order',
  'empty-heading',
  'aria-allowed-role',
]);

// Read once per flow process; every document it is put into parses it again.
let axeSource = null;

async function ensureAxe(page) {
  if (await page.evaluate(() => 'axe' in window)) return;
  axeSource ??= readFile(AXE, 'utf8');
  await page.addScriptTag({ content: await axeSource });
}

const shownTheme = (page) => page.evaluate(() => document.documentElement.getAttribute('data-theme') ?? 'dark');

/**
 * One axe run over the page in the theme it shows; answers the findings.
 * `preload: false` spares fetching and parsing the style sheets (and any
 * media) again for each run. They feed only the orientation-lock rule, whose
 * answer is the same on every screen (one set of style sheets), and the
 * autoplay rule (the interface plays no sound or video); the walk of every
 * screen in accessibility.test.mjs keeps both.
 */
async function runAxe(page, screen, { preload = true } = {}) {
  await ensureAxe(page);
  const theme = await shownTheme(page);
  // Colours in a transition or a fade-in would be measured half way; endless
  // animations (spinners) are left running.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => null)),
    ),
  );
  const result = await page.evaluate(
    ([tags, preload]) => window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'], preload }),
    [TAGS, preload],
  );
  const found = [];
  for (const violation of result.violations) {
    for (const node of violation.nodes) {
      const detail = violation.id === 'color-contrast' ? ` (${node.any[0]?.message ?? ''})` : '';
      found.push({
        impact: violation.impact,
        rule: violation.id,
        text: `${screen}/${theme}: ${violation.id} (${violation.impact}): ${node.target.join(' ')}${detail}`,
      });
    }
  }
  return found;
}

/** Runs axe over the page in each theme; answers "screen/theme: rule (impact): target" lines of everything found. */
export async function axeFindings(page, screen, themes = ['dark', 'light'], options = {}) {
  const original = await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  const found = [];
  for (const theme of themes) {
    await page.evaluate((name) => document.documentElement.setAttribute('data-theme', name), theme);
    found.push(...(await runAxe(page, screen, options)));
  }
  await page.evaluate((name) => document.documentElement.setAttribute('data-theme', name ?? 'dark'), original);
  return found;
}

/** The findings a screen must not have. */
export function axeProblems(findings) {
  return findings
    .filter((finding) => finding.impact === 'serious' || finding.impact === 'critical' || MODERATE_KEPT_OUT.has(finding.rule))
    .map((finding) => finding.text);
}

/**
 * For states only one flow reaches (a menu, a dialog, a cleaned summary):
 * checked in both themes there, since no other flow shows them in the other.
 */
export const BOTH_THEMES = Object.freeze({ themes: ['dark', 'light'] });

// The screens and themes already checked by this flow file (each file runs
// in a process of its own).
const checked = new Set();

// What the checks cost this flow file, printed at its end when
// PELMORA_E2E_AXE_TIMES is set (for weighing them against the suite's time).
const spent = { runs: 0, ms: 0 };
if (process.env.PELMORA_E2E_AXE_TIMES) {
  process.on('exit', () => console.log(`axe checks: ${spent.runs} runs, ${Math.round(spent.ms)} ms`));
}

/**
 * axe over the screen shown now, in the theme shown (or in each of
 * `themes`): fails the flow with every problem found. A screen name is
 * checked once per theme in a flow file, so a flow can call this at every
 * screen it reaches, as often as it passes by.
 */
export async function checkAxe(page, screen, { themes } = {}) {
  const wanted = (themes ?? [await shownTheme(page)]).filter((theme) => !checked.has(`${screen}/${theme}`));
  if (wanted.length === 0) return;
  for (const theme of wanted) checked.add(`${screen}/${theme}`);
  const start = performance.now();
  const options = { preload: false };
  const problems = axeProblems(themes ? await axeFindings(page, screen, wanted, options) : await runAxe(page, screen, options));
  spent.runs += wanted.length;
  spent.ms += performance.now() - start;
  assert.deepEqual(problems, [], `accessibility problems:\n${problems.join('\n')}`);
}
