// The day summary's calls: its record and the record's save, the last run, a preview and a run
// now. Each gives the box exchange's reply; the v3 section reads it with `v3Value`.
import { boxExchange } from "../shell/client";

const SETTINGS = "briefing/settings";

export const daySummaryApi = {
  record: () => boxExchange(SETTINGS),
  save: (body: object) => boxExchange(SETTINGS, { method: "PUT", body }),
  lastRun: () => boxExchange("briefing/last-run"),
  preview: () => boxExchange("briefing/preview", { body: {} }),
  runNow: () => boxExchange("briefing/run-now", { body: {} }),
};
