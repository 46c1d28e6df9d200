import { describe, expect, it } from "vitest";
import {
  codeErrorText,
  diagnosisChecks,
  diagnosisStatus,
  diagnosisTexts,
  initialScreen,
  linkingTexts,
  screenReducer,
  type ScreenAction,
  type ScreenState,
} from "./connectionScreenState";
import type { ConnectionDiagnosis, MeshState } from "./diagnosis";

const run = (state: ScreenState, ...actions: ScreenAction[]) =>
  actions.reduce(screenReducer, state);

const diag = (
  casa: number | null | "none",
  malla: number | null,
  estado: MeshState = "apagada",
  internet = true,
): ConnectionDiagnosis => ({
  internet,
  casa: casa === "none" ? null : { donde: "192.168.1.20", ms: casa },
  privada: { donde: "100.64.0.7", ms: malla, estado },
});

describe("the pairing views", () => {
  it("starts by mode and links only from what was typed", () => {
    expect(initialScreen("nueva").view).toBe("connect");
    expect(initialScreen("sin-caja").view).toBe("offline");
    const linking = run(
      initialScreen("nueva"),
      { type: "type", cells: "AB12CD34" },
      { type: "link" },
    );
    expect([linking.view, linking.cells, linking.error]).toEqual(["linking", "AB12CD34", null]);
  });

  it.each([
    [
      "intentos with 120 s",
      "intentos",
      120,
      "Demasiados intentos. Espera 2 min y vuelve a probar.",
    ],
    [
      "intentos with 61 s, rounded up",
      "intentos",
      61,
      "Demasiados intentos. Espera 2 min y vuelve a probar.",
    ],
    [
      "intentos without seconds",
      "intentos",
      undefined,
      "Demasiados intentos. Espera unos minutos y vuelve a probar.",
    ],
    ["invalido", "invalido", undefined, "Ese código no existe. Revisa que no falte ninguna letra."],
    [
      "vencido",
      "vencido",
      undefined,
      "Ese código ya venció. Pide uno nuevo a quien administra tu caja.",
    ],
    [
      "revocado",
      "revocado",
      undefined,
      "Esa caja ya no acepta computadoras nuevas: la dieron de baja.",
    ],
    [
      "limite",
      "limite",
      undefined,
      "Tu caja ya tiene todas las computadoras que admite. Quita una en Dispositivos.",
    ],
  ] as const)(
    "a refused code (%s) goes back to connect with its text and a shake",
    (_c, kind, s, text) => {
      const state = run(
        initialScreen("nueva"),
        { type: "link" },
        { type: "result", result: { ok: false, codigo: kind, detalle: "x", esperaS: s } },
      );
      expect([state.view, state.error, state.shakes]).toEqual(["connect", text, 1]);
      expect(codeErrorText(kind, s)).toBe(text);
    },
  );

  it("goes to linkError, back to connect for another code, and to linked with the route", () => {
    const failed = run(
      initialScreen("nueva"),
      { type: "link" },
      { type: "result", result: { ok: false, vincular: "servicio", detalle: "" } },
    );
    expect([failed.view, failed.problema]).toEqual(["linkError", "servicio"]);
    expect(run(failed, { type: "otherCode" })).toMatchObject({ view: "connect", cells: "" });
    const linked = run(
      failed,
      { type: "link" },
      { type: "result", result: { ok: true, ruta: "casa" } },
    );
    expect([linked.view, linked.ruta]).toEqual(["linked", "casa"]);
  });

  it.each([
    [0, false, true, "Revisando tu código…"],
    [1, false, true, "Creando tu conexión privada…"],
    [1, true, true, "Probando tu red de casa…"],
    [2, true, true, "Buscando a tu caja…"],
  ] as const)(
    "stage %i (sinMalla %s) is headed by its step",
    (etapa, sinMalla, desktop, heading) => {
      expect(linkingTexts(etapa, sinMalla, desktop).h).toBe(heading);
    },
  );

  it("tells the browser from a mesh that did not answer", () => {
    expect(linkingTexts(1, true, false).p).toBe(
      "Desde el navegador no hay conexión privada. Sigo por la red de tu casa.",
    );
    expect(linkingTexts(1, true, true).p).toBe(
      "La conexión privada no respondió. Sigo por la red de tu casa.",
    );
  });
});

