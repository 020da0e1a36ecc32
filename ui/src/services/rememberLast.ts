// A pure function that answers its last value again while it is called with
// the very same arguments: the state's updates replace what they change, so
// an argument that is the same object is the same content.

/** `compute`, worked out again only when an argument differs (by identity) from the last call's. */
export function rememberLast<A extends readonly unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: { args: A; value: R } | null = null;
  return (...args: A): R => {
    if (last && last.args.length === args.length && last.args.every((arg, i) => Object.is(arg, args[i]))) return last.value;
    const value = compute(...args);
    last = { args, value };
    return value;
  };
}
