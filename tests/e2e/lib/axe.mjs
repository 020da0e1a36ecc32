// axe-core over the page as shown, in both themes. Every rule of the WCAG 2
// A and AA sets and axe's best practices runs; `problems` keeps what a screen
// must not have: anything serious or critical, and the moderate findings
// whose fix is plain (landmarks, regions, headings).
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

/** Runs axe over the page in each theme; answers "screen/theme: rule (impact): target" lines of everything found. */
export async function axeFindings(page, screen, themes = ['dark', 'light']) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  const original = await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  const found = [];
  for (const theme of themes) {
    await page.evaluate((name) => document.documentElement.setAttribute('data-theme', name), theme);
    // Colours in transition would be measured half way.
    await page.evaluate(() =>
      Promise.all(
        document
          .getAnimations()
          .filter((animation) => animation instanceof CSSTransition)
          .map((animation) => animation.finished.catch(() => null)),
      ),
    );
    const result = await page.evaluate(
      (tags) => window.axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] }),
      TAGS,
    );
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

/** Both at once: the lines a flow asserts empty. */
export async function axeAudit(page, screen, themes) {
  return axeProblems(await axeFindings(page, screen, themes));
}
