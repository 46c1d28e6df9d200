// The ritual's IOT step: the set-up wizard before any account exists, under the onboarding
// session. Without a session id yet it opens an identity session only to get one.
import { useEffect, useState } from "react";
import { apiUrl, plainFetch, type Fetcher } from "../../shell/client";
import { IotWizard } from "./IotWizard";
import type { IotSetupOptions } from "./iotSetup";
import { RITUAL_LINES } from "./words";

export interface RitualIotStepProps {
  /** The ritual's onboarding session id, when it has one. */
  preauthId: string | null;
  /** Keeps the id the step had to open, so the ritual's later calls reuse it. */
  setPreauthId?(id: string): void;
  /** The ritual's use case, sent when a session has to be opened. */
  useCase?: string;
  speak(text: string): Promise<unknown>;
  accent: string;
  onDone(): void;
  onSkip(): void;
  /** For tests: the set-up's client and socket. */
  setupOptions?: Omit<IotSetupOptions, "preauthId">;
  fetcher?: Fetcher;
}

async function openSession(useCase: string, fetcher: Fetcher): Promise<string | null> {
  try {
    const response = await fetcher(apiUrl("onboarding/identity/session"), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ use_case: useCase }),
    });
    if (!response.ok) return null;
    const body = (await response.json()) as { preauth_id?: unknown };
    return typeof body.preauth_id === "string" && body.preauth_id !== "" ? body.preauth_id : null;
  } catch {
    return null;
  }
}

export function RitualIotStep({
  preauthId,
  setPreauthId,
  useCase = "home",
  speak,
  accent,
  onDone,
  onSkip,
  setupOptions,
  fetcher = plainFetch,
}: RitualIotStepProps) {
  const [own, setOwn] = useState<string | null>(null);
  const id = preauthId ?? own;
  useEffect(() => {
    if (preauthId) return;
    let live = true;
    void openSession(useCase, fetcher).then((opened) => {
      if (!live || !opened) return;
      setOwn(opened);
      setPreauthId?.(opened);
    });
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once per entry, not per render
  }, [preauthId]);

  if (!id) return <div aria-label="Hogar inteligente" className="min-h-40" />;
  return (
    <section aria-label="Hogar inteligente" className="flex justify-center">
      <IotWizard
        key={id}
        setupOptions={{ ...setupOptions, preauthId: id }}
        lines={RITUAL_LINES}
        speak={(text) => speak(text).catch(() => undefined)}
        holdUntilSpoken={false}
        accent={accent}
        onFinished={(how) => {
          // The box hears the step is over either way; its answer does not hold the ritual.
          void fetcher(apiUrl("onboarding/iot/done"), {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ preauth_id: id }),
          }).catch(() => undefined);
          if (how === "done") onDone();
          else onSkip();
        }}
      />
    </section>
  );
}
