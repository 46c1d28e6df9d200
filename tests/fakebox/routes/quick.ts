// The kiosk session and the `quick/` requests made with its token, plus a demo chat stream.
import { detail, type Answer, type FakeBox, type RequestContext } from "../server";

function requireKiosk(ctx: RequestContext): Answer | null {
  if (!ctx.auth) return { status: 401, body: detail.text("Kiosk token required") };
  return null;
}

export function installQuickRoutes(box: FakeBox): void {
  const { state } = box;

  box.route("POST", "quick/session", () => {
    const { token, kioskId } = state.issueKiosk();
    return {
      body: {
        access_token: token,
        expires_in: state.kioskTtlSeconds,
        kiosk_id: kioskId,
        workspace: { name: state.workspace.name, agent_name: state.agentName },
      },
    };
  });

  box.route("GET", "quick/context", (ctx) => requireKiosk(ctx) ?? { body: { greeting: "Hola" } });

  box.route(
    "GET",
    "quick/scenes",
    (ctx) =>
      requireKiosk(ctx) ?? {
        body: { scenes: [{ id: "sc-noche", name: "Noche" }] },
      },
  );

  box.route(
    "POST",
    "quick/scene/:id/run",
    (ctx) => requireKiosk(ctx) ?? { body: { summary: `Escena ${ctx.params.id} lista` } },
  );

  box.route(
    "GET",
    "quick/devices",
    (ctx) =>
      requireKiosk(ctx) ?? {
        body: { devices: [{ id: "d-luz", name: "Luz sala", state: "off" }] },
      },
  );

  box.route("POST", "quick/iot/control", (ctx) => requireKiosk(ctx) ?? { body: { ok: true } });

  box.route("POST", "quick/chat/stream", (ctx) => {
    const refused = requireKiosk(ctx);
    if (refused) return refused;
    const lines = [
      { type: "thinking", text: "…" },
      { type: "text", text: "Hola, soy " },
      { type: "text", text: `${state.agentName}.` },
      { type: "done" },
    ];
    return { chunks: lines.map((line) => `${JSON.stringify(line)}\n`), chunkDelayMs: 20 };
  });

  box.route("POST", "quick/extract-pdf", (ctx) => requireKiosk(ctx) ?? { body: { text: "PDF" } });
  box.route(
    "POST",
    "quick/vision-file",
    (ctx) => requireKiosk(ctx) ?? { body: { text: "Imagen" } },
  );
  box.route("POST", "quick/render-pdf", (ctx) => requireKiosk(ctx) ?? { body: { pages: [] } });
}
