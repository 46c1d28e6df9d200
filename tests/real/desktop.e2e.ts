// The desktop agent in the real program: the box's action commands through the real bridge, under
// the policy the agent itself sent the host when the page started.
import { describe, expect, it } from "vitest";
import { desktopControls } from "../fakebox/routes/desktop";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const JPEG = [0xff, 0xd8, 0xff];
const PNG = [0x89, 0x50, 0x4e, 0x47];
const startsWith = (bytes: Buffer, magic: number[]) => magic.every((b, i) => bytes[i] === b);

function actionCommand(id: string, verb: string, args: Record<string, unknown>) {
  return {
    type: "action_command",
    command: { id, verb, args, origin: { channel: "app" }, from_user: true },
  };
}

describe("the desktop agent in the real program", () => {
  it("sends the screen the user asked about to the box, and refuses a verb off the allow-list", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await eventually(
      async () => scene.box.sockets().filter((s) => s.open && s.profileId === "p-ana").length,
      (open) => open > 0,
      "Ana's notifications socket",
    );
    const desktop = desktopControls(scene.box);

    scene.box.notify(actionCommand("real-s1", "screenshot", { question: "¿Qué ves?" }), "p-ana");
    const [vision] = await eventually(
      async () => desktop.visions,
      (visions) => visions.length > 0,
      "the screen at the box",
    );
    expect(vision.command_id).toBe("real-s1");
    expect(vision.question).toBe("¿Qué ves?");
    expect(startsWith(vision.image, JPEG) || startsWith(vision.image, PNG)).toBe(true);

    scene.box.notify(
      actionCommand("real-d1", "open_deep", { app: "notas", action: "nueva" }),
      "p-ana",
    );
    await eventually(
      async () => desktop.acks.length,
      (n) => n > 0,
      "the acknowledgement",
    );
    const identity = await program.run<string | null>(
      "main",
      `return localStorage.getItem("desktop_identity_v1");`,
    );
    // The screenshot carried out was answered by its screen alone.
    expect(desktop.acks).toEqual([
      {
        command_id: "real-d1",
        device_id: JSON.parse(identity ?? "{}").id,
        accepted: false,
        executed: false,
        reason: "verb_not_allowlisted",
      },
    ]);
    expect(scene.box.requests("POST", "desktop/vision")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("asks with «Permiso requerido» before a link from Telegram, and «No» opens nothing", async () => {
    const desktop = desktopControls(scene.box);
    scene.box.notify(
      {
        type: "action_command",
        command: {
          id: "real-t1",
          verb: "open_url",
          args: { url: "https://example.com/" },
          origin: { channel: "telegram" },
          said: "abre example",
        },
      },
      "p-ana",
    );
    const dialog = `document.querySelector('[role="alertdialog"]')`;
    await program.waitFor(
      "main",
      `const d = ${dialog}; return !!d && d.textContent.includes("Permiso requerido");`,
      "the question in main",
    );
    await program.run(
      "main",
      `[...${dialog}.querySelectorAll("button")].find((b) => b.textContent.trim() === "No").click();`,
    );
    const acks = await eventually(
      async () => desktop.acks.filter((ack) => ack.command_id === "real-t1"),
      (found) => found.length >= 2,
      "the answer at the box",
    );
    expect(acks.map(({ accepted, executed, reason }) => ({ accepted, executed, reason }))).toEqual([
      { accepted: true, executed: false, reason: "confirm_pending" },
      { accepted: true, executed: false, reason: "user_declined" },
    ]);
    await program.waitFor("main", `return !${dialog};`, "the question closed");
    expect(await pageErrors(program)).toEqual([]);
  });
});
