// WhatsApp in the real program's WebKitGTK: in "Integraciones" › "WhatsApp" Ana links the number
// that waits for its phone "Con número (fácil)"; the code comes over the box's cut-up stream,
// "¡Vinculado!" reads the list again, and no stream is left open once the dialog closed.
import { describe, expect, it } from "vitest";
import { openStreams, seedNumber, whatsappControls } from "../fakebox/routes/whatsapp";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

describe("WhatsApp in the real program", () => {
  it("links a waiting number by pairing code over the stream and leaves no stream open", async () => {
    Object.assign(whatsappControls(scene.box), { eventGapMs: 500, autoLinkMs: 2_000 });
    const pending = seedNumber(scene.box, { name: "Tienda", account_kind: "business" });
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await program.run("main", click("button", "Integraciones"));
    await program.waitFor("main", shows("nav button", "WhatsApp"), "the integrations page");
    await program.run("main", click("nav button", "WhatsApp"));
    await program.waitFor("main", shows("span", "Esperando QR"), "the waiting number");
    await program.run("main", click("button", "Vincular"));
    const phone = `document.querySelector("#wa-pair-phone")`;
    await program.waitFor("main", `return !!${phone};`, "the link dialog");
    await program.run("main", `${HELPERS} type(${phone}, "+52 (155) 1234-5678");`);
    await program.run("main", click("button", "Obtener"));
    await program.waitFor("main", shows("p", "VLM4-5678"), "the pairing code", 20_000);
    expect(
      scene.box.requests("POST", `integrations/whatsapp/${pending.id}/pairing-code`)[0]?.body,
    ).toEqual({
      phone: "5215512345678",
    });
    await program.waitFor("main", shows("p", "¡Vinculado!"), "the linked number", 20_000);
    await program.waitFor("main", shows("span", "Conectado"), "the list read again");
    await program.run("main", click("button", "✕"));
    await eventually(
      async () => openStreams(scene.box),
      (open) => open === 0,
      "no stream left open",
    );
    expect(whatsappControls(scene.box).maxOpenStreams).toBe(1);
    expect(await pageErrors(program)).toEqual([]);
  });
});