describe("the diagnosis views", () => {
  const offline = initialScreen("sin-caja");

  it("probes before the first diagnosis, then shows the problem and counts down", () => {
    expect(diagnosisTexts(offline).h).toBe("Buscando tu caja…");
    expect(diagnosisChecks(offline).map((c) => c.v)).toEqual([
      "Probando…",
      "Probando…",
      "Probando…",
    ]);
    expect(diagnosisStatus(offline)).toEqual({ t: "Buscando…", buscar: false });
    const found = run(
      offline,
      { type: "diagnosing" },
      { type: "diagnosed", diag: diag(null, null) },
    );
    expect(found.view).toBe("offline");
    expect(diagnosisTexts(found).h).toBe("La conexión privada está apagada.");
    expect(diagnosisStatus(run(found, { type: "tick" }, { type: "tick" }))).toEqual({
      t: "Vuelvo a buscar en 6 s",
      buscar: true,
    });
  });

  it("moves to restored when a base answered, with the route in the texts", () => {
    const restored = run(offline, { type: "diagnosed", diag: diag(30, 90, "encendida") });
    expect(restored.view).toBe("restored");
    expect(diagnosisTexts(restored)).toEqual({
      h: "Ahí está tu caja.",
      p: "Contestó primero por tu red de casa, así que sigo por ahí.",
    });
    expect(diagnosisStatus(restored).t).toBe("Conexión restablecida · por tu red de casa");
    expect(diagnosisChecks(restored).map((c) => c.v)).toEqual([
      "Sí",
      "Contestó en 30 ms · sigo por aquí",
      "Contestó en 90 ms",
    ]);
  });

  it.each([
    [
      "no internet",
      diag(null, null, "sinred", false),
      "Esta computadora no tiene internet.",
      ["No", "No: esta computadora no está en ninguna red", "Sin internet no la puedo usar"],
    ],
    [
      "mesh off",
      diag(null, null, "apagada"),
      "La conexión privada está apagada.",
      ["Sí", "Nadie contesta ahí", "Apagada en esta computadora"],
    ],
    [
      "service down",
      diag(null, null, "servicio"),
      "La conexión privada no arranca desde esta red.",
      ["Sí", "Nadie contesta ahí", "No arranca: el servicio que la une no contesta"],
    ],
    [
      "mesh on, box missing",
      diag("none", null, "encendida"),
      "Tu caja no contesta.",
      ["Sí", "No sé en qué red de casa está tu caja", "Encendida, pero tu caja no está en ella"],
    ],
    [
      "a browser",
      diag(null, null, "web"),
      "Tu caja no contesta.",
      ["Sí", "Nadie contesta ahí", "Desde el navegador no la puedo usar"],
    ],
  ])("%s", (_case, found, heading, values) => {
    const state = run(offline, { type: "diagnosed", diag: found });
    expect(diagnosisTexts(state).h).toBe(heading);
    expect(diagnosisChecks(state).map((c) => c.v)).toEqual(values);
  });

  it("says Probando… for the checks a running diagnosis may change, and Encendiendo… for the mesh", () => {
    const again = run(
      offline,
      { type: "diagnosed", diag: diag(null, null, "servicio") },
      { type: "diagnosing" },
    );
    expect(diagnosisChecks(again).map((c) => c.v)).toEqual(["Sí", "Probando…", "Probando…"]);
    const on = run(again, { type: "encender", on: true });
    expect(diagnosisChecks(on)[2].v).toBe("Encendiendo…");
    expect(diagnosisStatus(on).t).toBe("Encendiendo la conexión privada…");
  });
});
