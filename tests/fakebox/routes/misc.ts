// Reachability, the assistant's personality, the nightly processing status and signal actions.
import { detail, isAnswer, requireUser, type FakeBox } from "../server";

export function installMiscRoutes(box: FakeBox): void {
  const { state } = box;

  box.route("GET", "health/live", () => ({ body: { status: "ok" } }));

  box.route("GET", "settings/personality", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: state.personality };
  });

  box.route("PUT", "settings/personality", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = ctx.body;
    if (!body || typeof body !== "object") {
      return { status: 422, body: detail.list("Cuerpo inválido") };
    }
    state.personality = { ...state.personality, ...(body as Record<string, unknown>) };
    return { body: state.personality };
  });

  box.route("GET", "nce/status", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: state.nce };
  });

  box.route("POST", "nce/stop", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    return { body: { ok: true } };
  });

  box.route("POST", "whatsapp/signals/:id/:action", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    if (ctx.params.action !== "schedule" && ctx.params.action !== "dismiss") {
      return { status: 404, body: detail.text("Acción desconocida") };
    }
    return { body: { ok: true } };
  });
}
