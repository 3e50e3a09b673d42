// Lighthouse's mobile report of the site, run against Debian's Chromium, boiled down to what
// tools/bench-web prints.
import lighthouse from 'lighthouse';

import { startChromium } from './chromium.mjs';

export const categories = ['performance', 'accessibility', 'best-practices', 'seo'];

export const metrics = [
  ['first-contentful-paint', 'First Contentful Paint'],
  ['largest-contentful-paint', 'Largest Contentful Paint'],
  ['speed-index', 'Speed Index'],
  ['total-blocking-time', 'Total Blocking Time'],
  ['cumulative-layout-shift', 'Cumulative Layout Shift'],
  ['interactive', 'Time to Interactive'],
];

// Lighthouse's own line between passed and failed: a score under 0.9 (the binary audits score 0).
const passScore = 0.9;

// The audits of the four categories that failed, in the order of their category.
export function failedAudits(lhr) {
  const seen = new Set();
  const failed = [];
  for (const name of categories) {
    for (const ref of lhr.categories[name]?.auditRefs || []) {
      const audit = lhr.audits[ref.id];
      if (!audit || seen.has(ref.id) || audit.score === null) continue;
      if (['informative', 'manual', 'notApplicable', 'error'].includes(audit.scoreDisplayMode)) continue;
      if (audit.score >= passScore) continue;
      seen.add(ref.id);
      failed.push({ category: name, id: ref.id, title: audit.title, displayValue: audit.displayValue || '' });
    }
  }
  return failed;
}

export function summary(lhr) {
  const scores = Object.fromEntries(
    categories.map((c) => [c, lhr.categories[c]?.score == null ? NaN : Math.round(lhr.categories[c].score * 100)]),
  );
  const values = Object.fromEntries(metrics.map(([id]) => [id, lhr.audits[id]?.numericValue ?? NaN]));
  const errored = Object.values(lhr.audits)
    .filter((a) => a.scoreDisplayMode === 'error')
    .map((a) => ({ id: a.id, title: a.title, error: a.errorMessage || '' }));
  return {
    version: lhr.lighthouseVersion,
    userAgent: lhr.environment?.hostUserAgent || '',
    scores,
    metrics: values,
    failed: failedAudits(lhr),
    errored,
    warnings: lhr.runWarnings || [],
    runtimeError: lhr.runtimeError?.message || '',
  };
}

// Its default (mobile) settings, simulated throttling included, each run in a Chromium of its own.
async function run(url) {
  const chrome = await startChromium();
  try {
    const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: categories });
    if (!result) throw new Error('Lighthouse gave no result');
    return summary(result.lhr);
  } finally {
    await chrome.stop();
  }
}

// The run with the median performance score of `runs`: one run's Speed Index swings by seconds.
export async function report(url, runs = 1, progress = () => {}) {
  const all = [];
  for (let i = 1; i <= runs; i++) {
    progress(i);
    all.push(await run(url));
  }
  all.sort((a, b) => (a.scores.performance || 0) - (b.scores.performance || 0));
  return { ...all[Math.floor((all.length - 1) / 2)], runs: all.length };
}
