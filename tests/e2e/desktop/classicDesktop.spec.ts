// The classic design's desktop agent screens inside the whole program: "Permiso requerido" for a
// request from elsewhere, and a verb switched off in "Ajustes" that the agent then refuses.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { desktopControls } from "../../fakebox/routes/desktop";
import { expect, test } from "../fixtures";
import { openClassicSignedIn } from "./classicDesktop";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const openUrl = (id: string) => ({
  type: "action_command",
  command: {
    id,
    verb: "open_url",
    args: { url: "https://example.com/" },
    origin: { channel: "telegram" },
    said: "abre",
  },
});
const reasons = (id: string) =>
  desktopControls(box)
    .acks.filter((ack) => ack.command_id === id)
    .map((ack) => ack.reason);

test("«Permiso requerido» refuses with «No», and a verb switched off in «Ajustes» is refused", async ({
  context,
  host,
}) => {
  const main = await openClassicSignedIn(context, host, box);
  box.notify(openUrl("cl-1"), "p-ana");
  const dialog = main.getByRole("alertdialog", { name: "Permiso requerido" });
  await expect(dialog).toContainText('La IA quiere ejecutar "open_url".');
  await expect(dialog).toContainText('{"url":"https://example.com/"}');
  await dialog.getByRole("button", { name: "No" }).click();
  await expect(dialog).toHaveCount(0);
  await expect.poll(() => reasons("cl-1")).toEqual(["confirm_pending", "user_declined"]);

  await main.getByRole("button", { name: "Ajustes" }).click();
  const settings = main.getByRole("dialog", { name: "Ajustes" });
  await settings.getByRole("switch", { name: "open_url" }).click();
  await expect(settings.getByRole("switch", { name: "open_url" })).toHaveAttribute(
    "aria-checked",
    "false",
  );
  await expect
    .poll(() => host.callsTo("desktop_set_policy").at(-1)?.args)
    .toEqual({ verbs: ["screenshot", "open_app"], strictApps: false, allowedApps: [] });
  await main.keyboard.press("Escape");

  box.notify(openUrl("cl-2"), "p-ana");
  await expect.poll(() => reasons("cl-2")).toEqual(["verb_not_allowlisted"]);
  await expect(dialog).toHaveCount(0);
  expect(host.callsTo("desktop_open_url")).toEqual([]);
});
