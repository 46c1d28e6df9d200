/**
 * `Promise.all(items.map(work))` with at most `limit` of the works in flight at once, the answers
 * in the items' order. A list of a thousand cards would otherwise ask the box a thousand things in
 * one go, and the page would spend its time issuing them.
 */
export async function mapLimited<T, R>(
  items: readonly T[],
  limit: number,
  work: (item: T) => Promise<R>,
): Promise<R[]> {
  const answers: R[] = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const at = next;
      next += 1;
      answers[at] = await work(items[at]);
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, worker));
  return answers;
}
