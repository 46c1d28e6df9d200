import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { signedInPageBox } from "../testing/signedInPage";
import { untilSettled } from "../testing/untilSettled";
import { justSent, momentOf, toggleChannel, type SummaryRecord } from "./daySummary";
import { V3BriefingSection } from "./v3/V3BriefingSection";

const record = (enabled: boolean, channels: string[]): SummaryRecord => ({
  enabled: true,
  triggers: { on_greeting: { enabled, channels }, other: { keep: 1 } },
  weather: { city: "Hermosillo" },
});

describe("the channel rule", () => {
  it.each([
    [
      "the last channel off",
      record(true, ["voice"]),
      "voice",
      { enabled: false, channels: ["voice"] },
    ],
    [
      "one of two off",
      record(true, ["voice", "text"]),
      "voice",
      { enabled: true, channels: ["text"] },
    ],
    [
      "one on while the moment is off",
      record(false, ["voice", "text"]),
      "telegram",
      { enabled: true, channels: ["telegram"] },
    ],
    ["one on", record(true, ["voice"]), "text", { enabled: true, channels: ["voice", "text"] }],
  ] as const)("%s", (_, before, channel, after) => {
    const next = toggleChannel(before, "on_greeting", channel);
    expect(momentOf(next, "on_greeting")).toMatchObject(after);
    expect(next.weather).toEqual({ city: "Hermosillo" });
    expect((next.triggers as Record<string, unknown>).other).toEqual({ keep: 1 });
  });

  it.each([
    [429, "Too many", true],
    [400, "Espera un minuto", true],
    [400, "cooldown active", true],
    [500, "Se cayó", false],
  ])("a %i saying %s means it was just sent: %s", (status, text, sent) => {
    expect(justSent(status, text)).toBe(sent);
  });
});

const box = signedInPageBox();

describe("the v3 day summary against the fake box", () => {
  const mount = (avisa = vi.fn()) => {
    render(
      <V3BriefingSection
        agente="Velmora"
        auth={{} as never}
        onTab={() => undefined}
        avisa={avisa}
        pide={() => undefined}
      />,
    );
    return avisa;
  };

  it("sends overlapping changes one at a time and restores only the refused one", async () => {
    let inFlight = 0;
    let most = 0;
    let turn = 0;
    box.current.route("PUT", "briefing/settings", async () => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      turn += 1;
      const mine = turn;
      await new Promise((resolve) => setTimeout(resolve, 150));
      inFlight -= 1;
      return mine === 2 ? { status: 500, body: { detail: "Disco lleno" } } : { next: true };
    });
    const avisa = mount();
    const greeting = await untilSettled(() => screen.getByText("Al saludarte").closest(".cf-row"));
    const arrival = screen.getByText("Al llegar a casa").closest(".cf-row") as HTMLElement;
    fireEvent.click(within(greeting as HTMLElement).getByRole("button", { name: "Chat" }));
    fireEvent.click(within(arrival).getByRole("button", { name: "Telegram" }));
    fireEvent.click(screen.getByRole("button", { name: "Detallado" }));
    expect(
      within(arrival).getByRole("button", { name: "Telegram" }).getAttribute("aria-pressed"),
    ).toBe("true");
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("No pude guardarlo: Disco lleno", "mal"),
    );
    expect(most).toBe(1);
    const puts = box.current
      .requests("PUT", "briefing/settings")
      .map((r) => r.body as SummaryRecord);
    expect(puts).toHaveLength(2);
    // The first change went alone; the second carried both that were waiting.
    expect(momentOf(puts[0], "on_greeting").channels).not.toContain("text");
    expect(puts[1].style).toBe("detailed");
    expect((puts[1].content as Record<string, unknown>).weather).toBe(false);
    expect(
      within(greeting as HTMLElement)
        .getByRole("button", { name: "Voz" })
        .getAttribute("aria-pressed"),
    ).toBe("true");
    expect(
      within(arrival).getByRole("button", { name: "Telegram" }).getAttribute("aria-pressed"),
    ).toBe("false");
    expect(screen.getByRole("button", { name: "Detallado" }).getAttribute("aria-pressed")).toBe(
      "false",
    );
  });

  it("turns a moment off with its last channel and keeps its list for the next time", async () => {
    mount();
    const arrival = await untilSettled(
      () => screen.getByText("Al llegar a casa").closest(".cf-row") as HTMLElement,
    );
    fireEvent.click(within(arrival).getByRole("button", { name: "Voz" }));
    await untilSettled(() =>
      expect(box.current.requests("PUT", "briefing/settings")).toHaveLength(1),
    );
    const sent = box.current.requests("PUT", "briefing/settings")[0].body as SummaryRecord;
    expect(momentOf(sent, "on_arrival")).toMatchObject({ enabled: false, channels: ["voice"] });
    expect(within(arrival).getByRole("button", { name: "Voz" }).getAttribute("aria-pressed")).toBe(
      "false",
    );
  });

  it("previews, hides and sends now, and says when it was just sent", async () => {
    const avisa = mount();
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Vista previa" })));
    await untilSettled(() =>
      expect(screen.getByText("Hoy tienes dentista a las 17:00 y dos pendientes.")).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("button", { name: "Ocultar" }));
    fireEvent.click(screen.getByRole("button", { name: "Mandar ahora" }));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("Te lo mando por los canales que elegiste"),
    );
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Mandar ahora" })));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("Acabo de mandarlo; espera un minuto", "mal"),
    );
  });

  it("offers a retry when the record cannot be read", async () => {
    box.current.script("GET", "briefing/settings", { status: 500 });
    mount();
    await untilSettled(() =>
      expect(screen.getByText("No pude leer tu resumen del día")).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("button", { name: /Reintentar/ }));
    await untilSettled(() => expect(screen.getByText("Darte un resumen")).toBeTruthy());
  });
});
