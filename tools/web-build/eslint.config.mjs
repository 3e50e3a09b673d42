// ESLint's rules for the site's JavaScript and the tools and tests around it (tools/tidy runs it
// from the repository's root).
import js from '@eslint/js';
import globals from 'globals';

// What emscripten's runtime leaves global for the page, and the table tools/build-web fills in.
const program = {
  HEAP32: 'readonly',
  HEAPF64: 'readonly',
  HEAPU8: 'readonly',
  UTF8ToString: 'readonly',
  addRunDependency: 'readonly',
  lengthBytesUTF8: 'readonly',
  removeRunDependency: 'readonly',
  stringToUTF8: 'readonly',
};

export default [
  js.configs.recommended,
  {
    rules: {
      'no-var': 'error',
      'prefer-const': 'error',
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
    },
  },
  {
    files: ['web/page.js', 'web/page/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, ...program, __QUILBO_SITE__: 'readonly' },
    },
  },
  {
    // The game's calls into the page, which emscripten compiles into its program as written.
    files: ['src/platform/web/bridge.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        ...program,
        LibraryManager: 'readonly',
        QuilboPage: 'readonly',
        _malloc: 'readonly',
        mergeInto: 'readonly',
      },
    },
    rules: { 'no-var': 'off' },
  },
  {
    files: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker, __QUILBO_SHELL__: 'readonly' } },
  },
  {
    // The tests' and benchmarks' page.evaluate callbacks run in the browser.
    files: ['tests/web/*.mjs', 'bench/web/*.mjs', 'tools/web-build/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['tools/bench-web', 'tools/serve-web'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
];
