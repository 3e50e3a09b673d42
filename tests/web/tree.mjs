// Reading the game's display tree as `window.quilbo.dump()` gives it: what shows, and where. Plain
// functions with no test runner, so the browser tests and tools/bench-web read it alike.

// Every display object with whether it shows (itself and every parent visible, none see-through).
export function flatten(tree) {
  const out = [];
  const walk = (node, shown) => {
    const here = shown && node.visible !== false && node.alpha > 0;
    out.push({ node, shown: here });
    for (const child of node.children || []) walk(child, here);
  };
  if (tree) walk(tree, true);
  return out;
}

export function shownText(tree, text) {
  const match = (t) => (text instanceof RegExp ? text.test(t) : t === text);
  const hit = flatten(tree).find(({ node, shown }) => shown && node.type === 'text' && match(node.text));
  return hit ? hit.node : null;
}

export function shownTexts(tree) {
  return flatten(tree)
    .filter(({ node, shown }) => shown && node.type === 'text')
    .map(({ node }) => node.text);
}

export function named(tree, name) {
  const hit = flatten(tree).find(({ node, shown }) => shown && node.name === name);
  return hit ? hit.node : null;
}

export function sceneShown(tree, scene) {
  return flatten(tree).some(({ node, shown }) => shown && node.scene === scene);
}

// The view of a scene, when it shows.
export function scene(tree, name) {
  const hit = flatten(tree).find(({ node, shown }) => shown && node.scene === name);
  return hit ? hit.node : null;
}

// The cards on the board, in the board's order.
export function cards(tree) {
  return flatten(tree)
    .filter(({ node, shown }) => shown && typeof node.num === 'number' && 'isFaceUp' in node)
    .map(({ node }) => node);
}

export function centre(node) {
  const b = node.bounds;
  return { x: (b.xMin + b.xMax) / 2, y: (b.yMin + b.yMax) / 2 };
}
