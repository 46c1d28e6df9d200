// A long session of the real program under load, with faults on the way (tests/real/soak.ts): three
// minutes in `make test-real`, SOAK_MINUTES in `make soak`.
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterAll, describe, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { withVoiceWatch } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, closeScene, openScene, type Scene } from "./scene";
import { runSoak } from "./soak";

const MINUTES = Number(process.env.VELMORA_SOAK_MINUTES ?? 3) || 3;

let scene: Scene | undefined;
let program: Program | undefined;

afterAll(() => closeScene(scene ?? {}, program));

describe(`a session of ${MINUTES} minutes`, () => {
  it(
    "loses no message, matches the box, shows no page error and comes back from every fault",
    async () => {
      // A second try starts over with a box and a profile of its own and no stored session: with
      // the first try's session kept, the program would open signed in, with no sign-in to pass.
      if (scene) await closeScene(scene, program);
      scene = await openScene();
      program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
      await signInAna(program);
      await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
      await program.waitFor(
        "main",
        `return !!document.querySelector('textarea[aria-label="Mensaje"]');`,
        "the chat's input",
      );
      const tableFile = join(dirname(DRIVER), `soak-${MINUTES}min.txt`);
      mkdirSync(dirname(tableFile), { recursive: true });
      await runSoak(program, scene.box, { minutes: MINUTES, tableFile });
    },
    (MINUTES + 10) * 60_000,
  );
});
