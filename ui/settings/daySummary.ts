// The v3 day summary: the briefing record with the keys this section does not show kept as the
// box gave them, the channel rule of its three moments, and the saver that sends one whole record
// at a time, so a late failure never undoes a later change that the box took.

export type Channel = "voice" | "text" | "telegram";
export type Moment = "on_greeting" | "on_arrival" | "scheduled";
export type SummaryRecord = Record<string, unknown>;

export const MOMENTS: readonly Moment[] = ["on_greeting", "on_arrival", "scheduled"];
export const CHANNELS: readonly [Channel, string][] = [
  ["voice", "Voz"],
  ["text", "Chat"],
  ["telegram", "Telegram"],
];
export const CHANNEL_WORDS: Record<Channel, string> = {
  voice: "por voz",
  text: "por chat",
  telegram: "por Telegram",
};
export const TOPICS: readonly [string, string][] = [
  ["agenda", "Agenda"],
  ["tasks", "Tareas"],
  ["items", "Recordatorios"],
  ["nce_insights", "Lo que aprendí"],
  ["gmail", "Correo"],
  ["whatsapp", "WhatsApp"],
];
export const STYLES: readonly ["concise" | "standard" | "detailed", string][] = [
  ["concise", "Conciso"],
  ["standard", "Estándar"],
  ["detailed", "Detallado"],
];

const object = (value: unknown): Record<string, unknown> =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};

export interface MomentView {
  enabled: boolean;
  channels: Channel[];
  hour: number;
  minute: number;
}

export function momentOf(record: SummaryRecord, id: Moment): MomentView {
  const trigger = object(object(record.triggers)[id]);
  const channels = Array.isArray(trigger.channels)
    ? trigger.channels.filter(
        (c): c is Channel => c === "voice" || c === "text" || c === "telegram",
      )
    : [];
  const number = (value: unknown, fallback: number) =>
    typeof value === "number" && Number.isFinite(value) ? value : fallback;
  return {
    enabled: trigger.enabled === true,
    channels,
    hour: number(trigger.hour, 9),
    minute: number(trigger.minute, 0),
  };
}

/** The channels a moment shows as chosen: none while it is off. */
export const shownChannels = (moment: MomentView): Channel[] =>
  moment.enabled ? moment.channels : [];

/** The record with one moment's fields changed, every other key kept. */
export function withMoment(
  record: SummaryRecord,
  id: Moment,
  changes: Record<string, unknown>,
): SummaryRecord {
  const triggers = object(record.triggers);
  return { ...record, triggers: { ...triggers, [id]: { ...object(triggers[id]), ...changes } } };
}

/**
 * A channel toggled on a moment: the moment is on while the new list is not empty, and an emptied
 * list keeps the old channels for the next time it is turned on.
 */
export function toggleChannel(record: SummaryRecord, id: Moment, channel: Channel): SummaryRecord {
  const moment = momentOf(record, id);
  const shown = shownChannels(moment);
  const next = shown.includes(channel) ? shown.filter((c) => c !== channel) : [...shown, channel];
  return next.length === 0
    ? withMoment(record, id, { enabled: false, channels: moment.channels })
    : withMoment(record, id, { enabled: true, channels: next });
}

export const allMomentsOff = (record: SummaryRecord): boolean =>
  MOMENTS.every((id) => !momentOf(record, id).enabled);

export const withField = (record: SummaryRecord, group: string, key: string, value: unknown) => ({
  ...record,
  [group]: { ...object(record[group]), [key]: value },
});

export const fieldOf = (record: SummaryRecord, group: string, key: string): unknown =>
  object(record[group])[key];

/** Whether a run-now refusal means it just ran: a 429, a wait or a cool-down. */
export const justSent = (status: number, message: string): boolean =>
  status === 429 || /429|esper|wait|cool ?down|enfriamiento/i.test(message);

// ---- the saver -------------------------------------------------------------------------------

export type Change = (record: SummaryRecord) => SummaryRecord;

export interface SaverDeps {
  put(record: SummaryRecord): Promise<unknown>;
  onShown(record: SummaryRecord): void;
  onFailure(error: unknown): void;
}

/**
 * Keeps the record the box took and the changes not yet taken. The screen shows the changes over
 * the taken record; one PUT is in flight at a time, carrying every change waiting when it leaves.
 * A refused PUT drops only its own changes: later ones are shown again over the taken record.
 */
export class SummarySaver {
  private taken: SummaryRecord;
  /** The changes in flight, kept apart from those that wait behind them. */
  private inFlight: Change[] = [];
  private waiting: Change[] = [];
  private sending = false;

  constructor(
    record: SummaryRecord,
    private readonly deps: SaverDeps,
  ) {
    this.taken = record;
  }

  get shown(): SummaryRecord {
    return [...this.inFlight, ...this.waiting].reduce(
      (record, change) => change(record),
      this.taken,
    );
  }

  private show() {
    this.deps.onShown(this.shown);
  }

  change(change: Change): void {
    this.waiting.push(change);
    this.show();
    void this.send();
  }

  private async send(): Promise<void> {
    if (this.sending || this.waiting.length === 0) return;
    this.sending = true;
    this.inFlight = this.waiting;
    this.waiting = [];
    const body = this.inFlight.reduce((record, change) => change(record), this.taken);
    try {
      const answer = await this.deps.put(body);
      this.taken =
        answer && typeof answer === "object" && "triggers" in answer
          ? (answer as SummaryRecord)
          : body;
    } catch (error) {
      this.deps.onFailure(error);
    }
    this.inFlight = [];
    this.sending = false;
    this.show();
    void this.send();
  }
}
