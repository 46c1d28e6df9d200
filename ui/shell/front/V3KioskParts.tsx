// The v3 kiosk page's notices over the orb and the status block under it.
import type { KioskStatus } from "./v3KioskRules";

export interface KioskNotice {
  /** One notice per slot: the connection, the conversation, the last file. */
  key: string;
  text: string;
  action?: { label: string; run(): void };
  error?: boolean;
}

export function V3KioskNotices({ notices }: { notices: readonly KioskNotice[] }) {
  if (notices.length === 0) return null;
  return (
    <ul aria-label="Avisos" className="relative z-10 mx-auto mt-2 flex flex-col items-center gap-2">
      {notices.map((notice) => (
        <li
          key={notice.key}
          role={notice.error ? "alert" : "status"}
          className="flex items-center gap-3 rounded-full bg-[color:var(--flota)] px-4 py-1.5 text-sm shadow"
          style={notice.error ? { color: "var(--mal-tx)" } : undefined}
        >
          <span>{notice.text}</span>
          {notice.action && (
            <button type="button" className="cf-btn text" onClick={notice.action.run}>
              {notice.action.label}
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}

export interface V3KioskStatusProps {
  status: KioskStatus;
  /** The conversation mode's label, when it shows one. */
  conversation: string | null;
}

export function V3KioskStatus({ status, conversation }: V3KioskStatusProps) {
  return (
    <div role="status" aria-live="polite" className="mx-auto max-w-[640px]">
      {conversation && (
        <p
          className="mb-1 text-xs font-semibold uppercase tracking-wide"
          style={{ color: "var(--tx3)" }}
        >
          {conversation}
        </p>
      )}
      {status.kind === "hello" && <p className="fd text-xl">{status.text}</p>}
      {status.kind === "listening" && (
        <>
          <p className="text-xs font-semibold" style={{ color: "var(--tx3)" }}>
            {status.label}
          </p>
          <p className="fd text-xl [overflow-wrap:anywhere]">
            {status.transcript}
            <span
              aria-hidden
              className="ml-0.5 inline-block h-5 w-0.5 animate-pulse bg-current align-middle"
            />
          </p>
        </>
      )}
      {(status.kind === "thinking" || status.kind === "answering") && status.asked && (
        <p className="text-sm [overflow-wrap:anywhere]" style={{ color: "var(--tx2)" }}>
          «{status.asked}»
        </p>
      )}
      {status.kind === "thinking" && <p className="fd mt-1 text-lg">{status.line}</p>}
      {status.kind === "answering" && (
        <p className="fd mt-1 whitespace-pre-wrap text-lg [overflow-wrap:anywhere]">
          {status.answer}
        </p>
      )}
    </div>
  );
}
