// Which cards' runs to ask the box for: only those of the cards drawn on screen, each once, a few
// at a time. Cards scrolled past before their turn are not asked for; they are when they come back.

export interface RunsQueueDeps<T> {
  /** How many reads may be in flight at once. */
  limit: number;
  read(id: string): Promise<T>;
  /** Called with each answer, unless `reset` came after the read was sent. */
  onRead(id: string, answer: T): void;
}

export interface RunsQueue {
  /** The ids drawn now: those not read yet wait their turn, those no longer drawn stop waiting. */
  want(ids: readonly string[]): void;
  /** Forgets what was read (the list was read again); answers still on their way are dropped. */
  reset(): void;
}

export function createRunsQueue<T>({ limit, read, onRead }: RunsQueueDeps<T>): RunsQueue {
  let asked = new Set<string>();
  let waiting: string[] = [];
  let inFlight = 0;
  let generation = 0;

  const pump = () => {
    while (inFlight < limit && waiting.length > 0) {
      const id = waiting.shift() as string;
      asked.add(id);
      inFlight += 1;
      const mine = generation;
      void read(id).then(
        (answer) => {
          inFlight -= 1;
          if (mine === generation) onRead(id, answer);
          pump();
        },
        () => {
          inFlight -= 1;
          pump();
        },
      );
    }
  };

  return {
    want(ids) {
      waiting = [...new Set(ids)].filter((id) => !asked.has(id));
      pump();
    },
    reset() {
      generation += 1;
      asked = new Set();
      waiting = [];
      // Reads of the old round still count against the limit until they answer.
    },
  };
}
