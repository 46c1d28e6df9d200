// The claim against the fake pairing service over real sockets: every refusal the service can
// give becomes its kind and Spanish text, and nothing of a granted answer is lost.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { createServer } from "node:net";
import {
  startPairingService,
  type ClaimStep,
  type FakePairingService,
} from "../../../tests/fakebox";
import { claimPairingCode, ClaimError, type ClaimErrorKind } from "./claim";

let service: FakePairingService;
beforeAll(async () => {
  service = await startPairingService();
  service.codes.set("VLM1-AB12-CD34", {
    api_base: "http://10.0.0.5:8000",
    lan_api_base: "http://192.168.1.20:8000",
    management_url: "https://gestion.example",
    setup_key: "CLAVE-1",
  });
});
afterAll(() => service.stop());
afterEach(() => vi.useRealTimers());

async function refusalOf(step: ClaimStep | null): Promise<ClaimError> {
  // Without a step, a code the service does not know.
  if (step) service.script(step);
  try {
    await claimPairingCode(
      step ? "VLM1-AB12-CD34" : "VLM1-ZZZZ-9999",
      "velmora-desktop",
      service.url,
    );
  } catch (error) {
    if (error instanceof ClaimError) return error;
    throw error;
  }
  throw new Error("the claim was granted");
}

describe("claimPairingCode", () => {
  it("posts the code and the device name as JSON and gives the service's answer", async () => {
    const answer = await claimPairingCode("VLM1-AB12-CD34", "velmora-desktop", service.url);
    expect(answer).toEqual({
      api_base: "http://10.0.0.5:8000",
      lan_api_base: "http://192.168.1.20:8000",
      management_url: "https://gestion.example",
      setup_key: "CLAVE-1",
    });
    expect(service.claims.at(-1)).toMatchObject({
      pairing_code: "VLM1-AB12-CD34",
      device_name: "velmora-desktop",
      contentType: "application/json",
    });
  });

  const texts = {
    invalido: "Código no válido. Revisa que lo escribiste bien.",
    refused: "Ese código expiró o la caja fue revocada.",
    intentos: "Demasiados intentos. Espera un momento y vuelve a intentar.",
    servidor: "El servicio de vinculación tuvo un problema. Intenta de nuevo en un momento.",
    formato: "El servicio respondió en un formato inesperado. Intenta de nuevo.",
  };
  it.each<[string, ClaimStep | null, ClaimErrorKind, string, number | undefined]>([
    ["an unknown code", null, "invalido", texts.invalido, undefined],
    ["404 scripted", { status: 404, detail: "no" }, "invalido", texts.invalido, undefined],
    [
      "403 expired",
      { status: 403, detail: "Código expirado" },
      "vencido",
      "Código expirado",
      undefined,
    ],
    [
      "403 revoked",
      { status: 403, detail: "Caja REVOCADA" },
      "revocado",
      "Caja REVOCADA",
      undefined,
    ],
    [
      "403 at the limit",
      { status: 403, detail: "Se alcanzó el límite" },
      "limite",
      "Se alcanzó el límite",
      undefined,
    ],
    [
      "403 limit unaccented",
      { status: 403, detail: "limite de equipos" },
      "limite",
      "limite de equipos",
      undefined,
    ],
    [
      "403 for another reason",
      { status: 403, detail: "No autorizado" },
      "otro",
      "No autorizado",
      undefined,
    ],
    ["403 without detail", { status: 403 }, "otro", texts.refused, undefined],
    [
      "403 whose body is not JSON",
      { status: 403, raw: "<h1>403</h1>" },
      "otro",
      texts.refused,
      undefined,
    ],
    [
      "429 with Retry-After 120",
      { status: 429, retryAfter: "120" },
      "intentos",
      texts.intentos,
      120,
    ],
    [
      "429 with Retry-After abc",
      { status: 429, retryAfter: "abc" },
      "intentos",
      texts.intentos,
      undefined,
    ],
    [
      "429 with Retry-After 0",
      { status: 429, retryAfter: "0" },
      "intentos",
      texts.intentos,
      undefined,
    ],
    ["429 without Retry-After", { status: 429 }, "intentos", texts.intentos, undefined],
    ["503", { status: 503, detail: "caído" }, "servidor", texts.servidor, undefined],
    ["500 not JSON", { status: 500, raw: "Internal" }, "servidor", texts.servidor, undefined],
    [
      "418 with detail",
      { status: 418, detail: "Soy una tetera" },
      "otro",
      "Soy una tetera",
      undefined,
    ],
    ["418 without detail", { status: 418 }, "otro", "No se pudo vincular (error 418).", undefined],
    [
      "a 200 that is not JSON",
      { status: 200, raw: "<html>portal</html>" },
      "servidor",
      texts.formato,
      undefined,
    ],
    ["a 200 that is a list", { status: 200, body: [1, 2] }, "servidor", texts.formato, undefined],
  ])("%s", async (_case, step, kind, message, retryAfterS) => {
    const error = await refusalOf(step);
    expect({ kind: error.kind, message: error.message, retryAfterS: error.retryAfterS }).toEqual({
      kind,
      message,
      retryAfterS,
    });
  });

  it("gives up after 20 s of silence as tardo", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    service.script({ silent: true });
    const claim = claimPairingCode("VLM1-AB12-CD34", "velmora-desktop", service.url).catch(
      (error: unknown) => error,
    );
    await vi.waitFor(() => expect(service.claims.at(-1)?.status).toBe("silent"));
    await vi.advanceTimersByTimeAsync(19_000);
    expect(await Promise.race([claim, Promise.resolve("pending")])).toBe("pending");
    await vi.advanceTimersByTimeAsync(2_000);
    const error = (await claim) as ClaimError;
    expect([error.kind, error.message]).toEqual([
      "tardo",
      "El servicio de vinculación tardó demasiado. Revisa tu conexión e intenta de nuevo.",
    ]);
  });

  it("calls a refused connection red", async () => {
    const port = await new Promise<number>((resolve) => {
      const probe = createServer().listen(0, "127.0.0.1", () => {
        const address = probe.address() as { port: number };
        probe.close(() => resolve(address.port));
      });
    });
    await expect(
      claimPairingCode("VLM1-AB12-CD34", "velmora-desktop", `http://127.0.0.1:${port}`),
    ).rejects.toMatchObject({
      kind: "red",
      message:
        "No pude contactar el servicio de vinculación. Revisa tu conexión a internet e intenta de nuevo.",
    });
  });
});
