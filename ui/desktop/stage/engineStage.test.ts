// The voice engine over the stage host: a command for what is shown never reaches the assistant,
// and a question about it goes with the file and the place in it.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { getApiBase } from "../../shell/client";
import { fakeHostForTest } from "../../testing/fakeHost";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { engineScene } from "../../testing/voiceEngineScene";
import { DESKTOP_STAGE } from "./engineStage";
import { initStageHost, presentOnStage } from "./host";
import type { StageFileKind } from "../files/fileKinds";
import { fileView } from "./view";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(() => closeBox(box));

const onStage = (kind: StageFileKind, relPath: string) =>
  presentOnStage(
    fileView({ rel_path: relPath, name: relPath }, kind, relPath, "t", getApiBase()),
    0,
  );

const sentEvents = (host: ReturnType<typeof fakeHostForTest>) =>
  host.callsTo("shell.event.emit").map((c) => c.args.event);

describe("the voice engine with the stage", () => {
  it("asks about the shown PDF's page with the file and the page in focus", async () => {
    const host = fakeHostForTest("main");
    initStageHost();
    await onStage("pdf", "docs/contrato.pdf");
    await host.invoke("stage", "shell.event.emit", {
      event: "stage:state",
      payload: { page: 3, pages: 9 },
    });
    const { engine } = engineScene({ stage: DESKTOP_STAGE });
    void engine.sendText("¿Qué dice esta página?");
    await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(1);
    expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
      message: "¿Qué dice esta página?",
      focus_file: "docs/contrato.pdf",
      focus_view: { page: 3 },
    });
  });

  it.each([
    ["a command for the video", "video", "stage:command"],
    ["a command the PDF has no use for", "pdf", "island:notify"],
  ] as const)("keeps %s from the assistant", async (_, kind, event) => {
    const host = fakeHostForTest("main");
    await onStage(kind, `cosas/archivo.${kind}`);
    const { engine } = engineScene({ stage: DESKTOP_STAGE });
    await engine.sendText("Oye velmora, pausa el video por favor");
    expect(box.requests("POST", "chat/stream")).toEqual([]);
    await expect.poll(() => sentEvents(host)).toContain(event);
  });
});
